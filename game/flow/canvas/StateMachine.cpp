/*
 * Drives a frame of the current state through three steps: the enter message, the update and paint
 * around a popup, then the pending switch, followed by the cheat input and the sound step.
 * Handlers are reached through StateDispatch, and what one frame leaves for the next sits in
 * flow().machine. The three steps test for a pending exception after each message, and a false
 * answer ends the frame. With qvgaFlow set, requests and the frame go to that program's own
 * functions, which build on the same three steps.
 */
#include "game/flow/canvas/StateMachine.h"

#include <array>
#include <bitset>

#include "game/GameValues.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/StateMachineQvga.h"
#include "game/flow/menus/SoftkeyBar.h"
#include "game/flow/popup/Popup.h"
#include "game/levels/progress/HiddenSequences.h"
#include "gamelib/core/JavaInt.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sound/SoundChannels.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {

namespace {

struct Handlers {
    // Indexed by the state number itself, so slot 0 stays empty.
    std::array<StateHandler, kStateCount> byState;
    // States without a handler that have already been reported.
    std::bitset<kStateCount + 1> reported;
};

Handlers& handlers() {
    static Handlers h;
    return h;
}

bool validState(int32_t state) {
    return state >= 1 && state < kStateCount;
}

} // namespace

void StateHandlerRegister(int32_t state, StateHandler handler) {
    if (!validState(state)) return;
    handlers().byState[static_cast<size_t>(state)] = std::move(handler);
}

void StateHandlersClear() {
    // Replacing the whole struct also forgets the reports, so a state left without a handler is
    // logged again.
    handlers() = Handlers{};
}

void StateRequest(int32_t state) {
    // StateRequestQvga ends in StateRequestStore; calling StateRequest from there would come back
    // here without end.
    if (gameValues().flowForks.qvgaFlow) {
        StateRequestQvga(state);
        return;
    }
    StateRequestStore(state);
}

void StateRequestStore(int32_t state) {
    StateMachineState& m = flow().machine;
    // A second request before the switch overwrites the first, so the last one wins.
    m.pendingState = state;
    m.stateSwitchRequested = 1;
}

void StateMachineReset() {
    StateMachineState& m = flow().machine;
    m.previousState = -1;
    m.pendingState = -1;
    m.stateSwitchRequested = 0;
    m.stateFrames = 0;
    m.stateTime = 0;
    // The next StateEnterStep sends the enter message to whatever currentState holds by then.
    m.stateJustEntered = 1;
}

void StateDispatch(cGame* game, int32_t message) {
    const int32_t state = flow().machine.currentState;
    Handlers& h = handlers();
    if (validState(state) && h.byState[static_cast<size_t>(state)]) {
        // A copy: the handler may register another handler for its own state.
        const StateHandler handler = h.byState[static_cast<size_t>(state)];
        handler(game, message);
        exceptionPending(0);
        return;
    }
    const size_t slot = validState(state) ? static_cast<size_t>(state) : kStateCount;
    if (!h.reported[slot]) {
        h.reported[slot] = true;
        DebugPrintf("State %d has no handler: its messages do nothing\n", state);
    }
}

bool FrameUpdate(cGame* game) {
    ZRLibStatics& lib = zrlib();
    // The cap is written back to the library's field, so later readers see it too: a 200 ms frame
    // adds 80 to stateTime.
    if (lib.frameDelta > kMaxFrameTime) lib.frameDelta = kMaxFrameTime;
    StateMachineStep(game);
    return pendingException() != nullptr;
}

bool StateEnterStep(cGame* game) {
    StateMachineState& m = flow().machine;
    if (!m.stateJustEntered) return true;
    // Lowered before the handler runs, so an enter that ends in an exception is not sent a second
    // time.
    m.stateJustEntered = 0;
    m.stateFrames = 0;
    m.stateTime = 0;
    StateDispatch(game, kMsgEnter);
    return pendingException() == nullptr;
}

bool StateSwitchStep(cGame* game) {
    FlowStatics& f = flow();
    StateMachineState& m = f.machine;
    // The target is read after the leave, so a request made there replaces it.
    if (m.stateSwitchRequested) {
        StateDispatch(game, kMsgLeave);
        // The request is still raised here and currentState unchanged, so a later step would send
        // the leave message again.
        if (pendingException()) return false;
        m.stateSwitchRequested = 0;
        // Leaving pause (10) after the results are done records level end (23) as the previous
        // state.
        m.previousState =
            m.currentState == kStatePause && f.menus.resultsDone ? kStateLevelEnd : m.currentState;
        m.stateJustEntered = 1;
        m.currentState = m.pendingState;
        m.pendingState = -1;
    }
    // On a switch frame these still count, but the new state's enter step clears both before its
    // first update.
    m.stateFrames = jint::add(m.stateFrames, 1);
    m.stateTime = jint::add(m.stateTime, zrlib().frameDelta);
    return true;
}

bool StateUpdatePaintStep(cGame* game, const PopupPaintRule& rule) {
    FlowStatics& f = flow();
    StateMachineState& m = f.machine;
    PopupState& popup = f.popup;
    Graphics* g = zrlib().currentGraphics;
    auto dispatch = [&](int32_t message) {
        StateDispatch(game, message);
        return pendingException() == nullptr;
    };
    if (popup.popupUp) {
        PopupKeys();
        if (pendingException()) return false;
        if (m.repaintFlag || (rule.messageRepaints && !popup.popupQuestion)) {
            if (!dispatch(kMsgPaint)) return false;
            // Lowered after the paint, so a request the paint handler makes itself is dropped with
            // it.
            m.repaintFlag = 0;
            if (popup.popupUp) {
                PopupDraw(g);
                rule.softkeys(g);
            }
        }
        // The frame that closes a popup ends with this update; the state is painted normally again
        // from the next frame.
        if (!popup.popupUp) {
            // The state reads the answer without the key that closed the popup.
            ZRLib::resetKeys();
            if (!dispatch(kMsgUpdate)) return false;
        }
    } else {
        if (!dispatch(kMsgUpdate)) return false;
        // An update that raised a popup gets no paint, and the popup branch takes over in the next
        // frame.
        if (!popup.popupUp) {
            if (!dispatch(kMsgPaint)) return false;
            SoftkeyBarDraw(g);
        }
    }
    return true;
}

void StateMachineStep(cGame* game) {
    if (gameValues().flowForks.qvgaFlow) {
        StateMachineStepQvga(game);
        return;
    }
    // Over a popup, a message repaints the state below every frame, and only the softkey question
    // shows the bar.
    static constexpr PopupPaintRule kRule{.messageRepaints = true, .softkeys = [](Graphics* g) {
                                              if (flow().popup.popupTextId == kPopupSoftkeyQuestion)
                                                  SoftkeyBarDrawChecked(g);
                                          }};
    if (!StateEnterStep(game)) return;
    if (!StateUpdatePaintStep(game, kRule)) return;
    if (!StateSwitchStep(game)) return;
    CheatCodeKeys();
    CheatTouchCorners();
    SoundQueueFrameStep();
}

} // namespace kelvra
