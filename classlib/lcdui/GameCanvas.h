#pragma once
// javax.microedition.lcdui.game.GameCanvas: a Canvas with an off-screen buffer of the screen's size.
// No class of the game derives from it; the library has it whole.
#include "runtime/lcdui/Canvas.h"

namespace kelvra {

class javax_microedition_lcdui_Image;

class javax_microedition_lcdui_game_GameCanvas : public javax_microedition_lcdui_Canvas {
  public:
    // The header constructor: no buffer yet; registers the buffer field with the collector.
    javax_microedition_lcdui_game_GameCanvas();

    // A new GameCanvas by init; null when no memory.
    static javax_microedition_lcdui_game_GameCanvas* create(bool suppressKeyEvents);

    // The constructor body: buffer = a new mutable image as large as getWidth() x getHeight() (the
    // Canvas's own table entries, so the screen's size), then the full-screen switch with the flag.
    void init(bool suppressKeyEvents);

    javax_microedition_lcdui_Image* m_buffer = nullptr;
};

} // namespace kelvra
