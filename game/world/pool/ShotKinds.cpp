/*
 * Runs the per-frame behaviour of the shot and scenery kinds of the effect pool. ShotRecordUpdate
 * picks a handler by kind; the handler tests walls, entities, anchors or the hero, and most hits
 * switch the player to a breaking or impact animation, whose end frees the record on a later
 * update. The player's animation number is therefore the shot's state, and for kind 9 also its
 * heading. The handlers share poolRect, which holds one record's rectangle at a time, in level or
 * view coordinates depending on the kind.
 */
#include "game/world/pool/ShotKinds.h"

#include <algorithm>

#include "classlib/vm/StaticClass.h"
#include "game/entities/core/Entity.h"
#include "game/world/WorldState.h"
#include "game/world/camera/CameraState.h"
#include "game/world/map/PlayMap.h"
#include "game/world/map/SpatialGrid.h"
#include "game/world/map/TileCollision.h"
#include "game/world/pool/EffectPool.h"
#include "game/world/pool/EffectRecords.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/FixedMath.h"
#include "gamelib/core/Geometry.h"
#include "gamelib/core/JavaInt.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/platform/Debug.h"

namespace kelvra {

using namespace poolrec;

namespace {

constexpr int32_t kImpactAnim = 18;
constexpr int32_t kHiddenWeapon = 209, kHiddenWeaponBreak = 178;
// Damage of kinds 7 to 9 to the hero; their kDamage field is not consulted.
constexpr int32_t kShotDamage = 10;
// Replaces the record's damage for a hit from behind on type 26 or above the middle on types 40 to
// 42.
constexpr int32_t kBackstab = 999;
constexpr int32_t kHeroHurtAnimFrom = 5;
constexpr int32_t kBoostAnim = 7;
constexpr int32_t kAnchorSprite = 4, kAnchorActiveAnim = 17;
constexpr int32_t kFlagPassThrough = 6;
constexpr int32_t kDeadState = 4;
// Byte 0 is the speed, byte 2 the signed base animation and byte 4 the signed steering period; the
// code here does not read bytes 1 and 3.
constexpr int32_t kEntryBytes = 5;

cEntity* hero() {
    return entityTable().heroEntity;
}

// Rounds 24.8 to the nearest pixel: 383 gives 1, 384 gives 2.
int32_t pixel(int32_t v) {
    return jint::add(v, 128) >> 8;
}

int32_t viewX() {
    return PlayMapViewX();
}
int32_t viewY() {
    return TileLayerOrigin(kPlayMapLayer);
}

void playOnce(ZRLibPlayer* p, int32_t anim) {
    AnimPlayerSetAnim(p, anim, 1);
}

void stop(int32_t r) {
    poolField(r, kVx) = poolField(r, kVy) = 0;
}

// A flying animation breaks as the next number, 92 as 93 and 213 as 214; only 209 pairs with 178.
bool isFlying(int32_t a) {
    return (a >= 92 && a <= 106 && a % 2 == 0) || a == 213 || a == 215 || a == 217 || a == kHiddenWeapon;
}
bool isBreaking(int32_t a) {
    return (a >= 93 && a <= 107 && a % 2 == 1) || a == 214 || a == 216 || a == 218 || a == kHiddenWeaponBreak;
}
int32_t breakingOf(int32_t a) {
    return a == kHiddenWeapon ? kHiddenWeaponBreak : a + 1;
}

// Measured up from the bottom, so an odd height rounds towards it: 10 to 15 gives 13.
int32_t boxMiddle(const cEntity* e) {
    return e->boxBottom - (e->boxBottom - e->boxTop) / 2;
}

bool boxMeets(const cEntity* e, int32_t top, int32_t height, const IntArray& r) {
    using namespace jint;
    return RectsOverlap(e->boxLeft, top, sub(e->boxRight, e->boxLeft), height, r[0], r[1], sub(r[2], r[0]),
                        sub(r[3], r[1])) != 0;
}

// Whether the weapon with animation a meets e, by the thrown weapon's tests.
bool weaponMeets(cEntity* e, int32_t a, const IntArray& r) {
    cEntity* h = hero();
    if (e == h || e->type == -1) return false;
    if (a == kHiddenWeapon && e->type == 26 && e->state == kDeadState) return false;
    if (EntityHasFlag(e, kFlagPassThrough)) return false;
    if (e->type != 26) return boxMeets(e, e->boxTop, e->boxBottom - e->boxTop, r);
    // A type 26 counts only while its own box and the hero's overlap vertically; the raised box
    // below is used for the weapon alone.
    if (!h || !(e->boxTop < h->boxBottom && e->boxBottom > h->boxTop)) return false;
    // Seen from the side, a type 26 reaches up by the hero's height.
    const int32_t lift = h->boxBottom - h->boxTop;
    // With a box from 100 to 140 and a hero 50 high, the span tested is 50 to 140.
    return boxMeets(e, e->boxTop - lift, e->boxBottom - e->boxTop + lift, r);
}

void weaponHit(int32_t r, ZRLibPlayer* p, int32_t a, cEntity* e, const IntArray& rect) {
    stop(r);
    playOnce(p, breakingOf(a));
    // A dead entity still breaks the weapon but gets no state request and no damage.
    if (e->state == kDeadState) return;
    if (e->type == 26) poolField(r, kY) = jint::shl(boxMiddle(e), 8);
    EntityRequestState(e, 2);
    int32_t damage = poolField(r, kDamage);
    const int32_t half = (e->boxRight - e->boxLeft) / 2;
    if (e->type == 26 && !world().tables.carryMode) {
        // For a box from 100 to 140, half is 20: facing 0 is struck from behind when the weapon's
        // left edge is past 120, facing 1 when it is before 120. In carry mode a type 26 takes the
        // record's own damage.
        const bool behind = (e->facing == 0 && rect[0] > e->boxLeft + half) ||
                            (e->facing == 1 && rect[0] < e->boxRight - half);
        if (behind) damage = kBackstab;
    } else if (e->type >= 40 && e->type <= 42 && rect[1] < boxMiddle(e)) {
        damage = kBackstab;
    }
    EntityApplyDamage(e, damage, nullptr);
}

// The rectangle of the active anchor's shown frame into out (x, y, width, height); false when the
// anchor sprite has no such frame.
bool anchorRect(int32_t o, IntArray* out) {
    ASprite* s = levelSprite(kAnchorSprite);
    if (!animExists(s, kAnchorActiveAnim)) return false;
    // Each animation frame lasts four game frames: with 3 frames, frameCount 20 gives 5 % 3 = 2.
    // animExists has already ruled out a count of zero for the modulo.
    const int32_t f = (zrlib().frameCount / 4) % s->getAFrameCount(kAnchorActiveAnim);
    const int32_t frame = s->getAFrameFrame(kAnchorActiveAnim, f);
    if (frame < 0 || frame >= s->getFrameCount() || s->getFrameRectCount(frame) <= 0) return false;
    s->getAFrameRect(kAnchorActiveAnim, f, 0, out, 0, true);
    const ShortArray& points = *effectState().anchorPoints;
    (*out)[0] = jint::add((*out)[0], points[o + anchor::kX]);
    (*out)[1] = jint::add((*out)[1], points[o + anchor::kY]);
    // The first marker is the point of the frame laid on the anchor: anchor x 300, rectangle x 10
    // and marker x 4 give 306.
    if (IntArray* m = s->getFrameMarkers(frame, nullptr, false, -1); m && m->length() >= 2) {
        (*out)[0] = jint::sub((*out)[0], (*m)[0]);
        (*out)[1] = jint::sub((*out)[1], (*m)[1]);
    }
    return true;
}

void weaponVsAnchors(int32_t r, const IntArray& rect) {
    PoolStatics& ps = effectState();
    if (!ps.anchorPoints || !ps.anchorGrid) return;
    const int32_t vx = viewX(), vy = viewY();
    const int32_t n = GridQueryRect(ps.anchorGrid, vx, vy, vx, vy, ps.anchorPoints);
    for (int32_t i = 0; i < n; ++i) {
        // Results are offsets of whole records, already multiplied by kAnchorWords.
        const int32_t o = (*world().grid.gridLinksResult)[i];
        if ((*ps.anchorPoints)[o + anchor::kState] != anchor::kActive) continue;
        IntArray* a = world().tables.anchorHitRect;
        if (!a || !anchorRect(o, a)) return;
        if (RectsOverlap((*a)[0], (*a)[1], (*a)[2], (*a)[3], rect[0], rect[1], rect[2] - rect[0],
                         rect[3] - rect[1])) {
            (*ps.anchorPoints)[o + anchor::kState] = anchor::kStruck;
            ps.anchorAnimCounter = 0;
            poolRecordFree(r);
        }
        // Only the first active anchor in the result is tested, hit or not; those in other states
        // are passed over.
        return;
    }
}

void updateThrown(int32_t r, int32_t index, ZRLibPlayer* p) {
    const int32_t a = p->m_animation;
    if (isBreaking(a)) {
        if (PoolAnimOver(p)) poolRecordFree(r);
        return;
    }
    if (!isFlying(a)) return;
    // Walls come before entities, so a weapon that meets a wall hurts nobody in the same update.
    if (PoolRecordWallHit(r, index)) {
        if (a == kHiddenWeapon) {
            // The hidden weapon lands a tile past the wall, where its break shows.
            const IntArray& box = *world().map.tileCollisionBox;
            const int32_t tile = jint::shl(PlayMapTileSize(), 8);
            poolField(r, kX) =
                poolField(r, kVx) > 0 ? jint::add(box[kBoxX], tile) : jint::sub(box[kBoxX], tile);
            poolField(r, kY) = box[kBoxY];
            // Must follow the lines above, which read the sign of kVx to choose the side.
            stop(r);
            playOnce(p, kHiddenWeaponBreak);
        } else {
            PoolRecordStopAtContact(r);
            playOnce(p, a + 1);
        }
        return;
    }
    // Unlike the other handlers, this one does not compute poolRect, so it must already hold this
    // record's rectangle in level pixels.
    const IntArray& rect = *effectState().poolRect;
    if (!PointOnScreen(rect[0], rect[1])) {
        poolRecordFree(r);
        return;
    }
    ShortArray* grid = world().grid.entityGrid;
    const int32_t n = grid ? GridQueryEntities(grid, rect[0], rect[1], rect[0], rect[1]) : 0;
    for (int32_t i = 0; i < n; ++i) {
        auto* e = static_cast<cEntity*>((*world().grid.gridEntitiesResult)[i]);
        if (e && weaponMeets(e, a, rect)) {
            weaponHit(r, p, a, e, rect);
            return;
        }
    }
    // Reached only when no entity was hit, so a weapon does not strike both in one update.
    weaponVsAnchors(r, rect);
}

void updateViewShot(int32_t kind, int32_t r, int32_t index, ZRLibPlayer* p) {
    if (p->m_animation == kImpactAnim) {
        if (PoolAnimOver(p)) poolRecordFree(r);
        return;
    }
    // Turns first, so that the rectangle below is taken with the new direction animation.
    if (kind == 9 && PoolRecordFireTimerTick(r)) EffectRecordAimAtHero(r, index);
    IntArray* rect = effectState().poolRect;
    PoolRecordRect(p, rect, pixel(poolField(r, kX)) - viewX(), pixel(poolField(r, kY)) - viewY());
    cEntity* h = hero();
    const IntArray& q = *rect;
    const bool visible = RectsOverlap(0, 0, PlayPictureWidth(), PlayPictureHeight(), q[0], q[1], q[2] - q[0],
                                      q[3] - q[1]) != 0;
    if (h && EntityBoxVsPoolRect(h) && !(h->player && h->player->m_animation >= kHeroHurtAnimFrom)) {
        playOnce(p, kImpactAnim);
        stop(r);
        EntityApplyDamage(h, kShotDamage, nullptr);
    }
    if (!visible) poolRecordFree(r);
}

bool isMover(int32_t type) {
    return type >= 75 && type <= 85;
}

// Requests no state, unlike weaponHit; the caller writes the state of movers itself.
void shotHits(int32_t r, ZRLibPlayer* p, cEntity* e) {
    playOnce(p, kImpactAnim);
    stop(r);
    EntityApplyDamage(e, poolField(r, kDamage), nullptr);
}

void updateEntityShot(int32_t r, int32_t index, ZRLibPlayer* p) {
    if (p->m_animation == kImpactAnim) {
        if (PoolAnimOver(p)) poolRecordFree(r);
        return;
    }
    if (PoolRecordWallHit(r, index)) {
        PoolRecordStopAtContact(r);
        playOnce(p, kImpactAnim);
        return;
    }
    IntArray* rect = effectState().poolRect;
    // Level pixels, to match the entity boxes; the view origin comes off only in the visibility
    // test at the end.
    PoolRecordRect(p, rect, pixel(poolField(r, kX)), pixel(poolField(r, kY)));
    const IntArray& q = *rect;
    ShortArray* grid = world().grid.entityGrid;
    const int32_t n = grid ? GridQueryEntities(grid, q[0], q[1], q[0], q[1]) : 0;
    for (int32_t i = 0; i < n; ++i) {
        auto* e = static_cast<cEntity*>((*world().grid.gridEntitiesResult)[i]);
        if (!e || e->state == kDeadState || e->type == -1 || e->type == 30) continue;
        EntityRefreshBox(e);
        if (EntityBoxVsPoolRect(e)) {
            shotHits(r, p, e);
            return;
        }
    }
    // Second pass, over the whole table, for type 46 and the movers whatever the grid returned.
    // Missing or short params, or -1 in params[2], exempt an entity.
    const EntityTable& table = entityTable();
    for (int32_t i = 0; i < table.entityCount; ++i) {
        cEntity* e = entityAt(i);
        if (!e || !(e->type == 46 || isMover(e->type))) continue;
        if (!e->params || e->params->length() <= 2 || (*e->params)[2] == -1) continue;
        if ((isMover(e->type) && e->state == kDeadState) || EntityHasFlag(e, kFlagPassThrough)) continue;
        EntityRefreshBox(e);
        if (EntityBoxVsPoolRect(e)) {
            shotHits(r, p, e);
            // Movers are not driven by requests: the hit state is written.
            if (isMover(e->type)) e->state = 2;
            return;
        }
    }
    if (!RectsOverlap(0, 0, PlayPictureWidth(), PlayPictureHeight(), q[0] - viewX(), q[1] - viewY(),
                      q[2] - q[0], q[3] - q[1]))
        poolRecordFree(r);
}

void updateScenery(int32_t r, ZRLibPlayer* p) {
    cEntity* h = hero();
    // The extra drop is in 24.8: a boost speed of 5000 and a frameDelta of 40 give 10000 * 40 /
    // 1000 = 400, about 1.6 pixels.
    if (h && h->player && h->player->m_animation == kBoostAnim)
        poolField(r, kY) = jint::add(
            poolField(r, kY),
            jint::div(jint::mul(jint::shl(camera().scrollBoostSpeed, 1), zrlib().frameDelta), 1000));
    IntArray* rect = effectState().poolRect;
    PoolRecordRect(p, rect, pixel(poolField(r, kX)) - viewX(), pixel(poolField(r, kY)) - viewY());
    // Only the bottom edge frees the record, so a piece above the picture is kept until it has
    // scrolled through.
    if ((*rect)[1] > PlayPictureHeight()) poolRecordFree(r);
}

// The kind-9 record's pattern entry, or null (reported once) when aux names none.
const uint8_t* shotEntry(int32_t r) {
    PoolStatics& ps = effectState();
    const int32_t aux = poolField(r, kAux);
    // The low half of aux is the pattern, the high half a byte offset into it: 0x000A0003 is
    // pattern 3, offset 10.
    const int32_t pattern = aux & 0xFFFF, k = aux >> 16;
    ByteArray* bytes = nullptr;
    if (ps.shotPatterns && pattern < ps.shotPatterns->length())
        bytes = static_cast<ByteArray*>((*ps.shotPatterns)[pattern]);
    // A whole entry must fit: in 15 bytes offset 10 passes and 11 does not. A negative aux gives a
    // negative k and fails here.
    if (bytes && k >= 0 && k <= bytes->length() - kEntryBytes)
        return reinterpret_cast<const uint8_t*>(bytes->data()) + k;
    if (!ps.badShotEntryReported) {
        ps.badShotEntryReported = 1;
        DebugPrintf("shot patterns: pattern %d entry %d does not exist; the shot keeps its course\n", pattern,
                    k);
    }
    return nullptr;
}

// An angle in 256ths of a turn as -128..127.
int32_t signedAngle(int32_t a) {
    // 200 becomes -56 and 128 becomes -128.
    return ((a + 128) & 255) - 128;
}

} // namespace

// offset must be index x kPoolRecordInts, since fields are reached by offset and the player by
// index. Kinds without a case are left untouched.
void ShotRecordUpdate(int32_t kind, int32_t offset, int32_t index) {
    ZRLibPlayer* p = poolPlayer(index);
    switch (kind) {
    case 1:
        updateThrown(offset, index, p);
        break;
    case 7:
    case 8:
    case 9:
        updateViewShot(kind, offset, index, p);
        break;
    case 10:
        updateEntityShot(offset, index, p);
        break;
    case 11:
        updateScenery(offset, p);
        break;
    default:
        break;
    }
}

// Considers live records of every kind and returns at the first that meets the box, so later ones
// are neither tested nor freed in that call.
bool PoolRecordCrossesEntity(cEntity* e) {
    if (!e || !effectState().effectPool) return false;
    for (int32_t i = 0; i < kPoolRecordCount; ++i) {
        const int32_t r = i * kPoolRecordInts;
        if (poolField(r, kKind) == kFree) continue;
        const int32_t ax = pixel(poolField(r, kX)), ay = pixel(poolField(r, kY));
        const int32_t bx = pixel(poolField(r, kPrevX)), by = pixel(poolField(r, kPrevY));
        if (!PointOnScreen(ax, ay)) {
            poolRecordFree(r);
            continue;
        }
        // The path is taken as the rectangle spanning both positions: a move from x 100 to 112
        // tests left 100, width 12.
        if (!RectsOverlap(e->boxLeft, e->boxTop, e->boxRight - e->boxLeft, e->boxBottom - e->boxTop,
                          std::min(ax, bx), std::min(ay, by), jint::abs(ax - bx), jint::abs(ay - by)))
            continue;
        if (poolField(r, kKind) == 1 && e->type == 8 && e->state == 10 && e->attachedObject != -1) {
            playOnce(poolPlayer(i), kHiddenWeaponBreak);
            stop(r);
        }
        return true;
    }
    return false;
}

// For kind 9, kCreatedFrame serves as the timer, adding up frameDelta. With entry[4] at 5 the
// limit is 500, so steps of 40 fire on the 13th, at 520, and the excess is dropped. A zero or
// negative byte fires on every call.
bool PoolRecordFireTimerTick(int32_t offset) {
    const uint8_t* entry = shotEntry(offset);
    if (!entry) return false;
    int32_t& timer = poolField(offset, kCreatedFrame);
    timer = jint::add(timer, zrlib().frameDelta);
    if (timer < static_cast<int8_t>(entry[4]) * 100) return false;
    timer = 0;
    return true;
}

void EffectRecordAimAtHero(int32_t offset, int32_t index) {
    cEntity* h = hero();
    const uint8_t* entry = shotEntry(offset);
    if (!h || !entry) return;
    ZRLibPlayer* p = poolPlayer(index);
    const int32_t rx = pixel(poolField(offset, kX)) - viewX(), ry = pixel(poolField(offset, kY)) - viewY();
    const int32_t hx = pixel(h->x), hy = pixel(h->y);
    // Rounds off the 8 fraction bits, then cuts down to a sixteenth of a turn: 250 becomes 240,
    // which is -16 as a signed angle.
    const int32_t target = signedAngle(((VectorAngle(hx - rx, hy - ry) + 128) >> 8) / 16 * 16);
    const int32_t s = entry[0];
    const int32_t base = static_cast<int8_t>(entry[2]);
    // The heading is stored only as the animation number: base 20 and animation 23 mean 3 * 16 =
    // 48.
    const int32_t current = signedAngle((p->m_animation - base) * 16);
    const int32_t q = zrlib().angleQuarter;
    int32_t next = target;
    if (((target - current) & 255) != 0) {
        const int32_t tx = rx + ((ZRLib::sin(current) * s + 128) >> 8);
        const int32_t ty = ry + ((ZRLib::sin(q - current) * s + 128) >> 8);
        // Cross product of the heading and the line from its tip to the hero; its sign picks the
        // side, negative adding 16, zero or positive subtracting 16. The products are 64-bit so
        // that they cannot overflow.
        const int64_t c = int64_t{ty - ry} * (hx - tx) - int64_t{hy - ty} * (tx - rx);
        next = signedAngle(c < 0 ? current + 16 : current - 16);
    }
    // Left unshifted, unlike tx and ty above, so the velocity keeps its 8 fraction bits.
    poolField(offset, kVx) = ZRLib::sin(next) * s;
    poolField(offset, kVy) = ZRLib::sin(q - next) * s;
    // next is a multiple of 16, so the division is exact: base 20 and -48 give 17, which the next
    // call reads back as -48.
    const int32_t anim = base + next / 16;
    AnimPlayerSetAnim(p, anim, -1);
}

} // namespace kelvra
