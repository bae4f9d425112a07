// The hook rope, through the hero's own frame on a map with ground: the throw at nothing and the pull
// back to the state it began in, the rope fastened at an anchor (seven points and the hero's own last),
// the anchor's minimum length and the ledge's reach, the kick of a rope fastened in the air only inside
// its angle window, the throw at a chain point (45) and at the held target (39), and the mends.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "classlib/vm/StaticClass.h"
#include "game/entities/core/EntityConstants.h"
#include "game/world/camera/CameraState.h"
#include "game/world/pool/Anchors.h"
#include "tests/game/entities/hero/HeroChainFixture.h"

namespace kelvra::test {
namespace {

class HeroHookTest : public HeroChainFixture {
  protected:
    void useMap() {
        HeroChainFixture::useMap(groundMap());
        if (HasFatalFailure()) return;
        getStaticClass().screen.gameScreenHeight = 480;
        ASSERT_TRUE(AnchorGridCreate());
    }
    // The hero about to throw from state `from`.
    cEntity* thrower(int32_t from, int32_t x = 200, int32_t facing = 0) {
        cEntity* h = placeHero(x, kGroundY, 20, facing, from);
        heroStatics().actionKeyState = from;
        return h;
    }
    // Frames until the hero is in state s (at most n); the frames taken, -1 never.
    int framesUntil(cEntity* h, int32_t s, int n = 40) {
        for (int i = 1; i <= n; ++i) {
            frame(h);
            if (h->state == s) return i;
        }
        return -1;
    }
};

TEST_F(HeroHookTest, AThrowAtNothingFliesUpTheDiagonalAndComesBackToTheStateItBeganIn) {
    useMap();
    cEntity* h = thrower(0);
    std::vector<std::pair<int32_t, int32_t>> tips;
    for (int i = 0; i < 10 && h->state == 20; ++i) {
        frame(h);
        tips.push_back({h->hangX - 200, (kGroundY - 10) - h->hangY});
    }
    ASSERT_EQ(h->state, 21);
    // 360 px at 2560 px/s: the tip arrives in the fourth 40 ms frame, 255 px right and up.
    ASSERT_GE(tips.size(), 4u);
    EXPECT_EQ(tips[3], std::make_pair(255, 255));
    for (size_t i = 0; i + 1 < 3; ++i) {
        EXPECT_EQ(tips[i].first, tips[i].second) << "on the diagonal";
        EXPECT_LT(tips[i].first, tips[i + 1].first);
    }
    EXPECT_EQ(framesUntil(h, 0), 4) << "pulled back as fast";
    EXPECT_EQ(h->hangActive, 0);
    // Facing left the throw goes up to the left.
    h = thrower(0, 400, 1);
    frame(h);
    EXPECT_LT(h->hangX, 400);
}

TEST_F(HeroHookTest, AtAnAnchorTheRopeIsSevenPointsAndTheHerosOwnLastAndTheHeroHangsOnIt) {
    useMap();
    anchors({{300, 200, 0, 0}});
    cEntity* h = thrower(0);
    const int32_t freePoints = levelObjectState().chainPointFreeCount;
    ASSERT_GT(framesUntil(h, 19), 0);
    const int32_t rope = HeroGripObject(h);
    ASSERT_NE(rope, -1);
    EXPECT_EQ(word(rope, lobj::kKind), 4);
    const std::vector<int32_t> points = chain(rope);
    ASSERT_EQ(points.size(), 8u);
    EXPECT_EQ(points.back(), h->heldSegment) << "the hero's point last";
    EXPECT_EQ(levelObjectState().chainPointFreeCount, freePoints - 8);
    EXPECT_EQ(mapX(rope, points[0]), 300);
    EXPECT_EQ(mapY(rope, points[0]), 200);
    // The hand was at (200, 469): the rope's length is the distance / 12 twice over, six times.
    const int32_t dist = ApproxDistance(200 - 300, 469 - 200);
    EXPECT_EQ(word(rope, lobj::kLength), 6 * 2 * (dist / 6 / 2));
    EXPECT_EQ(mapX(rope, points[1]), 300 + (-100 * 36) / 256);
    EXPECT_EQ(mapX(rope, points[6]), 200) << "the rope's end at the hand";
    EXPECT_EQ(heroStatics().heroAnchor, 0);
    expectIntact();
}

TEST_F(HeroHookTest, AnchorsOutOfReachAfterALedgeBlockedOrTooNearAreNotFastened) {
    useMap();
    // Nearer than its shortest rope: the hero stays in 20.
    anchors({{300, 200, 400, 0}});
    cEntity* h = thrower(0);
    EXPECT_EQ(framesUntil(h, 19, 10), -1);
    EXPECT_EQ(h->state, 20);
    EXPECT_EQ(h->hangLength, 65536);
    // Blocked: a throw at nothing.
    ASSERT_TRUE(AnchorGridCreate());
    anchors({{300, 200, 0, 1}});
    h = thrower(0);
    frame(h);
    EXPECT_EQ(heroStatics().heroAnchor, -1);
    // From a ledge: 360 px or farther is out of reach, nearer is taken.
    for (const auto& [y, taken] : {std::pair{110, false}, std::pair{200, true}}) {
        ASSERT_TRUE(AnchorGridCreate());
        anchors({{200, static_cast<int16_t>(y), 0, 0}});
        h = thrower(12);
        frame(h);
        EXPECT_EQ(heroStatics().heroAnchor != -1, taken) << y;
    }
}

TEST_F(HeroHookTest, ARopeFastenedInTheAirKicksTheSwingOnlyInsideTheAngleWindow) {
    const int32_t kick = entityConstants().heroState19ValueF;
    struct Case {
        const char* what;
        int32_t facing, dx, dy;
        int32_t push;
    };
    const Case cases[] = {{"facing right, below", 0, 0, 200, kick},
                          {"facing right, far out to the left", 0, -200, 20, 0},
                          {"facing left, below", 1, 0, 200, -kick},
                          {"facing left, out to the right", 1, 200, 20, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useMap();
        anchors({{400, 100, 0, 0}});
        const int32_t rope = makeObject(4);
        cEntity* h = placeHero(400 + c.dx, 100 + c.dy, 19, c.facing, 20);
        const int32_t g = gripOn(h, rope, 2, 10 << 8);
        h->x = (400 + c.dx) << 8;
        h->y = (100 + c.dy) << 8;
        heroStatics().actionKeyState = 10;
        heroStatics().heroAnchor = 0;
        pt(g, cpt::kX) = (400 + c.dx - LevelObjectCellOriginX(word(rope, lobj::kGridCell))) << 8;
        pt(g, cpt::kY) = (100 + c.dy - LevelObjectCellOriginY(word(rope, lobj::kGridCell))) << 8;
        stepFrame(40);
        EntityStateEnterByType(h);
        EXPECT_EQ(pt(g, cpt::kPushX), c.push);
    }
}

TEST_F(HeroHookTest, AChainPointTakesTheHeroToThePullAndTheHeldTargetToItsState) {
    useMap();
    const int32_t line = makeObject(7, 0, 0);
    (void)line;
    cEntity* h = thrower(0);
    const int n = framesUntil(h, 45, 10);
    EXPECT_GT(n, 0);
    EXPECT_NE(heroStatics().ropePoint, -1);

    useMap();
    cEntity* target = entityWithBox(5, 180, 400, 220, 479);
    target->type = 37;
    target->state = 6;
    target->player = newObject<ZRLibPlayer>();
    target->player->setSprite(sprite);
    target->player->m_animation = 1;
    target->x = 200 << 8;
    target->y = 300 << 8;
    camera().heldTarget = target;
    h = thrower(0);
    EXPECT_GT(framesUntil(h, 39, 10), 0);
    EXPECT_FALSE(h->hasFlag(18));
    camera().heldTarget = nullptr;
}

TEST_F(HeroHookTest, ATargetAtTheHandArrivesAtOnceAndARopeThatCannotBeMadeIsAMiss) {
    useMap();
    // The anchor at the hand: no division by zero, at the target in the first frame.
    anchors({{200, 469, 0, 0}});
    cEntity* h = thrower(0);
    frame(h);
    EXPECT_EQ(h->hangLength, 65536);
    // No level object free: the fastening fails, the rope comes back and the hero stands again.
    ASSERT_TRUE(AnchorGridCreate());
    anchors({{300, 200, 0, 0}});
    while (levelObjectState().levelObjectFreeHead != -1)
        ASSERT_NE(LevelObjectCreateDefault(0, 100, 100, 1, 1), -1);
    h = thrower(0);
    EXPECT_EQ(framesUntil(h, 19, 12), -1);
    EXPECT_EQ(h->state, 0);
    EXPECT_EQ(h->heldSegment, -1);
    // The pull back with no offsets is over at once.
    h = placeHero(200, kGroundY, 21, 0, 20);
    heroStatics().heroRopeDX = heroStatics().heroRopeDY = 0;
    h->hangLength = 65536;
    frame(h);
    EXPECT_EQ(h->hangLength, 0);
    EXPECT_EQ(h->state, 0);
}

} // namespace
} // namespace kelvra::test
