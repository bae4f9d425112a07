// Ranking a target by distance and the hero's dash at its held target (see CreatureHelpers.h).
#include <utility>

#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/creatures/CreatureHelpers.h"
#include "game/entities/creatures/CreatureRecord.h"
#include "game/world/camera/CameraState.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/AnimationPlayer.h"

namespace kelvra {

using creature::recordAt;
using creature::recordSet;

namespace {

constexpr int32_t kType8 = 8, kType22 = 22, kType30 = 30, kTypeRemoved = -1;
constexpr int32_t kType8Grabber = 5; // the only type-8 sub-kind a target may be
constexpr int32_t kType8DropFactor = 5;
constexpr int32_t kFlagTouchLeft = 2, kFlagTouchRight = 3;
constexpr int32_t kHeroStateDashEnd = 26;

// The target is behind: facing 0 and the entity right of it, or facing 1 and left of it.
bool behind(const cEntity* e, const cEntity* target) {
    // At an equal x the target counts as in front, for either facing.
    return e->facing == 0 ? e->x > target->x : e->x < target->x;
}

// The ring of a 24.8 distance: 3 near, 2 mid, 1 far, 0 beyond.
int32_t ringOf(int64_t d) {
    // The rings are tested from the inside out and each limit belongs to its own ring, so a
    // distance equal to targetRingNear is still 3.
    const EntityConstants& k = entityConstants();
    if (d <= k.targetRingNear) return 3;
    if (d <= k.targetRingMid) return 2;
    if (d <= k.targetRingFar) return 1;
    return 0;
}

} // namespace

int64_t ApproxDistanceWide(int32_t dx, int32_t dy) {
    // Widened before the sign change, since the smallest 32-bit value has no positive counterpart
    // in 32 bits.
    int64_t a = dx < 0 ? -int64_t(dx) : dx;
    int64_t b = dy < 0 ? -int64_t(dy) : dy;
    if (a < b) std::swap(a, b);
    // Both differences are 0 here, and the division below would be by zero.
    if (a == 0) return 0;
    // For 300 and 400 this gives 400 + 90000 / 800 = 512, where the exact distance is 500.
    return a + b * b / (2 * a);
}

bool EntityTargetIgnored(const cEntity*, const cEntity* t) {
    if (!t) return true;
    if (t->type == kType22 || t->type == kType30 || t->type == kTypeRemoved) return true;
    if (t->type == kType8 && (recordAt(t, 0) != kType8Grabber || t->state == kStateStunned)) return true;
    return t->health < 1;
}

int32_t EntityTargetDistanceClass(const cEntity* e, const cEntity* t) {
    if (!e || EntityTargetIgnored(e, t)) return 0;
    const int32_t ring = ringOf(ApproxDistanceWide(t->x - e->x, t->y - e->y));
    return behind(e, t) ? -ring : ring;
}

bool EntityTargetInFront(const cEntity* e, const cEntity* t, IntArray* out) {
    const bool room = out && out->length() >= 2;
    // Cleared before the early returns, so the caller never reads values left from an earlier
    // target.
    if (room) (*out)[0] = (*out)[1] = 0;
    if (!e || EntityTargetIgnored(e, t)) return false;
    int32_t ty = t->y;
    // With record[5] at 4 the target's y is taken 20 pixels (5120) lower; the target itself is not
    // moved.
    if (t->type == kType8) ty += (kType8DropFactor * recordAt(t, 5)) << 8;
    const int64_t d = ApproxDistanceWide(t->x - e->x, ty - e->y);
    const int32_t ring = ringOf(d);
    if (ring == 0) return false;
    const int32_t sign = behind(e, t) ? -1 : 1;
    if (room) {
        (*out)[0] = int32_t(d) * sign;
        (*out)[1] = ring * sign;
    }
    // A target behind also gives true; only the signs in `out` tell the two cases apart.
    return true;
}

void EntityFollowOwner(cEntity* hero) {
    if (!hero) return;
    hero->speed = entityConstants().dashSpeed;
    const ZRLibPlayer* p = hero->player;
    // Returning here leaves the time budget untouched, so the wind-up costs no dash time. A hero
    // without a player or an animation does not wait.
    if (p && p->m_animation >= 0 && p->m_aframe < p->getAFrameCount() - 1) return;
    const cEntity* target = camera().heldTarget;
    bool goOn = false;
    if (target) {
        const int64_t d = ApproxDistanceWide(target->x - hero->x, target->y - hero->y);
        hero->syncPlayerFlip();
        hero->applySlopeVelocity();
        // An equal x already counts as passed, unlike in behind().
        const bool passed = hero->facing == 0 ? target->x <= hero->x : target->x >= hero->x;
        const bool touching = target->hasFlag(kFlagTouchLeft) || target->hasFlag(kFlagTouchRight);
        const int32_t budget = recordAt(hero, 0) - zrlib().frameDelta;
        recordSet(hero, 0, budget);
        // Close means within two thirds of the near ring: a ring of 7680 (30 pixels) stops the
        // dash at 5120 (20 pixels). A budget of exactly 0 still allows this step.
        goOn = d > 2 * entityConstants().targetRingNear / 3 && !touching && !passed && budget >= 0;
    }
    // A target removed during the dash (heldTarget cleared) ends it like an arrival.
    if (goOn) return;
    hero->vx = hero->vy = 0;
    hero->requestState(kHeroStateDashEnd);
}

} // namespace kelvra
