// Measures of frames dumped by kelvra_vga during play, over a rectangle of the 640 x 480 picture, so a
// script can tell what a frame shows without comparing it to an exact picture:
//
//   play_frames_check colours X Y WIDTH HEIGHT FRAME_PNG 0xAARRGGBB...
//       the pixels of one frame within a few steps of any of the colours given (a sprite's palettes);
//   play_frames_check brightness X Y WIDTH HEIGHT FRAME_PNG...
//       per frame, the mean of (r + g + b) / 3 over the rectangle, 0 to 255 (a dimmed scene is darker);
//   play_frames_check differ X Y WIDTH HEIGHT FRAME_A FRAME_B
//       the percentage (0 to 100) of the rectangle's pixels that differ between the two frames by more
//       than a little in some channel (a scene that scrolled differs almost everywhere, a still one not);
//   play_frames_check hero X Y WIDTH HEIGHT FRAME_PNG...
//       per frame, "<x> <bottom>" of the hero's shirt blue (data/levels/hero.json: the middle of
//       its columns and its lowest row), or "none" when fewer than a few such pixels show;
//   play_frames_check opening X Y WIDTH HEIGHT FRAME_PNG...
//       per frame, "<left> <width>" of the first run of at least 16 columns that show the hills' green
//       through the ground (a hole in the play map), or "none";
//   play_frames_check extent X Y WIDTH HEIGHT 0xAARRGGBB FRAME_PNG...
//       per frame, "<left> <top> <width> <height>" of the box around the pixels within a few steps of
//       the colour (a ring's size), or "none".
//
// One result a line; exit code 1 for a frame that is not the turned 480 x 640 screen, 2 for bad usage.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/builds/TurnedFrame.h"

using kelvra::test::kPictureHeight;
using kelvra::test::kPictureWidth;
using kelvra::test::Turned;

namespace {

struct Rect {
    int x, y, w, h;
};

int channel(uint32_t p, int shift) {
    return static_cast<int>(p >> shift & 0xFF);
}

// The hero sprite's shirt, 0x0040C0, as an RGB565 dump shows it; no tile of level 1 is this blue.
bool shirtBlue(uint32_t p) {
    return channel(p, 16) < 24 && std::abs(channel(p, 8) - 65) < 16 && std::abs(channel(p, 0) - 198) < 20;
}

// The hills of the background layer: green well above red and blue, also under the see-through
// controls, which grey what they cover.
bool hillGreen(uint32_t p) {
    return channel(p, 8) > channel(p, 16) + 25 && channel(p, 8) > channel(p, 0) + 25;
}

constexpr int kMinShirtPixels = 12, kMinOpening = 16;

// Dumps are RGB565 widened to 8 bits, so equal pictures match exactly; the margin only keeps a colour
// that one blend step apart from counting as a change.
constexpr int kSameMargin = 24;

bool differs(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(channel(a, shift) - channel(b, shift)) > kSameMargin) return true;
    return false;
}

int usage() {
    std::fprintf(stderr, "usage: play_frames_check brightness|hero|opening X Y WIDTH HEIGHT FRAME_PNG...\n"
                         "       play_frames_check colours X Y WIDTH HEIGHT FRAME_PNG 0xAARRGGBB...\n"
                         "       play_frames_check differ X Y WIDTH HEIGHT FRAME_A FRAME_B\n"
                         "       play_frames_check extent X Y WIDTH HEIGHT 0xAARRGGBB FRAME_PNG...\n");
    return 2;
}

bool load(const char* file, kelvra::tools::SheetImage& out) {
    out = kelvra::tools::readPngSheet(file);
    if (Turned{out}.valid()) return true;
    std::fprintf(stderr, "%s: %d x %d, not the turned 480 x 640 screen\n", file, out.width, out.height);
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 7) return usage();
    const std::string what = argv[1];
    const Rect r{std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5])};
    if (r.x < 0 || r.y < 0 || r.w <= 0 || r.h <= 0 || r.x + r.w > kPictureWidth ||
        r.y + r.h > kPictureHeight) {
        std::fprintf(stderr, "the rectangle is not inside the 640 x 480 picture\n");
        return 2;
    }
    const long area = long(r.w) * r.h;
    if (what == "differ") {
        if (argc != 8) return usage();
        kelvra::tools::SheetImage a, b;
        if (!load(argv[6], a) || !load(argv[7], b)) return 1;
        const Turned ta{a}, tb{b};
        long changed = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                if (differs(ta.at(x, y), tb.at(x, y))) ++changed;
        std::printf("%ld\n", changed * 100 / area);
        return 0;
    }
    if (what == "colours") {
        if (argc < 8) return usage();
        kelvra::tools::SheetImage dump;
        if (!load(argv[6], dump)) return 1;
        std::vector<uint32_t> wanted;
        for (int i = 7; i < argc; ++i)
            wanted.push_back(static_cast<uint32_t>(std::strtoul(argv[i], nullptr, 16)) & 0xFFFFFF);
        const Turned t{dump};
        long count = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                for (uint32_t c : wanted)
                    if (!differs(t.at(x, y), c)) {
                        ++count;
                        break;
                    }
        std::printf("%ld\n", count);
        return 0;
    }
    if (what == "extent") {
        if (argc < 8) return usage();
        const uint32_t wanted = static_cast<uint32_t>(std::strtoul(argv[6], nullptr, 16)) & 0xFFFFFF;
        for (int i = 7; i < argc; ++i) {
            kelvra::tools::SheetImage dump;
            if (!load(argv[i], dump)) return 1;
            const Turned t{dump};
            int left = kPictureWidth, top = kPictureHeight, right = -1, bottom = -1;
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x)
                    if (!differs(t.at(x, y), wanted)) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
            if (right < 0)
                std::printf("none\n");
            else
                std::printf("%d %d %d %d\n", left, top, right - left + 1, bottom - top + 1);
        }
        return 0;
    }
    if (what == "hero" || what == "opening") {
        for (int i = 6; i < argc; ++i) {
            kelvra::tools::SheetImage dump;
            if (!load(argv[i], dump)) return 1;
            const Turned t{dump};
            if (what == "hero") {
                int count = 0, left = kPictureWidth, right = -1, bottom = -1;
                for (int y = r.y; y < r.y + r.h; ++y)
                    for (int x = r.x; x < r.x + r.w; ++x)
                        if (shirtBlue(t.at(x, y))) {
                            ++count;
                            left = std::min(left, x);
                            right = std::max(right, x);
                            bottom = std::max(bottom, y);
                        }
                if (count < kMinShirtPixels)
                    std::printf("none\n");
                else
                    std::printf("%d %d\n", (left + right) / 2, bottom);
                continue;
            }
            // A column belongs to the opening when most of its pixels in the rectangle are green.
            int runStart = -1, found = -1, width = 0;
            for (int x = r.x; x <= r.x + r.w && found < 0; ++x) {
                int green = 0;
                for (int y = r.y; x < r.x + r.w && y < r.y + r.h; ++y)
                    green += hillGreen(t.at(x, y)) ? 1 : 0;
                const bool open = x < r.x + r.w && 2 * green > r.h;
                if (open && runStart < 0) runStart = x;
                if (!open && runStart >= 0) {
                    if (x - runStart >= kMinOpening) {
                        found = runStart;
                        width = x - runStart;
                    }
                    runStart = -1;
                }
            }
            if (found < 0)
                std::printf("none\n");
            else
                std::printf("%d %d\n", found, width);
        }
        return 0;
    }
    if (what != "brightness") return usage();
    for (int i = 6; i < argc; ++i) {
        kelvra::tools::SheetImage dump;
        if (!load(argv[i], dump)) return 1;
        const Turned t{dump};
        long sum = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                const uint32_t p = t.at(x, y);
                sum += (channel(p, 0) + channel(p, 8) + channel(p, 16)) / 3;
            }
        std::printf("%ld\n", sum / area);
    }
    return 0;
}
