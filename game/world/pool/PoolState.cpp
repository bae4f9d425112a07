/*
 * Keeps a single PoolStatics, built on first use, that every caller shares by reference.
 * installEffectPool registers addPoolRoots, which lists each reference field by address; a
 * reference field added to PoolStatics needs its own line there.
 */
#include "game/world/pool/PoolState.h"

#include "classlib/vm/StaticClass.h"

namespace kelvra {

PoolStatics& effectState() {
    static PoolStatics statics;
    return statics;
}

void PoolStaticsReset() {
    effectState() = PoolStatics{};
}

namespace {

void addPoolRoots(StaticRootTable& table) {
    PoolStatics& p = effectState();
    table.add(&p.effectPool);
    table.add(&p.effectPlayers);
    table.add(&p.poolRect);
    table.add(&p.emitters);
    table.add(&p.launchers);
    table.add(&p.launcherGrid);
    table.add(&p.launcherPlayers);
    table.add(&p.shotPatterns);
    table.add(&p.linkTable);
    table.add(&p.anchorPoints);
    table.add(&p.anchorGrid);
}

} // namespace

void installEffectPool() {
    addStaticRootSource(addPoolRoots);
}

} // namespace kelvra
