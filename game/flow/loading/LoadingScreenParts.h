#pragma once
// The pieces both programs' loading screens (state 4) are built from: the enter, the tip's scroll and
// box, the update that runs the load and waits for the continue keys, the bar's width and the plain bar,
// and the blinking prompt. Each program places them with its own sizes.
#include <cstdint>

namespace kelvra {

class cGame;
class javax_microedition_lcdui_Graphics;

// The interface sprite's frames of the sprite bar: the empty bar and the full one, shown clipped.
inline constexpr int32_t kLoadingBarFrame = 57, kLoadingBarFullFrame = 58;

// The release kinds (4 and 6) show the tip screen and wait for a key at the end.
bool LoadingReleaseKind(int32_t kind);
// The bar's width for the load's progress: step x full / count, never more than full.
int32_t LoadingBarWidth(int32_t full);
// Softkeys none, game sounds stopped, the load started (for a restart, after the texts are reloaded when
// `restartReloadsTexts`), the title picture dropped and a tip picked.
void LoadingScreenEnter(bool restartReloadsTexts);
// The tip rises at this speed once it has waited 2 s after it was found taller than its box.
void LoadingTipScroll(int32_t pixelsPerSecond);
// A step of the load; once it is done, a release kind waits for key 5 or 11 (or, when `tapContinues`, a
// tap), then ends the transition and starts the menu music (not when the transition goes on into a
// level's load); the other kinds end it at once.
void LoadingScreenUpdate(cGame* game, int32_t tipPixelsPerSecond, bool tapContinues);
// The tip wrapped to the box's width and painted inside it, centred at centreX from the box's top plus the
// scroll; a tip taller than the box starts its scroll, and once wholly out at the top it comes back
// from the box's height.
struct LoadingTipBox {
    int32_t x, y, width, height;
    int32_t centreX;
};
void LoadingTipDraw(javax_microedition_lcdui_Graphics* g, const LoadingTipBox& box);
// The done prompt (text 24, font 2, centred at (x, y)) in the first 5 of every 10 frames.
void LoadingPromptDraw(javax_microedition_lcdui_Graphics* g, int32_t x, int32_t y);
// The plain bar: a white outline, and inside it a fill 3 pixels narrower than the progress, which
// draws nothing until that width reaches 1.
void LoadingPlainBarDraw(javax_microedition_lcdui_Graphics* g, int32_t x, int32_t y, int32_t width,
                         int32_t height, int32_t fillHeight);
// The state-4 handler for a program's form of the screen: enter, update, its paint, and a leave that
// leaves no kind to run.
struct LoadingScreenForm {
    bool restartReloadsTexts;
    int32_t tipPixelsPerSecond;
    bool tapContinues;
    void (*paint)();
};
void LoadingScreenMessage(cGame* game, int32_t message, const LoadingScreenForm& form);
// LoadingScreenContinue's body; a tap continues only when `tapContinues`.
void LoadingScreenContinueWith(int32_t record, bool tapContinues);

} // namespace kelvra
