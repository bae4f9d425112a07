// kelvra_qvga's layout menus and in-game pages: the actions by its item ids, back from the pause pages,
// the sound and control items that change only by their toggle, the confirm sound, the highlight flags,
// the main list's scroll, the pause menu, pause options and text page as layout screens shown alone, the
// retry question, and the pause menu painted on blue.
#include "game/ConstantTables.h"
#include "game/GameValues.h"
#include "game/flow/QvgaScreens.h"
#include "game/flow/layout/Layout.h"
#include "game/flow/loading/Transition.h"
#include "game/flow/menus/MenuList.h"
#include "game/flow/menus/MenuScreens.h"
#include "game/flow/menus/MenuScreensQvga.h"
#include "game/flow/popup/Popup.h"
#include "game/world/WorldState.h"
#include "gamelib/sound/GameSound.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/lcdui/Pixels.h"
#include "tests/game/flow/layout/LayoutFixture.h"
#include "tests/runtime/support/SampleStringPool.h"

namespace kelvra::test {
namespace {

using nlohmann::json;

// The tests build small menu pages as JSON, load them as the running layout, then drive the menu
// code and the state handlers with enter, update, paint and leave messages. Results are read back
// from the shared flow state: pending state, popup, focus item, animations and list scroll. A test
// first shows a screen or enters a state, then clears old requests, presses a key or answers a
// question, and finally checks what was requested. Several tests run one table against both
// programs, which means reloading tables, layout and sounds through the fixture between them.
constexpr int32_t kPause = 10, kPauseOptions = 11, kTextPage = 25, kRetry = 26, kPlay = 19, kPlay2 = 21;
// The element sprite's items: idle animations are green, the lit ones (12 and 14) red.
constexpr int32_t kItemW = 120, kItemH = 16;
// Opaque ARGB values, so a box covers the page completely and the paint test can compare exact
// pixels.
constexpr uint32_t kIdleColour = 0xFF00FF00u, kLitColour = 0xFFFF0000u;

// Screen 9 as the pause menu: five items naming the entries of list 8 (the pause items) and the upgrade
// item, a confirm and a back; screen 10 the pause options with their toggle; screen 12 the text page;
// screen 1 a main list of six items.
json pagesSource() {
    // The array gets its full 13 entries before any page is filled in. The references taken below
    // point into it, and a later push_back on it could move the entries and leave them dangling.
    json screens = json::array();
    // The pages the main menu opens each need their back.
    for (int n = 0; n <= 12; ++n)
        screens.push_back({{"records", n == 2 || n == 6 || n == 7 || n == 8 || n == 11
                                           ? json::array({{{"selection", {{"kind", 0}, {"trigger", 2}}}}})
                                           : json::array()}});
    // An item points to its label by name, "t" plus its own name, and the label may be added after
    // the item. The chain of "next" names gives the order of the rows; the last item passes an
    // empty name and gets no "next", which ends the chain.
    auto item = [](const std::string& name, int y, int state, const std::string& next) {
        json i = {{"name", name},   {"x", 100},        {"y", y},
                  {"state", state}, {"animation", 11}, {"text", "t" + name}};
        if (!next.empty()) i["next"] = next;
        return json{{"item", i}};
    };
    // The fields come by value, so each caller gives just the source of the words (a list or a
    // text id) and the shared position and size are added here. The box matches the sprite's, so a
    // label covers its item.
    auto text = [](const std::string& name, int y, json fields) {
        fields["name"] = "t" + name;
        fields["x"] = 100;
        fields["y"] = y;
        fields["width"] = kItemW;
        fields["height"] = kItemH;
        return json{{"text", fields}};
    };
    // Row k sits at 40 + 30 * k, so the boxes, 16 high, never overlap. Item 0 alone starts with
    // state 1, the focused one.
    json& pause = screens[9]["records"];
    for (int k = 0; k < 6; ++k)
        pause.push_back(item("p" + std::to_string(k), 40 + 30 * k, k == 0 ? 1 : 0,
                             k < 5 ? "p" + std::to_string(k + 1) : ""));
    // These five labels name list 8 and no text id of their own; the words come from the list's
    // entries in row order. The sixth row, at 40 + 30 * 5 = 190, carries text 247 directly.
    for (int k = 0; k < 5; ++k)
        pause.push_back(text("p" + std::to_string(k), 40 + 30 * k, {{"list", 8}}));
    pause.push_back(text("p5", 190, {{"text", 247}}));
    // The order of the selection records matters, because the tests fetch them by index: on this
    // page 0 is the confirm and 1 the back.
    pause.push_back({{"selection", {{"kind", 1}, {"link", "p0"}, {"trigger", 1}}}});
    pause.push_back({{"selection", {{"kind", 0}, {"trigger", 2}}}});

    json& options = screens[10]["records"];
    // Row order fixes the indices used by the tests: 0 is the sound item, 1 the control item, 2
    // the item of text 14 that the pause options open on, 3 the vibration item.
    const int optionTexts[] = {13, 160, 14, 225};
    for (int k = 0; k < 4; ++k)
        options.push_back(item("o" + std::to_string(k), 40 + 30 * k, k == 0 ? 1 : 0,
                               k < 3 ? "o" + std::to_string(k + 1) : ""));
    for (int k = 0; k < 4; ++k)
        options.push_back(text("o" + std::to_string(k), 40 + 30 * k, {{"text", optionTexts[k]}}));
    // Three selections, fetched by index: 0 confirm, 1 toggle, 2 back. A record inserted before
    // them would make the tests act on the wrong one.
    options.push_back({{"selection", {{"kind", 1}, {"link", "o0"}, {"trigger", 1}}}});
    options.push_back({{"selection", {{"kind", 4}, {"trigger", 6}}}});
    options.push_back({{"selection", {{"kind", 0}, {"trigger", 2}}}});

    // No item and no confirm here, so the back is selection 0 on this page.
    screens[12]["records"] = {text("page", 40, {{"text", 217}}),
                              {{"selection", {{"kind", 0}, {"trigger", 2}}}}};

    // Six rows are enough for five presses down, so both programs reach the point where the list
    // scrolls and then scroll at least twice.
    json& main = screens[1]["records"];
    const int mainTexts[] = {86, 35, 38, 43, 46, 48};
    for (int k = 0; k < 6; ++k)
        main.push_back(item("m" + std::to_string(k), 40 + 30 * k, k == 0 ? 1 : 0,
                            k < 5 ? "m" + std::to_string(k + 1) : ""));
    for (int k = 0; k < 6; ++k)
        main.push_back(text("m" + std::to_string(k), 40 + 30 * k, {{"text", mainTexts[k]}}));
    main.push_back({{"selection", {{"kind", 1}, {"link", "m0"}, {"trigger", 1}}}});
    return screens;
}

// One flat box frame per colour; animation 12 and 14 show the lit one, every other the idle one.
ASprite* itemSprite() {
    tools::SpriteSource sprite;
    // Each pass adds one module, one fmodule and one frame, so the count of modules so far (0,
    // then 1) is the index for both links. The box must therefore be pushed last; pushed first,
    // the links would be 1 and 2.
    for (uint32_t colour : {kIdleColour, kLitColour}) {
        tools::SpriteModule box;
        box.kind = 2;
        box.width = kItemW;
        box.height = kItemH;
        box.colour = colour;
        sprite.fmodules.push_back({int(sprite.modules.size()), 0, 0, 0});
        sprite.frames.push_back({1, int(sprite.modules.size()), 0, {0, 0, kItemW, kItemH}});
        sprite.modules.push_back(box);
    }
    // One animation frame per animation, so animation a starts at animation frame a. Sprite frame
    // 1 is the lit box and frame 0 the idle one, which makes 11 and 13 idle and 12 and 14 lit.
    for (int a = 0; a < 16; ++a) {
        sprite.anims.push_back({1, int(sprite.aframes.size())});
        sprite.aframes.push_back({a == 12 || a == 14 ? 1 : 0, 1, 0, 0, 0});
    }
    // Fitted last, since the flags depend on the finished contents of the sprite.
    sprite.flags = tools::fitSpriteFlags(sprite);
    ASprite* s = newObject<ASprite>();
    // A sprite that fails to load gives null and not a half-filled object.
    return s->loadDefault(toByteArray(tools::encodeSprite(sprite)), 0) ? s : nullptr;
}

// Each test starts as kelvra_qvga; one that compares the programs calls use() again for each,
// which rebuilds everything that depends on the variant.
class QvgaMenuPagesTest : public LayoutFixture {
  protected:
    void SetUp() override {
        LayoutFixture::SetUp();
        use(qvgaVariant());
    }
    // Sounds are stopped while the layout fixture's state still exists, so the base class is torn
    // down after them.
    void TearDown() override {
        GameSoundStopAll();
        LayoutFixture::TearDown();
    }

    // The program's constant tables, the 320 x 240 screen, the pages' layout and the confirm sound.
    void use(const Variant& variant) {
        // The variant comes first because the constant tables are filled for the selected one. The
        // reset makes a second call in the same test build them anew and not keep the previous
        // program's.
        selectVariant(variant);
        installSampleStringPool();
        ConstantTablesReset();
        ASSERT_TRUE(cGameConstantTablesInit());
        flow().canvas.screenWidth = 320;
        flow().canvas.screenHeight = 240;
        zrlib().screenWidth = 320;
        zrlib().screenHeight = 240;
        flow().canvas.layoutElementSprite = itemSprite();
        ASSERT_TRUE(load(pagesSource()));
        servePack("/sounds", {{6, {6}}});
        SoundSystemInit();
        // kelvra_qvga plays its sounds from raw data, each play a new player.
        ObjectArray*& raw = gameSound().gameSoundData;
        // The reference above makes this assignment replace the game's own array. Slot 6, the
        // confirm sound, is the one slot filled.
        raw = newObjectArray(nullptr, kGameSoundCount);
        (*raw)[6] = toByteArray({6});
        // Sound is on at the start, and the recorded calls are cleared after it so that setting up
        // does not count as a played sound.
        GameSoundSetEnabled(1);
        g_calls.clear();
    }
    // Puts one screen on page 0. The focus update has to follow, since the focus item still
    // belongs to the screen shown before.
    static void show(int32_t screen) {
        flow().menus.menuPage = 0;
        (*flow().menus.menuPageScreens)[0] = screen;
        LayoutFocusUpdate();
    }
    // The old item is switched off while menuFocusItem still names it; then the new one is
    // switched on and the focus update brings the layout state into line.
    static void focus(int32_t item) {
        MenuItemHighlight(flow().layout.menuFocusItem, 0);
        MenuItemHighlight(item, 1);
        LayoutFocusUpdate();
    }
    // Puts the values for "nothing asked" in place, so a request left by an earlier case cannot
    // satisfy the next check.
    static void clearRequests() {
        flow().machine.pendingState = -1;
        flow().popup.popupUp = 0;
        flow().popup.popupTextId = -1;
    }
    // Stands in for the player closing a popup: the handler finds popupClosed set on its next
    // update, and reads from the other two fields which question was asked and what was chosen.
    static void answer(int32_t question, int32_t selection) {
        PopupState& p = flow().popup;
        p.popupTextId = question;
        p.popupSelection = selection;
        p.popupClosed = 1;
    }
    // Looks for a "start" among the calls recorded for sound 6; creating or loading a player
    // without starting it does not count.
    static bool confirmSoundPlayed() {
        const std::vector<std::string> calls = callsOf(6);
        return std::find(calls.begin(), calls.end(), "start") != calls.end();
    }
    // Word 5 of an item record leads to its animation player, whose current animation shows
    // whether the item is lit.
    static int32_t animationOf(int32_t item) { return LayoutPlayer(LayoutWord(item, 5))->m_animation; }
    // Both states are set before the handler runs, because a handler may act on where it was
    // entered from: the pause menu resets its items when that is play and keeps them otherwise.
    static void enter(void (*handler)(cGame*, int32_t), int32_t state, int32_t previous) {
        flow().machine.previousState = previous;
        flow().machine.currentState = state;
        handler(nullptr, kMsgEnter);
    }

    PrivateDataHome home; // the toggles write the save record
};

TEST_F(QvgaMenuPagesTest, BackOnThePausePagesReturnsToThePauseMenuAndOnThePauseToPlay) {
    struct Case {
        int32_t screen, vgaState, qvgaState;
    };
    // Both programs get the same layout, so a different result comes from the program's own rules.
    // A -1 in the kelvra_vga column means that its back on that screen asks for no state.
    for (const Variant* variant : {&vgaVariant(), &qvgaVariant()}) {
        use(*variant);
        for (const Case& c : {Case{9, kPlay, kPlay}, Case{10, -1, kPause}, Case{12, -1, kPause}}) {
            SCOPED_TRACE(std::string(variant->program) + ", screen " + std::to_string(c.screen));
            show(c.screen);
            clearRequests();
            // The back record's index depends on what precedes it: 0 on screen 12, 1 on screen 9
            // after the confirm, 2 on screen 10 after the confirm and the toggle.
            MenuAction(recordOf(c.screen, kLayoutSelection, c.screen == 12 ? 0 : c.screen == 9 ? 1 : 2));
            EXPECT_EQ(flow().machine.pendingState, variant == &vgaVariant() ? c.vgaState : c.qvgaState);
        }
    }
}

TEST_F(QvgaMenuPagesTest, ThePauseItemsActByTheirOwnIds) {
    struct Case {
        int32_t text, state, popup;
    };
    show(9);
    // In row order. Each row has either a state or a question: the item of text 212 asks for state
    // 11 with no popup, while 214 asks for no state and raises question 210.
    const Case cases[] = {{208, kPlay, -1},     {212, kPauseOptions, -1},
                          {213, kTextPage, -1}, {214, -1, 210},
                          {215, -1, 25},        {247, 24, -1}};
    for (int32_t k = 0; k < 6; ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.text);
        const int32_t item = recordOf(9, kLayoutItem, k);
        // Checks first that the row really carries the expected label, so a wrong layout stops the
        // test here and is not taken for a wrong action.
        ASSERT_EQ(LayoutItemTextId(LayoutWord(item, 6)), c.text);
        focus(item);
        clearRequests();
        const int32_t confirm = recordOf(9, kLayoutSelection);
        MenuAction(confirm);
        EXPECT_EQ(flow().machine.pendingState, c.state);
        EXPECT_EQ(flow().popup.popupUp, c.popup == -1 ? 0 : 1);
        // An item that asks a question acts later, when the popup closes, so the selection record
        // must be kept until then.
        if (c.popup != -1) {
            EXPECT_EQ(flow().popup.popupTextId, c.popup);
            EXPECT_EQ(flow().layout.menuPendingSelection, confirm) << "the record is remembered";
        }
    }
    // The pending state still holds 24 from the last row, so reading 21 proves that this confirm
    // wrote it. The same item gave 19 in play mode 0.
    world().map.playMode = 1;
    focus(recordOf(9, kLayoutItem, 0));
    MenuAction(recordOf(9, kLayoutSelection));
    EXPECT_EQ(flow().machine.pendingState, kPlay2) << "resume in play mode 1";
}

// A confirm on the sound or control item plays the confirm sound and changes nothing; the toggle
// switches them (kelvra_vga's confirm is silent on the sound item and switches it).
TEST_F(QvgaMenuPagesTest, TheSoundAndControlItemsChangeOnlyByTheirToggle) {
    struct Case {
        const char* name;
        int32_t item;
        bool toggle;
        bool sound, soundOn, controlFlipped;
    };
    // For example, the toggle on the sound item starts with sound on and must end with it off and
    // no confirm sound, while a confirm on that item in kelvra_qvga plays the sound and leaves it
    // on.
    const struct {
        const Variant* variant;
        std::vector<Case> cases;
    } programs[] = {
        {&vgaVariant(),
         {{"confirm sound", 0, false, false, false, false}, {"confirm control", 1, false, true, true, true}}},
        {&qvgaVariant(),
         {{"confirm sound", 0, false, true, true, false},
          {"confirm control", 1, false, true, true, false},
          {"toggle sound", 0, true, false, false, false},
          {"toggle control", 1, true, false, true, true}}},
    };
    for (const auto& program : programs) {
        use(*program.variant);
        show(10);
        for (const Case& c : program.cases) {
            SCOPED_TRACE(std::string(program.variant->program) + ": " + c.name);
            // Sound is switched back on for each case, since an earlier case may have turned it
            // off, and calls made by that switch are dropped.
            GameSoundSetEnabled(1);
            g_calls.clear();
            // The control option is not reset between cases, so the value before the press is kept
            // and the test asks whether it changed, not what it is.
            const int32_t control = levels().progress.controlOption;
            focus(recordOf(10, kLayoutItem, c.item));
            const int32_t selection = recordOf(10, kLayoutSelection, c.toggle ? 1 : 0);
            // The key matches the selection: 12 for the toggle, 11 for the confirm. Selecting
            // comes first and records the selection as pending; the action then carries it out,
            // and the sound check covers both steps.
            keyFrame(c.toggle ? 12 : 11);
            MenuItemSelect(selection);
            ASSERT_EQ(flow().layout.menuPendingSelection, selection);
            MenuAction(selection);
            EXPECT_EQ(confirmSoundPlayed(), c.sound);
            EXPECT_EQ(gameSound().gameSoundEnabled, c.soundOn);
            EXPECT_EQ(levels().progress.controlOption != control, c.controlFlipped);
            EXPECT_EQ(constantTables().menuConfirmBlink, -1) << "no action delay on screen 10";
        }
    }
    // The opposite direction, still on kelvra_qvga's screen 10 from the last pass: from off, the
    // toggle must turn the sound on before it plays, or the confirm sound would not be heard.
    GameSoundSetEnabled(0);
    focus(recordOf(10, kLayoutItem, 0));
    g_calls.clear();
    MenuAction(recordOf(10, kLayoutSelection, 1));
    EXPECT_TRUE(gameSound().gameSoundEnabled);
    EXPECT_TRUE(confirmSoundPlayed()) << "switched on, the toggle plays sound 6";
}

TEST_F(QvgaMenuPagesTest, TheVibrationItemRaisesItsHighlightFlagByTheProgramsId) {
    for (const Variant* variant : {&vgaVariant(), &qvgaVariant()}) {
        use(*variant);
        show(10);
        // A pointer to member lets one table name the flag to read for each row. Items 0 and 2
        // share the sound flag; item 3 raises the vibration flag in kelvra_qvga alone.
        const struct {
            int32_t item;
            int8_t LayoutState::*flag;
            bool raised;
        } cases[] = {{0, &LayoutState::optionSoundFocused, true},
                     {1, &LayoutState::optionControlFocused, true},
                     {2, &LayoutState::optionSoundFocused, true},
                     {3, &LayoutState::optionVibrationFocused, variant == &qvgaVariant()}};
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(variant->program) + ", item " + std::to_string(c.item));
            focus(recordOf(10, kLayoutItem, c.item));
            EXPECT_EQ(flow().layout.*c.flag, c.raised ? 1 : 0);
        }
    }
}

// The main list scrolls one row a press once the focus is three rows down (four in kelvra_vga) and the
// list's end is further on than that.
TEST_F(QvgaMenuPagesTest, TheMainListScrollsByTheProgramsRow) {
    // The expected scroll after each press: the shift in pixels, and how far the first shown item
    // has moved in words of the layout data. An item record takes 7 words, so 14 means two rows.
    struct Step {
        int32_t shift, firstWords;
    };
    // Press 5 in kelvra_qvga: the first two presses do not scroll, so three rows have, giving 3 *
    // -42 = -126 and 3 * 7 = 21 words. In kelvra_vga three presses do not scroll, giving 2 * -73 =
    // -146 and 14 words.
    const struct {
        const Variant* variant;
        std::vector<Step> steps;
    } programs[] = {
        {&vgaVariant(), {{0, 0}, {0, 0}, {0, 0}, {-73, 7}, {-146, 14}}},
        {&qvgaVariant(), {{0, 0}, {0, 0}, {-42, 7}, {-84, 14}, {-126, 21}}},
    };
    for (const auto& program : programs) {
        use(*program.variant);
        show(1);
        LayoutState& l = flow().layout;
        // The list position is a place in the layout data, not a row number, so the start is kept
        // and later positions are compared with it.
        const int32_t top = LayoutFirstSelectable(1);
        l.menuListFirstItem = top;
        l.menuListShift = 0;
        for (size_t press = 0; press < program.steps.size(); ++press) {
            SCOPED_TRACE(std::string(program.variant->program) + ", press " + std::to_string(press + 1));
            // One press of down, then one pass of the screen logic; the focus moves one item per
            // press whether or not the list scrolls.
            keyFrame(2);
            MenuScreenLogic();
            EXPECT_EQ(l.menuFocusItem, recordOf(1, kLayoutItem, int32_t(press) + 1));
            EXPECT_EQ(l.menuListShift, program.steps[press].shift);
            EXPECT_EQ(l.menuListFirstItem - top, program.steps[press].firstWords);
        }
    }
}

TEST_F(QvgaMenuPagesTest, ThePauseShowsScreen9AloneAndSetsItsTogglesOnlyWhenOpenedFromPlay) {
    (*flow().menus.menuPageScreens)[1] = 6;
    // The page, the second screen and the right softkey are given leftover values first, so the
    // checks below show that entering the pause replaces them.
    flow().menus.menuPage = 1;
    flow().softkeys.softkeyRight = 2;
    enter(State10PauseQvga, kPause, kPlay);
    EXPECT_EQ(flow().menus.menuPage, 0);
    EXPECT_EQ((*flow().menus.menuPageScreens)[0], 9);
    EXPECT_EQ((*flow().menus.menuPageScreens)[1], 0) << "nothing beside it";
    EXPECT_EQ(flow().softkeys.softkeyRight, -1);
    EXPECT_EQ(flow().machine.repaintFlag, 1);
    const int32_t first = recordOf(9, kLayoutItem, 0), third = recordOf(9, kLayoutItem, 2);
    EXPECT_EQ(flow().layout.menuFocusItem, first);
    EXPECT_EQ(animationOf(first), 12);
    EXPECT_EQ(animationOf(third), 11);
    EXPECT_EQ(LayoutWord(third, 1), 0);

    // Coming back from a page opened by the pause menu must keep the row the player was on. The
    // third item is focused and lit by hand, and a reset on entry would move the focus back to the
    // first.
    for (int32_t previous : {kPauseOptions, kTextPage, 24}) {
        SCOPED_TRACE(previous);
        focus(third);
        AnimPlayerSetAnim(LayoutPlayer(LayoutWord(third, 5)), 12, 0);
        enter(State10PauseQvga, kPause, previous);
        EXPECT_EQ(flow().layout.menuFocusItem, third) << "the toggles stay as they were";
        EXPECT_EQ(animationOf(third), 12);
        EXPECT_EQ(LayoutWord(first, 1), 0);
    }
}

TEST_F(QvgaMenuPagesTest, ThePausesQuestionsLeaveForTheMenuOrEndTheGameOnYes) {
    struct Case {
        const char* name;
        int32_t question, selection, playMode;
        int32_t state, loadKind, loop;
    };
    // Answer 1 is yes. Question 210 leads through state 4, with a load kind that depends on the
    // play mode; question 25 ends the game by setting the loop state to -1 and asks for no state.
    const Case cases[] = {
        {"to the menu, yes", 210, 1, 0, 4, kLoadKindRelease, 0},
        {"to the menu from play mode 1", 210, 1, 1, 4, kLoadKindReleaseMode1, 0},
        {"to the menu, no", 210, 0, 0, -1, -1, 0},
        {"leave the game, yes", 25, 1, 0, -1, -1, -1},
        {"leave the game, no", 25, 0, 0, -1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enter(State10PauseQvga, kPause, kPlay);
        clearRequests();
        flow().transition.nextLoadKind = -1;
        zrlib().loopState = 0;
        world().map.playMode = c.playMode;
        answer(c.question, c.selection);
        // Any value but -1 will do: it shows that the answer clears the pending selection, also
        // when the player says no.
        flow().layout.menuPendingSelection = 3;
        State10PauseQvga(nullptr, kMsgUpdate);
        EXPECT_EQ(flow().machine.pendingState, c.state);
        EXPECT_EQ(flow().transition.nextLoadKind, c.loadKind);
        // Checked just for the cases that leave for the menu, since this field is not reset
        // between cases and may hold an earlier result.
        if (c.state == 4) {
            EXPECT_EQ(flow().transition.stateAfterLoad, kStateMainMenu);
        }
        EXPECT_EQ(zrlib().loopState.load(), c.loop);
        EXPECT_EQ(flow().popup.popupClosed, 0);
        EXPECT_EQ(flow().layout.menuPendingSelection, -1);
    }
    zrlib().loopState = 0;
}

TEST_F(QvgaMenuPagesTest, ThePauseOptionsLightTheSoundItemAndTheTextPageTakesOnlyBack) {
    enter(State11PauseOptionsQvga, kPauseOptions, kPause);
    EXPECT_EQ((*flow().menus.menuPageScreens)[0], 10);
    // The layout source marks item 0 as focused, so finding item 2 focused and item 0 back on idle
    // animation 13 shows that the handler moved the focus on entry.
    const int32_t sound = recordOf(10, kLayoutItem, 2);
    EXPECT_EQ(flow().layout.menuFocusItem, sound) << "the item of text 14";
    EXPECT_EQ(animationOf(sound), 14);
    EXPECT_EQ(animationOf(recordOf(10, kLayoutItem, 0)), 13);
    EXPECT_EQ(flow().layout.optionSoundFocused, 1);
    // Leaving stores the current row in slot 2 of the list selections.
    flow().menus.menuSelection = 3;
    State11PauseOptionsQvga(nullptr, kMsgLeave);
    EXPECT_EQ((*flow().menus.menuListSelections)[2], 3);

    enter(State25TextPageQvga, kTextPage, kPause);
    EXPECT_EQ((*flow().menus.menuPageScreens)[0], 12);
    EXPECT_EQ(flow().layout.layoutTextRestart, 1);
    // The repaint flag is cleared before each key, so a key that had any visible effect would show
    // up as a 1.
    for (int32_t key : {1, 2, 8, 14}) {
        flow().machine.repaintFlag = 0;
        keyFrame(key);
        State25TextPageQvga(nullptr, kMsgUpdate);
        EXPECT_EQ(flow().machine.repaintFlag, 0) << "key " << key << " does nothing";
    }
    clearRequests();
    // The requests are cleared first, so the pending state seen below comes from this key and not
    // from the ones before.
    keyFrame(19);
    State25TextPageQvga(nullptr, kMsgUpdate);
    EXPECT_EQ(flow().machine.pendingState, kPause) << "back on screen 12 goes to the pause menu";
}

// With retries left the question first says how many; with none it asks question 210 at once.
TEST_F(QvgaMenuPagesTest, TheRetryQuestionAsksByTheRetriesLeft) {
    // The answers are given in order, each with the question that must be up at that moment. Two
    // retries left: 231 is shown and closed, then 211 is asked, and answering it takes one retry,
    // leaving 1.
    struct Case {
        const char* name;
        int32_t retries;
        std::vector<std::pair<int32_t, int32_t>> answers; // (shown, answer)
        int32_t retriesAfter, state, stateAfterLoad;
    };
    // Question 211 uses up a retry whether it is answered yes or cancelled. With none left, yes to
    // 210 takes the count from 0 to -1, and an entry at -1 asks nothing and goes to the main menu.
    const Case cases[] = {
        {"two left, yes", 2, {{231, 0}, {211, 1}}, 1, -1, kPlay},
        {"two left, cancelled", 2, {{231, 0}, {211, 2}}, 1, -1, kPlay},
        {"none left, no", 0, {{210, 0}}, 0, 4, kStateMainMenu},
        {"none left, yes", 0, {{210, 1}}, -1, -1, kPlay},
        {"given up", -1, {}, -1, 4, kStateMainMenu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearRequests();
        flow().transition.stateAfterLoad = -1;
        levels().play.livesLeft = c.retries;
        enter(PopupResultQvga, kRetry, kPlay);
        if (c.retries > 0) {
            EXPECT_EQ(flow().popup.popupUp, 1);
        }
        // The question is checked before it is answered, because the update that takes one answer
        // is also what raises the next question.
        for (auto [shown, choice] : c.answers) {
            EXPECT_EQ(flow().popup.popupTextId, shown);
            answer(shown, choice);
            PopupResultQvga(nullptr, kMsgUpdate);
        }
        // With no question to answer, one update is still needed for the handler to leave.
        if (c.answers.empty()) PopupResultQvga(nullptr, kMsgUpdate);
        EXPECT_EQ(levels().play.livesLeft, c.retriesAfter);
        EXPECT_EQ(flow().machine.pendingState, c.state);
        EXPECT_EQ(flow().transition.stateAfterLoad, c.stateAfterLoad);
    }
}

TEST_F(QvgaMenuPagesTest, TheRegisterPutsInEveryPageOfTheModule) {
    // Recording handlers go in first, so a state that the register left out would write to the log
    // when dispatched.
    record({7, 8, 9, 10, 11, 12, 25, 26});
    MenuScreensRegisterQvga();
    // Chosen so that both entries leave a clear mark: from play the pause menu shows screen 9, and
    // with no retries left state 26 asks question 210 at once.
    flow().machine.previousState = kPlay;
    levels().play.livesLeft = 0;
    for (int32_t state : {10, 26}) {
        flow().machine.currentState = state;
        StateDispatch(game, kMsgEnter);
    }
    EXPECT_TRUE(log.empty()) << "the recording handlers are replaced";
    EXPECT_EQ((*flow().menus.menuPageScreens)[0], 9);
    EXPECT_EQ(flow().popup.popupTextId, 210);
}

// The pause menu on blue, rebuilt from the layout source: the dimmed blue page, and each item's box in
// its animation's colour (the first lit, the others idle).
TEST_F(QvgaMenuPagesTest, ThePauseMenuIsPaintedOnBlue) {
    // White differs from the page and from both box colours, so a pixel the paint missed cannot
    // pass.
    Image* screen = picture(320, 240, 0xFFFFFF);
    // The game library's fills draw through the canvas's graphics.
    zrlib().currentGraphics = zrlib().drawGraphics = screen->getGraphics();
    // The paint draws what entering has set up: screen 9 on page 0 with its first item lit.
    enter(State10PauseQvga, kPause, kPlay);
    State10PauseQvga(nullptr, kMsgPaint);
    EXPECT_EQ(flow().machine.repaintFlag, 0);

    // The overlay is black with alpha 0xC8, 200 of 255, so about 55/255 of the blue remains. The
    // same helpers as the game's pixels do the rounding to 565, which lets the comparison be
    // exact.
    const uint16_t background = pixels::blendArgbTo565(pixels::rgb888To565(0x0000FF), 0xC8000000u);
    std::vector<uint16_t> expected(320 * 240, background);
    const json source = pagesSource();
    // Label and selection records are passed over: they add nothing to the expected picture.
    for (const json& r : source[9]["records"]) {
        if (!r.contains("item")) continue;
        const json& i = r["item"];
        const uint16_t colour = pixels::rgb888To565(i["state"] == 1 ? kLitColour : kIdleColour);
        for (int y = i["y"].get<int>(); y < i["y"].get<int>() + kItemH; ++y)
            for (int x = i["x"].get<int>(); x < i["x"].get<int>() + kItemW; ++x)
                expected[size_t(y * 320 + x)] = colour;
    }
    // Counts the differing pixels and keeps the first one, so a failure gives one message with a
    // place and not thousands. The counter goes up only on a mismatch, because the right side of
    // && is not evaluated otherwise.
    int32_t wrong = 0, firstWrong = -1;
    for (int32_t p = 0; p < 320 * 240; ++p)
        if (pixel(screen, p % 320, p / 320) != expected[size_t(p)] && wrong++ == 0) firstWrong = p;
    EXPECT_EQ(wrong, 0) << "first at (" << firstWrong % 320 << ", " << firstWrong / 320 << ")";
}

} // namespace
} // namespace kelvra::test
