// A test build of the whole program running the game's MIDlet, with a stand-in for state 1 that shows
// what reaches the game: each update logs the library's frame number, the first key pressed (-1 none)
// and the pointer positions in picture coordinates; each paint fills the picture and marks the press
// (white) and drag (yellow) positions with 9 x 9 squares, so a dump shows where a tap landed.
// usage: kelvra_game_probe [qvga]   (default: kelvra_vga with the picture turned)
#include <cstring>

#include "game/flow/FlowState.h"
#include "game/flow/GameServices.h"
#include "game/flow/canvas/StateMachine.h"
#include "gamelib/core/ZRLib.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/platform/Debug.h"

namespace {

using namespace kelvra;

void mark(Graphics* g, int32_t x, int32_t y, int32_t rgb) {
    if (x == kPointerNone) return;
    g->setColor(rgb);
    g->fillRect(x - 4, y - 4, 9, 9);
}

void probeState(cGame*, int32_t message) {
    const PointerState& p = flow().pointer;
    if (message == kMsgUpdate) {
        DebugPrintf("probe frame %d key %d press %d,%d drag %d,%d release %d,%d\n", zrlib().frameCount,
                    ZRLib::getFirstKeyPressed(), p.pointerPressX.load(), p.pointerPressY.load(),
                    p.pointerDragX.load(), p.pointerDragY.load(), p.pointerReleaseX.load(),
                    p.pointerReleaseY.load());
    } else if (message == kMsgPaint) {
        Graphics* g = zrlib().currentGraphics;
        if (!g) return;
        const CanvasState& c = flow().canvas;
        g->setColor(0x203040);
        g->fillRect(0, 0, c.screenWidth, c.screenHeight);
        // The picture's top-left corner, so a dump shows which way it was turned.
        g->setColor(0xFF0000);
        g->fillRect(0, 0, 16, 16);
        mark(g, p.pointerDragX.load(), p.pointerDragY.load(), 0xFFFF00);
        mark(g, p.pointerPressX.load(), p.pointerPressY.load(), 0xFFFFFF);
    }
}

} // namespace

int main(int argc, char** argv) {
    const bool qvga = argc > 1 && std::strcmp(argv[1], "qvga") == 0;
    static Variant turnedVga = vgaVariant();
    turnedVga.pictureTurned = true;
    StateHandlerRegister(kStateBoot, probeState);
    return runProgram(qvga ? qvgaVariant() : turnedVga, gameMidletServices());
}
