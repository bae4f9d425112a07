// The grids the play-mode-0 loaders file the level's records in, over a 2048 x 1024 map, in each
// program: one row a grid, with kelvra_vga's value and kelvra_qvga's.
#include <vector>

#include "game/levels/loading/LevelLoaders.h"
#include "game/world/map/PlayMap.h"
#include "game/world/map/SpatialGrid.h"
#include "runtime/platform/Variant.h"
#include "tests/game/levels/loading/LevelLoadFixture.h"

namespace kelvra::test {
namespace {

// Loads the same level under each program in turn and compares the size of the grids the loaders
// create. One load switches the program, rebuilds the map and packs, runs four loaders and copies
// the results out as plain numbers, so the first program's results survive the second load. In the
// expected rows a grid has map size / cell size + 1 cells along each axis, with the division
// rounded down.
class LevelGridsBothProgramsTest : public LevelLoadFixture {
  protected:
    // The members are all int, even the yes-or-no one, so that one pointer-to-member type can
    // reach each of them from the table of expected rows.
    struct Grids {
        int triggerColumns, triggerRows, sameTriggerCellAt511And512;
        int zoneColumns, zoneRows;
        int attachColumns, attachRows;
        int pendulumColumns, pendulumRows;
    };

    // Each loader on level 1 of one program, with a 2048 x 1024 map layer 3.
    Grids load(const Variant& program) {
        constexpr int tile = 32;
        selectVariant(program);
        installSampleStringPool();
        // The second load in a test would otherwise begin with the pack that the first one left
        // open.
        resetPacks();
        g_packFiles().clear();
        installMap(std::vector<std::string>(size_t(1024 / tile), std::string(size_t(2048 / tile), '.')),
                   tile);
        EXPECT_EQ(PlayMapWidth(), 2048);
        EXPECT_EQ(PlayMapHeight(), 1024);
        GameTables& t = world().tables;
        // Slot 1 of each table is set so that level 1 counts as having all four features,
        // pendulums among them.
        for (ByteArray** table :
             {&t.levelTriggerEntries, &t.levelZoneEntries, &t.attachZoneLevels, &t.pendulumEntries}) {
            *table = newByteArray(8);
            (*(*table))[1] = 1;
        }
        servePack("/triggers", {{1, record({{31}, {1}, {0}, {0}, {8}, {8}, {5}, {-1}, {-1}})}});
        servePack("/zones", {{1, Bytes(12, 0)}});
        // An empty entry is enough here: the grid is sized from the map, not from the records.
        servePack("/attachzones", {{1, {}}});
        servePack("/pendulums", {{1, {}}});
        EXPECT_TRUE(LevelTriggersLoad());
        EXPECT_TRUE(ZonesLoad());
        EXPECT_TRUE(AttachZonesLoad());
        EXPECT_TRUE(PendulumsLoad());
        const TriggerTables& tr = levelLoad().triggers;
        const FeatureTables& f = features();
        return {tr.triggerGridColumns,
                tr.triggerGridRows,
                GridCellAt(tr.triggerGrid, 511, 0) == GridCellAt(tr.triggerGrid, 512, 0),
                f.zoneGridColumns,
                f.zoneGridRows,
                f.attachZoneGridColumns,
                f.attachZoneGridRows,
                f.pendulumGridColumns,
                f.pendulumGridRows};
    }
};

// For example, 2048 / 1024 + 1 = 3 trigger columns against 2048 / 512 + 1 = 5, and 2048 / 640 + 1
// = 4 attach-zone columns against 2048 / 320 + 1 = 7. Pixels 511 and 512 share a cell of 1024 but
// fall on either side of a 512 boundary.
TEST_F(LevelGridsBothProgramsTest, CellsOfEachProgram) {
    const Grids vga = load(vgaVariant());
    const Grids qvga = load(qvgaVariant());
    const struct {
        const char* what;
        int Grids::*field;
        int vga, qvga;
    } rows[] = {
        {"trigger grid columns (cells 1024 / 512)", &Grids::triggerColumns, 3, 5},
        {"trigger grid rows", &Grids::triggerRows, 2, 3},
        {"x 511 and x 512 in one trigger cell", &Grids::sameTriggerCellAt511And512, 1, 0},
        {"zone grid columns (step 70, 4096 x 2048 / 2048 x 1024)", &Grids::zoneColumns, 1, 2},
        {"zone grid rows", &Grids::zoneRows, 1, 2},
        {"attach-zone grid columns (the picture, 640 x 480 / 320 x 240)", &Grids::attachColumns, 4, 7},
        {"attach-zone grid rows", &Grids::attachRows, 3, 5},
        {"pendulum grid columns (step 72, 1024 / 512)", &Grids::pendulumColumns, 3, 5},
        {"pendulum grid rows", &Grids::pendulumRows, 2, 3},
    };
    // The same member is read from both results, so a row cannot compare different grids by
    // mistake.
    for (const auto& r : rows) {
        EXPECT_EQ(vga.*r.field, r.vga) << "kelvra_vga: " << r.what;
        EXPECT_EQ(qvga.*r.field, r.qvga) << "kelvra_qvga: " << r.what;
    }
}

} // namespace
} // namespace kelvra::test
