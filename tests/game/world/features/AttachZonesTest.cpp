// Attach zones: the path walk on 40 ms frames, sleep and wake, the hero's landing sweep and band, the
// ride and its camera, walking off, the painting and the broken paths that must not move or crash.
#include "game/world/features/AttachZones.h"

#include <string>
#include <vector>

#include "game/entities/core/EntityTileContact.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/world/camera/CameraState.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/map/SpatialGrid.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "tests/game/entities/core/EntityFixture.h"

namespace kelvra::test {
namespace {

using namespace attachzone;

// A path point: its place and the list index of the next point, or one of the negative links.
struct Point {
    int32_t x, y, next;
};
struct Zone {
    int32_t first; // list index, -1 none
    int32_t speed = 500, width = 64, height = 16, endWait = 80, flags = 0, kind = 0, startDelay = 0;
};

class AttachZonesTest : public EntityFixture {
  protected:
    void SetUp() override {
        EntityFixture::SetUp();
        levels().play.currentLevel = 1; // a level with attach zones
        HeroStaticsReset();
        zrlib().frameDelta = 40;
    }
    void TearDown() override {
        FeatureTablesReset();
        HeroStaticsReset();
        zrlib().frameKeys = nullptr;
        zrlib().currentGraphics = zrlib().drawGraphics = nullptr;
        EntityFixture::TearDown();
    }

    // The tables as the loader leaves them, then the level start's reset.
    void build(const std::vector<Point>& points, const std::vector<Zone>& zones) {
        FeatureTables& f = features();
        f.attachPointTable = newShortArray(kAttachPointWords * int32_t(points.size()));
        f.attachZoneTable = newShortArray(kAttachZoneWords * int32_t(zones.size()));
        f.attachZoneGrid = GridCreate(4, 4, 640, 480);
        auto link = [](int32_t n) { return n < 0 ? n : kAttachPointWords * n; };
        for (size_t i = 0; i < points.size(); ++i)
            (*f.attachPointTable)[kAttachPointWords * int32_t(i) + kPointPrev] = -1;
        for (size_t i = 0; i < points.size(); ++i) {
            const int32_t q = kAttachPointWords * int32_t(i);
            ShortArray& t = *f.attachPointTable;
            t[q + kPointX] = int16_t(points[i].x);
            t[q + kPointY] = int16_t(points[i].y);
            t[q + kPointNext] = int16_t(link(points[i].next));
            if (points[i].next >= 0) t[link(points[i].next) + kPointPrev] = int16_t(q);
        }
        for (size_t i = 0; i < zones.size(); ++i) {
            const int32_t z = kAttachZoneWords * int32_t(i);
            const Zone& s = zones[i];
            const int32_t words[][2] = {{kKind, s.kind},
                                        {kSpeed, s.speed},
                                        {kWidth, s.width},
                                        {kHeight, s.height},
                                        {kFirstPoint, link(s.first)},
                                        {kStartDelay, s.startDelay},
                                        {kEndWait, s.endWait},
                                        {kFlags, s.flags},
                                        {kX, 1000},
                                        {kY, 1000}};
            for (const auto& w : words)
                (*f.attachZoneTable)[z + w[0]] = int16_t(w[1]);
            GridInsert(f.attachZoneGrid, f.attachZoneTable, z, GridCellAt(f.attachZoneGrid, 1000, 1000));
        }
        AttachZonesReset();
    }
    static int32_t zw(int32_t z, int32_t w) { return (*features().attachZoneTable)[z + w]; }

    struct Frame {
        int32_t x, y, state;
    };
    // One zone updated frame by frame against the expected places and states.
    void walk(int32_t z, const std::vector<Frame>& frames) {
        for (size_t n = 0; n < frames.size(); ++n) {
            AttachZoneUpdate(z);
            EXPECT_EQ(zw(z, kX), frames[n].x) << "frame " << n + 1;
            EXPECT_EQ(zw(z, kY), frames[n].y) << "frame " << n + 1;
            EXPECT_EQ(zw(z, kState), frames[n].state) << "frame " << n + 1;
        }
    }

    // A hero whose box is 16 x 40 standing on (x, y) in pixels, rebuilt whenever asked.
    cEntity* hero(int32_t x, int32_t y, int32_t state = 9, int32_t vy = 256) {
        cEntity* h = standInHero(0, 0, 0, 0);
        h->state = state;
        h->vy = vy;
        place(h, x, y);
        h->prevX = h->x;
        h->prevY = h->y;
        entityOps().refreshBox = [](cEntity* e) { box(e); };
        return h;
    }
    static void box(cEntity* e) {
        const int32_t x = (e->x + 128) >> 8, y = (e->y + 128) >> 8;
        e->boxLeft = x - 8;
        e->boxRight = x + 8;
        e->boxTop = y - 40;
        e->boxBottom = y;
    }
    static void place(cEntity* e, int32_t x, int32_t y) {
        e->x = x << 8;
        e->y = y << 8;
        box(e);
    }
    void press(int32_t key) {
        zrlib().frameKeys = newByteArray(20);
        (*zrlib().frameKeys)[key] = 1;
    }
};

// Segments 40 pixels long at 500 px/s: half a segment per 40 ms frame, so a zone stays on its point for
// the frame that starts a segment (the position trails the progress) and snaps to the next on the second.
TEST_F(AttachZonesTest, AnOpenPathReversesAndWaitsAtBothEnds) {
    build({{100, 100, 1}, {140, 100, 2}, {140, 140, -1}}, {{0}});
    walk(0, {{100, 100, 1},
             {140, 100, 1},
             {140, 100, 1},
             {140, 140, 1},
             {140, 140, 2},
             {140, 140, 2}, // the end: reversed, 80 ms wait
             {140, 140, 1},
             {140, 100, 1},
             {140, 100, 1},
             {100, 100, 1},
             {100, 100, 2},
             {100, 100, 2}, // the first point: forward again
             {100, 100, 1},
             {140, 100, 1}});
    EXPECT_EQ(zw(0, kLinkSlot), 3);
    EXPECT_EQ(zw(0, kCurrentPoint), 4);
}

TEST_F(AttachZonesTest, MinusThreeJumpsBackAndMinusTwoParks) {
    build({{100, 100, 1}, {140, 100, -3}, {300, 100, 3}, {340, 100, -2}},
          {{0}, {2, 500, 64, 16, 80, 0, 0, 0}});
    walk(0, {{100, 100, 1},
             {140, 100, 1},
             {100, 100, 0},
             {100, 100, 0}, // back at the first point, waiting 80 ms idle
             {100, 100, 1},
             {140, 100, 1},
             {100, 100, 0}});
    EXPECT_EQ(zw(0, kLinkSlot), 3) << "the jump back keeps the direction";
    std::vector<Frame> parked = {{300, 100, 1}, {340, 100, 1}};
    for (int32_t n = 0; n < 20; ++n)
        parked.push_back({340, 100, 0});
    walk(kAttachZoneWords, parked);
    AttachZonesReset();
    EXPECT_EQ(zw(kAttachZoneWords, kX), 300);
    EXPECT_EQ(zw(kAttachZoneWords, kCurrentPoint), 8);
}

TEST_F(AttachZonesTest, ARiderOnAZoneWaitingAfterAJumpBackIsNotPushed) {
    build({{100, 100, 1}, {140, 100, -3}}, {{0, 500, 64, 16, 200}});
    for (int32_t n = 0; n < 2; ++n)
        AttachZoneUpdate(0);
    cEntity* h = hero(140, 90, 0, 0);
    features().currentAttachZone = 0;
    AttachZoneUpdate(0); // the jump back carries the rider with the zone
    HeroZoneInteraction(-1);
    EXPECT_EQ(h->x, 100 << 8);
    for (int32_t n = 0; n < 4; ++n) { // the 200 ms wait
        AttachZoneUpdate(0);
        HeroZoneInteraction(-1);
        EXPECT_EQ(zw(0, kState), 0);
        EXPECT_EQ(h->x, 100 << 8) << n;
    }
}

TEST_F(AttachZonesTest, TheStepIsTruncatedToPixelsFirstAndTheProgressIsSixteenBitsUnsigned) {
    // 20 px/s x 40 ms is 0.8 pixels: nothing moves, however long it runs.
    build({{100, 100, 1}, {140, 100, -1}}, {{0, 20}});
    for (int32_t n = 0; n < 100; ++n)
        AttachZoneUpdate(0);
    EXPECT_EQ(zw(0, kX), 100);
    EXPECT_EQ(zw(0, kProgress), 0);
    // 60 pixels a frame on a 200-pixel segment: the progress passes 32767 (stored negative) and the
    // position, one step behind, goes on from it.
    build({{100, 100, 1}, {300, 100, -1}}, {{0, 1500}});
    struct Step {
        int32_t x, progress;
    } steps[] = {{100, 19660}, {160, 39320}, {220, 58980}, {300, 13104}};
    for (const Step& s : steps) {
        AttachZoneUpdate(0);
        EXPECT_EQ(zw(0, kX), s.x);
        EXPECT_EQ(zw(0, kProgress) & 0xFFFF, s.progress);
    }
    EXPECT_EQ(zw(0, kCurrentPoint), 4);
}

TEST_F(AttachZonesTest, ASleeperWakesOnALandingAndSleepsBackAtItsFirstPointWithoutARider) {
    build({{100, 100, 1}, {140, 100, -1}}, {{0, 500, 64, 16, 80, 2}});
    EXPECT_EQ(zw(0, kFlags), kAsleep) << "loaded flags put the zone to sleep at every reset";
    cEntity* h = hero(100, 60);
    h->prevY = 40 << 8;
    (*features().attachZoneTable)[kTimer] = 500;
    HeroZoneInteraction(0);
    EXPECT_EQ(features().currentAttachZone, 0);
    EXPECT_EQ(zw(0, kFlags), kSleepsAtStart);
    EXPECT_EQ(zw(0, kTimer), 0) << "it starts at once";
    // With its rider it leaves the first point; the rider gone, it comes back and falls asleep there.
    walk(0, {{100, 100, 1}, {140, 100, 1}});
    features().currentAttachZone = -1;
    walk(0, {{140, 100, 2}, {140, 100, 2}, {140, 100, 1}, {100, 100, 1}});
    AttachZoneUpdate(0);
    EXPECT_EQ(zw(0, kFlags), kAsleep);
    EXPECT_EQ(zw(0, kX), 100);
    // A rider keeps it awake at the same place: it waits and goes on.
    (*features().attachZoneTable)[kFlags] = kSleepsAtStart;
    (*features().attachZoneTable)[kLinkSlot] = 2;
    features().currentAttachZone = 0;
    walk(0, {{100, 100, 2}, {100, 100, 2}, {100, 100, 1}, {140, 100, 1}});
    EXPECT_EQ(zw(0, kFlags), kSleepsAtStart);
}

TEST_F(AttachZonesTest, TheFeetBandFindsAZoneItStrictlyOverlaps) {
    // The zone covers 268..331 x 292..307; the band is the box's width, 10 pixels high, ending at the feet.
    build({{300, 300, -1}}, {{0}});
    struct Case {
        int32_t x, y, found;
    } cases[] = {{300, 292, -1}, {300, 293, 0}, {300, 317, 0}, {300, 318, -1},
                 {260, 300, -1}, {261, 300, 0}, {339, 300, 0}, {340, 300, -1}};
    for (const Case& c : cases) {
        hero(c.x, c.y);
        EXPECT_EQ(AttachZoneHeroCheck(), c.found) << c.x << ", " << c.y;
    }
    cEntity* h = hero(300, 300);
    h->boxTop = h->boxBottom;
    EXPECT_EQ(AttachZoneHeroCheck(), -1) << "a box without height finds nothing";
    h = hero(300, 300);
    features().currentAttachZone = 0;
    EXPECT_EQ(AttachZoneHeroCheck(), -1) << "a rider finds nothing more";
}

TEST_F(AttachZonesTest, TheSweepCatchesAFastMoveThroughAZone) {
    build({{300, 300, -1}}, {{0}});
    struct Case {
        const char* what;
        int32_t fromX, fromY, toX, toY, width, found;
    } cases[] = {
        {"falling 400 px through it", 300, 100, 300, 500, 16, 0},
        {"rising 400 px through it", 300, 500, 300, 100, 16, 0},
        {"falling 400 px beside it", 400, 100, 400, 500, 16, -1},
        {"600 px across it", 0, 300, 600, 300, 16, 0},
        {"a diagonal through it", 100, 100, 500, 500, 16, 0},
        {"a zero-width box across it tests only its end", 0, 300, 600, 300, 0, -1},
        {"a zero-width box ending on it", 0, 300, 300, 300, 0, 0},
    };
    for (const Case& c : cases) {
        cEntity* h = hero(c.toX, c.toY);
        h->prevX = c.fromX << 8;
        h->prevY = c.fromY << 8;
        h->boxRight = h->boxLeft + c.width;
        EXPECT_EQ(AttachZoneHeroCheck(), c.found) << c.what;
    }
}

TEST_F(AttachZonesTest, ALandingNeedsAFallInAnAirborneState) {
    build({{300, 300, -1}}, {{0}});
    struct Case {
        const char* what;
        int32_t state, vy, found, key;
        bool attached;
        std::vector<std::string> calls;
    } cases[] = {
        {"falling in state 9", 9, 256, 0, -1, true, {"flag 1", "state 11"}},
        {"state 7 at vy 1", 7, 1, 0, -1, true, {"flag 1", "state 11"}},
        {"state 10", 10, 300, 0, -1, true, {"flag 1", "state 11"}},
        {"vy 0", 9, 0, 0, -1, false, {}},
        {"rising", 7, -256, 0, -1, false, {}},
        {"standing", 0, 256, 0, -1, false, {}},
        {"nothing found", 9, 256, -1, -1, false, {}},
        {"found -2", 9, 256, -2, -1, false, {}},
        {"state 34", 34, 256, 0, -1, false, {}},
        {"the up key jumps on at once", 9, 256, 0, 1, true, {}},
        {"another key lands", 9, 256, 0, 5, true, {"flag 1", "state 11"}},
    };
    for (const Case& c : cases) {
        cEntity* h = hero(300, 290, c.state, c.vy);
        heroLog() = HeroLog{};
        features().currentAttachZone = -1;
        zrlib().frameKeys = nullptr;
        if (c.key >= 0) press(c.key);
        HeroZoneInteraction(c.found);
        EXPECT_EQ(features().currentAttachZone, c.attached ? 0 : -1) << c.what;
        EXPECT_EQ(heroLog().calls, c.calls) << c.what;
        EXPECT_EQ(h->vy, c.attached && c.key != 1 ? 0 : c.vy) << c.what;
        // The jump is the hero's own request, not one through the entity seam.
        EXPECT_EQ(h->stateChangeRequested != 0 && h->requestedState == 7, c.key == 1) << c.what;
    }
    EXPECT_EQ(heroStatics().heroKeyPressed, 5);
}

TEST_F(AttachZonesTest, TheRiderIsCarriedAndTheCameraFollowsHorizontalMotionOnly) {
    // Zone 0 goes left, zone 1 right, zone 2 down; each is 64 x 16.
    build({{300, 300, 1}, {260, 300, -1}, {700, 300, 3}, {740, 300, -1}, {1100, 300, 5}, {1100, 340, -1}},
          {{0}, {2}, {4}});
    struct Case {
        const char* what;
        int32_t zone, state, modeX, modeY, dx;
    } cases[] = {
        {"moving left", 0, 0, 8, 1, -40},
        {"moving right", kAttachZoneWords, 0, 7, 1, 40},
        {"moving down leaves the camera alone", 2 * kAttachZoneWords, 0, 5, 5, 0},
        {"state 9 drops the vertical follow", kAttachZoneWords, 9, 7, 0, 40},
    };
    for (const Case& c : cases) {
        AttachZonesReset();
        const int32_t startX = zw(c.zone, kX);
        cEntity* h = hero(startX + 4, 200, c.state, 0);
        heroLog() = HeroLog{};
        features().currentAttachZone = c.zone;
        camera().cameraModeX = camera().cameraModeY = 5;
        AttachZoneUpdate(c.zone); // the first frame of a segment trails: still on the point
        AttachZoneUpdate(c.zone);
        world().tables.heroOnAttachZone = 0;
        HeroZoneInteraction(-1);
        EXPECT_EQ(h->x, (startX + 4 + c.dx) << 8) << c.what;
        EXPECT_EQ(h->y, (zw(c.zone, kY) - 8 - 2) << 8) << c.what;
        EXPECT_EQ(camera().cameraModeX, c.modeX) << c.what;
        EXPECT_EQ(camera().cameraModeY, c.modeY) << c.what;
        EXPECT_EQ(world().tables.heroOnAttachZone, 1) << c.what;
        EXPECT_EQ(features().currentAttachZone, c.zone) << c.what;
        EXPECT_TRUE(heroLog().calls.empty()) << c.what;
    }
    // State 10 on the zone lands; rising in state 7 lets go at once.
    cEntity* h = hero(304, 200, 10, 500);
    features().currentAttachZone = 0;
    heroLog() = HeroLog{};
    HeroZoneInteraction(-1);
    EXPECT_EQ(heroLog().calls, (std::vector<std::string>{"flag 1", "state 11"}));
    EXPECT_EQ(h->vy, 0);
    h->state = 7;
    h->vy = -1;
    HeroZoneInteraction(-1);
    EXPECT_EQ(features().currentAttachZone, -1);
    EXPECT_EQ(h->y, (300 - 8 - 2) << 8) << "a jump is not pulled back onto the zone";
}

TEST_F(AttachZonesTest, TheSupportProbeFindsTheRiddenZoneUnderTheRider) {
    build({{300, 300, -1}}, {{0}});
    AttachZonesReset();
    cEntity* h = hero(304, 200, 0, 0);
    h->triggerIndex = -1; // in no trigger zone, as a parsed record starts
    features().currentAttachZone = 0;
    EXPECT_FALSE(EntityNoSupportProbe(h)) << "riding the zone";
    features().currentAttachZone = -1;
    EXPECT_TRUE(EntityNoSupportProbe(h)) << "over empty cells with no zone ridden";
}

TEST_F(AttachZonesTest, WalkingOffLoopsAnimation29AndDrops) {
    build({{300, 300, -1}}, {{0}});
    struct Case {
        const char* what;
        int32_t x, anim, aframe, finished, aframeAfter;
        bool off;
    } cases[] = {
        {"the box's right edge on the zone's left edge stays", 260, 3, 2, 1, 2, false},
        {"past the left edge", 259, 3, 2, 1, 0, true},
        {"the box's left edge on the zone's right edge", 340, 3, 2, 1, 0, true},
        {"29 already playing goes on", 400, 29, 2, 0, 2, true},
        {"a finished 29 restarts", 400, 29, 2, 1, 0, true},
    };
    for (const Case& c : cases) {
        cEntity* h = hero(c.x, 290, 0, 0);
        h->player = newObject<ZRLibPlayer>();
        h->player->m_animation = c.anim;
        h->player->m_aframe = c.aframe;
        h->player->m_finished = uint8_t(c.finished);
        heroLog() = HeroLog{};
        features().currentAttachZone = 0;
        HeroZoneInteraction(-1);
        EXPECT_EQ(features().currentAttachZone, c.off ? -1 : 0) << c.what;
        EXPECT_EQ(heroLog().calls, c.off ? std::vector<std::string>{"state 10"} : std::vector<std::string>{})
            << c.what;
        EXPECT_EQ(h->player->m_animation, c.off ? 29 : c.anim) << c.what;
        EXPECT_EQ(h->player->m_aframe, c.aframeAfter) << c.what;
        if (c.off && c.aframeAfter == 0) { // started afresh
            EXPECT_EQ(h->player->m_loops, -2) << c.what;
            EXPECT_EQ(h->player->m_finished, 0) << c.what;
        }
    }
    // State 34 lets go of the zone and nothing else.
    cEntity* h = hero(300, 290, 34, 0);
    features().currentAttachZone = 0;
    heroLog() = HeroLog{};
    HeroZoneInteraction(0);
    EXPECT_EQ(features().currentAttachZone, -1);
    EXPECT_TRUE(heroLog().calls.empty());
    EXPECT_EQ(h->y, 290 << 8);
}

TEST_F(AttachZonesTest, BrokenPathsKeepTheZoneInPlace) {
    struct Case {
        const char* what;
        std::vector<Point> points;
        int32_t first;
        std::vector<Frame> frames;
    } cases[] = {
        {"two points at one place are passed at once",
         {{100, 100, 1}, {100, 100, 2}, {140, 100, -1}},
         0,
         {{100, 100, 1}, {100, 100, 1}, {140, 100, 1}}},
        {"a single point: both ends at once",
         {{100, 100, -1}},
         0,
         {{100, 100, 2}, {100, 100, 2}, {100, 100, 2}}},
        {"a first point that parks", {{100, 100, -2}}, 0, {{100, 100, 0}, {100, 100, 0}}},
        {"no first point", {{100, 100, -1}}, -1, {{1000, 1000, 1}, {1000, 1000, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build(c.points, {{c.first}});
        walk(0, c.frames);
    }
    // A zone coming back to a first point that parks forward: the reversed link is negative, so it stays
    // and then parks.
    build({{100, 100, -2}}, {{0}});
    (*features().attachZoneTable)[kLinkSlot] = 2;
    walk(0, {{100, 100, 2}, {100, 100, 0}, {100, 100, 0}});
}

TEST_F(AttachZonesTest, ZonesNearTheViewArePaintedWithTheirLoopingAnimation) {
    // Animation 0 of slot 30 cycles three 16 x 16 frames: red, green, blue.
    std::vector<tools::RectangleFrame> frames(3);
    const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (int32_t i = 0; i < 3; ++i) {
        frames[i].width = frames[i].height = 16;
        frames[i].colour = colours[i];
    }
    tools::SpriteSource source = tools::rectangleSprite(frames);
    source.anims[0].count = 3;
    (*world().level.featureSprites)[30] = loadSprite(source);
    // The view is at (640, 480): its centre (960, 720). Zone 1 is two grid cells away.
    build({{960, 720, -1}, {2200, 1400, -1}}, {{0}, {1}});
    Image* image = Image::createImage(640, 480);
    zrlib().currentGraphics = image->getGraphics();
    IntArray* px = newIntArray(1);
    auto at = [&](int32_t x, int32_t y) {
        image->getRGB(px, 0, 1, x, y, 1, 1);
        return (*px)[0] & 0xFFFFFF;
    };
    const int32_t expected[] = {0xFF0000, 0xFF0000, 0x00FF00, 0x00FF00, 0x0000FF, 0x0000FF, 0xFF0000};
    for (int32_t frame = 0; frame < 7; ++frame) {
        zrlib().frameCount = frame;
        AttachZonesDraw();
        // Drawn centred on the zone's x, its top at the zone's y.
        EXPECT_EQ(at(312, 240), expected[frame]) << frame;
        EXPECT_EQ(at(327, 255), expected[frame]) << frame;
    }
    EXPECT_EQ(at(311, 240), 0);
    EXPECT_EQ(at(328, 240), 0);
    FeatureTablesReset();
    AttachZonesDraw(); // no table: nothing, no crash
}

TEST_F(AttachZonesTest, TheKindChoosesTheSpriteAndAnimation) {
    // Animation i of slot 30 is a red square and of slot 4 a green one, with blue 8 x i.
    auto coloured = [&](int32_t count, uint32_t base) {
        std::vector<tools::RectangleFrame> frames(count);
        for (int32_t i = 0; i < count; ++i) {
            frames[i].width = frames[i].height = 16;
            frames[i].colour = 0xFF000000 | base | uint32_t(8 * i);
        }
        return loadSprite(tools::rectangleSprite(frames));
    };
    (*world().level.featureSprites)[30] = coloured(10, 0xF80000);
    (*world().level.featureSprites)[4] = coloured(13, 0x00F800);
    struct Case {
        int32_t kind, slot, anim;
    } cases[] = {{0, 30, 0}, {1, 30, 1}, {2, 30, 2},  {5, 30, 5},
                 {6, 4, 9},  {9, 4, 12}, {10, 30, 0}, {-1, 30, 0}};
    Image* image = Image::createImage(640, 480);
    zrlib().currentGraphics = image->getGraphics();
    IntArray* px = newIntArray(1);
    for (const Case& c : cases) {
        Zone zone{0};
        zone.kind = c.kind;
        build({{960, 720, -1}}, {zone});
        AttachZoneDraw(0);
        image->getRGB(px, 0, 1, 320, 248, 1, 1);
        const int32_t red = ((*px)[0] >> 16) & 0xFF, green = ((*px)[0] >> 8) & 0xFF, blue = (*px)[0] & 0xFF;
        EXPECT_EQ(red > 0x80 ? 30 : green > 0x80 ? 4 : -1, c.slot) << "kind " << c.kind;
        EXPECT_EQ(blue >> 3, c.anim) << "kind " << c.kind;
    }
}

} // namespace
} // namespace kelvra::test
