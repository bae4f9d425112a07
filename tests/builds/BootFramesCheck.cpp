// Checks the frames a headless run of kelvra_vga dumped from start-up to the title state: each dump is turned
// back into the game's 640 x 480 picture and recognised by a few characteristic pixels, and the screens
// must come in order: the logo on white, splash 2 with its text, splash 3 with its text, the loading bar,
// then the sound question the title shows. The colours are those of the data sources
// (data/splash, data/title, data/interface, data/layouts, data/sprites/fonts.json) and of the loading bar.
//
// usage: boot_frames_check FRAMES_FOLDER
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/builds/TurnedFrame.h"
#include "tools/lib/PngSheet.h"

namespace fs = std::filesystem;
using kelvra::tools::SheetImage;

namespace {

// Colours travel through 16-bit palettes and the RGB565 screen: a channel may differ by this much.
constexpr int kChannelTolerance = 12;
using kelvra::test::kPictureHeight;
using kelvra::test::kPictureWidth;
using kelvra::test::Turned;

bool near(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > kChannelTolerance) return false;
    return true;
}

// Any pixel of the box with the colour.
bool anyIn(const Turned& t, int x0, int y0, int x1, int y1, uint32_t colour) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (near(t.at(x, y), colour)) return true;
    return false;
}

// White text drawn through a translucent (ARGB4444) glyph image, as it is once a translucent sprite has
// been loaded, comes out a shade darker: any grey this light counts.
bool anyLight(const Turned& t, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = t.at(x, y);
            if ((p >> 16 & 0xFF) >= 0xE0 && (p >> 8 & 0xFF) >= 0xE0 && (p & 0xFF) >= 0xE0) return true;
        }
    return false;
}

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000;
constexpr uint32_t kLogoBlue = 0x1A3A8A, kCardBlue = 0x2850B0, kLockedGrey = 0x808080,
                   kPhoneScreen = 0x60C0E0, kSelectedYellow = 0xFFE040, kBarCyan = 0x08F8F8,
                   kMenuNight = 0x0B1633, kMenuFrame = 0x2A4A8A, kPlateLit = 0x3A5FAF, kPlate = 0x1C2E5A;

std::string classify(const Turned& t) {
    const bool white = near(t.at(2, 2), kWhite) && near(t.at(637, 477), kWhite);
    const bool black = near(t.at(2, 2), kBlack) && near(t.at(637, 477), kBlack);
    if (white && anyIn(t, 200, 180, 440, 300, kLogoBlue) && !anyIn(t, 0, 300, 640, 480, kLockedGrey))
        return "logo";
    // The card is centred at (320, 180) (its inside at (140, 250)); the text line at y 360.
    if (white && near(t.at(140, 250), kCardBlue) && anyIn(t, 100, 340, 540, 380, kLockedGrey))
        return "splash 2";
    // The phone is centred at (320, 240); the text ends at y 420.
    if (white && near(t.at(320, 220), kPhoneScreen) && anyIn(t, 100, 395, 540, 421, kSelectedYellow))
        return "splash 3";
    if (black && near(t.at(144, 340), kWhite) && anyIn(t, 146, 342, 494, 374, kBarCyan)) return "bar";
    // The menu background with its inner frame, the banner at (180, 36), the question at y 110..170, and
    // the plates "Yes" (lit, its text in the highlight yellow) at y 200 and "No" at y 273 (white text),
    // from x 120 to 520.
    if (near(t.at(5, 5), kMenuNight) && near(t.at(20, 240), kMenuFrame) &&
        anyIn(t, 180, 36, 460, 92, kSelectedYellow) && anyLight(t, 40, 110, 600, 170) &&
        near(t.at(500, 240), kPlateLit) && near(t.at(500, 313), kPlate) &&
        anyIn(t, 120, 200, 520, 250, kSelectedYellow) && anyLight(t, 120, 273, 520, 323))
        return "sound question";
    return "";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: boot_frames_check FRAMES_FOLDER\n");
        return 2;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(argv[1]))
        if (entry.path().extension() == ".png") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<std::string> seen;
    for (const fs::path& file : files) {
        SheetImage dump = kelvra::tools::readPngSheet(file);
        if (dump.width != kPictureHeight || dump.height != kPictureWidth) {
            std::fprintf(stderr, "%s: %d x %d, not the turned 480 x 640 screen\n", file.c_str(), dump.width,
                         dump.height);
            return 1;
        }
        for (uint32_t& p : dump.argb)
            p &= 0xFFFFFF;
        const std::string screen = classify(Turned{dump});
        if (!screen.empty() && (seen.empty() || seen.back() != screen)) {
            std::printf("%s: %s\n", file.filename().c_str(), screen.c_str());
            seen.push_back(screen);
        }
    }
    const std::vector<std::string> expected = {"logo", "splash 2", "splash 3", "bar", "sound question"};
    if (seen != expected) {
        std::fprintf(stderr, "the screens came in another order (or some never came):");
        for (const std::string& s : seen)
            std::fprintf(stderr, " [%s]", s.c_str());
        std::fprintf(stderr, "\n");
        return 1;
    }
    std::printf("ok: logo, splash 2, splash 3, bar, sound question\n");
    return 0;
}
