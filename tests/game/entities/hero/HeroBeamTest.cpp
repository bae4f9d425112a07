// The hero on beams drawn as text art, through the hero's own frame and the tile collision: the walk to
// a beam's end, the drop through it, the rise to the beam above, the end animations and the jump off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/entities/core/EntityConstants.h"
#include "tests/game/entities/hero/HeroChainFixture.h"

namespace kelvra::test {
namespace {

// 40 x 20 cells of 32 px. A beam (code 67) in columns 5 to 9 of row 12, another in columns 6 to 8 of
// row 8 above it, a one-cell beam at column 20 of row 12, and ground on rows 18 and 19.
std::vector<std::string> beamMap() {
    std::vector<std::string> rows(20, std::string(40, '.'));
    rows[12].replace(5, 5, "CCCCC");
    rows[8].replace(6, 3, "CCC");
    rows[12][20] = 'C';
    rows[18] = rows[19] = std::string(40, 'S');
    return rows;
}
constexpr int32_t kBeamY = 12 * 32 - 1; // the feet one pixel above the beam row
constexpr int32_t kBeamLeft = 5 * 32, kBeamRight = 10 * 32;

class HeroBeamTest : public HeroChainFixture {};

TEST_F(HeroBeamTest, ItWalksToTheEndStopsThereAndStandsWithTheOpenSidesAnimation) {
    useMap(beamMap());
    cEntity* h = heroAt(224, kBeamY, 41, 0);
    frame(h);
    EXPECT_EQ(anim(h), 125) << "in the middle";
    EXPECT_FALSE(h->hasFlag(kFlagSolid));
    hold(4);
    hold(3); // both held: it walks right
    frame(h);
    frame(h);
    ASSERT_EQ(h->state, 42);
    EXPECT_EQ(anim(h), 126);
    EXPECT_EQ(h->vx, entityConstants().beamWalkSpeed);
    int32_t lastX = h->x;
    int32_t steps = 0;
    for (int i = 0; i < 60; ++i) {
        frame(h);
        if (h->x != lastX) ++steps;
        lastX = h->x;
    }
    EXPECT_EQ(h->state, 42) << "stopped at the end, still walking";
    EXPECT_EQ(h->vx, 0);
    EXPECT_GT(steps, 5);
    EXPECT_LE(h->boxRight + 1, kBeamRight + 6) << "the feet stop at the beam's end";
    EXPECT_GE(h->boxRight + 1, kBeamRight);
    EXPECT_EQ(px(h->y), kBeamY) << "no fall";
    releaseAll();
    frame(h);
    frame(h);
    EXPECT_EQ(h->state, 41);
    EXPECT_EQ(anim(h), 127) << "the right end is open";
}

TEST_F(HeroBeamTest, TheEndAnimationsAndTheJumpOffOnlyWhereTheBeamEnds) {
    useMap(beamMap());
    // A one-cell beam under a hero wider than the cell: both sides open, the right-end test comes first.
    registerHero([](cEntity* e, int32_t, int32_t message) { HeroStateDispatcher(e, message); },
                 heroBoxOf<20, kHeight>);
    cEntity* h = heroAt(20 * 32 + 16, kBeamY, 41, 0);
    frame(h);
    EXPECT_EQ(anim(h), 127);
    registerHero([](cEntity* e, int32_t, int32_t message) { HeroStateDispatcher(e, message); },
                 heroBoxOf<kHalfWidth, kHeight>);
    // The left end: up-left jumps off to the left; in the middle it does nothing.
    h = heroAt(224, kBeamY, 41, 0);
    frame(h);
    press(7);
    frame(h);
    EXPECT_EQ(h->state, 41) << "a beam cell on the left: no jump";
    releaseAll();
    h = heroAt(kBeamLeft + 10, kBeamY, 41, 0);
    frame(h);
    EXPECT_EQ(anim(h), 128) << "the left end is open";
    press(7);
    frame(h);
    frame(h);
    EXPECT_EQ(h->prevState, 41);
    EXPECT_EQ(h->facing, 1);
    EXPECT_TRUE(h->state == 7 || h->prevState == 7) << h->state;
    EXPECT_TRUE(h->hasFlag(kFlagSolid)) << "the leave gives flag 4 back";
}

TEST_F(HeroBeamTest, DownDropsTwoTilesAndAHundredThirtyOnePixelsAtOnceThenFalls) {
    useMap(beamMap());
    cEntity* h = heroAt(224, kBeamY, 41, 0);
    frame(h);
    const int32_t y0 = h->y;
    press(2);
    stepFrame(40);
    ZRLib::updateKeys();
    HeroUpdate(h);
    EXPECT_EQ(h->y - y0, (2 * 32 + 131) << 8) << "195 px with 32-pixel tiles";
    EXPECT_EQ(h->prevY, h->y);
    EXPECT_EQ(h->state, 10);
    EXPECT_EQ(anim(h), 29);
}

TEST_F(HeroBeamTest, UpRisesToTheBeamAboveAndStandsOnIt) {
    useMap(beamMap());
    cEntity* h = heroAt(224, kBeamY, 41, 0);
    frame(h);
    press(1);
    frame(h);
    frame(h);
    ASSERT_EQ(h->state, 46);
    releaseAll();
    bool rose = false;
    for (int i = 0; i < 30 && h->state == 46; ++i) {
        frame(h);
        if (h->vy == -entityConstants().beamRiseSpeed) rose = true;
    }
    EXPECT_TRUE(rose) << "480 px/s up once the reach is over";
    frame(h);
    EXPECT_EQ(h->state, 41);
    EXPECT_EQ(px(h->y), 8 * 32 - 1) << "on the beam above";
    // Without a beam above, up climbs off the beam (43), then the stand.
    h = heroAt(kBeamLeft + 20, kBeamY, 41, 0);
    frame(h);
    press(1);
    frame(h);
    frame(h);
    EXPECT_EQ(h->state, 43);
    frame(h);
    frame(h);
    EXPECT_EQ(h->prevState, 43);
    EXPECT_TRUE(h->hasFlag(kFlagOnGround));
}

} // namespace
} // namespace kelvra::test
