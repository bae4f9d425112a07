// Tells how far the loading bar of frames dumped by kelvra_vga is filled: the number of columns of a
// picture rectangle that hold a pixel of the bar's cyan (little red, much green and blue), one line per
// frame, so a script can follow the bar over a load.
//
// usage: loading_bar_check X Y WIDTH HEIGHT FRAME_PNG...   (a rectangle of the 640 x 480 picture)
#include <cstdio>
#include <cstdlib>

#include "tests/builds/TurnedFrame.h"

using kelvra::test::kPictureHeight;
using kelvra::test::kPictureWidth;
using kelvra::test::Turned;

namespace {

bool barCyan(uint32_t p) {
    return (p >> 16 & 0xFF) < 64 && (p >> 8 & 0xFF) >= 200 && (p & 0xFF) >= 200;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: loading_bar_check X Y WIDTH HEIGHT FRAME_PNG...\n");
        return 2;
    }
    const int x0 = std::atoi(argv[1]), y0 = std::atoi(argv[2]), w = std::atoi(argv[3]),
              h = std::atoi(argv[4]);
    if (x0 < 0 || y0 < 0 || w <= 0 || h <= 0 || x0 + w > kPictureWidth || y0 + h > kPictureHeight) {
        std::fprintf(stderr, "the rectangle is not inside the 640 x 480 picture\n");
        return 2;
    }
    for (int i = 5; i < argc; ++i) {
        const kelvra::tools::SheetImage dump = kelvra::tools::readPngSheet(argv[i]);
        const Turned t{dump};
        if (!t.valid()) {
            std::fprintf(stderr, "%s: %d x %d, not the turned 480 x 640 screen\n", argv[i], dump.width,
                         dump.height);
            return 1;
        }
        int columns = 0;
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                if (barCyan(t.at(x0 + x, y0 + y))) {
                    ++columns;
                    break;
                }
        std::printf("%d\n", columns);
    }
    return 0;
}
