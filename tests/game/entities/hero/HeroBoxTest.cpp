// The hero's box by state and animation, and its place on the chain point it holds or stands on,
// including a point that is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "game/entities/core/EntityBoxes.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroStatics.h"
#include "tests/game/entities/core/EntityFixture.h"
#include "tests/game/world/objects/ObjectsFixture.h"

namespace kelvra::test {
namespace {

// Box frames 0..3 of distinct sizes (frame 0 10x20, 1 12x30, 2 14x16, 3 8x24), then filler frames;
// animation i shows frame i. Frame 60 reaches 10 pixels left of the anchor and 40 right (wider than
// frame 1 both ways), frame 61 is 4 pixels wide from x 4 (inside frame 1).
constexpr int32_t kWideAnim = 60, kNarrowAnim = 61;

// Distinct sizes make the chosen frame readable from the resulting box alone. The rectangles are
// built first, then two of them are shifted sideways through their fmodules.
tools::SpriteSource boxSprite() {
    std::vector<tools::RectangleFrame> frames(62);
    const int32_t sizes[4][2] = {{10, 20}, {12, 30}, {14, 16}, {8, 24}};
    for (int32_t i = 0; i < 4; ++i) {
        frames[i].width = sizes[i][0];
        frames[i].height = sizes[i][1];
    }
    frames[kWideAnim].width = 50;
    frames[kWideAnim].height = 6;
    frames[kNarrowAnim].width = 4;
    frames[kNarrowAnim].height = 5;
    tools::SpriteSource s = tools::rectangleSprite(frames);
    s.fmodules[size_t(s.frames[kWideAnim].first)].x = -10;
    s.fmodules[size_t(s.frames[kNarrowAnim].first)].x = 4;
    // The flags are fitted to the sprite's data, so this has to come after the offsets -10 and 4
    // are written.
    s.flags |= tools::fitSpriteFlags(s);
    return s;
}

class HeroBoxTest : public EntityFixture {
  protected:
    // The sprite must be loaded before the hero is given it, since the box is taken from its
    // frames.
    void SetUp() override {
        EntityFixture::SetUp();
        sprite = loadSprite(boxSprite());
        hero = makeHero(200, 100);
        giveSprite(hero, 0);
    }
    // Answers left, top, right and bottom in pixels. HeroRect leaves its result in an array shared
    // through the entity constants, so the values are copied out before another call can overwrite
    // them.
    std::array<int32_t, 4> box() {
        HeroRect(hero);
        const IntArray& r = *entityConstants().sharedRect;
        return {r[0], r[1], r[2], r[3]};
    }
    cEntity* hero = nullptr;
};

// Frame 1 is the default. States 7 and 9 take frame 0 while vy is below zero, so vy 0 is already
// back to frame 1. In state 19 the shown frame counts, cut sideways to frame 1: 190 to 240 becomes
// 200 to 212, while its height 6 stays and gives the bottom 106.
TEST_F(HeroBoxTest, TheBoxFrameFollowsTheStateTheAnimationAndTheJumpsDirection) {
    struct Case {
        const char* what;
        int32_t state, anim, vy;
        std::array<int32_t, 4> box;
    } cases[] = {
        {"standing", 0, 0, 0, {200, 100, 212, 130}},
        {"7 rising", 7, 0, -1, {200, 100, 210, 120}},
        {"7 at the top", 7, 0, 0, {200, 100, 212, 130}},
        {"9 rising", 9, 0, -300, {200, 100, 210, 120}},
        {"9 falling", 9, 0, 300, {200, 100, 212, 130}},
        {"10 rising is no jump", 10, 0, -300, {200, 100, 212, 130}},
        {"crouching", 17, 0, 0, {200, 100, 214, 116}},
        {"animation 46", 0, 46, 0, {200, 100, 214, 116}},
        {"animation 53", 5, 53, 0, {200, 100, 214, 116}},
        {"beam 41", 41, 0, 0, {200, 100, 208, 124}},
        {"beam 46 wins over animation 47", 46, 47, 0, {200, 100, 208, 124}},
        {"caught", 47, 0, 0, {0, 0, 0, 0}},
        {"19: a wide frame is cut to frame 1's sides", 19, kWideAnim, 0, {200, 100, 212, 106}},
        {"19: a narrow frame keeps its own", 19, kNarrowAnim, 0, {204, 100, 208, 105}},
        {"19 in a low animation uses frame 2", 19, 49, 0, {200, 100, 214, 116}},
    };
    for (const Case& c : cases) {
        hero->state = c.state;
        hero->vy = c.vy;
        hero->player->m_animation = c.anim;
        EXPECT_EQ(box(), c.box) << c.what;
    }
}

// Mirroring reflects the box about the anchor x 200, so 200 to 212 becomes 188 to 200 and the
// vertical sides stay.
TEST_F(HeroBoxTest, AMirroredHeroMirrorsTheBox) {
    hero->player->m_flipFlags = 1;
    EXPECT_EQ(box(), (std::array<int32_t, 4>{188, 100, 200, 130}));
    // The cut is mirrored too: the wide frame spans 160 to 210 after the flip and is limited to
    // the mirrored frame 1, 188 to 200.
    hero->state = 19;
    hero->player->m_animation = kWideAnim;
    EXPECT_EQ(box(), (std::array<int32_t, 4>{188, 100, 200, 106}));
}

class HeroFollowTest : public ObjectsFixture {
  protected:
    // The hero starts at (5, 7), far from the object, so a move to a point cannot be missed.
    void SetUp() override {
        ObjectsFixture::SetUp();
        // An object in the second column of cells, so the cell origin counts.
        object = LevelObjectCreateDefault(0, 1100, 300, 4, 16);
        ASSERT_GE(object, 0);
        // The point indices are kept from before any point is freed, because the tests go on using
        // them after the chain has lost those points.
        links = chain(object);
        hero = makeHero();
        hero->x = 5 << 8;
        hero->y = 7 << 8;
    }
    void TearDown() override {
        HeroStaticsReset();
        ObjectsFixture::TearDown();
    }
    // Follows and answers what was printed.
    std::string follow() {
        testing::internal::CaptureStdout();
        HeroFollowHeldPoint(hero);
        return testing::internal::GetCapturedStdout();
    }
    int32_t object = -1;
    std::vector<int32_t> links;
    cEntity* hero = nullptr;
};

// A point's coordinates are relative to its object's cell, so the expected place is the cell
// origin times 256 plus the point's 24.8 value. Standing on the object takes off 2 << 8, or 512,
// from y.
TEST_F(HeroFollowTest, TheHeroGoesToThePointAndStandsTwoPixelsAboveItOnAnObject) {
    const int32_t p = links[2];
    const int32_t x = LevelObjectCellOriginX(word(object, lobj::kGridCell)) * 256 + pt(p, cpt::kX);
    const int32_t y = LevelObjectCellOriginY(word(object, lobj::kGridCell)) * 256 + pt(p, cpt::kY);
    // Guards the test itself: in the first column the origin's x would add nothing, and leaving it
    // out would go unnoticed.
    ASSERT_GT(x, 1024 << 8);
    for (int8_t on : {0, 1}) {
        hero->x = 5 << 8;
        hero->y = 7 << 8;
        hero->heldSegment = p;
        hero->onLevelObject = on;
        EXPECT_EQ(follow(), "");
        // The old position must move into prevX and prevY before the new one is written.
        EXPECT_EQ(hero->prevX, 5 << 8);
        EXPECT_EQ(hero->prevY, 7 << 8);
        EXPECT_EQ(hero->x, x);
        EXPECT_EQ(hero->y, on ? y - (2 << 8) : y) << int(on);
        EXPECT_EQ(hero->onLevelObject, on);
    }
}

// A lost point leaves the hero where it is and clears onLevelObject. That cleared flag is what
// keeps the second call quiet, since -1 off an object is a normal state and not an error.
TEST_F(HeroFollowTest, APointThatIsGoneTakesTheHeroOffTheObjectWithOneDiagnostic) {
    struct Case {
        const char* what;
        int8_t onObject;
        bool freed; // else heldSegment -1
        bool reported;
    } cases[] = {
        {"-1 on an object", 1, false, true},
        {"a freed point on an object", 1, true, true},
        {"-1 off an object: nothing held", 0, false, false},
    };
    for (const Case& c : cases) {
        hero->x = hero->prevX = 5 << 8;
        hero->y = hero->prevY = 7 << 8;
        hero->onLevelObject = c.onObject;
        hero->heldSegment = -1;
        if (c.freed) {
            hero->heldSegment = links[1];
            // The freed index is still a valid number, so a test for -1 alone would not notice
            // that the point is gone.
            ChainPointFree(links[1]);
        }
        const std::string printed = follow();
        EXPECT_EQ(printed.empty(), !c.reported) << c.what << ": " << printed;
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), c.reported ? 1 : 0) << c.what;
        EXPECT_EQ(hero->onLevelObject, 0) << c.what;
        EXPECT_EQ(hero->x, 5 << 8) << c.what;
        EXPECT_EQ(hero->y, 7 << 8) << c.what;
        // Once off the object, the next frame is quiet.
        EXPECT_EQ(follow(), "") << c.what;
    }
    // Freed before its predecessor: the predecessor's free-list link names it again.
    hero->heldSegment = links[3];
    hero->onLevelObject = 1;
    ChainPointFree(links[3]);
    ChainPointFree(links[2]);
    // Freeing 3 and then 2 makes this link look like an intact chain. Checking just that a
    // neighbour names the held point would accept it, yet the hero must still be taken off.
    ASSERT_EQ(pt(links[2], cpt::kNext), links[3]);
    testing::internal::CaptureStdout();
    // The query has a side effect: besides answering false it prints the diagnostic and clears
    // onLevelObject.
    EXPECT_FALSE(HeroOnLevelObject(hero));
    EXPECT_NE(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(hero->onLevelObject, 0);
    // The chain's first point freed: its owner no longer starts with it.
    hero->heldSegment = links[0];
    // The flag has to be set again because the previous query cleared it.
    hero->onLevelObject = 1;
    ChainPointFree(links[0]);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(HeroOnLevelObject(hero));
    EXPECT_NE(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(hero->onLevelObject, 0);
}

} // namespace
} // namespace kelvra::test
