#include "runtime/platform/Variant.h"
#include "tests/game/world/objects/ObjectsFixture.h"

namespace kelvra::test {
namespace {

class ChainGeometryTest : public ObjectsFixture {
  protected:
    // A chain whose rest length is just short of `pixels`: 129/256 short rounds down and counts as
    // short, 128/256 short rounds up to the limit and does not.
    void expectShortBelow(int32_t pixels) {
        const int32_t h = LevelObjectCreate(0, 300, 100, 3, 50, 0, 0, 5, -1, 0); // two segments of 100 px
        const std::vector<int32_t> hc = chain(h);
        pt(hc[1], cpt::kSegmentLength) = pixels / 2 * 256;
        pt(hc[2], cpt::kSegmentLength) = pixels / 2 * 256 - 129;
        EXPECT_TRUE(ChainLengthAdjust(h, 0)) << pixels;
        pt(hc[2], cpt::kSegmentLength) = pixels / 2 * 256 - 128;
        EXPECT_FALSE(ChainLengthAdjust(h, 0)) << pixels;
    }
};

TEST_F(ChainGeometryTest, SwingPushFollowsTheEndsDirection) {
    const int32_t o = LevelObjectCreate(0, 100, 100, 3, 8, 0, 0, 5, -1, 0);
    const int32_t l = word(o, lobj::kLastPoint);
    LevelObjectChainEnds(o, 64); // straight below and at rest: the first case holds with equality
    EXPECT_EQ(pt(l, cpt::kPushX), -64);
    pt(l, cpt::kPushX) = 0;
    pt(l, cpt::kX) -= 512; // left of the first point, moving left
    pt(l, cpt::kOldX) = pt(l, cpt::kX) + 10;
    LevelObjectChainEnds(o, 64);
    EXPECT_EQ(pt(l, cpt::kPushX), 0);
    pt(l, cpt::kOldX) = pt(l, cpt::kX) - 10; // moving right
    LevelObjectChainEnds(o, 64);
    EXPECT_EQ(pt(l, cpt::kPushX), 64);

    LevelObjectHalt(o);
    EXPECT_EQ(pt(l, cpt::kOldX), pt(l, cpt::kX));
}

TEST_F(ChainGeometryTest, ShorteningTotalsAndRounding) {
    const int32_t o = LevelObjectCreate(0, 100, 100, 3, 8, 0, 0, 5, -1, 0); // two segments of 16 px
    const std::vector<int32_t> c = chain(o);
    EXPECT_EQ(ChainLengthBetween(c[0], c[2]), 32 * 256);
    EXPECT_FALSE(ChainShorten(o, 0));
    EXPECT_TRUE(ChainShorten(o, 20 * 256));
    EXPECT_EQ(pt(c[1], cpt::kSegmentLength), 0);
    EXPECT_EQ(pt(c[2], cpt::kSegmentLength), 0);
    EXPECT_TRUE(ChainShorten(o, 20 * 256));

    expectShortBelow(80);
    const int32_t one = LevelObjectCreate(0, 500, 100, 1, 8, 0, 0, 5, -1, 0);
    EXPECT_TRUE(ChainShorten(one, 0));
    EXPECT_TRUE(ChainLengthAdjust(one, 0));
    EXPECT_TRUE(ChainLengthen(one, 100));
}

TEST_F(ChainGeometryTest, LengtheningCarriesTheShortfall) {
    const int32_t o = LevelObjectCreate(0, 100, 100, 3, 8, 0, 0, 5, -1, 0);
    const std::vector<int32_t> c = chain(o);
    const int32_t nominal = 16 * 256;
    pt(c[1], cpt::kSegmentLength) = nominal - 100;
    pt(c[2], cpt::kSegmentLength) = 0;
    pt(c[1], cpt::kX) += 300; // not moved while the amount is used up
    const int32_t y1 = pt(c[1], cpt::kY);
    EXPECT_FALSE(ChainLengthen(o, 30));
    EXPECT_EQ(pt(c[1], cpt::kSegmentLength), nominal - 70);
    EXPECT_EQ(pt(c[1], cpt::kY), y1);

    // 100 of amount: the first segment takes its 70 and the carried amount is that 70, not the 30 left.
    EXPECT_FALSE(ChainLengthen(o, 100));
    EXPECT_EQ(pt(c[1], cpt::kSegmentLength), nominal);
    EXPECT_EQ(pt(c[1], cpt::kY), pt(c[0], cpt::kY) + nominal);
    EXPECT_EQ(pt(c[1], cpt::kOldY), pt(c[1], cpt::kY));
    EXPECT_EQ(pt(c[1], cpt::kX), pt(c[0], cpt::kX) + 300); // x is left alone
    EXPECT_EQ(pt(c[2], cpt::kSegmentLength), 70);

    EXPECT_TRUE(ChainLengthen(o, nominal));
    EXPECT_EQ(pt(c[2], cpt::kSegmentLength), nominal);
    EXPECT_EQ(pt(c[2], cpt::kY), pt(c[0], cpt::kY) + 2 * nominal);
    EXPECT_TRUE(ChainLengthen(o, 1)); // all nominal: re-placed straight, full length
    EXPECT_FALSE(ChainLengthen(o, 0));
}

TEST_F(ChainGeometryTest, NearestHookInView) {
    // The view shows (0, 0)-(640, 480); hooks hang to the right of x 100 at distances from 339 to 481.
    struct Hook {
        int32_t d;
        bool accepted;
    };
    for (const Hook& h : {Hook{339, false}, Hook{340, true}, Hook{480, true}, Hook{481, false}}) {
        SCOPED_TRACE(h.d);
        ASSERT_TRUE(LevelObjectsCreate());
        // The end at (hx, 100) lies h.d from (100, 116).
        const int32_t hx = 100 + h.d - 16;
        const int32_t o = LevelObjectCreate(7, hx, 84, 3, 4, 0, 0, 5, -1, 0); // end at (hx, 100)
        ASSERT_EQ(mapY(o, word(o, lobj::kLastPoint)), 100);
        const int32_t r = ChainPointNearestInView(100, 116, 0);
        if (h.accepted)
            EXPECT_EQ(r, (word(o, lobj::kGridCell) << 16) | word(o, lobj::kLastPoint));
        else
            EXPECT_EQ(r, -1);
        EXPECT_EQ(ChainPointNearestInView(100, 116, 1), -1); // wrong side
    }

    ASSERT_TRUE(LevelObjectsCreate());
    const int32_t far = LevelObjectCreate(7, 500, 84, 3, 4, 0, 0, 5, -1, 0);
    const int32_t nearer = LevelObjectCreate(7, 450, 84, 3, 4, 0, 0, 5, -1, 0);
    LevelObjectCreate(7, 460, 84, 3, 4, 0, 0, 5, -1, 0); // farther than the best: ignored
    LevelObjectCreate(0, 440, 84, 3, 4, 0, 0, 5, -1, 0); // not a hook
    LevelObjectCreate(7, 100, 84, 3, 4, 0, 0, 5, -1, 0); // equal x: neither side
    EXPECT_EQ(ChainPointNearestInView(100, 100, 0) & 0xFFFF, word(nearer, lobj::kLastPoint));
    EXPECT_NE(far, nearer);
    EXPECT_EQ(levelObjectState().levelObjectListCount, 5);
}

TEST_F(ChainGeometryTest, KelvraQvgaHalvesTheCellTheGrabWindowAndTheShortChain) {
    selectVariant(qvgaVariant());
    installMap(std::vector<std::string>(16, std::string(32, '.'))); // 1024 x 512 pixels
    ASSERT_TRUE(LevelObjectsCreate());
    const LevelObjectStatics& s = levelObjectState();
    EXPECT_EQ(s.levelObjectGridColumns, 3);
    EXPECT_EQ(s.levelObjectGridRows, 2);
    EXPECT_EQ(LevelObjectGridCell(511, 0), GridCellAt(s.levelObjectGrid, 511, 0));
    EXPECT_EQ(LevelObjectGridCell(512, 0), LevelObjectGridCell(511, 0) + kGridCellWords);

    for (const auto& [d, accepted] :
         {std::pair{169, false}, std::pair{170, true}, std::pair{240, true}, std::pair{241, false}}) {
        ASSERT_TRUE(LevelObjectsCreate());
        const int32_t o = LevelObjectCreate(7, 50 + d - 16, 84, 3, 4, 0, 0, 5, -1, 0); // end at (x, 100)
        EXPECT_EQ(ChainPointNearestInView(50, 116, 0) != -1, accepted) << "hook at " << d;
        EXPECT_NE(o, -1);
    }

    expectShortBelow(40); // 10111 counts as short, 10112 rounds up to 40 pixels
}

} // namespace
} // namespace kelvra::test
