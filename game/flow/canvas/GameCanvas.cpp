/*
 * Builds the game canvas, passes its callbacks on to the pointer, frame and pause code, and
 * restores a consistent state after an interruption. Construction has two steps: cGameConstruct
 * sets up the library statics, keys, state machine and sound, and GameStartup then adds the
 * off-screen picture and touch tables, which a program without touch skips. The canvas itself
 * holds little; the functions work on the flow, library and sound statics, so these must be set up
 * before the first frame.
 */
#include "game/flow/canvas/GameCanvas.h"

#include "classlib/lcdui/Display.h"
#include "game/GameValues.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/GameStatesQvga.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/touch/Pointer.h"
#include "game/flow/touch/TouchControls.h"
#include "gamelib/core/GameKeys.h"
#include "gamelib/sound/GameSound.h"
#include "runtime/lcdui/Image.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {

namespace {

// Layout screens of the main menu's page strip during which a resume leaves the music alone.
bool menuPageKeepsSound() {
    const MenuState& menus = flow().menus;
    IntArray* screens = menus.menuPageScreens;
    // Without a page table, or with a page outside it, the answer is false, and the resume treats
    // the menu like an ordinary page.
    if (!screens || menus.menuPage < 0 || menus.menuPage >= screens->length()) return false;
    const int32_t screen = (*screens)[menus.menuPage];
    return screen == 3 || screen == 4 || screen == 9 || screen == 10;
}

// The list of the pause menu among the remembered list selections.
constexpr int32_t kPauseMenuList = 4;

} // namespace

GameCanvasServices& gameCanvasServices() {
    // Created on the first call and shared from then on; it is returned by reference, so an entry
    // that a caller replaces stays replaced.
    static GameCanvasServices services;
    return services;
}

void* cGame::getInterface(int32_t interfaceClassId) {
    const ClassTable& table = classTable();
    // Both interfaces are answered with the address of the Object base; any other id goes up to
    // ZRLib.
    if (interfaceClassId == table.idOf(Cls::IDefines) || interfaceClassId == table.idOf(Cls::IMenus))
        return static_cast<Object*>(this);
    return ZRLib::getInterface(interfaceClassId);
}

void cGame::pointerPressed(int32_t x, int32_t y) {
    PointerPressed(x, y);
}
void cGame::pointerReleased(int32_t x, int32_t y) {
    PointerReleased(x, y);
}
void cGame::pointerDragged(int32_t x, int32_t y) {
    PointerDragged(x, y);
}

void cGame::update(Graphics*) {
    FrameUpdate(this);
}

void cGame::pause() {
    cGamePause(flow().machine.currentState);
}

void cGame::resume() {
    GameResume(this);
}

void cGameInit(cGame* game, javax_microedition_midlet_MIDlet* midlet,
               javax_microedition_lcdui_Display* display) {
    // This path returns early because its own start-up calls cGameConstruct itself; going on would
    // construct the canvas twice.
    if (gameValues().gameStates.startupWithoutTouch) {
        cGameInitQvga(game, midlet, display);
        return;
    }
    cGameConstruct(game, midlet, display);
    GameStartup();
}

void cGameConstruct(cGame* game, javax_microedition_midlet_MIDlet* midlet,
                    javax_microedition_lcdui_Display* display) {
    FlowStatics& f = flow();
    ZRLibStatics& lib = zrlib();
    game->languageIndex = 0;

    // The game library's construction.
    lib.loopState = -1;
    lib.midlet = midlet;
    lib.display = display;
    if (display) display->setCurrent(game);
    KeyMapInit();
    // One reading serves all three clocks, so they start out equal.
    const int64_t now = zrlibNow();
    lib.frameTime = now;
    lib.lastFrameTick = now;
    game->frameStartTick = now;

    f.canvas.gameInstance = game;

    // Every digit d becomes game key d + 6; the library maps some digits to directions.
    static constexpr int32_t kDigitKeys[][2] = {{'2', 8}, {'4', 10}, {'6', 12}, {'8', 14}, {'5', 11}};
    for (const auto& [code, key] : kDigitKeys)
        KeyMapPut(0, code, key);

    StateMachineReset();
    // Set after the reset, so that the boot state is what remains for the first frame.
    f.machine.currentState = kStateBoot;

    SoundSystemInit();
}

void GameStartup() {
    FlowStatics& f = flow();
    // The picture takes the screen size from the flow statics, so width and height must be known
    // before this runs. If it cannot be made, the graphics pointer becomes null too.
    f.canvas.offscreenImage = Image::createImage(f.canvas.screenWidth, f.canvas.screenHeight);
    f.canvas.offscreenGraphics = f.canvas.offscreenImage ? f.canvas.offscreenImage->getGraphics() : nullptr;

    PointerReleaseConsume();

    TouchTables& t = f.touch;
    t.touchRectsScreen1 = newIntArray(44);
    t.touchRectsScreen2 = newIntArray(12);
    t.touchRectsSoftkeys = newIntArray(8);
    t.touchRectsScreen4 = newIntArray(12);
    // Goes through the addresses of the fields, so each one gets its own array of four ints rather
    // than sharing one.
    for (IntArray** rect : {&t.actionRect, &t.actionRectMode0, &t.actionRectMode1, &t.upRect, &t.starRect,
                            &t.pauseRect, &t.dpadRect, &t.touchCentresScreen1, &t.touchCentresScreen2})
        *rect = newIntArray(4);
    t.touchRectsScreen11 = newIntArray(16);
    t.touchRectsScreen6 = newIntArray(16);

    StartupSpritesLoad();
}

void GameResume(cGame* game) {
    FlowStatics& f = flow();
    // 1. The frame clocks restart and the canvas is shown again.
    game->FrameClockResume();

    // 2. The menu music comes back where it was playing.
    GameSoundStatics& sound = gameSound();
    if (sound.gameSoundResumePending) {
        const int32_t state = f.machine.currentState;
        // In any other state, or on a menu page that keeps its sound, the pending flag stays set,
        // so a later resume in the title or menu can still bring the music back.
        if (state == kStateTitle || (state == kStateMainMenu && !menuPageKeepsSound())) {
            if (sound.gameSoundEnabled) {
                GameSoundStopAll();
                GameSoundPlay(kGameSoundMenuMusic);
            }
            // Cleared even when sound is off, so the request does not linger and start music on a
            // later resume.
            sound.gameSoundResumePending = false;
        }
    }

    // 3. No touch or key carries over the interruption.
    PointerResetAll();

    // 4. The pause menu reopens on its first entry; kelvra_qvga's layout pause menu is painted again.
    if (f.machine.currentState == kStatePause && gameValues().menuLayout.layoutPausePages) {
        f.machine.repaintFlag = 1;
    } else if (f.machine.currentState == kStatePause) {
        IntArray* selections = f.menus.menuListSelections;
        // The selection is entry 4, so the array needs at least five elements. The current
        // selection below is reset separately, even when the array is missing.
        if (selections && selections->length() > kPauseMenuList) (*selections)[kPauseMenuList] = 0;
        f.menus.menuSelection = 0;
    }
}

void SoftkeysSet(int32_t right, int32_t left, int32_t flag) {
    // Turns the two ids that mean no softkey into -1: SoftkeysSet(8, 5, 2) stores right -1, left 5
    // and flag 1.
    auto none = [](int32_t id) { return id == 0 || id == 8 ? -1 : id; };
    SoftkeyState& s = flow().softkeys;
    s.softkeyRight = none(right);
    s.softkeyLeft = none(left);
    s.softkeyFlag = flag != 0 ? 1 : 0;
}

void FontSlotClear(int32_t n) {
    ObjectArray* slots = flow().canvas.fontSlots;
    // A missing table or an index out of range is ignored, so callers need not check that the
    // slots exist.
    if (slots && n >= 0 && n < slots->length()) (*slots)[n] = nullptr;
}

} // namespace kelvra
