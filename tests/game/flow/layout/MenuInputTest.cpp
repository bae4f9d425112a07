// The layout menu's input over the sample layouts: a selection's confirm and blink, the next page it
// prepares, the highlight of items, and the stylus on the touch rectangles.
#include "gamelib/sprite/AnimationPlayer.h"
#include "tests/game/flow/layout/LayoutFixture.h"

namespace kelvra::test {
namespace {

using nlohmann::json;

// Works on a strip whose page 0 each test sets itself. Focus, pending selection and the blink
// counter are shared state that carries from one call to the next, so the order of calls inside a
// test matters.
class MenuInputTest : public LayoutFixture {
  protected:
    // The first page's screen must be written before the load, because the load picks the focused
    // item from that screen. The ASSERT only leaves this helper: after a failed load the calling
    // test still runs on.
    void loadSample(int32_t firstScreen) {
        (*flow().menus.menuPageScreens)[0] = firstScreen;
        serveScreens(tools::loadLayoutScreens(std::string(KELVRA_SOURCE_DIR) + "/data/layouts/layouts.json"));
        ASSERT_TRUE(InterfaceLayoutLoad(nullptr));
    }
    // Reads -1 while no blink has been started; a confirm that blinks sets 10, and the later calls
    // of MenuItemSelect bring it down to 0.
    static int32_t blink() { return constantTables().menuConfirmBlink; }
    static int32_t page(int32_t n) { return (*flow().menus.menuPageScreens)[n]; }
    // Moves the focus in the order the state needs: the old item off, the new one on, then
    // LayoutFocusUpdate to find the focused item again from the items' state words. With no old
    // focus the first call gets -1, which MenuItemHighlight ignores.
    static void focus(int32_t item) {
        MenuItemHighlight(flow().layout.menuFocusItem, 0);
        MenuItemHighlight(item, 1);
        LayoutFocusUpdate();
    }
    // The caller picks the pair: the release coordinates make a tap, the drag coordinates a stylus
    // still moving.
    static void pointer(std::atomic<int32_t>& x, std::atomic<int32_t>& y, int32_t px, int32_t py) {
        x = px;
        y = py;
    }
    // A key pressed by touch input shows only after the live keys are copied into the snapshot.
    // keyFrame would not do here, as it clears the live keys first.
    static bool keyPressedNextFrame(int32_t k) {
        ZRLib::updateKeys();
        return ZRLib::isKeyPressed(k);
    }
};

TEST_F(MenuInputTest, AConfirmOnTheMainListPreparesThePageAndBlinksTenFrames) {
    loadSample(kScreenMainList);
    const int32_t row1 = recordOf(1, kLayoutItem, 1), selection = recordOf(1, kLayoutSelection);
    focus(row1);
    ASSERT_EQ(LayoutItemTextId(LayoutWord(row1, 6)), 43);
    keyFrame(11);
    MenuItemSelect(selection);
    EXPECT_EQ(page(1), kScreenOptions);
    EXPECT_EQ((*flow().layout.menuPageOffsets)[1], 640 + 11);
    EXPECT_EQ(flow().layout.menuPendingSelection, selection);
    // Eleven values come from one confirm and ten further calls: the confirm itself gives 10, the
    // call of frame 0 gives 9, and the second press in frame 4 still gives 5, not a fresh 10.
    std::vector<int32_t> counts = {blink()};
    for (int32_t frame = 0; frame < 10; ++frame) {
        keyFrame(frame == 4 ? 11 : -1); // a second confirm during the blink changes nothing
        MenuItemSelect(selection);
        counts.push_back(blink());
    }
    EXPECT_EQ(counts, (std::vector<int32_t>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    // The first confirm already stored the selection, so it is cleared here; otherwise the check
    // below would pass even if the end of the blink stored nothing.
    flow().layout.menuPendingSelection = -1;
    keyFrame();
    MenuItemSelect(selection);
    EXPECT_EQ(flow().layout.menuPendingSelection, selection) << "the finished blink fires the choice";
    EXPECT_EQ(blink(), 0);
}

TEST_F(MenuInputTest, OptionsChooseAtOnceAndTheLastPageIsNotPrepared) {
    loadSample(kScreenOptions);
    const int32_t controls = recordOf(6, kLayoutItem, 1), selection = recordOf(6, kLayoutSelection);
    focus(controls);
    // Key 5 confirms just as key 11 does in the other tests.
    keyFrame(5);
    MenuItemSelect(selection);
    EXPECT_EQ(flow().layout.menuPendingSelection, selection);
    EXPECT_EQ(blink(), -1) << "no blink on the options page";

    loadSample(kScreenMainList);
    // On page 7 the call must leave the whole strip as it was, so the copy to compare with is
    // taken after both set-up writes.
    flow().menus.menuPage = 7;
    (*flow().menus.menuPageScreens)[7] = kScreenMainList;
    const std::vector<int32_t> before = ints(flow().menus.menuPageScreens);
    keyFrame();
    MenuItemSelect(recordOf(1, kLayoutSelection));
    EXPECT_EQ(ints(flow().menus.menuPageScreens), before);
}

TEST_F(MenuInputTest, ChoosingText36EndsTheStripWithTheLoadingPage) {
    ASSERT_TRUE(load(json::parse(R"([ { "records": [] }, { "records": [
        { "item": { "name": "i", "state": 1, "text": "t" } }, { "text": { "name": "t", "text": 36 } },
        { "selection": { "kind": 1, "link": "i", "trigger": 1 } } ] } ])")));
    (*flow().menus.menuPageScreens)[2] = 9;
    // No key is down: the next page is prepared from the focused item alone, before any confirm.
    // The stale 9 in page 2 must turn into -1.
    keyFrame();
    MenuItemSelect(recordOf(1, kLayoutSelection));
    EXPECT_EQ(page(1), kScreenLoading);
    EXPECT_EQ(page(2), -1);
}

// Same main-list screen and key as the blinking confirm above; only the item's text differs, so
// the text id decides whether the choice waits for a blink.
TEST_F(MenuInputTest, TheItemWithText13ChoosesWithoutABlink) {
    ASSERT_TRUE(load(json::parse(R"([ { "records": [] }, { "records": [
        { "item": { "name": "i", "state": 1, "text": "t" } }, { "text": { "name": "t", "text": 13 } },
        { "selection": { "kind": 1, "link": "i", "trigger": 1 } } ] } ])")));
    const int32_t selection = recordOf(1, kLayoutSelection);
    keyFrame(11);
    MenuItemSelect(selection);
    EXPECT_EQ(flow().layout.menuPendingSelection, selection);
    EXPECT_EQ(blink(), -1);
}

TEST_F(MenuInputTest, HighlightsMoveAnimationsPalettesAndOptionFlags) {
    loadSample(kScreenOptions);
    const int32_t sound = recordOf(6, kLayoutItem, 0), reset = recordOf(6, kLayoutItem, 2);
    // Word 5 of an item is its player's index and word 6 its text record; word 11 of that text is
    // the palette in use.
    ZRLibPlayer* p = LayoutPlayer(LayoutWord(sound, 5));
    MenuItemHighlight(sound, 1);
    EXPECT_EQ(p->m_animation, 14);
    EXPECT_EQ(LayoutWord(LayoutWord(sound, 6), 11), 4) << "the highlight palette";
    EXPECT_EQ(flow().layout.optionSoundFocused, 1);
    // A marker value: a repeated highlight that was applied again would overwrite the 7. Switching
    // off then goes one step down, 7 to 6.
    p->m_animation = 7;
    MenuItemHighlight(sound, 1);
    EXPECT_EQ(p->m_animation, 7) << "already highlighted: nothing";
    MenuItemHighlight(-1, 1);
    MenuItemHighlight(sound, 0);
    EXPECT_EQ(p->m_animation, 6);
    EXPECT_EQ(flow().layout.optionSoundFocused, 0);
    MenuItemHighlight(reset, 1);
    // Starting from 10 tells the fixed target from a step down, which would give 9.
    LayoutPlayer(LayoutWord(reset, 5))->m_animation = 10;
    MenuItemHighlight(reset, 0);
    EXPECT_EQ(LayoutPlayer(LayoutWord(reset, 5))->m_animation, 13) << "text 79 always goes back to 13";

    loadSample(kScreenDifficulty);
    MenuItemHighlight(recordOf(11, kLayoutItem, 2), 1);
    EXPECT_EQ(flow().layout.menuFocusedSlot, 2);
}

TEST_F(MenuInputTest, ATapOnTheScrolledMainListFocusesTheRowUnderIt) {
    loadSample(kScreenMainList);
    // The list is scrolled up by two rows of 73. The tap at y 213 lies 103 below the list's top at
    // 110, in visible row 1 (73 to 145), so with the two scrolled rows it means item 3.
    flow().layout.menuListShift = -146;
    PointerState& p = flow().pointer;
    pointer(p.pointerReleaseX, p.pointerReleaseY, 100, 110 + 73 + 30);
    TouchMenuInput();
    EXPECT_EQ(flow().layout.menuFocusItem, recordOf(1, kLayoutItem, 3));
    EXPECT_EQ(LayoutWord(recordOf(1, kLayoutItem, 0), 1), 0) << "the old focus is switched off";
    EXPECT_TRUE(keyPressedNextFrame(11));
    EXPECT_EQ(p.pointerReleaseX.load(), kPointerNone);
}

TEST_F(MenuInputTest, ARowWithoutAnItemTakesTheFocusAway) {
    ASSERT_TRUE(
        load(json::parse(R"([ {"records": []}, {"records": []}, {"records": [{"selection": {"trigger": 2}}]},
        {"records": []}, {"records": []}, {"records": []}, { "records": [
        { "item": { "name": "a", "state": 1, "next": "b", "text": "ta" } },
        { "item": { "name": "b", "text": "tb" } },
        { "text": { "name": "ta", "text": 14 } }, { "text": { "name": "tb", "text": 21 } },
        { "selection": { "kind": 0, "trigger": 2 } },
        { "touch": { "x": 0, "y": 0, "width": 100, "height": 50, "slot": 1 } },
        { "touch": { "x": 0, "y": 60, "width": 100, "height": 50, "slot": 2 } },
        { "touch": { "x": 0, "y": 120, "width": 100, "height": 50, "slot": 3 } } ] } ])")));
    (*flow().menus.menuPageScreens)[0] = kScreenOptions;
    // The load took its focus from the empty screen 1, so the focus must be looked up again once
    // page 0 shows the options screen.
    LayoutFocusUpdate();
    const int32_t a = recordOf(6, kLayoutItem);
    ASSERT_EQ(flow().layout.menuFocusItem, a);
    levels().progress.progressExists = 1;
    PointerState& p = flow().pointer;
    // y 140 falls in the third rectangle (120 to 170), while the chain has only two items. A drag
    // is enough to move the focus, without a release.
    pointer(p.pointerDragX, p.pointerDragY, 50, 140);
    TouchMenuInput();
    EXPECT_EQ(flow().layout.menuFocusItem, -1);
    EXPECT_EQ(LayoutWord(a, 1), 0);
}

TEST_F(MenuInputTest, TheEndPageHalvesMeetOnALineThatIsInNeither) {
    loadSample(kScreenEnd);
    PointerState& p = flow().pointer;
    LayoutState& l = flow().layout;
    const struct {
        int32_t y;
        int8_t upper, lower;
    } cases[] = {{239, 1, 0}, {240, 0, 0}, {241, 0, 1}, {0, 0, 0}};
    // The flags carry over between cases, so the order counts: 240 must clear the upper flag that
    // 239 set, and 0 the lower flag left by 241. The top edge, like the middle line, belongs to
    // neither half.
    for (const auto& c : cases) {
        pointer(p.pointerDragX, p.pointerDragY, 320, c.y);
        TouchMenuInput();
        EXPECT_EQ(l.touchUpperHalf, c.upper) << c.y;
        EXPECT_EQ(l.touchLowerHalf, c.lower) << c.y;
    }
}

} // namespace
} // namespace kelvra::test
