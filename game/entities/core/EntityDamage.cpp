/*
 * Turns hits into lost health and deaths into their consequences. Attack values come from tables
 * that upgrades can override; damage only lowers health, and the state change that goes with a hit
 * is requested separately. In the dead state, the enter step counts the defeat and drops a pickup,
 * then the update step waits for the animation and either retires the entity with type -1 or sends
 * type 26 into its comeback.
 */
#include "game/entities/core/EntityDamage.h"

#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/core/EntityTileContact.h"
#include "game/levels/LevelsState.h"
#include "game/levels/progress/HiddenSequences.h"
#include "game/levels/progress/Upgrades.h"
#include "game/world/WorldState.h"
#include "game/world/camera/Camera.h"
#include "game/world/camera/CameraState.h"
#include "game/world/pickups/Pickups.h"
#include "game/world/pool/Emitters.h"
#include "game/world/pool/PoolState.h"
#include "gamelib/core/Geometry.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/AnimationPlayer.h"

namespace kelvra {

namespace {

constexpr int32_t kType8 = 8, kType26 = 26, kType37 = 37, kType47 = 47, kType92 = 92;
constexpr int32_t kType26HealthUnit = 19;
constexpr int32_t kHardDifficulty = 2, kHardPenalty = 3;
constexpr int32_t kHealthUpgrade = 5, kForm1Upgrade = 4, kForm4Upgrade = 3, kComboUpgrade = 0;
constexpr int32_t kDamageColumns = 4, kHitStateColumn = 3;
constexpr int32_t kContactDamage = 20, kContactHitState = 2, kContactNextState = 8;

int32_t upgradeValue(int32_t slot) {
    IntArray* v = levels().upgrades.upgradeValues;
    return v && slot < v->length() ? (*v)[slot] : 0;
}

int32_t tableAt(IntArray* table, int32_t i) {
    return table && i >= 0 && i < table->length() ? (*table)[i] : 0;
}

int32_t type26Health() {
    IntArray* f = world().tables.difficultyHealthFactor;
    return tableAt(f, levels().progress.difficulty) * kType26HealthUnit;
}

void dropHeldTarget(cEntity* e) {
    if (camera().heldTarget == e) camera().heldTarget = nullptr;
}

} // namespace

void cEntity::applyDamage(int32_t amount) {
    if (state == kStateDead) return;
    const bool cheat = hiddenSequences().heroInvulnerable != 0;
    if (type == kHeroType) {
        // The old health is recorded even when the cheat blocks the damage, so comparing the two
        // values then shows no loss.
        levels().play.heroHealthBefore = health;
        if (!cheat) {
            health -= amount;
            if (health < 0) health = 0;
        }
        return;
    }
    if (type == kType8 || (type == kType47 && cheat)) return;
    // Unlike the hero's, this health may fall below 0; EntityDefeat sets it back to 0.
    health -= amount;
}

void cEntity::initHitPoints() {
    const UpgradeState& u = levels().upgrades;
    const int32_t v = upgradeValue(kHealthUpgrade);
    // The upgrade value gives 6, 7 or 8 hit points; on the hard setting these become 3, 4 or 5.
    int32_t hp = v < u.upgradeLevel1Value ? 6 : v < u.upgradeLevel2Value ? 7 : 8;
    if (levels().progress.difficulty == kHardDifficulty) hp -= kHardPenalty;
    health = startHealth = hp;
    levels().play.heroHealthBefore = -1;
}

bool cEntity::overlapsHero() const {
    const cEntity* h = entityTable().heroEntity;
    if (!h) return false;
    return RectsOverlap(h->boxLeft, h->boxTop, h->boxRight - h->boxLeft, h->boxBottom - h->boxTop, boxLeft,
                        boxTop, boxRight - boxLeft, boxBottom - boxTop) != 0;
}

int32_t HeroAttackDamageEntry(int32_t form, int32_t column) {
    // The table holds four columns per form, so form 2, column 3 reads entry 11. An index outside
    // the table gives 0.
    const int32_t v = tableAt(entityConstants().attackDamageTable, form * kDamageColumns + column);
    if (column == 0) {
        if (form == 1) {
            const int32_t level = UpgradeLevelOf(upgradeValue(kForm1Upgrade));
            return level == 1 ? 16 : level == 2 ? 32 : v;
        }
        if (form == 2) return 12;
        if (form == 4) return UpgradeLevelOf(upgradeValue(kForm4Upgrade)) >= 2 ? 12 : v;
        return v;
    }
    if (column == 1 && entityTable().attackCombo == 3 &&
        upgradeValue(kComboUpgrade) == levels().upgrades.upgradeMaxValue)
        return v + 10;
    return v;
}

int32_t HeroAttackHitState(int32_t form, int32_t recordParam) {
    const EntityConstants& c = entityConstants();
    if (recordParam == -1) return tableAt(c.attackDamageTable, form * kDamageColumns + kHitStateColumn);
    const int32_t most = levels().upgrades.upgradeMaxValue;
    if (form == 1 && upgradeValue(kForm1Upgrade) == most) return kStateDead;
    if (form == 4 && upgradeValue(kForm4Upgrade) == most) return kStateDead;
    // recordParam is added without a row stride, so it must already carry any row offset: form 1
    // with recordParam 8 reads entry 9.
    return tableAt(c.attackHitStateTable, form + recordParam);
}

void EntityDefeat(cEntity* e) {
    // The respawned mark keeps the second defeat of a type-26 entity from being counted or
    // dropping a pickup again.
    if (e->type != kHeroType && e->type != kType37 && e->type != kType92 && !e->respawned) {
        entityTable().defeatCount++;
        const int32_t tile = EntityTileSize();
        const int32_t r = ZRLib::random(0, tile);
        const int32_t x = ((e->x + 128) >> 8) - tile / 2;
        // With 16-pixel tiles the pickup starts 8 pixels left of the entity's position and 32
        // pixels plus the random part above it.
        const int32_t y = ((e->y + 128) >> 8) - 2 * tile - r;
        PickupSpawn(1, x, y, 10, ZRLib::random(0, 3), -1);
    }
    e->timer = e->vx = e->vy = e->health = 0;
}

void EntityHitReaction(cEntity* e, cEntity* /*self*/) {
    e->timer += zrlib().frameDelta;
    // An entity without a player has no animation to wait for, so it goes on at once.
    if (e->player && !e->player->isAnimOver()) return;
    if (e->type >= 40 && e->type <= 42 && e->prevState == 13) {
        e->type = -1;
        dropHeldTarget(e);
    } else if (e->type == kHeroType) {
        // The hero's own states handle its defeat.
    } else if (e->type == kType26) {
        // firstUpdate doubles as the waiting mark: it is set here once and cleared by
        // type26Waiting after the respawn delay. Without the test, further calls during the wait
        // would restart the clock and refill the health each time.
        if (!e->firstUpdate) {
            e->startTime = EntityFrameClock();
            e->firstUpdate = 1;
            e->respawned = 1;
            e->requestState(kStateDefault);
            e->health = e->startHealth = type26Health();
            dropHeldTarget(e);
        }
    } else {
        e->type = -1;
    }
    // This runs for the hero and type 26 too, on each update after the animation has ended, as
    // long as camera bounds are active.
    if (camera().currentCameraBounds != -1) CameraBoundsReleaseIfClear();
}

void EntityContactDamage(cEntity* e, int32_t message) {
    cEntity* hero = entityTable().heroEntity;
    if (!hero) return;
    if (message == kMsgEnter) {
        hero->setFlag(kFlagAnimOnly);
    } else if (message == kMsgUpdate) {
        if (e->player && !e->player->isAnimOver()) return;
        // 20 is more than the 8 hit points initHitPoints can give, so a hero at that health or
        // lower drops to 0 unless the cheat is on.
        hero->applyDamage(kContactDamage);
        hero->requestState(kContactHitState);
        e->requestState(kContactNextState);
    } else if (message == kMsgLeave) {
        hero->clearFlag(kFlagAnimOnly);
    }
}

void HitSparkBurst(int32_t x, int32_t y, int32_t side) {
    using namespace emitter;
    const int32_t em = EmitterStart(x, y);
    // A negative index means no emitter was started, so the burst is skipped and nothing is
    // written.
    if (em < 0) return;
    const struct {
        int32_t field, value;
    } kSettings[] = {{kState, kTimed | kOneBatch},
                     {kCapacity, 24},
                     {kMinPerUpdate, 16},
                     {kMaxPerUpdate, 24},
                     {kAngle, side == 1 ? 152 : 232},
                     {kAngleSpread, 16},
                     {kSpeed, 150},
                     {kSpeedSpread, 120},
                     {kLife, 250},
                     {kColourStart, 0xFFFFFF},
                     {kColourEnd, 0xE8E1E1},
                     {kSizeStart, 2},
                     {kSizeEnd, 1}};
    for (const auto& s : kSettings)
        EmitterFieldSet(em, s.field, s.value);
    // The restart comes after all fields are set, so the burst begins with these values.
    EmitterRestart(em);
}

} // namespace kelvra
