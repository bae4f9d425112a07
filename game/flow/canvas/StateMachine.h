#pragma once
// The game-state machine: every screen and mode is a numbered state whose handler receives 0 enter,
// 1 update, 2 paint and 3 leave. It runs once a frame inside the canvas's paint, on the game thread; a
// state asks for a switch with StateRequest and the switch happens at the end of the frame, so a new
// state is entered (and first painted) in the next one.
//
// Screen modules register their handlers by state number; the machine knows no screen. A state without
// a handler receives nothing (the first message to it is logged once).
#include <cstdint>
#include <functional>

namespace kelvra {

class cGame;
class javax_microedition_lcdui_Graphics;

inline constexpr int32_t kMsgEnter = 0, kMsgUpdate = 1, kMsgPaint = 2, kMsgLeave = 3;
// No frame advances the game by more than this.
inline constexpr int32_t kMaxFrameTime = 80;
// States 1..26 may have handlers.
inline constexpr int32_t kStateCount = 27;

// Game states the flow itself names.
inline constexpr int32_t kStateBoot = 1, kStateTitle = 3, kStateMainMenu = 6, kStatePause = 10,
                         kStatePlay = 19, kStatePlay2 = 21, kStateLevelEnd = 23;

using StateHandler = std::function<void(cGame* game, int32_t message)>;

// Installs (or, with an empty handler, removes) the handler of a state; other numbers are ignored.
void StateHandlerRegister(int32_t state, StateHandler handler);
void StateHandlersClear();

void StateRequest(int32_t state);
// The pending state stored and the switch flag raised, with no program's additions.
void StateRequestStore(int32_t state);
// Previous and pending state -1, no switch requested, just entered, counters 0 (the current state is
// left to the caller).
void StateMachineReset();
// The library's per-frame update: caps the frame time at 80 ms and runs one step; true when an
// exception is pending afterwards.
bool FrameUpdate(cGame* game);
void StateDispatch(cGame* game, int32_t message);
void StateMachineStep(cGame* game);
// The parts of the step both programs share: the enter message after a switch (counters cleared first),
// and the pending switch (leave message, then the states moved on) with the counters of the frame. Each
// answers false when an exception is pending, and the step then ends.
bool StateEnterStep(cGame* game);
bool StateSwitchStep(cGame* game);
// The update and paint of a frame: while a popup is up, its keys in place of the update, and the state
// painted with the popup over it when repaintFlag asks (and every frame under a message when
// `messageRepaints`), then `softkeys` over the popup; the update once it closes, without the key that
// closed it. Without a popup, the update, then the paint and the softkey bar unless one came up.
struct PopupPaintRule {
    bool messageRepaints;
    void (*softkeys)(javax_microedition_lcdui_Graphics* g);
};
bool StateUpdatePaintStep(cGame* game, const PopupPaintRule& rule);

} // namespace kelvra
