/*
 * Maps the device screen to the desktop window and back. picture() fits the upright screen into
 * the window, and both toDevice() and compose() start from that rectangle and scale with the same
 * round-down division, so a click resolves to the pixel drawn there. Change the rounding or the
 * turn in one and the other must follow.
 */
#include "host/WindowView.h"

#include <algorithm>

namespace kelvra::host {
namespace {

// Rounds towards minus infinity for positive b. Plain division would turn -1 / 4 into 0 and pull
// points just outside the picture onto its first column or row; here it gives -1.
int64_t floorDiv(int64_t a, int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

// Shown 320x240 in an 800x480 window: 800 * 240 exceeds 480 * 320, so height is 480, width 640 and
// x 80.
Rect WindowView::picture() const {
    const int64_t shownW = shownWidth(), shownH = shownHeight();
    if (shownW <= 0 || shownH <= 0 || windowWidth <= 0 || windowHeight <= 0) return {};
    Rect rect;
    // The side that runs out first sets the scale; the other gets bars.
    if (int64_t(windowWidth) * shownH <= int64_t(windowHeight) * shownW) {
        rect.width = windowWidth;
        rect.height = static_cast<int32_t>(int64_t(windowWidth) * shownH / shownW);
    } else {
        rect.height = windowHeight;
        rect.width = static_cast<int32_t>(int64_t(windowHeight) * shownW / shownH);
    }
    rect.x = (windowWidth - rect.width) / 2;
    rect.y = (windowHeight - rect.height) / 2;
    return rect;
}

void WindowView::toDevice(int32_t x, int32_t y, int32_t& deviceX, int32_t& deviceY) const {
    const Rect rect = picture();
    // A very thin window can round one side down to 0, which would be a zero divisor below.
    if (rect.width <= 0 || rect.height <= 0) {
        deviceX = deviceY = 0;
        return;
    }
    const int64_t shownX = floorDiv(int64_t(x - rect.x) * shownWidth(), rect.width);
    const int64_t shownY = floorDiv(int64_t(y - rect.y) * shownHeight(), rect.height);
    deviceX = static_cast<int32_t>(turned ? deviceWidth - 1 - shownY : shownX);
    deviceY = static_cast<int32_t>(turned ? shownX : shownY);
}

void WindowView::compose(const Frame& device, std::vector<uint32_t>& window) const {
    // Zero is black, so the bars need no drawing, and a mismatched frame leaves the window black.
    window.assign(
        static_cast<size_t>(std::max(windowWidth, 0)) * static_cast<size_t>(std::max(windowHeight, 0)), 0);
    const Rect rect = picture();
    if (rect.width <= 0 || rect.height <= 0 || device.width != deviceWidth || device.height != deviceHeight ||
        device.pixels.size() < static_cast<size_t>(deviceWidth) * static_cast<size_t>(deviceHeight))
        return;
    // The picture's columns and rows in shown pixels, worked out once per frame.
    std::vector<int32_t> columns(static_cast<size_t>(rect.width)), rows(static_cast<size_t>(rect.height));
    for (int32_t i = 0; i < rect.width; ++i)
        columns[i] = static_cast<int32_t>(int64_t(i) * shownWidth() / rect.width);
    for (int32_t j = 0; j < rect.height; ++j)
        rows[j] = static_cast<int32_t>(int64_t(j) * shownHeight() / rect.height);
    const uint32_t* pixels = device.pixels.data();
    for (int32_t j = 0; j < rect.height; ++j) {
        uint32_t* out = window.data() + static_cast<size_t>(rect.y + j) * windowWidth + rect.x;
        const int32_t row = rows[j];
        if (turned) {
            // Shown (column, row) is device (deviceWidth - 1 - row, column).
            const uint32_t* base = pixels + (deviceWidth - 1 - row);
            // A shown row runs down one device column, hence the stride of deviceWidth.
            for (int32_t i = 0; i < rect.width; ++i)
                out[i] = base[static_cast<size_t>(columns[i]) * deviceWidth];
        } else {
            const uint32_t* line = pixels + static_cast<size_t>(row) * deviceWidth;
            for (int32_t i = 0; i < rect.width; ++i)
                out[i] = line[columns[i]];
        }
    }
}

void openingSize(int32_t width, int32_t height, int32_t roomWidth, int32_t roomHeight, int32_t& outWidth,
                 int32_t& outHeight) {
    int32_t multiple = 1;
    // 240x320 in 1920x1080 allows 8 and 3, so it opens at 720x960.
    if (width > 0 && height > 0) multiple = std::max(1, std::min(roomWidth / width, roomHeight / height));
    outWidth = width * multiple;
    outHeight = height * multiple;
}

} // namespace kelvra::host
