/*
 * Paints the loading screen at fixed 320 x 240 coordinates and passes its paint, its tip speed and
 * its key-only input to the shared handler LoadingScreenMessage. That handler does the entering,
 * the updating and the leaving, so only the drawing and the numbers differ here. The paint reads
 * the load's progress from the transition state and changes nothing but the tip's scroll state,
 * through LoadingTipDraw.
 */
#include "game/flow/loading/LoadingScreenQvga.h"

#include "game/flow/FlowState.h"
#include "game/flow/QvgaScreens.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/loading/LoadingScreenParts.h"
#include "game/flow/loading/Transition.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/lcdui/Graphics.h"

namespace kelvra {

namespace {

constexpr int32_t kWidth = 320, kHeight = 240;
// The centre is the box's own middle, 10 + 300 / 2 = 160, and must move with the box.
constexpr LoadingTipBox kTipBox{.x = 10, .y = 50, .width = 300, .height = 70, .centreX = 160};
constexpr int32_t kTipPixelsPerSecond = 40;
constexpr int32_t kBarWidth = 175, kBarHeight = 14;
constexpr int32_t kBarX = 61, kBarY = 130, kBarFullX = 70, kBarFullY = 175;
constexpr int32_t kPromptX = 160, kPromptY = 210;
constexpr int32_t kPlainBarX = 72, kPlainBarY = 184, kPlainFillHeight = 11;

void paint() {
    Graphics* g = zrlib().currentGraphics;
    if (!g) return;
    const FlowStatics& f = flow();
    const TransitionState& t = f.transition;
    ASprite* background = f.canvas.layoutBackgroundSprite;
    ASprite* elements = f.canvas.layoutElementSprite;
    g->setClip(0, 0, kWidth, kHeight);
    g->setColor(0x000000);
    g->fillRect(0, 0, kWidth, kHeight);
    // Both sprites must already be loaded by the time this paints; either one missing is enough to
    // choose the plain bar.
    if (!LoadingReleaseKind(t.loadKind) || !background || !elements) {
        LoadingPlainBarDraw(g, kPlainBarX, kPlainBarY, kBarWidth, kBarHeight, kPlainFillHeight);
        return;
    }
    SpriteFrameDraw(background, g, 0, 0, 0, 0, 0, 0);
    LoadingTipDraw(g, kTipBox);
    if (t.loadDone) {
        LoadingPromptDraw(g, kPromptX, kPromptY);
        return;
    }
    SpriteFrameDraw(elements, g, kLoadingBarFrame, kBarX, kBarY, 0, 0, 0);
    // The clip starts at the full bar's own origin, not at the empty bar's. After half the steps
    // it is 175 / 2 = 87 pixels wide.
    g->setClip(kBarFullX, kBarFullY, LoadingBarWidth(kBarWidth), kBarHeight);
    SpriteFrameDraw(elements, g, kLoadingBarFullFrame, kBarFullX, kBarFullY, 0, 0, 0);
    // The clip is opened again so that whatever is drawn after this paint is not cut to the bar.
    g->setClip(0, 0, kWidth, kHeight);
}

} // namespace

void State4LoadingQvga(cGame* game, int32_t message) {
    static constexpr LoadingScreenForm kForm{.restartReloadsTexts = false,
                                             .tipPixelsPerSecond = kTipPixelsPerSecond,
                                             .tapContinues = false,
                                             .paint = paint};
    LoadingScreenMessage(game, message, kForm);
}

void LoadingScreenContinueQvga(int32_t record) {
    LoadingScreenContinueWith(record, false);
}

void LoadingScreenRegisterQvga() {
    StateHandlerRegister(kStateLoading, State4LoadingQvga);
}

} // namespace kelvra
