// A frame dumped by kelvra_vga, turned back into the game's 640 x 480 picture; and a frame of either
// program as its game picture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/lib/PngSheet.h"

namespace kelvra::test {

inline constexpr int kPictureWidth = 640, kPictureHeight = 480;
// kelvra_qvga's screen is its game picture, upright.
inline constexpr int kQvgaPictureWidth = 320, kQvgaPictureHeight = 240;

struct Turned {
    const tools::SheetImage& dump;
    // Picture (x, y) is shown at screen (H - 1 - y, x); the colour without its alpha.
    uint32_t at(int x, int y) const {
        return dump.argb[size_t(x) * size_t(dump.width) + size_t(kPictureHeight - 1 - y)] & 0xFFFFFF;
    }
    // Whether the dump is the turned 480 x 640 screen.
    bool valid() const { return dump.width == kPictureHeight && dump.height == kPictureWidth; }
};

// The game picture of a dump of either program: kelvra_vga's turned 480 x 640 screen, or kelvra_qvga's
// 320 x 240 screen as it stands.
struct PictureFrame {
    const tools::SheetImage& dump;
    bool upright() const { return dump.width == kQvgaPictureWidth && dump.height == kQvgaPictureHeight; }
    bool valid() const { return upright() || Turned{dump}.valid(); }
    int width() const { return upright() ? kQvgaPictureWidth : kPictureWidth; }
    int height() const { return upright() ? kQvgaPictureHeight : kPictureHeight; }
    // The colour without its alpha.
    uint32_t at(int x, int y) const {
        if (!upright()) return Turned{dump}.at(x, y);
        return dump.argb[size_t(y) * size_t(dump.width) + size_t(x)] & 0xFFFFFF;
    }
};

} // namespace kelvra::test
