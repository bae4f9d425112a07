/*
 * Forwards requests to the canvas host and the vibrator; a Display holds no state of its own, so
 * one instance serves as well as another.
 */
#include "classlib/lcdui/Display.h"

#include "runtime/lcdui/Canvas.h"
#include "runtime/platform/Vibrator.h"
#include "runtime/vm/Allocation.h"

namespace kelvra {

javax_microedition_lcdui_Display*
javax_microedition_lcdui_Display::getDisplay(javax_microedition_midlet_MIDlet*) {
    return newObject<javax_microedition_lcdui_Display>();
}

void javax_microedition_lcdui_Display::setCurrent(javax_microedition_lcdui_Displayable* displayable) {
    // With no host hook installed, the request is dropped silently.
    if (canvasHost().setCurrent) canvasHost().setCurrent(displayable);
}

bool javax_microedition_lcdui_Display::vibrate(int32_t duration) {
    return vibrateDevice(duration);
}

} // namespace kelvra
