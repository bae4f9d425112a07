// The frame through a real cGame::paint: the picture reaches the portrait screen turned a quarter turn
// clockwise, pixel for pixel; a paint while paused changes neither the game nor the screen.
#include "game/flow/canvas/Velkaroth.h"
#include "tests/game/flow/FlowFixture.h"

namespace kelvra::test {
namespace {

// Paints state 1 through cGame::paint and compares the target image with the off-screen picture it
// was drawn from. SetUp starts the game, makes a portrait screen and records a handler that draws
// a lopsided landscape picture. Each test then calls paint on the screen's graphics and reads
// pixels back as 16-bit 5-6-5 colours.
class PresentationTest : public FlowFixture {
  protected:
    void SetUp() override {
        FlowFixture::SetUp();
        game = newObject<cGame>();
        serveControlsPack();
        GameStartup();
        ASSERT_NE(flow().canvas.offscreenImage, nullptr);
        // Green occurs nowhere in the picture below, so a screen pixel that paint misses shows up
        // as a mismatch.
        screen = picture(480, 640, 0x00FF00);
        // State 1 paints a picture that no turn or mirror maps onto itself.
        record({1}, [](int32_t, int32_t message) {
            if (message != kMsgPaint) return;
            Graphics* g = zrlib().currentGraphics;
            g->setColor(0x000080);
            g->fillRect(0, 0, 640, 480);
            g->setColor(0xFF0000);
            g->fillRect(0, 0, 1, 1);
            g->setColor(0xFFFF00);
            g->fillRect(639, 479, 1, 1);
            g->setColor(0xFFFFFF);
            g->fillRect(100, 20, 200, 30);
            g->setColor(0x00FFFF);
            g->fillRect(600, 300, 40, 170);
        });
    }
    Image* screen = nullptr;
};

TEST_F(PresentationTest, ThePictureLandsTurnedAQuarterTurnClockwise) {
    game->paint(screen->getGraphics());
    Image* pic = flow().canvas.offscreenImage;
    EXPECT_EQ(pixel(screen, 479, 0), pixel(pic, 0, 0));
    // The fixed colour is needed too: the comparison above would also hold if both images were
    // blank.
    EXPECT_EQ(pixel(screen, 479, 0), 0xF800) << "picture (0, 0) is red at screen (479, 0)";
    EXPECT_EQ(pixel(screen, 0, 639), 0xFFE0) << "picture (639, 479) is yellow at screen (0, 639)";
    int32_t wrong = 0;
    // Picture (x, y) lands at screen (479 - y, x): the white rectangle's corner (100, 20) goes to
    // (459, 100). Mismatches are counted so that a failure prints one number, not up to 307200
    // lines.
    for (int32_t sy = 0; sy < 640; ++sy)
        for (int32_t sx = 0; sx < 480; ++sx)
            wrong += pixel(screen, sx, sy) != pixel(pic, sy, 479 - sx);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(zrlib().screenWidth.load(), 640) << "the library draws for the landscape picture";
    EXPECT_EQ(zrlib().screenHeight.load(), 480);
}

TEST_F(PresentationTest, APaintWhilePausedChangesNothing) {
    game->paint(screen->getGraphics());
    const size_t messages = log.size();
    const int32_t frames = flow().machine.stateFrames;
    // The off-screen picture now differs from the screen, so a paused paint that still copied it
    // would be caught.
    Graphics* g = flow().canvas.offscreenGraphics;
    g->setColor(0x123456);
    g->fillRect(0, 0, 640, 480);
    Image* before = picture(480, 640);
    before->getGraphics()->drawImage(screen, 0, 0, 20);

    zrlib().paused = 1;
    game->paint(screen->getGraphics());
    EXPECT_EQ(log.size(), messages);
    EXPECT_EQ(flow().machine.stateFrames, frames);
    int32_t changed = 0;
    for (int32_t y = 0; y < 640; ++y)
        for (int32_t x = 0; x < 480; ++x)
            changed += pixel(screen, x, y) != pixel(before, x, y);
    EXPECT_EQ(changed, 0);
}

TEST_F(PresentationTest, WithoutTheTurnThePictureIsCopiedAsItIs) {
    // The variant has to be chosen before GameStartup. The handler from SetUp still draws 640 x
    // 480, of which only the upper left 320 x 240 fits.
    selectVariant(qvgaVariant());
    FlowStaticsReset();
    GameStartup();
    screen = picture(320, 240, 0x00FF00);
    game->paint(screen->getGraphics());
    EXPECT_EQ(pixel(screen, 0, 0), 0xF800);
    EXPECT_EQ(pixel(screen, 319, 239), pixel(flow().canvas.offscreenImage, 319, 239));
}

} // namespace
} // namespace kelvra::test
