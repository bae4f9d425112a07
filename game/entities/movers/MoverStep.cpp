// One mover tick of a level sequence (see Movers.h).
#include "game/entities/core/Entity.h"
#include "game/entities/creatures/CreatureHelpers.h"
#include "game/entities/creatures/CreatureRecord.h"
#include "game/entities/movers/Movers.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/script/LevelEvents.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/platform/Debug.h"

namespace kelvra {

namespace {

// Decodes, for each track of a sequence, the keyframe at a byte cursor, applies its commands to
// the bound entity and returns the cursor for the next tick. A keyframe is a 16-bit time, a
// command count and commands whose argument sizes depend on their code. The cursor stays put until
// the keyframe's time has come, which lets a move be spread over several ticks. Once no track has
// bytes left, a turret is marked in its record and any other entity goes to MoverTrackReset.
constexpr int32_t kBoundToEntity = 2;
constexpr int32_t kMoveTo = 21, kAnimation = 22, kSetFlags = 23, kClearFlags = 24, kFirstLevelEvent = 100;
constexpr int32_t kKeyframeHeader = 3;

// A track's bytes, read only below its end (length - 2, where the first keyframe's offset sits).
struct Track {
    ByteArray* bytes;
    int32_t end;
    // Refusing a negative n means a bad argument count ends as an overrun instead of moving the
    // cursor backwards.
    bool fits(int32_t at, int32_t n) const { return at >= 0 && n >= 0 && at + n <= end; }
    int32_t u8(int32_t i) const { return (*bytes)[i] & 0xFF; }
    int32_t s8(int32_t i) const { return (*bytes)[i]; }
    // Low byte first, with the sign kept: 0xF0 0xFF gives -16.
    int32_t s16(int32_t i) const { return static_cast<int16_t>(u8(i) | u8(i + 1) << 8); }
    int32_t s32(int32_t i) const {
        return static_cast<int32_t>(uint32_t(u8(i)) | uint32_t(u8(i + 1)) << 8 | uint32_t(u8(i + 2)) << 16 |
                                    uint32_t(u8(i + 3)) << 24);
    }
};

void reportOverrun(int32_t script, int32_t track, int32_t at) {
    MoverStatics& s = moverStatics();
    if (s.badTrackReported) return;
    s.badTrackReported = 1;
    DebugPrintf("sequence %d track %d: a keyframe at byte %d runs past the track's end; the track counts as "
                "run out\n",
                script, track, at);
}

int32_t pixel(int32_t v) {
    return (v + 128) >> 8;
}

// The player shows animation a looping from frame 0, unless it plays a unfinished.
void loopAnimation(ZRLibPlayer* p, int32_t a) {
    if (!p || (p->m_animation == a && !p->m_finished)) return;
    p->m_animation = a;
    p->m_aframe = 0;
    p->m_time = 0;
    p->m_loops = -2;
    p->m_finished = 0;
}

} // namespace

int32_t MoverStep(int32_t script, int32_t now, cEntity* entity, int32_t cursor) {
    // Before the sequence starts the cursor rests at its beginning.
    if (now < 0) return 0;
    ObjectArray* all = levelLoad().events.eventTracks;
    if (!all || script < 0 || script >= all->length()) return cursor;
    auto* tracks = static_cast<ObjectArray*>((*all)[script]);
    const int32_t count = tracks ? tracks->length() : 0;
    bool allFinished = true;
    int32_t r = 0;
    for (int32_t k = 0; k < count; ++k) {
        auto* bytes = static_cast<ByteArray*>((*tracks)[k]);
        if (!bytes) continue;
        const Track tr{bytes, bytes->length() - 2};
        // A track that has run out leaves allFinished alone, so it does not hold up the end.
        if (cursor >= tr.end) continue;
        if (!tr.fits(cursor, kKeyframeHeader)) {
            reportOverrun(script, k, cursor);
            continue;
        }
        // A track not bound to the entity still runs its level events, with a null entity.
        cEntity* b = tr.u8(0) == kBoundToEntity ? entity : nullptr;
        const int32_t t = tr.s16(cursor), n = tr.s8(cursor + 2);
        int32_t at = cursor + kKeyframeHeader;
        bool hasTarget = false;
        int32_t tx = 0, ty = 0;
        bool overrun = false;
        for (int32_t i = 0; i < n && !overrun; ++i) {
            if (!tr.fits(at, 1)) {
                overrun = true;
                break;
            }
            const int32_t code = tr.u8(at++);
            int32_t args = 0;
            if (code == kMoveTo || code == kSetFlags || code == kClearFlags)
                args = 4;
            else if (code == kAnimation)
                args = 1;
            else if (code >= kFirstLevelEvent)
                args = LevelEventArgCount(code);
            // Checked before any argument is read. Codes below 100 other than the four known ones
            // take no arguments.
            if (!tr.fits(at, args)) {
                overrun = true;
                break;
            }
            if (code == kMoveTo) {
                // A move counts up to its time, while animation and flags wait for it.
                if (now <= t) {
                    hasTarget = true;
                    tx = tr.s16(at);
                    ty = tr.s16(at + 2);
                }
            } else if (code == kAnimation) {
                if (t <= now && b) loopAnimation(b->player, tr.u8(at));
            } else if (code == kSetFlags || code == kClearFlags) {
                if (t <= now && b) {
                    if (code == kSetFlags)
                        b->setFlags2(tr.s32(at));
                    else
                        b->clearFlags2(tr.s32(at));
                }
            } else if (code >= kFirstLevelEvent) {
                // Called on each tick, due or not, with both times passed on; its result says how
                // many bytes to skip.
                args = LevelEventHandle(code, bytes, at, now, t, b);
            }
            at += args;
        }
        // Commands before the overrun have already taken effect, but the move is dropped and the
        // track no longer delays the end.
        if (overrun) {
            reportOverrun(script, k, cursor);
            continue;
        }
        r = t <= now ? at : cursor;
        if (r < tr.end) allFinished = false;
        if (hasTarget && b) {
            // The rest of the way is shared among the ticks left, this one included: 40 pixels at
            // now = 7 and t = 10 make 4 steps of 10. Steps are whole pixels, and the last tick
            // divides by 1 and so covers what remains. A target exists only while now <= t, which
            // keeps the divisor at 1 or more.
            const int32_t ticks = t - now + 1;
            b->x += (tx - pixel(b->x)) / ticks * 256;
            b->y += (ty - pixel(b->y)) / ticks * 256;
            b->prevX = b->x;
            b->prevY = b->y;
        }
    }
    if (!allFinished) return r;
    if (entity && entity->type == kTurretType) {
        creature::recordSet(entity, 1, -1);
        return r;
    }
    return MoverTrackReset(entity);
}

} // namespace kelvra
