// The step tables around the loaders: the level bit, feature slot 5 only for levels without tile layer
// 0, the release steps on loaded and on empty tables, and a failed step that stops the load and drops
// what was loaded.
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityStates.h"
#include "game/flow/FlowState.h"
#include "game/flow/loading/Transition.h"
#include "game/levels/loading/LevelLoad.h"
#include "game/world/camera/CameraState.h"
#include "game/world/pickups/Pickups.h"
#include "runtime/StringPool.h"
#include "runtime/vm/StringLiteralPool.h"
#include "tests/game/levels/loading/LevelLoadFixture.h"
#include "tools/lib/SpriteWriter.h"

namespace kelvra::test {
namespace {

// Runs single load and release steps against prepared state instead of a whole level load. Loaders
// and hand-made arrays fill the level's shared tables, then a dispatcher or the step driver runs
// with the step number taken from an argument or from the transition state. The checks look at
// which tables are set or null afterwards, and at the driver's flags when a step fails.
class LevelLoadStepsTest : public LevelLoadFixture {
  protected:
    void SetUp() override {
        LevelLoadFixture::SetUp();
        installMap(std::vector<std::string>(30, std::string(60, '.')));
    }
    // A level info table whose level-1 row has `byte1` in byte 1, and feature masks with every slot on for
    // every level.
    static void featureTables(int8_t byte1) {
        // Rows are 16 bytes, so level 1's row starts at 16 and the byte set below is number 17.
        // The other bytes keep the array's initial zero.
        world().level.levelInfoTable = newByteArray(128);
        (*world().level.levelInfoTable)[16 + 1] = byte1;
        // A mask of -1 has all bits set, so whichever bit a level uses, the mask cannot be what
        // keeps a slot empty.
        levelLoad().sprites.featureSpriteMasks = newShortArray(kFeatureSlotCount);
        for (int i = 0; i < kFeatureSlotCount; ++i)
            (*levelLoad().sprites.featureSpriteMasks)[i] = -1;
        world().level.featureSprites = newObjectArray(nullptr, kFeatureSlotCount);
        levelLoad().sprites.levelSprites = newObjectArray(nullptr, 2);
    }
    // What the release steps must leave at none.
    static std::vector<std::pair<const char*, const void*>> levelStatics() {
        // The pairs hold the pointers as they are at the time of the call, so the list has to be
        // fetched again after a release.
        const TriggerTables& t = levelLoad().triggers;
        const FeatureTables& f = features();
        return {{"trigger table", t.triggerTable},
                {"trigger copy", t.triggerTableCopy},
                {"trigger grid", t.triggerGrid},
                {"touch counts", t.triggerTouchCount},
                {"falling platforms", t.fallingPlatformStates},
                {"scripted events", t.scriptedEventTable},
                {"aux records", t.auxRecordTable},
                {"camera zones", camera().cameraZones},
                {"camera bounds", camera().cameraBoundsTable},
                {"HUD slot players", levelLoad().hud.hudSlotPlayers},
                {"zones", f.zoneTable},
                {"zone grid", f.zoneGrid},
                {"entity table", entityTable().entities},
                {"hero", entityTable().heroEntity},
                {"id index", entityTable().entityIdToIndex},
                {"entity grid", world().grid.entityGrid},
                {"pick-ups", world().level.pickups},
                {"collision codes", world().map.collisionCodes},
                {"feature sprites", world().level.featureSprites},
                {"level info", world().level.levelInfoTable},
                {"event ids", levelLoad().events.eventIds}};
    }
};

// The bits are not consecutive: 2, 5 and 9 belong to none of these levels, so the level number
// cannot stand in for the bit.
TEST_F(LevelLoadStepsTest, LevelBits) {
    const int bits[8] = {0, 1, 3, 4, 6, 7, 8, 10};
    for (int level = 0; level < 8; ++level)
        EXPECT_EQ(LevelBitOf(level), bits[level]) << "level " << level;
}

// Level 1 needs bytes 16 to 31 of a byte array. An array of 16 bytes covers level 0 only, and 32
// is the smallest that loads.
TEST_F(LevelLoadStepsTest, ALevelInfoTableWithoutTheLevelsRowFails) {
    auto typed = [](int kind, int count) {
        tools::TypedArraySource a;
        a.kind = kind;
        a.values.assign(size_t(count), 2);
        return tools::encodeTypedArray(a);
    };
    struct Case {
        const char* what;
        std::map<int, Bytes> pack;
        bool loads;
    } cases[] = {
        {"an empty entry 0", {{0, {}}}, false},
        {"a short array", {{0, typed(1, 32)}}, false},
        {"one row only (level 0)", {{0, typed(0, 16)}}, false},
        {"two rows", {{0, typed(0, 32)}}, true},
    };
    for (const Case& c : cases) {
        resetPacks();
        g_packFiles().clear();
        // Cleared for each case, so that a table left by an earlier case cannot pass for a loaded
        // one.
        world().level.levelInfoTable = nullptr;
        servePack("/levels", c.pack);
        // The pack has to be opened first, as the loader reads from whichever pack is current.
        PackOpen(StringLiteralPool(pool::kPackLevelInfo));
        EXPECT_EQ(LevelInfoLoad(), c.loads) << c.what;
        EXPECT_EQ(world().level.levelInfoTable != nullptr, c.loads) << c.what;
        if (c.loads) {
            EXPECT_EQ(levelLoad().sprites.levelSprites->length(), 2) << c.what;
        }
        EXPECT_EQ(pendingException(), nullptr) << c.what;
    }
}

// Byte 1 of the level's row decides: -1 means there is no tile layer 0 and slot 5 is loaded, while
// 0 leaves it null.
TEST_F(LevelLoadStepsTest, Step18LoadsFeatureSlot5OnlyWithoutTileLayer0) {
    tools::RectangleFrame frame;
    frame.width = frame.height = 4;
    const tools::SpriteSource sprite = tools::rectangleSprite({frame});
    servePack("/sprites", {{6, tools::encodeSprite(sprite)}});
    for (int8_t byte1 : {int8_t(0), int8_t(-1)}) {
        // Fresh arrays on each pass make slot 5 start out null, so a sprite from an earlier pass
        // cannot be seen.
        featureTables(byte1);
        PackOpen(StringLiteralPool(pool::kPackFeatureSprites));
        ASSERT_TRUE(LoadStepDispatcher(nullptr, 18));
        EXPECT_EQ((*world().level.featureSprites)[5] != nullptr, byte1 == -1) << "byte 1 = " << int(byte1);
    }
}

TEST_F(LevelLoadStepsTest, ReleaseLeavesEveryLevelStaticAtNoneAndRunsTwiceHarmlessly) {
    servePack("/triggers", {{1, record({{31}, {1}, {0}, {0}, {8}, {8}, {5}, {-1}, {-1}})}});
    servePack("/zones", {{1, Bytes(12, 0)}});
    servePack("/entities", {{1, record({{7, 1}, {0}, {10}, {10}})}});
    ASSERT_TRUE(LevelTriggersLoad());
    ASSERT_TRUE(ZonesLoad());
    ASSERT_TRUE(PickupTableCreate());
    ASSERT_TRUE(EntityLayerReload());
    LevelChunkLoader(byteArray({0}));
    // These arrays only have to be non-null for the release to have something to drop; their
    // contents do not matter here.
    featureTables(0);
    world().map.collisionCodes = newByteArray(4);
    for (const auto& [what, value] : levelStatics())
        if (std::string(what) != "hero") {
            ASSERT_NE(value, nullptr) << what << " was loaded";
        }
    ASSERT_NE(entityTable().heroEntity, nullptr);
    // The second pass runs the same 18 steps over tables that are already null, so each step must
    // cope with having nothing to release.
    for (int pass = 0; pass < 2; ++pass) {
        for (int step = 0; step < 18; ++step) {
            flow().transition.loadStep = step;
            ASSERT_TRUE(ReleaseStepDispatcher(nullptr));
        }
        for (const auto& [what, value] : levelStatics())
            EXPECT_EQ(value, nullptr) << what << " after pass " << pass;
        EXPECT_EQ(pendingException(), nullptr);
    }
    // Tile attributes are not in the list above; they are checked only after this separate reset.
    LevelTablesReset();
    EXPECT_EQ(world().level.tileAttributes, nullptr);
}

// The zones are loaded beforehand by hand so that there is something for the failure to drop.
TEST_F(LevelLoadStepsTest, AFailedStepStopsTheLoadAndDropsWhatWasLoaded) {
    servePack("/zones", {{1, Bytes(12, 0)}});
    ASSERT_TRUE(ZonesLoad());
    // No trigger pack at all: step 69 cannot read level 1's entry.
    TransitionState& t = flow().transition;
    t.loadKind = kLoadKindLevel;
    t.loadStepCount = 83;
    t.loadActive = 1;
    // Starting at 69 skips the earlier steps, whose packs are not served here.
    t.loadStep = 69;
    LoadStepDriver(nullptr);
    EXPECT_EQ(t.loadFailed, 1);
    EXPECT_EQ(t.loadDone, 0);
    EXPECT_EQ(t.loadActive, 0);
    // The step number stays on the step that failed and is not advanced, so it still tells where
    // the load stopped.
    EXPECT_EQ(t.loadStep, 69);
    EXPECT_EQ(features().zoneTable, nullptr) << "released as the release steps do";
    LoadStepDriver(nullptr);
    EXPECT_EQ(t.loadStep, 69) << "a stopped load runs nothing more";
    EXPECT_EQ(t.loadDone, 0);
}

} // namespace
} // namespace kelvra::test
