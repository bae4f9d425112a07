#pragma once
// The device screen as the runtime sees it: its size (the window's client size) and its orientation.
#include <cstdint>

namespace kelvra::host {

struct ScreenSize {
    int32_t width = 0;
    int32_t height = 0;
};

// The shell tells the host its logical screen size before it creates the window. The device screen
// takes that size, so a present is 1:1, unless a test (setScreenSizeForTesting) or the environment
// (KELVRA_SCREEN_SIZE, "WIDTHxHEIGHT") asks for another. Before any call it is 480 x 640.
void setLogicalScreenSize(int32_t width, int32_t height);
// A size that wins over the logical one and the environment; (0, 0) takes the override away.
void setScreenSizeForTesting(int32_t width, int32_t height);
ScreenSize screenSize();

// SM_CXSCREEN and SM_CYSCREEN answer the screen size; every other index answers 0.
int32_t getSystemMetrics(int32_t index);

// The display orientation, simulated: DMDO_0 (the native one, at start), DMDO_90, DMDO_180 or DMDO_270.
uint32_t displayOrientation();
// Changes it (any thread; the runtime and tests alike). A change posts WM_SETTINGCHANGE with
// SETTINGCHANGE_RESET to every window; setting the current value posts nothing. Another value is refused.
bool setDisplayOrientation(uint32_t orientation);

} // namespace kelvra::host
