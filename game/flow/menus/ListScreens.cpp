// The list screens: the front end's level list, options and sound lists (states 7, 8, 9), the pause menu
// with its options and help page (10, 11, 25), the in-game sound list (12) and the scrolling text (14).
#include <algorithm>

#include "classlib/midlet/MIDlet.h"
#include "classlib/vm/StaticClass.h"
#include "game/ConstantTables.h"
#include "game/GameValues.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/GameCanvas.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/menus/MenuList.h"
#include "game/flow/menus/MenuScreens.h"
#include "game/flow/menus/SoftkeyBar.h"
#include "game/flow/popup/Popup.h"
#include "game/flow/text/BitmapText.h"
#include "game/flow/touch/HeroView.h"
#include "game/levels/LevelsState.h"
#include "game/levels/progress/SaveGame.h"
#include "game/world/WorldState.h"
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

// These ids select the entry table in listEntries and also index menuListSelections. In run, an id
// of 0 means the screen has no row to remember.
constexpr int32_t kListLevels = 1, kListOptions = 2, kListSound = 3, kListPause = 4;
constexpr int32_t kBackSoftkey = 2;
constexpr int32_t kAnchorCentre = 3, kAnchorTopCentre = 17;
// The top byte is 0xC8, 200 out of 255, over black. The literal exceeds the signed 32-bit range,
// hence the unsigned literal and the cast.
constexpr int32_t kDimLayer = static_cast<int32_t>(0xC8000000u);
constexpr int32_t kHudShowMs = 2500;
constexpr int32_t kScrollStop = 8, kScrollStep = 2, kScrollFastStep = 4;
constexpr int32_t kPauseBackgroundFrame = 15, kRowFrame = 4, kRowFrameLit = 5;
constexpr int32_t kOnText = 19, kOffText = 20;

// The pause's sound to resume: remembered when the pause began from play.
struct PauseSound {
    bool resume = false;
    // -1 means no sound id was held. The range check in state10Leave rejects it, so nothing is
    // restarted.
    int32_t id = -1;
};
PauseSound& pauseSound() {
    static PauseSound s;
    return s;
}

// Stands in for the play scene until another painter is assigned to SceneBehindMenuDraw. It clears
// the whole screen to black so the previous frame does not show through.
void noScene() {
    Graphics* g = zrlib().currentGraphics;
    if (!g) return;
    const CanvasState& c = flow().canvas;
    g->setClip(0, 0, c.screenWidth, c.screenHeight);
    g->setColor(0x000000);
    g->fillRect(0, 0, c.screenWidth, c.screenHeight);
}

bool confirmKey(int32_t key) {
    return key == kKeyLeftSoftkey || key == kKeyFire || key == kKeyCentre;
}

// The sound list comes from menuSoundList() rather than the constant tables. soundUpdate compares
// against that same array, so the words shown and the words tested agree. An unknown id gives
// null.
IntArray* listEntries(int32_t list) {
    ConstantTables& c = constantTables();
    switch (list) {
    case kListLevels:
        return c.levelList;
    case kListOptions:
        return c.menuOptionsEntries;
    case kListSound:
        return menuSoundList();
    case kListPause:
        return c.menuPauseEntries;
    default:
        return nullptr;
    }
}

// Returns the text id of the selected row with the entry's flag bits masked off, or -1 when there
// is no table or the selection is out of range. Callers choose their action by this id, not by row
// position, so reordering entries does not change what they do.
int32_t selectedText() {
    const MenuState& m = flow().menus;
    IntArray* items = constantTables().menuItems;
    if (!items || m.menuSelection < 0 || m.menuSelection >= m.menuItemCount) return -1;
    return (*items)[m.menuSelection] & kEntryTextMask;
}

void openingTransition() {
    MenuState& m = flow().menus;
    m.menuTransitionPhase = 1;
    m.menuTransitionTime = 0;
}

// Shared entry step of the list screens: fills the working item table, sets the back softkey,
// starts the opening wipe from time 0 and asks for a first paint. Anything that alters the items
// or the selection must run after it, as state 11 does.
void commonEnter(int32_t list) {
    menuItemsSet(list, listEntries(list), 4);
    SoftkeysSet(kBackSoftkey, -1, 0);
    openingTransition();
    flow().machine.repaintFlag = 1;
}

// Stores the current row under the list's id so that each list has its own slot. A missing or too
// short array is skipped without an error.
void remember(int32_t list) {
    MenuState& m = flow().menus;
    if (m.menuListSelections && list < m.menuListSelections->length())
        (*m.menuListSelections)[list] = m.menuSelection;
}

// The move to another screen, carried out by the menu box once its closing wipe has run.
void goTo(int32_t style, int32_t state) {
    // Nothing changes state here. The style and target are just recorded, so the current screen's
    // handler keeps running until the wipe ends.
    TransitionState& t = flow().transition;
    t.transitionStyle = style;
    t.stateAfterLoad = state;
}

int32_t playState() {
    return world().map.playMode == 1 ? kStatePlay2 : kStatePlay;
}

void listLine(Graphics* g) {
    const ScreenStatics& s = getStaticClass().screen;
    MenuListDraw(g, s.menuBoxY + s.menuBoxHeight / 2);
}

// A negative title leaves the box without one. A missing font or string also drops just the title,
// and the box itself is still drawn.
void boxAndTitle(Graphics* g, int32_t title, int32_t fontSlot) {
    menuGaugeDraw(g, kMenuBoxFill, kMenuBoxBorder);
    const ScreenStatics& s = getStaticClass().screen;
    if (title >= 0)
        if (ASprite* f = FontInSlot(fontSlot); f && zrtext::getString(title))
            StringDrawSimple(f, g, zrtext::getString(title), flow().canvas.screenWidth / 2, s.menuTitleY + 20,
                             kAnchorCentre, false);
}

// The paint of the plain list screens; front-end lists on black, in-game ones over the play scene.
void listPaint(int32_t title, bool inGame, Image* picture = nullptr) {
    FlowStatics& f = flow();
    Graphics* g = zrlib().currentGraphics;
    // Painting is skipped unless a repaint was asked for or the program has just resumed, when the
    // old picture can no longer be relied on. The flag is cleared at the end, so a change to the
    // screen has to set it again.
    if (!g || (!f.machine.repaintFlag && !zrlib().resumed.load())) return;
    const int32_t w = f.canvas.screenWidth, h = f.canvas.screenHeight;
    if (inGame) {
        SceneBehindMenuDraw();
    } else {
        g->setClip(0, 0, w, h);
        g->setColor(0x000000);
        g->fillRect(0, 0, w, h);
        if (picture) g->drawImage(picture, w / 2, h / 2, kAnchorCentre);
    }
    // While a popup is up, the box, title and rows are left out and just the background is
    // painted.
    if (!f.popup.popupUp) {
        boxAndTitle(g, title, kMenuFontSlot);
        listLine(g);
    }
    g->setClip(0, 0, w, h);
    f.machine.repaintFlag = 0;
}

void soundOn() {
    // Sound is enabled before the confirm sound is requested. In the other order the request would
    // be made while sound is still marked off.
    gameSound().gameSoundEnabled = true;
    GameSoundPlay(kGameSoundConfirm);
}
void soundOff() {
    // Playing sounds are stopped while the flag is still set, and the flag is cleared afterwards.
    if (gameSound().gameSoundEnabled) GameSoundStopAll();
    gameSound().gameSoundEnabled = false;
}

// The popup's answer, read by the lists that raise one.
bool answerTaken() {
    FlowStatics& f = flow();
    if (!f.popup.popupClosed) return false;
    // Clearing the flag makes each answer count once. The opening wipe is then restarted because
    // the list comes back after the popup. Callers return when this gives true, so no key is
    // handled in the same update.
    f.popup.popupClosed = 0;
    openingTransition();
    return true;
}

// ---- State 7: the level list ----
void titlePictureLoad() {
    ObjectArray* images = flow().canvas.imageSlots;
    // A filled slot 0 ends the function, so coming back to the level list does not read the pack
    // again. If the entry could not be read, the slot stays empty and the next entry to the state
    // tries again.
    if (!images || images->length() < 1 || (*images)[0]) return;
    PackOpen(StringLiteralPool(pool::kPackTitle));
    ByteArray* bytes = PackReadEntry(0);
    if (bytes) (*images)[0] = Image::createImage(bytes, 0, bytes->length());
    // An exception from opening, reading or decoding is dropped here, and one from closing is
    // dropped below. A failed picture therefore does not carry an exception into the rest of the
    // menu code.
    dropPendingException();
    PackStreamClose();
    dropPendingException();
}

void state7Update() {
    MenuListNavigate();
    const int32_t key = ZRLib::getFirstKeyPressed();
    if (confirmKey(key)) {
        const MenuState& m = flow().menus;
        const bool mode1 = selectedText() == 58;
        // Rows count from 0 and levels from 1, so row 2 starts level 3. The cap covers a row past
        // the last level, and the entry with text 58 selects play mode 1 whatever level number its
        // row gives.
        levels().play.currentLevel = std::min(m.menuSelection + 1, kLastLevel);
        world().map.playMode = mode1 ? 1 : 0;
        flow().transition.nextLoadKind = mode1 ? 5 : 3;
        goTo(kStyleLoading, mode1 ? kStatePlay2 : kStatePlay);
    } else if (key == kKeyBackSoftkey) {
        goTo(kStyleAfterLoading, kStateMainMenu);
    }
    messageTimerPoll(1);
}

// ---- State 8: options ----
void state8Update() {
    FlowStatics& f = flow();
    if (answerTaken()) {
        // Text 80 is the reset question and selection 1 its yes. The progress is reset first and
        // then serialized, so the cleared state is what gets stored. Popup 81 is raised
        // afterwards, and any other answer just returns to the list.
        if (f.popup.popupTextId == 80 && f.popup.popupSelection == 1) {
            SaveGameReset(f.canvas.gameInstance);
            SaveGameSerialize(f.canvas.gameInstance);
            PopupTextSetup(81);
            f.popup.popupUp = 1;
        }
        return;
    }
    MenuListNavigate();
    const int32_t key = ZRLib::getFirstKeyPressed();
    if (confirmKey(key)) {
        const int32_t t = selectedText();
        if (t == 13) goTo(kStyleAfterLoading, 9);
        // The reset item does not act by itself. It prepares question 80 and uses the raise-popup
        // style, and the answer arrives through answerTaken in a later update.
        if (t == 79) {
            PopupShowSimple(80, 0, true);
            f.transition.transitionStyle = kStyleRaisePopup;
        }
    } else if (key == kKeyBackSoftkey) {
        goTo(kStyleAfterLoading, kStateMainMenu);
    }
    messageTimerPoll(1);
}

// ---- States 9 and 12: sound ----
void soundUpdate(int32_t backState) {
    // Serves both sound lists, and backState tells them apart: 8 for the front end, the pause
    // options for the in-game list. Confirm and back both return there, but back leaves the sound
    // setting alone.
    MenuListNavigate();
    const int32_t key = ZRLib::getFirstKeyPressed();
    // The key was already copied above, so the reset does not lose it. It just keeps the same
    // press from being read again by later code.
    if (backState == kStatePauseOptions) ZRLib::resetKeys();
    if (confirmKey(key)) {
        // The list names its words by the loaded text pack's numbers: entry 0 is on, entry 1 off.
        const int32_t t = selectedText();
        IntArray* words = menuSoundList();
        // The -1 test stops a missing selection from being compared with the words. If neither
        // word matches, the setting stays as it is and the screen is still left.
        if (t != -1 && words && t == (*words)[0]) {
            if (backState != kStatePauseOptions) gameSound().gameDelay = 500;
            soundOn();
        } else if (t != -1 && words && t == (*words)[1]) {
            soundOff();
        }
        goTo(kStyleAfterLoading, backState);
    } else if (key == kKeyBackSoftkey) {
        goTo(kStyleAfterLoading, backState);
    }
    messageTimerPoll(1);
}

// ---- State 10: pause ----
void state10Enter() {
    FlowStatics& f = flow();
    const int32_t previous = f.machine.previousState;
    const bool fromPlay = previous == kStatePlay || previous == kStatePlay2;
    // The sound must be held before anything else replaces it, and previousState still names the
    // play state at this point.
    PauseSoundHold();
    // A pause that begins from play starts on the first row. Coming back from the options or help
    // page keeps the row stored by state10Leave, so the player returns to the item they chose.
    if (fromPlay && f.menus.menuListSelections && f.menus.menuListSelections->length() > kListPause)
        (*f.menus.menuListSelections)[kListPause] = 0;
    commonEnter(kListPause);
}

// A closed popup is dealt with first and ends the update. Otherwise the chosen text id decides:
// resume, options and help record a move, while restart and leave raise a yes/no popup whose
// answer is read here later.
void state10Update() {
    FlowStatics& f = flow();
    if (answerTaken()) {
        const bool yes = f.popup.popupSelection == 1;
        if (f.popup.popupTextId == gameValues().texts.popupLastTry && yes) {
            const bool mode1 = world().map.playMode == 1;
            // The load kind depends on the play mode: 6 for mode 1, 4 otherwise. This path
            // requests state 4 directly instead of using goTo, so it does not wait for the menu's
            // closing wipe.
            f.transition.nextLoadKind = mode1 ? 6 : 4;
            f.transition.stateAfterLoad = kStateMainMenu;
            StateRequest(4);
            // The held sound belongs to the play session being given up, so it must not be
            // restarted.
            PauseSoundForget();
        } else if (f.popup.popupTextId == kLeaveQuestionText && yes) {
            zrlib().loopState = -1;
        }
        // The pending selection is cleared for a no as well as a yes, so the row that raised the
        // question is not acted on again.
        f.layout.menuPendingSelection = -1;
        return;
    }
    MenuListNavigate();
    const int32_t key = ZRLib::getFirstKeyPressed();
    ZRLib::resetKeys();
    if (confirmKey(key)) {
        // The pause item ids come from the game values rather than fixed numbers, because text
        // packs can number their lines differently.
        const TextIds& ids = gameValues().texts;
        const int32_t t = selectedText();
        if (t == ids.resumeItem) {
            goTo(kStyleAfterLoading, playState());
            levels().play.hudBannerTimer = kHudShowMs;
            levels().play.pauseRequested = 0;
        } else if (t == ids.pauseOptionsItem) {
            goTo(kStyleAfterLoading, kStatePauseOptions);
        } else if (t == ids.helpItem) {
            goTo(kStyleAfterLoading, kStateHelpPage);
        } else if (t == ids.restartItem || t == ids.leaveItem) {
            PopupShowSimple(t == ids.restartItem ? ids.popupLastTry : kLeaveQuestionText, 0, true);
            f.transition.transitionStyle = kStyleRaisePopup;
        }
    } else if (key == kKeyBackSoftkey) {
        // The back softkey also resumes play and clears the pause request, but unlike the resume
        // item it does not start the 2500 ms banner timer.
        goTo(kStyleAfterLoading, playState());
        levels().play.pauseRequested = 0;
    }
    messageTimerPoll(1);
}

// Runs on leaving pause for any state. The held sound restarts when play is next, sound is still
// enabled and the id is valid; pendingState supplies the destination. The hold is dropped in
// either case, so a later leave cannot replay an old sound.
void state10Leave() {
    FlowStatics& f = flow();
    remember(kListPause);
    levels().play.hudHidden = 0;
    const int32_t next = f.machine.pendingState;
    PauseSound& s = pauseSound();
    if (s.resume && (next == kStatePlay || next == kStatePlay2) && gameSound().gameSoundEnabled &&
        s.id >= 0 && s.id < kGameSoundCount)
        GameSoundPlay(s.id);
    s.resume = false;
}

void state10Paint() {
    FlowStatics& f = flow();
    Graphics* g = zrlib().currentGraphics;
    if (!g || !f.machine.repaintFlag) return;
    const int32_t w = f.canvas.screenWidth, h = f.canvas.screenHeight;
    SceneBehindMenuDraw();
    PauseBackgroundDraw(g);
    if (!f.popup.popupUp) {
        // The frame count is checked because frame 15 may not exist in the loaded button sprite.
        // In that case the pause list is drawn without it.
        if (ASprite* b = f.canvas.buttonSprite; b && b->getFrameCount() > kPauseBackgroundFrame)
            SpriteFrameDraw(b, g, kPauseBackgroundFrame, 0, 0, 0, 0, 0);
        listLine(g);
    }
    g->setClip(0, 0, w, h);
    f.machine.repaintFlag = 0;
}

// ---- State 11: pause options ----
void state11Update() {
    FlowStatics& f = flow();
    MenuListNavigate();
    const int32_t key = ZRLib::getFirstKeyPressed();
    ZRLib::resetKeys();
    if (confirmKey(key)) {
        const int32_t t = selectedText();
        // Confirm toggles the value in place and stays on the page, so the repaint below is what
        // makes the new on or off word appear.
        if (t == 14) {
            if (gameSound().gameSoundEnabled)
                soundOff();
            else
                soundOn();
        } else if (t == 21) {
            levels().progress.controlOption = !levels().progress.controlOption;
        }
        f.machine.repaintFlag = 1;
    } else if (key == kKeyBackSoftkey) {
        goTo(kStyleAfterLoading, kStatePause);
    }
    messageTimerPoll(1);
}

void state11Paint() {
    FlowStatics& f = flow();
    Graphics* g = zrlib().currentGraphics;
    if (!g || (!f.machine.repaintFlag && !zrlib().resumed.load())) return;
    const MenuState& m = f.menus;
    const int32_t w = f.canvas.screenWidth, h = f.canvas.screenHeight;
    SceneBehindMenuDraw();
    MenuDimLayerDraw(g);
    ASprite* font2 = FontInSlot(kMenuFontSlot);
    if (font2 && font2->m_paletteCount > 1) font2->setPalette(1);
    boxAndTitle(g, gameValues().texts.pauseOptionsItem, kMenuFontSlot);
    const ScreenStatics& s = getStaticClass().screen;
    IntArray* items = constantTables().menuItems;
    const int32_t rows = std::min(m.menuItemCount, m.menuVisibleRows);
    const int32_t line = s.menuBoxY + s.menuBoxHeight / 2;
    // Centres the block on the middle line of the box, moving up one half step for each row after
    // the first. One row gives line - kMenuRowStep, and three rows give line - 2 * kMenuHalfStep -
    // kMenuRowStep. The text is drawn 10 pixels below y.
    int32_t y = line - (rows - 1) * kMenuHalfStep - kMenuRowStep;
    ASprite* buttons = f.canvas.buttonSprite;
    for (int32_t k = 0; font2 && items && k < rows; ++k, y += 2 * kMenuRowStep) {
        // The index wraps past the end of the list: with 4 items and a scroll top of 3, k = 0
        // shows item 3 and k = 1 shows item 0. The loop body runs just when rows is above 0, so
        // the divisor is not zero.
        const int32_t index = (m.menuScrollTop + k) % m.menuItemCount;
        const int32_t entry = (*items)[index];
        String* name = zrtext::getString(entry & kEntryTextMask);
        if (!name) continue;
        name = name->toUpperCase();
        StringSize(font2, name, nullptr);
        const bool isDisabled = entry & kEntryHidden, selected = index == m.menuSelection;
        // A disabled row takes palette 2 even when it is selected, and it gets no plate. An
        // enabled row uses palette 4 when selected and 1 otherwise.
        const int32_t palette = isDisabled ? 2 : selected ? 4 : 1;
        if (!isDisabled && buttons) {
            const int32_t frame = selected ? kRowFrameLit : kRowFrame;
            if (frame < buttons->getFrameCount())
                SpriteFrameDraw(buttons, g, frame, s.menuBoxX + kRowPlateX, y - f.text.textHeight / 2, 0, 0,
                                0);
        }
        if (palette < font2->m_paletteCount) font2->setPalette(palette);
        // Name and value are centred on two columns around the middle of the screen. At a width of
        // 640 the name is centred on 320 - 80 + 50 = 290 and the value on 400.
        StringDrawSimple(font2, g, name, w / 2 - w / 8 + 50, y + 10, kAnchorCentre, false);
        const int32_t t = entry & kEntryTextMask;
        // -1 marks an entry without an on/off value. Such a row shows its name alone.
        int32_t value = -1;
        if (t == 14) value = gameSound().gameSoundEnabled ? kOnText : kOffText;
        if (t == 21) value = levels().progress.controlOption ? kOnText : kOffText;
        if (value != -1 && zrtext::getString(value))
            StringDrawSimple(font2, g, zrtext::getString(value), w / 2 + w / 8, y + 10, kAnchorCentre, false);
    }
    // The font sprite is shared with other screens, so its palette goes back to 0 for whatever
    // draws with it next.
    if (font2 && font2->m_paletteCount > 0) font2->setPalette(0);
    g->setClip(0, 0, w, h);
    f.machine.repaintFlag = 0;
}

// ---- State 25: the help page ----
void state25Paint() {
    FlowStatics& f = flow();
    Graphics* g = zrlib().currentGraphics;
    if (!g || (!f.machine.repaintFlag && !zrlib().resumed.load())) return;
    SceneBehindMenuDraw();
    MenuDimLayerDraw(g);
    boxAndTitle(g, 217, 1);
    ASprite* font1 = FontInSlot(1);
    String* body = zrtext::getString(218);
    const ScreenStatics& s = getStaticClass().screen;
    // The body is wrapped to the box width on each paint. With no font, text or wrap table, the
    // page still shows its background and box.
    if (font1 && body)
        if (ShortArray* table = TextWrap(font1, body, s.menuBoxWidth))
            TextBoxDraw(font1, g, body, table, f.canvas.screenWidth / 2, f.canvas.screenHeight / 2, 0, -1,
                        kAnchorCentre, -1);
    // The page is painted every frame.
    f.machine.repaintFlag = 1;
}

// ---- State 14: the scrolling text ----
void state14Enter() {
    FlowStatics& f = flow();
    String* text = zrtext::getString(157);
    String* key = StringLiteralPool(pool::kVersionProperty);
    auto* midlet = static_cast<javax_microedition_midlet_MIDlet*>(zrlib().midlet);
    String* value = midlet && key ? midlet->getAppProperty(key) : nullptr;
    // The property value is put into the text when both exist, otherwise the plain text is shown.
    // The result is kept in the popup's wrapped text field, where TextDialogPaint reads it.
    f.popup.popupWrappedText = text && value ? formatTextWithNumber(text, value) : text;
    SoftkeysSet(kBackSoftkey, -1, 0);
    // loadStep serves as the y position of the text in this state. On a 240-pixel-high screen it
    // starts at 208.
    f.transition.loadStep = f.canvas.screenHeight - 32;
}

void state14Update() {
    FlowStatics& f = flow();
    const int32_t key = ZRLib::getFirstKeyPressed();
    if (key == kKeyBackSoftkey) {
        StateRequest(kStateMainMenu);
        return;
    }
    int32_t& y = f.transition.loadStep;
    // The text rises 2 pixels per update, or 4 while a confirm key is read. From 208 it reaches 8
    // after 100 slow updates. The test comes before the step, so a fast step from 10 ends at 6.
    if (y > kScrollStop) y -= confirmKey(key) ? kScrollFastStep : kScrollStep;
}

} // namespace

// Paints the text at the y held in loadStep, without looking at the repaint flag. popupWrappedText
// must have been set beforehand; if it or the font is missing, the screen is just black.
void TextDialogPaint(int32_t fontPalette) {
    FlowStatics& f = flow();
    Graphics* g = zrlib().currentGraphics;
    if (!g) return;
    const int32_t w = f.canvas.screenWidth, h = f.canvas.screenHeight;
    g->setClip(0, 0, w, h);
    g->setColor(0x000000);
    g->fillRect(0, 0, w, h);
    ASprite* font1 = FontInSlot(1);
    if (!font1 || !f.popup.popupWrappedText) return;
    if (font1->m_paletteCount > fontPalette) font1->setPalette(fontPalette);
    StringDrawSimple(font1, g, f.popup.popupWrappedText, w / 2, f.transition.loadStep, kAnchorTopCentre,
                     false);
    if (font1->m_paletteCount > 0) font1->setPalette(0);
}

namespace {

void state14Paint() {
    TextDialogPaint(1);
}

// Routes a state message to the matching step. A handler that passes list 0 gets no work done on
// leave, so a screen needing more than its row remembered has to handle that message itself.
template <typename Enter, typename Update, typename Paint>
void run(int32_t message, int32_t list, Enter enter, Update update, Paint paint) {
    switch (message) {
    case kMsgEnter:
        enter();
        break;
    case kMsgUpdate:
        update();
        break;
    case kMsgPaint:
        paint();
        break;
    case kMsgLeave:
        if (list > 0) remember(list);
        break;
    default:
        break;
    }
}

} // namespace

// The in-game lists call this pointer without a null check, so whoever replaces it must assign a
// real function.
void (*SceneBehindMenuDraw)() = noScene;

void PauseSoundHold() {
    const int32_t previous = flow().machine.previousState;
    if ((previous == kStatePlay || previous == kStatePlay2) && GameSoundIsAnyPlaying()) {
        // The id has to be read before the stop below, while the sound is still current. When
        // sound is disabled, -1 is stored, so turning sound on during the pause does not start an
        // unknown one.
        pauseSound().resume = true;
        pauseSound().id = gameSound().gameSoundEnabled ? GameSoundCurrentId() : -1;
    }
    if (gameSound().gameSoundEnabled) GameSoundStopAll();
}

void PauseSoundForget() {
    pauseSound().resume = false;
}

void MenuDimLayerDraw(Graphics* g) {
    const CanvasState& c = flow().canvas;
    // The clip is widened to the full screen first, because a smaller clip left by earlier drawing
    // would dim just a part of the picture.
    g->setClip(0, 0, c.screenWidth, c.screenHeight);
    ZRLib::setFillColorAlpha(kDimLayer);
    ZRLib::fillRectAlpha(g, 0, 0, c.screenWidth, c.screenHeight);
}

void PauseBackgroundDraw(Graphics* g) {
    const PlayState& play = levels().play;
    // The scene is dimmed when no dark phase is set and it is not the case that fade state 1
    // coincides with a hidden hero. In the remaining cases the background is solid black, so the
    // pause does not reveal a scene that play keeps dark.
    if (play.darkPhaseLength < 1 &&
        !(play.sceneFadeState == 1 && heroView() && heroView()->hasFlag(kHeroFlagHidden))) {
        MenuDimLayerDraw(g);
        return;
    }
    const CanvasState& c = flow().canvas;
    g->setClip(0, 0, c.screenWidth, c.screenHeight);
    g->setColor(0x000000);
    g->fillRect(0, 0, c.screenWidth, c.screenHeight);
}

void State7LevelSelect(cGame*, int32_t message) {
    run(
        message, kListLevels,
        [] {
            titlePictureLoad();
            commonEnter(kListLevels);
        },
        state7Update,
        [] {
            ObjectArray* images = flow().canvas.imageSlots;
            // The picture is looked up at each paint. An empty slot gives null, and listPaint then
            // leaves the background black.
            listPaint(49, false,
                      images && images->length() > 0 ? static_cast<Image*>((*images)[0]) : nullptr);
        });
}

void State8Options(cGame*, int32_t message) {
    run(
        message, kListOptions, [] { commonEnter(kListOptions); }, state8Update, [] { listPaint(43, false); });
}

void State9Sound(cGame*, int32_t message) {
    run(
        message, kListSound, [] { commonEnter(kListSound); }, [] { soundUpdate(8); },
        [] { listPaint(13, false); });
}

void State10Pause(cGame*, int32_t message) {
    // Leave is taken out before run, because run with list 0 would neither store the row nor
    // restart the held sound.
    if (message == kMsgLeave) {
        state10Leave();
        return;
    }
    run(message, 0, state10Enter, state10Update, state10Paint);
}

void State11PauseOptions(cGame*, int32_t message) {
    run(
        message, kListOptions,
        [] {
            // The items must be set before one can be disabled. This screen shares the options
            // list id with state 8, so on leave both store their row in the same slot; the row and
            // scroll are therefore set to 0 here.
            commonEnter(kListOptions);
            // The reset item leaves this list: progress is not reset from inside a level.
            menuItemDisable(79, true);
            flow().menus.menuSelection = 0;
            flow().menus.menuScrollTop = 0;
        },
        state11Update, state11Paint);
}

void State12PauseSound(cGame*, int32_t message) {
    run(
        message, kListSound, [] { commonEnter(kListSound); }, [] { soundUpdate(kStatePauseOptions); },
        [] { listPaint(14, true); });
}

void State25TextPage(cGame*, int32_t message) {
    run(
        message, 0,
        [] {
            // There is no list on this page, so it repeats the other steps of commonEnter without
            // filling the item table.
            SoftkeysSet(kBackSoftkey, -1, 0);
            openingTransition();
            flow().machine.repaintFlag = 1;
        },
        [] {
            if (ZRLib::getFirstKeyPressed() == kKeyBackSoftkey) goTo(kStyleAfterLoading, kStatePause);
            messageTimerPoll(1);
        },
        state25Paint);
}

void State14Dialog(cGame*, int32_t message) {
    run(message, 0, state14Enter, state14Update, state14Paint);
}

// Connects the state numbers to their handlers. The moves recorded by goTo name these same
// numbers, such as 9 from the options and 8 back from the sound list, so a changed number has to
// change in both places.
void MenuScreensRegister() {
    StateHandlerRegister(kStateTitle, State3Title);
    StateHandlerRegister(kStateMainMenu, State6MainMenu);
    StateHandlerRegister(7, State7LevelSelect);
    StateHandlerRegister(8, State8Options);
    StateHandlerRegister(9, State9Sound);
    StateHandlerRegister(kStatePause, State10Pause);
    StateHandlerRegister(kStatePauseOptions, State11PauseOptions);
    StateHandlerRegister(12, State12PauseSound);
    StateHandlerRegister(14, State14Dialog);
    StateHandlerRegister(25, State25TextPage);
}

} // namespace kelvra
