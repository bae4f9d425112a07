/*
 * Keeps the stylus as three positions in flow().pointer, the last press, drag and release, each a
 * pair of atomics holding kPointerNone when there is none. A press also starts a drag and drops an
 * old release; a release drops press and drag. A release then stays until the game thread consumes
 * it, resets the pointer or a new press replaces it. The rectangle tests only read these
 * positions, while VirtualKeyPress carries touch controls into the live and frame key states.
 */
#include "game/flow/touch/Pointer.h"

#include <atomic>

#include "game/flow/FlowState.h"
#include "game/flow/canvas/StateMachine.h"
#include "gamelib/core/JavaInt.h"
#include "gamelib/core/ZRLib.h"
#include "runtime/platform/Variant.h"

namespace kelvra {

namespace {

struct Point {
    int32_t x, y;
};

// The height used is that of the game picture: with the turn and screenHeight 480, screen (10, 50)
// becomes game (50, 469).
Point toGame(int32_t x, int32_t y) {
    if (!currentVariant().pictureTurned) return {x, y};
    return {y, flow().canvas.screenHeight - 1 - x};
}

void set(std::atomic<int32_t>& px, std::atomic<int32_t>& py, Point p) {
    px.store(p.x);
    py.store(p.y);
}

void clear(std::atomic<int32_t>& px, std::atomic<int32_t>& py) {
    set(px, py, {kPointerNone, kPointerNone});
}

bool inside(const std::atomic<int32_t>& px, const std::atomic<int32_t>& py, int32_t x1, int32_t y1,
            int32_t x2, int32_t y2) {
    const int32_t x = px.load(), y = py.load();
    return x1 < x && x < x2 && y1 < y && y < y2;
}

bool isSet(const std::atomic<int32_t>& px, const std::atomic<int32_t>& py) {
    return px.load() != kPointerNone || py.load() != kPointerNone;
}

bool inPlay() {
    const int32_t state = flow().machine.currentState;
    return state == kStatePlay || state == kStatePlay2;
}

} // namespace

void PointerPressed(int32_t x, int32_t y) {
    PointerState& p = flow().pointer;
    const Point at = toGame(x, y);
    set(p.pointerPressX, p.pointerPressY, at);
    set(p.pointerDragX, p.pointerDragY, at);
    clear(p.pointerReleaseX, p.pointerReleaseY);
}

void PointerDragged(int32_t x, int32_t y) {
    PointerState& p = flow().pointer;
    set(p.pointerDragX, p.pointerDragY, toGame(x, y));
}

void PointerReleased(int32_t x, int32_t y) {
    PointerState& p = flow().pointer;
    set(p.pointerReleaseX, p.pointerReleaseY, toGame(x, y));
    // The release is stored before press and drag go, so a reader in between still finds a
    // position.
    clear(p.pointerPressX, p.pointerPressY);
    clear(p.pointerDragX, p.pointerDragY);
}

bool PointerPressedIn(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    PointerState& p = flow().pointer;
    return inside(p.pointerPressX, p.pointerPressY, x1, y1, x2, y2);
}
bool PointerReleasedIn(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    PointerState& p = flow().pointer;
    return inside(p.pointerReleaseX, p.pointerReleaseY, x1, y1, x2, y2);
}
bool PointerDraggedIn(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    PointerState& p = flow().pointer;
    return inside(p.pointerDragX, p.pointerDragY, x1, y1, x2, y2);
}
// Both edges are excluded: x = 10 with w = 20 accepts 11 to 29.
bool PointerPressedInRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    return PointerPressedIn(x, y, jint::add(x, w), jint::add(y, h));
}
bool PointerReleasedInRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    return PointerReleasedIn(x, y, jint::add(x, w), jint::add(y, h));
}
bool PointerDraggedInRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    return PointerDraggedIn(x, y, jint::add(x, w), jint::add(y, h));
}

bool PointerIsPressed() {
    PointerState& p = flow().pointer;
    return isSet(p.pointerPressX, p.pointerPressY);
}
bool PointerIsReleased() {
    PointerState& p = flow().pointer;
    return isSet(p.pointerReleaseX, p.pointerReleaseY);
}
bool PointerIsDragging() {
    return flow().pointer.pointerDragX.load() != kPointerNone;
}

void PointerReleaseConsume() {
    PointerState& p = flow().pointer;
    // Tested before the release is cleared below. Without a release the drag and the keys stay, so
    // a held control goes on, and just the press is forgotten.
    if (PointerIsReleased()) {
        clear(p.pointerDragX, p.pointerDragY);
        ZRLib::resetKeys();
    }
    clear(p.pointerPressX, p.pointerPressY);
    clear(p.pointerReleaseX, p.pointerReleaseY);
}

void PointerResetAll() {
    PointerState& p = flow().pointer;
    clear(p.pointerDragX, p.pointerDragY);
    ZRLib::resetKeys();
    p.touchKey = -1;
    clear(p.pointerPressX, p.pointerPressY);
    clear(p.pointerReleaseX, p.pointerReleaseY);
}

void VirtualKeyPress(int32_t key, int32_t action) {
    if (key < 0 || key >= kGameKeyCount) return;
    ZRLibStatics& lib = zrlib();
    if (!lib.liveKeys || !lib.frameKeys) return;
    // The live state is shared with the GUI thread's key handlers.
    std::atomic_ref<int8_t> live((*lib.liveKeys)[key]);
    std::atomic_ref<int8_t> frame((*lib.frameKeys)[key]);
    PointerState& p = flow().pointer;
    if (action == kVirtualPress) {
        // Compare-and-swap, as the key handlers change live states: a key the GUI thread holds stays.
        int8_t current = live.load();
        int8_t next = 0;
        do {
            // A held key keeps its count, and touchKey is left alone too. Otherwise -1 and 0 both
            // lead to 1; when the swap fails, current is reloaded and tested again.
            if (current >= 1) return;
            next = current < 0 ? 0 : current;
            if (next < kKeyHeldMax) ++next;
        } while (!live.compare_exchange_weak(current, next));
        if (next > 0) frame.store(next);
        if (!flow().popup.popupUp && inPlay()) {
            p.touchKey = key;
            p.touchKeyReleased = 0;
        }
    } else if (action == kVirtualRelease) {
        // -1 is written whatever the state was, and the next press counts from 0 again.
        live.store(-1);
        frame.store(-1);
        // touchKey keeps the key; the flag alone stops it being painted lit.
        if (inPlay()) p.touchKeyReleased = 1;
    }
}

} // namespace kelvra
