// Type 22, the launcher: it stands still until the hero lands on it, reacts with a burst of particles and
// throws the hero off with the velocity of its record (always upward, twice the record's height), then
// rests or idles again.
#include <cstdlib>

#include "game/entities/core/EntityContacts.h"
#include "game/entities/core/EntityFrame.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/creatures/BossCommon.h"
#include "game/entities/creatures/BossTypes.h"
#include "game/entities/creatures/CreatureStates.h"
#include "game/entities/hero/Hero.h"
#include "game/levels/loading/LevelBytes.h"
#include "game/world/camera/Camera.h"
#include "game/world/pool/Emitters.h"
#include "game/world/pool/PoolState.h"
#include "game/world/pool/SpriteChecks.h"
#include "runtime/vm/Allocation.h"

namespace kelvra {

using namespace boss;

namespace {

// The last word read starts at byte 11, so the record ends after byte 12.
constexpr int32_t kRecordLength = 13;
constexpr int32_t kSpriteSlot = 4;
constexpr int32_t kHealth = 8;
constexpr int32_t kVariant = 0;
constexpr int32_t kSingleVariant = -1;
// The animations; the resting variant has its own idle and reaction.
constexpr int32_t kIdle = 0, kReaction = 1, kAfterThrow = 2, kRestIdle = 3, kRestReaction = 4, kRest = 5,
                  kState7Anim = 6;
constexpr int32_t kHeroStateWalk = 5, kHeroStateJump = 7;
constexpr int32_t kHeroThrownAnim = 10;
constexpr int32_t kHeroFlagStill = 7;
// The burst of the throw.
constexpr int32_t kBurstSizeStart = 4, kBurstSizeEnd = 1, kBurstCount = 24, kBurstSpread = 64,
                  kBurstSpeed = 300, kBurstLife = 600, kBurstColourStart = 0x85F9E8,
                  kBurstColourEnd = 0x1EBF4;

// The value -1 selects animations 0 and 1 and a return to state 0 after the throw; other values
// select animations 3 and 4 and the rest in state 6.
bool single(const cEntity* e) {
    return recordAt(e, kVariant) == kSingleVariant;
}

// Capacity and both per-update limits are the same 24, so the burst asks for its particles in one
// go. A negative emitter index means none was obtained, and the throw goes on without particles.
void throwBurst(const cEntity* e) {
    const int32_t em = EmitterStart(toPixels(e->x), toPixels(e->y));
    if (em < 0) return;
    using namespace emitter;
    EmitterFieldSet(em, kSizeStart, kBurstSizeStart);
    EmitterFieldSet(em, kSizeEnd, kBurstSizeEnd);
    EmitterFieldSet(em, kCapacity, kBurstCount);
    EmitterFieldSet(em, kAngleSpread, kBurstSpread);
    EmitterFieldSet(em, kSpeed, kBurstSpeed);
    EmitterFieldSet(em, kState, kGravity | kTimed | kOneBatch);
    EmitterFieldSet(em, kLife, kBurstLife);
    EmitterFieldSet(em, kColourStart, kBurstColourStart);
    EmitterFieldSet(em, kColourEnd, kBurstColourEnd);
    EmitterFieldSet(em, kMinPerUpdate, kBurstCount);
    EmitterFieldSet(em, kMaxPerUpdate, kBurstCount);
    EmitterRestart(em);
}

} // namespace

// Positions are kept in 256ths of a pixel: a record x of 100 becomes 25600. The previous position
// starts equal to the current one, so the first update sees no movement.
int32_t Type22RecordInit(cEntity* e, ByteArray* data, int32_t offset) {
    e->resetState();
    e->requestState(kStateDefault);
    e->x = e->prevX = le16At(data, offset + 3) << 8;
    e->y = e->prevY = le16At(data, offset + 5) << 8;
    e->vx = le16At(data, offset + 7) << 8;
    // Only the size of the record's y speed counts: the throw always goes up.
    e->vy = -std::abs(le16At(data, offset + 9) << 8);
    e->sprite = levelSprite(kSpriteSlot);
    e->player = newObject<ZRLibPlayer>();
    if (e->player)
        e->player->init(e->sprite, toPixels(e->x) - TileLayerViewX(kPlayLayer),
                        toPixels(e->y) - TileLayerOrigin(kPlayLayer));
    e->health = e->startHealth = kHealth;
    e->recordParam = -1;
    e->params = newIntArray(1);
    recordSet(e, kVariant, le16At(data, offset + 11));
    EntityLayerSet(e, kPlayLayer);
    return kRecordLength;
}

// Coming from the throw, the closing animation plays once; Type22State0Body switches to the idle
// loop when it is over.
void Type22State0(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        if (e->prevState == 5)
            playOnce(e, kAfterThrow);
        else
            playLooping(e, single(e) ? kIdle : kRestIdle);
    } else if (message == kMsgUpdate) {
        Type22State0Body(e);
    }
}

void Type22State0Body(cEntity* e) {
    if (over(e)) playLooping(e, single(e) ? kIdle : kRestIdle);
    cEntity* h = hero();
    if (!h || !Type22ContactTest(e, h)) return;
    // Screen y grows downward, so this wants a hero that was level with or above the launcher and
    // isn't rising. With the launcher at y 25600, a hero with prevY 25000 and vy 300 qualifies,
    // while one with vy -300 doesn't.
    const bool comesDown = h->prevY <= e->y && h->vy >= 0;
    // A hero in the default or walking state sets it off without falling; in other states, contact
    // from below or while rising is ignored.
    if (!comesDown && h->state != kStateDefault && h->state != kHeroStateWalk) return;
    playOnce(e, single(e) ? kReaction : kRestReaction);
    e->requestState(5);
}

// Entry freezes the hero with kFlagAnimOnly, and Type22HeroLaunch lifts that once the reaction
// animation has ended.
void Type22State5(cEntity* e, int32_t message) {
    cEntity* h = hero();
    if (message == kMsgEnter) {
        if (h) h->setFlag(kFlagAnimOnly);
        throwBurst(e);
    } else if (message == kMsgUpdate) {
        Type22HeroLaunch(e);
    } else if (message == kMsgLeave) {
        // The emitter the hero's own states recorded; none recorded, none released.
        if (effectState().heroEmitter != -1) EmitterRelease(effectState().heroEmitter);
    }
}

void Type22HeroLaunch(cEntity* e) {
    if (!over(e)) return;
    // Requested before the hero is looked up, so the launcher moves on even when there is no hero
    // to throw.
    e->requestState(single(e) ? kStateDefault : 6);
    cEntity* h = hero();
    if (!h) return;
    h->vx = 0;
    h->clearFlag(kFlagAnimOnly);
    h->requestState(kHeroStateJump);
    // A refused jump still throws: whatever change is pending is applied now, and the hero enters it.
    if (h->stateChangeRequested) {
        // The leave message has to go out before applyStateNow replaces the state it belongs to.
        HeroStateDispatcher(h, kMsgLeave);
        h->applyStateNow();
    }
    // Sent whether or not a change was pending. Velocity, speed, facing and animation are written
    // after it, so the throw's values override what the entered state sets.
    EntityStateEnterByType(h);
    h->vx = e->vx;
    // A record y speed of 3 or -3 is stored as -768 and throws the hero at -1536; the horizontal
    // speed isn't doubled.
    h->vy = e->vy * 2;
    h->speed = 0;
    // A purely vertical throw keeps the hero's facing.
    if (h->vx != 0) {
        h->facing = h->vx > 0 ? 0 : 1;
        h->syncPlayerFlip();
    }
    if (h->player) AnimPlayerSetAnim(h->player, kHeroThrownAnim, 1);
    h->clearFlag(kHeroFlagStill);
    CameraSetMode(1, 0, 1, 2);
}

void Type22State6(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        // The timer restarts on each entry, so time from an earlier rest doesn't count toward this
        // one.
        e->timer = 0;
        playOnce(e, kRest);
    } else if (message == kMsgUpdate) {
        EntityAreaTimerStep(e);
    }
}

void Type22State7(cEntity* e, int32_t message) {
    if (message == kMsgEnter)
        playOnce(e, kState7Anim);
    else if (message == kMsgUpdate)
        EntityAnimEndReaction(e);
}

} // namespace kelvra
