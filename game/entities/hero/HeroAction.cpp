// The action keys of the standing and walking hero, the attack chosen by the target's distance band, and
// the form the hero takes when it draws its weapon.
#include "game/entities/hero/HeroAction.h"

#include <cstdlib>

#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityBoxes.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/levels/LevelsState.h"
#include "game/world/WorldState.h"
#include "game/world/camera/CameraState.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/map/PlayMap.h"
#include "gamelib/core/ZRLib.h"

namespace kelvra {

namespace {

constexpr int32_t kStateStand = 0, kStateWalk = 5, kStateShot = 24, kStateDash = 25, kStateCombo = 30,
                  kStateAim = 32, kStateTimeEffect = 51;
constexpr int32_t kKeyAction = 11, kKeyActionAlt = 5, kKeyAim = 6, kKeyTimeEffect = 17;
constexpr int32_t kFormNone = 0, kFormCarrying = 2, kFormNormal = 4;
// Forms below this one shoot; from it on the hero strikes.
constexpr int32_t kFirstStrikeForm = 3;
constexpr int32_t kReturningType = 26;
constexpr int32_t kFirstTimeEffectLevel = 3;
constexpr int32_t kFlagPendulum = 14;

bool pressed(int32_t k) {
    return ZRLib::isKeyPressed(k) != 0;
}

int32_t form() {
    return levels().play.heroBaseAnim;
}

int32_t attackState() {
    return form() < kFirstStrikeForm ? kStateShot : kStateCombo;
}

// Rounds 24.8 to the nearest pixel instead of down: 384, or 1.5 pixels, gives 2, and 127 gives 0.
int32_t pixel(int32_t v) {
    return (v + 128) >> 8;
}

// Band 2 of a striking hero: a dash at a target on screen and about level with it, a combo otherwise.
void middleBand(cEntity* hero) {
    cEntity* target = camera().heldTarget;
    if (!target) return;
    // The target's box is brought up to date first, since the screen test below reads it.
    EntityRectUpdate(target);
    const bool free = !hero->hasFlag(kFlagPendulum) && features().currentAttachZone == -1;
    if (!free || !RectOnScreen(target->boxLeft, target->boxTop, target->boxRight, target->boxBottom)) {
        hero->requestState(kStateCombo);
        return;
    }
    // Compares the vertical gap with the height of the hero's box. A target a full box height or
    // more above or below gets no request here, so the hero keeps its state.
    const int32_t dy = std::abs(pixel(target->y) - pixel(hero->y));
    const int32_t h = std::abs(hero->boxBottom - hero->boxTop);
    if (dy < h) hero->requestState(kStateDash);
}

} // namespace

// Returns a reference, so assigning to the result replaces the search for later action input.
HeroTargetSearch& heroTargetSearch() {
    static HeroTargetSearch search = FindNearestTarget;
    return search;
}

void HeroTargetSearchReset() {
    heroTargetSearch() = FindNearestTarget;
}

// The form number is also the number of the standing animation, which is why it can be played
// directly. Carry mode overrides everything; otherwise a hero that is aiming keeps its form, and
// any other becomes normal.
void HeroBaseAnimApply(cEntity* hero) {
    int32_t& base = levels().play.heroBaseAnim;
    const cEntity* h = entityTable().heroEntity;
    if (world().tables.carryMode)
        base = kFormCarrying;
    else if (!h || h->state != kStateAim)
        base = kFormNormal;
    if (hero && hero->state == kStateStand) HeroPlayLooping(hero, base);
}

// The size of range picks the band and a negative sign means the target is behind. The turn comes
// before the request, so the new state begins facing the target. A striking hero in band 3 does
// not turn, and range 0 does nothing.
void HeroTargetedAction(cEntity* hero, int32_t range) {
    if (!hero) return;
    switch (std::abs(range)) {
    case 1:
        if (range < 0) hero->toggleFacing();
        hero->requestState(attackState());
        break;
    case 2:
        if (range < 0) hero->toggleFacing();
        if (form() < kFirstStrikeForm)
            hero->requestState(kStateShot);
        else
            middleBand(hero);
        break;
    case 3:
        if (form() < kFirstStrikeForm) {
            if (range < 0) hero->toggleFacing();
            hero->requestState(kStateShot);
        } else {
            hero->requestState(kStateCombo);
        }
        break;
    default:
        break;
    }
}

void HeroActionInput(cEntity* hero) {
    if (!hero || (hero->state != kStateStand && hero->state != kStateWalk)) return;
    // The search must run before heldTarget is read, because it chooses it. A held target can
    // remain even when the answer is 0.
    int32_t range = heroTargetSearch()(hero);
    const cEntity* target = camera().heldTarget;
    // A creature just back from its defeat is no target for the carrying hero.
    if (form() == kFormCarrying && target && target->type == kReturningType &&
        target->state == kStateDefault && target->prevState == kStateDead)
        range = 0;
    // An unarmed hero draws its weapon for a target ahead in band 2 or 3. As the form changes
    // here, the test below already sees it: with range 2 and form 0 outside carry mode, the form
    // becomes 4 and the same key press attacks.
    if (target && form() == kFormNone && range >= 2) HeroBaseAnimApply(hero);
    HeroStatics& h = heroStatics();
    const bool action = pressed(kKeyAction) || pressed(kKeyActionAlt);
    if (form() == kFormNone) {
        // A nonzero answer means the key was used up, and the time effect and aim keys are not
        // looked at in this update.
        if (heroActionKeyCheck(hero)) return;
    } else {
        if (action) {
            h.heroKeyPressed = pressed(kKeyAction) ? kKeyAction : kKeyActionAlt;
            if (range != 0)
                HeroTargetedAction(hero, range);
            else
                hero->requestState(attackState());
        }
        // Carrying, the attack repeats while the key is held.
        if (world().tables.carryMode && (ZRLib::isKeyHeld(kKeyAction) || ZRLib::isKeyHeld(kKeyActionAlt)))
            hero->requestState(attackState());
    }
    const int32_t level = levels().play.currentLevel;
    // Needs more than one point of health and level 3 or later.
    if (pressed(kKeyTimeEffect) && !h.heroSkill51Block && hero->health > 1 && level >= kFirstTimeEffectLevel)
        hero->requestState(kStateTimeEffect);
    if (pressed(kKeyAim)) {
        const bool twoSwitch = world().tables.levelTwoSwitch != 0;
        // With a target in range only the two-switch setting permits aiming; without one, level 3
        // or later is enough too. On level 4 with the setting off, the hero can aim only while
        // range is 0.
        const bool allowed = range != 0 ? twoSwitch : (level >= kFirstTimeEffectLevel || twoSwitch);
        if (allowed) {
            // Both coordinates are reset to -1 before the aim state is requested, so no point from
            // an earlier aim remains.
            h.aimX = h.aimY = -1;
            hero->requestState(kStateAim);
        }
    }
}

} // namespace kelvra
