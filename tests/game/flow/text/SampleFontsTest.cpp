// The sample data set's fonts and interface sprites, read back through the game library: two fonts of
// one character map with the palettes the screens name, and the four softkey buttons.
#include "gamelib/data/Pack.h"
#include "runtime/lang/String.h"
#include "tests/game/flow/FlowFixture.h"
#include "tools/lib/DataSet.h"

namespace kelvra::test {
namespace {

// Builds the font and interface packs from the sample manifest in memory and loads them back
// through the pack reader. SetUp puts the built entries into the served files, open() then selects
// a pack, and the loads that follow read entries of that pack by index. The checks compare sizes,
// frame counts and painted colours, so they hold for what the game library decodes rather than for
// the source data.
class SampleFontsTest : public FlowFixture {
  protected:
    void SetUp() override {
        FlowFixture::SetUp();
        const tools::EntryKinds& kinds = tools::builtinEntryKinds();
        // Only two manifest entries are built. One entry can yield several files, each served
        // under its own name, and its kind must be among the built-in ones because the lookup
        // result is used directly.
        for (const tools::ManifestEntry& entry :
             tools::loadManifest(tools::sampleManifestPath(KELVRA_SOURCE_DIR)))
            if (entry.name == "/fonts" || entry.name == "/interface")
                for (tools::BuiltEntry& built : kinds.find(entry.kind)->second(entry))
                    g_soundFiles()[built.name] = built.data;
    }
    static void open(const char* pack) { PackOpen(String::initFromCString(pack)); }
    // The colour a frame paints at (x, y) of a black picture.
    static uint16_t painted(ASprite* sprite, int32_t frame, int32_t x, int32_t y) {
        // The picture starts black, so 0 at a point means the frame left it unpainted or painted
        // it black.
        Image* image = picture(200, 60);
        SpriteFrameDraw(sprite, image->getGraphics(), frame, 0, 0, 0, 0, 0);
        return pixel(image, x, y);
    }
};

TEST_F(SampleFontsTest, TheTwoFontsShareTheMapAndThePalettes) {
    open("/fonts");
    // Entry 0 is the character map, and entries 1 and 2 are the fonts that use it.
    auto* map = static_cast<ShortArray*>(PackReadEntryArray(0));
    ASSERT_NE(map, nullptr);
    ASprite* fonts[2] = {PackSpriteLoad(1, 0xFFFFFF, 0, 0, false, false),
                         PackSpriteLoad(2, 0xFFFFFF, 0, 0, false, false)};
    for (ASprite* font : fonts) {
        ASSERT_NE(font, nullptr);
        // The map has to be attached before getCharFrame is asked about any character.
        font->setCharMap(map);
        EXPECT_GE(font->m_paletteCount, 7);
        EXPECT_NE(font->getCharFrame('_'), 1) << "'_' is in the map";
        EXPECT_EQ(font->getCharFrame(0x263A), 1) << "frame 1 is the unknown glyph";
        EXPECT_GT(font->getSpaceWidth(), 0);
    }
    EXPECT_EQ(fonts[0]->getFrameCount(), fonts[1]->getFrameCount());
    // One map serves both fonts, so a character must have the same frame number in each.
    EXPECT_EQ(fonts[0]->getCharFrame('W'), fonts[1]->getCharFrame('W'));
    EXPECT_GT(fonts[0]->getFontHeight(), fonts[1]->getFontHeight()) << "font 2 (entry 1) is the larger";
    // Within 3 of 26 and of 19 means 24 to 28 against 17 to 21 at the nearest whole pixels inside,
    // so the two sizes cannot be mistaken for each other.
    EXPECT_NEAR(fonts[0]->getFontHeight(), 26, 3);
    EXPECT_NEAR(fonts[1]->getFontHeight(), 19, 3);
}

TEST_F(SampleFontsTest, TheButtonSpriteHoldsTheFourSoftkeyButtons) {
    open("/interface");
    // The layout sprites: the 640 x 480 background, and the elements with the bar of the release screen.
    ASprite* background = PackSpriteLoad(0, 0xFFFFFF, 0, 0, false, false);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getFrameWidth(0), 640);
    EXPECT_EQ(background->getFrameHeight(0), 480);
    ASprite* elements = PackSpriteLoad(1, 0xFFFFFF, 0, 0, false, false);
    ASSERT_NE(elements, nullptr);
    ASSERT_EQ(elements->getFrameCount(), 64);
    for (int32_t frame : {57, 58})
        EXPECT_EQ(std::pair(elements->getFrameWidth(frame), elements->getFrameHeight(frame)),
                  std::pair(351, 35));
    ASprite* button = PackSpriteLoad(2, 0xFFFFFF, 0, 0, false, false);
    ASSERT_NE(button, nullptr);
    // Frames 0 to 3 are the buttons, 4 and 5 the row plates, and 6 to 13 the arrows in pairs.
    ASSERT_EQ(button->getFrameCount(), 16);
    for (int32_t frame = 0; frame < 4; ++frame) {
        EXPECT_EQ(button->getFrameWidth(frame), 150) << frame;
        EXPECT_EQ(button->getFrameHeight(frame), 44) << frame;
        EXPECT_EQ(painted(button, frame, 0, 0), 0) << frame << ": rounded corners";
    }
    // Adds the channels of a 5-6-5 colour on one scale: green has six bits and is halved to match
    // the five of red and blue, so white gives 31 + 31 + 31 = 93.
    auto brightness = [](uint16_t c) { return (c >> 11) + ((c >> 5) & 63) / 2 + (c & 31); };
    // (75, 22) is the middle of a 150 x 44 button. In each pair the even frame is the brighter
    // one.
    EXPECT_GT(brightness(painted(button, 0, 75, 22)), brightness(painted(button, 1, 75, 22)));
    EXPECT_GT(brightness(painted(button, 2, 75, 22)), brightness(painted(button, 3, 75, 22)));
    // The row plates: 378 x 54, the lit one brighter; each arrow's pressed form darker.
    for (int32_t frame : {4, 5}) {
        EXPECT_EQ(button->getFrameWidth(frame), 378) << frame;
        EXPECT_EQ(button->getFrameHeight(frame), 54) << frame;
    }
    EXPECT_LT(brightness(painted(button, 4, 189, 27)), brightness(painted(button, 5, 189, 27)));
    // Steps over the pairs 6/7, 8/9, 10/11 and 12/13, comparing each arrow with the frame right
    // after it.
    for (int32_t frame = 6; frame < 14; frame += 2)
        EXPECT_GT(brightness(painted(button, frame, 0, 0)), brightness(painted(button, frame + 1, 0, 0)))
            << frame;
}

} // namespace
} // namespace kelvra::test
