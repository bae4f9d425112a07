// State 19 on chains of each kind, driven through its handler: the momentum given to the grip, the
// climb, the slide and the swing pushes, the automatic slide's stop, the line's speed per update, the
// horizontal rope's hand over hand, the climbable's bottom, the materials that cannot be held or break,
// the jump-off speeds by key and swing side, and what each leave does with the grip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/entities/core/EntityConstants.h"
#include "tests/game/entities/hero/HeroChainFixture.h"

namespace kelvra::test {
namespace {

class HeroHangTest : public HeroChainFixture {
  protected:
    // The hero holding a chain of `kind`, its grip `along` past point `after`, state 19 entered.
    cEntity* hanging(int32_t kind, int32_t material = 0, int32_t after = 1, int32_t along = 50 << 8,
                     int32_t vx = 0) {
        useMap(std::vector<std::string>(20, std::string(40, '.')));
        object = makeObject(kind, material);
        heroStart.onGround = false;
        cEntity* h = heroAt(200, 200, 19, 0);
        h->prevState = 10;
        grip = gripOn(h, object, after, along);
        h->vx = vx;
        stepFrame(40);
        ZRLib::updateKeys();
        EntityStateEnterByType(h);
        return h;
    }
    // One update of 19 (the keys read first).
    void update(cEntity* h, int32_t ms = 40) {
        stepFrame(ms);
        ZRLib::updateKeys();
        HeroState19Body(h);
    }
    int32_t object = -1, grip = -1;
};

TEST_F(HeroHangTest, OnARopeItTakesTheMomentumClimbsSlidesAndSwingsTheLeftPushFirst) {
    const EntityConstants& c = entityConstants();
    cEntity* h = hanging(0, 0, 1, 50 << 8, 1000);
    EXPECT_EQ(pt(grip, cpt::kPushX), 1000) << "the momentum goes into the grip";
    EXPECT_EQ(h->vx, 0);
    EXPECT_TRUE(h->hasFlag(23)) << "the automatic slide";
    EXPECT_TRUE(h->hasFlag(7));
    EXPECT_EQ(anim(h), 41);

    hold(1);
    int32_t before = pt(grip, cpt::kSegmentLength);
    update(h);
    EXPECT_EQ(before - pt(grip, cpt::kSegmentLength), 40 * c.heroState19ValueB / 1000) << "80 px/s up";
    EXPECT_EQ(anim(h), 157);
    EXPECT_FALSE(h->hasFlag(23));
    releaseAll();
    hold(2);
    before = pt(grip, cpt::kSegmentLength);
    update(h);
    EXPECT_EQ(pt(grip, cpt::kSegmentLength) - before, 40 * c.heroState19ValueD / 1000) << "360 px/s down";
    releaseAll();
    update(h);

    // Both swing keys: the left push wins.
    hold(3);
    hold(4);
    const int32_t pushX = pt(grip, cpt::kPushX), pushY = pt(grip, cpt::kPushY);
    update(h);
    EXPECT_EQ(pt(grip, cpt::kPushX) - pushX, -c.heroState19Push);
    EXPECT_EQ(pt(grip, cpt::kPushY) - pushY, c.heroState19Push / 2);
    EXPECT_EQ(h->state, 19);
}

TEST_F(HeroHangTest, TheAutomaticSlideStopsPastEightyFivePercentOfTheChain) {
    cEntity* h = hanging(0, 0, 2, 40 << 8);
    // 300 px of chain; the grip 240 px from the first point slides on, past 255 px it stops.
    std::vector<int32_t> parts;
    for (int i = 0; i < 10 && h->hasFlag(23); ++i) {
        update(h);
        parts.push_back(ChainLengthBetween(word(object, lobj::kFirstPoint), grip));
    }
    ASSERT_FALSE(h->hasFlag(23));
    EXPECT_GT(parts.back() * 100 / (300 << 8), 85);
    const int32_t slideStep = 40 * entityConstants().heroState19ValueE / 1000;
    EXPECT_LE((parts.back() - slideStep) * 100 / (300 << 8), 85) << "its last slide began at 85 % or less";
    const int32_t stop = parts.back();
    update(h);
    EXPECT_EQ(ChainLengthBetween(word(object, lobj::kFirstPoint), grip), stop);
}

TEST_F(HeroHangTest, OnALineTheSpeedGrowsByAStepEachUpdateWhateverTheFrameTimeUpToTheTop) {
    const EntityConstants& c = entityConstants();
    for (int32_t ms : {20, 80}) {
        SCOPED_TRACE(ms);
        cEntity* h = hanging(13, 0, 0, 1 << 8);
        EXPECT_EQ(h->slopeVx, c.heroState19SlopeMin);
        EXPECT_EQ(h->facing, 0) << "the line runs to the right";
        std::vector<int32_t> speeds;
        for (int i = 0; i < 3; ++i) {
            update(h, ms);
            speeds.push_back(h->slopeVx);
        }
        EXPECT_EQ(speeds, std::vector<int32_t>({c.heroState19SlopeMin + 10240, c.heroState19SlopeMin + 20480,
                                                c.heroState19SlopeMin + 30720}));
        for (int i = 0; i < 20 && h->state == 19; ++i)
            update(h, ms);
        EXPECT_LE(h->slopeVx, 133120);
    }
    // The line carries the hero to its end, where it lets go with the line's speed.
    cEntity* h = hanging(13, 0, 2, 90 << 8);
    for (int i = 0; i < 20 && h->state == 19; ++i)
        update(h);
    EXPECT_EQ(h->state, 10);
    EXPECT_GT(h->vx, 0);
}

TEST_F(HeroHangTest, AHorizontalRopeGoesHandOverHandUpKeepsTheHoldAndDownFallsAtOnce) {
    const EntityConstants& c = entityConstants();
    cEntity* h = hanging(1, 0, 1, 50 << 8);
    EXPECT_EQ(anim(h), 37);
    hold(4);
    const int32_t before = pt(grip, cpt::kSegmentLength);
    update(h);
    EXPECT_EQ(anim(h), 38);
    EXPECT_EQ(pt(grip, cpt::kSegmentLength) - before, 40 * c.heroWalkSpeed / 1000);
    releaseAll();
    update(h);
    EXPECT_EQ(anim(h), 37);
    // Up: the hero climbs on top; the leave into 0 keeps the hold.
    hold(1);
    update(h);
    EXPECT_EQ(requested(h), 0);
    h->applyPendingState();
    EXPECT_EQ(h->heldSegment, grip);
    // Down with a jump key in the same frame: it just falls, the grip freed.
    h = hanging(1, 0, 1, 50 << 8);
    const int32_t freePoints = levelObjectState().chainPointFreeCount;
    hold(2);
    hold(9);
    update(h);
    EXPECT_EQ(h->state, 10) << "applied at once";
    EXPECT_EQ(h->heldSegment, -1);
    EXPECT_EQ(levelObjectState().chainPointFreeCount, freePoints + 1);
    EXPECT_NE(anim(h), 15) << "no jump";
}

TEST_F(HeroHangTest, AtAClimbablesBottomDownStandsTheHeroWithoutMovingItDown) {
    cEntity* h = hanging(10, 0, 2, 90 << 8);
    h->setFlag(kFlagOnGround);
    hold(2);
    update(h);
    ASSERT_EQ(requested(h), 0);
    EXPECT_EQ(h->y, h->boxBottom << 8);
    const int32_t y = h->y;
    h->applyPendingState();
    EXPECT_EQ(h->heldSegment, -1) << "the climbable's point is freed";
    EXPECT_EQ(h->y, y) << "no move from hands to feet";
    EXPECT_EQ(h->heldObject, object);
}

TEST_F(HeroHangTest, MaterialsThreeAndFourLetGoAtOnceSixAndSevenSnapOnceHeldTwoHundredMs) {
    for (int32_t material : {3, 4}) {
        cEntity* h = hanging(0, material);
        update(h);
        EXPECT_EQ(h->state, 10) << material;
    }
    for (int32_t material : {6, 7}) {
        SCOPED_TRACE(material);
        cEntity* h = hanging(0, material);
        h->clearFlag(23);
        int frames = 0;
        while (h->state == 19 && frames < 20) {
            update(h);
            ++frames;
        }
        EXPECT_EQ(h->state, 10);
        EXPECT_GE(frames * 40, 200) << "not before 200 ms";
        EXPECT_LE(frames * 40, 280);
    }
}

TEST_F(HeroHangTest, TheJumpOffSpeedFollowsTheKeyAndTheSwingSide) {
    const EntityConstants& c = entityConstants();
    struct Case {
        int32_t key, side, vx;
    };
    const int32_t fast = 8 * (4 << 8) + c.heroState19Speed, base = c.heroState19Speed;
    const Case cases[] = {{11, 1, -fast}, {11, 0, fast}, {9, 0, fast},
                          {9, 1, base},   {7, 1, -fast}, {7, 0, -base}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.key) + " side " + std::to_string(k.side));
        cEntity* h = hanging(0);
        h->clearFlag(23);
        heroStatics().swingSide = k.side;
        pt(grip, cpt::kOldX) = pt(grip, cpt::kX) - (4 << 8);
        pt(grip, cpt::kOldY) = pt(grip, cpt::kY) - (2 << 8);
        hold(k.key);
        const int32_t y = h->y;
        update(h);
        EXPECT_EQ(h->state, 7);
        EXPECT_EQ(h->vx, k.vx);
        EXPECT_EQ(h->vy, c.heroRiseVelocityLimit + 8 * (2 << 8));
        EXPECT_EQ(h->heldSegment, -1);
        EXPECT_EQ(h->y, y + (128 << 8)) << "from the hands to the feet";
        releaseAll();
    }
}

TEST_F(HeroHangTest, TheHookRopeGoesWhenTheStateIsLeftAndAHoldWithoutAPointLetsGo) {
    cEntity* h = hanging(4);
    heroStatics().heroAnchor = 0;
    const int32_t freeObjects = levelObjectState().levelObjectFreeCount;
    h->requestState(10);
    h->applyPendingState();
    EXPECT_EQ(levelObjectState().levelObjectFreeCount, freeObjects + 1) << "the rope destroyed";
    EXPECT_EQ(h->heldSegment, -1);
    EXPECT_EQ(heroStatics().heroAnchor, -1);
    expectIntact();
    // No point: the first update lets go.
    h = hanging(0);
    ChainPointFree(grip);
    h->heldSegment = -1;
    update(h);
    EXPECT_EQ(h->state, 10);
}

} // namespace
} // namespace kelvra::test
