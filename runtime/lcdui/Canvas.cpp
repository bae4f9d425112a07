/*
 * Routes the Canvas natives through one shared table of function pointers, testing the entry at
 * each call so the shell can install it later.
 */
#include "runtime/lcdui/Canvas.h"

namespace kelvra {

CanvasHost& canvasHost() {
    static CanvasHost host;
    return host;
}

int32_t javax_microedition_lcdui_Canvas::getWidth() {
    return canvasHost().screenWidth ? canvasHost().screenWidth() : 0;
}

int32_t javax_microedition_lcdui_Canvas::getHeight() {
    return canvasHost().screenHeight ? canvasHost().screenHeight() : 0;
}

void javax_microedition_lcdui_Canvas::repaint() {
    if (canvasHost().repaint) canvasHost().repaint();
}

} // namespace kelvra
