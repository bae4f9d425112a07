// The speaker box as the game shows it: level 1 of the sample data set loaded, the fonts and texts as
// start-up and the main menu load them, the hero's box opened with its portrait, name and second line,
// painted on a black 640 x 480 picture and compared pixel for pixel with tests/golden/speaker_box.png.
// KELVRA_GOLDEN_UPDATE=1 rewrites the golden picture from this run instead of comparing.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/flow/FlowState.h"
#include "game/levels/LevelsState.h"
#include "game/levels/script/DialogueBox.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/data/Pack.h"
#include "gamelib/data/TextPack.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/lang/String.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "runtime/vm/Allocation.h"
#include "tests/game/levels/loading/SampleLevelFixture.h"
#include "tools/lib/PngSheet.h"

namespace kelvra::test {
namespace {

constexpr int32_t kWidth = 640, kHeight = 480;
constexpr int32_t kHero = 0, kSecondLine = 1, kFirstArrangement = 0;

std::filesystem::path goldenPath() {
    return std::filesystem::path(KELVRA_SOURCE_DIR) / "tests" / "golden" / "speaker_box.png";
}

// The picture's RGB565 pixels widened to opaque ARGB, each channel's low bits left 0.
tools::SheetImage toSheet(Image* image) {
    tools::SheetImage sheet{.width = kWidth, .height = kHeight, .argb = {}};
    const ShortArray* pixels = image->getPixelArray();
    const int32_t stride = image->m_stride / 2;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const auto p = static_cast<uint16_t>((*pixels)[y * stride + x]);
            sheet.argb.push_back(0xFF000000u | uint32_t(p >> 11) << 19 | uint32_t((p >> 5) & 63) << 10 |
                                 uint32_t(p & 31) << 3);
        }
    return sheet;
}

class DialogueGoldenTest : public SampleLevelFixture {
  protected:
    void SetUp() override {
        SampleLevelFixture::SetUp();
        // Fonts 1 (the text) and 2 (the name) with the shared character map, as start-up loads them.
        PackOpen(String::initFromCString("/fonts"));
        auto* map = static_cast<ShortArray*>(PackReadEntryArray(0));
        ASprite* text = PackSpriteLoadDefault(2, 7, true, false);
        ASprite* name = PackSpriteLoadDefault(1, 7, true, false);
        PackStreamClose();
        ASSERT_NE(map, nullptr);
        ASSERT_NE(text, nullptr);
        ASSERT_NE(name, nullptr);
        text->setCharMap(map);
        name->setCharMap(map);
        flow().canvas.fontSlots = newObjectArray(nullptr, 3);
        (*flow().canvas.fontSlots)[1] = text;
        (*flow().canvas.fontSlots)[2] = name;
        PackLoadTextPack(String::initFromCString("/en"), 1);
        ASSERT_EQ(pendingException(), nullptr);
    }
    void TearDown() override {
        DialogueBoxReset();
        SampleLevelFixture::TearDown();
    }
};

TEST_F(DialogueGoldenTest, TheHerosSpeakerBoxMatchesItsGoldenPicture) {
    Image* screen = Image::createImage(kWidth, kHeight);
    ASSERT_NE(screen, nullptr);
    // The test's pools are too small for the picture's pixels, which come from the process heap and would
    // outlive the pools: they go back when the test ends.
    struct PixelsRelease {
        Image* image;
        ~PixelsRelease() {
            Array* pixels = image->getPixelArray();
            freeDataBlock(pixels->m_data);
            pixels->m_data = nullptr;
            pixels->m_length = 0;
        }
    } release{screen};
    loadLevel();
    TimedLevelEventStart(kSecondLine, kHero, kFirstArrangement);
    ASSERT_EQ(dialogueBox().textBoxTextId, 321);
    // The box takes input: the continue arrow is painted too, at the bounce's rest position.
    levels().play.cutsceneTextReady = 1;
    zrlib().frameDelta = 40;
    Graphics* g = screen->getGraphics();
    g->setColor(0x000000);
    g->fillRect(0, 0, kWidth, kHeight);
    const DialogueBoxStatics& d = dialogueBox();
    CutsceneTextDraw(g, d.textBoxTextId, d.textBoxSpeaker, d.textBoxSide);
    ASSERT_EQ(pendingException(), nullptr);
    const tools::SheetImage painted = toSheet(screen);

    if (const char* update = std::getenv("KELVRA_GOLDEN_UPDATE"); update && std::string(update) == "1") {
        const std::vector<uint8_t> png = tools::encodePng(painted);
        std::filesystem::create_directories(goldenPath().parent_path());
        std::ofstream(goldenPath(), std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        GTEST_SKIP() << "rewrote " << goldenPath();
    }

    std::ifstream file(goldenPath(), std::ios::binary);
    ASSERT_TRUE(file) << "no golden picture at " << goldenPath() << " (KELVRA_GOLDEN_UPDATE=1 writes it)";
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    const tools::SheetImage golden = tools::decodePng(bytes);
    ASSERT_EQ(golden.width, kWidth);
    ASSERT_EQ(golden.height, kHeight);
    ASSERT_EQ(golden.argb.size(), painted.argb.size());
    int32_t differing = 0, first = -1;
    for (size_t i = 0; i < painted.argb.size(); ++i)
        if (painted.argb[i] != golden.argb[i]) {
            if (first == -1) first = static_cast<int32_t>(i);
            ++differing;
        }
    if (first != -1)
        FAIL() << differing << " pixels differ from " << goldenPath() << "; the first at (" << first % kWidth
               << ", " << first / kWidth << "): painted 0x" << std::hex << painted.argb[size_t(first)]
               << ", golden 0x" << golden.argb[size_t(first)];
}

} // namespace
} // namespace kelvra::test
