// The dust the hero raises landing on a level object: a puff for kind 5, a spray of two particle kinds
// for kind 1. Other kinds take an emitter record and leave it as started, unlit.
#include "game/entities/core/Entity.h"
#include "game/entities/hero/Hero.h"
#include "game/world/pool/Emitters.h"
#include "game/world/pool/PoolState.h"
#include "gamelib/core/ZRLib.h"

namespace kelvra {

namespace {

constexpr int32_t kPuffKind = 5, kSprayKind = 1;

} // namespace

void HeroDustBurst(cEntity* hero, int32_t kind) {
    if (!hero) return;
    using namespace emitter;
    const int32_t e = EmitterStart((hero->x + 128) >> 8, (hero->y + 128) >> 8);
    if (e < 0 || (kind != kPuffKind && kind != kSprayKind)) return;
    const bool puff = kind == kPuffKind;
    EmitterFieldSet(e, kState, kOneBatch);
    EmitterFieldSet(e, kParticleAnim, puff ? ZRLib::random(4, 6) : ZRLib::random(1, 3));
    EmitterFieldSet(e, kCapacity, 1);
    EmitterFieldSet(e, kMinPerUpdate, 1);
    EmitterFieldSet(e, kMaxPerUpdate, 1);
    EmitterFieldSet(e, kAngle, 64);
    EmitterFieldSet(e, kAngleSpread, puff ? 0 : 8);
    EmitterFieldSet(e, kSpeed, puff ? 0 : 20);
    EmitterFieldSet(e, kSpeedSpread, puff ? 0 : 5);
    EmitterRestart(e);
}

} // namespace kelvra
