// The frame: touch keys first, then one frame of the game drawn into the off-screen picture, the touch
// buttons over it, and the picture copied to the screen.
#include "game/flow/FlowState.h"
#include "game/flow/canvas/GameCanvas.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/touch/TouchControls.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "runtime/platform/Variant.h"

namespace kelvra {

namespace {

// The picture is copied in 8 x 8 tiles.
constexpr int32_t kTiles = 8;
constexpr int32_t kTransformTurnClockwise = 5;
constexpr int32_t kAnchorTopLeft = 0;

// Picture (x, y) lands at screen (H - 1 - y, x): each tile is turned by the region copy and placed where
// its turned corner falls.
void copyTurned(Graphics* g, Image* picture, int32_t w, int32_t h) {
    const int32_t tileW = w / kTiles, tileH = h / kTiles;
    for (int32_t i = 0; i < kTiles; ++i)
        for (int32_t j = 0; j < kTiles; ++j)
            g->drawRegion(picture, i * tileW, j * tileH, tileW, tileH, kTransformTurnClockwise,
                          (kTiles - 1 - j) * tileH, i * tileW, kAnchorTopLeft);
}

bool touchControlsState(int32_t state) {
    return state == kStatePlay || state == kStatePlay2 || state == kStateLevelEnd;
}

} // namespace

void cGame::paint(Graphics* g) {
    if (zrlib().paused.load()) return;
    CanvasState& canvas = flow().canvas;
    sizeChanged(canvas.screenWidth, canvas.screenHeight);

    if (!SoftkeyTouchCheck() && touchControlsState(flow().machine.currentState)) PlayTouchControls();

    // A program started without the off-screen picture paints the frame straight onto the screen.
    if (!canvas.offscreenImage) {
        ZRLib::paint(g);
        return;
    }
    ZRLib::paint(canvas.offscreenGraphics);
    TouchButtonsDraw(canvas.offscreenGraphics);

    if (!g) return;
    if (currentVariant().pictureTurned)
        copyTurned(g, canvas.offscreenImage, canvas.screenWidth, canvas.screenHeight);
    else
        g->drawImage(canvas.offscreenImage, 0, 0, kAnchorTopLeft);
}

} // namespace kelvra
