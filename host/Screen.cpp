/*
 * Answers the screen size and orientation. The size is chosen on each query, first the test
 * override, then the environment, then the logical size, so a change shows at the next call. The
 * sizes share one lock; the orientation is a separate atomic, and changing it also notifies the
 * windows.
 */
#include "host/Screen.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "host/HostLog.h"
#include "host/Messages.h"
#include "host/Window.h"

namespace kelvra::host {
namespace {

constexpr int32_t kLargestSide = 8192;

struct ScreenState {
    std::mutex lock;
    ScreenSize logical{480, 640};
    ScreenSize testing{};
};

ScreenState& state() {
    static ScreenState instance;
    return instance;
}

std::atomic<uint32_t> g_orientation{DMDO_0};

bool plausible(int32_t width, int32_t height) {
    return width > 0 && height > 0 && width <= kLargestSide && height <= kLargestSide;
}

bool sizeFromEnvironment(ScreenSize& out) {
    const char* text = std::getenv("KELVRA_SCREEN_SIZE");
    if (!text || !*text) return false;
    int width = 0, height = 0;
    char rest = 0;
    // The %c catches trailing text: "480x640" converts 2 items, while "480x640p" converts 3 and is
    // refused.
    if (sscanf(text, "%dx%d%c", &width, &height, &rest) != 2 || !plausible(width, height)) {
        static std::atomic<bool> reported{false};
        // screenSize() parses the variable on every call that finds no override, so the report is
        // made only once.
        if (!reported.exchange(true))
            hostLog("KELVRA_SCREEN_SIZE=\"%.40s\" is not WIDTHxHEIGHT; ignored", text);
        return false;
    }
    out = {width, height};
    return true;
}

} // namespace

void setLogicalScreenSize(int32_t width, int32_t height) {
    if (!plausible(width, height)) return;
    std::lock_guard<std::mutex> guard(state().lock);
    state().logical = {width, height};
}

void setScreenSizeForTesting(int32_t width, int32_t height) {
    std::lock_guard<std::mutex> guard(state().lock);
    // An implausible size of any kind, not just (0, 0), clears the override; width > 0 is
    // therefore test enough in screenSize().
    state().testing = plausible(width, height) ? ScreenSize{width, height} : ScreenSize{};
}

ScreenSize screenSize() {
    std::lock_guard<std::mutex> guard(state().lock);
    if (state().testing.width > 0) return state().testing;
    ScreenSize fromEnvironment;
    if (sizeFromEnvironment(fromEnvironment)) return fromEnvironment;
    return state().logical;
}

int32_t getSystemMetrics(int32_t index) {
    if (index == SM_CXSCREEN) return screenSize().width;
    if (index == SM_CYSCREEN) return screenSize().height;
    return 0;
}

uint32_t displayOrientation() {
    return g_orientation.load();
}

bool setDisplayOrientation(uint32_t orientation) {
    if (orientation != DMDO_0 && orientation != DMDO_90 && orientation != DMDO_180 && orientation != DMDO_270)
        return false;
    // The exchange makes compare and set one step, so threads setting the same new value at once
    // post the change only once.
    if (g_orientation.exchange(orientation) != orientation)
        postToAllWindows(WM_SETTINGCHANGE, SETTINGCHANGE_RESET, 0);
    return true;
}

} // namespace kelvra::host
