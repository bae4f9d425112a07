#pragma once
// javax.microedition.lcdui.Displayable and Canvas: what the Application shows and forwards keys,
// pointer events, visibility and paints to. They live beside Image and Graphics because the runtime's
// Application calls the Canvas operations of the current Displayable.
//
// The Canvas natives reach the Application (the screen's size, painting and presenting), which the
// shell installs through canvasHost(). Until it does, the screen measures 0 x 0, repaint paints
// nothing and Display.setCurrent keeps nothing.
#include <cstdint>

#include "runtime/vm/Object.h"

namespace kelvra {

class javax_microedition_lcdui_Graphics;

class javax_microedition_lcdui_Displayable : public Object {
  public:
    javax_microedition_lcdui_Displayable() : Object(Cls::javax_microedition_lcdui_Displayable) {}

  protected:
    // For the subclasses, which have class ids of their own.
    explicit javax_microedition_lcdui_Displayable(Cls cls) : Object(cls) {}
};

class javax_microedition_lcdui_Canvas : public javax_microedition_lcdui_Displayable {
  public:
    javax_microedition_lcdui_Canvas()
        : javax_microedition_lcdui_Displayable(Cls::javax_microedition_lcdui_Canvas) {}

    // ---- The table entries after Object's six, in this order ----
    // The screen's size (natives).
    virtual int32_t getWidth();
    virtual int32_t getHeight();
    // The rest do nothing here; the game's canvas overrides them. The pointer hooks are called with
    // stylus positions in screen pixels.
    virtual void sizeChanged(int32_t, int32_t) {}
    virtual void keyPressed(int32_t) {}
    virtual void keyReleased(int32_t) {}
    virtual void pointerPressed(int32_t, int32_t) {}
    virtual void pointerReleased(int32_t, int32_t) {}
    virtual void pointerDragged(int32_t, int32_t) {}
    virtual void showNotify() {}
    virtual void hideNotify() {}
    virtual void paint(javax_microedition_lcdui_Graphics*) {}

    // ---- Natives ----
    // Paints the current Displayable at once, on the calling thread, and presents it.
    void repaint();
    // Nothing: repaint has already painted.
    void serviceRepaints() {}
    // Nothing: the canvas always covers the screen.
    void setFullScreenMode(bool) {}

  protected:
    explicit javax_microedition_lcdui_Canvas(Cls cls) : javax_microedition_lcdui_Displayable(cls) {}
};

// The Application's side of the Canvas and Display natives. Empty entries stand for "no screen yet".
struct CanvasHost {
    int32_t (*screenWidth)() = nullptr;
    int32_t (*screenHeight)() = nullptr;
    // Paints the current Displayable into the screen image and presents it (only while visible).
    void (*repaint)() = nullptr;
    // Display.setCurrent: makes the Displayable current, without showNotify, hideNotify or a repaint.
    void (*setCurrent)(javax_microedition_lcdui_Displayable* displayable) = nullptr;
};

CanvasHost& canvasHost();

} // namespace kelvra
