// Stand-in for the touch controls until they land.
#include "game/flow/touch/TouchControls.h"

namespace kelvra {

bool SoftkeyTouchCheck() {
    return false;
}
void PlayTouchControls() {}
void TouchButtonsDraw(javax_microedition_lcdui_Graphics*) {}
void StartupSpritesLoad() {}

} // namespace kelvra
