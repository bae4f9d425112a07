#pragma once
// The statics of the game's flow: the canvas and its picture, the game-state machine, the popup and menu
// fields the machine reads, the pointer and touch keys, the softkeys and the shared text state. One
// struct per concern, all reached through flow(); the reference fields are collector roots from
// installGameFlow on.
//
// Threads: everything is written on the game thread, except the six pointer positions, which the GUI
// thread writes (each an atomic int: a press's x and y may be seen from two different presses, which the
// screens tolerate) and the touch key fields that VirtualKeyPress writes from either thread.
#include <atomic>
#include <cstdint>

#include "game/flow/layout/LayoutState.h"
#include "runtime/vm/Array.h"

namespace kelvra {

class ASprite;
class String;
class cGame;
class javax_microedition_lcdui_Graphics;
class javax_microedition_lcdui_Image;

// "none" for a pointer position.
inline constexpr int32_t kPointerNone = -1000;

struct CanvasState {
    cGame* gameInstance = nullptr; // set by the constructor
    cGame* midletGame = nullptr;   // the MIDlet's canvas; null until the first startApp
    // The game picture, which every frame is drawn into.
    int32_t screenWidth = 640;
    int32_t screenHeight = 480;
    javax_microedition_lcdui_Image* offscreenImage = nullptr;
    javax_microedition_lcdui_Graphics* offscreenGraphics = nullptr;
    // Loaded at start-up: the bitmap fonts by slot (font 1 body text, font 2 menus and buttons) and the
    // interface button sprite (frames 0-3: right, right pressed, left, left pressed).
    ObjectArray* fontSlots = nullptr;
    ASprite* buttonSprite = nullptr;
    // Object[3]: 0 the title picture (loaded by the start-up load), 1 and 2 the splash pictures.
    ObjectArray* imageSlots = nullptr;
    // The interface layout sprites: frame 0 of the background is the menu background; the element sprite
    // holds the release screen's bar (frames 57 and 58).
    ASprite* layoutBackgroundSprite = nullptr;
    ASprite* layoutElementSprite = nullptr;
};

struct StateMachineState {
    int32_t currentState = 1;
    int32_t previousState = -1;
    int32_t pendingState = -1;
    int8_t stateSwitchRequested = 0;
    int8_t stateJustEntered = 1;
    int32_t stateFrames = 0;
    int32_t stateTime = 0;
    int8_t repaintFlag = 0;
};

// The popup message box's fields that the state machine reads.
struct PopupState {
    int8_t popupUp = 0;
    int8_t popupQuestion = 0; // a question waits for an answer; a message repaints every frame
    int32_t popupTextId = -1;
    int8_t popupClosed = 0;
    int32_t popupSelection = 0; // 1 yes, 0 no, 2 cancelled
    // The rest of the popup: the answers' text ids, the body before and after wrapping, its height.
    int32_t popupYesText = 6;
    int32_t popupNoText = 7;
    String* popupText = nullptr;
    String* popupWrappedText = nullptr;
    int32_t popupTextHeight = 0;
    int32_t popupDefaultSelection = 0;
    int8_t popupCancelAllowed = 0;
};

// Menu and results fields read on resume and on leaving the pause state.
struct MenuState {
    int8_t resultsDone = 0;                 // the level results have reached their total
    int32_t menuPage = 0;                   // page of the main menu's page strip
    IntArray* menuPageScreens = nullptr;    // the layout screen of each page
    IntArray* menuListSelections = nullptr; // remembered selection per menu list
    int32_t menuSelection = 0;
    int8_t menuTextsLoaded = 0; // the language text pack is in
    // The current menu list (its entries are the constant tables' menuItems).
    int32_t menuItemCount = 0;
    int32_t menuVisibleRows = 4;
    int32_t menuScrollTop = 0;
    // The menu box's transition: phase 1 opening asked, -1 closing, 0 at rest; time 300 open, 0 closed.
    int32_t menuTransitionPhase = 0;
    int64_t menuTransitionTime = 0;
    IntArray* fillTile = nullptr; // 16 x 16 ARGB pixels of one colour, made on first use
    // A completion notice waits on the main menu; confirming any popup but that notice clears it.
    int8_t completionNoticePending = 0;
};

// Loads of more than a frame: a numbered kind with a fixed number of steps, one step a frame.
struct TransitionState {
    int32_t loadKind = 0;
    int32_t loadStep = 0; // the next step to run
    int32_t loadStepCount = 0;
    int8_t loadActive = 0;    // started and not yet ended by TransitionEnd
    int8_t loadDone = 0;      // the last step has run
    int8_t loadFailed = 0;    // a step failed: the load stopped where it was and never reports done
    int32_t nextLoadKind = 0; // the kind the loading screen starts on entry; 8 (none) after it
    int32_t stateAfterLoad = -1;
    int32_t transitionStyle = 0;
    int32_t restartPhase = 0;
    int32_t loadingTipText = 289;
    int32_t loadingTipScroll = 0;
    // Pixel-milliseconds of tip scroll not yet moved, so slow scrolls keep their speed at any frame time.
    int32_t loadingTipScrollRemainder = 0;
    int8_t loadingPageWait = 0;
    int8_t loadingPageDone = 0;
    // Shared with the level text page: the text has not started scrolling; when its wait started.
    int8_t levelTextStill = 1;
    int32_t levelTextScrollStart = 0;
    // Tries of the start-up block so far.
    int32_t startupTries = 0;
};

struct PointerState {
    std::atomic<int32_t> pointerPressX{kPointerNone}, pointerPressY{kPointerNone};
    std::atomic<int32_t> pointerDragX{kPointerNone}, pointerDragY{kPointerNone};
    std::atomic<int32_t> pointerReleaseX{kPointerNone}, pointerReleaseY{kPointerNone};
    std::atomic<int32_t> touchKey{-1};
    std::atomic<int8_t> touchKeyReleased{0};
    int8_t touchContinueActive = 0;
    int8_t touchInputUsed = 0; // a menu row was chosen by touch
};

// The on-screen controls of the play states, placed by StartupSpritesLoad from their sprite.
struct TouchControlsState {
    ASprite* touchControlsSprite = nullptr;
    int32_t dpadX = 0, dpadY = 0;
    int32_t actionPadX = 0, actionPadY = 0;
    int32_t mode1PadX = 0, mode1PadY = 0;
    int32_t pauseButtonX = 0, pauseButtonY = 0;
    int32_t dpadCentreX = 0, dpadCentreY = 0;
    IntArray* dpadDeadZone = nullptr; // x, y, width, height
};

// The touch tables that the interface layout loader fills (x, y, width, height per rectangle).
struct TouchTables {
    IntArray* touchRectsScreen1 = nullptr;  // 44
    IntArray* touchRectsScreen2 = nullptr;  // 12
    IntArray* touchRectsSoftkeys = nullptr; // 8: left, then right
    IntArray* touchRectsScreen4 = nullptr;  // 12
    IntArray* actionRect = nullptr;
    IntArray* actionRectMode0 = nullptr;
    IntArray* actionRectMode1 = nullptr;
    IntArray* upRect = nullptr;
    IntArray* starRect = nullptr;
    IntArray* pauseRect = nullptr;
    IntArray* dpadRect = nullptr;
    IntArray* touchCentresScreen1 = nullptr;
    IntArray* touchCentresScreen2 = nullptr;
    IntArray* touchRectsScreen11 = nullptr; // 16
    IntArray* touchRectsScreen6 = nullptr;  // 16
};

struct SoftkeyState {
    int32_t softkeyLeft = -1; // -1 none, else the text id of the label
    int32_t softkeyRight = -1;
    int8_t softkeyFlag = 0;
    int32_t softkeyButtonWidth = 0;
    int32_t softkeyButtonHeight = 0;
};

struct TextState {
    int32_t textWidth = 0;
    int32_t textHeight = 0;
    int32_t textRangeStart = -1; // -1: from 0
    int32_t textRangeEnd = -1;   // -1: to the text's length
    int32_t textCharLimit = -1;  // painting stops before this index; -1 none
    int32_t textSavedPalette = 0;
    ShortArray* textBreakTable = nullptr; // made by the first TextWrap, then reused
};

// The in-game overlays' flags that other screens clear.
struct OverlayState {
    int8_t key17ActionBlocked =
        0; // key 17 does nothing while set; a finished load or a popup answer clears it
    // The ability banner that slides down from the top edge (sprite and sizes from start-up).
    ASprite* bannerSprite = nullptr;
    int32_t bannerHalfWidth = 0;
    int32_t bannerHeight = 0;
    int32_t bannerY = 0; // -bannerHeight hidden, 0 fully down
    int32_t bannerTimer = 0;
};

struct FlowStatics {
    CanvasState canvas;
    StateMachineState machine;
    PopupState popup;
    MenuState menus;
    PointerState pointer;
    TouchTables touch;
    TouchControlsState controls;
    SoftkeyState softkeys;
    TextState text;
    TransitionState transition;
    OverlayState overlays;
    LayoutState layout;
};

FlowStatics& flow();
// Every field back to its start value; the picture size is the running program's.
void FlowStaticsReset();
// Makes the flow's reference fields collector roots. The program calls it before start-up.
void installGameFlow();

} // namespace kelvra
