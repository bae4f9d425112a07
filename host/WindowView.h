#pragma once
// How the device screen shows in the desktop window. The picture is the device screen, turned back a
// quarter turn when asked (so a portrait device screen that holds a landscape game reads upright), scaled
// to fit the window with its aspect ratio kept and centred, with black bars beside it. Mouse positions go
// back through the same steps, so a click lands on the device pixel shown under it.
#include <cstdint>
#include <vector>

#include "host/Picture.h"

namespace kelvra::host {

struct WindowView {
    int32_t deviceWidth = 0;
    int32_t deviceHeight = 0;
    // Window pixel (x, y) of an unscaled turned view shows device pixel (deviceWidth - 1 - y, x).
    bool turned = false;
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;

    // The picture upright, before scaling.
    int32_t shownWidth() const { return turned ? deviceHeight : deviceWidth; }
    int32_t shownHeight() const { return turned ? deviceWidth : deviceHeight; }
    // Where the picture lies in the window: as large as fits, centred. Empty for an empty window.
    Rect picture() const;
    // The device pixel under window pixel (x, y). A point in the bars gives a point off the device
    // screen, as a drag past the window's edge does.
    void toDevice(int32_t x, int32_t y, int32_t& deviceX, int32_t& deviceY) const;
    // The window's pixels (0xRRGGBB, windowWidth x windowHeight) for a device frame.
    void compose(const Frame& device, std::vector<uint32_t>& window) const;
};

// The size a window opens at: the largest whole multiple of (width, height) that fits in (roomWidth,
// roomHeight), and the size itself when not even that fits.
void openingSize(int32_t width, int32_t height, int32_t roomWidth, int32_t roomHeight, int32_t& outWidth,
                 int32_t& outHeight);

} // namespace kelvra::host
