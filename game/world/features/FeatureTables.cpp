/*
 * Owns the one set of feature tables and reports the address of each array field to the collector
 * as a root.
 */
#include "game/world/features/FeatureTables.h"

#include "classlib/vm/StaticClass.h"

namespace kelvra {

namespace {

void addFeatureRoots(StaticRootTable& table) {
    FeatureTables& f = features();
    table.add(&f.decorationSprites);
    table.add(&f.decorationSpriteMasks);
    table.add(&f.decorationFrames);
    table.add(&f.decorationFrameStarts);
    table.add(&f.decorationPlayers);
    table.add(&f.decorationPositions);
    table.add(&f.decorationPlayerStarts);
    table.add(&f.decorationBounds);
    table.add(&f.zoneTable);
    table.add(&f.zoneGrid);
    table.add(&f.attachZoneTable);
    table.add(&f.attachPointTable);
    table.add(&f.attachZoneGrid);
    table.add(&f.pendulumTable);
    table.add(&f.pendulumGrid);
    table.add(&f.overlayImages);
}

} // namespace

FeatureTables& features() {
    static FeatureTables tables;
    return tables;
}

// Overwrites the object in place, so the field addresses given out as roots stay valid; arrays
// held before are then no longer referenced from here.
void FeatureTablesReset() {
    features() = FeatureTables{};
}

void installFeatureTables() {
    addStaticRootSource(addFeatureRoots);
}

} // namespace kelvra
