// The craft of play mode 1 (type 47): its update with the death and respawn, the band it keeps inside,
// the bomb and the gun bursts; its keyed flight and the wind-up, drift, charge and return sequence that
// also carries it off the top when the fight is over; its smash of what it meets while charging; and its
// paint. The craft's position and box are in picture pixels.
#include <algorithm>

#include "classlib/vm/StaticClass.h"
#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityBoxes.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityFrame.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/creatures/CreatureHelpers.h"
#include "game/entities/creatures/CreatureRecord.h"
#include "game/entities/movers/MoverGeometry.h"
#include "game/entities/movers/Movers.h"
#include "game/flow/text/BitmapText.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/play/PlayState.h"
#include "game/levels/progress/HiddenSequences.h"
#include "game/world/WorldState.h"
#include "game/world/camera/CameraState.h"
#include "game/world/camera/Parallax.h"
#include "game/world/map/SpatialGrid.h"
#include "game/world/pool/EffectPool.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/Geometry.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/data/TextPack.h"
#include "gamelib/sound/GameSound.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"

namespace kelvra {

using mover::animOf;
using mover::originX;
using mover::originY;
using mover::rx;
using mover::ry;

// The game state machine's request (its header's message names clash with the entities' own).
void StateRequest(int32_t state);

namespace {

// Steers the craft once per tick: Type47Update settles death and immunity, lets Type47Move apply
// the keys or the special sequence, then keeps the box inside the band before fire() runs.
// Positions are fixed point with 256 units to a pixel, while boxes and band limits are whole
// pixels. The animation the player shows doubles as the step of the special sequence, so setting
// an animation also changes how the next tick flies. The entity's timer serves the shot interval,
// the wait before the exit and the veil after death. Type47Draw reads the same state and moves the
// player to where each picture goes.
constexpr int32_t kGameOverState = 34;
constexpr int32_t kGameStateContinue = 26;
constexpr int32_t kRespawnImmunity = 1000;
constexpr int32_t kVeilMs = 999;
constexpr int32_t kExitWaitMs = 2000;
constexpr int32_t kShotEveryMs = 150, kShotsPerPress = 3;
constexpr int32_t kShotSprite = 4, kShotKind = 10, kShotAnim = 17, kShotDamage = 10;
constexpr int32_t kBandTop = 30, kBandBottomMargin = 25;
constexpr int32_t kKeyUp = 1, kKeyDown = 2, kKeyLeft = 3, kKeyRight = 4, kKeyFire = 5, kKeyUpLeft = 7,
                  kKeyUp2 = 8, kKeyUpRight = 9, kKeyLeft2 = 10, kKeyFire2 = 11, kKeyRight2 = 12,
                  kKeyDownLeft = 13, kKeyDown2 = 14, kKeyDownRight = 15, kKeyBomb = 17;
constexpr int32_t kAnimUp = 0, kAnimStill = 1, kAnimLeft = 2, kAnimRight = 3, kAnimDown = 4, kAnimWindUp = 5,
                  kAnimDrift = 6, kAnimCharge = 7, kAnimReturn = 9;
constexpr int32_t kFatalDamage = 9999;
constexpr int32_t kDiagonalAngle = 32, kQuarterTurn = 64;
constexpr int32_t kChargeText = 307, kChargeFont = 1, kChargeTextY = 30, kAnchorTopCentre = 17;
constexpr int32_t kShotSound = 7, kLastDeathSound = 20;
constexpr int32_t kVeilAlphaMax = 128, kBlinkBit = 64;
constexpr int32_t kShadeOffset = 30, kShadeSlotQvga = 9;

bool held(int32_t a, int32_t b) {
    return ZRLib::isKeyHeld(a) || ZRLib::isKeyHeld(b);
}
bool fireHeld() {
    return held(kKeyFire, kKeyFire2);
}
// A missing player counts as finished, so a sequence step cannot wait on it for ever.
bool animOver(const cEntity* e) {
    return !e->player || e->player->isAnimOver();
}
void once(cEntity* e, int32_t a) {
    AnimPlayerSetAnim(e->player, a, 1);
}
void loop(cEntity* e, int32_t a) {
    AnimPlayerSetAnim(e->player, a, -1);
}
// v x frameDelta / 1000 in 64 bits, truncating toward zero.
int32_t perFrame(int64_t v) {
    // At 25600 units a second (100 pixels) and a 33 ms tick this gives 844, and -25600 gives -844,
    // so both directions cover the same distance.
    return static_cast<int32_t>(v * zrlib().frameDelta / 1000);
}
void sound(int32_t id) {
    if (gameValues().movers.extraSounds && gameSound().gameSoundEnabled) GameSoundPlay(id);
}
// While this holds, Type47Update skips the movement and fire() lets no shot go.
bool sequenceOrFlash() {
    return levels().play.sequenceActive || playStatics().flashActive;
}
bool exitDue(const cEntity* e) {
    // fire() adds to the timer on each tick it runs and zeroes it when a shot falls due, so this
    // asks for more than two seconds without one once the exit is open.
    return camera().hazardImmune && e->timer > kExitWaitMs;
}

// 0 stays 0, 3 becomes 2, 1 and 2 become 1.
int32_t weaponAfterLoss(int32_t level) {
    return level >= 3 ? 2 : level >= 1 ? 1 : 0;
}

// The death: the burst and one life less at once, a respawn in place while lives remain; after the last
// one the veil darkens for a second and the game asks to continue.
void death(cEntity* e) {
    PlayState& play = levels().play;
    // With -1 as its animation the player is in no step of the sequence, and MoverFrameCopyDraw
    // paints no copy of it.
    if (e->player) {
        e->player->m_animation = -1;
        e->player->m_finished = 0;
    }
    // Zero marks the first tick of the death; the time added below keeps the burst and the loss of
    // a life from repeating while the veil is up. The craft's picture position needs the view
    // origin added, as the burst takes map pixels.
    if (e->timer == 0) {
        MoverBurst(originX() + rx(e), originY() + ry(e));
        play.heroHealthBefore = play.screenClearStock;
        play.screenClearStock -= 1;
        // The stock is the count of lives: going from 2 to 1 respawns the craft, going from 1 to 0
        // falls through to the veil.
        if (play.screenClearStock > 0) {
            e->health = e->startHealth = 1;
            e->state = kStateDefault;
            play.heroBaseAnim = weaponAfterLoss(play.heroBaseAnim);
            loop(e, kAnimStill);
            entityTable().invulnerableTime = kRespawnImmunity;
            return;
        }
        play.heroBaseAnim = 1;
        sound(kLastDeathSound);
    }
    e->timer += zrlib().frameDelta;
    if (e->timer <= kVeilMs) return;
    // The craft is rebuilt before the state is set, so the resets cannot overwrite kGameOverState.
    // Type47Update turns that state back into a living craft on its next tick.
    levelLoad().sectionReady = 0;
    EntityInitFromStatics(e);
    PoolPlayersCreate();
    loop(e, kAnimStill);
    Type47Reset(e);
    e->state = kGameOverState;
    StateRequest(kGameStateContinue);
}

// Needs a fresh box from EntityRectUpdate, and moves the position without touching the box, so the
// caller has to refresh it again afterwards. The edges are read once, and each correction works
// from that same box.
void bandLimits(cEntity* e) {
    const GameValues::MoverValues& v = gameValues().movers;
    const int32_t height = getStaticClass().screen.viewHeight;
    const int32_t l = e->boxLeft, t = e->boxTop, r = e->boxRight, b = e->boxBottom;
    const bool exitOpen = camera().hazardImmune != 0;
    // The overlap in pixels becomes position units: a left edge at 4 with the band starting at 10
    // adds 6 * 256 = 1536.
    if (l < v.craftBandLeft) e->x += (v.craftBandLeft - l) * 256;
    // An open exit lifts the top limit, which lets the craft leave the picture; the level end is
    // requested once its bottom edge is above the picture too.
    if (t < kBandTop && !exitOpen) e->y += (kBandTop - t) * 256;
    if (b < 0 && exitOpen) hiddenSequences().levelEndRequested = 1;
    // Here the position is set outright, taking it as the middle of the box: a limit of 230 and a
    // box 40 wide put x at pixel 210.
    if (r > v.craftBandRight) e->x = (v.craftBandRight - (r - l) / 2) * 256;
    if (b > height - kBandBottomMargin) {
        e->y = (height - (b - t) / 2 - kBandBottomMargin) * 256;
        // A craft held at the bottom edge would otherwise go on showing its downward flight.
        if (animOf(e) == kAnimDown) loop(e, kAnimStill);
    }
}

// A burst of three shots 150 ms apart per press (every 150 ms with the control option), from each gun
// anchor of the shown frame: from the second at weapon level 2, the first alone at level 1.
void fire(cEntity* e) {
    PlayState& play = levels().play;
    const bool autoFire = levels().progress.controlOption != 0;
    // A press refills the burst by restarting the shot count. With the control option on, the
    // count is not consulted, so there is nothing to refill.
    if ((ZRLib::isKeyPressed(kKeyFire) || ZRLib::isKeyPressed(kKeyFire2)) && !autoFire && !sequenceOrFlash())
        e->typeCounter = 0;
    // The time runs on even when nothing is fired, so the first shot of a new press can leave at
    // once, and exitDue() depends on it as well.
    e->timer += zrlib().frameDelta;
    if (e->timer < kShotEveryMs || play.heroBaseAnim < 1 || !(e->typeCounter < kShotsPerPress || autoFire) ||
        sequenceOrFlash())
        return;
    // The remainder is dropped rather than carried over: with 40 ms ticks a shot leaves every
    // fourth tick, at 160 ms. The shot is counted before the anchors are looked up, so a frame
    // without anchors still uses one.
    e->timer = 0;
    e->typeCounter += 1;
    IntArray* guns = AnimPlayerFrameRect(e->player, originX() + rx(e), originY() + ry(e));
    if (!guns) return;
    ASprite* shot = levelSprite(kShotSprite);
    const int32_t speed = entityConstants().mode1ShotSpeed;
    // The anchors are x, y pairs in map pixels. With three pairs, level 1 fires the first, level 2
    // the second and third, level 3 all of them. Testing i + 1 keeps a lone trailing value from
    // being read as a pair.
    for (int32_t i = play.heroBaseAnim == 2 ? 2 : 0; i + 1 < guns->length(); i += 2) {
        sound(kShotSound);
        EffectPoolAlloc(shot, kShotKind, kShotAnim, (*guns)[i] * 256, (*guns)[i + 1] * 256, 0, speed,
                        kShotDamage, 0, 0);
        if (play.heroBaseAnim == 1) break;
    }
}

// Steps 4 of the special sequence; false when the craft flies by keys.
bool sequenceStep(cEntity* e) {
    const EntityConstants& k = entityConstants();
    MoverStatics& s = moverStatics();
    switch (animOf(e)) {
    case kAnimWindUp:
        // The wind-up moves the craft only with fire held. Type47Move drops the charge request as
        // soon as fire is released, so letting go early ends in the still animation instead of the
        // drift.
        if (fireHeld()) e->y += perFrame(k.mode1PlayerRiseA);
        if (animOver(e)) {
            if (s.chargeRequest)
                once(e, kAnimDrift);
            else
                loop(e, kAnimStill);
        }
        return true;
    case kAnimDrift:
        e->y += perFrame(k.mode1PlayerRiseB);
        if (animOver(e)) {
            once(e, kAnimCharge);
            // The first check is made on the tick the charge begins, without waiting for the next
            // one.
            Type47SmashCheck(e);
        }
        return true;
    case kAnimCharge:
        e->y += perFrame(k.mode1PlayerRiseC);
        Type47SmashCheck(e);
        // Type47Draw shows the charge text while this is set; it is cleared on the first tick that
        // finds the craft outside the wind-up, drift and charge.
        entityConstants().mode1PlayerFlag = 1;
        if (animOver(e)) {
            // With the exit due the charge repeats instead of turning back, and carries the craft
            // on until bandLimits() requests the level end.
            if (exitDue(e))
                loop(e, kAnimCharge);
            else
                once(e, kAnimReturn);
        }
        return true;
    default:
        entityConstants().mode1PlayerFlag = 0;
        if (animOf(e) != kAnimReturn) return false;
        e->y += perFrame(k.mode1PlayerRiseD);
        // The return ends at the lowest allowed y even if its animation has frames left, and ends
        // with the animation if that is over first.
        if (e->y > k.mode1PlayerMaxY) {
            e->y = k.mode1PlayerMaxY;
            once(e, kAnimStill);
        }
        if (animOver(e)) once(e, kAnimStill);
        return true;
    }
}

// Whether the boxes (left, top, right, bottom) overlap.
bool overlaps(const int32_t a[4], const cEntity* m) {
    // The craft's rectangle is in picture pixels and m's box in map pixels, so the view origin is
    // taken off: a left edge at 150 with the origin at 100 is compared as 50.
    const int32_t ox = originX(), oy = originY();
    return RectsOverlap(a[0], a[1], a[2] - a[0], a[3] - a[1], m->boxLeft - ox, m->boxTop - oy,
                        m->boxRight - m->boxLeft, m->boxBottom - m->boxTop) != 0;
}

// Word 2 of the record is -1 while a type 46 mover is idle; an idle one is neither painted nor
// smashed.
bool runningMover46(const cEntity* m) {
    return m->type == kMoverType46 && creature::recordAt(m, 2) != -1;
}

} // namespace

void Type47Update(cEntity* e) {
    if (!e) return;
    e->prevX = e->x;
    e->prevY = e->y;
    // The first tick after a game over only revives the craft; moving and firing wait for the next
    // one.
    if (e->state == kGameOverState) {
        e->state = kStateDefault;
        e->health = e->startHealth = 1;
        return;
    }
    int32_t& immunity = entityTable().invulnerableTime;
    // Damage can take effect only once the immunity has run out, because EntityAnimTick and the
    // death test are in this branch. Writing 0 removes what the last subtraction went below it.
    if (immunity < 1) {
        EntityAnimTick(e);
        immunity = 0;
        if (e->state == kStateDead) {
            death(e);
            return;
        }
    } else {
        // Restoring state and health each tick undoes whatever hit the craft meanwhile. A
        // respawn's 1000 ms last 25 ticks of 40 ms.
        immunity -= zrlib().frameDelta;
        e->state = kStateDefault;
        e->health = e->startHealth = 1;
    }
    if (!sequenceOrFlash()) Type47Move(e);
    // bandLimits() needs the box of the new position, and the second refresh gives fire() and the
    // other entities the box after its corrections.
    EntityRectUpdate(e);
    bandLimits(e);
    EntityRectUpdate(e);
    // The last life cannot be spent on the bomb: at a stock of 1 the key does nothing. The flash
    // is raised before fire(), so no shot leaves on the same tick.
    if (ZRLib::isKeyPressed(kKeyBomb) && levels().play.screenClearStock > 1) playStatics().flashActive = 1;
    fire(e);
}

void Type47Move(cEntity* e) {
    if (!e) return;
    MoverStatics& s = moverStatics();
    const EntityConstants& k = entityConstants();
    // This comes before the exit test, which sets the request again; in the other order a craft
    // leaving the level without fire held would lose it.
    if (!fireHeld()) s.chargeRequest = 0;
    if (exitDue(e)) {
        s.chargeRequest = 1;
        if (animOf(e) < kAnimWindUp) once(e, kAnimWindUp);
        // Clearing the keys each tick takes the steering away while the craft flies out.
        ZRLib::resetKeys();
    }
    // During the sequence the keys steer sideways only; sequenceStep() supplies the vertical
    // movement.
    if (animOf(e) > kAnimDown) {
        if (held(kKeyLeft2, kKeyLeft)) e->x -= perFrame(k.mode1PlayerSpeedX);
        if (held(kKeyRight2, kKeyRight)) e->x += perFrame(k.mode1PlayerSpeedX);
    }
    if (sequenceStep(e)) return;

    // A later key overrides an earlier one; up-left wins over all.
    int32_t dx = 0, dy = 0;
    if (held(kKeyLeft2, kKeyLeft)) dx = -1;
    if (held(kKeyRight2, kKeyRight)) dx = 1;
    if (held(kKeyUp2, kKeyUp)) dy = -1;
    if (held(kKeyDown2, kKeyDown)) dy = 1;
    if (ZRLib::isKeyHeld(kKeyDownLeft)) dx = -1, dy = 1;
    if (ZRLib::isKeyHeld(kKeyDownRight)) dx = 1, dy = 1;
    if (ZRLib::isKeyHeld(kKeyUpRight)) dx = 1, dy = -1;
    if (ZRLib::isKeyHeld(kKeyUpLeft)) dx = -1, dy = -1;

    // Vertical flight decides the animation before sideways flight does, so up-right shows
    // kAnimUp.
    if (ZRLib::isKeyHeld(kKeyUpLeft) || dy < 0)
        loop(e, kAnimUp);
    else if (dy > 0)
        loop(e, kAnimDown);
    else
        loop(e, dx > 0 ? kAnimRight : dx < 0 ? kAnimLeft : kAnimStill);

    const int64_t v = dy > 0 ? k.mode1PlayerSpeedYB : k.mode1PlayerValue;
    const int64_t ms = zrlib().frameDelta;
    // On a diagonal each axis gets its share, so the craft is no faster than when flying straight.
    // The angle 32 is half the quarter turn, which makes both sines equal: a sine of 181 and a
    // speed of 1000 give (181000 + 128) >> 8 = 707.
    if (dx != 0 && dy != 0) {
        const int64_t sx = (int64_t{ZRLib::sin(kDiagonalAngle)} * k.mode1PlayerSpeedXB + 128) >> 8;
        const int64_t sy = (int64_t{ZRLib::sin(kQuarterTurn - kDiagonalAngle)} * v + 128) >> 8;
        e->x += static_cast<int32_t>(sx * ms * dx / 1000);
        e->y += static_cast<int32_t>(sy * dy * ms / 1000);
    } else {
        e->x += static_cast<int32_t>(ms * k.mode1PlayerSpeedXB * dx / 1000);
        e->y += static_cast<int32_t>(ms * v * dy / 1000);
    }
}

void Type47SmashCheck(cEntity* e) {
    if (!e) return;
    Type47BoxRect(e);
    // The shared rectangle is scratch space that the paints fill as well, so the craft's box is
    // copied out before other entities are handled.
    const IntArray& shared = *entityConstants().sharedRect;
    const int32_t craft[4] = {shared[0], shared[1], shared[2], shared[3]};
    if (ShortArray* grid = world().grid.entityGrid) {
        // The damage may query the grid again: the result is copied first.
        cEntity* found[kGridEntitiesCapacity];
        const int32_t count = GridQueryEntitiesCopy(grid, craft[0], craft[1], craft[2], craft[3], found);
        for (int32_t i = 0; i < count; ++i) {
            cEntity* m = found[i];
            if (!m || m == e || m->state == kStateDead) continue;
            if (m->type == kMoverType46 && !runningMover46(m)) continue;
            // The grid only proposes candidates; the exact test needs the mover's current box.
            EntityRectUpdate(m);
            if (!overlaps(craft, m)) continue;
            // A crate is broken directly, with its own animation and burst; the others take damage
            // large enough to kill.
            if (m->type == kCrateType)
                MoverDestroy(m);
            else
                m->applyDamage(kFatalDamage);
        }
    }
    // Running type 46 movers are also looked for in the whole table, which works without a grid.
    // This pass stops at its first hit.
    const EntityTable& t = entityTable();
    for (int32_t i = 0; i < t.entityCount; ++i) {
        cEntity* m = entityAt(i);
        if (!m || !runningMover46(m)) continue;
        EntityRectUpdate(m);
        if (overlaps(craft, m)) {
            m->applyDamage(kFatalDamage);
            return;
        }
    }
}

void Type47Draw(cEntity* e) {
    if (!e) return;
    auto* g = zrlib().currentGraphics;
    const ScreenStatics& screen = getStaticClass().screen;
    if (e->state == kStateDead) {
        // The veil reaches its full 128 after 250 ms and then holds: 125 ms gives 125 * 256 / 500
        // = 64. The alpha goes into the top byte through an unsigned value because 128 << 24 does
        // not fit a signed one.
        const int32_t alpha = std::clamp(e->timer * 256 / 500, 0, kVeilAlphaMax);
        ZRLib::setFillColorAlpha(int32_t(uint32_t(alpha) << 24));
        ZRLib::fillRectAlpha(g, 0, 0, screen.viewWidth, screen.viewHeight);
    }
    ASprite* sprite = e->sprite;
    const bool plain = gameValues().movers.plainPaints;
    if (plain) {
        MoverFrameCopyDraw(e, kShadeSlotQvga, rx(e) + kShadeOffset, ry(e) + kShadeOffset);
    } else if (e->player) {
        // The shade is the craft's own player, moved aside with palette 1. Palette and effect are
        // put back here and the position further down, or the craft itself would be drawn as its
        // shade.
        MoverShadeScaleSet(e);
        if (sprite && sprite->m_paletteCount > 1) sprite->setPalette(1);
        e->player->m_x = rx(e) + kShadeOffset;
        e->player->m_y = ry(e) + kShadeOffset;
        PlayerRender(e->player);
        if (sprite && sprite->m_paletteCount > 0) sprite->setPalette(0);
        ZRLib::setEffectParams(kMoverShadeEffect, false);
    }
    if (entityConstants().mode1PlayerFlag && !plain) {
        if (ASprite* font = FontInSlot(kChargeFont); font && g)
            StringDraw(font, g, zrtext::getString(kChargeText), nullptr, screen.viewWidth / 2, kChargeTextY,
                       kAnchorTopCentre, false);
    }
    // Bit 64 of the clock flips every 64 ms, so an immune craft is hidden for 64 ms and shown for
    // the next 64. The shade is already painted by then and does not blink; without a clock the
    // craft stays visible.
    if (entityTable().invulnerableTime > 0 && moverServices().clockMs &&
        (moverServices().clockMs() & kBlinkBit))
        return;
    if (e->player) {
        e->player->m_x = rx(e);
        e->player->m_y = ry(e);
    }
    EntityDraw(e);
}

} // namespace kelvra
