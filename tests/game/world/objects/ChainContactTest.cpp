#include "tests/game/world/objects/ObjectsFixture.h"

namespace kelvra::test {
namespace {

// A hanging kind-0 chain at x 200 (y 100 to 180), a stretched kind-1 chain at y 300 (x 400 to 464) and a
// kind-7 hook at x 600 (y 100 to 148), all in the first cell; a body whose box is the body position.
class ChainContactTest : public ObjectsFixture {
  protected:
    void SetUp() override {
        ObjectsFixture::SetUp();
        // The clipped points the library's initialiser would make.
        zrlib().clipPoints = newObjectArray(nullptr, 2);
        for (int32_t i = 0; i < 2; ++i)
            (*zrlib().clipPoints)[i] = newIntArray(2);
        hanging = LevelObjectCreate(0, 200, 100, 6, 8, 0, 0, 5, -1, 0);
        stretched = LevelObjectCreate(1, 400, 300, 5, 8, 0, 0, 5, -1, 0);
        hook = LevelObjectCreate(7, 600, 100, 4, 8, 0, 0, 5, -1, 0);
        ASSERT_EQ(LevelObjectsInView(), 3);
    }
    void TearDown() override {
        zrlib().clipPoints = nullptr; // it lived in this test's pools
        ObjectsFixture::TearDown();
    }
    int32_t hanging = -1, stretched = -1, hook = -1;
};

TEST_F(ChainContactTest, Sweeps) {
    struct Case {
        const char* name;
        int32_t x0, y0, x1, y1, w, h; // pixels
        int32_t excluded = -1, mask = 0;
        int32_t paramC = 5;             // the hanging chain's
        int32_t object = -1, point = 0; // expected: point `point` of the object, -1 none
        int32_t cx = 0, cy = 0;         // expected contact, pixels
    };
    const std::vector<Case> cases{
        {"box height 0", 190, 120, 190, 120, 20, 0},
        {"still body, top edge across the hanging chain", 190, 120, 190, 120, 20, 40, -1, 0, 5, 0, 2, 200,
         120},
        {"hanging chain through the box but not its top edge", 190, 90, 190, 90, 20, 40},
        {"excluded object", 190, 120, 190, 120, 20, 40, 0},
        {"masked kind", 190, 120, 190, 120, 20, 40, -1, 1},
        {"retracting timed chain", 190, 120, 190, 120, 20, 40, -1, 0, 3},
        {"coming-down timed chain", 190, 120, 190, 120, 20, 40, -1, 0, 4},
        {"timed chain while down", 190, 120, 190, 120, 20, 40, -1, 0, 8, 0, 2, 200, 120},
        {"stretched chain half a box below", 420, 245, 420, 245, 20, 40, -1, 0, 5, 15, 2, 430, 300},
        {"stretched chain farther below", 420, 235, 420, 235, 20, 40},
        {"the hook is never met, whatever the mask", 590, 110, 590, 110, 20, 40, -1, 0},
        // Tested at x 140, 160 and 180 (y 100, 110, 120 on the line) and 210: the third test meets it.
        {"3.5 box widths to the right", 140, 100, 210, 135, 20, 40, -1, 0, 5, 0, 2, 200, 120},
        {"moved less than a box: only the end", 190, 120, 205, 150, 20, 40},
        // Without width the box cannot step sideways: the end is met, not the start.
        {"zero-width box moving sideways", 420, 250, 430, 255, 0, 40, -1, 0, 5, 15, 2, 430, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        objects()[hanging + lobj::kParamC] = static_cast<int16_t>(c.paramC);
        IntArray& pr = *world().tables.chainContactProbe;
        const int32_t values[10] = {c.x0 * 256, c.y0 * 256, c.x1 * 256, c.y1 * 256, c.x1 * 256,
                                    c.y1 * 256, c.w * 256,  c.h * 256,  c.excluded, c.mask};
        for (int32_t i = 0; i < 10; ++i)
            pr[i] = values[i];
        const int32_t r = LevelObjectContactResolve();
        if (c.object == -1) {
            EXPECT_EQ(r, -1);
            continue;
        }
        // The far end of the crossed segment.
        EXPECT_EQ(r, chain(c.object)[c.point]);
        EXPECT_EQ(pr[2], c.cx * 256);
        EXPECT_EQ(pr[3], c.cy * 256);
    }
}

TEST_F(ChainContactTest, OtherKindsAreMetByTheBoxOnTheirSegment) {
    // A creature line (kind 2) lying from (300, 200) to the right: a box over its middle meets it where
    // the line enters the box, on the segment.
    const int32_t line = LevelObjectCreate(2, 300, 200, 3, 8, 0, 0, 5, -1, 0);
    LevelObjectsInView();
    IntArray& pr = *world().tables.chainContactProbe;
    const int32_t values[10] = {310 * 256, 190 * 256, 310 * 256, 190 * 256, 310 * 256,
                                190 * 256, 10 * 256,  20 * 256,  -1,        0};
    for (int32_t i = 0; i < 10; ++i)
        pr[i] = values[i];
    EXPECT_EQ(LevelObjectContactResolve(), chain(line)[1]);
    EXPECT_EQ(pr[2], 310 * 256);
    EXPECT_EQ(pr[3], 200 * 256);
    // Beyond the line's end the clipped points lie off every segment.
    pr[0] = pr[2] = pr[4] = 340 * 256;
    EXPECT_EQ(LevelObjectContactResolve(), -1);
}

} // namespace
} // namespace kelvra::test
