// Type 8's attacks: the swing chain or the turret's shots (state 6), the thrown line that catches the
// hero (state 7) and the reel-in (state 8).
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityMotion.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/core/EntityTileContact.h"
#include "game/entities/creatures/CreatureRecord.h"
#include "game/entities/creatures/CreatureTypeCommon.h"
#include "game/entities/creatures/CreatureValues.h"
#include "game/entities/creatures/Type8.h"
#include "game/levels/script/WorldAnims.h"
#include "game/world/WorldState.h"
#include "game/world/camera/Parallax.h"
#include "game/world/objects/ChainSegmentDraw.h"
#include "game/world/objects/LevelObjects.h"
#include "game/world/paint/PaintState.h"
#include "game/world/pool/EffectPool.h"
#include "gamelib/core/FixedMath.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/vm/Allocation.h"

namespace kelvra {

using creature::recordAt;
using creature::recordSet;
using creature::toPixels;
using namespace type8;

namespace {

constexpr int32_t kPlayLayer = 3;
constexpr int32_t kSwingShorten = 256, kReelStep = 128;
constexpr int32_t kLinePoints = 6, kLineAttachIndex = 2, kLinePointStep = 42;
constexpr int32_t kLineKind = 11, kRaisedLineKind = 12;
constexpr int32_t kStateReelIn = 8, kStateCaught = 9;
constexpr int32_t kHeroStateCaught = 47, kHeroStateClimb = 17, kHeroStateSlide = 22;
constexpr int32_t kHeroAnimLetGoA = 46, kHeroAnimLetGoB = 47;
constexpr int32_t kPromptAnim = 16;
constexpr int32_t kShotKind = 0, kShotDamage = 8, kQuarterTurn = 64;
constexpr int32_t kTipFrameRaised = 24, kTipFrameThrower = 23, kTipColour = 33;

int32_t base(const cEntity* e) {
    return recordAt(e, kAnimBase);
}
int32_t subKind(const cEntity* e) {
    return recordAt(e, kSubKind);
}
bool hasChain(const cEntity* e) {
    return e->attachedObject != -1;
}

// Two things let the hero escape: his state (climbing or sliding) or one of the two let-go
// animations. Without a player object the animation counts as -1, which matches neither, so the
// state alone decides.
bool heroSlipsTheLine(const cEntity* hero) {
    const int32_t a = hero->player ? hero->player->m_animation : -1;
    return hero->state == kHeroStateClimb || hero->state == kHeroStateSlide || a == kHeroAnimLetGoA ||
           a == kHeroAnimLetGoB;
}

// The line's points from the hand to the target, the last on the target, in the object's cell.
void layLine(int32_t object, int32_t ax, int32_t ay, int32_t tx, int32_t ty) {
    // VectorScale works in 256ths, so a step of 42 puts each point about a sixth of the way
    // further along: over 100 pixels the second point lies near 16, the third near 32. The steps
    // never add up to exactly 256, so the last point is set to the target itself.
    const LevelObjectStatics& s = levelObjectState();
    IntArray& c = *s.chainPoints;
    const int32_t cell = (*s.levelObjects)[object + lobj::kGridCell];
    const int32_t ox = LevelObjectCellOriginX(cell), oy = LevelObjectCellOriginY(cell);
    const int32_t last = (*s.levelObjects)[object + lobj::kLastPoint];
    int32_t i = 0;
    for (int32_t p = (*s.levelObjects)[object + lobj::kFirstPoint]; p != -1; p = c[p + cpt::kNext], ++i) {
        int32_t x = tx, y = ty;
        if (p != last) {
            VectorScale(tx - ax, ty - ay, kLinePointStep * i);
            x = ax + zrlib().scaledX;
            y = ay + zrlib().scaledY;
        }
        // Points are kept in 1/256 pixel relative to the origin of the object's grid cell, hence
        // the subtraction before the scaling. The old position gets the same value, so no
        // displacement is left over from where the points were before.
        c[p + cpt::kX] = c[p + cpt::kOldX] = (x - ox) * 256;
        c[p + cpt::kY] = c[p + cpt::kOldY] = (y - oy) * 256;
    }
}

// The line has arrived: without a chain it becomes one and catches the hero; a lowered line waits for
// the up phase.
void lineArrived(cEntity* e, int32_t ax, int32_t ay, int32_t tx, int32_t ty, int32_t d) {
    // Progress stays at or above 65536 after arrival, so this runs again on every later update of
    // state 7. The test keeps a second chain from being made.
    if (hasChain(e)) {
        if (recordAt(e, kPhase) == kPhaseUp) e->requestState(kStateDefault);
        return;
    }
    const int32_t sub = subKind(e);
    // The length argument is a tenth of the distance, rounded down in two steps: 120 pixels give
    // 24, then 12.
    const int32_t object = LevelObjectCreate(sub == kSubKindRaised ? kRaisedLineKind : kLineKind, ax, ay,
                                             kLinePoints, (d / 5) / 2, 0, 0, 0, kLineAttachIndex, 0);
    // Leaving before any field is written keeps the line in flight as it was, and the next update
    // tries again.
    if (object == -1) return;
    e->attachedObject = object;
    if (sub == kSubKindThrower || sub == kSubKindRaised)
        (*levelObjectState().levelObjects)[object + lobj::kParamC] = static_cast<int16_t>(~e->poolIndex);
    // The chain object now stands for the line, so the paint message must stop drawing the flying
    // one.
    e->hangActive = 0;
    layLine(object, ax, ay, tx, ty);
    if (sub == kSubKindRaised) return;
    // The chain has to be attached and laid out before the hero is caught on it. If he slips away,
    // the reel-in still follows, only with an empty line.
    if (cEntity* hero = entityTable().heroEntity; hero && !heroSlipsTheLine(hero)) e->catchHeroOnLine();
    e->requestState(kStateReelIn);
}

// heldSegment is an index into the shared chain points, not an object, so ownership is read from
// the point itself. A negative or out-of-range index counts as holding nothing.
bool heroHoldsChainOf(const cEntity* hero, int32_t object) {
    const IntArray* c = levelObjectState().chainPoints;
    const int32_t p = hero->heldSegment;
    return p >= 0 && c && p + cpt::kOwner < c->length() && (*c)[p + cpt::kOwner] == object;
}

// Works in two stages. While a chain is attached, each update shortens it until ChainShorten
// reports the end; then the hero is either handed over to the caught state or the empty-line
// animation plays. Once that animation is showing, the first test takes over and only waits for
// its end and the up phase.
void reelIn(cEntity* e) {
    const int32_t b = base(e);
    if (e->player && e->player->m_animation == b + kAnimReeledIn) {
        if (e->player->isAnimOver() && recordAt(e, kPhase) == kPhaseUp) e->requestState(kStateDefault);
        return;
    }
    if (!hasChain(e)) return;
    EntityConstants& k = entityConstants();
    if (ChainLengthAdjust(e->attachedObject, kReelStep)) {
        WorldAnimFind(kPromptAnim);
        k.heroMayLetGo = 0;
    }
    if (!ChainShorten(e->attachedObject, kReelStep)) return;
    cEntity* hero = entityTable().heroEntity;
    // Being caught is not enough, since he could hang on another creature's chain: the held point
    // must belong to this one. The check reads the chain points, so it has to come before the
    // object is destroyed.
    if (hero && hero->state == kHeroStateCaught && heroHoldsChainOf(hero, e->attachedObject)) {
        WorldAnimFind(kPromptAnim);
        e->requestState(kStateCaught);
        // Cleared before the chain goes, or the hero would keep an index to a point of a destroyed
        // object.
        hero->heldSegment = -1;
    } else {
        CreaturePlayOnce(e, b + kAnimReeledIn);
        e->requestState(kStateDefault);
    }
    LevelObjectDestroy(e->attachedObject);
    e->attachedObject = -1;
}

// Draws the line only while it flies. The hand is read again from the current frame, so the near
// end follows the sprite, while the far end is the position stored by the last update.
void linePaint(cEntity* e) {
    int32_t ax = 0, ay = 0;
    if (!e->hangActive || !CreatureFirstMarker(e, &ax, &ay)) return;
    const int32_t vx = TileLayerViewX(kPlayLayer), vy = TileLayerOrigin(kPlayLayer);
    const int32_t sub = subKind(e);
    const int32_t hx = ax - vx, hy = ay - vy, tx = e->hangX - vx, ty = e->hangY - vy;
    ChainSegmentDraw(sub == kSubKindRaised ? kRaisedLineKind : kLineKind, hx, hy, tx, ty, -1);
    if (sub == kSubKindRaised || sub == kSubKindThrower) {
        CheckedFrameDraw(e->sprite, sub == kSubKindRaised ? kTipFrameRaised : kTipFrameThrower, tx, ty);
        return;
    }
    Graphics* g = zrlib().currentGraphics;
    const IntArray* colours = world().tables.chainColours;
    if (!g) return;
    const int32_t ts = EntityTileSize();
    g->setColor(colours && kTipColour < colours->length() ? (*colours)[kTipColour] : 0);
    // The circle is half a tile wide and centred on the line's end: a 24-pixel tile gives an
    // offset of 6 and a size of 12.
    g->fillArc(tx - ts / 4, ty - ts / 4, ts / 2, ts / 2, 0, 360);
}

} // namespace

// The shot-done word is set only when a shot was really issued; a creature without a player,
// without an animation or with an inverted rectangle returns first.
void Type8Shoot(cEntity* e) {
    IntArray* r = e->player ? newIntArray(4) : nullptr;
    if (!r || e->player->m_animation < 0) return;
    (*r)[0] = (*r)[1] = (*r)[2] = (*r)[3] = -1;
    PlayerFrameRectAt(e->player, toPixels(e->x), toPixels(e->y), 0, r);
    if ((*r)[2] < (*r)[0]) return;
    // A quarter turn is 64, so a full turn is 256. Angle 0 puts the whole speed into x, angle 64
    // the whole speed into y.
    const int32_t angle = recordAt(e, kShotAngle), speed = recordAt(e, kShotSpeed);
    // The library's sin is a cosine table: sin(a) is the x part, sin(quarter - a) the y part.
    EffectPoolAlloc(e->sprite, kShotKind, creatureValues().type8ShotAnim, (*r)[0] << 8, (*r)[1] << 8,
                    speed * ZRLib::sin(angle), speed * ZRLib::sin(kQuarterTurn - angle), kShotDamage,
                    recordAt(e, kShotValue), 0);
    recordSet(e, kShotDone, 1);
}

void Type8State6(cEntity* e, int32_t message) {
    switch (message) {
    case kMsgEnter:
        CreaturePlayOnce(e, base(e) + kAnimThrow);
        e->attachedObject = -1;
        e->heldSegment = -1;
        recordSet(e, kShotDone, 0);
        break;
    case kMsgUpdate:
        if (!CreatureOnLastFrame(e)) break;
        if (subKind(e) == kSubKindTurret) {
            const int32_t t = recordAt(e, kTimer) - zrlib().frameDelta;
            recordSet(e, kTimer, t);
            if (t < 1) {
                Type8Shoot(e);
                // The period is added to what is left rather than stored, so overshoot is not
                // lost: a timer at -5 with a period of 10 becomes 795 ms. It is reloaded even if
                // Type8Shoot returned without firing.
                recordSet(e, kTimer, recordAt(e, kTimer) + recordAt(e, kPeriodA) * kTimeUnit);
            }
        } else if (!hasChain(e)) {
            // Attaching and shortening fall on separate updates. If no chain could be made,
            // attachedObject is still -1 and this branch runs again next time.
            Type8ChainAttach(e);
        } else if (ChainShorten(e->attachedObject, kSwingShorten)) {
            e->requestState(kStateDefault);
        }
        break;
    case kMsgLeave:
        // Covers every way out of the state, including one that interrupts the swing, so the chain
        // never outlives it.
        if (hasChain(e)) LevelObjectDestroy(e->attachedObject);
        e->attachedObject = -1;
        CreaturePlayOnce(e, base(e) + kAnimPullBack);
        break;
    default:
        break;
    }
}

// Unlike state 6 this has no leave case: the chain made on arrival must survive the change to
// state 8, which shortens and destroys it. Progress is cleared on entry, or a finished earlier
// throw would make the new line arrive at once.
void Type8State7(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        CreaturePlayOnce(e, base(e) + kAnimThrow);
        e->attachedObject = -1;
        e->hangLength = 0;
        e->hangActive = 0;
    } else if (message == kMsgUpdate) {
        Type8State7Body(e);
    } else if (message == kMsgPaint) {
        linePaint(e);
    }
}

void Type8State7Body(cEntity* e) {
    int32_t ax = 0, ay = 0;
    const cEntity* hero = entityTable().heroEntity;
    if (!hero || !CreatureOnLastFrame(e) || !CreatureFirstMarker(e, &ax, &ay)) return;
    // The target is taken afresh on every update, so the line bends after a moving hero. A raised
    // line ignores his position and drops straight down from the hand, 5 pixels per unit of
    // spacing.
    int32_t tx = toPixels(hero->x), ty = toPixels(hero->y);
    if (subKind(e) == kSubKindRaised) {
        tx = ax;
        ty = ay + recordAt(e, kSpacing) * 5;
    }
    const int32_t d = ApproxDistance(tx - ax, ty - ay);
    // A target on the hand leaves nothing to fly: the line is there at once.
    if (d == 0)
        e->hangLength = kArrived;
    else
        e->hangLength += ((zrlib().frameDelta * entityConstants().lineSpeed / 1000) << 8) / d;
    if (e->hangLength < kArrived) {
        // Rounds the 16.16 progress to the 256ths VectorScale takes: 7864 becomes 31, and 31/256
        // of 100 pixels is about 12.
        VectorScale(tx - ax, ty - ay, (e->hangLength + 128) >> 8);
        e->hangX = ax + zrlib().scaledX;
        e->hangY = ay + zrlib().scaledY;
        e->hangActive = 1;
        return;
    }
    lineArrived(e, ax, ay, tx, ty, d);
}

// reelIn takes away the hero's right to let go while the line shortens. Restoring it on leaving as
// well as on entry means an interrupted reel-in cannot leave him locked.
void Type8State8(cEntity* e, int32_t message) {
    if (message == kMsgEnter || message == kMsgLeave)
        entityConstants().heroMayLetGo = 1;
    else if (message == kMsgUpdate)
        reelIn(e);
}

} // namespace kelvra
