// The menu list: setting and restoring a list, disabling and removing entries, key navigation, the tap
// input of the pause lists with its countdown, the menu box's transition and the translucent fill.
#include "tests/game/flow/menus/MenuFixture.h"

namespace kelvra::test {
namespace {

// Exercises the menu list without a running state: a test fills it with menuItemsSet, places the
// selection, feeds in a key or a pointer release and calls the handler under test. Keys go through
// MenuListNavigate, while MenuPointerInput turns a tap on a row into a selection and, after a
// countdown, a confirm key. All of them work on the shared menu, pointer and constant table state,
// so each case sets its starting values again. The last tests poll the box's transition and check
// painted pixels, where the clip decides what may appear.
constexpr int32_t H = kEntryHidden;

class MenuListTest : public MenuFixture {
  protected:
    static IntArray* entries(std::initializer_list<int32_t> values) {
        IntArray* a = newIntArray(static_cast<int32_t>(values.size()));
        int32_t i = 0;
        for (int32_t v : values)
            (*a)[i++] = v;
        return a;
    }
    static std::vector<int32_t> listed() {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < flow().menus.menuItemCount; ++i)
            out.push_back((*constantTables().menuItems)[i]);
        return out;
    }
    // Has to follow menuItemsSet, which sets both values itself.
    static void select(int32_t selection, int32_t top) {
        flow().menus.menuSelection = selection;
        flow().menus.menuScrollTop = top;
    }
    // The pause list's row r in state 10: its middle.
    static int32_t pauseRowY(int32_t r) {
        // At most four rows are visible, so r counts rows in the window and not entries. With 3
        // entries the first row starts at 280 - 62 - 40 = 178, and the middle of row 1 is 178 + 63
        // + 31 = 272.
        const int32_t n = std::min(flow().menus.menuItemCount, 4);
        return 280 - (n - 1) * 31 - 40 + 63 * r + 31;
    }
};

TEST_F(MenuListTest, KeysMoveTheSelectionSkippingDisabledEntriesAndWrapping) {
    struct Case {
        const char* what;
        std::initializer_list<int32_t> list;
        int32_t selection, top;
        std::vector<int32_t> keys;
        int32_t wantSelection, wantTop;
    };
    // Keys 14 and 2 go down, 8 and 1 go up. With four rows, moving from entry 3 to 4 needs top 4 -
    // 4 + 1 = 1, and wrapping to entry 0 brings the top back to 0. Disabled entries are passed
    // over even when the search has to go round the end.
    const Case cases[] = {
        {"down from entry 3 scrolls", {209, 213, 214, 215, 216}, 3, 0, {14}, 4, 1},
        {"down from the last wraps", {209, 213, 214, 215, 216}, 3, 0, {14, 2}, 0, 0},
        {"up from the first wraps", {209, 213, 214, 215, 216}, 0, 0, {8}, 4, 1},
        {"key 1 is up too", {209, 213, 214, 215, 216}, 2, 0, {1}, 1, 0},
        {"a disabled entry is skipped down", {209, 213 | H, 214}, 0, 0, {14}, 2, 0},
        {"a disabled entry is skipped up", {209, 213 | H, 214}, 2, 0, {8}, 0, 0},
        {"skipped across the wrap", {209 | H, 213, 214}, 1, 0, {8}, 2, 0},
        {"skipped across the wrap down", {209 | H, 213, 214}, 2, 0, {14}, 1, 0},
        {"other keys do nothing", {209, 213, 214}, 1, 0, {5}, 1, 0},
    };
    for (const Case& c : cases) {
        menuItemsSet(-1, entries(c.list), 4);
        select(c.selection, c.top);
        for (int32_t key : c.keys) {
            // Each key gets a fresh frame, so one press moves the selection one step.
            keyDown(key);
            MenuListNavigate();
        }
        EXPECT_EQ(flow().menus.menuSelection, c.wantSelection) << c.what;
        EXPECT_EQ(flow().menus.menuScrollTop, c.wantTop) << c.what;
    }
}

TEST_F(MenuListTest, SettingAListRestoresItsRememberedSelection) {
    struct Case {
        const char* what;
        int32_t listId, remembered, rows;
        int32_t wantSelection, wantTop;
    };
    // Entry 6 in a window of 4 rows needs top 6 - 4 + 1 = 3. With 8 entries the last index is 7,
    // so a remembered 8 is past the end and falls back to 0.
    const Case cases[] = {
        {"selection 6 of 8 in 4 rows shows on the last row", 1, 6, 4, 6, 3},
        {"a selection past the end restarts at the first entry", 1, 8, 4, 0, 0},
        {"a negative list id remembers nothing", -1, 6, 4, 0, 0},
        {"a selection inside the window keeps the top", 1, 2, 4, 2, 0},
    };
    for (const Case& c : cases) {
        // List id -1 has no slot, and indexing with it would reach before the array. Slot 1 still
        // holds 8 in that case, yet the selection has to be 0.
        if (c.listId >= 0) (*flow().menus.menuListSelections)[c.listId] = c.remembered;
        menuItemsSet(c.listId, constantTables().levelList, c.rows);
        EXPECT_EQ(flow().menus.menuItemCount, 8) << c.what;
        EXPECT_EQ(flow().menus.menuSelection, c.wantSelection) << c.what;
        EXPECT_EQ(flow().menus.menuScrollTop, c.wantTop) << c.what;
        EXPECT_EQ(listed()[1], 196 | H) << c.what << ": the entries are copied";
    }
}

TEST_F(MenuListTest, DisablingMarksEntriesAndRemovingTakesThemOut) {
    struct Case {
        const char* what;
        int32_t selection;
        int32_t id;
        bool remove;
        std::vector<int32_t> want;
        int32_t wantSelection;
    };
    // The index stays as it is while it is still inside the shortened list: after removing 14,
    // selection 1 points at 79. Selection 2 would lie past the two entries that are left, so it
    // goes to 0.
    const Case cases[] = {
        {"disable keeps the entry", 1, 21, false, {14, 21 | H, 79}, 1},
        {"removing the selected last entry selects the first", 2, 79, true, {14, 21}, 0},
        {"removing an earlier entry keeps the index", 2, 14, true, {21, 79}, 0},
        {"removing before the selection points at the entry that moved up", 1, 14, true, {21, 79}, 1},
        {"no match changes nothing", 1, 99, true, {14, 21, 79}, 1},
    };
    for (const Case& c : cases) {
        // Filling the list again from the table undoes the marks and removals of the case before,
        // because the list holds a copy.
        menuItemsSet(-1, constantTables().menuOptionsEntries, 4);
        flow().menus.menuSelection = c.selection;
        menuItemDisable(c.id, c.remove);
        EXPECT_EQ(listed(), c.want) << c.what;
        EXPECT_EQ(flow().menus.menuSelection, c.wantSelection) << c.what;
    }
    // A disabled entry no longer matches.
    menuItemsSet(-1, entries({14, 21 | H, 79}), 4);
    // The hidden bit is part of the stored value, so 21 | H does not equal 21 and even a removal
    // passes it by.
    menuItemDisable(21, true);
    EXPECT_EQ(listed(), (std::vector<int32_t>{14, 21 | H, 79}));
}

TEST_F(MenuListTest, ATapOnAPauseRowConfirmsOnTheTenthCallWithTheConfirmSound) {
    // Rows take taps in the pause lists and not in other states, so the state is set before the
    // tap.
    flow().machine.currentState = kStatePause;
    menuItemsSet(-1, constantTables().menuPauseEntries, 4);
    select(0, 0);
    tap(320, pauseRowY(2));
    for (int32_t call = 1; call <= 10; ++call) {
        // The keys are cleared before every call, so a confirm seen below was produced by that
        // very call. The release is given once, before the loop; the countdown alone carries the
        // later calls.
        keyDown(-1);
        MenuPointerInput();
        EXPECT_EQ(flow().menus.menuSelection, 2) << "the tapped row is selected at once";
        EXPECT_EQ(confirmPressed(), call == 10) << "call " << call;
        EXPECT_EQ(soundPlayed(6), call == 10) << "call " << call;
        // The countdown reads 9 after the first call and 1 after the ninth; the tenth confirms and
        // leaves -1, the idle value, rather than 0.
        EXPECT_EQ(constantTables().tapConfirmCountdown, call == 10 ? -1 : 10 - call) << "call " << call;
    }
}

TEST_F(MenuListTest, TapsThatDoNotConfirm) {
    struct Case {
        const char* what;
        int32_t state;
        std::initializer_list<int32_t> list;
        int32_t x, y;
        int32_t wantSelection;
    };
    // The pause list of 3 entries: rows at 178..241, 241..304, 304..367.
    const Case cases[] = {
        {"a disabled row is taken and does nothing", kStatePause, {209, 213 | H, 214}, 320, 270, 0},
        {"outside the pause lists rows take no tap", 8, {209, 213, 214}, 320, 270, 0},
        {"the row's edge is outside", kStatePause, {209, 213, 214}, 132, 270, 0},
        {"beside the list", kStatePause, {209, 213, 214}, 320, 450, 0},
    };
    for (const Case& c : cases) {
        flow().machine.currentState = c.state;
        menuItemsSet(-1, entries(c.list), 4);
        select(0, 0);
        constantTables().tapConfirmCountdown = -1;
        tap(c.x, c.y);
        bool confirmed = false;
        // Twelve calls go two beyond the ten that a confirm would need.
        for (int32_t call = 0; call < 12; ++call) {
            keyDown(-1);
            MenuPointerInput();
            confirmed = confirmed || confirmPressed();
        }
        EXPECT_FALSE(confirmed) << c.what;
        EXPECT_EQ(flow().menus.menuSelection, c.wantSelection) << c.what;
        EXPECT_EQ(constantTables().tapConfirmCountdown, -1) << c.what;
        // These conditions pick out the disabled row: its tap is used up although it neither
        // selects nor confirms.
        if (c.state == kStatePause && c.x == 320 && c.y == 270) {
            EXPECT_FALSE(PointerIsReleased()) << c.what << ": the release is consumed";
        }
    }
}

TEST_F(MenuListTest, TheArrowsOfThePauseListMoveTheSelectionInTheSameFrame) {
    flow().machine.currentState = kStatePause;
    menuItemsSet(-1, constantTables().menuPauseEntries, 4);
    select(2, 0);
    keyDown(-1);
    // y 100 lies above the rows and 440 below them, where the up and down arrows take the tap.
    // MenuListNavigate handles them at once, without starting the countdown that a row needs.
    tap(320, 100);
    MenuListNavigate();
    EXPECT_EQ(flow().menus.menuSelection, 1);
    keyDown(-1);
    tap(320, 440);
    MenuListNavigate();
    EXPECT_EQ(flow().menus.menuSelection, 2);
    EXPECT_EQ(constantTables().tapConfirmCountdown, -1);
}

TEST_F(MenuListTest, ThePauseOptionsRowsAre126PixelsApart) {
    flow().machine.currentState = kStatePauseOptions;
    menuItemsSet(-1, entries({14, 21}), 4);
    select(0, 0);
    // c = 217, y0 = 186: row 1's tap band is 300..363.
    tap(5, 330);
    for (int32_t call = 1; call <= 10; ++call) {
        keyDown(-1);
        MenuPointerInput();
    }
    // The tap at x 5 is far left of the plates and still takes row 1, so in this list the band
    // reaches beyond them.
    EXPECT_EQ(flow().menus.menuSelection, 1);
    EXPECT_TRUE(confirmPressed());
    EXPECT_TRUE(soundPlayed(6));
    // The sound switch confirms silently.
    g_calls.clear();
    select(0, 0);
    // Row 0's band lies 126 pixels above row 1's, at 174 to 237, so y 200 selects entry 14.
    tap(5, 200);
    for (int32_t call = 1; call <= 10; ++call) {
        keyDown(-1);
        MenuPointerInput();
    }
    EXPECT_TRUE(confirmPressed());
    EXPECT_FALSE(soundPlayed(6));
}

TEST_F(MenuListTest, TheTransitionOpensClosesAndRaisesThePopup) {
    MenuState& m = flow().menus;
    TransitionState& t = flow().transition;
    struct Case {
        const char* what;
        int32_t phase, style;
        int32_t want, wantPhase;
        int64_t wantTime;
        int8_t wantPopup;
        int32_t wantRequest;
    };
    // An opening goes before a style: phase 1 sets the time to 300 and leaves the style for a
    // later call. Styles 2 and 3 change the popup and start a new opening with phase 1, while
    // styles 1 and 4 close the box and request a state. At rest the poll returns 0 and changes
    // nothing.
    const Case cases[] = {
        {"at rest", 0, 0, 0, 0, 123, 0, -1},
        {"an opening", 1, 0, 1, 0, 300, 0, -1},
        {"an opening first, the style waits", 1, 2, 1, 0, 300, 0, -1},
        {"style 2 raises the popup", 0, 2, 1, 1, 0, 1, -1},
        {"style 3 lowers it", 0, 3, 1, 1, 0, 0, -1},
        {"style 1 goes to the loading state", 0, 1, 1, 0, 0, 0, 4},
        {"style 4 goes to the state after loading", 0, 4, 1, 0, 0, 0, 19},
    };
    for (const Case& c : cases) {
        m.menuTransitionPhase = c.phase;
        // 123 is not a value the poll sets in these cases, so finding it afterwards shows that the
        // time was left alone.
        m.menuTransitionTime = 123;
        t.transitionStyle = c.style;
        t.stateAfterLoad = 19;
        // The popup starts raised for style 3 only, since lowering one that is already down would
        // prove nothing.
        flow().popup.popupUp = c.style == 3;
        flow().machine.pendingState = -1;
        EXPECT_EQ(messageTimerPoll(1), c.want) << c.what;
        EXPECT_EQ(m.menuTransitionPhase, c.wantPhase) << c.what;
        EXPECT_EQ(m.menuTransitionTime, c.wantTime) << c.what;
        EXPECT_EQ(flow().popup.popupUp, c.wantPopup) << c.what;
        EXPECT_EQ(flow().machine.pendingState, c.wantRequest) << c.what;
    }
    // The popup box opens on the call after the one that raised it.
    m.menuTransitionPhase = 0;
    t.transitionStyle = 2;
    // The first call raises the popup and sets the time to 0; the second finds phase 1 and opens
    // the box.
    messageTimerPoll(1);
    EXPECT_EQ(m.menuTransitionTime, 0);
    messageTimerPoll(1);
    EXPECT_EQ(m.menuTransitionTime, 300);
    EXPECT_EQ(t.transitionStyle, 0);
}

TEST_F(MenuListTest, TheMenuBoxShowsOnlyWhileTheTransitionIsOpen) {
    Graphics* g = zrlib().currentGraphics;
    // At time 0 the draw leaves an empty clip behind, so even a white fill of the whole picture
    // puts down no pixel.
    flow().menus.menuTransitionTime = 0;
    menuGaugeDraw(g, kMenuBoxFill, kMenuBoxBorder);
    g->setColor(0xFFFFFF);
    g->fillRect(0, 0, 640, 480);
    EXPECT_EQ(paintedBox(screen), Box{}) << "the closed band clips everything after it";
    flow().menus.menuTransitionPhase = 1;
    messageTimerPoll(1);
    // The empty clip of the closed box is still set and would hide the open one as well.
    g->setClip(0, 0, 640, 480);
    menuGaugeDraw(g, kMenuBoxFill, kMenuBoxBorder);
    // The box runs from the title strip at 80 to 120 + 320 = 440 and from x 10 to 10 + 620 = 630;
    // the right and lower limits here are exclusive, hence 631 and 441.
    EXPECT_EQ(paintedBox(screen), (Box{10, 80, 631, 441}));
    EXPECT_EQ(pixel(screen, 10, 200), 0xFFFF) << "the white border";
    EXPECT_NEAR(pixel(screen, 300, 300), rgb565(0xFF000080u), 1) << "half blue over black";
    EXPECT_NEAR(pixel(screen, 300, 100), rgb565(0xFF000080u), 1) << "the title strip";
    EXPECT_EQ(pixel(screen, 300, 20), 0) << "above the strip";
}

TEST_F(MenuListTest, TheTranslucentFillStaysInsideTheClip) {
    Graphics* g = zrlib().currentGraphics;
    g->setClip(100, 100, 50, 50);
    fillBufferColor(static_cast<int32_t>(0xFFFF0000u));
    imageRegionDrawClipped(300, 300, 40, 40);
    EXPECT_EQ(paintedBox(screen), Box{});
    // The clip has to come back unchanged even when the region lies wholly outside it.
    EXPECT_EQ(g->getClipX(), 100);
    EXPECT_EQ(g->getClipWidth(), 50);
    // The region spans x 90 to 127 and y 120 to 220. Cut to the clip from 100 to 150, x 100 to 127
    // and y 120 to 150 remain.
    imageRegionDrawClipped(90, 120, 37, 100);
    EXPECT_EQ(paintedBox(screen), (Box{100, 120, 127, 150}));
    EXPECT_EQ(g->getClipY(), 100);
    EXPECT_EQ(g->getClipHeight(), 50);
}

TEST_F(MenuListTest, RowsArePaintedWithTheirPlatesAndPalettes) {
    setTexts({{209, u"a"}, {213, u"b"}, {214, u"c"}});
    menuItemsSet(-1, entries({209, 213 | H, 214}), 4);
    select(2, 0);
    MenuListDraw(zrlib().currentGraphics, 280);
    // y0 = 218; plates at 131 for the enabled rows only, the selected one lit.
    const int32_t h = kFontHeight;
    // Rows are 63 apart around 280, so the three lie at 218, 281 and 344. The sampled point is 9
    // pixels inside the plate's left edge and 2 below its top, clear of the centred label.
    EXPECT_EQ(pixel(screen, 140, 218 - h / 2 - 16 + 2), rgb565(frameColour(4)));
    EXPECT_EQ(pixel(screen, 140, 281 - h / 2 - 16 + 2), 0) << "no plate under a disabled entry";
    EXPECT_EQ(pixel(screen, 140, 344 - h / 2 - 16 + 2), rgb565(frameColour(5)));
    // 131 plus half the plate's 378 pixels is 320, the middle of the label.
    EXPECT_EQ(pixel(screen, 320, 218), 0xF800) << "the plain label in palette 1 (red)";
}

} // namespace
} // namespace kelvra::test
