// Pendulums: the swing clock, the swing, the landing rules and the paint's thick line.
#include "game/world/features/Pendulums.h"

#include "game/entities/core/EntityTileContact.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/map/SpatialGrid.h"
#include "game/world/objects/ChainSegmentDraw.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "tests/game/world/pool/PoolFixture.h"

namespace kelvra::test {
namespace {

using namespace pendulum;

// Checks how pendulums keep time, swing, catch the hero and hold him up, then where chain lines
// fall and in which colours. The fixture writes records into the shared feature tables and files
// them in a grid; PendulumsUpdate takes the frame time from zrlib, advances the tick and moves the
// bobs, and the landing test changes the hero that the support probe is then given. A record is
// named by its word offset in the table, not by its index. The chain test needs no records: it
// fills a colour table, draws into a small picture and reads single pixels back.
struct PendulumSource {
    int32_t x, y, mirrored, phase, amplitude, speed, length;
};

class PendulumsTest : public PoolFixture {
  protected:
    void SetUp() override {
        PoolFixture::SetUp(); // the view at (640, 480)
        hero = standInHero(790, 590, 810, 610);
        // Positions carry eight fraction bits, while the box above is in whole pixels. The point
        // (800, 600) is also where a bob of length 100 hangs from a pivot at (800, 500), so the
        // landing tests start in contact.
        hero->x = 800 << 8;
        hero->y = 600 << 8;
    }
    void TearDown() override {
        FeatureTablesReset();
        zrlib().currentGraphics = zrlib().drawGraphics = nullptr;
        PoolFixture::TearDown();
    }
    // The records filed at their pivots, each bob hanging straight down, as the loader leaves them.
    void pendulums(const std::vector<PendulumSource>& list) {
        FeatureTables& f = features();
        f.pendulumTable = newShortArray(kPendulumWords * static_cast<int32_t>(list.size()));
        f.pendulumGrid = GridCreate(4, 4, 1024, 1024);
        for (size_t i = 0; i < list.size(); ++i) {
            const PendulumSource& s = list[i];
            // A record is 14 words long, so the second starts at 14 and the fourth at 42; these
            // are the offsets the tests hand to bob().
            const int32_t p = kPendulumWords * static_cast<int32_t>(i);
            const int32_t words[][2] = {
                {kPivotX, s.x},    {kPivotY, s.y},          {kBobX, s.x},      {kBobY, s.y + s.length},
                {kAnim, 0},        {kMirrored, s.mirrored}, {kPhase, s.phase}, {kAmplitude, s.amplitude},
                {kSpeed, s.speed}, {kLength, s.length}};
            for (const auto& w : words)
                (*f.pendulumTable)[p + w[0]] = static_cast<int16_t>(w[1]);
            // Filed by the pivot, which stays put while the bob swings. With cells of 1024 pixels,
            // a pivot at (3500, 3500) lands in column 3, row 3, far from the hero's cell (0, 0).
            GridInsert(f.pendulumGrid, f.pendulumTable, p, GridCellAt(f.pendulumGrid, s.x, s.y));
        }
    }
    static int32_t bob(int32_t p, int32_t w) { return (*features().pendulumTable)[p + w]; }

    cEntity* hero = nullptr;
};

TEST_F(PendulumsTest, TheClockTicksOnStrictlyMoreThanSixtyMsAndAtMostOnceAFrame) {
    pendulums({{800, 500, 0, 0, 20, 8, 100}});
    // The accumulator carries over from row to row, so the order matters. 40 + 40 = 80 gives a
    // tick and leaves 20; 20 + 40 = 60 is not over the limit and waits. The 130 ms frame reaches
    // 150 but ticks once, leaving 90, and the next frame spends that surplus although no time has
    // passed.
    struct Step {
        int32_t ms, accumulator, tick;
    } steps[] = {{40, 40, 0},  {40, 20, 1}, {40, 60, 1}, {40, 40, 2}, {40, 20, 3},
                 {130, 90, 4}, {0, 30, 5},  {0, 30, 5},  {60, 30, 6}};
    for (const Step& s : steps) {
        zrlib().frameDelta = s.ms;
        PendulumsUpdate();
        EXPECT_EQ(features().pendulumTickTime, s.accumulator) << s.ms;
        EXPECT_EQ(features().pendulumTick, s.tick) << s.ms;
    }
    PendulumTimersReset();
    EXPECT_EQ(features().pendulumTick, 0);
}

TEST_F(PendulumsTest, AmplitudeZeroHangsAtRestAndAMirroredPairIsSymmetric) {
    // 0: at rest; 1 and 2: a mirrored pair; 3: out of reach of the hero, never moved.
    pendulums({{700, 400, 0, 40, 0, 9, 100},
               {800, 400, 0, 10, 40, 7, 120},
               {900, 400, 1, 10, 40, 7, 120},
               {3500, 3500, 0, 10, 40, 7, 20}});
    bool swung = false;
    for (int32_t frame = 0; frame < 40; ++frame) {
        // 70 ms is over the limit of 60, so the clock ticks in each of the 40 frames.
        zrlib().frameDelta = 70;
        PendulumsUpdate();
        EXPECT_EQ(bob(0, kBobX), 700);
        EXPECT_EQ(bob(0, kBobY), 500);
        // Mirror images up to the rounding of a half pixel.
        EXPECT_NEAR(bob(14, kBobX) - 800, -(bob(28, kBobX) - 900), 1) << frame;
        EXPECT_EQ(bob(14, kBobY), bob(28, kBobY)) << frame;
        // Two bobs that never moved would pass the symmetry checks too; this proves that the pair
        // really swung.
        swung |= bob(14, kBobX) != 800;
        // Its amplitude and speed would move it if it were updated, so a bob still at 3500 + 20
        // shows that distant records are left alone.
        EXPECT_EQ(bob(42, kBobX), 3500);
        EXPECT_EQ(bob(42, kBobY), 3520);
    }
    EXPECT_TRUE(swung);
}

TEST_F(PendulumsTest, TheHeroLandsFromAboveInTheListedStatesOnly) {
    pendulums({{800, 500, 0, 0, 0, 0, 100}}); // bob at (800, 600), its frame over 800..815 x 600..615
    struct Case {
        const char* what;
        int32_t state, prevY, pathIndex;
        bool lands;
        int32_t lastX;
    } cases[] = {
        {"falling onto it", 7, 600, -1, true, 800},
        {"from above", 0, 580, -2, true, 800},
        {"riding something else", 10, 600, 14, true, 0},
        {"from below", 7, 601, -1, false, 0},
        {"state 34", 34, 590, -1, false, 0},
        {"state 1", 1, 590, -1, false, 0},
        {"state 8", 8, 590, -1, false, 0},
    };
    for (const Case& c : cases) {
        hero->state = c.state;
        hero->prevY = c.prevY << 8;
        hero->pathIndex = c.pathIndex;
        // A landing rewrites the flags, the path index and y, so they are set again for each case;
        // otherwise a case would start as a rider of the one before.
        hero->flags = 0;
        hero->y = 600 << 8;
        features().heroPendulumLastX = 0;
        EXPECT_EQ(PendulumHeroTest(0), c.lands) << c.what;
        // The last x is recorded when the hero was on no path, that is with a negative index.
        // Coming from record 14 he still lands, but the value stays at the 0 set above.
        EXPECT_EQ(features().heroPendulumLastX, c.lastX) << c.what;
        EXPECT_EQ(hero->flags, c.lands ? (1 << 1 | 1 << 14) : 0) << c.what;
        // Landing stores the record's offset, here 0, as the path index, so 0 means riding the
        // first pendulum and not riding nothing. The hero is also set one pixel into the frame, at
        // 601.
        EXPECT_EQ(hero->pathIndex, c.lands ? 0 : c.pathIndex) << c.what;
        EXPECT_EQ(hero->y, (c.lands ? 601 : 600) << 8) << c.what;
    }
    // A box that only touches the bob's frame does not land.
    hero->state = 7;
    hero->prevY = 590 << 8;
    // The box now ends at 600, exactly where the bob's frame begins. State and previous height
    // would both allow a landing, so the missing overlap alone refuses it.
    hero->boxBottom = 600;
    hero->boxTop = 580;
    EXPECT_FALSE(PendulumHeroTest(0));
}

TEST_F(PendulumsTest, TheSupportProbeHoldsARiderOverItsBobsFrameOnly) {
    pendulums({{800, 500, 0, 0, 0, 0, 100}}); // the bob's frame bounds run from 800 to 816
    // The probe needs a hero who is already riding, and this call makes him one; without it the
    // cases below would test nothing.
    ASSERT_TRUE(PendulumHeroTest(0));
    struct Case {
        const char* what;
        int32_t x;
        bool unsupported;
    } cases[] = {{"on the frame's left", 800, false},
                 {"on its right", 816, false},
                 {"left of it", 799, true},
                 {"right of it", 817, true}};
    for (const Case& c : cases) {
        hero->x = c.x << 8;
        EXPECT_EQ(EntityNoSupportProbe(hero), c.unsupported) << c.what;
    }
}

class ChainSegmentTest : public PoolFixture {
  protected:
    void SetUp() override {
        PoolFixture::SetUp();
        // 18 rows of three colours: centre line, plus side, minus side. Rows not listed below stay
        // grey, so a line drawn from a wrong row shows up.
        IntArray* colours = newIntArray(54);
        for (int32_t i = 0; i < 54; ++i)
            (*colours)[i] = 0x808080;
        // Row 4 has a minus colour of its own although style 4 must not draw that line. Rows 16
        // and 17 differ in the centre colour alone, so a blend between them is visible there: 50
        // percent of 0xFF gives 0x7F.
        const int32_t rows[][4] = {{0, 0xFF0000, 0x00FF00, 0x0000FF},
                                   {4, 0xFF0000, 0x00FF00, 0xFF00FF},
                                   {6, 0xFF0000, 0x00FF00, 0x0000FF},
                                   {16, 0x000000, 0x00FF00, 0x0000FF},
                                   {17, 0xFF0000, 0x00FF00, 0x0000FF}};
        for (const auto& r : rows)
            for (int32_t n = 0; n < 3; ++n)
                (*colours)[r[0] * 3 + n] = r[n + 1];
        world().tables.chainColours = colours;
    }
    void TearDown() override {
        zrlib().currentGraphics = zrlib().drawGraphics = nullptr;
        PoolFixture::TearDown();
    }
};

TEST_F(ChainSegmentTest, LinesSitBesideTheCentreByTheAngleInTheShadesColours) {
    // Lines from (16, 16) by (dx, dy); the side lines are read one and two pixels away at (16, 16) + d/2.
    struct Case {
        const char* what;
        int32_t style, dx, dy, shade;
        bool steep;
        int32_t plus, centre, minus, plus2, minus2; // -1: background
    } cases[] = {
        {"angle 32 is steep", 0, 12, 12, -1, true, 0x00FF00, 0xFF0000, 0x0000FF, -1, -1},
        {"angle 31 is not", 0, 14, 12, -1, false, 0x00FF00, 0xFF0000, 0x0000FF, -1, -1},
        {"style 4 has no minus line", 4, 0, 12, -1, true, 0x00FF00, 0xFF0000, -1, -1, -1},
        {"style 6 adds the outer pair", 6, 12, 0, -1, false, 0x00FF00, 0xFF0000, 0x0000FF, 0x00FF00,
         0x0000FF},
        {"shade -2: row 16, three lines", 6, 12, 0, -2, false, 0x00FF00, 0x000000, 0x0000FF, -1, -1},
        {"shade 50 halfway between rows 16 and 17", 0, 12, 0, 50, false, 0x00FF00, 0x7F0000, 0x0000FF, -1,
         -1},
    };
    IntArray* px = newIntArray(1);
    for (const Case& c : cases) {
        // Rounds the angle from 8 fraction bits to whole units, 256 to the circle, so (12, 12)
        // gives 32. The assertion keeps the table's steep column in step with the angle ranges
        // before the column is used to choose pixels.
        const int32_t a = (VectorAngle(c.dx, c.dy) + 128) >> 8;
        ASSERT_EQ((a >= 32 && a <= 96) || (a >= 160 && a <= 224), c.steep) << c.what << " a " << a;
        Image* image = Image::createImage(48, 48);
        Graphics* g = image->getGraphics();
        g->setColor(0x404040);
        g->fillRect(0, 0, 48, 48);
        zrlib().currentGraphics = g;
        ChainSegmentDraw(c.style, 16, 16, 16 + c.dx, 16 + c.dy, c.shade);
        // Steep lines have their side lines left and right of the centre, flat ones above and
        // below. For (12, 12) the midpoint is (22, 22), so the plus line is read at (23, 22).
        const int32_t ox = c.steep ? 1 : 0, oy = c.steep ? 0 : 1;
        const int32_t mx = 16 + c.dx / 2, my = 16 + c.dy / 2;
        const struct {
            int32_t k, expected;
        } reads[] = {{1, c.plus}, {0, c.centre}, {-1, c.minus}, {2, c.plus2}, {-2, c.minus2}};
        for (const auto& r : reads) {
            // The centre line's own pixel at the midpoint may round; read where the pixels are exact.
            image->getRGB(px, 0, 1, mx + r.k * ox, my + r.k * oy, 1, 1);
            const int32_t expected = r.expected < 0 ? 0x404040 : r.expected;
            for (int32_t shift = 0; shift <= 16; shift += 8) {
                const int32_t got = ((*px)[0] >> shift) & 0xFF, want = (expected >> shift) & 0xFF;
                // The tolerance covers the 16-bit picture: a five-bit channel cuts 127 down to 15,
                // which reads back as 123. The background of 64 is still far enough from the line
                // colours to be told apart.
                EXPECT_NEAR(got, want, 8) << c.what << " line " << r.k << " shift " << shift;
            }
        }
    }
}

} // namespace
} // namespace kelvra::test
