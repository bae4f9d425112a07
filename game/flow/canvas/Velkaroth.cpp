/*
 * The pointer flow().canvas.midletGame decides what the life cycle calls do: while it is null,
 * startApp builds a canvas and the other two return at once. MidletGameClear puts it back to null,
 * after which the next startApp builds a new one.
 */
#include "game/flow/canvas/Velkaroth.h"

#include "classlib/lcdui/Display.h"
#include "classlib/vm/StaticClass.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/GameCanvas.h"
#include "gamelib/sound/GameSound.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"

namespace kelvra {

Velkaroth::Velkaroth() : javax_microedition_midlet_MIDlet(Cls::Velkaroth) {
    void* const fields[] = {&properties};
    registerReferenceFields(this, fields, 1);
}

Velkaroth* Velkaroth::create() {
    Velkaroth* midlet = newObject<Velkaroth>();
    if (midlet) midlet->init();
    return midlet;
}

void Velkaroth::startApp() {
    CanvasState& canvas = flow().canvas;
    if (!canvas.midletGame) {
        cGame* game = newObject<cGame>();
        // A failed allocation leaves midletGame null, so a later startApp tries again.
        if (!game) return;
        javax_microedition_lcdui_Display* display = javax_microedition_lcdui_Display::getDisplay(this);
        cGameInit(game, this, display);
        // Set before the library starts, so code run from there already finds the canvas.
        canvas.midletGame = game;
        auto libraryInit = gameCanvasServices().libraryInit;
        (libraryInit ? libraryInit : &GameLibraryInit)(game);
    }
    canvas.midletGame->resume();
}

void Velkaroth::pauseApp() {
    if (cGame* game = flow().canvas.midletGame) game->pause();
}

void Velkaroth::destroyApp(int32_t) {
    if (!flow().canvas.midletGame) return;
    // Lifted first, since the stop that follows depends on the mute.
    gameSound().gameSoundMuted = false;
    GameSoundStopAllUnlessMuted();
    zrlib().loopState = -1;
}

Object* createGameMidlet() {
    return Velkaroth::create();
}

javax_microedition_midlet_MIDlet* MidletInstanceGet() {
    return getStaticClass().midlet.midletInstance;
}

void MidletGameClear() {
    flow().canvas.midletGame = nullptr;
}

} // namespace kelvra
