/*
 * Exercises the lcdui classes that lean on global state: fonts and their cache, displays,
 * vibration, commands and the game canvas. The fixture resets the font statics and the canvas host
 * around each test, and single tests then install lambdas in canvasHost() to play the Application
 * or the screen. Errors appear as a pending exception, which takePending turns into text, with
 * "none" when there is no exception.
 */
#include <cstdint>

#include "classlib/lcdui/Command.h"
#include "classlib/lcdui/Display.h"
#include "classlib/lcdui/FontCache.h"
#include "classlib/lcdui/GameCanvas.h"
#include "classlib/util/Hashtable.h"
#include "host/Vibration.h"
#include "runtime/lcdui/Font.h"
#include "runtime/lcdui/Image.h"
#include "tests/classlib/util/CollectionsFixture.h"

namespace kelvra::test {
namespace {

using Font = javax_microedition_lcdui_Font;
using Command = javax_microedition_lcdui_Command;
using Display = javax_microedition_lcdui_Display;
using GameCanvas = javax_microedition_lcdui_game_GameCanvas;

// Fresh pools under each program, with no font made yet and no Application behind the Canvas.
class LcduiClassesTest : public CollectionsFixture {
  protected:
    void SetUp() override {
        CollectionsFixture::SetUp();
        clearFontStatics();
        canvasHost() = CanvasHost{};
    }
    void TearDown() override {
        // The statics hold fonts made in this test's runtime, so they are cleared before the base
        // fixture goes down and the next test starts without old pointers.
        clearFontStatics();
        canvasHost() = CanvasHost{};
        CollectionsFixture::TearDown();
    }
};

TEST_P(LcduiClassesTest, FontsAreCachedByFaceStyleAndSize) {
    Font* byDefault = FontCache::getDefaultFont();
    ASSERT_NE(byDefault, nullptr);
    EXPECT_EQ(byDefault->classId(), classTable().idOf(Cls::javax_microedition_lcdui_Font));
    // The default font is kept apart from the keyed cache: repeated calls, the alias and both
    // special-purpose ids give the same pointer.
    EXPECT_EQ(FontCache::getDefaultFont(), byDefault);
    EXPECT_EQ(FontCache::getDefaultFontAlias(), byDefault);
    EXPECT_EQ(FontCache::getFont(Font::FONT_STATIC_TEXT), byDefault);
    EXPECT_EQ(FontCache::getFont(Font::FONT_INPUT_TEXT), byDefault);

    Font* small = FontCache::getFont(Font::FACE_SYSTEM, Font::STYLE_BOLD, Font::SIZE_SMALL);
    ASSERT_NE(small, nullptr);
    // The same request in plain numbers: face 0, style 1 and size 8 make the key 0 | 1 | 8 = 9.
    EXPECT_EQ(FontCache::getFont(0, 1, 8), small);
    EXPECT_EQ(small->getStyle(), Font::STYLE_BOLD);
    EXPECT_EQ(small->getSize(), Font::SIZE_SMALL);
    // A cached font of the default's arguments is still another object, with the same metrics.
    Font* medium = FontCache::getFont(0, 0, 0);
    EXPECT_NE(medium, byDefault);
    EXPECT_EQ(medium->getHeight(), byDefault->getHeight());
    EXPECT_EQ(medium->getBaselinePosition(), byDefault->getBaselinePosition());
    EXPECT_GT(medium->getHeight(), 0);

    // The cache starts with 4 buckets and threshold 3, and keeps every font when it grows.
    java_util_Hashtable* cache = fontStatics().fontCache;
    EXPECT_EQ(cache->bucketCount(), 4);
    EXPECT_EQ(cache->threshold, 3);
    // The keys will be 2, 4, 32, 64, 16 and 64 | 4 = 68. They differ from each other and from the
    // two already cached, 9 and 0, so the table ends with eight entries and has to grow past its
    // threshold of 3.
    Font* made[6];
    const int32_t styles[6] = {2, 4, 32, 64, 16, 64 | 4};
    for (int i = 0; i < 6; ++i)
        made[i] = FontCache::getFont(0, styles[i], 0);
    // The lookups need a loop of their own: checking each font right after it was made would not
    // show an entry lost when the table grew later.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(FontCache::getFont(0, styles[i], 0), made[i]);
    EXPECT_GT(cache->bucketCount(), 4);
    // The key is the OR of the three: arguments that overlap meet in one entry.
    EXPECT_EQ(FontCache::getFont(32, 0, 0), made[2]);
    EXPECT_EQ(takePending(), "none");

    // 2 names no special-purpose font, so the result is null with an exception pending. rfind with
    // position 0 is a starts-with test, which leaves the message after the class name open.
    EXPECT_EQ(FontCache::getFont(2), nullptr);
    EXPECT_EQ(takePending().rfind("java_lang_IllegalArgumentException", 0), 0u);
}

TEST_P(LcduiClassesTest, EveryGetDisplayIsANewDisplayOfTheOneApplication) {
    Display* first = Display::getDisplay(nullptr);
    Display* second = Display::getDisplay(nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->classId(), classTable().idOf(Cls::javax_microedition_lcdui_Display));

    first->setCurrent(nullptr); // no Application yet: nothing happens
    // Being static, the variable can be used in the lambda without a capture.
    static javax_microedition_lcdui_Displayable* current = nullptr;
    canvasHost().setCurrent = [](javax_microedition_lcdui_Displayable* d) { current = d; };
    GameCanvas* canvas = GameCanvas::create(false);
    // The hook was installed after both displays were made and still gets the call, so the host is
    // consulted at setCurrent and not when a Display is created.
    second->setCurrent(canvas);
    EXPECT_EQ(current, canvas);
}

TEST_P(LcduiClassesTest, VibrateAsksTheHostForTheDurationAndRefusesANegativeOne) {
    Display* display = Display::getDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    // The record is shared by the whole host, so it is emptied before counting and again at the
    // end.
    host::clearVibrationRecord();
    struct Case {
        int32_t duration;
        bool taken;
        uint32_t requests, last;
    };
    // The rows build on each other, because requests is a running total. -1 is refused and leaves
    // the record at 1 and 150, while 0 is a real request that raises the count to 2. The order of
    // the rows must therefore stay.
    for (const Case& c : {Case{150, true, 1, 150}, Case{-1, false, 1, 150}, Case{0, true, 2, 0},
                          Case{INT32_MAX, true, 3, uint32_t{INT32_MAX}}}) {
        SCOPED_TRACE(c.duration);
        EXPECT_EQ(display->vibrate(c.duration), c.taken);
        EXPECT_EQ(host::vibrationRecord().requests, c.requests);
        EXPECT_EQ(host::vibrationRecord().lastMilliseconds, c.last);
    }
    host::clearVibrationRecord();
}

TEST_P(LcduiClassesTest, CommandsCheckTheirTypeBeforeTheirLabel) {
    String* label = str("Back");
    Command* plain = Command::create(label, Command::BACK, 3);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->classId(), classTable().idOf(Cls::javax_microedition_lcdui_Command));
    // The labels are compared by pointer: the Command keeps the very String it was given. Without
    // a long label the getter answers null.
    EXPECT_EQ(plain->getLabel(), label);
    EXPECT_EQ(plain->getLongLabel(), nullptr);
    EXPECT_EQ(plain->getCommandType(), Command::BACK);
    EXPECT_EQ(plain->getPriority(), 3);

    String* longLabel = str("Go back");
    Command* both = Command::create(label, longLabel, Command::ITEM, -1);
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->getLongLabel(), longLabel);
    EXPECT_EQ(both->getCommandType(), Command::ITEM);
    EXPECT_EQ(takePending(), "none");

    struct Case {
        String* label;
        int32_t type;
        const char* exception;
    };
    // 0 and 9 are the neighbours of the valid types 1 to 8. The last row has two faults, a null
    // label and a bad type, and must report the type, which fixes the order of the checks. Each
    // refusal returns null and leaves the exception pending.
    const Case cases[] = {
        {label, 0, "java_lang_IllegalArgumentException"},
        {label, 9, "java_lang_IllegalArgumentException"},
        {nullptr, Command::OK, "java_lang_NullPointerException"},
        {nullptr, 9, "java_lang_IllegalArgumentException"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(Command::create(k.label, k.type, 0), nullptr);
        EXPECT_EQ(takePending().rfind(k.exception, 0), 0u) << k.type;
    }
}

TEST_P(LcduiClassesTest, AGameCanvasBufferIsAsLargeAsTheScreen) {
    // The fixture left the canvas host empty, so there is no screen to ask. The canvas still gets
    // a buffer, of width 0, and callers need not expect a null one.
    GameCanvas* noScreen = GameCanvas::create(true);
    ASSERT_NE(noScreen, nullptr);
    EXPECT_EQ(noScreen->classId(), classTable().idOf(Cls::javax_microedition_lcdui_game_GameCanvas));
    EXPECT_EQ(instanceOf(noScreen, Cls::javax_microedition_lcdui_Canvas), 1);
    ASSERT_NE(noScreen->m_buffer, nullptr);
    EXPECT_EQ(noScreen->m_buffer->getWidth(), 0);

    // The screen size is read while the canvas is made, so both hooks must be in place before
    // create. Different values for width and height would expose a swap of the two.
    canvasHost().screenWidth = [] { return int32_t{48}; };
    canvasHost().screenHeight = [] { return int32_t{64}; };
    GameCanvas* canvas = GameCanvas::create(false);
    ASSERT_NE(canvas->m_buffer, nullptr);
    EXPECT_EQ(canvas->m_buffer->getWidth(), 48);
    EXPECT_EQ(canvas->m_buffer->getHeight(), 64);
    EXPECT_TRUE(canvas->m_buffer->isMutable());
}

KELVRA_BOTH_VARIANTS(LcduiClassesTest);

} // namespace
} // namespace kelvra::test
