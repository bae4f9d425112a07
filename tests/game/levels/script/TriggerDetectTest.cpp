// The play-mode-0 trigger pass: the swept test along the hero's move, the touch counters (held at 127),
// the kinds that act without other subsystems, and the falling and sinking platforms' timelines.
#include "game/levels/script/TriggerDetect.h"
#include "game/entities/core/Entity.h"
#include "game/levels/script/WorldAnims.h"
#include "tests/game/levels/loading/LevelLoadFixture.h"

namespace kelvra::test {
namespace {

Bytes trig(int id, int x, int y, int w, int h, int kind, int param, int extra = 0) {
    return record({{31}, {id}, {x}, {y}, {w}, {h}, {kind}, {param}, {extra}});
}

class TriggerDetectTest : public LevelLoadFixture {
  protected:
    void SetUp() override {
        LevelLoadFixture::SetUp();
        TriggerRunReset();
        installMap(std::vector<std::string>(40, std::string(80, '.')));
        hero = entityWithBox(0, 0, 0, 20, 20);
        hero->triggerIndex = -1;
        entityTable().hero = hero;
    }
    void TearDown() override {
        TriggerRunReset();
        LevelLoadFixture::TearDown();
    }
    void load(const Bytes& entry) {
        servePack("/triggers", {{1, entry}});
        ASSERT_TRUE(LevelTriggersLoad());
    }
    // The hero moved from pixel (fromX, y) to (toX, y), its 20 x 20 box standing on its point.
    void moveHero(int32_t fromX, int32_t toX, int32_t y) {
        hero->prevX = fromX * 256;
        hero->prevY = y * 256;
        hero->x = toX * 256;
        hero->y = y * 256;
        hero->boxLeft = toX;
        hero->boxTop = y - 20;
        hero->boxRight = toX + 20;
        hero->boxBottom = y;
    }
    static int count(int entry) { return (*levelLoad().triggers.triggerTouchCount)[10 * entry]; }
    static int16_t word(int entry, int w) { return (*levelLoad().triggers.triggerTable)[10 * entry + w]; }

    cEntity* hero = nullptr;
};

TEST_F(TriggerDetectTest, AFastMoveIsSweptInStepsOfTheBoxWidth) {
    // A 2-pixel trigger between the old and the new position, and one the box never reaches.
    load(join({trig(1, 150, 0, 2, 200, 19, 0), trig(2, 230, 0, 2, 200, 19, 0)}));
    moveHero(100, 200, 100);
    TriggersFindTouched();
    EXPECT_EQ(count(0), 1) << "touched at one of the steps between";
    EXPECT_EQ(count(1), 0);
    EXPECT_EQ(hero->x, 200 * 256) << "the hero ends at its new whole-pixel position";
    EXPECT_EQ(hero->boxLeft, 200);
}

TEST_F(TriggerDetectTest, CountsRiseWhileInContactThenGoNegativeThenZero) {
    load(join({trig(1, 100, 80, 40, 40, 19, 0), trig(2, 100, 80, 40, 40, 18, 0)}));
    std::vector<int> counts;
    for (int frame = 0; frame < 300; ++frame) {
        moveHero(110, 110, 100);
        TriggersFindTouched();
        counts.push_back(count(0));
    }
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 2);
    EXPECT_EQ(counts[126], 127);
    EXPECT_EQ(counts[255], 127) << "held at the top, never wrapped back to a first touch";
    EXPECT_EQ(counts[299], 127);
    EXPECT_EQ(word(1, 7), 0) << "the one-shot was used up by its first touch";

    // Leaving: negated in the first pass that lists it without contact, then 0.
    moveHero(160, 160, 100);
    TriggersFindTouched();
    EXPECT_EQ(count(0), -127);
    moveHero(160, 160, 100);
    TriggersFindTouched();
    EXPECT_EQ(count(0), 0);
}

TEST_F(TriggerDetectTest, KindsThatActAlone) {
    struct Case {
        const char* what;
        int kind, param;
        int kindAfter;
    };
    const Case cases[] = {
        {"a barrier stays", 4, 0, 4},
        {"fade and restart", 9, 0, 0},
        {"scroll speed", 12, 50, -12},
        {"mover effect", 13, 7, -13},
        {"follow animation", 15, 3, 15},
        {"one-shot on its first touch", 18, 0, 0},
        {"camera zone stays", 2, 0, 2},
        {"camera bounds are used up", 11, 0, 0},
        {"base animation reset stays", 23, 0, 23},
        {"held camera zone stays", 26, 0, 26},
        {"kind 19 does nothing", 19, 4, 19},
        {"an unlisted kind does nothing", 27, 4, 27},
    };
    levels().play.heroBaseAnim = 5;
    for (const Case& c : cases) {
        load(trig(1, 100, 80, 40, 40, c.kind, c.param));
        (*levelLoad().triggers.triggerTouchCount)[0] = 1;
        hero->x = 130 * 256;
        LevelTriggerRun(0);
        EXPECT_EQ(word(0, 7), c.kindAfter) << c.what;
    }
    EXPECT_EQ(triggerRun().scrollSpeedTarget, 50 * 25600 / 100);
    EXPECT_EQ(triggerRun().moverEffectLevel, 7);
    EXPECT_EQ(levelLoad().levelStartPending, 1);
    EXPECT_EQ(levels().play.sceneFadeState, 3);
    EXPECT_EQ(levelLoad().hud.followAnimId, 3);
    EXPECT_EQ(levels().play.heroBaseAnim, 0);

    // The barrier pushes the hero out on the side it came from.
    load(trig(1, 100, 80, 40, 40, 4, 0));
    for (auto [fromX, toX] : {std::pair{130, 168}, std::pair{110, 72}}) {
        hero->x = fromX * 256;
        LevelTriggerRun(0);
        EXPECT_EQ(hero->x, toX * 256) << fromX;
    }
}

TEST_F(TriggerDetectTest, AFallingPlatformFallsIsAwayAndComesBack) {
    load(trig(1, 96, 400, 64, 16, 5, -1, -1));
    IntArray& s = *levelLoad().triggers.fallingPlatformStates;
    triggerRun().fallingPlatformSpeed = 256 * 100; // 100 pixels a second
    s[falling::kPhase] = 1;                        // landed on
    zrlib().frameDelta = 40;
    std::vector<int> phaseAt;
    for (int ms = 40; ms <= 4000; ms += 40) {
        FallingPlatformsUpdate();
        if (ms == 1160 || ms == 1200 || ms == 1960 || ms == 2000 || ms == 3960 || ms == 4000)
            phaseAt.push_back(s[falling::kPhase]);
        if (ms == 2000) {
            EXPECT_EQ(word(0, 4), 480) << "fallen 800 ms at 100 pixels a second";
        }
    }
    EXPECT_EQ(phaseAt, (std::vector<int>{1, 2, 2, 3, 3, 4}));
    EXPECT_EQ(word(0, 4), 400) << "back at its home height";
}

TEST_F(TriggerDetectTest, ASinkingPlatformWaitsSinksAndRisesBackToItsRest) {
    load(trig(1, 100, 300, 64, 16, 8, 0));
    ASSERT_EQ(word(0, 8), 300);
    zrlib().frameDelta = 40;
    hero->triggerIndex = 0;
    moveHero(110, 110, 300);
    triggerRun().sinkingPlatformDelay = 1000;
    for (int frame = 0; frame < 25; ++frame)
        TriggerHeroCrossing(0);
    EXPECT_EQ(word(0, 4), 300) << "still for 1000 ms";
    for (int frame = 0; frame < 5; ++frame)
        TriggerHeroCrossing(0);
    EXPECT_EQ(word(0, 4), 310) << "2 pixels a 40 ms frame";
    hero->triggerIndex = -1;
    TriggerHeroCrossing(0);
    EXPECT_EQ(word(0, 4), 308);
    for (int frame = 0; frame < 10; ++frame)
        TriggerHeroCrossing(0);
    EXPECT_EQ(word(0, 4), 300) << "exactly at its rest height";

    // Stepping off sideways leaves the platform.
    hero->triggerIndex = 0;
    moveHero(110, 300, 300);
    TriggerHeroCrossing(0);
    EXPECT_EQ(hero->triggerIndex, -1);
}

} // namespace
} // namespace kelvra::test
