#include "game/world/paint/LevelObjectPaint.h"

#include "game/levels/LevelsState.h"
#include "tests/game/world/objects/ObjectsFixture.h"
#include "tests/game/world/paint/PaintSupport.h"

namespace kelvra::test {

namespace {

const std::vector<uint32_t> kFrameColours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00,
                                             0x00FFFF, 0xFFFFFF, 0x808000};
constexpr int32_t kSide = 6;

class LevelObjectPaintTest : public ObjectsFixture {
  protected:
    void SetUp() override {
        ObjectsFixture::SetUp();
        canvas = std::make_unique<Canvas>(640, 480);
    }
    void TearDown() override {
        canvas.reset();
        ObjectsFixture::TearDown();
    }
    // The frame whose colour covers the square drawn at the point, read clear of the chain's lines; -1
    // for none.
    int32_t frameAt(int32_t object, int32_t p) const {
        const int32_t c = canvas->at(mapX(object, p) + 4, mapY(object, p) + 2);
        for (size_t i = 0; i < kFrameColours.size(); ++i)
            if (c == Canvas::shown(static_cast<int32_t>(kFrameColours[i]))) return static_cast<int32_t>(i);
        return -1;
    }
    std::vector<int32_t> framesOf(int32_t object) const {
        std::vector<int32_t> out;
        for (int32_t p : chain(object))
            out.push_back(frameAt(object, p));
        return out;
    }
    std::unique_ptr<Canvas> canvas;
};

TEST_F(LevelObjectPaintTest, LinksShowFramesOneToMMinusOneAfterFrameZeroAndACutPieceGoesOn) {
    // Style 0's links are slot 6, which cycles five frames whatever its frame count.
    setLevelSprite(6, squareSprite(kFrameColours, kSide));
    const int32_t whole = LevelObjectCreate(0, 100, 40, 8, 8, 0, 0, 5, -1, 0);
    const int32_t piece = LevelObjectCreate(0, 300, 40, 4, 8, 0, -3, 5, -1, 0);
    LevelObjectsDrawVisible(0, 0);
    EXPECT_EQ(framesOf(whole), (std::vector<int32_t>{0, 1, 2, 3, 4, 1, 2, 3}));
    EXPECT_EQ(framesOf(piece), (std::vector<int32_t>{3, 4, 1, 2}));
    // The segments are still drawn in levels 4 and 5, the links are not.
    for (int32_t level : {4, 5}) {
        canvas->clear();
        levels().play.currentLevel = level;
        LevelObjectsDrawVisible(0, 0);
        EXPECT_EQ(framesOf(whole), std::vector<int32_t>(8, -1)) << level;
        EXPECT_EQ(canvas->at(mapX(whole, chain(whole)[0]), mapY(whole, chain(whole)[0]) + 4),
                  Canvas::shown(0xAF9562))
            << "centre line, level " << level;
    }
}

TEST_F(LevelObjectPaintTest, ObjectsAreFoundAroundTheViewCentreAndDrawnAgainstTheirCell) {
    setLevelSprite(6, squareSprite(kFrameColours, kSide));
    const int32_t far = LevelObjectCreate(0, 2200, 1500, 3, 8, 0, 0, 5, -1, 0);
    LevelObjectsDrawVisible(0, 0);
    EXPECT_EQ(levelObjectState().levelObjectListCount, 0);
    // With the view over it, it is drawn at its map position minus the view.
    LevelObjectsDrawVisible(2000, 1300);
    EXPECT_EQ(levelObjectState().levelObjectListCount, 1);
    EXPECT_EQ(canvas->at(mapX(far, chain(far)[1]) - 2000 + 4, mapY(far, chain(far)[1]) - 1300 + 2),
              Canvas::shown(0x00FF00));
}

TEST_F(LevelObjectPaintTest, ABlinkingPieceInItsOffPhaseDrawsNothing) {
    setLevelSprite(6, squareSprite(kFrameColours, kSide));
    const int32_t o = LevelObjectCreate(9, 100, 40, 3, 8, 0, 0, 5, -1, 0);
    objects()[o + lobj::kParamA] = 1;
    LevelObjectsDrawVisible(0, 0);
    EXPECT_EQ(canvas->count(0), 640 * 480);
    objects()[o + lobj::kParamA] = 0;
    LevelObjectsDrawVisible(0, 0);
    EXPECT_LT(canvas->count(0), 640 * 480);
}

TEST_F(LevelObjectPaintTest, TimedChainsShowTheAnchorAnimationOfTheirPhase) {
    // Slot 35: animation 0 (2 aframes, frames 0-1), 1 (4 aframes, frames 1-4), 2, 3 (2 aframes, 3-4).
    setLevelSprite(35, squareSprite(kFrameColours, kSide, {2, 4, 1, 2}));
    struct Case {
        const char* what;
        int32_t paramC, paramA, timer, frameCount;
        int32_t frame;
    };
    const Case cases[] = {
        {"down: animation 2", lobj::kTimedDown, 10, 0, 0, 2},
        {"coming down, just started", lobj::kTimedComingDown, 10, 800, 0, 1},
        {"coming down, 500 ms on", lobj::kTimedComingDown, 10, 300, 0, 3},
        {"coming down, long after: last frame", lobj::kTimedComingDown, 10, -5000, 0, 4},
        {"pulled up with length left: animation 3 by frames", lobj::kTimedUp, 0, 0, 2, 4},
    };
    for (const Case& c : cases) {
        canvas->clear();
        LevelObjectsDestroyAll();
        const int32_t o = LevelObjectCreate(0, 100, 40, 4, 8, c.paramA, 0, 5, -1, 0);
        objects()[o + lobj::kParamC] = static_cast<int16_t>(c.paramC);
        objects()[o + lobj::kTimer] = static_cast<int16_t>(c.timer);
        zrlib().frameCount = c.frameCount;
        if (c.paramC == lobj::kTimedUp) pt(chain(o)[1], cpt::kSegmentLength) = 256; // not fully out
        LevelObjectsDrawVisible(0, 0);
        EXPECT_EQ(frameAt(o, chain(o)[0]), c.frame) << c.what;
    }
    // Fully retracted: animation 0.
    canvas->clear();
    LevelObjectsDestroyAll();
    const int32_t o = LevelObjectCreate(0, 100, 40, 1, 8, 0, 0, lobj::kTimedUp, -1, 0);
    zrlib().frameCount = 2;
    LevelObjectsDrawVisible(0, 0);
    EXPECT_EQ(frameAt(o, chain(o)[0]), 1);
}

TEST_F(LevelObjectPaintTest, TheSaggingChainsFramesClimbTowardTheHeldPoint) {
    setLevelSprite(16, squareSprite({0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00}, kSide));
    const int32_t o = LevelObjectCreate(5, 100, 200, 9, 16, 0, 0, 5, -1, 0);
    cEntity* hero = makeHero();
    LevelObjectsDrawVisible(0, 0);
    EXPECT_EQ(framesOf(o), std::vector<int32_t>(9, 0)) << "not held: frame 0 everywhere";

    // Held at the fourth point (k 3, n 5) with four frames: up by one to the held point, then down by
    // 3/5 of a frame per point from frame 3; the held point, first of the second run, is painted last
    // with the frame before it (3 - 1).
    hero->onLevelObject = 1;
    hero->heldSegment = chain(o)[3];
    canvas->clear();
    LevelObjectsDrawVisible(0, 0);
    EXPECT_EQ(framesOf(o), (std::vector<int32_t>{0, 1, 2, 2, 2, 2, 1, 1, 0}));

    // Held at the last point (n 0): the frame step after it divides by n, which gives a step of 0, and
    // nothing fails.
    hero->heldSegment = chain(o)[8];
    canvas->clear();
    LevelObjectsDrawVisible(0, 0);
    EXPECT_EQ(framesOf(o)[8], 0);
    hero->heldSegment = chain(o)[0];
    canvas->clear();
    LevelObjectsDrawVisible(0, 0);
    EXPECT_EQ(framesOf(o)[0], 0);
}

TEST_F(LevelObjectPaintTest, HooksGetTheirEndFrameAndARingOnlyWithinGrabbingDistance) {
    setLevelSprite(18, squareSprite(kFrameColours, kSide));
    const int32_t ring = Canvas::shown(0x00F3FF);
    cEntity* hero = makeHero();
    const int32_t o = LevelObjectCreate(7, 100, 40, 3, 8, 0, 0, 5, -1, 0);
    objects()[o + lobj::kAttachPoint] = 1; // look 1: style 2, end frame 1
    const int32_t last = chain(o).back();
    const int32_t sx = mapX(o, last), sy = mapY(o, last);
    struct Case {
        const char* what;
        int32_t distance, state, frameCount, radius; // radius 0: no ring
    };
    const Case cases[] = {
        {"400 away", 400, 0, 0, 8}, {"340 away, frame 6", 340, 0, 6, 5}, {"480 away", 480, 0, 2, 7},
        {"339 away", 339, 0, 0, 0}, {"481 away", 481, 0, 0, 0},          {"pulling", 400, 45, 0, 0},
    };
    for (const Case& c : cases) {
        canvas->clear();
        hero->x = (sx + c.distance) << 8;
        hero->y = sy << 8;
        hero->state = c.state;
        zrlib().frameCount = c.frameCount;
        LevelObjectsDrawVisible(0, 0);
        EXPECT_EQ(canvas->at(sx + 4, sy + 2), Canvas::shown(0x00FF00)) << c.what << ": end frame 1";
        const bool shows = canvas->at(sx - 8, sy) == ring || canvas->at(sx - 5, sy) == ring ||
                           canvas->at(sx - 7, sy) == ring;
        EXPECT_EQ(shows, c.radius != 0) << c.what;
        if (c.radius) {
            EXPECT_EQ(canvas->at(sx - c.radius, sy), ring) << c.what;
        }
    }
    // A look the table does not hold: style 0's lines, no end frame and no ring.
    objects()[o + lobj::kAttachPoint] = 7;
    hero->x = (sx + 400) << 8;
    hero->state = 0;
    canvas->clear();
    LevelObjectsDrawVisible(0, 0);
    EXPECT_NE(canvas->at(sx + 4, sy + 2), Canvas::shown(0x00FF00));
    EXPECT_NE(canvas->at(sx - 8, sy), ring);
    EXPECT_EQ(canvas->at(sx, mapY(o, chain(o)[0]) + 4), Canvas::shown(0xAF9562)) << "style 0 centre";
}

} // namespace

} // namespace kelvra::test
