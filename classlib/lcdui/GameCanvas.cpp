/*
 * Builds an off-screen image the size of the canvas: the constructor only registers the buffer
 * field, and create then runs init, which makes the image.
 */
#include "classlib/lcdui/GameCanvas.h"

#include "runtime/lcdui/Image.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"

namespace kelvra {

using GameCanvas = javax_microedition_lcdui_game_GameCanvas;

GameCanvas::javax_microedition_lcdui_game_GameCanvas()
    : javax_microedition_lcdui_Canvas(Cls::javax_microedition_lcdui_game_GameCanvas) {
    void* const fields[] = {&m_buffer};
    registerReferenceFields(this, fields, 1);
}

GameCanvas* GameCanvas::create(bool suppressKeyEvents) {
    GameCanvas* canvas = newObject<GameCanvas>();
    if (!canvas) return nullptr;
    canvas->init(suppressKeyEvents);
    return canvas;
}

void GameCanvas::init(bool suppressKeyEvents) {
    // The old reference goes before the new image is requested, so a repeated init does not hold
    // two buffers.
    m_buffer = nullptr;
    m_buffer = javax_microedition_lcdui_Image::createImage(getWidth(), getHeight());
    setFullScreenMode(suppressKeyEvents);
}

} // namespace kelvra
