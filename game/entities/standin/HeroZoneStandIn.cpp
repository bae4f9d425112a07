// Stand-ins until the entity subsystem lands (see HeroZoneStandIn.h).
#include "game/entities/standin/HeroZoneStandIn.h"

#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/hero/Hero.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/script/TriggerDetect.h"

namespace kelvra {

namespace {

constexpr int32_t kSinkWaitMs = 1000;

int32_t entryWord(int32_t n, int32_t w) {
    ShortArray* t = levelLoad().triggers.triggerTable;
    return t && n >= 0 && n + w < t->length() ? (*t)[n + w] : 0;
}

// Sets flag 1 and applies a pending state change with its enter message.
void standOn(cEntity* hero) {
    if (hero->hasFlag(kFlagOnGround)) return;
    hero->setFlag(kFlagOnGround);
    if (hero->stateChangeRequested) hero->applyPendingState();
    EntityStateEnterByType(hero);
}

} // namespace

void HeroZoneEnter(int32_t n) {
    cEntity* hero = entityTable().heroEntity;
    if (!hero || hero->triggerIndex == n || hero->vy < 0) return;
    hero->y = (entryWord(n, trigger::kY) + 1) << 8;
    hero->triggerIndex = n;
    triggerRun().sinkingPlatformDelay = kSinkWaitMs;
    standOn(hero);
}

void HeroZoneLand(int32_t n) {
    cEntity* hero = entityTable().heroEntity;
    if (!hero || hero->triggerIndex != -1 || hero->vy < 0) return;
    const int32_t top = entryWord(n, trigger::kY);
    const int32_t centreY = (hero->boxTop + hero->boxBottom) / 2;
    if (centreY - top > (hero->boxBottom - hero->boxTop) / 2) return;
    IntArray* states = levelLoad().triggers.fallingPlatformStates;
    const int32_t s = entryWord(n, trigger::kParam);
    if (!states || s < 0 || s + falling::kInts > states->length()) return;
    IntArray& state = *states;
    if (state[s + falling::kPhase] >= 3) return;
    hero->y = (top + 1) << 8;
    hero->triggerIndex = n;
    if (state[s + falling::kPhase] == 0) {
        state[s + falling::kAnimTime] = 0;
        state[s + falling::kPhase] = 1;
    }
    if (!hero->hasFlag(kFlagOnGround)) hero->vy = 0;
    standOn(hero);
}

// The base-animation trigger passes a value the operation does not take.
void HeroBaseAnimApply(cEntity* entity, int32_t) {
    HeroBaseAnimApply(entity);
}

} // namespace kelvra
