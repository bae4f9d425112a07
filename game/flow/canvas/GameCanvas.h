#pragma once
// cGame, the game canvas: the game library's canvas with the game's pointer slots, its frame (the
// picture drawn off screen by the state machine, then copied to the screen) and its pause and resume.
// Game variables live in the flow statics (FlowState.h); the canvas carries only the language index.
#include <cstdint>

#include "gamelib/core/ZRLib.h"

namespace kelvra {

class javax_microedition_lcdui_Display;
class javax_microedition_midlet_MIDlet;

class cGame : public ZRLib {
  public:
    cGame() : ZRLib(Cls::cGame) {}

    // IDefines, IMenus and Runnable.
    void* getInterface(int32_t interfaceClassId) override;

    void pointerPressed(int32_t x, int32_t y) override;
    void pointerReleased(int32_t x, int32_t y) override;
    void pointerDragged(int32_t x, int32_t y) override;
    // The frame (Presentation.cpp).
    void paint(Graphics* g) override;
    // FrameUpdate, cGamePause and GameResume.
    void update(Graphics* g) override;
    void pause() override;
    void resume() override;

    // The UI language: picks the language text pack, kept in the save record.
    int32_t languageIndex = 0;
};

// The constructor body: cGameConstruct, then GameStartup; the program's own start-up where it has no
// touch layer (GameValues::gameStates).
void cGameInit(cGame* game, javax_microedition_midlet_MIDlet* midlet,
               javax_microedition_lcdui_Display* display);
// What every program's constructor does: the library's construction, the digit keys, the state machine
// in state 1 and the sound system.
void cGameConstruct(cGame* game, javax_microedition_midlet_MIDlet* midlet,
                    javax_microedition_lcdui_Display* display);
// The off-screen picture, the pointer cleared, the touch tables made, the start-up sprites.
void GameStartup();
// Slot 19: restarts the frame clocks when paused, restarts the menu music when a sound was remembered
// in the title or main menu, clears pointer and keys, and reopens the pause menu on its first entry.
void GameResume(cGame* game);
// softkeyRight = right, softkeyLeft = left (0 and 8 mean none), the softkey flag = flag != 0.
void SoftkeysSet(int32_t right, int32_t left, int32_t flag);
// Font slot n becomes empty.
void FontSlotClear(int32_t n);

// What the canvas needs from around it; tests replace entries, null entries use the defaults.
struct GameCanvasServices {
    // Starts the game library and its run loop (default GameLibraryInit).
    void (*libraryInit)(ZRLib* canvas) = nullptr;
};
GameCanvasServices& gameCanvasServices();

} // namespace kelvra
