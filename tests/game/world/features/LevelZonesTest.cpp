// Level zones: the hero's zone checks (overlap, kill and bounds rules) and the feature painters.
#include "game/world/features/LevelZones.h"

#include "game/world/features/FeatureTables.h"
#include "game/world/map/SpatialGrid.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "runtime/platform/Variant.h"
#include "tests/game/world/pool/PoolFixture.h"

namespace kelvra::test {
namespace {

using namespace zone;

struct ZoneSource {
    int32_t x, y, w, h, attribute, kind;
};

class LevelZonesTest : public PoolFixture {
  protected:
    void TearDown() override {
        FeatureTablesReset();
        zrlib().currentGraphics = zrlib().drawGraphics = nullptr;
        PoolFixture::TearDown();
    }
    // The zones filed at their centres in a grid of 4096 x 2048 cells, as the loader leaves them.
    static void zones(const std::vector<ZoneSource>& list) {
        FeatureTables& f = features();
        f.zoneTable = newShortArray(kZoneWords * static_cast<int32_t>(list.size()));
        f.zoneGrid = GridCreate(4, 4, 4096, 2048);
        for (size_t i = 0; i < list.size(); ++i) {
            const ZoneSource& s = list[i];
            const int32_t z = kZoneWords * static_cast<int32_t>(i);
            const int32_t words[][2] = {
                {kX, s.x}, {kY, s.y}, {kWidth, s.w}, {kHeight, s.h}, {kCode, s.attribute | s.kind << 8}};
            for (const auto& w : words)
                (*f.zoneTable)[z + w[0]] = static_cast<int16_t>(w[1]);
            GridInsert(f.zoneGrid, f.zoneTable, z, GridCellAt(f.zoneGrid, s.x + s.w / 2, s.y + s.h / 2));
        }
    }
    // A hero with the entity code's own request rule and flags, its box 20 x 40 with its top-left corner
    // at (left, top) and its position at the box's bottom centre.
    cEntity* hero(int32_t left, int32_t top, int32_t state) {
        cEntity* h = entityWithBox(0, left, top, left + 20, top + 40);
        EntityOpsReset();
        entityTable().heroEntity = h;
        h->type = kHeroType;
        h->state = state;
        h->requestedState = -1;
        h->x = (left + 10) << 8;
        h->y = (top + 40) << 8;
        return h;
    }
    static bool flag12(const cEntity* h) { return (h->flags >> 12) & 1; }
};

TEST_F(LevelZonesTest, WithoutATableNothingHappensAndTheCounterStands) {
    hero(100, 100, 0);
    world().tables.zoneAnimCounter = 2;
    HeroZoneChecks();
    EXPECT_EQ(world().tables.zoneAnimCounter, 2);
    zones({});
    for (int32_t expected : {3, 0, 1}) {
        HeroZoneChecks();
        EXPECT_EQ(world().tables.zoneAnimCounter, expected);
    }
}

TEST_F(LevelZonesTest, BoundsZonesApplyFrom128PixelsAboveOrInStates15And16) {
    // The hero stands at y 1000 (box 960..1000, x 500..520).
    struct Case {
        const char* what;
        int32_t state;
        std::vector<ZoneSource> list;
        bool flagged;
        int32_t left, top, right, bottom;
    } cases[] = {
        {"none: the empty box", 0, {}, false, 1920, 1440, 0, 0},
        {"127 above, state 0", 0, {{480, 873, 100, 200, kBounds, 0}}, false, 1920, 1440, 0, 0},
        {"128 above, state 0", 0, {{480, 872, 100, 200, kBounds, 0}}, true, 480, 872, 580, 1072},
        {"127 above, state 15", 15, {{480, 873, 100, 200, kBounds, 0}}, true, 480, 873, 580, 1073},
        {"127 above, state 16", 16, {{480, 873, 100, 200, kBounds, 0}}, true, 480, 873, 580, 1073},
        {"the union of two",
         0,
         {{400, 800, 110, 300, kBounds, 0}, {510, 700, 90, 280, kBounds, 0}},
         true,
         400,
         700,
         600,
         1100},
        {"an edge that only touches", 0, {{520, 800, 100, 300, kBounds, 0}}, false, 1920, 1440, 0, 0},
        {"another attribute", 0, {{480, 800, 100, 300, 12, 0}}, false, 1920, 1440, 0, 0},
    };
    for (const Case& c : cases) {
        cEntity* h = hero(500, 960, c.state);
        h->flags = 1 << 12; // left from the frame before
        zones(c.list);
        HeroZoneChecks();
        const FeatureTables& f = features();
        EXPECT_EQ(flag12(h), c.flagged) << c.what;
        EXPECT_EQ(f.zoneBoundsLeft, c.left) << c.what;
        EXPECT_EQ(f.zoneBoundsTop, c.top) << c.what;
        EXPECT_EQ(f.zoneBoundsRight, c.right) << c.what;
        EXPECT_EQ(f.zoneBoundsBottom, c.bottom) << c.what;
    }
    // kelvra_qvga's smaller world takes the hero from 64 pixels.
    selectVariant(qvgaVariant());
    for (const auto& [top, flagged] : {std::pair{937, false}, std::pair{936, true}}) {
        cEntity* h = hero(500, 960, 0);
        zones({{480, top, 100, 200, kBounds, 0}});
        HeroZoneChecks();
        EXPECT_EQ(flag12(h), flagged) << "kelvra_qvga, the zone's top at " << top;
    }
}

TEST_F(LevelZonesTest, AKillZoneRequestsDeathByTheRequestRule) {
    struct Case {
        const char* what;
        int32_t state, pending;
        int32_t requested; // afterwards
    } cases[] = {
        {"standing", 0, -1, 4},       {"already dead", 4, -1, -1},  {"in state 34", 34, -1, -1},
        {"state 1 pending", 0, 1, 1}, {"state 2 pending", 0, 2, 2}, {"state 4 pending", 0, 4, 4},
        {"state 7 pending", 0, 7, 4},
    };
    for (const Case& c : cases) {
        cEntity* h = hero(500, 960, c.state);
        h->requestedState = c.pending;
        h->stateChangeRequested = c.pending >= 0;
        zones({{400, 900, 200, 200, kKill, 0}});
        HeroZoneChecks();
        EXPECT_EQ(h->requestedState, c.requested) << c.what;
    }
}

// A colour of its own for each frame, that the 16-bit picture keeps apart.
uint32_t frameRgb(int32_t frame) {
    return static_cast<uint32_t>((frame & 31) << 19 | ((frame >> 5) << 5 | 0x40) << 8 | 0x80);
}

// The feature sprite: areas 0-3 (16 x 16) and the column frames, each a rectangle of its own colour.
std::vector<tools::RectangleFrame> featureFrames(int32_t bodyHeight = 16) {
    std::vector<tools::RectangleFrame> f(38);
    for (int32_t i = 0; i < 38; ++i) {
        f[i].width = 8;
        f[i].height = 8;
        f[i].colour = 0xFF000000u | frameRgb(i);
    }
    for (int32_t i = 0; i < 4; ++i) {
        f[i].width = f[i].height = 16;
        f[34 + i].height = bodyHeight;
    }
    return f;
}

class ZonePaintTest : public LevelZonesTest {
  protected:
    void SetUp() override {
        LevelZonesTest::SetUp();
        getStaticClass().screen.viewWidth = 64;
        getStaticClass().screen.viewHeight = 96;
        zrlib().screenWidth = 64;
        zrlib().screenHeight = 96;
        install(featureFrames());
    }
    void install(const std::vector<tools::RectangleFrame>& frames) {
        ASprite* s = loadSprite(tools::rectangleSprite(frames));
        (*world().level.featureSprites)[kZoneFeatureSpriteSlot] = s;
        image = Image::createImage(64, 96);
        zrlib().currentGraphics = image->getGraphics();
        pixels = newIntArray(64 * 96);
    }
    int32_t at(int32_t x, int32_t y) {
        image->getRGB(pixels, 0, 64, 0, 0, 64, 96);
        return (*pixels)[y * 64 + x] & 0xFFFFFF;
    }
    // What frame f's colour reads back as from the 16-bit picture: each channel scaled back to 0..255.
    static int32_t colourOf(int32_t frame) {
        const uint32_t rgb = frameRgb(frame);
        const int32_t r = (rgb >> 19) & 31, g = (rgb >> 10) & 63, b = (rgb >> 3) & 31;
        return (r * 255 / 31) << 16 | (g * 255 / 63) << 8 | (b * 255 / 31);
    }

    Image* image = nullptr;
    IntArray* pixels = nullptr;
};

TEST_F(ZonePaintTest, ATallColumnKeepsThePhaseOfItsSkippedRowsAndRestoresTheClip) {
    world().tables.zoneAnimCounter = 1;
    // Head at -200 (8 high), body rows from -192 every 16, bottom at 60 where the foot is drawn.
    ZoneColumnDraw(10, -200, 8, 260, false);
    for (int32_t y = 0; y < 60; y += 4)
        EXPECT_EQ(at(12, y), colourOf(34 + (1 + (y + 192) / 16) % 4)) << "row " << y;
    for (int32_t y = 60; y < 68; ++y)
        EXPECT_EQ(at(12, y), colourOf(30 + 1)) << "the foot below the body's clip, row " << y;
    EXPECT_EQ(at(12, 70), 0) << "nothing below the foot";
    EXPECT_EQ(at(30, 30), 0) << "nothing beside the column";
}

TEST_F(ZonePaintTest, AFrameWithoutHeightPaintsNoBodyAndEnds) {
    install(featureFrames(0));
    ZoneColumnDraw(10, 0, 8, 80, false);
    EXPECT_EQ(at(12, 4), colourOf(26));
    EXPECT_EQ(at(12, 40), 0);
    EXPECT_EQ(at(12, 82), colourOf(30));
}

TEST_F(ZonePaintTest, TheTileFillFollowsTheFrameCount) {
    for (int32_t count : {0, 5, 37, 38, 41}) {
        zrlib().frameCount = count;
        FeatureAreaTileDraw(0, 0, 20, 20);
        EXPECT_EQ(at(2, 2), colourOf(count % 38)) << count;
        EXPECT_EQ(at(30, 30), 0) << "clipped to the area " << count;
    }
}

TEST_F(ZonePaintTest, OnlyZonesFiledAroundTheViewsCornerArePainted) {
    // The view's corner (640, 480) is in grid cell (0, 0); the third zone is filed in row 2.
    zones({{650, 490, 16, 16, kFeature, 3},
           {4100, 490, 16, 16, kFeature, 1},
           {660, 4200, 16, 16, kFeature, 3}});
    zrlib().frameCount = 0;
    ZoneFeaturesDraw(2);
    EXPECT_EQ(at(12, 12), colourOf(0));
    // A zone of the same kind filed two cells down is not painted, even where its rectangle is.
    (*features().zoneTable)[kZoneWords * 2 + kY] = 490;
    (*features().zoneTable)[kZoneWords * 2 + kX] = 680;
    ZoneFeaturesDraw(2);
    EXPECT_EQ(at(42, 12), 0);
}

} // namespace
} // namespace kelvra::test
