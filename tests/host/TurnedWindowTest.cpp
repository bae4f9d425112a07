// The desktop window over the device screen: turned back or not, scaled with bars, and the mouse mapped
// back to the device point shown under it. The device screen itself never turns.
#include <gtest/gtest.h>

#include "host/BackBuffer.h"
#include "host/Screen.h"
#include "host/Window.h"
#include "host/WindowView.h"
#include "tests/host/HostTestSupport.h"

namespace kelvra::host {
namespace {

using testing::ScopedEnv;

class TurnedWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setLogicalScreenSize(480, 640);
        setScreenSizeForTesting(0, 0);
    }
    void TearDown() override { setScreenSizeForTesting(0, 0); }

    static std::unique_ptr<Window> open(bool turned) {
        WindowOptions options;
        options.title = "Quellmar - Kelvra";
        options.turned = turned;
        auto window = Window::create(std::move(options));
        EXPECT_NE(window, nullptr);
        return window;
    }

    // Presents a picture in which every device pixel differs from its neighbours and from black, and
    // shows it on the desktop window.
    static Frame presentPattern(Window& window) {
        const int32_t width = window.clientWidth(), height = window.clientHeight();
        auto buffer = BackBuffer::create(width, height);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                buffer->pixels()[y * width + x] = static_cast<uint16_t>(((x * 7 + y * 13) & 0xFFFE) | 1);
        window.presentBackBuffer(*buffer, StretchMode::Fast);
        pass(window);
        return window.lastPresentedFrame();
    }

    static std::vector<Message> pass(Window& window) {
        std::vector<Message> taken;
        Message message;
        while (window.peekMessage(message)) {
            taken.push_back(message);
            window.dispatchMessage(message);
        }
        return taken;
    }

    // The stylus press a click at desktop-window point (x, y) becomes.
    static Message clickAt(Window& window, int32_t x, int32_t y) {
        window.pushDesktopTestEvent(DesktopTestEvent::ButtonDown, {}, x, y);
        window.pushDesktopTestEvent(DesktopTestEvent::ButtonUp, {}, x, y);
        std::vector<Message> taken = pass(window);
        return taken.empty() ? Message{} : taken.front();
    }
};

TEST_F(TurnedWindowTest, TheTurnedWindowShowsTheDeviceScreenTurnedBackAndMapsTheMouseTheSameWay) {
    auto window = open(true);
    EXPECT_TRUE(window->turned());
    // The device screen keeps its size: the runtime, the stylus and the dumps see 480 x 640.
    EXPECT_EQ(window->clientWidth(), 480);
    EXPECT_EQ(window->clientHeight(), 640);
    const Frame device = presentPattern(*window);
    ASSERT_EQ(device.width, 480);
    ASSERT_EQ(device.height, 640);

    const Frame shown = window->readWindowSurface();
    ASSERT_EQ(shown.width, 640);
    ASSERT_EQ(shown.height, 480);
    for (int32_t wy = 0; wy < 480; ++wy)
        for (int32_t wx = 0; wx < 640; ++wx)
            ASSERT_EQ(shown.at(wx, wy), device.at(479 - wy, wx)) << wx << "," << wy;

    // A click lands on the device pixel shown under it: the game's picture point is the window point.
    const struct {
        int32_t wx, wy, deviceX, deviceY;
    } clicks[] = {{0, 0, 479, 0}, {639, 479, 0, 639}, {100, 30, 449, 100}, {639, 0, 479, 639}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(::testing::Message() << c.wx << "," << c.wy);
        EXPECT_EQ(clickAt(*window, c.wx, c.wy),
                  (Message{WM_LBUTTONDOWN, MK_LBUTTON, makePointLParam(c.deviceX, c.deviceY)}));
        EXPECT_EQ(shown.at(c.wx, c.wy), device.at(c.deviceX, c.deviceY));
    }
}

TEST_F(TurnedWindowTest, RotateZeroShowsTheDeviceScreenUnturned) {
    ScopedEnv rotate("KELVRA_ROTATE", "0");
    auto window = open(true);
    EXPECT_FALSE(window->turned());
    const Frame device = presentPattern(*window);
    const Frame shown = window->readWindowSurface();
    ASSERT_EQ(shown.width, 480);
    ASSERT_EQ(shown.height, 640);
    EXPECT_EQ(shown.pixels, device.pixels);
    EXPECT_EQ(clickAt(*window, 100, 30), (Message{WM_LBUTTONDOWN, MK_LBUTTON, makePointLParam(100, 30)}));
}

TEST_F(TurnedWindowTest, TheWindowOpensAtAWholeMultipleAndKeepsTheAspectRatioWhenResized) {
    // A small device screen: its turned picture (160 x 120) fits the dummy desktop (1024 x 768) six times.
    setScreenSizeForTesting(120, 160);
    auto window = open(true);
    const Frame device = presentPattern(*window);
    Frame shown = window->readWindowSurface();
    ASSERT_EQ(shown.width, 960);
    ASSERT_EQ(shown.height, 720);
    for (int32_t wy = 0; wy < 720; wy += 7)
        for (int32_t wx = 0; wx < 960; wx += 5)
            ASSERT_EQ(shown.at(wx, wy), device.at(119 - wy / 6, wx / 6)) << wx << "," << wy;
    EXPECT_EQ(clickAt(*window, 7, 13), (Message{WM_LBUTTONDOWN, MK_LBUTTON, makePointLParam(117, 1)}));

    // Wider than the picture: it fills the height (400, so 533 wide) and black bars stand beside it.
    ASSERT_TRUE(window->pushDesktopTestEvent(DesktopTestEvent::Resize, {}, 1000, 400));
    pass(*window);
    shown = window->readWindowSurface();
    ASSERT_EQ(shown.width, 1000);
    ASSERT_EQ(shown.height, 400);
    for (int32_t wy = 0; wy < 400; wy += 9) {
        EXPECT_EQ(shown.at(0, wy), 0u);
        EXPECT_EQ(shown.at(232, wy), 0u);
        EXPECT_EQ(shown.at(766, wy), 0u);
        EXPECT_EQ(shown.at(999, wy), 0u);
    }
    EXPECT_EQ(shown.at(233, 0), device.at(119, 0));
    EXPECT_EQ(shown.at(233, 200), device.at(59, 0));
    EXPECT_EQ(shown.at(765, 399), device.at(0, 159));
    EXPECT_EQ(clickAt(*window, 765, 399), (Message{WM_LBUTTONDOWN, MK_LBUTTON, makePointLParam(0, 159)}));
    EXPECT_EQ(clickAt(*window, 233, 200), (Message{WM_LBUTTONDOWN, MK_LBUTTON, makePointLParam(59, 0)}));
    // The device screen is still 120 x 160.
    EXPECT_EQ(window->lastPresentedFrame().width, 120);
    EXPECT_EQ(window->lastPresentedFrame().height, 160);
}

TEST(WindowViewTest, TheOpeningSizeIsTheLargestWholeMultipleThatFits) {
    const struct {
        int32_t width, height, roomWidth, roomHeight, openWidth, openHeight;
    } cases[] = {
        {640, 480, 1920, 1080, 1280, 960}, // twice
        {640, 480, 1024, 768, 640, 480},   // once
        {480, 640, 1920, 1080, 480, 640},  // the height runs out first
        {640, 480, 600, 400, 640, 480},    // not even once: the size itself
        {160, 120, 1024, 768, 960, 720},
    };
    for (const auto& c : cases) {
        int32_t width = 0, height = 0;
        openingSize(c.width, c.height, c.roomWidth, c.roomHeight, width, height);
        EXPECT_EQ(width, c.openWidth)
            << c.width << "x" << c.height << " in " << c.roomWidth << "x" << c.roomHeight;
        EXPECT_EQ(height, c.openHeight);
    }
}

} // namespace
} // namespace kelvra::host
