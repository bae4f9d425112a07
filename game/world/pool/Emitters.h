#pragma once
// Particle emitters: eight 20-int records in `emitters` that spawn kind-6 records of the effect pool.
// An emitter is started at a point (defaults, allowance 0), adjusted through its fields, switched on by a
// restart (allowance = capacity) and released; started emitters form a list, most recent first, and a
// start with no free record takes over the least recently started one, whatever its state.
//
// A particle's damage word holds its emitter's offset in the high 16 bits and, for timed particles, its
// remaining life in milliseconds in the low 16 bits.
//
// The operations that take an offset accept only the offsets of the eight records (-1 from heroEmitter
// included among the refused) and fields 0 to 19; anything else does nothing and is reported once.
// Spawning does not lower the allowance: ended particles of the current use raise it. Game thread only.
#include <cstdint>

namespace kelvra {

// Creates the table when missing; every record free, the list empty, no hero emitter. False when the
// object pool ran out.
bool EmitterTableInit();
void EmitterTableRelease();
// The first free record by offset, else the least recently started one, initialised at (x, y) and
// listed first; -1 only without a table.
int32_t EmitterStart(int32_t x, int32_t y);
void EmitterInit(int32_t offset, int32_t x, int32_t y);
void EmitterRestart(int32_t offset);
void EmitterRelease(int32_t offset);
void EmitterFieldSet(int32_t offset, int32_t field, int32_t value);
// Field `field` of the emitter, 0 for a refused offset or field.
int32_t EmitterField(int32_t offset, int32_t field);
void EmitterListPush(int32_t offset);
void EmitterUnlink(int32_t offset);

// Spawning for every listed emitter; run by the pool's frame update.
void EffectEmittersUpdate();
// One particle; false when the pool refused it.
bool EffectEmitterSpawn(int32_t offset);
// The kind-6 step of the pool record at offset.
void ParticleUpdate(int32_t offset);

// Whether offset names one of the eight records of an existing table (no report).
bool EmitterOffsetValid(int32_t offset);
// Whether the emitter at offset exists and has every bit of `bits` in its state.
bool EmitterHasState(int32_t offset, int32_t bits);

inline int32_t EmitterOfParticle(int32_t w) {
    return w >> 16;
}
inline int32_t ParticleLifeOf(int32_t w) {
    return w & 0xFFFF;
}
inline int32_t ParticleLink(int32_t e, int32_t life) {
    return life | (e << 16);
}

} // namespace kelvra
