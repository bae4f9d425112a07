// The layout painter, probed pixel by pixel in the 640 x 480 picture of the sample screens, painted with
// the sample interface sprites and fonts.
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/menus/MenuScreens.h"
#include "gamelib/data/Pack.h"
#include "gamelib/data/TextPack.h"
#include "gamelib/sound/GameSound.h"
#include "tests/game/flow/layout/LayoutFixture.h"

namespace kelvra::test {
namespace {

using nlohmann::json;

// Colours of data/interface and data/sprites/fonts.json.
constexpr uint32_t kPlate = 0x1C2E5A, kPlateLit = 0x3A5FAF, kWhite = 0xFFFFFF, kYellow = 0xFFE040,
                   kLightGrey = 0xC8C8C8, kMidGrey = 0x808080, kCyan = 0x08F8F8, kFlame = 0xFF7A10;

// Widens the 5-6-5 colour back to 8 bits per channel and allows a difference of 12, since the low
// bits are lost: red 0x1C is stored as 3 and comes back as 24 instead of 28. The two plate colours
// are 30 apart in red, so they cannot be mistaken for each other.
bool near(uint16_t c565, uint32_t rgb) {
    const int r = (c565 >> 11) * 255 / 31, g = (c565 >> 5 & 63) * 255 / 63, b = (c565 & 31) * 255 / 31;
    return std::abs(r - int(rgb >> 16 & 0xFF)) <= 12 && std::abs(g - int(rgb >> 8 & 0xFF)) <= 12 &&
           std::abs(b - int(rgb & 0xFF)) <= 12;
}

// Tests paint one screen into a 640 x 480 image and probe regions of it by colour or by the box
// around what was painted. The real sample packs, fonts and layouts are loaded, so the coordinates
// in the tests follow from that data and must change with it.
class LayoutDrawTest : public LayoutFixture {
  protected:
    void SetUp() override {
        LayoutFixture::SetUp();
        // The sample packs the painter reads, served by name.
        const auto manifest = tools::loadManifest(tools::sampleManifestPath(KELVRA_SOURCE_DIR));
        for (const auto& entry : manifest)
            if (entry.name == "/interface" || entry.name == "/fonts" || entry.name == "/en")
                for (auto& file : tools::builtinEntryKinds().at(entry.kind)(entry))
                    g_soundFiles()[file.name] = file.data;
        // The packs can only be opened by name once the loop above has registered their files.
        PackLoadTextPack(String::initFromCString("/en"), 0);
        PackOpen(String::initFromCString("/fonts"));
        // Entry 0 is the character map shared by both fonts; it is read first because each font is
        // given it as soon as it is loaded.
        Object* map = PackReadEntryArray(0);
        ObjectArray* slots = flow().canvas.fontSlots = newObjectArray(nullptr, 4);
        // Slots and entries are crossed: slot 1 takes entry 2 and slot 2 takes entry 1. Slot 3
        // stays empty until a test fills it.
        for (auto [slot, entry] : {std::pair{1, 2}, {2, 1}}) {
            ASprite* font = PackSpriteLoadDefault(entry, 0x7F, true, false);
            ASSERT_NE(font, nullptr);
            font->setCharMap(static_cast<ShortArray*>(map));
            (*slots)[slot] = font;
        }
        // MenuSpritesLoad loads only what is missing, so the pointer is cleared to make it load
        // the sample sprite.
        flow().canvas.layoutElementSprite = nullptr;
        MenuSpritesLoad();
        ASSERT_NE(flow().canvas.layoutElementSprite, nullptr);
        serveScreens(tools::loadLayoutScreens(std::string(KELVRA_SOURCE_DIR) + "/data/layouts/layouts.json"));
        ASSERT_TRUE(InterfaceLayoutLoad(nullptr));
        image = picture(640, 480);
        zrlib().currentGraphics = image->getGraphics();
    }
    void TearDown() override {
        // Dropped before the base teardown, so the library does not keep drawing into this test's
        // image.
        zrlib().currentGraphics = nullptr;
        clearTextStatics();
        LayoutFixture::TearDown();
    }
    // The screen painted on black, the current page showing `page`.
    void paint(int32_t screen, int32_t page) {
        (*flow().menus.menuPageScreens)[0] = page;
        Graphics* g = image->getGraphics();
        // A clip left by an earlier paint would cut the black fill and leave old pixels to be
        // probed.
        g->setClip(0, 0, 640, 480);
        g->setColor(0);
        g->fillRect(0, 0, 640, 480);
        LayoutDraw(screen, 0, 0);
    }
    // The right and bottom bounds are excluded. One matching pixel is enough, which suits text
    // whose exact glyph positions are not checked.
    bool anyIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t rgb) const {
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x)
                if (near(pixel(image, x, y), rgb)) return true;
        return false;
    }
    // The smallest box around the pixels that are not black, with x1 and y1 one past the last. An
    // untouched region gives Box{}, which the tests use to mean "nothing painted".
    Box boxIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
        // Reversed extremes, so the first painted pixel sets all four sides; if x0 is still
        // INT32_MAX afterwards, no pixel was found.
        Box box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x)
                if (pixel(image, x, y) != 0)
                    box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1),
                           std::max(box.y1, y + 1)};
        return box.x0 == INT32_MAX ? Box{} : box;
    }

    Image* image = nullptr;
};

TEST_F(LayoutDrawTest, TheInterfaceSpritesLoadOnceAndTheStripStartsAgain) {
    const FlowStatics& f = flow();
    EXPECT_EQ(std::pair(f.softkeys.softkeyButtonWidth, f.softkeys.softkeyButtonHeight), std::pair(150, 44));
    IntArray* band = f.layout.scanBandPixels;
    ASSERT_NE(band, nullptr);
    ASSERT_EQ(band->length(), 160 * 120);
    EXPECT_EQ((*band)[0], 0x0008F8F8) << "transparent at the top";
    // Opacity grows by row towards 150: the last row, 119, gets 150 * 119 / 120 = 148 in the top
    // byte over the same colour.
    EXPECT_EQ((*band)[160 * 119], (150 * 119 / 120) << 24 | 0x08F8F8);
    // The position is kept in 1/256 pixel. The strip starts its full height of 120 above y 23, at
    // -97 pixels.
    EXPECT_EQ(f.layout.scanBandY, (23 - 120) * 256);
    ASprite* elements = f.canvas.layoutElementSprite;
    // Stale values for the page, scroll and offset: the second call must reset them even though it
    // has no sprite to load.
    flow().menus.menuPage = 3;
    flow().layout.menuScrollX = 99;
    (*flow().layout.menuPageOffsets)[0] = 7;
    MenuSpritesLoad();
    EXPECT_EQ(f.canvas.layoutElementSprite, elements) << "nothing missing: nothing loaded again";
    EXPECT_EQ(f.menus.menuPage, 0);
    EXPECT_EQ((*f.menus.menuPageScreens)[0], kScreenMainList);
    EXPECT_EQ((*f.layout.menuPageOffsets)[0], 0);
    EXPECT_EQ(f.layout.menuScrollX, 0);
}

// The menus cannot run without their sprites: a missing one stops the program, naming pack and entry.
TEST_F(LayoutDrawTest, AMissingInterfaceSpriteStopsTheProgramNamingIt) {
    std::map<int, Bytes> sprites;
    PackOpen(String::initFromCString("/interface"));
    for (int entry = 0; entry < 3; ++entry) {
        const ByteArray* bytes = PackReadEntry(entry);
        ASSERT_NE(bytes, nullptr);
        // The bytes are copied out because the pack is closed and replaced below.
        sprites[entry] = Bytes(bytes->data(), bytes->data() + bytes->length());
    }
    PackStreamClose();
    for (int missing = 0; missing < 3; ++missing) {
        SCOPED_TRACE(missing);
        // Each pass starts from the three good entries and spoils one, so the reported number can
        // only come from that entry.
        std::map<int, Bytes> entries = sprites;
        entries[missing] = Bytes{1, 2, 3}; // not a sprite
        // Pack state from the previous pass would still offer the old entries, so it is cleared
        // before the opener and the spoiled pack are put in place.
        clearPackStatics();
        setPackStreamOpener(openSoundFile);
        servePack("/interface", entries);
        CanvasState& c = flow().canvas;
        // All three pointers must be null, or the loader would skip the entry under test.
        c.layoutBackgroundSprite = c.layoutElementSprite = c.buttonSprite = nullptr;
        programStopReset();
        // Keeps what is printed while stopping out of the test output; the captured text itself is
        // not checked.
        testing::internal::CaptureStdout();
        MenuSpritesLoad();
        testing::internal::GetCapturedStdout();
        EXPECT_NE(programStopReason().find("pack \"/interface\" entry " + std::to_string(missing)),
                  std::string::npos)
            << programStopReason();
    }
    // The last stop would otherwise still be recorded when the next test runs.
    programStopReset();
}

// The title's prompt blinks on bit 9 of the clock and hides while a popup is up.
TEST_F(LayoutDrawTest, TheTitlePromptBlinksAndHidesUnderAPopup) {
    // Static, so that the clock lambda can read it without a capture.
    static int64_t now = 0;
    zrlibServices().clock = [] { return now; };
    struct Case {
        int64_t clock;
        int8_t popupUp;
        bool shown;
    };
    // The first two cases are the ends of a lit stretch, 0x200 to 0x3FF; 0x1FF and 0x400 lie just
    // outside it. The last repeats a lit time with a popup up.
    for (const Case& c : {Case{0x200, 0, true}, Case{0x3FF, 0, true}, Case{0x1FF, 0, false},
                          Case{0x400, 0, false}, Case{0x200, 1, false}}) {
        SCOPED_TRACE(testing::Message() << c.clock << " " << int(c.popupUp));
        now = c.clock;
        flow().popup.popupUp = c.popupUp;
        flow().layout.soundQuestionActive = 0;
        // The image is not cleared between cases, so the title's own paint has to wipe a prompt
        // left by the case before.
        State3Title(nullptr, kMsgPaint);
        // The prompt's line sits above the title text at the foot of the picture.
        EXPECT_EQ(boxIn(0, 395, 640, 430) != Box{}, c.shown);
    }
    flow().popup.popupUp = 0;
    // The clock is handed back, since it would otherwise stay frozen for later tests.
    zrlibServices().clock = nullptr;
}

// Back from a page that asked for it, the main menu opens on its second page already in place.
TEST_F(LayoutDrawTest, TheMainMenuReturnsToItsSecondPageWithoutAScroll) {
    for (int8_t returnPage : {0, 1}) {
        SCOPED_TRACE(int(returnPage));
        flow().menus.menuTextsLoaded = 1;
        LayoutState& l = flow().layout;
        l.menuReturnPage = returnPage;
        State6MainMenu(nullptr, kMsgEnter);
        EXPECT_EQ(flow().menus.menuPage, returnPage);
        EXPECT_EQ(MenuCurrentScreen(), returnPage ? kScreenTextPages : kScreenMainList);
        // The scroll already equals the page's offset on entering, with no frames run in between.
        EXPECT_EQ(l.menuScrollX, (*l.menuPageOffsets)[returnPage]);
        EXPECT_EQ(l.menuScrollLeft, 0) << "no scroll left to run";
        if (returnPage) {
            // Page 1 must have an offset above 0, or the equality above would prove nothing about
            // it.
            EXPECT_GT(l.menuScrollX, 0);
        }
        // The request is used up by the enter, so the next visit opens on the first page.
        EXPECT_EQ(l.menuReturnPage, 0);
    }
}

TEST_F(LayoutDrawTest, TheMainListWindowShowsFourItemsFromItsFirstShifted) {
    LayoutState& l = flow().layout;
    l.menuListFirstItem = recordOf(1, kLayoutItem, 2);
    // Rows are 73 pixels apart, so this lifts the list by the two items that come before the first
    // one shown: item 3 moves from y 256 to y 110.
    l.menuListShift = -146;
    paint(kScreenMainList, kScreenMainList);
    // Items 3, 4 and 5 (texts 44, 46, 48) take the rows from y 110; item 6 and 7 have no entry left.
    for (int32_t row = 0; row < 3; ++row) {
        // Far enough right to meet the plate itself and not the text on it.
        EXPECT_TRUE(near(pixel(image, 580, 140 + 73 * row), kPlate)) << row;
        EXPECT_TRUE(anyIn(40, 112 + 73 * row, 600, 146 + 73 * row, kWhite)) << "title of row " << row;
        EXPECT_TRUE(anyIn(40, 142 + 73 * row, 600, 166 + 73 * row, kLightGrey)) << "subtitle of row " << row;
    }
    // Three rows of 73 from y 110 end at 329.
    EXPECT_EQ(boxIn(0, 329, 640, 480), Box{}) << "nothing below the third row";
    EXPECT_EQ(boxIn(0, 0, 640, 110), Box{}) << "the items above the window are not painted";
}

TEST_F(LayoutDrawTest, TheSoundQuestionShowsTheQuestionAndTwoPlatesTheFirstLit) {
    paint(kScreenSoundQuestion, kScreenSoundQuestion);
    EXPECT_TRUE(anyIn(40, 110, 600, 170, kWhite));
    EXPECT_TRUE(near(pixel(image, 500, 240), kPlateLit));
    // The second plate lies 73 pixels below the first, and so do the regions probed for its arrow
    // and its text.
    EXPECT_TRUE(near(pixel(image, 500, 313), kPlate));
    EXPECT_TRUE(anyIn(132, 206, 146, 244, kYellow)) << "the arrow of the lit plate";
    EXPECT_FALSE(anyIn(132, 279, 146, 317, kYellow));
    EXPECT_TRUE(anyIn(120, 200, 520, 250, kWhite));
    EXPECT_TRUE(anyIn(120, 273, 520, 323, kWhite));
}

TEST_F(LayoutDrawTest, OptionValuesShowOnlyForTheFocusedOptionTheSettingLit) {
    const int32_t sound = recordOf(6, kLayoutItem, 0);
    const struct {
        bool focused, soundOn;
        bool onLit, offLit;
    } cases[] = {{false, true, false, false}, {true, true, true, false}, {true, false, false, true}};
    for (const auto& c : cases) {
        (*flow().menus.menuPageScreens)[0] = kScreenOptions;
        // Focus is what brings the values out; without it both halves must stay empty whatever the
        // sound setting is.
        MenuItemHighlight(sound, c.focused);
        gameSound().gameSoundEnabled = c.soundOn;
        // Both softkeys are cleared, so the 2 found below must have been set by this paint.
        SoftkeysSet(-1, -1, 0);
        paint(kScreenOptions, kScreenOptions);
        // The left half holds the "on" value and the right half "off"; yellow marks the one that
        // matches the setting.
        EXPECT_EQ(anyIn(120, 360, 320, 400, kYellow), c.onLit) << c.focused << c.soundOn;
        EXPECT_EQ(anyIn(320, 360, 520, 400, kYellow), c.offLit) << c.focused << c.soundOn;
        EXPECT_EQ(boxIn(120, 360, 520, 400) != Box{}, c.focused) << "the values of the focused option only";
        EXPECT_EQ(flow().softkeys.softkeyRight, 2) << "frame 62 sets the back softkey";
        EXPECT_EQ(boxIn(590, 430, 640, 480), Box{}) << "and is not painted";
    }
}

TEST_F(LayoutDrawTest, TheDifficultyPageShowsTheLivesOfTheFocusedRowOnly) {
    std::vector<Box> boxes;
    // The boxes are stored by slot number, so the order here matters for the indices below.
    for (int32_t slot : {0, 1, 2, 3}) {
        flow().layout.menuFocusedSlot = slot;
        paint(kScreenDifficulty, kScreenDifficulty);
        boxes.push_back(boxIn(60, 370, 580, 410));
    }
    EXPECT_GT(boxes[0].x1 - boxes[0].x0, boxes[1].x1 - boxes[1].x0)
        << "\"12 lives\" is wider than \"8 lives\"";
    EXPECT_NE(boxes[1], Box{});
    EXPECT_EQ(boxes[3], Box{}) << "no slot 3";
    flow().layout.menuFocusedSlot = 2;
    paint(kScreenDifficulty, kScreenDifficulty);
    EXPECT_TRUE(anyIn(60, 370, 580, 410, kMidGrey)) << "slot 2 is disabled until every level is finished";
    EXPECT_FALSE(anyIn(60, 370, 580, 410, kLightGrey));
    // The disabled palette stays in the record until the layouts load again.
    levels().progress.allLevelsFinished = 1;
    // Changing the progress flag is not enough by itself: loading again is what brings back the
    // enabled palette.
    ASSERT_TRUE(InterfaceLayoutLoad(nullptr));
    // Set again after the load so that the paint does not depend on what loading does to the
    // focus.
    flow().layout.menuFocusedSlot = 2;
    paint(kScreenDifficulty, kScreenDifficulty);
    EXPECT_TRUE(anyIn(60, 370, 580, 410, kLightGrey));
}

TEST_F(LayoutDrawTest, ProgressRevealsTheBarAndAnimsShowOnlyInTheMainMenu) {
    // The full bar is 351 pixels wide from x 145. At 50 percent, 175.5 is cut to 175, which puts
    // the right edge at 320.
    for (auto [percent, right] : {std::pair{0, 145}, {50, 145 + 175}, {100, 145 + 351}}) {
        flow().layout.loadingPercent = percent;
        paint(kScreenLoading, kScreenLoading);
        const Box bar = boxIn(140, 365, 500, 410);
        // At 0 percent nothing is painted and the box is empty, so its x1 is 0 and the 145 in the
        // table is not used.
        EXPECT_EQ(bar.x1, percent == 0 ? 0 : right) << percent;
        if (percent) {
            EXPECT_TRUE(near(pixel(image, 150, 380), kCyan));
        }
    }
    // The current state decides about the anim: in the title the flame is missing while the banner
    // of the same screen is there, and in the main menu the flame appears.
    flow().machine.currentState = kStateTitle;
    paint(kScreenBackdrop, kScreenSoundQuestion);
    EXPECT_FALSE(anyIn(130, 30, 180, 100, kFlame));
    EXPECT_TRUE(anyIn(180, 36, 460, 92, kYellow)) << "the banner";
    flow().machine.currentState = kStateMainMenu;
    paint(kScreenBackdrop, kScreenSoundQuestion);
    EXPECT_TRUE(anyIn(130, 30, 180, 100, kFlame));
}

TEST_F(LayoutDrawTest, NumbersArePaddedToTheirDigits) {
    (*flow().canvas.fontSlots)[3] = knownFont();
    ASSERT_TRUE(load(json::parse(R"([ { "records": [
        { "number": { "x": 100, "y": 100, "width": 200, "height": 20, "font": 3, "digits": 3 } } ] } ])")));
    const int32_t number = recordOf(0, kLayoutNumber);
    // Digits are the known font's unknown glyph, 3 pixels each.
    for (auto [value, width] : {std::pair{7, 9}, {0, 12}, {99, 9}, {-5, 15}}) {
        // Word 1 is the number's own value; this record has no link, so nothing is added to it.
        LayoutWordSet(number, 1, value);
        paint(0, 0);
        const Box box = boxIn(0, 0, 640, 480);
        EXPECT_EQ(box.x1 - box.x0, width) << value;
    }
}

} // namespace
} // namespace kelvra::test
