// One frame of the hero: its update and paint, the state dispatch, the hit-box selection and the slope
// check. Every request goes through cEntity::requestState; a request made during the frame is applied at
// the frame's end and entered at the start of the next update, so a frame's paint still goes to the state
// just left.
#include "game/entities/hero/HeroFrame.h"

#include "classlib/vm/StaticClass.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityBoxes.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityFrame.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/core/EntityTileContact.h"
#include "game/entities/hero/HeroChain.h"
#include "game/entities/hero/HeroCombat.h"
#include "game/entities/hero/HeroHit.h"
#include "game/entities/hero/HeroJump.h"
#include "game/entities/hero/HeroLedge.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/flow/FlowState.h"
#include "game/levels/LevelsState.h"
#include "game/world/camera/Camera.h"
#include "game/world/camera/CameraState.h"
#include "game/world/camera/Parallax.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/features/SceneFade.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/platform/Debug.h"

namespace kelvra {

namespace {

// Runs the hero's update and paint, and routes each state message to a table of handlers.
// HeroUpdate counts the timers down, returns early for free movement and animation-only frames,
// then follows either the short order of a scripted sequence or the full order of normalOrder, and
// ends with the box update. A new state is asked for with requestState; applyStep sends the leave
// message and swaps, and enterStep sends the enter message in a later update. Between the two,
// stateJustEntered tells HeroDraw which state paints. The order of the steps matters, because
// later ones read flags and requests set by earlier ones.
constexpr int32_t kPlayLayer = 3;
constexpr int32_t kType26 = 26;
// Hero flag bits the frame reads or writes.
constexpr int32_t kFlagStepUp = 8, kFlagLedgeSnap = 10;
// The percent counter runs 3000 ms from its start; 100 means stopped.
constexpr int32_t kPercentStopped = 100, kPercentSpan = 3000;
// Bit of the millisecond tick that hides an invulnerable hero: a 64 ms blink.
constexpr int64_t kBlinkBit = 64;
// The level effect flag under which the level-timer image shows.
constexpr int32_t kLevelTimerFlag = 4;
// Pendulum records: elements 5 and 6 hold the bob in pixels.
constexpr int32_t kBobX = 5, kBobY = 6;
// Animations during which no side strips are painted.
constexpr int32_t kNoStripsAnimA = 133, kNoStripsAnimB = 24;
// Free-move keys: down, up, left, right.
constexpr int32_t kFreeDown = 14, kFreeUp = 8, kFreeLeft = 10, kFreeRight = 12;

HeroFrameHooks g_hooks;
bool g_hooksMade = false;

int32_t px(int32_t v) {
    return (v + 128) >> 8;
}

// Turns a rate per second into this frame's share. The product is taken in 64 bits so that it
// cannot overflow before the division, which cuts toward zero: 2560 over 33 ms is 84480 / 1000 =
// 84.
int32_t frameStep(int32_t v) {
    return int32_t(int64_t{v} * zrlib().frameDelta / 1000);
}

void defaultInputChecks(cEntity* hero) {
    doubleTapDetect();
    HeroActionInput(hero);
    HeroWallGrabCheck(hero);
}

void makeHooks() {
    // Clearing the whole table first removes handlers put in earlier. States 23 to 33, 48 and 50
    // to 52 get no entry in the list below and stay null unless HeroCombatStatesInstall fills
    // them.
    g_hooks = HeroFrameHooks{};
    HeroStateHandler* h = g_hooks.handlers;
    h[0] = HeroState0;
    h[1] = HeroState1;
    h[2] = HeroState2;
    h[3] = HeroState3;
    h[4] = HeroState4;
    h[5] = HeroState5;
    h[6] = HeroState6;
    h[7] = HeroState7;
    h[8] = HeroState8;
    h[9] = HeroState9;
    h[10] = HeroState10;
    h[11] = HeroState11;
    h[12] = HeroState12;
    h[13] = HeroState13;
    h[14] = HeroState14;
    h[15] = HeroState15;
    h[16] = HeroState16;
    h[17] = HeroState17;
    h[18] = HeroState18;
    h[19] = HeroState19;
    h[20] = HeroState20;
    h[21] = HeroState21;
    h[22] = HeroState22;
    h[34] = HeroState34;
    h[35] = HeroState35;
    h[36] = HeroState36;
    h[37] = HeroState37;
    h[38] = HeroState38;
    h[39] = HeroState39;
    h[40] = HeroState40;
    h[41] = HeroState41;
    h[42] = HeroState42;
    h[43] = HeroState43;
    h[44] = HeroState44;
    h[45] = HeroState45;
    h[46] = HeroState46;
    h[47] = HeroState47;
    h[49] = HeroState49;
    HeroCombatStatesInstall(h);
    g_hooks.inputChecks = defaultInputChecks;
    g_hooksMade = true;
}

HeroFrameHooks& hooks() {
    if (!g_hooksMade) makeHooks();
    return g_hooks;
}

void sendTo(cEntity* hero, int32_t state, int32_t message) {
    if (state < 0 || state >= kHeroStateCount) return;
    if (HeroStateHandler handler = hooks().handlers[state]) handler(hero, message);
}

// The registered type's messages: the core picks the state (the one left while a paint waits for an
// enter).
void typeMessage(cEntity* hero, int32_t state, int32_t message) {
    sendTo(hero, state, message);
}

void enterStep(cEntity* hero) {
    if (!hero->stateJustEntered) return;
    // Cleared before the handler runs, so enter goes out once per swap and the paint that follows
    // this update reaches the new state instead of prevState.
    hero->stateJustEntered = 0;
    if (hero->state == kStateDefault) hero->lastHitId = -1;
    HeroStateDispatcher(hero, kMsgEnter);
}

// The apply step: leave message to the current state, then the swap.
void applyStep(cEntity* hero) {
    if (!hero->stateChangeRequested) return;
    // Sent while hero->state still names the old state. A handler may replace the request here, as
    // HeroState1 does to move on to state 49.
    HeroStateDispatcher(hero, kMsgLeave);
    hero->applyStateNow();
}

bool timeOutCounts(int32_t state) {
    return state != kStateHeld && state != kStateDead && state != kHeroStateRestart && state != 48 &&
           state != 51 && state != kHeroStateTimeOut;
}

void freeMove(cEntity* hero) {
    // One whole tile per held key and frame, however long the frame was: with 16-pixel tiles the
    // step is 4096. Opposite keys cancel out.
    const int32_t step = EntityTileSize() << 8;
    const int32_t walk = entityConstants().heroWalkSpeed;
    if (ZRLib::isKeyHeld(kFreeDown)) {
        hero->y += step;
        hero->speed = walk;
    }
    if (ZRLib::isKeyHeld(kFreeUp)) {
        hero->y -= step;
        hero->speed = walk;
    }
    if (ZRLib::isKeyHeld(kFreeLeft)) {
        hero->x -= step;
        hero->speed = walk;
    }
    if (ZRLib::isKeyHeld(kFreeRight)) {
        hero->x += step;
        hero->speed = walk;
    }
    hero->prevX = hero->x;
    hero->prevY = hero->y;
    CameraSetMode(0, 0, 1, 1);
}

void percentStep() {
    HeroStatics& s = heroStatics();
    if (s.specialPercent == kPercentStopped) return;
    // 1500 ms after the start this gives 50. At 3100 ms it gives 103, which is cut to 100 and so
    // stops the counter.
    const int64_t p = (int64_t{zrlib().elapsedTotal} - s.specialStart) * 100 / kPercentSpan;
    s.specialPercent = p > kPercentStopped ? kPercentStopped : int32_t(p);
}

// Riding a pendulum: the hero moves with the bob. A record index the table does not hold leaves the hero
// where it is (said once), instead of reading past the table.
void pendulumRide(cEntity* hero) {
    static bool reported = false;
    if (!hero->hasFlag(kFlagOnPendulum) || hero->pathIndex == -1) return;
    ShortArray* table = features().pendulumTable;
    const int32_t i = hero->pathIndex;
    if (!table || i < 0 || i + kBobY >= table->length()) {
        if (!reported) {
            reported = true;
            DebugPrintf("The hero rides pendulum record %d, which the pendulum table does not hold\n", i);
        }
        return;
    }
    const int32_t bobX = (*table)[i + kBobX], bobY = (*table)[i + kBobY];
    FeatureTables& f = features();
    // x takes only the bob's change, so the hero keeps its place beside it: a move from 100 to 104
    // pixels adds 4 << 8 = 1024. heroPendulumLastX must therefore hold the bob's x when the ride
    // starts, or the first step adds the whole difference. y is set outright, one pixel above the
    // bob.
    hero->x += (bobX - f.heroPendulumLastX) << 8;
    f.heroPendulumLastX = bobX;
    hero->y = (bobY - 1) << 8;
}

void screenLock(cEntity* hero) {
    if (!heroStatics().heroScreenLock) return;
    const int32_t left = camera().cameraTargetX;
    const int32_t right = left + (getStaticClass().screen.gameScreenWidth << 8);
    if (hero->x > right)
        hero->x = right;
    else if (hero->x < left)
        hero->x = left;
}

void normalOrder(cEntity* hero) {
    // Input comes first, so the checks may see a state that has not had its enter message. That
    // state then gets enter and its first update in the same frame.
    if (void (*input)(cEntity*) = hooks().inputChecks) input(hero);
    enterStep(hero);
    HeroStateDispatcher(hero, kMsgUpdate);
    EntityAnimTick(hero);
    if (!hero->hasFlag(kFlagFrozen) && (hero->vx != 0 || hero->vy != 0)) {
        hero->moveByVelocity();
        if (!hero->hasFlag(kFlagOnGround)) heroStatics().fallDistance += frameStep(hero->vy);
    }
    // In other states, or once state 7 is requested, the probes are skipped and both flags keep
    // their last result.
    if ((hero->state == 12 || hero->state == 13) && hero->requestedState != 7) {
        if (HeroStepUpProbe(hero))
            hero->setFlag(kFlagStepUp);
        else
            hero->clearFlag(kFlagStepUp);
        if (HeroLedgeSnapProbe(hero))
            hero->setFlag(kFlagLedgeSnap);
        else
            hero->clearFlag(kFlagLedgeSnap);
    }
    hero->clearFlag(kFlagHeroHitSomething);
    hero->applyGravity();
    applyStep(hero);
    // Placed after the swap, so it judges the new state; a request it makes waits for the next
    // frame's applyStep.
    HeroFallCheck(hero);
    screenLock(hero);
}

bool targetOverlaysHero(const cEntity* hero) {
    const cEntity* t = camera().heldTarget;
    if (!t || t->type != kType26 || t->state == kStateDead) return false;
    if (t->state == kStateDefault && t->prevState == kStateDead) return false;
    // Sharing an edge is not enough: a target from 100 to 140 and a hero from 140 to 180 fail,
    // since 140 > 140 is false.
    return t->boxTop < hero->boxBottom && t->boxBottom > hero->boxTop;
}

} // namespace

HeroFrameHooks& heroFrameHooks() {
    return hooks();
}

void HeroFrameHooksReset() {
    makeHooks();
}

void HeroInstall() {
    EntityRegisterType(kHeroType, EntityTypeHandlers{.stateMessage = typeMessage,
                                                     .paint = HeroDraw,
                                                     .box = HeroRect,
                                                     .order = FamilyOrder{.commonHeldState = false}});
}

void HeroStateDispatcher(cEntity* hero, int32_t message) {
    if (!hero) return;
    // A state just swapped in has not had its enter message, so its paint could meet values not
    // yet set up. After a swap from 0 to 7, that frame's paint still goes to 0.
    sendTo(hero, message == kMsgPaint && hero->stateJustEntered ? hero->prevState : hero->state, message);
}

void HeroUpdate(cEntity* hero) {
    if (!hero) return;
    int32_t& timeLeft = entityStandIn().heroTimeLeft;
    if (timeLeft != -1 && timeOutCounts(hero->state)) {
        // Stored even below 0: a refused request is asked again next frame.
        timeLeft -= zrlib().frameDelta;
        if (timeLeft < 0) hero->requestState(kHeroStateTimeOut);
    }
    const HeroStatics& s = heroStatics();
    // Both flags are needed. The return skips the state messages, applyStep and the box update, so
    // a time-out requested above stays pending.
    if (s.debugFreezeFlags && s.debugFreezeFlagsB) {
        freeMove(hero);
        return;
    }
    percentStep();
    hero->prevX = hero->x;
    hero->prevY = hero->y;
    // While the flag stands the state gets no messages and a pending request is not applied;
    // whoever wants the hero to change state must clear it. A dead hero goes on to the full
    // update.
    if (hero->hasFlag(kFlagAnimOnly) && hero->state != kStateDead) {
        if (ZRLibPlayer* p = hero->player; p && p->m_animation == kHeroAnimOnlyAnimation)
            p->update(zrlib().frameDelta);
        return;
    }
    int32_t& invulnerable = entityTable().invulnerableTime;
    // This may end below 0, for example 10 - 33 = -23, so tests must ask for > 0 and not for != 0.
    if (invulnerable > 0) invulnerable -= zrlib().frameDelta;
    pendulumRide(hero);
    if (levels().play.sequenceActive) {
        // A sequence gets no input checks, velocity, gravity, fall check or screen lock. The tick
        // comes before enter here, so an animation started by a handler first advances in the next
        // frame.
        EntityAnimTick(hero);
        enterStep(hero);
        HeroStateDispatcher(hero, kMsgUpdate);
        applyStep(hero);
    } else {
        normalOrder(hero);
    }
    EntityRectUpdate(hero);
}

void HeroFallCheck(cEntity* hero) {
    if (!hero || hero->state == 18 || hero->state == 7 || hero->hasFlag(kFlagFrozen)) return;
    if (EntityOnSlopeProbe(hero) && EntityNoSupportProbe(hero)) hero->requestState(18);
}

void HeroDraw(cEntity* hero) {
    if (!hero) return;
    // Clock values 0 to 63 paint and 64 to 127 do not. Returning here also skips the trail record
    // and the state's paint.
    if (entityTable().invulnerableTime > 0 && (zrlibNow() & kBlinkBit) && hero->state != kStateDead) return;
    hero->drawnOnce = 1;
    HeroZoneOverlayDraw(hero);
    HeroTrailRecord(hero);
    if (LevelEffectFlag(kLevelTimerFlag)) HeroLevelTimerImageDraw(hero);
    HeroStateDispatcher(hero, kMsgPaint);
    // Written after the state's paint, so a paint handler cannot rely on the player's position for
    // this frame and works it out from the hero's, as state40Paint does.
    if (ZRLibPlayer* p = hero->player) {
        p->m_x = px(hero->x) - TileLayerViewX(kPlayLayer);
        p->m_y = px(hero->y) - TileLayerOrigin(kPlayLayer);
    }
    if (ASprite* sprite = hero->sprite; sprite && sprite->m_paletteCount > 0) sprite->setPalette(0);
    const int32_t anim = hero->player ? hero->player->m_animation : -1;
    if ((hero->state < 41 || hero->state >= 47) && hero->drawnOnce && hero->state != kStateHeld &&
        anim != kNoStripsAnimA && anim != kNoStripsAnimB)
        HeroSideStripsDraw(px(hero->x), hero->boxBottom, hero);
    EntityDraw(hero);
    if (levels().play.heroBaseAnim == 2 && targetOverlaysHero(hero) &&
        (hero->state == 0 || hero->state == 24))
        heroOverlayDraw(hero);
    if (Graphics* g = zrlib().currentGraphics) {
        const CanvasState& canvas = flow().canvas;
        g->setClip(0, 0, canvas.screenWidth, canvas.screenHeight);
    }
}

std::optional<int32_t> HeroHitBoxMask(const cEntity* hero) {
    // A mask of 0 and no mask differ: 0 still runs the check, nullopt skips it. In binary, -13 has
    // bits 2 and 3 clear, -4109 also bit 12, and -6255 bits 1, 2, 3, 5, 6, 11 and 12.
    switch (hero ? hero->state : -1) {
    case 0:
    case 5:
        return -6255;
    case 12:
    case 13:
    case 17:
    case 22:
        return -4109;
    case 6:
        return -13;
    case 7:
    case 9:
    case 10:
    case 15:
    case 16:
    case 18:
    case 21:
    case 32:
        return 0;
    case 20:
        // Only while no anchor is chosen.
        if (heroStatics().heroAnchor == -1) return 0;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

void HeroHitBoxCheck(cEntity* hero) {
    if (const std::optional<int32_t> mask = HeroHitBoxMask(hero)) HeroBoxVsLevelObjects(hero, *mask);
}

} // namespace kelvra
