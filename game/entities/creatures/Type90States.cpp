// Type 90, the spawned ground attackers: dormant until their spawner releases them, they appear in its
// zone, keep a distance from the hero and take turns (one attacker slot) to charge and leap at him; a
// missed leap ends in a slide. A death lowers the spawner's released count and may raise its level.
#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "classlib/util/Random.h"
#include "classlib/vm/StaticClass.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityDamage.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/creatures/BossCommon.h"
#include "game/entities/creatures/BossTypes.h"
#include "game/entities/creatures/CreatureStates.h"
#include "game/entities/creatures/CreatureTypeCommon.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelBytes.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/world/WorldState.h"
#include "game/world/map/SpatialGrid.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/Geometry.h"
#include "gamelib/core/ZRLib.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/Allocation.h"

namespace kelvra {

using namespace boss;

namespace {

constexpr int32_t kSpriteSlot = 29;
constexpr int32_t kHealthUnit = 19;
constexpr int32_t kRecordParam = 5;
constexpr int32_t kWords = 4;
// The spawner word is an offset in words into the trigger table, not an entry number. The timer
// has two uses: it counts up in state 5 and down during the crouch of state 11. The out-of-idle
// word is advanced by Type90OutOfIdleClock, which has its own constant for the index; the two must
// agree.
constexpr int32_t kSpawner = 0, kTimer = 1, kOutOfIdle = 2, kPreferred = 3;
constexpr int32_t kPreferredBase = 90, kPreferredSpread = 30;
constexpr int32_t kWalkLimit = 151;   // from here on the attacker walks toward the hero
constexpr int32_t kChargeWait = 1999; // ms in state 5 before it may take the attacker slot
constexpr int32_t kCrouchDistance = 53, kCrouchTime = 200;
constexpr int32_t kQuickKill = 6000;
constexpr int32_t kMaxSpawnerLevel = 2;
constexpr int32_t kContactState = 7;
constexpr int32_t kFlagKnockedBack = 8, kFlagAfterHit = 9;
enum : int32_t {
    kStand = 0,
    kWalk = 1,
    // The hit animation is this value plus the attack combo. Death follows at 6, so the combo has
    // to stay within 0 to 3.
    kHitFirst = 2,
    kDeath = 6,
    kCrouch = 7,
    kCharge = 8,
    kLeapStart = 9,
    kLeap = 10,
    kCatch = 11,
    kSlide = 12,
    kSlideEnd = 13,
};

// Pool index of the one creature allowed to attack, or -1. It is taken in state 5 and held through
// the charge (11) and the leap (6). Entering the slide (9), a hit (2), death (4) or state 5 gives
// it back, so a new way out of an attack must lead through one of these or release it itself.
int32_t g_attackerSlot = -1;

int32_t get(const cEntity* e, int32_t i) {
    return recordAt(e, i);
}
void set(cEntity* e, int32_t i, int32_t v) {
    recordSet(e, i, v);
}
const EntityConstants& k() {
    return entityConstants();
}

// Word w of the spawner entry at n; 0 for an entry outside the table.
int32_t spawnerWord(int32_t n, int32_t w) {
    ShortArray* t = levelLoad().triggers.triggerTable;
    return t && n >= 0 && n + w < t->length() ? (*t)[n + w] : 0;
}
// Writes outside the table are dropped, matching the 0 that spawnerWord reads there. Values are
// cut to 16 bits.
void spawnerWordSet(int32_t n, int32_t w, int32_t v) {
    ShortArray* t = levelLoad().triggers.triggerTable;
    if (t && n >= 0 && n + w < t->length()) (*t)[n + w] = static_cast<int16_t>(v);
}

// Frees the slot only for its holder, so states may call it without knowing whether this creature
// was the attacker.
void releaseSlot(const cEntity* e) {
    if (g_attackerSlot == e->poolIndex) g_attackerSlot = -1;
}
void hide(cEntity* e) {
    if (!e->player) return;
    e->player->m_animation = -1;
    e->player->m_loops = -2;
}
// Facing 1 selects the left angle, any other value the right one.
void angledBy(cEntity* e, int32_t right, int32_t left, int32_t speed) {
    e->setVelocityFromAngle(e->facing == 1 ? left : right, speed);
}

} // namespace

int32_t& type90AttackerSlot() {
    return g_attackerSlot;
}

// Gives 90 to 119 pixels: both 47 and -47 leave 17 and give 107. The absolute value is taken in 64
// bits, so the smallest int works too and gives 98.
int32_t Type90PreferredDistance(int32_t n) {
    // |INT_MIN| does not fit 32 bits.
    return kPreferredBase + static_cast<int32_t>(std::llabs(int64_t(n)) % kPreferredSpread);
}

// Builds the creature dormant in state 0. Positions come from the record in pixels and are stored
// in 1/256 pixel. resetState comes first so that it cannot wipe what is set after it.
int32_t Type90RecordInit(cEntity* e, ByteArray* data, int32_t offset) {
    e->resetState();
    e->requestState(kStateDefault);
    e->x = e->prevX = le16At(data, offset + 3) << 8;
    e->y = e->prevY = le16At(data, offset + 5) << 8;
    e->vx = e->vy = 0;
    e->sprite = levelSprite(kSpriteSlot);
    e->recordParam = kRecordParam;
    e->facing = 0;
    e->flags = 0;
    e->player = newObject<ZRLibPlayer>();
    if (e->player) e->player->init(e->sprite, TileLayerViewX(kPlayLayer), TileLayerOrigin(kPlayLayer));
    e->health = e->startHealth = CreatureHealthFactor() * kHealthUnit;
    EntityLayerSet(e, kPlayLayer);
    e->setFlag(kFlagOnGround);
    e->setFlag(kFlagSolid);
    e->setFlag(kFlagTargetable);
    // The words must exist before the spawner offset and the preferred distance are stored. The
    // distance is drawn once per creature, so a group does not line up at the same spot; without a
    // random source it is 90.
    e->params = newIntArray(kWords);
    set(e, kSpawner, le16At(data, offset + 7));
    java_util_Random* random = zrlib().sharedRandom;
    set(e, kPreferred, Type90PreferredDistance(random ? random->nextInt() : 0));
    return 0;
}

void Type90StateOther(cEntity* e, int32_t state, int32_t message) {
    using Handler = void (*)(cEntity*, int32_t);
    // Indexed by state number, so the order matters. The empty entries 3 and 7 are served directly
    // by Type90StateMessage; state 1 has no handler and is ignored.
    static constexpr Handler kStates[] = {Type90State0, nullptr,      Type90State2,  nullptr,
                                          Type90State4, Type90State5, Type90State6,  nullptr,
                                          Type90State8, Type90State9, Type90State10, Type90State11};
    if (state >= 0 && state < int32_t(std::size(kStates)) && kStates[state]) kStates[state](e, message);
}

// Only entry does anything: the creature is hidden, stopped and not solid, and nothing here ends
// the state. Some other code has to request the next one.
void Type90State0(cEntity* e, int32_t message) {
    if (message != kMsgEnter) return;
    e->stop();
    e->clearFlag(kFlagFalls);
    hide(e);
    e->clearFlag(kFlagSolid);
}

// Brings the creature into view at its spawner's zone with the leap animation, then hands over to
// state 5. It stays non-solid until state 5 sets the flag again.
void Type90State10(cEntity* e, int32_t message) {
    if (message == kMsgUpdate) {
        if (over(e)) e->requestState(5);
        return;
    }
    if (message != kMsgEnter) return;
    e->stop();
    e->setFlag(kFlagFalls);
    playOnce(e, kLeap);
    const int32_t n = get(e, kSpawner);
    const int32_t left = spawnerWord(n, trigger::kX), width = spawnerWord(n, trigger::kWidth);
    const int32_t x =
        TileLayerViewX(kPlayLayer) + 2 * ZRLib::random(0, getStaticClass().screen.viewWidth / 2);
    // A random even offset across the view is forced into the zone: with the view at 100 to 340
    // and a zone from 200 to 280, a draw of 320 becomes 280. The inner max keeps the upper bound
    // from falling below the lower one, which std::clamp requires. The y below is the zone's
    // bottom edge.
    e->x = e->prevX = std::clamp(x, left, std::max(left, left + width)) << 8;
    e->y = e->prevY = (spawnerWord(n, trigger::kY) + spawnerWord(n, trigger::kHeight)) << 8;
    e->clearFlag(kFlagSolid);
}

void Type90State5(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        e->stop();
        e->setFlag(kFlagFalls);
        playLooping(e, kStand);
        e->setFlag(kFlagSolid);
        set(e, kTimer, 0);
        // States 6, 8, 10 and 11 or a finished hit can lead here, so this is the common place
        // where an attack that was broken off gives up its turn.
        releaseSlot(e);
        return;
    }
    if (message != kMsgUpdate) return;
    const cEntity* h = hero();
    if (!h) return;
    // Facing is settled before the speed is chosen, because a negative speed means walking
    // backwards from the hero while still looking at him.
    if (!e->isFacingHero()) {
        e->toggleFacing();
        e->applySlopeVelocity();
    }
    const int32_t d = e->pixelDistanceXToHero();
    // With a preferred distance of 100 it stands from 101 to 150, walks closer from 151 and backs
    // away at 100 or less.
    if (d > get(e, kPreferred) && d < kWalkLimit) {
        e->stop();
        playLooping(e, kStand);
    } else {
        // Toward the hero from the walk limit on; backing away at the preferred distance or closer.
        e->speed = d >= kWalkLimit ? k().type90WalkSpeed : -k().type90WalkSpeed;
        e->slopeVx = 1;
        playLooping(e, kWalk);
    }
    // With the hero dead it still keeps its distance, but the wait no longer grows and no attack
    // starts.
    if (h->state == kStateDead) return;
    set(e, kTimer, get(e, kTimer) + zrlib().frameDelta);
    // The timer is not reset while the slot is busy, so a creature that has waited long enough
    // attacks on its first update that finds the slot free.
    if (get(e, kTimer) > kChargeWait && g_attackerSlot == -1) {
        // Claimed at once, not on entering state 11, so that another creature updated later in the
        // same frame already finds it taken.
        g_attackerSlot = e->poolIndex;
        e->requestState(11);
    }
}

void Type90CrouchStart(cEntity* e) {
    set(e, kTimer, kCrouchTime);
    e->stop();
    playLooping(e, kCrouch);
}

// Runs at the hero, crouches once he is closer than 53 pixels, and leaps when the crouch time is
// up. The shown animation tells the two stages apart. Losing him from view or from in front sends
// it back to state 5, which frees the slot.
void Type90State11(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        e->speed = k().type90ChargeSpeed;
        e->slopeVx = 1;
        playLooping(e, kCharge);
        if (e->prevState == 9 && hero() && !e->isFacingHero()) e->toggleFacing();
        e->syncPlayerFlip();
        e->applySlopeVelocity();
        return;
    }
    if (message != kMsgUpdate) return;
    if (!EntityFacesHeroOnScreen(e)) e->requestState(5);
    if (shows(e, kCrouch)) {
        set(e, kTimer, get(e, kTimer) - zrlib().frameDelta);
        // At 40 ms a frame, 200 runs 160, 120, 80, 40, 0, -40, so the leap is requested on the
        // sixth update after the crouch began.
        if (get(e, kTimer) < 0) {
            set(e, kTimer, 0);
            e->requestState(6);
        }
    } else if (e->pixelDistanceXToHero() < kCrouchDistance) {
        Type90CrouchStart(e);
    }
}

// Plays the take-off on the spot, then flies until it either catches the hero (state 7) or touches
// the ground (state 9). As in the charge, the animation marks the stage. It is not solid from
// take-off on.
void Type90State6(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        e->stop();
        playOnce(e, kLeapStart);
        e->clearFlag(kFlagSolid);
        return;
    }
    if (message != kMsgUpdate) return;
    if (shows(e, kLeapStart)) {
        if (!over(e)) return;
        IntArray* marker =
            e->player ? AnimPlayerFrameRect(e->player, toPixels(e->x), toPixels(e->y)) : nullptr;
        if (!marker || marker->length() < 2) {
            // One flag serves all creatures of this type, so the message is printed once and not
            // on every frame.
            static bool reported = false;
            if (!reported) {
                reported = true;
                DebugPrintf("Type-90 creature: its leap frame (animation %d) has no marker; it stays\n",
                            kLeapStart);
            }
            return;
        }
        // The leap starts from the marker of the last take-off frame instead of the old origin, so
        // the body does not jump back when the animation changes. Playing the leap also switches
        // later updates to the flight branch below.
        e->x = (*marker)[0] << 8;
        e->y = (*marker)[1] << 8;
        playOnce(e, kLeap);
        angledBy(e, k().type90LeapAngleRight, k().type90LeapAngleLeft, k().type90LeapSpeed);
        return;
    }
    cEntity* h = hero();
    // A catch needs horizontal movement toward the hero. Once it has passed him, or with no
    // horizontal speed, touching his box does nothing.
    const bool toward = h && ((e->vx >= 1 && h->x > e->x) || (e->vx < 0 && h->x < e->x));
    if (toward && RectsOverlap(h->boxLeft, h->boxTop, h->boxRight - h->boxLeft, h->boxBottom - h->boxTop,
                               e->boxLeft, e->boxTop, e->boxRight - e->boxLeft, e->boxBottom - e->boxTop)) {
        e->stop();
        // Placed at the side it came from: flying left (facing 1) it sticks to the right edge of
        // his box, at half height. A box from 100 to 140 gives y 120.
        e->x = (e->facing == 1 ? h->boxRight : h->boxLeft) << 8;
        e->y = (h->boxTop + (h->boxBottom - h->boxTop) / 2) << 8;
        playOnce(e, kCatch);
        e->requestState(kContactState);
        // Without this it would drop off the hero while the contact state runs.
        e->clearFlag(kFlagFalls);
    } else if (e->hasFlag(kFlagOnGround)) {
        e->stop();
        e->requestState(9);
        e->clearFlag(kFlagFalls);
    }
}

void Type90State9(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        e->setFlag(kFlagSolid);
        playLooping(e, kSlide);
        e->syncPlayerFlip();
        e->speed = k().type90SlideSpeed;
        e->slopeVx = 1;
        directionByFacing(e);
        // The turn ends when the slide starts, not when it stops, so another creature can charge
        // while this one is still braking.
        releaseSlot(e);
        return;
    }
    if (message != kMsgUpdate) return;
    if (shows(e, kSlide)) {
        // The brake is a loss of speed per second: 500 takes 20 in a 40 ms frame, so a speed of 50
        // goes 30, 10 and then below zero, where it is held at 0 and the closing animation starts.
        e->speed -= zrlib().frameDelta * k().type90SlideBrake / 1000;
        if (e->speed < 0) {
            e->speed = 0;
            playOnce(e, kSlideEnd);
        }
    } else if (over(e)) {
        e->requestState(5);
    }
}

// A hop that ends in state 5 on landing. Its direction comes from the first other active creature
// of this type on screen; if there is none, the facing stays as it was.
void Type90State8(cEntity* e, int32_t message) {
    if (message == kMsgUpdate) {
        if (e->hasFlag(kFlagOnGround)) {
            e->requestState(5);
            e->clearFlag(kFlagFalls);
        }
        return;
    }
    if (message != kMsgEnter) return;
    playLooping(e, kStand);
    const int32_t vx = TileLayerViewX(kPlayLayer), vy = TileLayerOrigin(kPlayLayer);
    const ScreenStatics& screen = getStaticClass().screen;
    ShortArray* grid = world().grid.entityGrid;
    const int32_t count =
        grid ? GridQueryEntities(grid, vx, vy, vx + screen.viewWidth, vy + screen.viewHeight) : 0;
    // The result array is shared and filled by the query just above, so it must be read before
    // anyone queries again. Without a grid the count is 0 and old contents are not looked at.
    ObjectArray* found = world().grid.gridEntitiesResult;
    const cEntity* h = hero();
    for (int32_t i = 0; h && found && i < count && i < found->length(); ++i) {
        const auto* other = static_cast<const cEntity*>((*found)[i]);
        if (!other || other == e || other->type != e->type || other->state <= 0) continue;
        // It is the other creature's side of the hero that counts, not this one's: if the other
        // stands left of him, this one faces left.
        e->facing = other->x < h->x ? 1 : 0;
        e->syncPlayerFlip();
        break;
    }
    angledBy(e, k().type90HopAngleRight, k().type90HopAngleLeft, k().type90HopSpeed);
}

void Type90State2(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        playOnce(e, kHitFirst + entityTable().attackCombo);
        e->stop();
        // Only a creature hit in the air is thrown back; on the ground it just stops.
        if (!e->hasFlag(kFlagOnGround)) {
            angledBy(e, k().knockBackAngleRight, k().knockBackAngleLeft, k().knockBackSpeed);
            e->setFlag(kFlagKnockedBack);
        }
        releaseSlot(e);
    } else if (message == kMsgUpdate) {
        if (over(e)) e->requestState(5);
    } else if (message == kMsgLeave) {
        // Set on leaving, so it applies whichever state follows the hit.
        e->setFlag(kFlagAfterHit);
    }
}

void Type90State4(cEntity* e, int32_t message) {
    if (message == kMsgUpdate) {
        EntityHitReaction(e, e);
        return;
    }
    if (message != kMsgEnter) return;
    playOnce(e, kDeath);
    e->stop();
    e->setFlag(kFlagFalls);
    e->clearFlag(kFlagSolid);
    EntityDefeat(e);
    entityStandIn().spawnerReleased -= 1;
    const cEntity* h = hero();
    const int32_t n = get(e, kSpawner);
    // The kill counts as quick at up to 6000 ms out of the idle state, or at any time while the
    // hero has full health. It raises the spawner's level by one, but only if its param word is
    // still above 0; an offset outside the table reads 0 and changes nothing.
    const bool quick = get(e, kOutOfIdle) <= kQuickKill || (h && h->health == h->startHealth);
    if (quick && spawnerWord(n, trigger::kParam) > 0)
        spawnerWordSet(n, trigger::kAux, spawnerWord(n, trigger::kAux) + 1);
    releaseSlot(e);
}

// Undoes the releases when the hero restarts: every living, active creature goes back to its
// spawner's corner, hidden and dormant, and is added again to the spawner's param word. Dead ones
// are not given back.
void Type90RecallToSpawners() {
    if (!heroIn(kHeroStateRestart)) return;
    EntityTable& t = entityTable();
    for (int32_t slot = 0; slot < kEntityTableSize; ++slot) {
        cEntity* e = entityAt(slot);
        if (!e || e->type != 90) continue;
        const int32_t n = get(e, kSpawner);
        if (e->state != kStateDefault && e->state != kStateDead && e->state != -1) {
            e->x = spawnerWord(n, trigger::kX) << 8;
            e->y = spawnerWord(n, trigger::kY) << 8;
            hide(e);
            e->requestState(kStateDefault);
            spawnerWordSet(n, trigger::kParam, spawnerWord(n, trigger::kParam) + 1);
        }
        // Runs after this creature's own return was counted, so the last one of a spawner leaves
        // the final value: a param of 1 gives level 1, a param of 3 is capped at 2.
        spawnerWordSet(n, trigger::kAux, std::clamp(spawnerWord(n, trigger::kParam), 0, kMaxSpawnerLevel));
        t.entityCount = slot + 1;
    }
    // With all active creatures recalled, nobody can hold the slot and none counts as released, so
    // both are reset together.
    g_attackerSlot = -1;
    entityStandIn().spawnerReleased = 0;
}

} // namespace kelvra
