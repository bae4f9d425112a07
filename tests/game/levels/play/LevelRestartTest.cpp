// The section restart of play mode 0 after a checkpoint: the trigger table comes back as the checkpoint
// copied it (kinds used up before it stay used up), the falling platforms rest at home, the entity layer
// is read again (the hero stays at the checkpoint, a living creature is back at its start), the camera
// bounds and the world animations are cleared; and the section start waits for the covering fade; in level 2
// it turns effect mode 2 on.
#include <tuple>

#include "game/entities/core/EntityStates.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/loading/LevelLoaders.h"
#include "game/levels/play/PlayState.h"
#include "game/world/camera/CameraState.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/features/SceneFade.h"
#include "game/world/pickups/Pickups.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "tests/game/levels/loading/LevelLoadFixture.h"

namespace kelvra::test {
namespace {

constexpr int kEntityEntry = 1;
// Entries: 0 a kind-9 trigger used before the checkpoint, 1 a kind-9 trigger used after it, 2 the
// falling platform at y 400.
constexpr int kUsedBefore = 0, kUsedAfter = 10, kPlatform = 20;
constexpr int kPlatformHomeY = 400;

class LevelRestartTest : public LevelLoadFixture {
  protected:
    void SetUp() override {
        LevelLoadFixture::SetUp();
        PlayStaticsReset();
        installMap(std::vector<std::string>(30, std::string(60, '.')));
        ASSERT_TRUE(PickupTableCreate());
        servePack("/entities", {{kEntityEntry, join({record({{7, 1}, {0}, {40}, {300}}),
                                                     record({{26, 1}, {3}, {400}, {320}, {-64}, {3, 1}})})}});
        ASSERT_TRUE(EntityLayerReload());
        TriggerTables& t = levelLoad().triggers;
        t.triggerTable = newShortArray(30);
        t.triggerTableCopy = newShortArray(30);
        for (int n : {kUsedBefore, kUsedAfter})
            (*t.triggerTable)[n + trigger::kKind] = 9;
        (*t.triggerTable)[kPlatform + trigger::kKind] = 5;
        (*t.triggerTable)[kPlatform + trigger::kY] = kPlatformHomeY;
        t.fallingPlatformStates = newIntArray(falling::kInts);
        (*t.fallingPlatformStates)[falling::kEntry] = kPlatform;
        (*t.fallingPlatformStates)[falling::kHomeY] = kPlatformHomeY;
        (*t.fallingPlatformStates)[falling::kFallY] = kPlatformHomeY << 8;
        TriggerTableBackup(); // as the load leaves it
        levelLoad().hud.worldAnimPlayers = newObjectArray(nullptr, 4);
        levelLoad().hud.worldAnimSlots = newIntArray(12);
        (*levelLoad().hud.worldAnimPlayers)[1] = newObject<ZRLibPlayer>();
        // The level's first section start, which meets the entities the load just made.
        levelLoad().sectionReady = 0;
        LevelRestart();
        ASSERT_EQ(levelLoad().sectionReady, 1);
    }
    void TearDown() override {
        PlayStaticsReset();
        LevelLoadFixture::TearDown();
    }
    static int16_t kind(int n) { return (*levelLoad().triggers.triggerTable)[n + trigger::kKind]; }
};

TEST_F(LevelRestartTest, AfterACheckpointTheSectionComesBackAsTheCheckpointLeftIt) {
    TriggerTables& t = levelLoad().triggers;
    cEntity* hero = entityTable().heroEntity;
    cEntity* creature = entityAt(1);
    ASSERT_NE(hero, nullptr);
    ASSERT_EQ(creature->type, 26);

    // Play up to the checkpoint: the first trigger is used up, then the checkpoint copies the table and
    // sets the respawn point.
    (*t.triggerTable)[kUsedBefore + trigger::kKind] = 0;
    TriggerTableBackup();
    CheckpointSet(600, 350, 0);
    // Play on: the second trigger is used up, the platform falls, the creature walks, bounds are set, a
    // world animation shows, slow motion runs; then the hero falls to the checkpoint.
    (*t.triggerTable)[kUsedAfter + trigger::kKind] = 0;
    (*t.triggerTable)[kPlatform + trigger::kY] = kPlatformHomeY + 90;
    (*t.fallingPlatformStates)[falling::kPhase] = 3;
    creature->x = 900 << 8;
    camera().currentCameraBounds = 0;
    camera().cameraBoundsLeft = 1280;
    static_cast<ZRLibPlayer*>((*levelLoad().hud.worldAnimPlayers)[1])->m_animation = 2;
    playStatics().slowMotionDivisor = 2;
    levels().play.hudBannerTimer = 0;
    hero->x = 600 << 8;
    hero->y = 350 << 8;

    LevelRestart();
    EXPECT_EQ(kind(kUsedAfter), 0) << "nothing happens while the section is ready";

    levelLoad().sectionReady = 0;
    LevelRestart();
    EXPECT_EQ(kind(kUsedBefore), 0) << "used up before the checkpoint";
    EXPECT_EQ(kind(kUsedAfter), 9) << "used up after it: back";
    EXPECT_EQ((*t.triggerTable)[kPlatform + trigger::kY], kPlatformHomeY);
    EXPECT_EQ((*t.fallingPlatformStates)[falling::kPhase], 0);
    EXPECT_EQ(entityAt(1), creature);
    EXPECT_EQ(creature->x, 400 << 8) << "the entity layer was read again";
    EXPECT_EQ(hero->x, 600 << 8) << "the hero stays at the checkpoint";
    EXPECT_EQ(camera().currentCameraBounds, -1);
    EXPECT_EQ(camera().cameraBoundsLeft, -1);
    EXPECT_EQ(static_cast<ZRLibPlayer*>((*levelLoad().hud.worldAnimPlayers)[1])->m_animation, -1);
    EXPECT_EQ(playStatics().slowMotionDivisor, 0);
    EXPECT_EQ(levels().play.hudBannerTimer, kBannerStartTime);
    EXPECT_EQ(levelLoad().sectionReady, 1);
}

TEST_F(LevelRestartTest, TheSectionStartWaitsForTheCoveringFadeThenUncovers) {
    PlayState& p = levels().play;
    levelLoad().levelStartPending = 1;
    p.sceneFadeState = kFadeCovering;
    zrlib().frameDelta = 40;
    LevelStartSetup();
    EXPECT_EQ(levelLoad().levelStartPending, 1);
    EXPECT_EQ(p.sceneFadeState, kFadeCovering);

    p.sceneFadeState = kFadeCovered;
    LevelStartSetup();
    EXPECT_EQ(levelLoad().levelStartPending, 0);
    EXPECT_EQ(p.sceneFadeState, kFadeUncovering);
    EXPECT_EQ(p.sceneFadeAlpha, 255);
    EXPECT_EQ(zrlib().frameDelta, 0) << "the frame's later steps see no time";
}

TEST_F(LevelRestartTest, TheSectionStartOfLevel2TurnsItsEffectsOn) {
    for (const auto& [level, mode, flags] : {std::tuple{1, 0, 0}, std::tuple{2, 2, 106}}) {
        LevelEffectsClear();
        levels().play.currentLevel = level;
        levels().play.sceneFadeState = kFadeCovered;
        LevelStartSetup();
        EXPECT_EQ(features().levelEffectMode, mode) << "level " << level;
        EXPECT_EQ(features().levelEffectFlags, flags) << "level " << level;
    }
}

} // namespace
} // namespace kelvra::test
