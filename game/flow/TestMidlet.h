#pragma once
// The MIDlet the programs run until the game's own exists: it keeps the game MIDlet's contract (the
// first startApp makes the canvas current and starts one game thread, later ones only resume;
// destroyApp(1) ends the thread's loop), so start-up, repaint, present and shut-down run for real.
#include <atomic>
#include <cstdint>

#include "classlib/midlet/MIDlet.h"
#include "runtime/lang/Runnable.h"
#include "runtime/lcdui/Canvas.h"

namespace kelvra {

class java_lang_Thread;
class javax_microedition_lcdui_Display;

// Draws its frame counter (as a row of lit squares, one per bit) on black, about every 40 ms.
class TestCanvas : public javax_microedition_lcdui_Canvas, public java_lang_Runnable {
  public:
    TestCanvas();
    void* getInterface(int32_t interfaceClassId) override;
    void paint(javax_microedition_lcdui_Graphics* g) override;
    void pointerPressed(int32_t x, int32_t y) override;
    // The game thread's loop.
    void run() override;

    std::atomic<bool> stopRequested{false};
    std::atomic<int32_t> frames{0};
    std::atomic<int32_t> lastPointerX{-1};
    std::atomic<int32_t> lastPointerY{-1};
};

class TestMidlet : public javax_microedition_midlet_MIDlet {
  public:
    TestMidlet();
    // A new TestMidlet with its constructor run; null when the pool is full.
    static TestMidlet* create();

    void startApp() override;
    void pauseApp() override {}
    void destroyApp(int32_t unconditional) override;

    TestCanvas* canvas = nullptr;
    javax_microedition_lcdui_Display* display = nullptr;
    java_lang_Thread* gameThread = nullptr;
    int32_t startCount = 0;
};

// For ProgramServices::createMidlet.
Object* createTestMidlet();

} // namespace kelvra
