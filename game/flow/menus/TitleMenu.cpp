// The title (state 3) and the main menu (state 6): both run the layout menu's page strip, one frame of
// logic and one paint a frame.
#include "game/ConstantTables.h"
#include "game/GameValues.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/GameCanvas.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/layout/Layout.h"
#include "game/flow/loading/Transition.h"
#include "game/flow/menus/MenuList.h"
#include "game/flow/menus/MenuPaintQvga.h"
#include "game/flow/menus/MenuScreens.h"
#include "game/flow/menus/SoftkeyBar.h"
#include "game/flow/menus/TitleMenuSteps.h"
#include "game/flow/popup/Popup.h"
#include "game/flow/text/BitmapText.h"
#include "game/flow/touch/Pointer.h"
#include "game/flow/touch/TouchControls.h"
#include "game/levels/LevelsState.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/data/Pack.h"
#include "gamelib/data/TextPack.h"
#include "gamelib/sound/GameSound.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/StringPool.h"
#include "runtime/lang/String.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

constexpr int32_t kTitleText = 218, kPromptText = 22, kQuitItemText = 48;
constexpr int32_t kAnchorCentre = 3;
constexpr int32_t kPromptBit = 0x200; // the prompt shows while this bit of the clock is set
// A layout record takes seven words, so adding or subtracting kItemWords moves to the neighbouring
// row of the list.
constexpr int32_t kItemWords = 7, kPageGap = 11;
constexpr int32_t kScreenPauseOptions = 10;
constexpr int32_t kScanBandSpeed = 8192; // 1/256 pixel a second
constexpr int32_t kScanBandTop = 23;

// A reference to the shared confirm counter: 0 or more means a choice is blinking and keys are
// held off, a negative value means idle.
int32_t& blink() {
    return constantTables().menuConfirmBlink;
}

bool confirmKey(int32_t key) {
    return key == kKeyLeftSoftkey || key == kKeyFire || key == kKeyCentre;
}
bool upKey(int32_t key) {
    return key == kKeyUpArrow || key == kKeyUp8;
}
bool downKey(int32_t key) {
    return key == kKeyDownArrow || key == kKeyDown14;
}

// Gives -1 for a record that is not an item as well as for an item without text; the walks below
// treat both as a row that cannot take the focus.
int32_t itemText(int32_t item) {
    return LayoutRecordType(item) == kLayoutItem ? LayoutItemTextId(LayoutWord(item, 6)) : -1;
}
// Links are record indices. A negative one ends a walk, and focusMove takes -2 as an order to
// leave the focus where it is.
int32_t upLink(int32_t item) {
    return LayoutRecordType(item) == kLayoutItem ? LayoutWord(item, 3) : -1;
}
int32_t downLink(int32_t item) {
    return LayoutRecordType(item) == kLayoutItem ? LayoutWord(item, 4) : -1;
}

bool disabled(int32_t item) {
    const ProgressState& p = levels().progress;
    const int32_t t = itemText(item);
    return (t == 76 && !p.allLevelsFinished) || (t == 79 && !p.progressExists);
}

// From `item`, follows up links while the item has a text; the last such item (or `fallback`).
int32_t topFrom(int32_t item, int32_t fallback) {
    int32_t last = fallback;
    // The cap of 256 steps ends the walk if the links form a loop.
    for (int32_t steps = 0; item >= 0 && itemText(item) != -1 && steps < 256; ++steps) {
        last = item;
        item = upLink(item);
    }
    return last;
}

// The language text pack's entry (0 the menu texts, 1 the game texts).
void languageTextsLoad(int32_t entry) {
    // The pack name is a slash followed by the language code, with index 0 used while there is no
    // game. A missing string means no load, and an exception from the load is dropped so that it
    // does not stay pending for later code.
    cGame* game = flow().canvas.gameInstance;
    String* prefix = StringLiteralPool(pool::kSlash);
    String* code = zrtext::getPooledString(game ? game->languageIndex : 0);
    if (!prefix || !code) return;
    PackLoadTextPack(prefix->concat(code), entry);
    dropPendingException();
}

void openingTransition() {
    MenuState& m = flow().menus;
    m.menuTransitionPhase = 1;
    m.menuTransitionTime = 0;
}

// Moves a third of the remaining distance per frame. With 100 left the step is 33, then 67 / 3 =
// 22, then 15; once the division gives 0 the step is one pixel in the direction of travel, so the
// strip still arrives. menuScrollLeft and menuScrollX change by the same amount in opposite
// directions, which keeps their sum on the target.
void pageScroll(int32_t startScreen) {
    LayoutState& l = flow().layout;
    if (l.menuScrollLeft == 0) return;
    const int32_t before = l.menuScrollLeft;
    int32_t step = before / 3;
    if (step == 0) step = before > 0 ? 1 : -1;
    l.menuScrollLeft -= step;
    l.menuScrollX += step;
    // A landing (or an overshoot) rests exactly on the page's own position.
    if (l.menuScrollLeft == 0 || (before > 0) != (l.menuScrollLeft > 0)) {
        l.menuScrollLeft = 0;
        ShortArray* offsets = l.menuPageOffsets;
        const int32_t page = flow().menus.menuPage;
        l.menuScrollX = offsets && page >= 0 && page < offsets->length() ? (*offsets)[page]
                                                                         : LayoutItemOffset(startScreen);
    }
}

// Walks the links from the focus in the key's direction, past rows without text, to a candidate.
// On the main list the focus stays when there is none; on other screens it wraps to the far end.
// Locked items are stepped around on those screens but not on the main list.
void focusMove(int32_t key, int32_t screen) {
    LayoutState& l = flow().layout;
    const ProgressState& p = levels().progress;
    const bool up = upKey(key);
    const int32_t focus = l.menuFocusItem;
    int32_t link = up ? upLink(focus) : downLink(focus);
    if (link == -2) return;
    int32_t candidate = -1;
    for (int32_t steps = 0; link >= 0 && steps < 256; ++steps) {
        if (itemText(link) != -1) {
            candidate = link;
            break;
        }
        link = up ? upLink(link) : downLink(link);
        if (link == -2) return;
    }
    // The old row is unlit before the new one is lit, so a row that keeps the focus still ends up
    // highlighted.
    MenuItemHighlight(focus, 0);
    int32_t next = focus;
    if (screen == kScreenMainList) {
        if (candidate >= 0) next = candidate;
    } else if (candidate >= 0) {
        // A locked candidate sends the focus to the top of the chain above it, or leaves it in
        // place when nothing is there.
        next = disabled(candidate) ? topFrom(upLink(candidate), focus) : candidate;
    } else if (upLink(focus) < 0) {
        // Nothing lies above the focus: run down to the last row with a text, then back over
        // locked ones. Text 76 is tested before 79, so a locked 76 at the bottom with a locked 79
        // over it skips both.
        int32_t bottom = focus;
        for (int32_t steps = 0; steps < 256 && downLink(bottom) >= 0 && itemText(downLink(bottom)) != -1;
             ++steps)
            bottom = downLink(bottom);
        next = bottom;
        if (itemText(next) == 76 && !p.allLevelsFinished && upLink(next) >= 0) next = upLink(next);
        if (itemText(next) == 79 && !p.progressExists && upLink(next) >= 0) next = upLink(next);
    } else {
        next = topFrom(upLink(focus), focus);
    }
    l.menuFocusItem = next;
    MenuItemHighlight(next, 1);
}

// The main list scrolls by whole rows: the program's row pitch in pixels and kItemWords in records.
void mainListScroll(int32_t key) {
    // Runs after focusMove, so it looks at the row the key has just lit. menuListFirstItem and
    // menuListShift must move together: one row down adds 7 to the index and takes one row pitch
    // off the shift, which is therefore 0 at the top and negative below it.
    LayoutState& l = flow().layout;
    const GameValues::MenuLayoutValues& v = gameValues().menuLayout;
    const int32_t top = LayoutFirstSelectable(kScreenMainList);
    l.menuListTopItem = top;
    const int32_t focused = LayoutFindKind1(top);
    if (upKey(key)) {
        if (focused >= 0 && focused < l.menuListFirstItem && l.menuListFirstItem > top) {
            l.menuListShift += v.mainListRowPitch;
            l.menuListFirstItem -= kItemWords;
            // The shift is set to exactly 0 on the first row because MenuScrollUpShown tests it
            // for being negative.
            if (l.menuListFirstItem == top) l.menuListShift = 0;
        }
    } else if (downKey(key)) {
        const int32_t last = LayoutChainFindKind(l.menuListFirstItem, kQuitItemText);
        // Scrolls when the focus has gone past the window and the quit item still lies beyond it;
        // a negative index for the quit item stops the scroll.
        if (focused > top + v.mainListScrollWords && l.menuListFirstItem + v.mainListScrollWords < last) {
            l.menuListShift -= v.mainListRowPitch;
            l.menuListFirstItem += kItemWords;
        }
    }
}

void scanBandStep() {
    FlowStatics& f = flow();
    LayoutState& l = f.layout;
    // On a screen 320 high the band is 80 and the travel 284, so it wraps past 364. Taking off 284
    // + 160 - 23 = 421 then puts it at -57, one band height above row 23.
    const int32_t bandHeight = f.canvas.screenHeight / 4, travel = f.canvas.screenHeight - 36;
    l.scanBandY += kScanBandSpeed * zrlib().frameDelta / 1000;
    if (l.scanBandY > (travel + bandHeight) * 256)
        l.scanBandY -= (travel + 2 * bandHeight - kScanBandTop) * 256;
}

// A level load that failed leaves the loading page: the menu says so once, then opens on its main page.
void failedLoadCheck() {
    FlowStatics& f = flow();
    // Acts when a load was under way and failed. Clearing both fields makes the message appear
    // once and keeps MenuScreenLogic from continuing the load in the next frame.
    if (!f.transition.loadFailed || f.layout.menuLoadingSelection == -1) return;
    f.layout.menuLoadingSelection = -1;
    f.layout.loadConfirmFirst = 0;
    f.transition.loadingPageWait = 0;
    f.transition.loadFailed = 0;
    f.transition.stateAfterLoad = -1;
    // The load's move to the loading state is off: the message is all that follows.
    f.transition.transitionStyle = kStyleNone;
    PopupTextSetup(kLevelMessageText);
    f.popup.popupUp = 1;
}

void titlePaint() {
    FlowStatics& f = flow();
    Graphics* g = zrlib().currentGraphics;
    if (!g) return;
    const int32_t w = f.canvas.screenWidth, h = f.canvas.screenHeight;
    g->setClip(0, 0, w, h);
    // Black goes down first because the picture is centred and may not reach the edges.
    g->setColor(0x000000);
    g->fillRect(0, 0, w, h);
    if (Image* title = TitlePicture()) g->drawImage(title, w / 2, h / 2, kAnchorCentre);
    TitleTextsDraw();
}

// A release left over from the state before would count as a tap in titleUpdate and skip the
// title, so the pointer is cleared on entry.
void titleEnter() {
    TitleScreenEnter();
    PointerReleaseConsume();
    PointerResetAll();
}

void titleUpdate() {
    FlowStatics& f = flow();
    if (f.layout.soundQuestionActive) MenuScreenLogic();
    const int32_t key = ZRLib::getFirstKeyPressed();
    // The flag is read again because MenuScreenLogic may have changed it; the key and the stylus
    // below act on the bare title, not on the question.
    if (f.layout.soundQuestionActive) return;
    if (confirmKey(key) || PointerIsReleased()) {
        PointerReleaseConsume();
        PointerResetAll();
        if (gameSound().gameSoundEnabled) GameSoundPlay(kGameSoundMenuMusic);
        StateRequest(kStateMainMenu);
    }
}

void mainMenuLeave() {
    LayoutStateReset();
    MainMenuLeaveTexts();
}

} // namespace

// Null once TitleScreenLeave has emptied the slot, so painters must test the result.
Image* TitlePicture() {
    ObjectArray* images = flow().canvas.imageSlots;
    return images && images->length() > 0 ? static_cast<Image*>((*images)[0]) : nullptr;
}

void TitleTextsDraw() {
    FlowStatics& f = flow();
    Graphics* g = zrlib().currentGraphics;
    if (!g) return;
    const int32_t w = f.canvas.screenWidth, h = f.canvas.screenHeight;
    ASprite* font1 = FontInSlot(1);
    String* body = zrtext::getString(kTitleText);
    if (font1 && body) {
        if (font1->m_paletteCount > 0) font1->setPalette(0);
        // The wrap width leaves 5 pixels free on either side of the centred text; the table is
        // made anew on each paint.
        if (ShortArray* table = TextWrap(font1, body, w - 10))
            TextBoxDraw(font1, g, body, table, w / 2, h - 25, 0, -1, kAnchorCentre, -1);
    }
    if (!f.popup.popupUp && (zrlibNow() & kPromptBit))
        PaletteTextDraw(kMenuFontSlot, 0, zrtext::getString(kPromptText), w / 2, h - 65, kAnchorCentre);
}

void TitleScreenEnter() {
    FlowStatics& f = flow();
    MenuSpritesLoad();
    // The first entry decides which page opens; TitleScreenLeave replaces it with the main list. A
    // non-null array must have room for it.
    if (IntArray* screens = f.menus.menuPageScreens) (*screens)[0] = kScreenSoundQuestion;
    InterfaceLayoutLoad();
    SoftkeysSet(-1, -1, 0);
    openingTransition();
}

void TitleScreenLeave() {
    FlowStatics& f = flow();
    LayoutState& l = f.layout;
    f.menus.menuPage = 0;
    if (IntArray* screens = f.menus.menuPageScreens) {
        // Entries below 1 end the strip in MenuPagesDraw, so zeroing the rest leaves the main list
        // as the sole page.
        for (int32_t i = 0; i < screens->length(); ++i)
            (*screens)[i] = 0;
        (*screens)[0] = kScreenMainList;
    }
    if (l.menuPageOffsets) (*l.menuPageOffsets)[0] = 0;
    l.menuScrollX = l.menuScrollLeft = 0;
    l.menuPendingSelection = l.menuLoadingSelection = -1;
    LayoutFocusUpdate();
    if (f.canvas.imageSlots && f.canvas.imageSlots->length() > 0) (*f.canvas.imageSlots)[0] = nullptr;
    l.menuListTopItem = LayoutFirstSelectable(kScreenMainList);
}

void MainMenuEnter() {
    FlowStatics& f = flow();
    LayoutState& l = f.layout;
    SoftkeysSet(-1, -1, 0);
    // The flag saves a second load while the menu texts are in; MainMenuLeaveTexts clears it when
    // it swaps in the game texts.
    if (!f.menus.menuTextsLoaded) {
        languageTextsLoad(0);
        f.menus.menuTextsLoaded = 1;
    }
    MenuSpritesLoad();
    // menuReturnPage asks for two steps around the layout load, one before and one after. It is
    // cleared after the second, so an ordinary entry skips both.
    if (l.menuReturnPage) LayoutAnimAdvance();
    InterfaceLayoutLoad();
    if (l.menuReturnPage) {
        LayoutAnimStep();
        l.menuReturnPage = 0;
    }
    l.menuListShift = 0;
    f.transition.loadingPageDone = 0;
    l.menuListFirstItem = LayoutFirstSelectable(kScreenMainList);
}

void MainMenuLeaveTexts() {
    // The old pack is freed before the new one comes in. Lowering the flag makes the next
    // MainMenuEnter load the menu texts again, and the key that made the choice is dropped before
    // the next state can read it.
    zrtext::freeTextPack();
    languageTextsLoad(1);
    flow().menus.menuTextsLoaded = 0;
    ZRLib::resetKeys();
}

// Gives -1 when there is no strip or the page is outside it, so callers can compare the result
// with screen ids without a test.
int32_t MenuCurrentScreen() {
    const FlowStatics& f = flow();
    IntArray* screens = f.menus.menuPageScreens;
    const int32_t page = f.menus.menuPage;
    return screens && page >= 0 && page < screens->length() ? (*screens)[page] : -1;
}

void MenuPageMove(int32_t delta) {
    FlowStatics& f = flow();
    LayoutState& l = f.layout;
    const int32_t page = f.menus.menuPage + delta;
    if (page < 0 || page >= kMenuPageCount || !l.menuPageOffsets) return;
    f.menus.menuPage = page;
    // The page changes at once and the strip catches up in pageScroll. The distance is measured
    // from where the strip is now, so a move during a scroll heads straight for the new page:
    // offset 240 with menuScrollX at 33 leaves 207.
    l.menuScrollLeft = (*l.menuPageOffsets)[page] - l.menuScrollX;
}

// One frame of menu logic. startScreen is kept from before the dispatches because the page may
// change on the way; step 10 compares it with the screen afterwards to notice that.
void MenuScreenLogic() {
    FlowStatics& f = flow();
    LayoutState& l = f.layout;
    const int32_t startScreen = MenuCurrentScreen();
    // 1. The page scroll.
    pageScroll(startScreen);
    // 2. An interruption on the sound question puts the focus back on its first answer.
    if (zrlib().resumed.load() && startScreen == kScreenSoundQuestion) {
        MenuItemHighlight(LayoutFirstSelectable(kScreenSoundQuestion), 0);
        MenuItemHighlight(upLink(l.menuFocusItem), 1);
        LayoutFocusUpdate();
    }
    // 3. No key acts during the confirm blink.
    if (blink() >= 0) {
        f.machine.repaintFlag = 1;
        ZRLib::resetKeys();
    }
    const int32_t key = ZRLib::getFirstKeyPressed();
    if (key >= 0) f.machine.repaintFlag = 1;
    // 4. The backdrop's records.
    MenuActionDispatch(kScreenBackdrop);
    // 5-7. The focused item's look, the focus and the main list's window.
    if (l.menuFocusItem != -1) {
        if (LayoutWord(l.menuFocusItem, 1) == 1) {
            const int32_t text = LayoutWord(l.menuFocusItem, 6);
            // While the counter runs the value alternates: 3 gives 13 - 1 = 12 and 2 gives 13; 0
            // and idle give 13 as well.
            LayoutFirstSet(text, blink() < 1 ? 13 : 13 - blink() % 2);
        }
        if (upKey(key) || downKey(key)) {
            focusMove(key, startScreen);
            if (startScreen == kScreenMainList) mainListScroll(key);
        }
    }
    // 8. The page's records, the pending choice and a popup's answer.
    MenuActionDispatch(startScreen);
    // 9. The stylus.
    if (gameValues().menuLayout.touchInput) TouchMenuInput();
    // 10. A new page selects its range.
    const int32_t screen = MenuCurrentScreen();
    if (screen != startScreen) LayoutSelectRange(screen);
    // 11. The level load, one step a frame once the strip rests.
    if (l.menuScrollLeft == 0 && l.menuLoadingSelection != -1) {
        LoadingScreenContinue(l.menuLoadingSelection);
        failedLoadCheck();
    }
    // 12. The scan band.
    scanBandStep();
}

void MenuBackgroundDraw(Graphics* g, int32_t w, int32_t h) {
    const int32_t current = MenuCurrentScreen();
    // These two screens are laid over what is already painted, so nothing is cleared under them.
    if (current == kScreenInGame || current == kScreenPauseOptions) return;
    g->setClip(0, 0, w, h);
    g->setColor(0x000000);
    g->fillRect(0, 0, w, h);
    if (ASprite* background = flow().canvas.layoutBackgroundSprite)
        SpriteFrameDraw(background, g, 0, 0, 0, 0, 0, 0);
    g->setClip(0, 0, w, h);
}

void MenuPagesDraw() {
    FlowStatics& f = flow();
    if (f.menus.menuPage == -1) f.menus.menuPage = 0;
    LayoutDraw(kScreenBackdrop, 0, 0);
    IntArray* screens = f.menus.menuPageScreens;
    int32_t x = 0;
    // Starts at page 0 because x is built up from the pages before, and goes up to two pages past
    // the current one. A page at offset 0 and 240 wide puts the next at 251.
    for (int32_t p = 0; screens && p < f.menus.menuPage + 3 && p < kMenuPageCount && p < screens->length();
         ++p) {
        const int32_t s = (*screens)[p];
        if (s < 1) break;
        LayoutDraw(s, x - f.layout.menuScrollX, 0);
        x += LayoutItemOffset(s) + LayoutScreenWidth(s) + kPageGap;
    }
}

void MenuScreenDraw() {
    if (gameValues().interfaceLayouts.qvgaPainters) {
        MenuScreenDrawQvga();
        return;
    }
    FlowStatics& f = flow();
    Graphics* g = zrlib().currentGraphics;
    if (!g) return;
    // Labels left by another state are removed on each paint.
    SoftkeysSet(-1, -1, 0);
    const int32_t w = f.canvas.screenWidth, h = f.canvas.screenHeight;
    const int32_t current = MenuCurrentScreen();
    MenuBackgroundDraw(g, w, h);
    MenuPagesDraw();
    g->setClip(0, 0, w, h);
    if (f.menus.menuPage >= 0 && current == kScreenTextPages && (zrlibNow() & kPromptBit)) {
        String* prompt = zrtext::getString(kPromptText);
        if (ASprite* font2 = FontInSlot(kMenuFontSlot); font2 && prompt)
            StringDrawLines(font2, g, prompt, w / 2, h - 50, kAnchorCentre, 0, prompt->length());
    }
}

bool MenuScrollUpShown() {
    return flow().layout.menuListShift < 0;
}

bool MenuScrollDownShown() {
    const LayoutState& l = flow().layout;
    const int32_t last = LayoutChainFindKind(l.menuListFirstItem, kQuitItemText);
    // The quit item must lie more than 21 words past the first row: at 21, the fourth row, nothing
    // more is reported, at 28 there is more below.
    return last >= 0 && l.menuListFirstItem + 3 * kItemWords < last;
}

// Leaving is the same for both titles, and so is painting the sound question; what differs comes
// in as function pointers, called without a null test.
void TitleStateRun(int32_t message, void (*enter)(), void (*update)(), void (*picturePaint)()) {
    switch (message) {
    case kMsgEnter:
        enter();
        break;
    case kMsgUpdate:
        update();
        break;
    case kMsgPaint:
        if (flow().layout.soundQuestionActive)
            MenuScreenDraw();
        else
            picturePaint();
        break;
    case kMsgLeave:
        TitleScreenLeave();
        break;
    default:
        break;
    }
}

void State3Title(cGame*, int32_t message) {
    TitleStateRun(message, titleEnter, titleUpdate, titlePaint);
}

void State6MainMenu(cGame*, int32_t message) {
    switch (message) {
    case kMsgEnter:
        MainMenuEnter();
        break;
    case kMsgUpdate:
        MenuScreenLogic();
        break;
    case kMsgPaint:
        MenuScreenDraw();
        break;
    case kMsgLeave:
        mainMenuLeave();
        break;
    default:
        break;
    }
}

} // namespace kelvra
