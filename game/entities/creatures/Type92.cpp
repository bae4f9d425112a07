// Type 92, the corner-hopping boss: it comes out at a corner of its rectangle, waits, then charges along
// its row or fires three beams toward the other corners (along the row, across, along the column). A hit
// makes it vanish and come out elsewhere, unless the hero keeps its combo going. Its defeat raises the
// objective of event id 25.
#include <algorithm>
#include <iterator>

#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityContacts.h"
#include "game/entities/core/EntityDamage.h"
#include "game/entities/core/EntityHeld.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/creatures/BossCommon.h"
#include "game/entities/creatures/BossTypes.h"
#include "game/entities/creatures/BossValues.h"
#include "game/entities/creatures/CreatureStates.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/levels/loading/LevelBytes.h"
#include "game/levels/loading/LevelLoaders.h"
#include "game/levels/script/LevelEvents.h"
#include "game/world/camera/CameraState.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sound/GameSound.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/vm/Allocation.h"

namespace kelvra {

using namespace boss;

namespace {

// Offsets 3, 5, 7 and 9 hold four 16-bit values, the last one ending at byte 10, so the record
// takes 11 bytes.
constexpr int32_t kRecordLength = 11;
constexpr int32_t kSpriteSlot = 39;
constexpr int32_t kHealth = 180;
constexpr int32_t kWords = 10;
// Slots in the creature's own int array. Kept in 24.8 fixed point except kTimer, which is in the
// unit of frameDelta. The row and column slots are worked out once at load, so corner and beam
// code can look up an edge without adding the size again.
constexpr int32_t kWidth = 0, kHeight = 1, kOriginX = 2, kOriginY = 3, kTimer = 4, kRowB = 6, kRowA = 7,
                  kColumnB = 8, kColumnA = 9;
// Set by the hero contact pass while the creature touches the hero.
constexpr int32_t kFlagTouchesHero = 8;
// 2 + 8, the corner at row y0 and column x0, which is where the record first places the creature.
constexpr int32_t kStartCorner = 10;
constexpr int32_t kCorners = 4;
constexpr int32_t kComeOutTime = 2000, kWaitTime = 1000, kChargeTime = 3000, kBeamTime = 500;
constexpr int32_t kBeamMiddle = 250;
// Corner bits: 1 row y0 + B, 2 row y0, 4 column x0 + A, 8 column x0.
constexpr int32_t kBitRowB = 1, kBitColumnB = 4;
constexpr int32_t kObjectiveEventId = 25;
enum : int32_t {
    kIdle = 0,
    kChargeWind = 1,
    kCharging = 2,
    kStrike = 3,
    kBeamWind = 4,
    // Charges are 5 to 9 and releases 10 to 14, each release being its charge plus 5. The first
    // beam uses 5 from either row. The second and third use 6 and 7 from row y0 + B, or 8 and 9
    // from row y0.
    kFirstCharge = 5,
    kLastCharge = 9,
    kFirstRelease = 10,
    kLastRelease = 14,
    kVanish = 15,
    kAppear = 16,
    kHit = 17,
    kDefeat = 18,
    kHidden = 19,
};

EntityConstants& k() {
    return entityConstants();
}
int32_t get(const cEntity* e, int32_t i) {
    return recordAt(e, i);
}
void set(cEntity* e, int32_t i, int32_t v) {
    recordSet(e, i, v);
}
// True once the time is used up. The timer may go below zero and stays there: 10 left with a frame
// of 33 gives -23, and the beam is not painted at a negative value.
bool countDown(cEntity* e) {
    set(e, kTimer, get(e, kTimer) - zrlib().frameDelta);
    return get(e, kTimer) < 1;
}
bool heroNear(const cEntity* e) {
    const cEntity* h = hero();
    if (!h) return false;
    // Squares are summed in 64 bits so that a distant hero cannot overflow them. The distance is
    // compared squared, which avoids a root.
    const int64_t dx = toPixels(h->x) - toPixels(e->x), dy = toPixels(h->y) - toPixels(e->y);
    return dx * dx + dy * dy < bossValues().cornerDistanceSquared;
}
// 0 while the creature stands on row y0 + B, 2 on row y0: the offset of its second and third beam.
int32_t rowShift() {
    return k().type92AtRowB == 1 ? 0 : 2;
}
// -1 in type92BeamX1 is the mark for no beam, and the update of state 10 skips its hit test on it.
void clearBeam() {
    EntityConstants& c = k();
    c.type92BeamX1 = c.type92BeamY1 = c.type92BeamX2 = c.type92BeamY2 = -1;
}
bool inRange(int32_t a, int32_t first, int32_t last) {
    return a >= first && a <= last;
}
// The strike's hit on the hero that the charge or the beams' contact armed.
void strikeTouchedHero(cEntity* e) {
    e->requestState(5);
    e->clearFlag(kFlagTouchesHero);
    k().type92HitHero = 1;
}

void line(Graphics* g, const BeamSegment& s, int32_t dx, int32_t dy) {
    g->drawLine(s.sx + dx, s.sy + dy, s.ex + dx, s.ey + dy);
}

} // namespace

// Gives the beam in screen pixels, from the muzzle (sx, sy) to the opposite edge of the rectangle.
// Shot 0 changes only x, shot 2 only y, and shot 1 both. For example, bits 10 (row y0, column x0)
// lack bits 1 and 4, so shot 1 ends at column x0 + A and row y0 + B. An axis the shot does not
// change keeps the muzzle's coordinate.
BeamSegment Type92BeamSegment(const cEntity* e, int32_t shot, int32_t sx, int32_t sy, int32_t viewX,
                              int32_t viewY) {
    const int32_t bits = k().type92CornerBits;
    BeamSegment s{sx, sy, sx, sy};
    if (shot == 0 || shot == 1) s.ex = toPixels(get(e, (bits & kBitColumnB) ? kColumnA : kColumnB)) - viewX;
    if (shot == 1 || shot == 2) s.ey = toPixels(get(e, (bits & kBitRowB) ? kRowA : kRowB)) - viewY;
    return s;
}

// Loads the creature and answers the bytes consumed, so the caller can step to the next record.
// The position x0, y0 only lasts until state 7 is entered, which picks a random corner.
int32_t Type92RecordInit(cEntity* e, ByteArray* data, int32_t offset) {
    e->resetState();
    e->requestState(7);
    const int32_t x0 = le16At(data, offset + 3) << 8, y0 = le16At(data, offset + 5) << 8;
    const int32_t a = le16At(data, offset + 7) << 8, b = le16At(data, offset + 9) << 8;
    e->x = e->prevX = x0;
    e->y = e->prevY = y0;
    e->vx = e->vy = 0;
    e->sprite = levelSprite(kSpriteSlot);
    e->params = newIntArray(kWords);
    set(e, kWidth, a);
    set(e, kHeight, b);
    set(e, kOriginX, x0);
    set(e, kOriginY, y0);
    set(e, kRowB, y0 + b);
    set(e, kRowA, y0);
    set(e, kColumnB, x0 + a);
    set(e, kColumnA, x0);
    e->facing = 0;
    // The flags are wiped before the three setFlag calls below; clearing them later would lose
    // those bits.
    e->flags = 0;
    e->player = newObject<ZRLibPlayer>();
    if (e->player) e->player->init(e->sprite, 0, 0);
    e->health = e->startHealth = kHealth;
    EntityLayerSet(e, kPlayLayer);
    e->setFlag(kFlagOnGround);
    e->setFlag(kFlagSolid);
    e->setFlag(kFlagTargetable);
    k().type92CornerBits = kStartCorner;
    k().type92Defeated = 0;
    return kRecordLength;
}

void Type92StateOther(cEntity* e, int32_t state, int32_t message) {
    using Handler = void (*)(cEntity*, int32_t);
    // Indexed by state number, so the order of the entries matters. States 1, 3 and 8 have no
    // handler, and their messages are ignored, as are numbers outside the table.
    static constexpr Handler kStates[] = {Type92State0, nullptr,      Type92State2, nullptr,
                                          Type92State4, Type92State5, Type92State6, Type92State7,
                                          nullptr,      Type92State9, Type92State10};
    if (state >= 0 && state < int32_t(std::size(kStates)) && kStates[state]) kStates[state](e, message);
}

void Type92State7(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        set(e, kTimer, kComeOutTime);
        // Corners are numbered 0 to 3, and the modulo below turns the neighbour of corner 3 into
        // corner 0.
        const int32_t p = ZRLib::random(0, kCorners);
        placeAtRecordPoint(e, p);
        // A corner beside the hero gives way to the next one, whether or not that one is near too.
        if (heroNear(e)) placeAtRecordPoint(e, (p + 1) % kCorners);
        playLooping(e, kHidden);
        // The previous position follows the jump to the corner, so the jump does not count as
        // movement across the rectangle.
        e->prevX = e->x;
        e->prevY = e->y;
    } else if (message == kMsgUpdate) {
        // Two phases told apart by the animation shown: the hidden loop runs until the timer ends,
        // then the appearing animation plays once and its end requests the default state.
        if (shows(e, kHidden)) {
            if (countDown(e)) {
                if (cEntity* h = hero()) h->clearFlag(kHeroFlagAirborne);
                playOnce(e, kAppear);
            }
        } else if (over(e)) {
            e->requestState(kStateDefault);
        }
    } else if (message == kMsgLeave) {
        // The charge and the vanishing set this flag, and it holds through the hidden wait and the
        // appearing. It is cleared only here, once the creature is out.
        e->clearFlag(kFlagNotHit);
    }
}

void Type92State0(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        if (e->hasFlag(kFlagOnGround)) e->stop();
        playLooping(e, kIdle);
        set(e, kTimer, kWaitTime);
        e->clearFlag(kFlagTouchesHero);
    } else if (message == kMsgUpdate && countDown(e)) {
        const cEntity* h = hero();
        const int32_t dy = h ? toPixels(e->y) - toPixels(h->y) : 0;
        // The charge needs the hero roughly level with the creature and the creature on row y0.
        // From row y0 + B, or with no hero, it fires beams.
        const bool level = h && (dy < 0 ? -dy : dy) < bossValues().chargeRowDistance;
        e->requestState(level && k().type92AtRowB == 0 ? 6 : 10);
    }
}

void Type92State6(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        e->stop();
        playOnce(e, kChargeWind);
        // A contact left from an earlier state would otherwise start the strike as soon as the
        // charge is running.
        e->clearFlag(kFlagTouchesHero);
        k().type92HitHero = 0;
        return;
    }
    if (message != kMsgUpdate) return;
    if (CreatureAnimDone(e, kChargeWind)) {
        playLooping(e, kCharging);
        e->speed = k().type92ChargeSpeed;
        e->slopeVx = 1;
        directionByFacing(e);
        e->setFlag(kFlagNotHit);
        set(e, kTimer, kChargeTime);
    } else if (shows(e, kCharging)) {
        if (e->hasFlag(kFlagTouchesHero)) strikeTouchedHero(e);
        set(e, kTimer, get(e, kTimer) - zrlib().frameDelta);
        if (get(e, kTimer) <= 0) {
            // A charge that runs out of time still passes through the strike state, but with the
            // hit disarmed: the animation plays and the hero takes no damage from it.
            e->requestState(5);
            e->clearFlag(kFlagTouchesHero);
            k().type92HitHero = 0;
        }
    }
}

void Type92State5(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        e->stop();
        playOnce(e, kStrike);
        heroTakesVelocityOf(e);
        // Without an armed hit the hero's state is left alone. A hero on the ground is carried,
        // one in the air goes to its hit state.
        if (cEntity* h = hero(); h && k().type92HitHero)
            h->requestState(h->hasFlag(kFlagOnGround) ? kHeroStateCarried : kStateHit);
        e->clearFlag(kFlagTouchesHero);
    } else if (message == kMsgUpdate) {
        if (!CreatureAnimDone(e, kStrike)) return;
        // The damage waits for the end of the strike animation, so a strike cut short before then
        // costs the hero nothing.
        if (cEntity* h = hero(); h && k().type92HitHero) h->applyDamage(1);
        e->requestState(9);
    } else if (message == kMsgLeave) {
        // Disarms the hit on every way out, so a later strike that touched nobody does not reuse
        // it.
        k().type92HitHero = 0;
    }
}

void Type92State9(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        // Second half of the cycle: when the vanishing ends, state 7 hides the creature and
        // chooses the next corner.
        playOnce(e, kVanish);
        e->setFlag(kFlagNotHit);
    } else if (message == kMsgUpdate && CreatureAnimDone(e, kVanish)) {
        e->requestState(7);
    }
}

void Type92State2(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        playOnce(e, kHit);
        e->stop();
    } else if (message == kMsgUpdate && CreatureAnimDone(e, kHit)) {
        // A queued combo keeps the creature in place for the next blow; otherwise it vanishes.
        e->requestState(heroStatics().comboQueued ? kStateDefault : 9);
    }
}

void Type92State10(cEntity* e, int32_t message) {
    EntityConstants& c = k();
    switch (message) {
    case kMsgEnter:
        e->stop();
        playOnce(e, kBeamWind);
        c.type92ShotIndex = 0;
        e->clearFlag(kFlagTouchesHero);
        c.type92BeamHitDone = 0;
        c.type92Beaming = 1;
        return;
    case kMsgLeave:
        e->clearFlag(kFlagNotHit);
        c.type92Beaming = 0;
        return;
    case kMsgPaint:
        Type92BeamDraw(e);
        return;
    case kMsgUpdate:
        break;
    default:
        return;
    }
    // Contact comes before the beam sequence. It ends the update at once, so neither the animation
    // nor the beam test runs in that frame.
    if (e->hasFlag(kFlagTouchesHero)) {
        strikeTouchedHero(e);
        return;
    }
    const int32_t anim = shownAnim(e);
    if (anim == kBeamWind) {
        if (over(e)) {
            playOnce(e, kFirstCharge);
            set(e, kTimer, kBeamTime);
        }
    } else if (inRange(anim, kFirstCharge, kLastCharge)) {
        // The timer runs only after the charge animation is over, because the right side of the &&
        // is not evaluated before. The beam is painted during that time.
        if (over(e) && countDown(e)) {
            playOnce(e,
                     anim == kFirstCharge ? kFirstRelease : kFirstRelease + c.type92ShotIndex + rowShift());
            clearBeam();
            c.type92BeamHitDone = 0;
        }
    } else if (inRange(anim, kFirstRelease, kLastRelease)) {
        if (over(e)) {
            // 12 ends the sequence from row y0 + B and 14 from row y0. After 10, 11 or 13 the next
            // beam is charged: on row y0, shot 1 gives 5 + 1 + 2 = 8.
            if (anim == kFirstRelease + 2 || anim == kLastRelease) {
                e->requestState(9);
            } else {
                c.type92ShotIndex += 1;
                set(e, kTimer, kBeamTime);
                playOnce(e, kFirstCharge + c.type92ShotIndex + rowShift());
            }
        }
    }
    // Tests the segment stored by the last paint. It comes after the animation steps, so a beam
    // released in this update has already been cleared.
    if (c.type92BeamX1 != -1) Type92BeamHitTest(e);
}

void Type92BeamDraw(cEntity* e) {
    EntityConstants& c = k();
    const ZRLibPlayer* p = e->player;
    if (!p || !e->sprite || !inRange(p->m_animation, kFirstCharge, kLastCharge) || !over(e) ||
        get(e, kTimer) < 0)
        return;
    const int32_t frame = p->getFrame();
    if (frame < 0 || frame >= e->sprite->getFrameCount()) return;
    IntArray* markers = e->sprite->getFrameMarkersDefault(frame);
    if (!markers || markers->length() < 2) return;
    // The first two marker values of the frame are the muzzle's offset from the creature, mirrored
    // in x when it faces the other way.
    const int32_t mx = e->facing == 1 ? -(*markers)[0] : (*markers)[0];
    const int32_t viewX = TileLayerViewX(kPlayLayer), viewY = TileLayerOrigin(kPlayLayer);
    const BeamSegment s = Type92BeamSegment(e, c.type92ShotIndex, toPixels(e->x) + mx - viewX,
                                            toPixels(e->y) + (*markers)[1] - viewY, viewX, viewY);
    // Stored in world pixels by adding the view back, so that scrolling between paint and update
    // does not shift the beam. This precedes the checks for graphics and colours, so the hit test
    // does not depend on them.
    c.type92BeamX1 = s.sx + viewX;
    c.type92BeamY1 = s.sy + viewY;
    c.type92BeamX2 = s.ex + viewX;
    c.type92BeamY2 = s.ey + viewY;
    Graphics* g = zrlib().currentGraphics;
    if (!g || !c.type92BeamColours || !c.type92BeamWindows) return;
    const int32_t t = get(e, kTimer);
    // Corners 1 and 3 (bits 9 and 6) send the diagonal one way, corners 0 and 2 the other.
    const int32_t bits = c.type92CornerBits;
    const int32_t diagonal = (bits == 9 || bits == 6) ? 1 : -1;
    const int32_t layers = std::min(c.type92BeamColours->length(), c.type92BeamWindows->length());
    for (int32_t i = 0; i < layers; ++i) {
        const int32_t w = (*c.type92BeamWindows)[i];
        // Each layer shows around the middle of the beam's time: a window of 100 draws while the
        // timer is from 350 down to 150. Wider windows appear earlier and last longer.
        if (t < kBeamMiddle - w || t > kBeamMiddle + w) continue;
        g->setColor((*c.type92BeamColours)[i]);
        if (c.type92ShotIndex == 0) {
            line(g, s, 0, i);
            line(g, s, 0, -i);
        } else if (c.type92ShotIndex == 2) {
            line(g, s, i, 0);
            line(g, s, -i, 0);
        } else {
            // Layers spread to both sides across the beam. The second line of each pair lies one
            // pixel closer in x and fills the gaps a purely diagonal step would leave.
            line(g, s, i, diagonal * i);
            line(g, s, i - 1, diagonal * i);
            line(g, s, -i, -diagonal * i);
            line(g, s, 1 - i, -diagonal * i);
        }
    }
}

void Type92State4(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        playOnce(e, kDefeat);
        e->stop();
        if (cEntity* h = hero()) h->clearFlag(kHeroFlagFought);
        // Drops the defeated creature as the held target.
        camera().heldTarget = nullptr;
        EntityDefeat(e);
        return;
    }
    if (message != kMsgUpdate) return;
    EntityHitReaction(e, e);
    if (!over(e)) return;
    GameSoundStopAllIfEnabled();
    k().type92Defeated = 1;
    // A level without event id 25 has no objective to raise.
    const int32_t s = EventIdFind(kObjectiveEventId);
    if (s >= 0) ObjectiveFlagSet(s);
}

} // namespace kelvra
