// Tells what text a rectangle of a frame dumped by either program shows, as the shape of its light pixels:
// the menu writes its rows in light colours, and the cyan band that sweeps the menu tints the dark
// background without making it light, so two frames showing the same text in the same place give the
// same shape whatever the band does.
//
// With "lit" after the rectangle only the yellow of a lit text counts (a focused row, the chosen value).
//
// usage: frame_text_check FRAME_PNG X Y WIDTH HEIGHT [lit]   (a rectangle of the game picture: 640 x 480
// in kelvra_vga's turned dumps, 320 x 240 in kelvra_qvga's)
// prints "<light pixels> <shape hash>"; a rectangle with no light pixel prints "0 0".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/builds/TurnedFrame.h"

using kelvra::test::PictureFrame;

namespace {

constexpr int kLight = 200; // every channel at least this

bool light(uint32_t p) {
    return (p >> 16 & 0xFF) >= kLight && (p >> 8 & 0xFF) >= kLight && (p & 0xFF) >= kLight;
}

constexpr int kDarkBlue = 100; // a lit text's blue stays below this

bool lit(uint32_t p) {
    return (p >> 16 & 0xFF) >= kLight && (p >> 8 & 0xFF) >= kLight && (p & 0xFF) < kDarkBlue;
}

} // namespace

int main(int argc, char** argv) {
    const bool litOnly = argc == 7 && std::string(argv[6]) == "lit";
    if (argc != 6 && !litOnly) {
        std::fprintf(stderr, "usage: frame_text_check FRAME_PNG X Y WIDTH HEIGHT [lit]\n");
        return 2;
    }
    const int x0 = std::atoi(argv[2]), y0 = std::atoi(argv[3]), w = std::atoi(argv[4]),
              h = std::atoi(argv[5]);
    const kelvra::tools::SheetImage dump = kelvra::tools::readPngSheet(argv[1]);
    const PictureFrame t{dump};
    if (!t.valid()) {
        std::fprintf(stderr, "%s: %d x %d, neither the turned 480 x 640 screen nor the 320 x 240 one\n",
                     argv[1], dump.width, dump.height);
        return 1;
    }
    if (x0 < 0 || y0 < 0 || w <= 0 || h <= 0 || x0 + w > t.width() || y0 + h > t.height()) {
        std::fprintf(stderr, "the rectangle is not inside the %d x %d picture\n", t.width(), t.height());
        return 2;
    }
    // FNV-1a over the light pixels' places, relative to the rectangle.
    uint64_t hash = 0xcbf29ce484222325ull;
    int count = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = t.at(x0 + x, y0 + y);
            if (litOnly ? !lit(p) : !light(p)) continue;
            ++count;
            for (int v : {x, y})
                for (int shift : {0, 8}) {
                    hash ^= uint64_t(v >> shift & 0xFF);
                    hash *= 0x100000001b3ull;
                }
        }
    std::printf("%d %llx\n", count, count ? static_cast<unsigned long long>(hash) : 0ull);
    return 0;
}
