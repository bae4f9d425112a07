// The hero's level mechanics: the hold action at a trigger that counts how long the action key is held,
// and the time effect that freezes the creatures on screen and then halts the auto-scrolling camera.
#include "classlib/vm/StaticClass.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/creatures/CreatureRecord.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroCombat.h"
#include "game/levels/LevelsState.h"
#include "game/levels/play/PlayState.h"
#include "game/levels/script/WorldAnims.h"
#include "game/world/WorldState.h"
#include "game/world/camera/Camera.h"
#include "game/world/camera/Parallax.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/map/SpatialGrid.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"

namespace kelvra {

namespace {

// The shown animation doubles as the phase marker of both states: start plays once, then hold
// loops, and state 51 goes on from hold to running. No separate phase variable exists, so changing
// an animation changes the phase.
constexpr int32_t kAnimStart = 173, kAnimHold = 175, kAnimRunning = 172;
constexpr int32_t kHoldHintAnim = 17;
constexpr int32_t kFlagAtHoldTrigger = 25;
constexpr int32_t kKeyAction = 11, kKeyActionAlt = 5;
constexpr int32_t kHoldStepMs = 200;
constexpr int32_t kHoldLeadMs = 100, kRunningMs = 3000;
constexpr int32_t kTimeEffectImpact = 8;
constexpr int32_t kType9 = 9, kType26 = 26, kType40 = 40, kType42 = 42;
constexpr int32_t kLevelTwo = 2;
constexpr int32_t kLevelTwoMode = 1, kLevelTwoFlags = 30, kLevelTwoSwitchMode = 2, kLevelTwoSwitchFlags = 106;

// Without a player this gives -1, which matches none of the animation constants, so the phase
// tests simply fail.
int32_t shownAnim(const cEntity* hero) {
    return hero->player ? hero->player->m_animation : -1;
}

// Type 26 is frozen while its firstUpdate is 0, type 9 and the range 40 to 42, both ends included,
// in any condition.
bool frozenByTimeEffect(const cEntity* e) {
    if (e->type == kType26) return e->firstUpdate == 0;
    return e->type == kType9 || (e->type >= kType40 && e->type <= kType42);
}

// The creatures strictly inside the view as the effect starts stop moving; later arrivals do not.
void freezeOnScreen(cEntity* hero) {
    ShortArray* grid = world().grid.entityGrid;
    if (!grid) return;
    const int32_t left = TileLayerViewX(kEntityPlayLayer), top = TileLayerOrigin(kEntityPlayLayer);
    const ScreenStatics& screen = getStaticClass().screen;
    const int32_t hx = creature::toPixels(hero->x), hy = creature::toPixels(hero->y);
    // The query box is shrunk to the hero's own pixel. Its hits land in the shared
    // gridEntitiesResult, where just the first n entries belong to this query.
    const int32_t n = GridQueryEntities(grid, hx, hy, hx, hy);
    for (int32_t i = 0; i < n; ++i) {
        auto* e = static_cast<cEntity*>((*world().grid.gridEntitiesResult)[i]);
        if (!e || !frozenByTimeEffect(e)) continue;
        const int32_t x = creature::toPixels(e->x), y = creature::toPixels(e->y);
        // Both edges are excluded: with left at 100 and a view 240 wide, x from 101 to 339 passes.
        if (x > left && x < left + screen.viewWidth && y > top && y < top + screen.viewHeight)
            e->setFlag(kFlagFrozen);
    }
}

} // namespace

// ---- 48: the hold action ----

void HeroState48Body(cEntity* hero) {
    // A release reported for either key ends the hold, whatever the other key is doing.
    const bool released = ZRLib::isKeyReleased(kKeyAction) || ZRLib::isKeyReleased(kKeyActionAlt);
    if (released || !hero->hasFlag(kFlagAtHoldTrigger)) {
        hero->requestState(kStateDefault);
        return;
    }
    // Testing for the start animation keeps the loop from being restarted every frame. The timer
    // below runs during the start animation too.
    if (shownAnim(hero) == kAnimStart && HeroAnimOver(hero)) HeroPlayLooping(hero, kAnimHold);
    hero->timer += zrlib().frameDelta;
    // One step a frame at most: a long frame keeps its rest for the next.
    if (hero->timer >= kHoldStepMs) {
        // From 190, a 250 ms frame gives 440: one step is counted and 240 stays. A 16 ms frame
        // then makes 256, which counts another step and leaves 56.
        hero->timer -= kHoldStepMs;
        world().tables.holdActionCount += 1;
    }
}

void HeroState48(cEntity* hero, int32_t message) {
    switch (message) {
    case kMsgEnter:
        HeroPlayOnce(hero, kAnimStart);
        hero->stop();
        hero->timer = 0;
        WorldAnimFind(kHoldHintAnim);
        // The count is cleared on entry and not on leaving, so the result of the last hold can
        // still be read after the state has ended.
        world().tables.holdActionCount = 0;
        CameraSetMode(0, 0, 1, 1);
        hero->setFlag(kFlagNotHit);
        break;
    case kMsgUpdate:
        HeroState48Body(hero);
        break;
    case kMsgLeave:
        hero->speed = entityConstants().heroWalkSpeed;
        hero->clearFlag(kFlagNotHit);
        break;
    default:
        break;
    }
}

// ---- 51: the time effect ----

void HeroState51(cEntity* hero, int32_t message) {
    FeatureTables& f = features();
    switch (message) {
    case kMsgEnter:
        HeroPlayOnce(hero, kAnimStart);
        hero->vx = hero->vy = 0;
        hero->setFlag(kFlagNotHit);
        freezeOnScreen(hero);
        // Entry switches the level effect off; leaving sets it again in level two alone.
        f.levelEffectMode = f.levelEffectFlags = 0;
        break;
    case kMsgUpdate: {
        hero->vx = hero->vy = 0;
        // The animation is read once per update, so a switch from start to hold takes effect in
        // the next update and the countdown begins there.
        const int32_t anim = shownAnim(hero);
        if (anim == kAnimStart) {
            if (!HeroAnimOver(hero)) break;
            HeroPlayLooping(hero, kAnimHold);
            // Slot 0 of the hero's record serves as the countdown in milliseconds.
            creature::recordSet(hero, 0, kHoldLeadMs);
        } else if (anim == kAnimHold) {
            world().tables.hitImpact = kTimeEffectImpact;
            const int32_t left = creature::recordAt(hero, 0) - zrlib().frameDelta;
            creature::recordSet(hero, 0, left);
            // Zero is not yet over: with 20 ms frames, 100 runs through 80, 60, 40, 20 and 0, and
            // the sixth update at -20 starts the running animation.
            if (left < 0) {
                HeroPlayLooping(hero, kAnimRunning);
                playStatics().flashActive = 1;
                creature::recordSet(hero, 0, kRunningMs);
            }
        }
        break;
    }
    case kMsgLeave:
        hero->clearFlag(kFlagNotHit);
        if (levels().play.currentLevel != kLevelTwo) break;
        // The overlay's clock is zeroed together with the new mode, so no time from an earlier
        // effect carries over.
        f.overlayTimeAccumulator = f.overlayTick = 0;
        f.levelEffectMode = kLevelTwoMode;
        f.levelEffectFlags = kLevelTwoFlags;
        // The switch overrides the pair just written: mode 2 with flags 106 instead of mode 1 with
        // flags 30.
        if (world().tables.levelTwoSwitch) {
            f.levelEffectMode = kLevelTwoSwitchMode;
            f.levelEffectFlags = kLevelTwoSwitchFlags;
        }
        break;
    default:
        break;
    }
}

} // namespace kelvra
