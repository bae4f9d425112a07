/*
 * Keeps the tables of a play-mode-0 level load in one static object and hands the address of each
 * reference field to the collector. Install registers the root source, and the loaders and release
 * steps then reach the tables through one accessor. The object never moves, so registered
 * addresses stay valid across resets.
 */
#include "game/levels/loading/LevelLoadState.h"

#include "classlib/vm/StaticClass.h"
#include "game/levels/loading/Mode1LoadState.h"

namespace kelvra {

namespace {

// A new array field needs its own line here, or the collector does not see it through this object.
void addLevelLoadRoots(StaticRootTable& table) {
    LevelLoadStatics& l = levelLoad();
    table.add(&l.sprites.levelSprites);
    table.add(&l.sprites.featureSpriteMasks);
    TriggerTables& t = l.triggers;
    table.add(&t.triggerTable);
    table.add(&t.triggerTableCopy);
    table.add(&t.triggerTouchCount);
    table.add(&t.triggerTouchedNow);
    table.add(&t.triggerGrid);
    table.add(&t.triggerGridCopy);
    table.add(&t.fallingPlatformStates);
    table.add(&t.scriptedEventTable);
    table.add(&t.auxRecordTable);
    EventTables& e = l.events;
    table.add(&e.eventTracks);
    table.add(&e.eventIds);
    table.add(&e.eventTrackPositions);
    table.add(&e.eventStates);
    table.add(&e.eventPlayers);
    table.add(&e.eventPlayerIds);
    table.add(&e.eventPlayerFlags);
    table.add(&e.eventValuePairs);
    HudTables& h = l.hud;
    table.add(&h.hudSlotPlayers);
    table.add(&h.hudSlotEntries);
    table.add(&h.hudSlotStates);
    table.add(&h.hudSlotAnims);
    table.add(&h.worldAnimPlayers);
    table.add(&h.worldAnimSlots);
    table.add(&h.hudPinTable);
    table.add(&l.screenParticleSeeds);
}

} // namespace

LevelLoadStatics& levelLoad() {
    static LevelLoadStatics statics;
    return statics;
}

void LevelLoadStaticsReset() {
    // Assigning a fresh value applies the member initialisers, so hudStagesLeft returns to 3 and
    // followAnimId to -1 rather than zero.
    levelLoad() = LevelLoadStatics{};
    Mode1LoadStaticsReset();
}

void installLevelLoading() {
    addStaticRootSource(addLevelLoadRoots);
    installMode1Loading();
}

} // namespace kelvra
