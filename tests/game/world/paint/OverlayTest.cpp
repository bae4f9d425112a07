/*
 * Paints the overlay of an entity's red rectangle over a green picture and compares the result,
 * pixel by pixel, with one worked out separately from the wave formula. show() places the entity
 * and gives it a player, the overlay draw follows, and shows() then reads the canvas. The wave
 * phase, the frame count and the graphics clip are shared state that outlasts a draw, so a test
 * sets them again where its expectation depends on them.
 */
#include "game/world/paint/Overlay.h"

#include "game/flow/FlowState.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "tests/game/world/WorldFixture.h"
#include "tests/game/world/paint/PaintSupport.h"

namespace kelvra::test {

namespace {

constexpr int32_t kGreen = 0x00FF00;

// An entity whose player shows a red rectangle from its position, over a green 640 x 480 picture with
// the view at (0, 0).
class OverlayTest : public WorldFixture {
  protected:
    // The cosine table has to be in place before a draw or shows(), because the expected wave is
    // taken from ZRLib::sin.
    void SetUp() override {
        WorldFixture::SetUp();
        installCosineTable();
        installMap(std::vector<std::string>(15, std::string(20, '.')));
        flow().canvas.screenWidth = 640;
        flow().canvas.screenHeight = 480;
        canvas = std::make_unique<Canvas>(640, 480);
        canvas->clear(kGreen);
        entity = entityWithBox(1, 0, 0, 1, 1);
    }
    void TearDown() override {
        canvas.reset();
        zrlib().trigTable = nullptr;
        WorldFixture::TearDown();
    }
    // Positions are stored in 1/256 pixel, hence the shifts by 8. The sprite is encoded to bytes
    // and loaded back, so the rectangle can have unequal sides. ASSERT_TRUE compiles only in a
    // function returning void, so failure shows through gtest and not through a result.
    void show(int32_t x, int32_t y, int32_t w, int32_t h) {
        entity->x = x << 8;
        entity->y = y << 8;
        entity->player = newObject<ZRLibPlayer>();
        entity->player->setSprite(squareSprite({0xFF0000}, 1));
        std::vector<tools::RectangleFrame> frames(1);
        frames[0].width = w;
        frames[0].height = h;
        frames[0].colour = 0xFFFF0000;
        tools::SpriteSource source = tools::rectangleSprite(frames);
        const std::vector<uint8_t> bytes = tools::encodeSprite(source);
        ByteArray* data = newByteArray(static_cast<int32_t>(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<uint8_t*>(data->data()));
        auto* sprite = newObject<ASprite>();
        ASSERT_TRUE(sprite->loadDefault(data, 0));
        entity->player->setSprite(sprite);
        AnimPlayerSetAnim(entity->player, 0, -1);
    }
    // The expected picture of the overlay drawn at (x, y, w, h) (already cut to the screen) for the
    // entity's rectangle (ex, ey, ew, eh): row pair k shifted by the wave at phase 16k, showing the
    // scratch picture's rows 2r, tinted.
    ::testing::AssertionResult shows(int32_t x, int32_t y, int32_t w, int32_t h, int32_t ex, int32_t ey,
                                     int32_t ew, int32_t eh, int32_t phase = 0) {
        // Each channel is the average of red and the tint 0x9999FF, rounded down: 204, 76, 127.
        const int32_t tinted = Canvas::shown((0xFF + 0x99) / 2 << 16 | (0 + 0x99) / 2 << 8 | (0 + 0xFF) / 2);
        // The scan goes a few pixels past the rectangle where the screen allows, so paint spilling
        // over its edges fails too.
        for (int32_t sy = std::max(0, y - 4); sy < y + h + 4; ++sy)
            for (int32_t sx = 0; sx < x + w + 8; ++sx) {
                int32_t want = kGreen;
                const int32_t r = sy - y;
                if (sx >= x && sx < x + w && r >= 0 && r < h && r < 128) {
                    // Adding 128 rounds the shift to the nearest pixel. At phase 0, row pair 0
                    // stays put, pair 1 moves right by 1 and pair 3 by 2.
                    const int32_t shift = (128 + 2 * ZRLib::sin(64 - (phase + 16 * (r / 2)))) >> 8;
                    const int32_t col = sx - x - shift;
                    const int32_t src = 2 * r; // the scratch row the halved row r came from
                    const int32_t rx = ex - x, ry = ey - y;
                    // Halving leaves content in the first 64 rows only. In the "inside" case ry is
                    // 10 and eh 16, so source rows 10 to 25 count, which are r 5 to 12: the
                    // rectangle appears at half its height.
                    if (col >= 0 && col < w && r < 64 && col >= rx && col < rx + ew && src >= ry &&
                        src < ry + eh)
                        want = tinted;
                }
                if (canvas->at(sx, sy) != want)
                    return ::testing::AssertionFailure() << "(" << sx << ", " << sy << ") is " << std::hex
                                                         << canvas->at(sx, sy) << ", want " << want;
            }
        return ::testing::AssertionSuccess();
    }
    std::unique_ptr<Canvas> canvas;
    cEntity* entity = nullptr;
};

TEST_F(OverlayTest, TheRectangleIsCutToTheScreenTintedHalvedAndWaved) {
    struct Case {
        const char* what;
        int32_t x, y, w, h;     // as given
        int32_t cx, cy, cw, ch; // after the cut and the caps
        int32_t ex, ey, ew, eh; // the entity's rectangle on the screen
    };
    // For example, x -10 with width 30 becomes x 0 with width 20, and 300 x 200 is capped at 256 x
    // 128.
    const Case cases[] = {
        {"inside", 40, 100, 30, 40, 40, 100, 30, 40, 45, 110, 16, 16},
        {"off the left edge", -10, 90, 30, 40, 0, 90, 20, 40, 5, 100, 16, 16},
        {"off the top", 40, -20, 30, 60, 40, 0, 30, 40, 45, 2, 16, 16},
        {"tall and wide: capped, the lower half empty", 10, 100, 300, 200, 10, 100, 256, 128, 20, 100, 16,
         120},
    };
    for (const Case& c : cases) {
        canvas->clear(kGreen);
        // Phase 0 with an odd frame count keeps the wave at the phase shows() assumes by default.
        world().tables.overlayPixelsState = 0;
        zrlib().frameCount = 1;
        show(c.ex, c.ey, c.ew, c.eh);
        Graphics* g = zrlib().currentGraphics;
        OverlayImagesDraw(entity, c.x, c.y, c.w, c.h);
        EXPECT_EQ(zrlib().currentGraphics, g) << c.what << ": the picture is current again";
        EXPECT_EQ(zrlib().drawGraphics, g) << c.what;
        // The draw leaves a narrowed clip behind; the next case needs the whole picture.
        g->setClip(0, 0, 640, 480);
        EXPECT_TRUE(shows(c.cx, c.cy, c.cw, c.ch, c.ex, c.ey, c.ew, c.eh)) << c.what;
    }
}

TEST_F(OverlayTest, TheClipIsLeftAboveTheTopAndARectangleOffScreenDrawsNothing) {
    show(45, 110, 16, 16);
    Graphics* g = zrlib().currentGraphics;
    OverlayImagesDraw(entity, 40, 100, 30, 40);
    // The clip left behind covers the full width from the screen's top down to y 100, where the
    // overlay begins.
    EXPECT_EQ(g->getClipX(), 0);
    EXPECT_EQ(g->getClipY(), 0);
    EXPECT_EQ(g->getClipWidth(), 640);
    EXPECT_EQ(g->getClipHeight(), 100);

    g->setClip(5, 6, 7, 8);
    canvas->clear(kGreen);
    g->setClip(5, 6, 7, 8);
    // The first ends at x -10, the second at y -10 and the third has no width. None may paint or
    // touch the clip of 5, 6, 7, 8.
    for (auto [x, y, w, h] : {std::array{-40, 100, 30, 40}, {40, -50, 30, 40}, {40, 100, 0, 40}})
        OverlayImagesDraw(entity, x, y, w, h);
    EXPECT_EQ(g->getClipX(), 5);
    EXPECT_EQ(g->getClipHeight(), 8);
    g->setClip(0, 0, 640, 480);
    EXPECT_EQ(canvas->count(kGreen), 640 * 480);
}

TEST_F(OverlayTest, TintMinusOneChangesOnlyTheKeyAndTheWaveMovesOnEvenFrames) {
    IntArray& px = *world().tables.overlayPixels;
    // Opaque magenta is the key and turns fully transparent, even when the tint is -1.
    px[0] = static_cast<int32_t>(0xFFFF00FFu);
    px[1] = static_cast<int32_t>(0xFF123456u);
    px[2] = static_cast<int32_t>(0x80FF0000u);
    OverlayPixelsTint(-1);
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(uint32_t(px[1]), 0xFF123456u);
    EXPECT_EQ(uint32_t(px[2]), 0x80FF0000u);
    OverlayPixelsTint(0x0000FF);
    // Red 255 and blue 0 each meet the tint at 127, which is 0x7F.
    EXPECT_EQ(uint32_t(px[2]), 0x807F007Fu) << "halfway, alpha kept";

    world().tables.overlayPixelsState = 0;
    for (int32_t frame : {2, 3})
        zrlib().frameCount = frame, OverlayWaveDraw(0, 0, 10, 10);
    // Frame 2 adds 16 to the phase and frame 3 adds nothing.
    EXPECT_EQ(world().tables.overlayPixelsState, 16);
}

} // namespace

} // namespace kelvra::test
