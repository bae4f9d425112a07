/*
 * Checks the busy indicator's animation in two ways. The first test computes frames directly from
 * their index and compares position, colour and text. The second installs a painter that copies
 * each frame into a shared list, lets a live indicator draw, then stops it and checks that the
 * list no longer grows. Frames arrive from another thread, so the list is touched only under
 * g_lock.
 */
#include "runtime/io/BusyIndicator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelvra {
namespace {

struct DrawnFrame {
    int32_t x, y;
    uint32_t colour;
    std::u16string text;
};

std::mutex g_lock;
std::vector<DrawnFrame> g_frames;

// The frame gives its text as a pointer and a length, so the characters are copied to stay
// readable after the call.
void recordFrame(const BusyIndicatorFrame& frame) {
    std::lock_guard hold(g_lock);
    g_frames.push_back(
        {frame.x, frame.y, frame.colour, std::u16string(frame.text, static_cast<size_t>(frame.length))});
}

size_t framesDrawn() {
    std::lock_guard hold(g_lock);
    return g_frames.size();
}

class BusyIndicatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::lock_guard hold(g_lock);
        g_frames.clear();
    }
    // The painter is global; removing it lets the next test start with none installed.
    void TearDown() override { setBusyIndicatorPainter(nullptr); }
};

TEST_F(BusyIndicatorTest, FramesCycleThroughWhiteAndGrowingRedDots) {
    const std::vector<std::pair<uint32_t, std::u16string>> expected = {
        {0xFFFFFF, u"    . . . . . . .    "}, {0x0000FF, u"          .          "},
        {0x0000FF, u"        . . .        "}, {0x0000FF, u"      . . . . .      "},
        {0x0000FF, u"    . . . . . . .    "},
    };
    // Ten frames run the five-step cycle twice, so k = 7 must look like k = 2.
    for (int32_t k = 0; k < 10; ++k) {
        BusyIndicatorFrame frame = busyIndicatorFrame(k, 75, 240);
        EXPECT_EQ(frame.x, 75);
        EXPECT_EQ(frame.y, 240);
        EXPECT_EQ(frame.colour, expected[static_cast<size_t>(k % 5)].first) << k;
        ASSERT_EQ(frame.length, kBusyIndicatorTextLength);
        EXPECT_EQ(std::u16string(frame.text, 21), expected[static_cast<size_t>(k % 5)].second) << k;
    }
}

TEST_F(BusyIndicatorTest, DrawsThroughTheInstalledPainterUntilStopped) {
    {
        // With no painter installed the indicator does not start.
        BusyIndicator idle;
        EXPECT_FALSE(idle.started());
    }
    setBusyIndicatorPainter(recordFrame);
    {
        BusyIndicator indicator;
        ASSERT_TRUE(indicator.started());
        // Polls for at most 400 times 10 ms, about four seconds, and goes on as soon as two frames
        // exist.
        for (int i = 0; i < 400 && framesDrawn() < 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        indicator.stop();
        EXPECT_FALSE(indicator.started());
    }
    const size_t drawn = framesDrawn();
    ASSERT_GE(drawn, 2u);
    // Longer than one frame period, so a drawing thread still running after stop would add a
    // frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(kBusyIndicatorFrameMs + 50));
    EXPECT_EQ(framesDrawn(), drawn);
    std::lock_guard hold(g_lock);
    EXPECT_EQ(g_frames[0].colour, 0xFFFFFFu);
    EXPECT_EQ(g_frames[1].colour, 0x0000FFu);
    EXPECT_EQ(g_frames[1].text, u"          .          ");
    for (const DrawnFrame& frame : g_frames) {
        EXPECT_EQ(frame.x, kBusyIndicatorX);
        EXPECT_EQ(frame.y, kBusyIndicatorY);
    }
}

} // namespace
} // namespace kelvra
