/*
 * Runs the game's frame loop and owns the library's shared state. GameLibraryInit starts a thread
 * on run, which asks for a repaint; paint then snapshots the keys, measures time, calls update and
 * presents the result, and run sleeps out the rest of the frame period. pause and FrameClockResume
 * steer the loop through the paused flag and can come from another thread in the middle of a
 * frame, so paused, loopState and inFrame are atomic. A loopState below 0 ends the loop and the
 * game.
 */
#include "gamelib/core/ZRLib.h"

#include <algorithm>

#include "classlib/lcdui/Display.h"
#include "classlib/midlet/MIDlet.h"
#include "classlib/util/Hashtable.h"
#include "classlib/util/Random.h"
#include "classlib/vm/StaticClass.h"
#include "classlib/vm/StaticInitialiser.h"
#include "gamelib/core/FixedMath.h"
#include "gamelib/core/GameKeys.h"
#include "gamelib/core/LibraryValues.h"
#include "gamelib/data/Pack.h"
#include "gamelib/data/TextPack.h"
#include "runtime/lang/System.h"
#include "runtime/lang/Thread.h"
#include "runtime/lang/Throwable.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "runtime/platform/Variant.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {

namespace {

// Passes field addresses, not values, so an object assigned later is found too. A new reference
// field in ZRLibStatics needs a line here, or its object may be collected while in use.
void addLibraryRoots(StaticRootTable& table) {
    ZRLibStatics& s = zrlib();
    table.add(&s.currentGraphics);
    table.add(&s.drawGraphics);
    table.add(&s.paintGraphics);
    table.add(&s.screenGraphics);
    table.add(&s.display);
    table.add(&s.midlet);
    table.add(&s.frameKeys);
    table.add(&s.liveKeys);
    table.add(&s.keyMapA);
    table.add(&s.keyMapB);
    table.add(&s.sharedRandom);
    table.add(&s.trigTable);
    table.add(&s.trigTable2);
    table.add(&s.clipPoints);
    table.add(&s.fillBuffer);
    table.add(&s.fillImage);
    table.add(&s.effectParams);
    table.add(&s.bufferImage);
    table.add(&s.bufferGraphics);
    table.add(&s.workBuffer1);
    table.add(&s.workBuffer2);
}

// A pending exception after a call: Exceptions are the loop's to catch, anything else is not.
enum class Thrown { None, Exception, Other };
// An Exception is cleared and becomes the caller's to handle; anything else stays pending, so the
// caller must return and let it travel up.
Thrown takeThrown() {
    java_lang_Throwable* thrown = pendingException();
    if (!thrown) return Thrown::None;
    if (!instanceOf(thrown, Cls::java_lang_Exception)) return Thrown::Other;
    clearPendingException();
    return Thrown::Exception;
}

} // namespace

ZRLibStatics& zrlib() {
    static ZRLibStatics statics;
    return statics;
}

ZRLibServices& zrlibServices() {
    static ZRLibServices services;
    return services;
}

// A clock set in the services replaces the system one. The frame loop, paint and FrameClockResume
// all read time here, which keeps their ticks comparable.
int64_t zrlibNow() {
    auto clock = zrlibServices().clock;
    return clock ? clock() : java_lang_System::currentTimeMillis();
}

namespace {
void librarySleep(int64_t milliseconds) {
    auto sleep = zrlibServices().sleep;
    if (sleep)
        sleep(milliseconds);
    else
        java_lang_Thread::sleep(milliseconds);
}
} // namespace

void CoreLibraryStaticInit() {
    ZRLibStatics& s = zrlib();
    s.paused = 0;
    s.loopState = 0;
    s.resumed = 0;
    s.inFrame = 0;
    s.screenWidth = libraryValues().clipStartWidth;
    s.screenHeight = libraryValues().clipStartHeight;
    s.frameTime = 0;
    s.lastFrameTick = 0;
    s.currentGraphics = s.drawGraphics = s.paintGraphics = s.screenGraphics = nullptr;
    s.display = nullptr;
    s.midlet = nullptr;
    s.framePeriod = 40;
    s.frameDelta = s.elapsedTotal = s.frameCount = 0;
    s.frameKeys = s.liveKeys = nullptr;
    s.keyMapA = s.keyMapB = nullptr;
    s.FIXED_ONE = 256;
    s.trigScale = 256;
    // Angles count 256 steps to a turn, and pi is in 8.8 form: 804 / 256 is about 3.14.
    s.angleQuarter = 64;
    s.angleHalf = 128;
    s.angleThreeQuarter = 192;
    s.angleFull = 256;
    s.pi = 804;
    s.sharedRandom = nullptr;
    s.trigTable = s.trigTable2 = nullptr;
    s.segmentX = s.segmentY = s.curveX = s.curveY = 0;
    s.rectLeft = s.rectTop = s.rectRight = s.rectBottom = 0;
    s.scaledX = s.scaledY = 0;
    s.fillColour = 0;
    s.fillBuffer = nullptr;
    s.fillImage = nullptr;
    s.screenBufferEnabled = 1;
    s.screenBufferFlag2 = 1;
    s.effectsReady = 0;
    s.effectFlags = 0;
    s.effectStateWords[0] = s.effectStateWords[1] = s.effectStateWords[2] = 0;
    s.effectParams = nullptr;
    s.effectScreenWidth = s.effectScreenHeight = 0;
    s.blitHasAlpha = 0;
    s.blitWidth = s.blitHeight = 0;
    s.bufferImage = nullptr;
    s.bufferGraphics = nullptr;
    s.activeScreenEffects = 0;
    s.effectActive = 0;
    s.effect1State = 0;
    s.workBuffer1 = s.workBuffer2 = nullptr;
    // new int[2][2]
    s.clipPoints = newObjectArray(nullptr, 2);
    if (s.clipPoints)
        for (int32_t i = 0; i < 2; ++i)
            (*s.clipPoints)[i] = newIntArray(2);
    // The text encoding and the pooled language codes.
    TextStaticInit();
}

void installGameLibrary() {
    addStaticRootSource(addLibraryRoots);
    staticInitHooks().libraryStaticInit = CoreLibraryStaticInit;
}

void GameLibraryInit(ZRLib* canvas) {
    ZRLibStatics& s = zrlib();
    // CoreLibraryStaticInit stores 0, which counts as running, so a start goes ahead only after
    // loopState has been set below 0. The same test keeps a repeated call from starting another
    // thread.
    if (s.loopState.load() >= 0) return;
    s.screenWidth = libraryValues().clipStartWidth;
    s.screenHeight = libraryValues().clipStartHeight;
    s.frameKeys = newByteArray(kGameKeyCount);
    s.liveKeys = newByteArray(kGameKeyCount);
    SharedRandomSeed(java_lang_System::currentTimeMillis());
    // Set before the thread starts, because run leaves its loop as soon as it reads a negative
    // loopState.
    s.loopState = 0;
    java_lang_Thread* thread = java_lang_Thread::create(canvas);
    if (!thread) return;
    if (currentVariant().multithreaded) {
        java_lang_Thread* current = java_lang_Thread::currentThread();
        thread->setPriority(current ? current->getPriority() : 5);
        if (exceptionPending(0)) return;
    }
    // On the one thread this only warns: the shell's main loop runs the canvas itself.
    thread->start();
}

void* ZRLib::getInterface(int32_t interfaceClassId) {
    // The cast moves the pointer to the Runnable part of the object, which can sit at another
    // address than the ZRLib pointer; a plain this would lose that through void*.
    if (interfaceClassId == classTable().idOf(Cls::java_lang_Runnable))
        return static_cast<java_lang_Runnable*>(this);
    return nullptr;
}

void ZRLib::sizeChanged(int32_t width, int32_t height) {
    zrlib().screenWidth = width;
    zrlib().screenHeight = height;
}

void ZRLib::keyPressed(int32_t keyCode) {
    KeyPressedHandler(keyCode);
}

void ZRLib::keyReleased(int32_t keyCode) {
    KeyReleasedHandler(keyCode);
}

void ZRLib::setCurrent(javax_microedition_lcdui_Displayable* displayable) {
    javax_microedition_lcdui_Display* display = zrlib().display;
    if (display && displayable) display->setCurrent(displayable);
}

void ZRLib::releaseKeys() {
    ZRLibStatics& s = zrlib();
    // Once liveKeys is null, the key handlers ignore late key events.
    s.frameKeys = nullptr;
    s.liveKeys = nullptr;
    packStatics().byteStringTable = nullptr;
}

void ZRLib::run() {
    ZRLibStatics& s = zrlib();
    if (s.display) s.display->setCurrent(this);
    // inFrame is not cleared here: the GUI thread may already be running a frame through resume's
    // repaint, and each frame releases the flag itself.
    while (s.loopState.load() >= 0) {
        if (s.paused.load()) {
            frameStartTick = std::min(frameStartTick.load(), zrlibNow());
            librarySleep(1);
        } else {
            repaint();
            serviceRepaints();
            Thrown thrown = takeThrown();
            if (thrown == Thrown::None) {
                const int64_t now = zrlibNow();
                const int64_t start = std::min(frameStartTick.load(), now);
                frameStartTick = start;
                // Time already spent comes off the period: with 40 ms, a 15 ms frame sleeps 25 and
                // a 55 ms frame still sleeps 1.
                librarySleep(std::max<int64_t>(1, s.framePeriod - (now - start)));
                frameStartTick = zrlibNow();
                // The sleep can leave an exception as well as the frame, so it is looked for
                // again.
                thrown = takeThrown();
            }
            // Returns with the exception still pending and skips the shutdown below; an Exception
            // instead ends the loop and goes on through releaseKeys and notifyDestroyed.
            if (thrown == Thrown::Other) return;
            if (thrown == Thrown::Exception) {
                s.loopState = -1;
                break;
            }
            continue;
        }
        Thrown thrown = takeThrown();
        if (thrown == Thrown::Other) return;
        if (thrown == Thrown::Exception) s.loopState = -1;
    }
    releaseKeys();
    if (!s.midlet) {
        reportNullPointer();
        return;
    }
    if (auto notify = zrlibServices().notifyDestroyed)
        notify(s.midlet);
    else
        s.midlet->notifyDestroyed();
}

void ZRLib::paint(Graphics* g) {
    ZRLibStatics& s = zrlib();
    if (s.paused.load()) {
        s.paintGraphics = g;
        return;
    }
    // Only one thread runs a frame: the GUI thread can reach here through resume's repaint while the
    // game thread runs one. A paint turned away leaves paintGraphics to the running frame.
    if (s.inFrame.exchange(1, std::memory_order_acquire) != 0) return;
    s.paintGraphics = g;

    updateKeys();
    const int64_t now = zrlibNow();
    const int64_t delta = now - s.lastFrameTick.load();
    // A clock that went back counts as 0 and a long stall as 1000 ms, so elapsedTotal never jumps
    // further in one frame.
    s.frameDelta = delta < 0 ? 0 : delta > 1000 ? 1000 : static_cast<int32_t>(delta);
    s.frameTime = now;
    s.elapsedTotal = jint::add(s.elapsedTotal, s.frameDelta);
    s.lastFrameTick = now;
    s.frameCount = jint::add(s.frameCount, 1);

    Graphics* target = g;
    // With an effect active, update draws off screen, and the block after it copies the buffer
    // image to g.
    if (s.screenBufferEnabled && hasActiveEffect() && s.bufferGraphics) target = s.bufferGraphics;
    s.currentGraphics = target;
    s.drawGraphics = target;

    update(target);

    if (java_lang_Throwable* thrown = pendingException()) {
        // An Exception ends the game; anything else goes on up with the frame closed.
        if (instanceOf(thrown, Cls::java_lang_Exception)) {
            // With the exception cleared, run's takeThrown finds nothing, so the negative
            // loopState is what ends the loop.
            clearPendingException();
            s.loopState = -1;
        }
    } else if (s.screenBufferEnabled && s.effectsReady) {
        auto* record1 = s.effectParams ? static_cast<IntArray*>((*s.effectParams)[1]) : nullptr;
        int32_t skip = 0;
        if (record1 && record1->length() > 4) {
            // A one-time request: slot 4 is read and then cleared, even when no effect is active,
            // so it holds back the buffer image for this frame only.
            skip = (*record1)[4];
            (*record1)[4] = 0;
        }
        if (hasActiveEffect()) {
            if (!skip && s.bufferImage && g) g->drawImage(s.bufferImage, 0, 0, 20);
            s.effectActive = 0;
        }
    }

    s.resumed = 0;
    s.paintGraphics = nullptr;
    // Has to stay the last write: the release pairs with the acquire in the exchange above, so the
    // next thread to run a frame sees what this one stored. The exception path comes through here
    // too, or no later frame could start.
    s.inFrame.store(0, std::memory_order_release);
}

void ZRLib::pause() {
    ZRLibStatics& s = zrlib();
    // The exchange lets only the first pause stop the sounds; repeats return.
    if (s.paused.exchange(1) != 0) return;
    if (auto stopAll = zrlibServices().soundStopAll) stopAll();
}

void ZRLib::FrameClockResume() {
    ZRLibStatics& s = zrlib();
    if (!s.paused.load()) return;
    // The ticks are moved up before paused is cleared, so the next frame's delta leaves out the
    // time spent paused.
    const int64_t now = zrlibNow();
    s.frameTime = now;
    s.lastFrameTick = now;
    frameStartTick = now;
    s.paused = 0;
    if (s.display) s.display->setCurrent(this);
    s.resumed = 1;
    if (!s.inFrame.load()) repaint();
    // A key held when the game was paused must not still read as held afterwards.
    resetKeys();
}

} // namespace kelvra
