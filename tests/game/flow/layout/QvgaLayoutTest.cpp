// kelvra_qvga's interface layouts beside kelvra_vga's: the loader's rectangles, kinds and version line,
// the sprite elements' hiding rules, the three-row list window and its arrows, the tickers' speed and
// the interface sprites' palette alpha.
#include "classlib/midlet/MIDlet.h"
#include "classlib/util/Hashtable.h"
#include "classlib/vm/StaticClass.h"
#include "game/flow/layout/LayoutElements.h"
#include "game/flow/layout/LayoutQvga.h"
#include "game/flow/menus/MenuScreens.h"
#include "gamelib/data/TextPack.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/StringPool.h"
#include "runtime/lang/String.h"
#include "runtime/lang/StringCText.h"
#include "runtime/vm/StringLiteralPool.h"
#include "tests/game/flow/layout/LayoutFixture.h"
#include "tests/game/flow/layout/QvgaElements.h"
#include "tests/game/flow/loading/StartupFixture.h"
#include "tools/lib/PackWriter.h"

namespace kelvra::test {
namespace {

using nlohmann::json;

// The element boxes are 0xFFFFFFFF, which a 16-bit pixel holds as 0xFFFF, so painted() compares
// with this value.
constexpr uint16_t kWhite = 0xFFFF;

// Each test runs the same layout under both programs and compares the results with a pair of
// expected values. The order is run(), then load(), then blank() before drawing: the table must
// belong to the program selected, and painted() reads the picture that blank() made last.
class QvgaLayoutTest : public LayoutFixture {
  protected:
    void SetUp() override {
        // Taken before the base set-up and before any run(), so that TearDown can put back the
        // variant that was current when the test began.
        previous = &currentVariant();
        LayoutFixture::SetUp();
        // Frames other than the pause icon are 10 x 10 boxes starting at the draw point, so one
        // probe 5 pixels in from that point tells whether a frame was drawn.
        flow().canvas.layoutElementSprite = interfaceElements();
        ASSERT_NE(flow().canvas.layoutElementSprite, nullptr);
        // Every text is "A"; the known font paints it as a 4 x 10 box.
        clearTextStatics();
        // 300 entries cover the highest text number the layouts here use, 218, so a lookup stays
        // inside the pack.
        servePack("/en", {{0, tools::encodeTextPack(std::vector<std::u16string>(300, u"A"), u"UTF-8")}});
        PackLoadTextPack(String::initFromCString("/en"), 0);
        // Slot 1 serves the records with "font": 1. Slot 2 stays empty until the continue prompt
        // test fills it.
        flow().canvas.fontSlots = newObjectArray(nullptr, 3);
        (*flow().canvas.fontSlots)[1] = knownFont();
    }
    // The pointers to this test's objects are dropped first. The variant is restored last, so the
    // base tear-down still runs under the program the test used.
    void TearDown() override {
        getStaticClass().midlet.midletInstance = nullptr;
        zrlib().currentGraphics = nullptr;
        clearTextStatics();
        LayoutFixture::TearDown();
        selectVariant(*previous);
    }
    // The program, with its string pool and the canvas of its picture.
    static void run(const Variant& v) {
        selectVariant(v);
        installSampleStringPool();
        // The canvas takes the size of the program's own picture, which need not be the size of
        // the picture a test later paints on with blank().
        flow().canvas.screenWidth = v.pictureWidth;
        flow().canvas.screenHeight = v.pictureHeight;
    }
    // The kelvra_vga side is turnedVga(), not vgaVariant(); its full picture is 640 x 480, as the
    // first test's expected rectangle shows.
    static const Variant& program(bool qvga) { return qvga ? qvgaVariant() : turnedVga(); }

    // Makes a new picture and directs drawing to it, so nothing painted for an earlier case can
    // satisfy a later probe.
    Image* blank(int32_t w = 320, int32_t h = 240) {
        image = picture(w, h);
        zrlib().currentGraphics = image->getGraphics();
        return image;
    }
    bool painted(int32_t x, int32_t y) const { return pixel(image, x, y) == kWhite; }
    // The table word at index LayoutScreenCount() holds the position of the rectangles, which take
    // four words a screen: x, y, width, height. With two screens, t[2] is that position and screen
    // 1's rectangle starts at t[2] + 4. A layout must be loaded first.
    std::array<int32_t, 4> rectangle(int32_t screen) const {
        const std::vector<int32_t> t = tableWords();
        const int32_t at = t[size_t(LayoutScreenCount())] + 4 * screen;
        return {t[size_t(at)], t[size_t(at + 1)], t[size_t(at + 2)], t[size_t(at + 3)]};
    }

    // Null until blank() is called, so painted() must not be used before it.
    Image* image = nullptr;
    const Variant* previous = nullptr;
};

TEST_F(QvgaLayoutTest, ScreensWithoutARectangleRecordFillThePicture) {
    // Screen 0 has a record, but no rectangle among its records, so its size must come from the
    // program. Screen 1's rectangle must come through unchanged in both.
    const json screens = json::parse(R"([
      { "records": [ { "frame": { "x": 1, "y": 2, "frame": 3 } } ] },
      { "records": [ { "rect": { "x": 7, "y": 8, "width": 100, "height": 50 } } ] } ])");
    struct Case {
        const char* name;
        int32_t screen;
        std::array<int32_t, 4> vga, qvga;
    } cases[] = {
        {"no rectangle record", 0, {0, 0, 640, 480}, {0, 0, 320, 240}},
        {"its own rectangle", 1, {7, 8, 100, 50}, {7, 8, 100, 50}},
    };
    for (bool qvga : {false, true}) {
        run(program(qvga));
        ASSERT_TRUE(load(screens));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (qvga ? " in kelvra_qvga" : " in kelvra_vga"));
            EXPECT_EQ(rectangle(c.screen), qvga ? c.qvga : c.vga);
        }
    }
}

// Kind 9, the touch button, is kelvra_vga's last kind; kelvra_qvga knows kinds 0-8 only. Its load stops
// with the screen and kind named, the program runs on, and the menus show their background alone.
TEST_F(QvgaLayoutTest, AKindPastTheProgramsKindsStopsTheLoadNamingScreenAndKind) {
    // Screen 0 is empty, so the message has to name screen 1 and not simply the first screen. The
    // frame record ahead of the touch record takes bytes 0 to 6, which puts the unknown kind at
    // byte 7.
    const json touch = json::parse(R"([ { "records": [] },
      { "records": [ { "frame": { "x": 1, "y": 2, "frame": 3 } },
                     { "touch": { "x": 0, "y": 0, "width": 9, "height": 9, "slot": 1 } } ] } ])");
    run(program(false));
    EXPECT_TRUE(load(touch)) << "kelvra_vga reads its touch buttons";

    run(program(true));
    // A good load comes first so that a table exists; the null check on layoutTable below then
    // shows that the failed load dropped it and did not leave the old one in use.
    ASSERT_TRUE(load(json::parse(R"([ { "records": [] } ])")));
    std::string why;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(load(touch, &why));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(why, "pack \"/layouts\" screen 1, byte 7: record type 9 is unknown");
    EXPECT_NE(out.find(why), std::string::npos) << out;
    // An empty reason means the program was not stopped, which sets an unknown kind apart from the
    // damaged entry at the end of this test.
    EXPECT_EQ(programStopReason(), "") << "the program goes on";
    EXPECT_EQ(flow().layout.layoutTable, nullptr);

    // A background of one colour; the menu paints it and nothing else.
    flow().canvas.layoutBackgroundSprite = loadedSprite(boxSprite(1, 320, 240, 0xFF0000FFu));
    ASSERT_NE(flow().canvas.layoutBackgroundSprite, nullptr);
    blank();
    MenuScreenDraw();
    // The sprite's 0xFF0000FF is opaque blue, 0x001F in a 16-bit pixel. With that as the ground
    // colour, an empty box means no pixel of the picture has another colour.
    EXPECT_EQ(paintedBox(image, 0x001F), Box{}) << "blue everywhere";

    // Other damage stops the program as in kelvra_vga.
    serveScreens({{0, 0, 1}});
    // The three bytes served begin a record of kind 0, which takes 19 bytes, so the entry ends 16
    // bytes short. The output is captured only to keep it out of the test log.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(InterfaceLayoutLoad(&why));
    testing::internal::GetCapturedStdout();
    EXPECT_NE(programStopReason().find("the entry ends inside a record of type 0"), std::string::npos);
}

// Text 157 takes the version property; a program whose property is missing (kelvra_qvga answers null)
// shows text 157 alone, never "null".
TEST_F(QvgaLayoutTest, TheVersionLineIsText157WithThePropertyOrText157Alone) {
    // The placeholder is the whole of "%s0": with the property "1.2", "V%s0." becomes "V1.2.",
    // with no 0 left over. SetUp has already loaded a pack of plain "A" texts, so the text state
    // is cleared before this one replaces it.
    std::vector<std::u16string> texts(200, u"A");
    texts[157] = u"V%s0.";
    clearTextStatics();
    servePack("/en", {{0, tools::encodeTextPack(texts, u"UTF-8")}});
    PackLoadTextPack(String::initFromCString("/en"), 0);
    struct Case {
        const char* name;
        bool qvga;
        const char* property;
        const char* line;
    } cases[] = {
        {"kelvra_vga with the property", false, "1.2", "V1.2."},
        {"kelvra_vga without", false, nullptr, "VPROPERTY VALUE EMPTY."},
        {"kelvra_qvga with the property", true, "1.2", "V1.2."},
        {"kelvra_qvga without", true, nullptr, "V%s0."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(program(c.qvga));
        // Each case gets a new midlet with its own table, so a property from the case before
        // cannot answer for a missing one.
        auto* midlet = newObject<javax_microedition_midlet_MIDlet>();
        midlet->properties = java_util_Hashtable::create();
        if (c.property)
            midlet->properties->put(StringLiteralPool(pool::kVersionProperty),
                                    String::initFromCString(c.property));
        // The midlet must be in place before load(), because loading builds layoutFormattedText,
        // which is checked straight after.
        getStaticClass().midlet.midletInstance = midlet;
        ASSERT_TRUE(load(json::parse(R"([ { "records": [] } ])")));
        ASSERT_NE(flow().layout.layoutFormattedText, nullptr);
        EXPECT_EQ(toCText(flow().layout.layoutFormattedText), c.line);
    }
}

// Frames 61, 62 and 63 side by side, painted with the page on top showing screen s.
TEST_F(QvgaLayoutTest, SpriteElementsHideByThePageOnTop) {
    // The boxes cover x 0 to 9, 20 to 29 and 40 to 49, so they do not overlap and the probes at 5,
    // 25 and 45 each answer for one frame.
    const json screens = json::parse(R"([ { "records": [
        { "frame": { "x": 0, "y": 0, "frame": 61 } },
        { "frame": { "x": 20, "y": 0, "frame": 62 } },
        { "frame": { "x": 40, "y": 0, "frame": 63 } } ] } ])");
    // In kelvra_vga frames 62 and 63 stay hidden in all these cases, and frame 61 hides without a
    // page, on screens 3, 7 and 8, and while an option has the focus. kelvra_qvga hides 61 on
    // screens 10 and 12 as well, and shows 62 and 63 on 2, 6, 7, 8, 10, 11 and 12, whether or not
    // an option is focused.
    struct Case {
        int32_t screen; // -1: no page
        bool optionFocused;
        std::array<bool, 3> vga, qvga; // frames 61, 62, 63 drawn
    } cases[] = {
        {-1, false, {0, 0, 0}, {0, 0, 0}}, {1, false, {1, 0, 0}, {1, 0, 0}},
        {2, false, {1, 0, 0}, {1, 1, 1}},  {3, false, {0, 0, 0}, {0, 0, 0}},
        {4, false, {1, 0, 0}, {1, 0, 0}},  {6, false, {1, 0, 0}, {1, 1, 1}},
        {6, true, {0, 0, 0}, {0, 1, 1}},   {7, false, {0, 0, 0}, {0, 1, 1}},
        {8, false, {0, 0, 0}, {0, 1, 1}},  {10, false, {1, 0, 0}, {0, 1, 1}},
        {11, false, {1, 0, 0}, {1, 1, 1}}, {12, false, {1, 0, 0}, {0, 1, 1}},
    };
    for (bool qvga : {false, true}) {
        run(program(qvga));
        ASSERT_TRUE(load(screens));
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (qvga ? "kelvra_qvga" : "kelvra_vga") << " screen " << c.screen
                                            << (c.optionFocused ? " option focused" : ""));
            // Without a page, the first slot still names screen 1, where frame 61 would show. That
            // the frame hides must then come from menuPage being -1 and not from the screen number
            // left in the slot.
            flow().menus.menuPage = c.screen == -1 ? -1 : 0;
            (*flow().menus.menuPageScreens)[0] = c.screen == -1 ? 1 : c.screen;
            flow().layout.optionControlFocused = c.optionFocused;
            blank();
            // The screen drawn is 0 in every case; the case's own screen number acts only through
            // the page state set above.
            LayoutDraw(0, 0, 0);
            const std::array<bool, 3> drawn{painted(5, 5), painted(25, 5), painted(45, 5)};
            EXPECT_EQ(drawn, qvga ? c.qvga : c.vga);
        }
    }
}

// Screen 1's list: five items a row (42 pixels) apart, each 20 pixels right of the one before, with their
// texts beside them; the list's up and down arrows on the backdrop.
json listScreens(int32_t lastIndex) {
    json items = json::array(), texts = json::array();
    for (int i = 0; i < 5; ++i) {
        json item = {{"name", "i" + std::to_string(i)},
                     {"x", 20 * i},
                     {"y", 42 * i},
                     {"animation", 2},
                     {"text", "t" + std::to_string(i)}};
        // The fifth item gets no "next", which ends the chain that select() and the drawing
        // follow.
        if (i < 4) item["next"] = "i" + std::to_string(i + 1);
        items.push_back({{"item", item}});
        // With "list" set, "text" is an index into list 1 and not a text number. The fifth row
        // uses lastIndex, so it shows the list's final entry although the layout has only five
        // rows.
        texts.push_back({{"text",
                          {{"name", "t" + std::to_string(i)},
                           {"x", 120 + 20 * i},
                           {"y", 42 * i},
                           {"width", 15},
                           {"height", 20},
                           {"text", i == 4 ? lastIndex : i},
                           {"font", 1},
                           {"list", 1}}}});
    }
    // The items go in before the texts and so stay next to each other. The window test relies on
    // this when it moves menuListFirstItem by 7 words for each row.
    json records = items;
    for (auto& t : texts)
        records.push_back(t);
    records.push_back({{"selection", {{"kind", 1}, {"link", "i0"}, {"trigger", 1}}}});
    // The array order gives the screen numbers: the backdrop with its two arrows is screen 0, the
    // list is screen 1.
    return json::array({json{{"records",
                              {{{"anim", {{"x", 200}, {"y", 0}, {"animation", 22}}}},
                               {{"anim", {{"x", 200}, {"y", 100}, {"animation", 23}}}}}}},
                        json{{"records", records}}});
}

class QvgaListLayoutTest : public QvgaLayoutTest {
  protected:
    void SetUp() override {
        QvgaLayoutTest::SetUp();
        // The last entry names text 48, the list's last entry.
        IntArray* list = layoutList(1);
        ASSERT_NE(list, nullptr);
        // Looks for the index that holds text 48, since the layout refers to list entries by
        // index. If there is none, lastIndex stays -1 and the assertion below ends the set-up.
        for (int32_t k = 0; k < list->length(); ++k)
            if ((*list)[k] == 48) lastIndex = k;
        ASSERT_GE(lastIndex, 0);
    }
    // The first item is looked up after load(), because it is a position in the table just loaded
    // and the other program's table may not share it. Both programs paint on a 640 x 480 picture,
    // so a row missing in kelvra_qvga is left out by its window and not cut off by the picture's
    // edge.
    void show(bool qvga) {
        run(program(qvga));
        ASSERT_TRUE(load(listScreens(lastIndex)));
        flow().machine.currentState = kStateMainMenu;
        flow().layout.menuListFirstItem = LayoutFirstSelectable(kScreenMainList);
        blank(640, 480);
    }
    // The entry that is selected (word 1 = 1), the others cleared.
    static void select(int32_t entry) {
        // Follows word 4, the link to the next item, through the five items of listScreens(). An
        // entry of -1 matches no item and so clears them all.
        int32_t r = LayoutFirstSelectable(kScreenMainList);
        for (int32_t i = 0; i < 5; ++i, r = LayoutWord(r, 4))
            LayoutWordSet(r, 1, i == entry ? 1 : 0);
    }

    int32_t lastIndex = -1;
};

TEST_F(QvgaListLayoutTest, TheListWindowIsThreeRowsDeep) {
    struct Case {
        const char* name;
        int32_t firstShown; // the item the window starts at; the list moves up by as many rows
        std::vector<int32_t> vga, qvga;
    } cases[] = {
        {"at the top of the list", 0, {0, 1, 2, 3}, {0, 1, 2}},
        {"scrolled by a row", 1, {1, 2, 3, 4}, {1, 2, 3}},
    };
    for (bool qvga : {false, true}) {
        show(qvga);
        const int32_t top = flow().layout.menuListFirstItem;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (qvga ? " in kelvra_qvga" : " in kelvra_vga"));
            // The start item and the shift have to move together. Scrolled by one row, the window
            // starts 7 words further on and the list moves up 42 pixels, which brings item 1 from
            // y 42 to y 0.
            flow().layout.menuListFirstItem = top + 7 * c.firstShown;
            flow().layout.menuListShift = -42 * c.firstShown;
            blank(640, 480);
            LayoutDraw(kScreenMainList, 0, 0);
            std::vector<int32_t> items, texts;
            for (int32_t i = 0; i < 5; ++i) {
                // The row an item should have after the shift, 5 pixels down. With one row
                // scrolled, item 0 gives -37, which lies above the picture, so it is not probed.
                const int32_t y = 42 * (i - c.firstShown) + 5;
                if (y < 0) continue;
                if (painted(20 * i + 5, y)) items.push_back(i);
                // The text probe is 1 pixel in, because "A" is only 4 pixels wide, and accepts
                // whatever colour the font paints.
                if (pixel(image, 120 + 20 * i + 1, y) != 0) texts.push_back(i);
            }
            EXPECT_EQ(items, qvga ? c.qvga : c.vga);
            EXPECT_EQ(texts, qvga ? c.qvga : c.vga);
        }
    }
}

TEST_F(QvgaListLayoutTest, TheListArrowsHideAtTheEndsOfTheList) {
    // kelvra_vga draws both arrows whatever is selected. kelvra_qvga hides the up arrow on the
    // first entry and the down arrow on the one showing text 48; with nothing selected both stay.
    struct Case {
        const char* name;
        int32_t selected;
        bool vgaUp, vgaDown, qvgaUp, qvgaDown;
    } cases[] = {
        {"the first entry", 0, true, true, false, true},
        {"a middle entry", 2, true, true, true, true},
        {"the last entry (text 48)", 4, true, true, true, false},
        {"none selected", -1, true, true, true, true},
    };
    for (bool qvga : {false, true}) {
        show(qvga);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (qvga ? " in kelvra_qvga" : " in kelvra_vga"));
            // The selection is set in the main list's records although the backdrop is what gets
            // drawn: the arrows there depend on the list's state.
            select(c.selected);
            // A marker value that drawing must leave alone; looking for the selected entry while
            // painting may not change which item is the candidate for the focus.
            const int32_t candidate = flow().layout.menuListTopItem = 77;
            blank(640, 480);
            LayoutDraw(kScreenBackdrop, 0, 0);
            EXPECT_EQ(painted(205, 5), qvga ? c.qvgaUp : c.vgaUp);
            EXPECT_EQ(painted(205, 105), qvga ? c.qvgaDown : c.vgaDown);
            EXPECT_EQ(flow().layout.menuListTopItem, candidate) << "painting moves no focus candidate";
        }
    }
}

// While a chosen level waits for its confirm, an animation record blinks the continue prompt (text 22,
// font 2) centred at half the width, an eighth of the height above the bottom.
TEST_F(QvgaListLayoutTest, TheContinuePromptBlinksLowOnTheProgramsPicture) {
    // For 640 x 480 the centre is x 320 and y 480 - 60 = 420, so the 4 x 10 letter covers 318 to
    // 322 and 415 to 425. For 320 x 240 it is x 160 and y 240 - 30 = 210. At frame 5 the blink is
    // in its dark part and nothing is painted.
    struct Case {
        int32_t frame;
        Box vga, qvga; // "A" is 4 x 10
    } cases[] = {{0, {318, 415, 322, 425}, {158, 205, 162, 215}}, {5, {}, {}}};
    for (bool qvga : {false, true}) {
        show(qvga);
        (*flow().canvas.fontSlots)[2] = knownFont();
        // With a middle entry selected both programs would otherwise show both arrows. The boxes
        // expected here hold the letter alone or nothing, so they also prove that the arrows give
        // way to the prompt.
        select(2);
        flow().layout.loadConfirmFirst = 1;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (qvga ? "kelvra_qvga" : "kelvra_vga") << " frame " << c.frame);
            zrlib().frameCount = c.frame;
            // Unlike the other list tests, this one paints at the program's own size, which the
            // prompt's position is worked out from.
            blank(qvga ? 320 : 640, qvga ? 240 : 480);
            LayoutDraw(kScreenBackdrop, 0, 0);
            EXPECT_EQ(paintedBox(image), qvga ? c.qvga : c.vga);
        }
    }
}

// Tickers: a text taller than its box starts at the program's base speed; text 157 scrolls by keys at
// multiples of it.
TEST_F(QvgaLayoutTest, TickersRunAtTheProgramsBaseSpeed) {
    // The box height of 5 is less than the letter's 10, so every one of these texts is too tall
    // and may scroll. The first three records match starts in order; the fourth is the version
    // text.
    const json screens = json::parse(R"([ { "records": [
        { "text": { "x": 0, "y": 0, "width": 50, "height": 5, "text": 159, "font": 1 } },
        { "text": { "x": 0, "y": 0, "width": 50, "height": 5, "text": 217, "font": 1 } },
        { "text": { "x": 0, "y": 0, "width": 50, "height": 5, "text": 218, "font": 1 } },
        { "text": { "x": 0, "y": 0, "width": 50, "height": 5, "text": 157, "font": 1 } } ] } ])");
    // Text 159 scrolls in both programs, 217 only in kelvra_qvga and 218 only in kelvra_vga; where
    // a text does not scroll its speed stays 0.
    struct Speed {
        int32_t text, vga, qvga;
    } starts[] = {{159, 24, 40}, {217, 0, 40}, {218, 24, 0}};
    // Holding down gives four times the base speed, 4 x 24 = 96 and 4 x 40 = 160. Holding up runs
    // five times as fast the other way, -120 and -200.
    struct Held {
        const char* name;
        int32_t key;
        int32_t vga, qvga; // pixels moved up in a second
    } held[] = {{"no key", -1, 24, 40}, {"down held", 2, 96, 160}, {"up held", 1, -120, -200}};
    for (bool qvga : {false, true}) {
        run(program(qvga));
        ASSERT_TRUE(load(screens));
        blank();
        for (int32_t k = 0; k < 3; ++k) {
            const Speed& s = starts[k];
            SCOPED_TRACE(testing::Message()
                         << "text " << s.text << (qvga ? " in kelvra_qvga" : " in kelvra_vga"));
            const int32_t r = recordOf(0, kLayoutText, k);
            // Word 14 is the ticker's speed. It is cleared first so that the value read back is
            // the one this draw set.
            LayoutWordSet(r, 14, 0);
            LayoutTextElementDraw(r, 0, 0);
            EXPECT_EQ(LayoutWord(r, 14), qvga ? s.qvga : s.vga);
        }
        const int32_t version = recordOf(0, kLayoutText, 3);
        for (const Held& h : held) {
            SCOPED_TRACE(std::string(h.name) + (qvga ? " in kelvra_qvga" : " in kelvra_vga"));
            keyFrame(h.key, 2);
            // The scroll starts from 0 for each key, and the frame lasts 1000 milliseconds, so the
            // distance moved equals the speed in pixels a second. Word 15 goes negative as the
            // text moves up, hence the sign change in the check.
            LayoutScrollSet(version, 0);
            zrlib().frameDelta = 1000;
            LayoutTextScrollUpdate(version);
            EXPECT_EQ(-LayoutWord(version, 15), qvga ? h.qvga : h.vga);
        }
    }
}

// Palette 0 of the elements takes its alpha from the last palette in kelvra_qvga only: a colour that is
// transparent there paints nothing.
TEST_F(QvgaLayoutTest, TheElementsTakePalette0sAlphaFromTheLastPalette) {
    // Both palettes are uniform, so the pixel's index does not matter. Palette 0 is opaque red,
    // 0xFC00; the last is 0x8000, whose red level is 0. Taking alpha from that red level makes
    // palette 0 fully transparent.
    tools::SpriteSource s;
    s.flags = tools::kSpriteImageData;
    tools::SpriteModule m;
    m.width = m.height = 2;
    m.pixels = {0, 0};
    s.modules.push_back(m);
    s.pixelFormat = 0x1600;
    s.palettes = {std::vector<uint16_t>(16, 0xFC00), std::vector<uint16_t>(16, 0x8000)};
    s.fmodules.push_back({0, 0, 0, 0});
    s.frames.push_back({1, 0, 0, {0, 0, 2, 2}});
    const Bytes bytes = tools::encodeSprite(s);
    for (bool qvga : {false, true}) {
        SCOPED_TRACE(qvga ? "kelvra_qvga" : "kelvra_vga");
        run(program(qvga));
        clearPackStatics();
        setPackStreamOpener(openSoundFile);
        // All three entries are served to both programs, so a missing button sprite in kelvra_qvga
        // is the program's choice and not a lack of data.
        servePack("/interface", {{0, bytes}, {1, bytes}, {2, bytes}});
        CanvasState& c = flow().canvas;
        // The sprites and the scan band are cleared, and the page set to 4, so that the values
        // checked afterwards can only come from MenuSpritesLoad().
        c.layoutBackgroundSprite = c.layoutElementSprite = c.buttonSprite = nullptr;
        flow().layout.scanBandPixels = nullptr;
        flow().menus.menuPage = 4;
        MenuSpritesLoad();
        ASSERT_NE(c.layoutElementSprite, nullptr);
        EXPECT_EQ(c.buttonSprite != nullptr, !qvga) << "no touch-button sprite in kelvra_qvga";
        EXPECT_EQ(flow().layout.scanBandPixels != nullptr, !qvga) << "no scan band in kelvra_qvga";
        EXPECT_EQ(flow().menus.menuPage, 0);
        EXPECT_EQ((*flow().menus.menuPageScreens)[0], kScreenMainList);
        blank();
        SpriteFrameDraw(c.layoutElementSprite, image->getGraphics(), 0, 0, 0, 0, 0, 0);
        // In kelvra_qvga the transparent box leaves the blank picture's 0; in kelvra_vga the same
        // bytes paint red.
        EXPECT_EQ(pixel(image, 0, 0), qvga ? 0x0000 : 0xF800);
        // Drawn at x 4, clear of the 2 x 2 element box at the origin, so the two results cannot
        // mix. The background has the same two palettes and would vanish too if its alpha were
        // replaced.
        SpriteFrameDraw(c.layoutBackgroundSprite, image->getGraphics(), 0, 4, 0, 0, 0, 0);
        EXPECT_EQ(pixel(image, 4, 0), 0xF800) << "the background keeps its palettes";
    }
}

} // namespace
} // namespace kelvra::test
