// The hold action's count of 200 ms steps, and the time effect: who is frozen, when the flash starts and
// the auto-scroll stops, and the level-2 effect modes it leaves.
#include <vector>

#include "game/levels/play/PlayState.h"
#include "game/world/WorldState.h"
#include "game/world/camera/Camera.h"
#include "game/world/camera/CameraState.h"
#include "game/world/features/FeatureTables.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "tests/game/entities/hero/HeroCombatFixture.h"

namespace kelvra::test {
namespace {

// Drives hero states 48 and 51 through the fixture's frame, or through one state body or camera
// call directly, and reads the results back from the entity and the shared world, feature and play
// tables. State 48 gathers frame time in the entity's timer and turns it into counted steps. State
// 51 clears the level effect as it starts, raises the flash flag later and sets a new effect as it
// is left. Those tables outlive a single test, so teardown resets the ones changed here.
constexpr int32_t kKeyAction = 11;
constexpr int32_t kFlagAtHoldTrigger = 25;

class HeroHoldTest : public HeroCombatFixture {
  protected:
    void TearDown() override {
        // The flash test ends with this flag at 1, and a set flag would halt the auto-scroll in
        // whatever runs next.
        playStatics().flashActive = 0;
        FeatureTablesReset();
        HeroCombatFixture::TearDown();
    }
    static int32_t count() { return world().tables.holdActionCount; }
};

TEST_F(HeroHoldTest, AReleaseInTheFirstFrameEndsTheHoldWithNoStep) {
    useMap(combatFloor());
    hold(kKeyAction);
    // The key counts as down before the hero exists, so the release below is seen as a change in
    // its first frame.
    ZRLib::updateKeys();
    cEntity* h = hero(300, kCombatFloorY, 48);
    h->setFlag(kFlagAtHoldTrigger);
    release(kKeyAction);
    frame(h);
    EXPECT_EQ(h->state, 0);
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(h->hasFlag(kFlagNotHit));
}

TEST_F(HeroHoldTest, EachFrameAddsAtMostOneStepAndKeepsTheRest) {
    useMap(combatFloor());
    hold(kKeyAction);
    cEntity* h = hero(300, kCombatFloorY, 48);
    h->setFlag(kFlagAtHoldTrigger);
    frame(h);
    EXPECT_EQ(h->player->m_animation, 173);
    EXPECT_TRUE(h->hasFlag(kFlagNotHit));
    ASSERT_EQ(h->timer, 40) << "the first frame's 40 ms";
    // The timer starts at 40: 40 + 250 = 290 gives one step and leaves 90. The 500 ms row reaches
    // 590, yet takes one step and keeps 390, so the 10 ms row steps again: 400 - 200 = 200.
    const struct {
        int32_t delta, count, timer;
    } kFrames[] = {{250, 1, 90}, {160, 2, 50}, {40, 2, 90}, {500, 3, 390}, {10, 4, 200}};
    for (const auto& f : kFrames) {
        SCOPED_TRACE(f.delta);
        zrlib().frameDelta = f.delta;
        // Calling the body directly makes the delta set above the only time added.
        HeroState48Body(h);
        EXPECT_EQ(count(), f.count);
        EXPECT_EQ(h->timer, f.timer);
    }
    // The bound of 5 keeps a start animation that never ends from hanging the test.
    for (int32_t n = 0; n < 5 && h->player->m_animation == 173; ++n)
        frame(h);
    EXPECT_EQ(h->player->m_animation, 175) << "the hold loops once the start is over";
    EXPECT_EQ(h->state, 48);
    // The action key is still down, so only the missing flag can end the hold.
    h->clearFlag(kFlagAtHoldTrigger);
    frame(h);
    EXPECT_EQ(h->state, 0) << "away from the trigger";
    EXPECT_EQ(h->speed, kHeroWalk);
}

TEST_F(HeroHoldTest, TheTimeEffectFreezesOnlyTheCreaturesInsideTheViewAsItStarts) {
    useMap(combatFloor());
    // Non-zero values, so that the zeros checked at the end prove the start cleared them.
    features().levelEffectMode = 4;
    features().levelEffectFlags = 9;
    cEntity* h = hero(300, kCombatFloorY, 51);
    // The pairs sit on the view's edges: x 639 is in and 640 out, y 479 in and 480 out, y 1 in and
    // 0 out. Types 8 and 90 stay free even inside, and type 26 freezes only with firstUpdate 0.
    const struct {
        int32_t type, x, y, firstUpdate;
        bool frozen;
    } kCases[] = {{40, 200, 300, 0, true},  {41, 639, 300, 0, true}, {42, 640, 300, 0, false},
                  {9, 100, 1, 0, true},     {9, 100, 0, 0, false},   {26, 400, 300, 0, true},
                  {26, 410, 300, 1, false}, {8, 420, 300, 0, false}, {90, 430, 300, 0, false},
                  {40, 700, 300, 0, false}, {42, 500, 479, 0, true}, {42, 500, 480, 0, false}};
    std::vector<cEntity*> foes;
    for (const auto& c : kCases) {
        foes.push_back(foe(int32_t(foes.size()) + 1, c.type, c.x, c.y));
        foes.back()->firstUpdate = int8_t(c.firstUpdate);
    }
    frame(h);
    // Same type as the first case and well inside the view, so only its late arrival can spare it.
    cEntity* late = foe(40, 40, 250, 300);
    frame(h);
    for (size_t i = 0; i < foes.size(); ++i) {
        SCOPED_TRACE(testing::Message()
                     << "type " << kCases[i].type << " at " << kCases[i].x << "," << kCases[i].y);
        EXPECT_EQ(foes[i]->hasFlag(kFlagFrozen), kCases[i].frozen);
    }
    EXPECT_FALSE(late->hasFlag(kFlagFrozen)) << "arrived after the start";
    EXPECT_EQ(features().levelEffectMode, 0);
    EXPECT_EQ(features().levelEffectFlags, 0);
}

// Once 173 is over, 175 counts down 100 ms, here in 50 ms frames: the flash starts below 0, not at 0.
TEST_F(HeroHoldTest, TheFlashStartsOnceTheHoldHasRunOverAHundredMillisecondsAndHaltsTheScroll) {
    useMap(combatFloor());
    cEntity* h = hero(300, kCombatFloorY, 51);
    for (int32_t n = 0; n < 5 && h->player->m_animation != 175; ++n)
        frame(h, 40);
    ASSERT_EQ(h->player->m_animation, 175);
    // The countdown is still whole here, so the 50 ms frames leave 50, 0 and -50.
    ASSERT_EQ((*h->params)[0], 100);
    std::vector<int32_t> flash, anims;
    for (int32_t n = 0; n < 4; ++n) {
        frame(h, 50);
        anims.push_back(h->player->m_animation);
        flash.push_back(playStatics().flashActive);
    }
    EXPECT_EQ(anims, (std::vector<int32_t>{175, 175, 172, 172}));
    EXPECT_EQ(flash, (std::vector<int32_t>{0, 0, 1, 1})) << "not at 0 ms left, at -50";
    EXPECT_EQ(world().tables.hitImpact, 8);
    // Still 3000 after the fourth frame, so 172 does not count this value down.
    EXPECT_EQ((*h->params)[0], 3000);
    EXPECT_EQ(h->state, 51) << "172 loops until another state is asked for";

    CameraState& c = camera();
    // A scrolling mode with a non-zero speed, without which an unmoved cameraY would prove
    // nothing.
    c.cameraMode = 3;
    c.scrollSpeed = 25600;
    c.cameraY = 96 << 8;
    CameraModeUpdate();
    EXPECT_EQ(c.cameraY, 96 << 8) << "the auto-scroll halts while the flash flag is set";
}

TEST_F(HeroHoldTest, LeavingTheTimeEffectInLevelTwoSetsItsEffectMode) {
    // The switch picks between two effects in level 2. The last row has it on in level 3, where it
    // must change nothing.
    const struct {
        int32_t level;
        int8_t levelTwoSwitch;
        int32_t mode, flags;
    } kCases[] = {{2, 0, 1, 30}, {2, 1, 2, 106}, {3, 1, 0, 0}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " switch " << int(c.levelTwoSwitch));
        useMap(combatFloor());
        levels().play.currentLevel = c.level;
        world().tables.levelTwoSwitch = c.levelTwoSwitch;
        features().overlayTick = 5;
        features().overlayTimeAccumulator = 7;
        cEntity* h = hero(300, kCombatFloorY, 51);
        // This frame enters 51, which zeroes mode and flags; the values checked below therefore
        // come from the leave step.
        frame(h);
        h->requestState(0);
        EntityApplyStateChange(h);
        EXPECT_EQ(features().levelEffectMode, c.mode);
        EXPECT_EQ(features().levelEffectFlags, c.flags);
        // Level 3 keeps the seeded 5, so the overlay restarts only along with a new effect.
        EXPECT_EQ(features().overlayTick, c.level == 2 ? 0 : 5);
        EXPECT_FALSE(h->hasFlag(kFlagNotHit));
    }
}

} // namespace
} // namespace kelvra::test
