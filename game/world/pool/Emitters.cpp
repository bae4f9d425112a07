/*
 * Feeds particles into the effect pool: on each update, listed emitters that are not released
 * throw a random number of kind 6 records from their point. A particle finds its emitter through
 * its damage word, and frame numbers tell particles of the present use from those of an earlier
 * one. Callers start an emitter, set its fields, restart it and later release it. Without the
 * restart it has no allowance to spawn from, and a release stops the spawning while particles
 * already thrown live on.
 */
#include "game/world/pool/Emitters.h"

#include <algorithm>

#include "game/entities/core/EntityConstants.h"
#include "game/world/WorldState.h"
#include "game/world/pool/EffectPool.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/JavaInt.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/Allocation.h"

namespace kelvra {

using namespace emitter;

namespace {

// Unchecked access: the offset must have passed accepted or EmitterOffsetValid, or come from the
// list.
int32_t& field(int32_t offset, int32_t f) {
    return (*effectState().emitters)[offset + f];
}

// The caller's offset and field, with one report for the first refused one: heroEmitter is -1 while no
// emitter is driven, and a field number comes from the game's code.
bool accepted(int32_t offset, int32_t f = 0) {
    if (EmitterOffsetValid(offset) && f >= 0 && f < kEmitterInts) return true;
    PoolStatics& p = effectState();
    if (!p.badEmitterReported) {
        p.badEmitterReported = 1;
        DebugPrintf("emitter: no record at offset %d (field %d); nothing done\n", offset, f);
    }
    return false;
}

// The particle sprite: the last slot in play mode 1, else slot 31.
ASprite* particleSprite() {
    ObjectArray* sprites = world().level.featureSprites;
    if (!sprites) return nullptr;
    return levelSprite(world().map.playMode == 1 ? sprites->length() - 1 : 31);
}

} // namespace

// Tells nothing about use, since the offset of a free record passes too.
bool EmitterOffsetValid(int32_t offset) {
    return effectState().emitters && offset >= 0 && offset < kEmitterTableInts && offset % kEmitterInts == 0;
}

bool EmitterHasState(int32_t offset, int32_t bits) {
    return EmitterOffsetValid(offset) && (field(offset, kState) & bits) == bits;
}

bool EmitterTableInit() {
    PoolStatics& p = effectState();
    // An existing table is reused. Marking the records free is enough, because EmitterInit
    // rewrites the other fields and the links before a record is used.
    if (!p.emitters) p.emitters = newIntArray(kEmitterTableInts);
    if (!p.emitters) return false;
    for (int32_t e = 0; e < kEmitterTableInts; e += kEmitterInts)
        field(e, kState) = kFreeRecord;
    p.heroEmitter = p.emitterListHead = p.emitterListTail = -1;
    return true;
}

void EmitterTableRelease() {
    effectState().emitters = nullptr;
}

int32_t EmitterStart(int32_t x, int32_t y) {
    PoolStatics& p = effectState();
    if (!p.emitters) return -1;
    // Released emitters are not found here: a release sets a bit and does not make the record
    // free.
    for (int32_t e = 0; e < kEmitterTableInts; e += kEmitterInts)
        if (field(e, kState) == kFreeRecord) {
            EmitterInit(e, x, y);
            return e;
        }
    const int32_t tail = p.emitterListTail;
    if (tail == -1) return -1;
    // The tail must leave the list before EmitterInit pushes it at the head; otherwise it would be
    // linked twice and the update's walk would run in a circle.
    EmitterUnlink(tail);
    EmitterInit(tail, x, y);
    return tail;
}

void EmitterInit(int32_t offset, int32_t x, int32_t y) {
    if (!accepted(offset)) return;
    // One frame back, so that particles made in the starting frame belong to this use. A start in
    // frame 100 stores 99: a particle from frame 98 is freed at its next step, one from 99 runs
    // out without raising the allowance, and one from 100 on raises it.
    field(offset, kStartFrame) = jint::sub(zrlib().frameCount, 1);
    field(offset, kParticleAnim) = 0;
    field(offset, kSizeStart) = 16;
    field(offset, kSizeEnd) = 2;
    field(offset, kAvailable) = 0;
    field(offset, kCapacity) = 16;
    field(offset, kX) = x;
    field(offset, kY) = y;
    field(offset, kAngle) = 192;
    field(offset, kAngleSpread) = 16;
    field(offset, kSpeed) = 200;
    // A spread is the full width, half to each side: speed 200 with spread 180 gives about 110 to
    // 290.
    field(offset, kSpeedSpread) = 180;
    field(offset, kState) = 0;
    field(offset, kLife) = 400;
    field(offset, kColourStart) = 0x8C0000;
    field(offset, kColourEnd) = 0xFF0000;
    field(offset, kMinPerUpdate) = 1;
    field(offset, kMaxPerUpdate) = 4;
    EmitterListPush(offset);
}

void EmitterRestart(int32_t offset) {
    if (accepted(offset)) field(offset, kAvailable) = field(offset, kCapacity);
}

void EmitterRelease(int32_t offset) {
    if (accepted(offset)) field(offset, kState) |= kReleased;
}

void EmitterFieldSet(int32_t offset, int32_t f, int32_t value) {
    if (accepted(offset, f)) field(offset, f) = value;
}

int32_t EmitterField(int32_t offset, int32_t f) {
    return accepted(offset, f) ? field(offset, f) : 0;
}

// The record must not be listed already. In an empty list it becomes the tail as well as the head.
void EmitterListPush(int32_t offset) {
    if (!accepted(offset)) return;
    PoolStatics& p = effectState();
    field(offset, kListPrev) = -1;
    field(offset, kListNext) = p.emitterListHead;
    if (p.emitterListHead != -1)
        field(p.emitterListHead, kListPrev) = offset;
    else
        p.emitterListTail = offset;
    p.emitterListHead = offset;
}

// The record must be listed: with both links at -1 it is taken for the sole entry and the list
// becomes empty.
void EmitterUnlink(int32_t offset) {
    if (!accepted(offset)) return;
    PoolStatics& p = effectState();
    const int32_t prev = field(offset, kListPrev);
    const int32_t next = field(offset, kListNext);
    if (prev != -1)
        field(prev, kListNext) = next;
    else
        p.emitterListHead = next;
    if (next != -1)
        field(next, kListPrev) = prev;
    else
        p.emitterListTail = prev;
}

void EffectEmittersUpdate() {
    PoolStatics& p = effectState();
    if (!p.emitters) return;
    for (int32_t e = p.emitterListHead; e != -1; e = field(e, kListNext)) {
        const int32_t state = field(e, kState);
        if (state == kFreeRecord) continue;
        if (!(state & kReleased)) {
            const int32_t available = field(e, kAvailable);
            // Both limits are capped by the allowance: 16 available with limits 1 and 4 keeps 1
            // and 4, while 2 available gives 1 and 2. The loop stops early when the pool refuses a
            // particle.
            const int32_t lo = std::min(available, field(e, kMinPerUpdate));
            const int32_t hi = std::min(available, field(e, kMaxPerUpdate));
            for (int32_t n = ZRLib::random(lo, hi); n > 0 && EffectEmitterSpawn(e); --n) {
            }
            // A one-batch emitter gets a single update of spawning, whether or not the pool
            // accepted its particles, and is then released.
            if (field(e, kState) & kOneBatch) {
                field(e, kState) &= ~kOneBatch;
                EmitterRelease(e);
            }
        } else if (field(e, kAvailable) == field(e, kCapacity) && p.heroEmitter == e) {
            p.heroEmitter = -1;
        }
    }
}

bool EffectEmitterSpawn(int32_t e) {
    if (!accepted(e)) return false;
    using namespace jint;
    const int32_t angleHalf = field(e, kAngleSpread) / 2;
    const int32_t a = add(field(e, kAngle), ZRLib::random(-angleHalf, add(angleHalf, 1)));
    const int32_t speedHalf = field(e, kSpeedSpread) / 2;
    const int32_t v = add(field(e, kSpeed), ZRLib::random(-speedHalf, add(speedHalf, 1)));
    const int32_t q = zrlib().angleQuarter;
    // sin(q - a) serves as the cosine, so angle 0 moves along +y and a quarter turn along +x. The
    // damage argument is no damage here but the link: emitter offset 40 with life 400 is stored as
    // 40 * 65536 + 400 = 2621840.
    const int32_t r = EffectPoolAlloc(particleSprite(), 6, field(e, kParticleAnim), shl(field(e, kX), 8),
                                      shl(field(e, kY), 8), mul(v, ZRLib::sin(a)),
                                      mul(v, ZRLib::sin(sub(q, a))), ParticleLink(e, field(e, kLife)), 0, 0);
    return r != -1;
}

void ParticleUpdate(int32_t offset) {
    const int32_t damage = poolField(offset, poolrec::kDamage);
    const int32_t e = EmitterOfParticle(damage);
    // A particle whose emitter is gone or was started again since belongs to no current use.
    if (!EmitterOffsetValid(e) || poolField(offset, poolrec::kCreatedFrame) < field(e, kStartFrame)) {
        poolRecordFree(offset);
        return;
    }
    bool ends;
    // A timed particle ends by its remaining life, any other by its animation.
    if (field(e, kState) & kTimed) {
        const int32_t t = jint::sub(ParticleLifeOf(damage), zrlib().frameDelta);
        ends = t <= 0;
        // Stored only while positive, since a negative life would overwrite the emitter offset in
        // the high bits. With 400 left and a 33 ms frame, 367 is written back.
        if (!ends) poolField(offset, poolrec::kDamage) = ParticleLink(e, t);
    } else {
        ends = poolPlayer(offset / kPoolRecordInts)->isAnimOver();
    }
    if (!ends) {
        if (field(e, kState) & kGravity)
            poolField(offset, poolrec::kVy) =
                jint::add(poolField(offset, poolrec::kVy),
                          jint::div(jint::mul(entityConstants().gravity, zrlib().frameDelta), 1000));
        return;
    }
    // Strictly later than the start frame, so a leftover from just before the start cannot raise
    // the new use's allowance.
    if (field(e, kStartFrame) < poolField(offset, poolrec::kCreatedFrame)) field(e, kAvailable) += 1;
    poolRecordFree(offset);
}

} // namespace kelvra
