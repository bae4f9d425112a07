// kelvra_qvga's splash (state 2): four seconds a page, laid out for 320 x 240, and the start-up load
// after 12 seconds.
#include "game/flow/boot/Boot.h"
#include "game/flow/canvas/GameStatesQvga.h"

namespace kelvra {

namespace {

// Font 1 keeps palettes 0, 4 and 6 cached: the splash texts' and the body text's.
constexpr int32_t kFont1PaletteMask = 0x51;
// The last millisecond of the splash: the game goes on in the first frame past it.
constexpr int32_t kSplashEndMs = 12000;
constexpr int32_t kAnchorCentre = 3, kAnchorBottomCentre = 0x21;

constexpr SplashLayout kSplashLayout{
    .logoUntil = 4000,
    .firstPageUntil = 8000,
    .first = {.imageX = 160,
              .imageY = 90,
              .text = 161,
              .palette = 6,
              .wrapWidth = 288,
              .textX = 160,
              .textY = 190,
              .anchor = kAnchorCentre},
    .second = {.imageX = 160,
               .imageY = 120,
               .text = 204,
               .palette = 4,
               .wrapWidth = 320,
               .textX = 160,
               .textY = 230,
               .anchor = kAnchorBottomCentre},
};

} // namespace

void State2SplashQvga(cGame* game, int32_t message) {
    SplashStateRun(game, message,
                   SplashProgram{.font1PaletteMask = kFont1PaletteMask,
                                 .lastMs = kSplashEndMs,
                                 .transitionEnd = TransitionEndQvga,
                                 .layout = [] { return kSplashLayout; }});
}

} // namespace kelvra
