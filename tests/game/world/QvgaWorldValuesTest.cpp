// The world under each program: kelvra_qvga's picture of 320 x 240 and tile of 16 (in both play modes),
// the lengths that follow them, the visibility rules of its level-object painter and the sky bands it
// does not have.
#include <string>
#include <vector>

#include "game/world/camera/CameraState.h"
#include "game/world/camera/Parallax.h"
#include "game/world/map/GroundProbes.h"
#include "game/world/map/PlayMap.h"
#include "game/world/map/SpatialGrid.h"
#include "game/world/objects/LevelObjects.h"
#include "game/world/paint/GeneratedImages.h"
#include "game/world/paint/LevelObjectPaint.h"
#include "game/world/pickups/Pickups.h"
#include "game/world/pool/Anchors.h"
#include "game/world/pool/EffectPool.h"
#include "game/world/pool/PoolState.h"
#include "runtime/platform/Variant.h"
#include "tests/game/world/ProgramValueRows.h"
#include "tests/game/world/camera/CameraFixture.h"
#include "tests/game/world/paint/PaintSupport.h"
#include "tests/runtime/support/RuntimeFixture.h"

namespace kelvra::test {
namespace {

// The world made again under the program given, with its screen statics: kelvra_vga 640 x 480 and 32,
// kelvra_qvga 320 x 240 and 16.
class QvgaWorldValuesTest : public CameraFixture, public ::testing::WithParamInterface<const Variant*> {
  protected:
    QvgaWorldValuesTest() { dataPoolSize_ = 4 << 20; }
    void SetUp() override {
        CameraFixture::SetUp();
        selectVariant(*GetParam());
        qvga = GetParam()->id == ProgramId::qvga;
        tile = qvga ? 16 : 32;
        ScreenStatics& screen = getStaticClass().screen;
        screen.tileSize = tile;
        screen.viewWidth = qvga ? 320 : 640;
        screen.viewHeight = qvga ? 240 : 480;
        ASSERT_TRUE(GameTablesInit());
    }

    // An empty map of w x h pixels in the program's tiles, the view at (0, 0).
    void mapOf(int32_t w, int32_t h, const std::vector<std::pair<std::pair<int, int>, char>>& cells = {}) {
        std::vector<std::string> art(h / tile, std::string(w / tile, '.'));
        for (const auto& [at, code] : cells)
            art[at.second][at.first] = code;
        installMap(art, tile, 0, 0, getStaticClass().screen.viewWidth, getStaticClass().screen.viewHeight);
    }

    static std::vector<int32_t> chainOf(int32_t object) {
        const ShortArray& o = *levelObjectState().levelObjects;
        const IntArray& c = *levelObjectState().chainPoints;
        std::vector<int32_t> out;
        for (int32_t p = o[object + lobj::kFirstPoint]; p != -1 && out.size() <= kChainPointCount;
             p = c[p + cpt::kNext])
            out.push_back(p);
        return out;
    }
    // Puts point p of the object at picture (x, y), the view being at (0, 0).
    static void placePoint(int32_t object, int32_t p, int32_t x, int32_t y) {
        const int32_t cell = (*levelObjectState().levelObjects)[object + lobj::kGridCell];
        IntArray& c = *levelObjectState().chainPoints;
        c[p + cpt::kX] = c[p + cpt::kOldX] = (x - LevelObjectCellOriginX(cell)) << 8;
        c[p + cpt::kY] = c[p + cpt::kOldY] = (y - LevelObjectCellOriginY(cell)) << 8;
    }

    int32_t objectGridSide(bool columns) {
        mapOf(1024, 512);
        EXPECT_TRUE(LevelObjectsCreate());
        const LevelObjectStatics& s = levelObjectState();
        return columns ? s.levelObjectGridColumns : s.levelObjectGridRows;
    }
    int32_t anchorGridSide(bool columns) {
        mapOf(1024, 512);
        EXPECT_TRUE(AnchorGridCreate());
        return (*effectState().anchorGrid)[columns ? 2 : 3];
    }
    int32_t objectColumnAt(int32_t x) {
        mapOf(1024, 512);
        EXPECT_TRUE(LevelObjectsCreate());
        return (LevelObjectGridCell(x, 0) - LevelObjectGridCell(0, 0)) / kGridCellWords;
    }
    // Whether a hook whose end lies |dx| + |dy| = d from the point (50, 116) is the one to aim at.
    int32_t hookTaken(int32_t d) {
        mapOf(1024, 512);
        EXPECT_TRUE(LevelObjectsCreate());
        EXPECT_NE(LevelObjectCreate(7, 50 + d - 16, 84, 3, 4, 0, 0, 5, -1, 0), -1); // its end at (x, 100)
        return ChainPointNearestInView(50, 116, 0) != -1;
    }
    // Whether a chain of two segments totalling `total` (24.8) counts as pulled in.
    int32_t chainShort(int32_t total) {
        mapOf(1024, 512);
        EXPECT_TRUE(LevelObjectsCreate());
        const int32_t o = LevelObjectCreate(0, 300, 100, 3, 50, 0, 0, 5, -1, 0);
        const std::vector<int32_t> c = chainOf(o);
        IntArray& pts = *levelObjectState().chainPoints;
        pts[c[1] + cpt::kSegmentLength] = total / 2;
        pts[c[2] + cpt::kSegmentLength] = total - total / 2;
        return ChainLengthAdjust(o, 0);
    }
    // The camera's x speed with its target 800 pixels to the right.
    int32_t cameraSpeed(int32_t vx, int32_t state) {
        mapOf(4096, 512);
        cEntity* t = hero(2000, 300);
        CameraSetUp(0, t, 0, 0, presetSprite({{0, 0, 100, 100}}));
        stepFrame(40);
        t->state = state;
        t->vx = vx;
        t->prevX = t->x;
        CameraState& cam = camera();
        cam.cameraModeX = cam.cameraModeY = 0;
        cam.cameraX = 100 << 8;
        cam.cameraTargetX = cam.cameraX + (800 << 8);
        cam.cameraY = cam.cameraTargetY = 0;
        CameraUpdate();
        return cam.cameraSpeedX;
    }
    int32_t columnAt(int32_t x, int32_t tileStatic) {
        mapOf(1024, 512);
        getStaticClass().screen.tileSize = tileStatic;
        const int32_t column = TileColumnAt(x);
        getStaticClass().screen.tileSize = tile;
        return column;
    }
    // Play mode 1: whether a pick-up d pixels right of the hero's box middle starts its flight.
    int32_t pickupFlies(int32_t d) {
        mapOf(1024, 512);
        EXPECT_TRUE(PickupTableCreate());
        world().map.playMode = 1;
        hero(100, 200); // its box middle at (100, 180)
        const int32_t p = PickupSpawn(1, 100 + d, 180, 10, 0, pickup::kCounted);
        stepFrame(40);
        PickupsUpdate();
        world().map.playMode = 0;
        return (*world().level.pickups)[p + pickup::kFlightTime] >= 0;
    }
    // Play mode 1: how far a pick-up half way through its flight to the hero rises from the bend alone.
    int32_t flightBend() {
        mapOf(1024, 512);
        EXPECT_TRUE(PickupTableCreate());
        world().map.playMode = 1;
        hero(100, 200);
        const int32_t p = PickupSpawn(1, 100, 200, 10, 0, pickup::kCounted);
        ShortArray& w = *world().level.pickups;
        w[p + pickup::kFlightTime] = static_cast<int16_t>(w[p + pickup::kFlightDuration] / 2);
        PickupFlyStep(p);
        world().map.playMode = 0;
        return w[p + pickup::kY] - 200;
    }
    // Whether an effect record at picture x (the view at the origin) outlives a pool update.
    int32_t effectKept(int32_t x) {
        mapOf(2048, 1024);
        EXPECT_TRUE(EffectPoolCreate());
        const int32_t r = EffectPoolAlloc(squareSprite({0xFF0000}, 4), 3, 0, x << 8, 100 << 8, 0, 0, 1);
        EXPECT_NE(r, -1);
        stepFrame(40);
        EffectPoolFrameUpdate();
        return poolField(r * kPoolRecordInts, poolrec::kKind) != poolrec::kFree;
    }
    // The ground of a three-quarter step cell, below the cell's top.
    int32_t stepGround() {
        mapOf(1024, 512, {{{1, 1}, '3'}});
        return TileGroundOffset(tile + 1, tile + 1, tile, tile) - tile;
    }

    bool qvga = false;
    int32_t tile = 32;
};

TEST_P(QvgaWorldValuesTest, EachCaseGivesTheProgramsValue) {
    expectProgramValues({
        {"level-object grid columns of a 1024 x 512 map", 2, 3, [&] { return objectGridSide(true); }},
        {"level-object grid rows", 1, 2, [&] { return objectGridSide(false); }},
        {"anchor grid columns", 2, 4, [&] { return anchorGridSide(true); }},
        {"anchor grid rows", 2, 3, [&] { return anchorGridSide(false); }},
        {"level-object column of x 511", 0, 0, [&] { return objectColumnAt(511); }},
        {"level-object column of x 512", 0, 1, [&] { return objectColumnAt(512); }},
        {"hook at 169", 0, 0, [&] { return hookTaken(169); }},
        {"hook at 170", 0, 1, [&] { return hookTaken(170); }},
        {"hook at 240", 0, 1, [&] { return hookTaken(240); }},
        {"hook at 241", 0, 0, [&] { return hookTaken(241); }},
        {"hook at 340", 1, 0, [&] { return hookTaken(340); }},
        {"hook at 480", 1, 0, [&] { return hookTaken(480); }},
        {"chain of 10111 is pulled in", 1, 1, [&] { return chainShort(10111); }},
        {"chain of 10112 is pulled in", 1, 0, [&] { return chainShort(10112); }},
        {"chain of 20351 is pulled in", 1, 0, [&] { return chainShort(20351); }},
        {"chain of 20352 is pulled in", 0, 0, [&] { return chainShort(20352); }},
        {"camera speed, target moving", 256, 512, [&] { return cameraSpeed(256, 0); }},
        {"camera speed, target still", 146, 292, [&] { return cameraSpeed(0, 0); }},
        {"camera speed, hero state 48", 512, 1024, [&] { return cameraSpeed(256, 48); }},
        {"TileColumnAt(15)", 0, 0, [&] { return columnAt(15, tile); }},
        {"TileColumnAt(16)", 0, 1, [&] { return columnAt(16, tile); }},
        {"TileColumnAt(16), play mode 1's tile static 20", 0, 1, [&] { return columnAt(16, 20); }},
        {"play-mode-1 pick-up at 48 flies", 1, 1, [&] { return pickupFlies(48); }},
        {"play-mode-1 pick-up at 49 flies", 1, 0, [&] { return pickupFlies(49); }},
        {"play-mode-1 pick-up at 96 flies", 1, 0, [&] { return pickupFlies(96); }},
        {"play-mode-1 pick-up at 97 flies", 0, 0, [&] { return pickupFlies(97); }},
        {"flight bend half way", -32, -16, [&] { return flightBend(); }},
        {"effect record at x 640 kept", 1, 1, [&] { return effectKept(640); }},
        {"effect record at x 641 kept", 1, 0, [&] { return effectKept(641); }},
        {"effect record at x 1281 kept", 0, 0, [&] { return effectKept(1281); }},
        {"three-quarter step's ground", 21, 9, [&] { return stepGround(); }},
        {"PointOnScreen(319, 239)", 1, 1, [&] { return PointOnScreen(319, 239); }},
        {"PointOnScreen(320, 0)", 1, 0, [&] { return PointOnScreen(320, 0); }},
        {"PointOnScreen(0, 240)", 1, 0, [&] { return PointOnScreen(0, 240); }},
    });
}

// kelvra_qvga paints a chain segment only with an end on the picture, and an object of kinds 1, 5 and 6
// only with a point on it; kelvra_vga paints whatever is filed around the view.
TEST_P(QvgaWorldValuesTest, OnlyWhatLiesOnThePictureIsPainted) {
    mapOf(1024, 512);
    Canvas canvas(640, 480);
    setLevelSprite(6, squareSprite({0xFF0000}, 6)); // the links of styles 0 and 1
    struct Case {
        const char* what;
        int32_t kind;
        std::vector<std::pair<int32_t, int32_t>> points;
        int32_t probeX, probeY; // a pixel the object paints when it is painted
        bool qvgaPaints;
    };
    const Case cases[] = {
        {"a segment across the picture, both ends off it", 0, {{-20, 100}, {340, 100}}, 160, 100, false},
        {"a segment with one end on the picture", 0, {{-20, 100}, {300, 100}}, 160, 100, true},
        {"a kind-1 chain whose links reach in from off the picture",
         1,
         {{-3, 100}, {-3, 140}},
         1,
         102,
         false},
        {"a kind-1 chain with one point on the picture", 1, {{-3, 100}, {5, 140}}, 1, 102, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(LevelObjectsCreate());
        const int32_t o =
            LevelObjectCreate(c.kind, 100, 40, static_cast<int32_t>(c.points.size()), 8, 0, 0, 5, -1, 0);
        ASSERT_NE(o, -1) << c.what;
        const std::vector<int32_t> chain = chainOf(o);
        ASSERT_EQ(chain.size(), c.points.size()) << c.what;
        for (size_t i = 0; i < chain.size(); ++i)
            placePoint(o, chain[i], c.points[i].first, c.points[i].second);
        canvas.clear();
        LevelObjectsDrawVisible(0, 0);
        EXPECT_EQ(canvas.at(c.probeX, c.probeY) != 0, qvga ? c.qvgaPaints : true) << c.what;
    }
}

TEST_P(QvgaWorldValuesTest, OnlyKelvraVgaHasTheSkyBands) {
    const GameTables& t = world().tables;
    EXPECT_EQ(t.backgroundBandSizes != nullptr, !qvga);
    EXPECT_EQ(t.backgroundBandStep, qvga ? 0 : 768);
    EXPECT_EQ(t.backgroundBandScale, qvga ? 0 : 2048);
    mapOf(1024, 512);
    ProceduralRgbImages();
    EXPECT_EQ(camera().bandImages != nullptr, !qvga);
    // The update leaves the bands' offsets alone where there are no bands; kelvra_vga counts the cells
    // of an empty map.
    camera().lowerBandsOffset = 77;
    ProceduralBackgroundUpdate();
    EXPECT_EQ(camera().lowerBandsOffset, qvga ? 77 : 0);
}

KELVRA_BOTH_VARIANTS(QvgaWorldValuesTest);

} // namespace
} // namespace kelvra::test
