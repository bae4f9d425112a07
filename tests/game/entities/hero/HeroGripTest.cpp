// The hero's grip on a chain: one step back or forward of each size around the segment's length, the
// links and lengths it leaves (the sum kept), the dust when it passes a point, and letting go where the
// chain allows no hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/world/pool/PoolState.h"
#include "tests/game/entities/hero/HeroChainFixture.h"

namespace kelvra::test {
namespace {

class HeroGripTest : public HeroChainFixture {
  protected:
    // A chain of four points a, b, c, d and the hero's grip g linked before `before` (1 b, 2 c, 3 d); the
    // segment lengths (to the previous point) set as given for b, g, then the point after g.
    struct Chain {
        int32_t object = -1;
        std::vector<int32_t> points; // a, b, c, d
        int32_t grip = -1;
    };
    Chain makeChain(int32_t kind, int32_t before, std::vector<int32_t> lengths) {
        Chain c;
        c.object = LevelObjectCreateDefault(kind, 200, 100, 4, 16);
        EXPECT_NE(c.object, -1);
        c.points = chain(c.object);
        hero = heroAt(200, 200, 19, 0);
        c.grip = ChainPointAlloc(c.object, c.points[before], pt(c.points[before], cpt::kX),
                                 pt(c.points[before], cpt::kY), 2);
        hero->heldSegment = c.grip;
        const std::vector<int32_t> order = chain(c.object);
        for (size_t i = 1; i < order.size(); ++i)
            pt(order[i], cpt::kSegmentLength) = i - 1 < lengths.size() ? lengths[i - 1] : 1000;
        return c;
    }
    static int32_t seg(int32_t p) { return pt(p, cpt::kSegmentLength); }
    int32_t total(const Chain& c) {
        int32_t sum = 0;
        for (int32_t p : chain(c.object))
            sum += seg(p);
        return sum;
    }
    // Speed for a step of s (24.8) in a 40 ms frame.
    static int32_t speedFor(int32_t s) { return s * 25; }
    cEntity* hero = nullptr;
};

TEST_F(HeroGripTest, StepsBackAndForwardSlideInsideTheSegmentStopOnAPointOrPassIt) {
    struct Case {
        const char* what;
        bool back;
        int32_t before;          // the grip is linked before this point
        int32_t step;            // s, 24.8
        std::vector<char> links; // the chain's order afterwards
        std::vector<int32_t> lengths;
        bool passes;
    };
    // Lengths before: a-b 1000 / b-g 2000 / g-c 3000 / c-d 1000 (grip between b and c).
    const Case cases[] = {
        {"back s < L", true, 2, 1000, {'a', 'b', 'g', 'c', 'd'}, {1000, 1000, 4000, 1000}, false},
        {"back s = L: onto b", true, 2, 2000, {'a', 'b', 'g', 'c', 'd'}, {1000, 0, 5000, 1000}, false},
        {"back s = L + 1: past b", true, 2, 2001, {'a', 'g', 'b', 'c', 'd'}, {999, 1, 5000, 1000}, true},
        {"forward s < N", false, 2, 1000, {'a', 'b', 'g', 'c', 'd'}, {1000, 3000, 2000, 1000}, false},
        {"forward s = N: onto c", false, 2, 3000, {'a', 'b', 'g', 'c', 'd'}, {1000, 5000, 0, 1000}, false},
        {"forward s = N + 1: past c", false, 2, 3001, {'a', 'b', 'c', 'g', 'd'}, {1000, 5000, 1, 999}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        useMap(std::vector<std::string>(20, std::string(40, '.')));
        const Chain c = makeChain(1, k.before, {1000, 2000, 3000, 1000});
        const int32_t sum = total(c);
        stepFrame(40);
        if (k.back)
            HeroGripStepBack(hero, speedFor(k.step));
        else
            HeroGripStepForward(hero, speedFor(k.step));
        std::vector<char> links;
        std::vector<int32_t> lengths;
        const std::vector<int32_t> order = chain(c.object);
        for (size_t i = 0; i < order.size(); ++i) {
            const int32_t p = order[i];
            links.push_back(p == c.grip
                                ? 'g'
                                : static_cast<char>('a' + (std::find(c.points.begin(), c.points.end(), p) -
                                                           c.points.begin())));
            if (i > 0) lengths.push_back(seg(p));
        }
        EXPECT_EQ(links, k.links);
        EXPECT_EQ(lengths, k.lengths);
        EXPECT_EQ(total(c), sum) << "the chain's length is kept";
        expectIntact();
    }
}

TEST_F(HeroGripTest, AtTheFirstPointTheGripStopsWithNoDustAndPassingAPointRaisesDustAThirdOfTheTime) {
    int stops = 0, passes = 0, dust = 0;
    useMap(std::vector<std::string>(20, std::string(40, '.')));
    for (int i = 0; i < 30; ++i) {
        // The grip right after the first point, 500 from it: a step of 1000 stops on a.
        const Chain c = makeChain(1, 1, {500, 1000, 1000, 1000});
        const int32_t head = effectState().emitterListHead;
        stepFrame(40);
        HeroGripStepBack(hero, speedFor(1000));
        EXPECT_EQ(seg(c.grip), 0);
        EXPECT_EQ(pt(c.grip, cpt::kPrev), c.points[0]);
        if (effectState().emitterListHead == head) ++stops;
        // Past b from between b and c: dust one time in three.
        const Chain d = makeChain(1, 2, {1000, 100, 1000, 1000});
        const int32_t before = effectState().emitterListHead;
        HeroGripStepBack(hero, speedFor(200));
        ++passes;
        if (effectState().emitterListHead != before) ++dust;
        (void)d;
    }
    EXPECT_EQ(stops, 30) << "no dust at the first point";
    EXPECT_GT(dust, 2);
    EXPECT_LT(dust, passes - 5);
}

TEST_F(HeroGripTest, ItLetsGoWithoutAnAttachPointAndWhereItCrossesABreakableChainsAttachPoint) {
    useMap(std::vector<std::string>(20, std::string(40, '.')));
    Chain c = makeChain(0, 2, {1000, 2000, 3000, 1000});
    objects()[c.object + lobj::kAttachPoint] = -1;
    HeroMoveAlongChain(hero, speedFor(100));
    EXPECT_EQ(requested(hero), 10) << "no attach point: it lets go after the first step";
    EXPECT_EQ(anim(hero), 29);

    // A breakable chain (paramC 6) attached at b: a step back past b lets go and cuts the chain at b.
    useMap(std::vector<std::string>(20, std::string(40, '.')));
    c = makeChain(0, 2, {1000, 500, 3000, 1000});
    objects()[c.object + lobj::kAttachPoint] = static_cast<int16_t>(c.points[1]);
    objects()[c.object + lobj::kParamC] = 6;
    hero->facing = 0;
    const int32_t freeObjects = levelObjectState().levelObjectFreeCount;
    stepFrame(40);
    HeroMoveAlongChain(hero, -speedFor(400));
    EXPECT_EQ(hero->facing, 1) << "turned to the way it moves";
    EXPECT_EQ(requested(hero), -1) << "not yet across";
    HeroMoveAlongChain(hero, -speedFor(400));
    EXPECT_EQ(requested(hero), 10);
    EXPECT_EQ(hero->onLevelObject, 0);
    EXPECT_EQ(levelObjectState().levelObjectFreeCount, freeObjects - 1) << "cut in two at b";

    // Not breakable: crossing the attach point keeps the hold.
    useMap(std::vector<std::string>(20, std::string(40, '.')));
    c = makeChain(0, 2, {1000, 500, 3000, 1000});
    objects()[c.object + lobj::kAttachPoint] = static_cast<int16_t>(c.points[1]);
    stepFrame(40);
    HeroMoveAlongChain(hero, -speedFor(800));
    EXPECT_EQ(requested(hero), -1);
}

TEST_F(HeroGripTest, TheEndCheckLetsGoOnlyOnceTheHeroCrossedTheAttachPointSinceItsJump) {
    useMap(std::vector<std::string>(20, std::string(40, '.')));
    const Chain c = makeChain(1, 2, {1000, 2000, 3000, 1000});
    objects()[c.object + lobj::kParamC] = 7;
    const int32_t a = c.points[1];
    objects()[c.object + lobj::kAttachPoint] = static_cast<int16_t>(a);
    const int32_t ax = pt(a, cpt::kX) + (LevelObjectCellOriginX(word(c.object, lobj::kGridCell)) << 8);
    hero->onLevelObject = 1;
    hero->x = ax + (10 << 8);
    heroStatics().jumpStartX = ax + (20 << 8);
    EXPECT_EQ(HeroChainEndCheck(hero, hero->y), 0) << "same side as the jump's start";
    EXPECT_EQ(HeroChainEndCheck(hero, hero->y - 1), 0) << "below the limit";
    heroStatics().jumpStartX = ax - (20 << 8);
    EXPECT_EQ(HeroChainEndCheck(hero, hero->y), 1);
    EXPECT_EQ(requested(hero), 10);
    EXPECT_EQ(hero->onLevelObject, 0);
}

} // namespace
} // namespace kelvra::test
