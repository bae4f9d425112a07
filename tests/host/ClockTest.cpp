/*
 * Checks the two clocks of the host: the tick the game reads and the real one. With a step set,
 * tickCount stands still until a frame is presented and then jumps by that step, while
 * realTickCount and sleepMs keep following real time. The step is set directly through
 * setFrameClock or read from KELVRA_FRAME_MS, which Window::create also does. It is state shared
 * by the whole process, so the fixture puts it back to 0 after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/BackBuffer.h"
#include "host/Clock.h"
#include "host/FramePipe.h"
#include "host/Messages.h"
#include "host/Screen.h"
#include "host/Window.h"
#include "tests/host/HostTestSupport.h"

namespace kelvra::host {
namespace {

using testing::ScopedEnv;

TEST(ClockTest, SleepAdvancesTheTick) {
    uint32_t before = tickCount();
    sleepMs(20);
    // The difference is taken in uint32_t, so it stays right when the counter wraps past its
    // largest value.
    EXPECT_GE(uint32_t(tickCount() - before), 20u);
}

// Every test leaves the tick on the real clock, as a run without KELVRA_FRAME_MS has it.
class FrameClockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setLogicalScreenSize(480, 640);
        setScreenSizeForTesting(0, 0);
    }
    void TearDown() override { setFrameClock(0); }
};

TEST_F(FrameClockTest, TheTickMovesOnlyByTheStepOfEachPresentedFrame) {
    setFrameClock(40);
    EXPECT_EQ(frameClockStep(), 40u);
    EXPECT_EQ(tickCount(), kFrameClockStart);
    // Real time passing moves neither the game's tick nor stops the real one.
    const uint32_t realBefore = realTickCount();
    sleepMs(25);
    EXPECT_EQ(tickCount(), kFrameClockStart);
    EXPECT_GE(uint32_t(realTickCount() - realBefore), 25u);

    FramePipe pipe(4, 4, {});
    const uint16_t pixels[16] = {};
    // A hand-over counts as a presented frame even when no pixels were given first.
    pipe.handOver();
    EXPECT_EQ(tickCount(), kFrameClockStart + 40);
    // The pitch is in bytes: 4 pixels of 2 bytes make 8. This call and the hand-over after it step
    // the clock once each, so three presents at 40 ms give 120.
    pipe.presentPixels(pixels, 4, 4, 8, StretchMode::Fast);
    pipe.handOver();
    EXPECT_EQ(tickCount(), kFrameClockStart + 120);

    // The same step again keeps the count; a new step starts over; 0 is the real clock again.
    setFrameClock(40);
    EXPECT_EQ(tickCount(), kFrameClockStart + 120);
    setFrameClock(16);
    EXPECT_EQ(tickCount(), kFrameClockStart);
    pipe.handOver();
    EXPECT_EQ(tickCount(), kFrameClockStart + 16);
    setFrameClock(0);
    EXPECT_EQ(frameClockStep(), 0u);
    const uint32_t real = realTickCount();
    // On the real clock the two counters are read at slightly different moments, so a small gap is
    // allowed instead of equality.
    EXPECT_LE(uint32_t(tickCount() - real), 5u);
    pipe.handOver();
    EXPECT_LE(uint32_t(tickCount() - real), 5u);
}

TEST_F(FrameClockTest, TheEnvironmentTakesOnlyAWholeStepFromOneToTheLimit) {
    const struct {
        const char* value;
        bool taken;
        uint32_t step;
    } cases[] = {
        {nullptr, true, 0},   {"", true, 0},     {"40", true, 40},   {"1", true, 1},
        {"1000", true, 1000}, {"0", false, 0},   {"1001", false, 0}, {"-40", false, 0},
        {"40ms", false, 0},   {" 40", false, 0}, {"4.5", false, 0},  {"99999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        // Starting from the real clock keeps a step taken by the case before from showing up as
        // this case's result.
        setFrameClock(0);
        ScopedEnv frameMs("KELVRA_FRAME_MS", c.value);
        std::string error;
        EXPECT_EQ(frameClockFromEnvironment(error), c.taken);
        EXPECT_EQ(frameClockStep(), c.step);
        if (!c.taken) {
            // The message must quote the value, cut to its first 20 characters. Unset is an
            // accepted case, so c.value is not null here.
            EXPECT_NE(error.find(std::string("\"") + std::string(c.value).substr(0, 20) + "\""),
                      std::string::npos)
                << error;
            EXPECT_NE(error.find("from 1 to 1000"), std::string::npos) << error;
        }
    }
}

TEST_F(FrameClockTest, ABadStepStopsTheWindowSayingWhy) {
    ScopedEnv frameMs("KELVRA_FRAME_MS", "fast");
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    auto window = Window::create({"Quellmar - Kelvra", {}, true});
    const std::string log = ::testing::internal::GetCapturedStdout();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(window, nullptr);
    EXPECT_NE(said.find("kelvra: KELVRA_FRAME_MS: \"fast\" is not a whole number"), std::string::npos)
        << said;
    EXPECT_NE(log.find("KELVRA_FRAME_MS"), std::string::npos) << log;
    // A refused value leaves the clock as it was, on real time.
    EXPECT_EQ(frameClockStep(), 0u);
}

// The window's presents step the clock, while its quit delay stays on real time: a run that
// presents nothing still ends.
TEST_F(FrameClockTest, AWindowsPresentsStepTheClockAndItsQuitDelayRunsOnRealTime) {
    ScopedEnv frameMs("KELVRA_FRAME_MS", "25");
    ScopedEnv quitAfter("KELVRA_QUIT_AFTER_MS", "30");
    auto window = Window::create({"Quellmar - Kelvra", {}, true});
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(frameClockStep(), 25u);
    // The start is read after the window exists, so only the two presents below are measured: 2
    // times 25 gives 50.
    const uint32_t start = tickCount();
    auto buffer = BackBuffer::create(480, 640);
    window->presentBackBuffer(*buffer, StretchMode::Fast);
    window->present();
    EXPECT_EQ(uint32_t(tickCount() - start), 50u);

    const uint32_t realStart = realTickCount();
    bool quit = false;
    // The 2000 ms bound ends the loop if the quit never comes, so a failure shows as an
    // expectation and not as a hang.
    while (!quit && uint32_t(realTickCount() - realStart) < 2000) {
        Message message;
        while (window->peekMessage(message))
            quit = quit || message.type == WM_QUIT;
        sleepMs(5);
    }
    EXPECT_TRUE(quit);
    // Waiting for the quit presented nothing, so the game's tick is still where the second present
    // left it.
    EXPECT_EQ(uint32_t(tickCount() - start), 50u);
}

} // namespace
} // namespace kelvra::host
