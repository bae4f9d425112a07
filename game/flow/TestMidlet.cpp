/*
 * Runs a minimal MIDlet whose canvas is also the Runnable of its one game thread. startApp makes
 * the canvas and starts the thread; the loop counts a frame, has it painted and sleeps, until
 * destroyApp sets the stop flag. Counter, flag and pointer position are atomics, so the loop and
 * the MIDlet and canvas callbacks can share them across threads without a lock.
 */
#include "game/flow/TestMidlet.h"

#include "classlib/lcdui/Display.h"
#include "runtime/lang/String.h"
#include "runtime/lang/Thread.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"

namespace kelvra {

namespace {
constexpr int32_t kFrameMs = 40;
constexpr int32_t kCounterBits = 16;
} // namespace

TestCanvas::TestCanvas() : javax_microedition_lcdui_Canvas(Cls::cGame) {}

void* TestCanvas::getInterface(int32_t interfaceClassId) {
    // The Runnable base has its own address inside the object, and the void pointer returned here
    // loses the type, so the cast has to happen before the return.
    if (interfaceClassId == classTable().idOf(Cls::java_lang_Runnable))
        return static_cast<java_lang_Runnable*>(this);
    return javax_microedition_lcdui_Canvas::getInterface(interfaceClassId);
}

void TestCanvas::paint(javax_microedition_lcdui_Graphics* g) {
    const int32_t width = getWidth();
    const int32_t height = getHeight();
    g->setColor(0x000000);
    g->fillRect(0, 0, width, height);
    const int32_t count = frames.load();
    const int32_t cell = width / kCounterBits;
    for (int32_t bit = 0; bit < kCounterBits; ++bit) {
        // The leftmost square is bit 15 and the rightmost bit 0: a count of 5 lights squares 13
        // and 15. The squares start over after 65535, while the text goes on counting.
        g->setColor(count >> (kCounterBits - 1 - bit) & 1 ? 0xFFFFFF : 0x202020);
        g->fillRect(bit * cell + 1, height / 2 - cell / 2, cell - 2, cell - 2);
    }
    // The same count as text, in the system font, above the squares (anchor: top | horizontal centre).
    g->setColor(0xFFFFFF);
    g->drawString(String::valueOf(count), width / 2, height / 2 - cell - 24, 0x10 | 0x01);
}

void TestCanvas::pointerPressed(int32_t x, int32_t y) {
    lastPointerX = x;
    lastPointerY = y;
}

void TestCanvas::run() {
    while (!stopRequested.load()) {
        frames.fetch_add(1);
        repaint();
        serviceRepaints();
        java_lang_Thread::sleep(kFrameMs);
    }
}

TestMidlet::TestMidlet() : javax_microedition_midlet_MIDlet(Cls::Velkaroth) {
    // Passes the addresses of the pointers, not their values, because startApp fills them in
    // later. The 3 must match the length of the array.
    void* const fields[] = {&canvas, &display, &gameThread};
    registerReferenceFields(this, fields, 3);
}

TestMidlet* TestMidlet::create() {
    TestMidlet* midlet = newObject<TestMidlet>();
    if (midlet) midlet->init();
    return midlet;
}

void TestMidlet::startApp() {
    ++startCount;
    if (canvas) return; // later calls only resume: the thread keeps running
    display = javax_microedition_lcdui_Display::getDisplay(this);
    canvas = newObject<TestCanvas>();
    if (!display || !canvas) return;
    display->setCurrent(canvas);
    gameThread = java_lang_Thread::create(canvas);
    if (gameThread) gameThread->start();
}

void TestMidlet::destroyApp(int32_t) {
    if (canvas) canvas->stopRequested = true;
}

Object* createTestMidlet() {
    return TestMidlet::create();
}

} // namespace kelvra
