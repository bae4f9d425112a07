/*
 * Shows a message or a question over the current picture and turns keys and stylus taps into an
 * answer, all through the shared popup state. The text is set first and wrapped, which also
 * measures the height that the painter sizes its box by. Input then moves popupSelection (1 yes, 0
 * no, 2 cancelled) and raises popupClosed; a tap is turned into a confirm key, so it closes the
 * popup by the same path. The popup result state at the end uses this to offer another try, and
 * clears popupClosed once it has read the answer.
 */
#include "game/flow/popup/Popup.h"

#include "game/GameValues.h"

#include "classlib/vm/StaticClass.h"
#include "game/ConstantTables.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/loading/Transition.h"
#include "game/flow/menus/MenuList.h"
#include "game/flow/menus/SoftkeyBar.h"
#include "game/flow/popup/PopupQvga.h"
#include "game/flow/text/BitmapText.h"
#include "game/flow/touch/Pointer.h"
#include "game/levels/LevelsState.h"
#include "game/world/camera/CameraState.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/data/TextPack.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/StringPool.h"
#include "runtime/lang/String.h"
#include "runtime/lang/System.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

constexpr int32_t kYesText = 6, kNoText = 7, kLivesText = 27, kLastTryBody = 26, kRetryNote = 224;
constexpr int32_t kMenuPrompt = 22, kPrompt = 24;
// Up, down and confirm each have two key codes, and both are accepted.
constexpr int32_t kKeyUp = 1, kKeyUp8 = 8, kKeyDown = 2, kKeyDown14 = 14, kKeyFire = 5, kKeyConfirm = 11,
                  kKeyLeftSoft = 18, kKeyRightSoft = 19;
constexpr int32_t kAnchorCentre = 3;
// Black with an alpha of 0xC8, 200 of 255, so the picture stays faintly visible behind the box.
constexpr int32_t kDim = static_cast<int32_t>(0xC8000000u);
constexpr int32_t kPromptBit = 0x200; // the prompt shows while this bit of the clock is set
constexpr int32_t kBodyMargin = 20;
constexpr int32_t kMessagePadding = 32, kQuestionPadding = 190;
constexpr int32_t kSingleAnswerDrop = 31;
constexpr int32_t kFont1Slot = 1;
constexpr int32_t kLoadKindMenu = 4, kLoadKindMenuMode1 = 6;

ASprite* fontIn(int32_t slot) {
    ObjectArray* slots = flow().canvas.fontSlots;
    return slots && slot < slots->length() ? static_cast<ASprite*>((*slots)[slot]) : nullptr;
}

// A missing constant becomes an empty string, so the texts can be joined without null tests.
String* pooled(int32_t constant) {
    String* s = StringLiteralPool(constant);
    return s ? s : String::initFromCString("");
}

// The text, or the empty text when the pack has none.
String* textOrEmpty(int32_t id) {
    String* s = zrtext::getString(id);
    return s ? s : pooled(pool::kEmpty);
}

// True for the last-try popup with no lives left, outside the pause state: it has a yes row and no
// other. Layout, painting, keys and stylus all ask here, so they agree on the number of rows.
bool singleAnswer() {
    return flow().popup.popupTextId == gameValues().texts.popupLastTry &&
           flow().machine.currentState != kStatePause && levels().play.livesLeft <= 0;
}

void wrapBody() {
    // The margin of 20 leaves 10 pixels on either side of the centred body.
    PopupBodyWrap(getStaticClass().screen.popupBoxWidth - kBodyMargin);
}

// Height of an answer (text 6 in font 2): the touch rows and the row plates sit by it.
int32_t answerHeight() {
    ASprite* font = fontIn(kMenuFontSlot);
    String* yes = zrtext::getString(kYesText);
    if (!font || !yes) return 0;
    // StringSize leaves its result in the shared text state, where the next measurement overwrites
    // it; PopupBodyWrap copies the body's height for that reason.
    StringSize(font, yes, nullptr);
    return flow().text.textHeight;
}

int32_t bodyY(int32_t boxHeight) {
    const PopupState& p = flow().popup;
    // The centre of the body is 16 pixels plus half its height below the top of the box. A body 40
    // high in a question box of 230 gives 20 - 115 + 16, so 79 above popupCentreY.
    return (p.popupTextHeight >> 1) - (boxHeight >> 1) + getStaticClass().screen.popupCentreY + 16;
}

int32_t answerRowY() {
    const PopupState& p = flow().popup;
    // The first answer lies 79 pixels below the body's lower edge. For a body 40 high that is -79
    // + 20 + 79, so 20 below popupCentreY; a single answer drops 31 further.
    const int32_t yb = bodyY(p.popupTextHeight + kQuestionPadding);
    return yb + (p.popupTextHeight >> 1) + 79 + (singleAnswer() ? kSingleAnswerDrop : 0);
}

void fillBox(Graphics* g, int32_t top, int32_t height) {
    const ScreenStatics& s = getStaticClass().screen;
    fillBufferColor(kMenuBoxFill);
    imageRegionDrawClipped(s.popupBoxX, top, s.popupBoxWidth, height);
    g->setColor(0xFFFFFF);
    g->drawRect(s.popupBoxX, top, s.popupBoxWidth, height);
}

void wholeClip(Graphics* g) {
    g->setClip(0, 0, zrlib().screenWidth.load(), zrlib().screenHeight.load());
}

void drawLines(ASprite* font, Graphics* g, String* text, int32_t x, int32_t y) {
    if (font && text) StringDrawLines(font, g, text, x, y, kAnchorCentre, 0, text->length());
}

// The answer rows: the plate `plateFrame` on the selected row (frame 4 on the other unless `onlySelected`),
// then the answers in the lit or plain palette.
void drawAnswers(Graphics* g, int32_t plateFrame, bool onlySelected) {
    // Yes is on the row at ya and no is kMenuRowStep below it. This leaves the font in palette 4
    // or 1, so text painted later must pick its own.
    const PopupState& p = flow().popup;
    ASprite* font = fontIn(kMenuFontSlot);
    ASprite* button = flow().canvas.buttonSprite;
    const bool single = singleAnswer();
    const int32_t ya = answerRowY();
    const int32_t h = answerHeight();
    const int32_t cx = zrlib().screenWidth.load() / 2;
    const int32_t plateX = getStaticClass().screen.popupBoxX + kRowPlateX;
    // Selection 2 means cancelled: neither row gets a plate, and both answers come out in the
    // plain palette.
    if (p.popupSelection != 2 && button) {
        const int32_t selectedRow = p.popupSelection == 1 ? ya : ya + kMenuRowStep;
        const int32_t otherRow = p.popupSelection == 1 ? ya + kMenuRowStep : ya;
        SpriteFrameDraw(button, g, plateFrame, plateX, selectedRow - (h >> 1) - 16, 0, 0, 0);
        if (!single && !onlySelected)
            SpriteFrameDraw(button, g, kRowPlate, plateX, otherRow - (h >> 1) - 16, 0, 0, 0);
    }
    if (!font) return;
    font->setPalette(p.popupSelection == 1 ? 4 : 1);
    if (String* yes = zrtext::getString(PopupAnswerText(p.popupYesText)))
        StringDraw(font, g, yes, nullptr, cx, ya, kAnchorCentre, true);
    if (single) return;
    font->setPalette(p.popupSelection == 0 ? 4 : 1);
    if (String* no = zrtext::getString(PopupAnswerText(p.popupNoText)))
        StringDraw(font, g, no, nullptr, cx, ya + kMenuRowStep, kAnchorCentre, true);
}

void backToMainMenu() {
    // The load kind and the state to follow are stored before the loading state is requested,
    // which is how it learns where to go.
    TransitionState& t = flow().transition;
    t.nextLoadKind = levels().play.mode1Active ? kLoadKindMenuMode1 : kLoadKindMenu;
    t.stateAfterLoad = kStateMainMenu;
    StateRequest(kStateLoading);
}

} // namespace

// popupWrappedText and popupTextHeight are derived from popupText, so this has to run again after
// each change of the text. Without the font the text stays unwrapped and the height is 0.
void PopupBodyWrap(int32_t width) {
    FlowStatics& f = flow();
    PopupState& p = f.popup;
    ASprite* font = fontIn(kMenuFontSlot);
    p.popupWrappedText = font ? PopupTextWrap(font, p.popupText, width) : p.popupText;
    p.popupTextHeight = 0;
    if (font && p.popupWrappedText) {
        StringSize(font, p.popupWrappedText, nullptr);
        p.popupTextHeight = f.text.textHeight;
    }
    f.machine.repaintFlag = 1;
}

int32_t PopupAnswerText(int32_t label) {
    if (!gameValues().popupSoftkeyTexts) return label;
    return PopupSoftkeyTextQvga(label, flow().machine.currentState);
}

// Fills in the question without wrapping it, so the caller must wrap before it is painted. The
// starting selection is stored twice: one copy moves with the keys, the other is what
// PopupResumeReset goes back to.
void PopupQuestionSet(int32_t textId, int32_t selected, int32_t cancelAllowed, int32_t yesText,
                      int32_t noText) {
    PopupState& p = flow().popup;
    p.popupCancelAllowed = cancelAllowed != 0 ? 1 : 0;
    p.popupQuestion = 1;
    p.popupTextId = textId;
    p.popupYesText = yesText;
    p.popupNoText = noText;
    p.popupText = textOrEmpty(textId);
    p.popupSelection = p.popupDefaultSelection = selected;
}

void PopupShow(int32_t textId, int32_t selected, int32_t cancelAllowed, int32_t yesText, int32_t noText) {
    if (gameValues().flowForks.qvgaFlow) {
        PopupShowQvga(textId, selected, cancelAllowed, yesText, noText);
        return;
    }
    PopupQuestionSet(textId, selected, cancelAllowed, yesText, noText);
    PopupState& p = flow().popup;
    // The continue question gets a second line with the lives left. It is joined on before
    // wrapBody, so the measured height includes it.
    if (textId == kPopupContinue)
        p.popupText = p.popupText->concat(pooled(pool::kLineFeed))
                          ->concat(textOrEmpty(kLivesText))
                          ->concat(pooled(pool::kLivesSeparator))
                          ->concat(String::valueOf(levels().play.livesLeft));
    wrapBody();
}

void PopupShowSimple(int32_t textId, int32_t selected, bool cancel) {
    PopupShow(textId, selected, cancel ? 1 : 0, kYesText, kNoText);
}

void PopupTextSetup(int32_t textId) {
    PopupState& p = flow().popup;
    p.popupQuestion = 0;
    p.popupTextId = textId;
    p.popupText = textOrEmpty(textId);
    // The retry text has the number of lives put into it; if that gives null, the plain text
    // stays.
    if (textId == gameValues().flowForks.retryPopupText)
        if (String* counted = formatTextWithNumber(p.popupText, String::valueOf(levels().play.livesLeft)))
            p.popupText = counted;
    wrapBody();
}

void PopupTextSet(String* text) {
    if (gameValues().flowForks.qvgaFlow) {
        PopupTextSetQvga(text);
        return;
    }
    PopupMessageSet(text);
    wrapBody();
}

// Id -1 marks a text that did not come from the pack, so the tests on particular popup ids do not
// match it. Like PopupQuestionSet, this leaves the wrapping to the caller.
void PopupMessageSet(String* text) {
    PopupState& p = flow().popup;
    p.popupText = text ? text : pooled(pool::kEmpty);
    p.popupQuestion = 0;
    p.popupTextId = -1;
}

// Rebuilds the text with a line feed at each wrap point. The table holds the line count first and
// the end of line j at 2 * j + 1. "AB CD" with ends 3 and 5 becomes "AB ", a line feed and "CD".
String* PopupTextWrap(ASprite* font, String* text, int32_t width) {
    String* result = pooled(pool::kEmpty);
    if (!text) return result;
    ShortArray* table = TextWrap(font, text, width);
    const int32_t length = text->length();
    const int32_t lines = table ? (*table)[0] : 0;
    int32_t start = 0;
    for (int32_t j = 0; j < lines; ++j) {
        // Each end is kept between the start of its line and the text's length, so substring gets
        // a valid range.
        const int32_t end = std::min<int32_t>(std::max<int32_t>((*table)[2 * j + 1], start), length);
        // A line that already begins with a line feed of the text gets no second one: "AB\nCD"
        // with ends 2 and 5 comes back unchanged.
        if (start != 0 && (start >= length || text->charAt(start) != u'\n'))
            result = result->concat(pooled(pool::kLineFeed));
        result = result->concat(text->substring(start, end));
        start = end;
    }
    return result;
}

void PopupKeys() {
    if (gameValues().flowForks.qvgaFlow) {
        PopupKeysQvga();
        return;
    }
    // The frame of a resume takes no input. Otherwise the stylus goes first, since it may press
    // the confirm key that PopupKeyRules looks for.
    if (PopupResumeReset()) return;
    PopupPointerInput();
    PopupKeyRules();
}

bool PopupResumeReset() {
    if (!zrlib().resumed.load()) return false;
    PopupState& p = flow().popup;
    p.popupSelection = p.popupDefaultSelection;
    flow().machine.repaintFlag = 1;
    return true;
}

void PopupKeyRules() {
    FlowStatics& f = flow();
    PopupState& p = f.popup;
    const int32_t key = ZRLib::getFirstKeyPressed();
    const bool softkeyQuestion = p.popupTextId == kPopupSoftkeyQuestion;
    if (p.popupQuestion && !softkeyQuestion && !singleAnswer() &&
        (key == kKeyUp || key == kKeyUp8 || key == kKeyDown || key == kKeyDown14)) {
        // With two answers, up and down do the same: 0 becomes 1 and 1 becomes 0.
        p.popupSelection = (p.popupSelection + 1) % 2;
        f.machine.repaintFlag = 1;
    }
    // The softkey question is closed by the softkeys; fire and confirm do nothing to it.
    if (softkeyQuestion && (key == kKeyFire || key == kKeyConfirm)) return;
    if (key == kKeyLeftSoft || key == kKeyFire || key == kKeyConfirm) {
        // Closing another popup by confirming it drops a pending completion notice.
        if (f.menus.completionNoticePending && p.popupTextId != gameValues().texts.popupCompletion)
            f.menus.completionNoticePending = 0;
        p.popupClosed = 1;
        f.transition.transitionStyle = kStyleLowerPopup;
    } else if (key == kKeyRightSoft && p.popupQuestion && p.popupCancelAllowed) {
        // The right softkey answers 2, which is neither yes nor no, so code that reads the answer
        // must expect a third value where cancelling is allowed.
        p.popupSelection = 2;
        p.popupClosed = 1;
        f.transition.transitionStyle = kStyleLowerPopup;
    }
    messageTimerPoll(1);
}

void PopupPointerInput() {
    FlowStatics& f = flow();
    PopupState& p = f.popup;
    if (!p.popupQuestion) {
        if (PointerIsReleased()) {
            // The release is used up before the key is pressed, so one tap on a message gives one
            // confirm.
            PointerReleaseConsume();
            VirtualKeyPress(kKeyConfirm, kVirtualPress);
        }
        return;
    }
    if (p.popupTextId == kPopupSoftkeyQuestion) return;
    // -1 means no tap is under way. A release on the rows starts the count, each call takes one
    // off, and at 0 the confirm key is pressed and the count returns to -1. The rows are not
    // tested meanwhile, so the selection stays as it was tapped.
    int32_t& countdown = constantTables().tapConfirmCountdown;
    const int32_t sw = f.canvas.screenWidth;
    const int32_t cy = getStaticClass().screen.popupCentreY;
    const int32_t h = answerHeight(), hh = h >> 1;
    // With answers 20 high a touch row is 52 high. Dragging selects yes from 1 above popupCentreY
    // to 51 below it, and no from 62 to 114 below; the areas for a press lie 25 pixels higher.
    const int32_t rowH = h + 32;
    if (countdown == -1) {
        int32_t chosen = -1;
        if (!singleAnswer()) {
            if (PointerDraggedIn(0, cy - hh + 9, sw, cy - hh + 9 + rowH) ||
                PointerPressedIn(0, cy - hh - 16, sw, cy - hh - 16 + rowH))
                chosen = 1;
            else if (PointerDraggedIn(0, cy - hh + 72, sw, cy - hh + 72 + rowH) ||
                     PointerPressedIn(0, cy - hh + 47, sw, cy - hh + 47 + rowH))
                chosen = 0;
        } else if (PointerDraggedIn(0, cy - hh + 15, sw, cy - hh + 15 + rowH) ||
                   PointerPressedIn(0, cy - hh + 15, sw, cy - hh + 15 + rowH)) {
            chosen = 1;
        }
        if (chosen >= 0) {
            p.popupSelection = chosen;
            f.machine.repaintFlag = 1;
        }
        // This area spans both rows, so a release in the gap between them confirms the current
        // selection.
        if (PointerReleasedIn(0, cy - hh - 16, sw, cy - hh - 16 + 2 * h + 127)) {
            PointerReleaseConsume();
            countdown = kTapCountdown;
        } else if (countdown < 1) {
            return;
        }
    }
    if (countdown < 1) return;
    // Further releases during the count are thrown away, or they would act after the popup has
    // closed.
    PointerReleaseConsume();
    countdown -= 1;
    // Painted from the input step, so the plate blinks without a full repaint.
    PopupAnswerPressedDraw();
    if (countdown == 0) {
        VirtualKeyPress(kKeyConfirm, kVirtualPress);
        countdown = -1;
    }
}

void PopupDraw(Graphics* g) {
    if (!g) return;
    FlowStatics& f = flow();
    PopupState& p = f.popup;
    const int32_t cw = zrlib().screenWidth.load(), ch = zrlib().screenHeight.load();
    const int32_t cy = getStaticClass().screen.popupCentreY;
    ASprite* font = fontIn(kMenuFontSlot);

    // 1-2. The picture dimmed, then the transition band.
    wholeClip(g);
    ZRLib::setFillColorAlpha(kDim);
    ZRLib::fillRectAlpha(g, 0, 0, f.canvas.screenWidth, f.canvas.screenHeight);
    menuBandClip(g);

    if (!p.popupQuestion) {
        // The completion popup hides the picture completely. The clip is opened for the black fill
        // and then put back to the band, so the box still follows the transition.
        if (p.popupTextId == gameValues().texts.popupCompletion) {
            wholeClip(g);
            g->setColor(0x000000);
            g->fillRect(0, 0, cw, ch);
            menuBandClip(g);
        }
        // The box is the text plus 32, centred on popupCentreY: a text 40 high gives a box of 72
        // that starts 36 above the centre.
        const int32_t bh = p.popupTextHeight + kMessagePadding;
        fillBox(g, cy - (bh >> 1), bh);
        wholeClip(g);
        drawLines(font, g, p.popupWrappedText, cw / 2, cy);
        // The bit flips every 512 ms, so the prompt is on and off for about half a second each.
        if (java_lang_System::currentTimeMillis() & kPromptBit)
            drawLines(font, g,
                      zrtext::getString(f.machine.currentState == kStateMainMenu ? kMenuPrompt : kPrompt),
                      cw / 2, ch - 65);
        return;
    }
    if (p.popupTextId == kPopupSoftkeyQuestion) {
        const int32_t bh = p.popupTextHeight + kMessagePadding;
        fillBox(g, cy - (bh >> 1), bh);
        drawLines(font, g, p.popupWrappedText, cw / 2, cy);
        // The labels are set again on each paint and are not taken down here when the popup
        // closes.
        f.softkeys.softkeyLeft = 1;
        f.softkeys.softkeyRight = 3;
        return;
    }
    // The extra 190 makes room for the answer rows under the body.
    const int32_t bh = p.popupTextHeight + kQuestionPadding;
    fillBox(g, cy - (bh >> 1), bh);
    // An earlier paint left the answers' palette selected, so the body goes back to palette 0.
    if (font) font->setPalette(0);
    drawLines(font, g, singleAnswer() ? zrtext::getString(kLastTryBody) : p.popupWrappedText, cw / 2,
              bodyY(bh));
    drawAnswers(g, kRowPlateLit, false);
    if (p.popupTextId == kPopupRetryBody)
        if (ASprite* font1 = fontIn(kFont1Slot); font1 && zrtext::getString(kRetryNote))
            StringDrawSimple(font1, g, zrtext::getString(kRetryNote), cw / 2, cy - 45, kAnchorCentre, true);
}

void PopupAnswerPressedDraw() {
    Graphics* g = zrlib().currentGraphics;
    if (!g) return;
    menuBandClip(g);
    // The plate changes every two counts: 5 and 4 give the lit frame, 3 and 2 the frame before it,
    // 1 and 0 the lit one again.
    drawAnswers(g, kRowPlateLit - ((constantTables().tapConfirmCountdown / 2) % 2), true);
}

void PopupResultContinue() {
    FlowStatics& f = flow();
    PlayState& play = levels().play;
    // The last try is taken with 0 lives left and so leaves -1, which PopupResult reads as the
    // end: it then asks nothing and goes to the main menu.
    play.livesLeft -= 1;
    f.transition.transitionStyle = kStyleAfterLoading;
    if (play.mode1Active) {
        f.transition.stateAfterLoad = kStatePlay2;
        play.levelRetries += 1;
    } else {
        f.transition.stateAfterLoad = kStatePlay;
    }
}

void PopupResult(cGame*, int32_t message) {
    FlowStatics& f = flow();
    PlayState& play = levels().play;
    switch (message) {
    case kMsgEnter:
        if (play.livesLeft >= 0) {
            f.transition.transitionStyle = kStyleRaisePopup;
            if (play.livesLeft > 0)
                PopupShow(kPopupContinue, 1, 0, kYesText, kNoText);
            else
                PopupShow(gameValues().texts.popupLastTry, 1, 0, 1, kNoText);
            // The transition restarts from phase 1, so the box opens from the beginning; the same
            // is done when it closes.
            f.menus.menuTransitionTime = 0;
            f.menus.menuTransitionPhase = 1;
        }
        // The answers are rows inside the box, so both softkeys are emptied.
        f.softkeys.softkeyLeft = -1;
        f.softkeys.softkeyRight = -1;
        f.machine.repaintFlag = 1;
        camera().hazardImmune = 0;
        f.overlays.key17ActionBlocked = 0;
        break;
    case kMsgUpdate:
        if (play.livesLeft < 0) {
            backToMainMenu();
        } else if (f.popup.popupClosed) {
            // Cleared before the answer is acted on, so one answer counts once.
            f.popup.popupClosed = 0;
            f.menus.menuTransitionTime = 0;
            f.menus.menuTransitionPhase = 1;
            if (f.popup.popupSelection == 1) {
                PopupResultContinue();
            } else if (f.popup.popupSelection == 0) {
                backToMainMenu();
            }
        } else {
            messageTimerPoll(1);
        }
        break;
    case kMsgPaint:
        // The black ground is painted after a change or a resume, not on each frame; this handler
        // lowers the flag itself, and the popup's code raises it when a text or selection changes.
        if (f.machine.repaintFlag || zrlib().resumed.load()) {
            if (Graphics* g = zrlib().currentGraphics) {
                wholeClip(g);
                g->setColor(0x000000);
                g->fillRect(0, 0, zrlib().screenWidth.load(), zrlib().screenHeight.load());
            }
            f.machine.repaintFlag = 0;
        }
        break;
    case kMsgLeave:
        play.hudHidden = 0;
        break;
    default:
        break;
    }
}

void PopupRegister() {
    StateHandlerRegister(kStatePopupResult, PopupResult);
}

} // namespace kelvra
