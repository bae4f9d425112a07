#pragma once
// javax.microedition.lcdui.Display: a bare object through which the MIDlet makes its canvas current.
// Every getDisplay gives a new one; they all reach the same Application (runtime/lcdui/Canvas.h).
#include "runtime/vm/Object.h"

namespace kelvra {

class javax_microedition_lcdui_Displayable;
class javax_microedition_midlet_MIDlet;

class javax_microedition_lcdui_Display : public Object {
  public:
    javax_microedition_lcdui_Display() : Object(Cls::javax_microedition_lcdui_Display) {}

    // A new Display on every call; null only when the object pool is full. The MIDlet is not used.
    static javax_microedition_lcdui_Display* getDisplay(javax_microedition_midlet_MIDlet* midlet);

    // The native: the Displayable becomes the Application's current one (no showNotify, hideNotify or
    // repaint).
    void setCurrent(javax_microedition_lcdui_Displayable* displayable);

    // The native: vibrates the device for duration milliseconds (0 stops it). False for a negative
    // duration, which asks nothing; else whether the device took the request.
    bool vibrate(int32_t duration);
};

} // namespace kelvra
