// A frame dumped by kelvra_vga, turned back into the game's 640 x 480 picture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/lib/PngSheet.h"

namespace kelvra::test {

inline constexpr int kPictureWidth = 640, kPictureHeight = 480;

struct Turned {
    const tools::SheetImage& dump;
    // Picture (x, y) is shown at screen (H - 1 - y, x); the colour without its alpha.
    uint32_t at(int x, int y) const {
        return dump.argb[size_t(x) * size_t(dump.width) + size_t(kPictureHeight - 1 - y)] & 0xFFFFFF;
    }
    // Whether the dump is the turned 480 x 640 screen.
    bool valid() const { return dump.width == kPictureHeight && dump.height == kPictureWidth; }
};

} // namespace kelvra::test
