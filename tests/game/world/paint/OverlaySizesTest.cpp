// The overlay images' sizes under each program: kelvra_vga's base image of 256 x 128, kelvra_qvga's of
// 90 x 50, with the shadow images, the region cut, the halving and the wave that follow them.
#include <string>
#include <vector>

#include "game/flow/FlowState.h"
#include "game/world/paint/GeneratedImages.h"
#include "game/world/paint/Overlay.h"
#include "game/world/paint/PaintState.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/platform/Variant.h"
#include "tests/game/world/ProgramValueRows.h"
#include "tests/game/world/WorldFixture.h"
#include "tests/game/world/paint/PaintSupport.h"

namespace kelvra::test {
namespace {

class OverlaySizesTest : public WorldFixture, public ::testing::WithParamInterface<const Variant*> {
  protected:
    void SetUp() override {
        WorldFixture::SetUp();
        selectVariant(*GetParam());
        ASSERT_TRUE(GameTablesInit()); // the base image and its buffer at the program's size
        installCosineTable();
        installMap(std::vector<std::string>(15, std::string(20, '.')));
        flow().canvas.screenWidth = 640;
        flow().canvas.screenHeight = 480;
        canvas = std::make_unique<Canvas>(640, 480);
    }
    void TearDown() override {
        canvas.reset();
        zrlib().trigTable = nullptr;
        WorldFixture::TearDown();
    }

    IntArray& pixels() { return *world().tables.overlayPixels; }
    int32_t rowLength() { return world().tables.overlayBaseImage->getWidth(); }

    Image* shadowImage(int32_t i) {
        ShadowImagesCreate();
        return static_cast<Image*>((*paintState().shadowImages)[i]);
    }

    // The overlay of an entity showing a 200 x 200 rectangle at (0, 0), drawn over the region; the
    // right end of its first row, or how many rows show it.
    int32_t drawn(int32_t x, int32_t width, bool rows) {
        cEntity* e = entityWithBox(1, 0, 0, 1, 1);
        ASprite* sprite = squareSprite({0xFF0000}, 200);
        e->player = newObject<ZRLibPlayer>();
        e->player->setSprite(sprite);
        AnimPlayerSetAnim(e->player, 0, -1);
        canvas->clear();
        world().tables.overlayPixelsState = 0;
        OverlayImagesDraw(e, x, 0, width, 80);
        zrlib().currentGraphics->setClip(0, 0, 640, 480);
        int32_t right = 0, shown = 0;
        for (int32_t sx = 0; sx < 640; ++sx)
            if (canvas->at(sx, 0) != 0) right = sx + 1;
        for (int32_t sy = 0; sy < 480; ++sy) {
            bool any = false;
            for (int32_t sx = 0; sx < 640 && !any; sx += 1)
                any = canvas->at(sx, sy) != 0;
            shown += any;
        }
        return rows ? shown : right;
    }

    // Row r of the buffer holds r + 1 before the halving; what row `row` holds after it, or with row -1
    // how many rows are not cleared.
    int32_t afterHalving(int32_t row) {
        const int32_t w = rowLength(), h = world().tables.overlayBaseImage->getHeight();
        for (int32_t i = 0; i < w * h; ++i)
            pixels()[i] = i / w + 1;
        OverlayRowsHalve();
        if (row >= 0) return pixels()[row * w];
        int32_t kept = 0;
        for (int32_t r = 0; r < h; ++r)
            kept += pixels()[r * w] != 0;
        return kept;
    }

    // The sideways shift of row pair k at phase 0: one opaque pixel at the start of every buffer row,
    // waved onto the picture at x 10.
    int32_t shiftOfRowPair(int32_t k) {
        const int32_t w = rowLength();
        for (int32_t i = 0; i < pixels().length(); ++i)
            pixels()[i] = i % w == 0 ? static_cast<int32_t>(0xFFFFFFFFu) : 0;
        canvas->clear();
        world().tables.overlayPixelsState = 0;
        zrlib().frameCount = 1;
        OverlayWaveDraw(10, 0, 60, 40);
        for (int32_t sx = 0; sx < 40; ++sx)
            if (canvas->at(sx, 2 * k) != 0) return sx - 10;
        return -100;
    }

    int32_t phaseAfterFrames2And3() {
        world().tables.overlayPixelsState = 0;
        for (int32_t frame : {2, 3}) {
            zrlib().frameCount = frame;
            OverlayWaveDraw(0, 0, 10, 10);
        }
        return world().tables.overlayPixelsState;
    }

    std::unique_ptr<Canvas> canvas;
};

TEST_P(OverlaySizesTest, EachCaseGivesTheProgramsValue) {
    expectProgramValues({
        {"base image width", 256, 90, [&] { return rowLength(); }},
        {"pixel buffer", 32768, 4500, [&] { return pixels().length(); }},
        {"shadow image 0 width", 36, 18, [&] { return shadowImage(0)->getWidth(); }},
        {"shadow image 1 width", 32, 14, [&] { return shadowImage(1)->getWidth(); }},
        {"shadow image 2 width", 28, 10, [&] { return shadowImage(2)->getWidth(); }},
        {"shadow image height", 24, 12, [&] { return shadowImage(2)->getHeight(); }},
        {"a 120 x 80 region: right end", 120, 90, [&] { return drawn(0, 120, false); }},
        {"a 120 x 80 region: rows shown", 64, 26, [&] { return drawn(0, 120, true); }},
        {"x -10, width 30: right end", 20, 20, [&] { return drawn(-10, 30, false); }},
        {"after halving, row 10 holds row 20", 21, 21, [&] { return afterHalving(10); }},
        {"after halving, row 25", 51, 26, [&] { return afterHalving(25); }},
        {"after halving, row 26", 53, 0, [&] { return afterHalving(26); }},
        {"after halving, rows not cleared", 64, 26, [&] { return afterHalving(-1); }},
        // The library's sine is even (0 at the quarter turn): shift k = (128 + 2 sin(64 - step k)) >> 8.
        {"shift of row pair 0", 0, 0, [&] { return shiftOfRowPair(0); }},
        {"shift of row pair 1", 1, 2, [&] { return shiftOfRowPair(1); }},
        {"shift of row pair 3", 2, 0, [&] { return shiftOfRowPair(3); }},
        {"phase after frames 2 and 3", 16, 42, [&] { return phaseAfterFrames2And3(); }},
    });
}

KELVRA_BOTH_VARIANTS(OverlaySizesTest);

} // namespace
} // namespace kelvra::test
