// Tells what a frame dumped by kelvra_vga shows of the quit question, whatever the page under it: the
// frame is turned back into the game's 640 x 480 picture and the popup is recognised by its white box
// edges and its two row plates (the interface button sprite's frames 4 and 5, opaque, from
// data/sprites/button.json), each with its answer written on it.
//
// usage: quit_question_check FRAME_PNG
// prints "question no" or "question yes" (the lit answer), or "none" when no plate shows.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/builds/TurnedFrame.h"

using kelvra::test::kPictureHeight;
using kelvra::test::kPictureWidth;
using kelvra::test::Turned;
using kelvra::tools::SheetImage;

namespace {

constexpr int kChannelTolerance = 12;
constexpr uint32_t kPlate = 0x24406A, kPlateLit = 0x4A80D0, kPlateEdge = 0x8090B0, kPlateLitEdge = 0xF0F0FF,
                   kWhite = 0xFFFFFF;
// The popup box's left and right edges, and the column the plates are looked for in.
constexpr int kBoxLeft = 15, kBoxRight = 625, kPlateColumn = 140;

bool near(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > kChannelTolerance) return false;
    return true;
}

// The first row in the plate column with the colour; -1 none.
int firstRow(const Turned& t, uint32_t colour) {
    for (int y = 0; y < kPictureHeight; ++y)
        if (near(t.at(kPlateColumn, y), colour)) return y;
    return -1;
}

// Pixels of the answer's text on the plate whose top is `top`: neither plate nor edge colours.
int textPixels(const Turned& t, int top) {
    int n = 0;
    for (int y = top + 4; y < top + 50 && y < kPictureHeight; ++y)
        for (int x = 250; x < 390; ++x) {
            const uint32_t p = t.at(x, y);
            if (!near(p, kPlate) && !near(p, kPlateLit) && !near(p, kPlateEdge) && !near(p, kPlateLitEdge))
                ++n;
        }
    return n;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quit_question_check FRAME_PNG\n");
        return 2;
    }
    const SheetImage dump = kelvra::tools::readPngSheet(argv[1]);
    const Turned t{dump};
    if (!t.valid()) {
        std::fprintf(stderr, "%s: %d x %d, not the turned 480 x 640 screen\n", argv[1], dump.width,
                     dump.height);
        return 1;
    }
    const int plate = firstRow(t, kPlate), lit = firstRow(t, kPlateLit);
    if (plate < 0 && lit < 0) {
        std::printf("none\n");
        return 0;
    }
    const int middle = plate >= 0 && lit >= 0 ? (plate + lit) / 2 : 210;
    const bool box = near(t.at(kBoxLeft, middle), kWhite) && near(t.at(kBoxRight, middle), kWhite);
    if (plate < 0 || lit < 0 || !box || textPixels(t, plate) < 5 || textPixels(t, lit) < 5) {
        std::printf("partial (plate %d, lit %d, box %d)\n", plate, lit, box ? 1 : 0);
        return 0;
    }
    std::printf("question %s\n", lit > plate ? "no" : "yes");
    return 0;
}
