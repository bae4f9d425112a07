// What an entity holds or rides: pushes and shakes of the held chain point, the end tests, the held
// object's position, the pendulum camera mode and the corner placement.
#include "game/entities/core/EntityHeld.h"

#include "game/world/camera/CameraState.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/features/Pendulums.h"
#include "game/world/map/PlayMap.h"
#include "tests/game/world/objects/ObjectsFixture.h"

namespace kelvra::test {
namespace {

// Tests the helpers for an entity that hangs on a chain object or rides a pendulum. SetUp builds a
// level object whose chain has four points and collects their record indices in links, in chain
// order; an entity takes hold by having one of those indices in heldSegment, with -1 for nothing.
// The cases name points by their place in the chain and translate through links. The pushes live
// in the chain records, so they are cleared between cases, and the feature tables are reset at the
// end because one test installs a pendulum table.
class EntityHeldTest : public ObjectsFixture {
  protected:
    void SetUp() override {
        ObjectsFixture::SetUp();
        object = LevelObjectCreateDefault(0, 1100, 300, 4, 16);
        ASSERT_GE(object, 0);
        links = chain(object);
        ASSERT_EQ(links.size(), 4u);
        entity = entityWithBox(1, 0, 0, 10, 10);
        // An x far from the object's 1100, so a result shows whether it came from the entity or
        // from the chain.
        entity->x = 777 << 8;
    }
    void TearDown() override {
        FeatureTablesReset();
        ObjectsFixture::TearDown();
    }
    void clearPushes() {
        for (int32_t p : links)
            pt(p, cpt::kPushX) = pt(p, cpt::kPushY) = 0;
    }
    // The x pushes from the first point to the last, to compare the whole chain at once and catch
    // a push on the wrong neighbour.
    std::vector<int32_t> pushesX() {
        std::vector<int32_t> out;
        for (int32_t p : links)
            out.push_back(pt(p, cpt::kPushX));
        return out;
    }

    int32_t object = -1;
    std::vector<int32_t> links;
    cEntity* entity = nullptr;
};

// The push goes into x as given and into y as half its size, truncated and positive whichever way
// x goes: -301 gives 150 and 512 gives 256. Holding the first point, or an object of kind 10,
// leaves both at 0.
TEST_F(EntityHeldTest, APushMovesTheHeldPointUnlessItIsFirstOrTheObjectIsCarried) {
    struct Case {
        const char* what;
        int32_t held; // index in the chain, -1 nothing
        int32_t kind, p;
        int32_t pushX, pushY;
    } cases[] = {
        {"a middle point", 2, 0, -301, -301, 150}, {"the last point", 3, 0, 512, 512, 256},
        {"the first point", 0, 0, 512, 0, 0},      {"a carried object", 2, 10, 512, 0, 0},
        {"nothing held", -1, 0, 512, 0, 0},
    };
    for (const Case& c : cases) {
        clearPushes();
        objects()[object + lobj::kKind] = static_cast<int16_t>(c.kind);
        entity->heldSegment = c.held < 0 ? -1 : links[c.held];
        pushHeldSegment(entity, c.p);
        // With nothing held there is no point to look at, so the one at index 2 stands in and must
        // stay at 0.
        const int32_t p = links[c.held < 0 ? 2 : c.held];
        EXPECT_EQ(pt(p, cpt::kPushX), c.pushX) << c.what;
        EXPECT_EQ(pt(p, cpt::kPushY), c.pushY) << c.what;
        EXPECT_EQ(mapRecordIsKind10(entity), c.held >= 0 && c.kind == 10) << c.what;
    }
}

// An even frame time gives the held point +2560 and its neighbours -2560; an odd one swaps the
// signs. A neighbour missing at either end of the chain is skipped, and unlike a push, a shake
// also moves the first point.
TEST_F(EntityHeldTest, AShakeJerksTheHeldPointAgainstItsNeighboursByTheFrameTimesParity) {
    struct Case {
        int32_t held, frameDelta;
        std::vector<int32_t> pushes;
    } cases[] = {
        {1, 40, {-2560, 2560, -2560, 0}},
        {3, 41, {0, 0, 2560, -2560}},
        {0, 41, {-2560, 2560, 0, 0}},
    };
    for (const Case& c : cases) {
        clearPushes();
        entity->heldSegment = links[c.held];
        zrlib().frameDelta = c.frameDelta;
        shakeHeldSegment(entity);
        EXPECT_EQ(pushesX(), c.pushes) << c.held << " " << c.frameDelta;
    }
}

// The length of a segment is kept on the later of its two points. Holding point 1 therefore needs
// length 0 on point 1 for the first end, while holding point 2 needs it on point 3 for the last
// end.
TEST_F(EntityHeldTest, EndTestsNeedTheNextPointOnTheEndWithNoLengthAndNoSolidCell) {
    const int32_t first = links[0], last = links[3];
    auto cellOf = [&](int32_t p) {
        return TileCellIndex(mapX(object, p) / PlayMapTileSize(), mapY(object, p) / PlayMapTileSize());
    };
    struct Case {
        const char* what;
        int32_t held;     // index in the chain, -1 nothing
        int32_t lengthOn; // the point whose segment length is 0, -1 none
        int32_t solidEnd; // the end whose cell is code 25, -1 none
        bool atFirst, atLast;
    } cases[] = {
        {"nothing held", -1, 1, -1, false, false},
        {"next to the first end, no length", 1, 1, -1, true, false},
        {"next to the first end with length", 1, -1, -1, false, false},
        {"next to the first end in a solid cell", 1, 1, 0, false, false},
        {"two from the end", 2, 2, -1, false, false},
        {"next to the last end", 2, 3, -1, false, true},
        {"next to the last end in a solid cell", 2, 3, 3, false, false},
    };
    for (const Case& c : cases) {
        // Each case starts from full lengths and empty end cells, so only the one condition it
        // names can change the answer.
        for (int32_t p : links)
            pt(p, cpt::kSegmentLength) = 16 << 8;
        if (c.lengthOn >= 0) pt(links[c.lengthOn], cpt::kSegmentLength) = 0;
        (*world().map.collisionCodes)[cellOf(first)] = 0;
        (*world().map.collisionCodes)[cellOf(last)] = 0;
        // Code 25 in the end point's own cell makes the test fail even when the length is 0.
        if (c.solidEnd >= 0) (*world().map.collisionCodes)[cellOf(links[c.solidEnd])] = 25;
        entity->heldSegment = c.held < 0 ? -1 : links[c.held];
        EXPECT_EQ(heldAtFirstEndClear(entity), c.atFirst) << c.what;
        EXPECT_EQ(heldAtLastEndClear(entity), c.atLast) << c.what;
    }
}

TEST_F(EntityHeldTest, TheRecordPositionIsTheFirstPointsAbsoluteXOrTheEntitysOwn) {
    entity->heldSegment = -1;
    EXPECT_EQ(mapRecordPosition(entity), 777 << 8);
    entity->heldSegment = links[2];
    const int32_t cellX = LevelObjectCellOriginX(word(object, lobj::kGridCell));
    // Chain points store x relative to the object's grid cell, so the cell's origin, shifted to
    // 24.8, is added. The first point is used although the third one is held.
    EXPECT_EQ(mapRecordPosition(entity), pt(links[0], cpt::kX) + (cellX << 8));
    EXPECT_EQ((mapRecordPosition(entity) + 128) >> 8, mapX(object, links[0]));

    // The entity seam's chain position is the held object's kind with that same x; -1 holding nothing.
    objects()[object + lobj::kKind] = 10;
    int32_t x = 0;
    EXPECT_EQ(EntityChainPosition(entity, &x), 10);
    EXPECT_EQ(x, mapRecordPosition(entity));
    entity->heldSegment = -1;
    // A marker value: holding nothing must return -1 and leave the output as it was.
    x = 5;
    EXPECT_EQ(EntityChainPosition(entity, &x), -1);
    EXPECT_EQ(x, 5);
}

TEST_F(EntityHeldTest, ARiderFollowsThePendulumWithTheModeOfItsCameraSide) {
    // Two records, the second with camera side 1. pathIndex is the word offset of a record, not
    // its number, so kPendulumWords picks the second and 2 * kPendulumWords is the first offset
    // past the table.
    features().pendulumTable = newShortArray(2 * kPendulumWords);
    (*features().pendulumTable)[kPendulumWords + pendulum::kCameraSide] = 1;
    struct Case {
        const char* what;
        bool riding;
        int32_t pathIndex, mode; // -5: left as it was
    } cases[] = {
        {"camera side 0", true, 0, 8},
        {"camera side 1", true, kPendulumWords, 7},
        {"not riding", false, 0, -5},
        {"riding nothing", true, -1, -5},
        {"outside the table", true, 2 * kPendulumWords, -5},
    };
    for (const Case& c : cases) {
        // Set to a value neither camera side gives, so a case that must leave the mode alone can
        // be told from one that sets it.
        camera().deferredModeX = -5;
        // Bit 14 of the flags marks the entity as riding; without it a valid pathIndex has no
        // effect.
        entity->flags = c.riding ? 1 << 14 : 0;
        entity->pathIndex = c.pathIndex;
        pendulumCameraMode(entity);
        EXPECT_EQ(camera().deferredModeX, c.mode) << c.what;
        if (c.mode != -5) {
            EXPECT_EQ(camera().deferredModeY, 1) << c.what;
        }
    }
}

TEST_F(EntityHeldTest, CornersPlaceTheEntityAndRecordTheCorner) {
    entity->params = newIntArray(10);
    // Params 6 to 9 become 600, 700, 800 and 900 pixels in 24.8: the first two are the y choices,
    // the last two the x choices.
    for (int32_t i = 6; i < 10; ++i)
        (*entity->params)[i] = (i * 100) << 8;
    struct Case {
        // The corner bits combine one bit per side: 1 for y 600, 2 for y 700, 4 for x 800 and 8
        // for x 900, so corner 1 gives 8 + 1 = 9. Corners outside 0 to 3 are placed like corner 3.
        int32_t corner, x, y, atRowB, bits;
    } cases[] = {{0, 800, 600, 1, 5}, {1, 900, 600, 1, 9}, {2, 900, 700, 0, 10},
                 {3, 800, 700, 0, 6}, {4, 800, 700, 0, 6}, {-1, 800, 700, 0, 6}};
    for (const Case& c : cases) {
        placeAtRecordPoint(entity, c.corner);
        EXPECT_EQ(entity->x, c.x << 8) << c.corner;
        EXPECT_EQ(entity->y, c.y << 8) << c.corner;
        EXPECT_EQ(entityConstants().type92AtRowB, c.atRowB) << c.corner;
        EXPECT_EQ(entityConstants().type92CornerBits, c.bits) << c.corner;
    }
}

} // namespace
} // namespace kelvra::test
