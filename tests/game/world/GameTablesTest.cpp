// The game tables and entity constants: what is computed from other values or depends on the order the
// static initialiser runs them in.
#include "classlib/vm/StaticInitialiser.h"
#include "tests/game/world/WorldFixture.h"

namespace kelvra::test {
namespace {

using GameTablesTest = WorldFixture;

TEST_F(GameTablesTest, AnglesInDegreesTruncate) {
    const EntityConstants& e = entityConstants();
    EXPECT_EQ(e.type26LeapAngleRight, 3); // 5 degrees: 3.55
    EXPECT_EQ(e.type26LeapAngleLeft, 124);
    EXPECT_EQ(e.type90LeapAngleLeft, 92);
    EXPECT_EQ(e.type40to42AimAngleC, -32);
    EXPECT_EQ(e.type37DropAngle, 192);
}

TEST_F(GameTablesTest, ValuesComputedFromOtherFields) {
    const EntityConstants& e = entityConstants();
    EXPECT_EQ(e.heroState19ValueF, 364080);
    EXPECT_EQ(e.lineSpeedC, 655360);
    // The trigger objects fall at half the gravity, which only the entity constants know.
    EXPECT_EQ(world().tables.triggerObjectGravity, 192000);
    const GameTables& t = world().tables;
    EXPECT_EQ(t.heroHangDrop, 360);
    EXPECT_EQ(t.cutsceneTextRight, 491);
    EXPECT_EQ(t.cutsceneArrowX, 539);
    EXPECT_EQ(t.tileSizeCopyB, 32);
    for (int32_t level = 0; level < kLevelCount; ++level) {
        auto* row = static_cast<IntArray*>((*e.levelTimeLimits)[level]);
        ASSERT_EQ(row->length(), 1);
        EXPECT_EQ((*row)[0], -1);
    }
}

TEST_F(GameTablesTest, PlayModeOneStartFollowsTheViewHeight) {
    getStaticClass().screen.viewHeight = 481;
    ASSERT_TRUE(EntityConstantsInit());
    EXPECT_EQ(entityConstants().mode1PlayerStartY, 360 * 256);
    EXPECT_EQ(entityConstants().mode1PlayerMaxY, 384 * 256);
}

TEST_F(GameTablesTest, AMenuListRowIsTheNamedArray) {
    EXPECT_EQ(layoutList(kLayoutListMainMenu), constantTables().menuUnlockList);
    EXPECT_EQ(layoutList(kLayoutListLevels), constantTables().levelList);
    (*constantTables().levelList)[3] &= ~kEntryHidden;
    EXPECT_EQ((*layoutList(kLayoutListLevels))[3], 199);
    EXPECT_EQ((*constantTables().layoutLists)[0], nullptr);
}

TEST_F(GameTablesTest, LevelResultsAreTheBestPointsInRowsOfEleven) {
    const ProgressState& p = levels().progress;
    ASSERT_EQ(p.levelBestPoints->length(), 3);
    ASSERT_EQ(p.levelStatsBackup->length(), 3);
    for (int32_t r = 0; r < 3; ++r) {
        EXPECT_EQ(static_cast<IntArray*>((*p.levelBestPoints)[r])->length(), 11);
        EXPECT_EQ(static_cast<IntArray*>((*p.levelStatsBackup)[r])->length(), 11);
    }
}

// The static initialiser runs the world's tables before the library and the entity constants after it.
TEST_F(GameTablesTest, TheHooksRunInTheInitialisersOrder) {
    StaticInitHooks saved = staticInitHooks();
    installGameWorld();
    StaticInitHooks& hooks = staticInitHooks();
    ASSERT_NE(hooks.worldConstantTables, nullptr);
    ASSERT_NE(hooks.entityConstantTables, nullptr);
    resetGameStatics();
    hooks.worldConstantTables();
    EXPECT_TRUE(GameTablesMade());
    EXPECT_EQ(world().tables.triggerObjectGravity, 0);
    hooks.entityConstantTables();
    EXPECT_EQ(world().tables.triggerObjectGravity, 192000);
    EXPECT_EQ(hooks.perLevelTable()->length(), kSavedLevelCount);
    staticInitHooks() = saved;
}

} // namespace
} // namespace kelvra::test
