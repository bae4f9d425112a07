/*
 * Drives the frame loop, the paint path and the pause handling on the test's own thread with a
 * fake clock. A repaint calls paint directly, and a sleep records its length, advances s_now and
 * may set loopState to -1, which is how run() gets to return. Timing is therefore exact, and the
 * tests compare recorded sleeps, deltas and counters after the call. The last tests cover screen
 * effects, registration of the static roots and the values set by the static initialiser.
 */
#include <algorithm>

#include "classlib/midlet/MIDlet.h"
#include "classlib/vm/StaticClass.h"
#include "classlib/vm/StaticInitialiser.h"
#include "tests/gamelib/core/LibraryFixture.h"

namespace kelvra::test {
namespace {

class RunLoopTest : public LibraryFixture {
  protected:
    // The base SetUp goes first: it saves the canvas host that TearDown restores and resets the
    // services and statics, which would wipe the hooks and fields set here. The key arrays are
    // supplied by hand because the tests call run and paint without a successful GameLibraryInit.
    void SetUp() override {
        LibraryFixture::SetUp();
        s_canvas = newObject<TestCanvas>();
        s_screen = picture(240, 320, 0x000000);
        s_graphics = s_screen->getGraphics();
        s_repaints = 0;
        s_destroyed = 0;
        canvasHost().repaint = [] {
            ++s_repaints;
            s_canvas->paint(s_graphics);
        };
        zrlibServices().notifyDestroyed = [](javax_microedition_midlet_MIDlet*) { ++s_destroyed; };
        zrlibServices().soundStopAll = [] { ++s_soundStops; };
        s_soundStops = 0;
        ZRLibStatics& s = zrlib();
        s.frameKeys = newByteArray(kGameKeyCount);
        s.liveKeys = newByteArray(kGameKeyCount);
        s.midlet = newObject<javax_microedition_midlet_MIDlet>();
    }
    // Ends the loop at the n-th sleep.
    static void stopAtSleep(size_t n) {
        // s_onSleep is a plain function pointer, so its lambda cannot capture n and reads it from
        // a static.
        s_stopAt = n;
        s_onSleep = [] {
            if (s_sleeps.size() >= s_stopAt) zrlib().loopState = -1;
        };
    }

    static inline TestCanvas* s_canvas = nullptr;
    static inline Image* s_screen = nullptr;
    static inline Graphics* s_graphics = nullptr;
    static inline int s_repaints = 0, s_destroyed = 0, s_soundStops = 0;
    static inline size_t s_stopAt = 0;
};

TEST_F(RunLoopTest, PacesFramesAtFortyMillisecondsAndEndsCleanly) {
    std::vector<int32_t> deltas;
    // Frame 1 starts at 1000, costs 10 and sleeps 30; frame 2 starts at 1040, costs 60 and sleeps
    // 1; frame 3 starts at 1101, so its delta is 61. The loop must end at the third sleep, since a
    // fourth update would read past this array.
    const int64_t frameCosts[] = {10, 60, 0};
    s_canvas->onUpdate = [&](Graphics*) {
        deltas.push_back(zrlib().frameDelta);
        s_now += frameCosts[deltas.size() - 1];
    };
    zrlib().lastFrameTick = 960;
    s_canvas->frameStartTick = s_now;
    stopAtSleep(3);
    s_canvas->run();
    // The rest of the period; a frame over 40 ms is followed by the 1 ms minimum.
    EXPECT_EQ(s_sleeps, (std::vector<int64_t>{30, 1, 40}));
    EXPECT_EQ(deltas, (std::vector<int32_t>{40, 40, 61}));
    EXPECT_EQ(zrlib().frameCount, 3);
    EXPECT_EQ(zrlib().elapsedTotal, 141);
    EXPECT_EQ(zrlib().frameKeys, nullptr);
    EXPECT_EQ(zrlib().liveKeys, nullptr);
    EXPECT_EQ(s_destroyed, 1);
}

TEST_F(RunLoopTest, PausedLoopPollsEveryMillisecondWithoutFrames) {
    zrlib().paused = 1;
    s_canvas->frameStartTick = s_now + 500; // never left in the future
    stopAtSleep(4);
    s_canvas->run();
    EXPECT_EQ(s_sleeps, (std::vector<int64_t>{1, 1, 1, 1}));
    EXPECT_EQ(s_repaints, 0);
    // The first pass pulls 1500 back to the clock's 1000; later passes leave it there although the
    // clock has reached 1004.
    EXPECT_EQ(s_canvas->frameStartTick.load(), 1000);
    // A paint while paused records the Graphics and runs no update.
    s_canvas->paint(s_graphics);
    EXPECT_EQ(zrlib().paintGraphics, s_graphics);
    EXPECT_EQ(s_canvas->updates, 0);
}

TEST_F(RunLoopTest, FrameDeltaIsClamped) {
    struct Case {
        int64_t lastTick;
        int32_t delta;
    };
    // The raw differences are 25, -500 and 5000; the result is held within 0 to 1000. The clock
    // stands still here because nothing sleeps.
    const Case cases[] = {{s_now - 25, 25}, {s_now + 500, 0}, {s_now - 5000, 1000}};
    for (const Case& c : cases) {
        zrlib().lastFrameTick = c.lastTick;
        s_canvas->paint(s_graphics);
        EXPECT_EQ(zrlib().frameDelta, c.delta);
        EXPECT_EQ(zrlib().lastFrameTick.load(), s_now);
        EXPECT_EQ(zrlib().paintGraphics, nullptr);
        EXPECT_EQ(zrlib().currentGraphics, s_graphics);
    }
}

TEST_F(RunLoopTest, PauseAndResumeRestartTheFrameClocks) {
    s_canvas->hideNotify();
    // The second call finds the game already paused, so the sounds are stopped just once.
    s_canvas->hideNotify();
    EXPECT_EQ(zrlib().paused.load(), 1);
    EXPECT_EQ(s_soundStops, 1);
    // Without a restarted tick, this gap would give the first frame the capped delta of 1000
    // instead of 0.
    s_now += 5000;
    (*zrlib().liveKeys)[3] = 4;
    s_canvas->showNotify();
    // Resume repaints at once; that first frame sees a delta near 0, and the keys start from up.
    EXPECT_EQ(s_repaints, 1);
    EXPECT_EQ(s_canvas->updates, 1);
    EXPECT_EQ(zrlib().frameDelta, 0);
    EXPECT_EQ(zrlib().paused.load(), 0);
    EXPECT_EQ(s_canvas->frameStartTick.load(), s_now);
    EXPECT_EQ((*zrlib().liveKeys)[3], 0);
    // Resume when not paused does nothing.
    s_canvas->showNotify();
    EXPECT_EQ(s_repaints, 1);
}

TEST_F(RunLoopTest, OnlyOneFrameRunsAtATime) {
    s_canvas->onUpdate = [](Graphics* g) {
        // What a repaint from the GUI thread would do in the middle of this frame.
        s_canvas->paint(g);
    };
    // The inner paint must return without an update, or the two would recurse without end. The
    // second outer paint shows that the guard was released.
    s_canvas->paint(s_graphics);
    EXPECT_EQ(s_canvas->updates, 1);
    EXPECT_EQ(zrlib().inFrame.load(), 0);
    s_canvas->paint(s_graphics);
    EXPECT_EQ(s_canvas->updates, 2);
}

TEST_F(RunLoopTest, AnExceptionFromTheUpdateEndsTheGame) {
    s_canvas->onUpdate = [](Graphics*) { throwNew(Cls::java_lang_RuntimeException); };
    // A backstop: if the exception failed to end the loop, the hundredth sleep would.
    stopAtSleep(100);
    s_canvas->run();
    EXPECT_EQ(zrlib().loopState.load(), -1);
    EXPECT_EQ(s_canvas->updates, 1);
    EXPECT_EQ(s_destroyed, 1);
    EXPECT_EQ(pendingException(), nullptr);
    EXPECT_EQ(zrlib().inFrame.load(), 0);
}

TEST_F(RunLoopTest, AnErrorLeavesTheLoopUnhandled) {
    s_canvas->onUpdate = [](Graphics*) { throwNew(Cls::java_lang_Error); };
    stopAtSleep(100);
    s_canvas->run();
    // Unlike a RuntimeException, an Error stays pending after run() and notifyDestroyed is not
    // called.
    ASSERT_NE(pendingException(), nullptr);
    EXPECT_EQ(instanceOf(pendingException(), Cls::java_lang_Error), 1);
    EXPECT_EQ(s_destroyed, 0);
}

TEST_F(RunLoopTest, GameLibraryInitDoesNothingWhileTheLoopRuns) {
    zrlib().loopState = 0;
    // SetUp filled this field, so it is cleared to make an allocation by GameLibraryInit visible.
    zrlib().frameKeys = nullptr;
    GameLibraryInit(s_canvas);
    EXPECT_EQ(zrlib().frameKeys, nullptr);
    EXPECT_EQ(zrlib().sharedRandom, nullptr);
}

TEST_F(RunLoopTest, ScreenEffectFramesDrawIntoTheScreenBuffer) {
    ZRLib::initScreenBuffer();
    ZRLib::enableEffect(1, true);
    s_canvas->onUpdate = [](Graphics* g) {
        g->setColor(0xFF0000);
        g->fillRect(0, 0, 4, 4);
    };
    s_canvas->paint(s_graphics);
    EXPECT_EQ(s_canvas->updatedWith, zrlib().bufferGraphics);
    EXPECT_EQ(pixel(s_screen, 1, 1), 0xF800); // copied to the screen
    // Effect 1's skip entry keeps the next copy off the screen, once.
    s_canvas->onUpdate = [](Graphics* g) {
        // This blue reaches only the buffer, so the screen keeps the red 0xF800 of the first
        // frame.
        g->setColor(0x0000FF);
        g->fillRect(0, 0, 4, 4);
        (*static_cast<IntArray*>((*zrlib().effectParams)[1]))[4] = 1;
    };
    s_canvas->paint(s_graphics);
    EXPECT_EQ(pixel(s_screen, 1, 1), 0xF800);
    EXPECT_EQ((*static_cast<IntArray*>((*zrlib().effectParams)[1]))[4], 0);
    // With no drawing in this frame, the blue that appears must be what the buffer kept from the
    // skipped one.
    s_canvas->onUpdate = nullptr;
    s_canvas->paint(s_graphics);
    EXPECT_EQ(pixel(s_screen, 1, 1), 0x001F);
    // Without an active screen effect the frame draws straight on the screen.
    ZRLib::setEffectParams(1, false);
    s_canvas->paint(s_graphics);
    EXPECT_EQ(s_canvas->updatedWith, s_graphics);
}

TEST_F(RunLoopTest, InstallMakesTheStaticsRootsAndTheInitialiserAHook) {
    const StaticInitHooks savedHooks = staticInitHooks();
    const StaticRootTable savedRoots = getStaticClass().roots;
    installGameLibrary();
    EXPECT_EQ(staticInitHooks().libraryStaticInit, &CoreLibraryStaticInit);
    fillStaticRootTable();
    const StaticRootTable& roots = getStaticClass().roots;
    // The table holds addresses of the pointer fields, not the objects they point to, so a field
    // that is still null can be found too.
    auto rooted = [&](const void* field) {
        return std::find(roots.begin(), roots.end(), static_cast<void* const*>(field)) != roots.end();
    };
    EXPECT_TRUE(rooted(&zrlib().liveKeys));
    EXPECT_TRUE(rooted(&zrlib().workBuffer2));
    EXPECT_TRUE(rooted(&zrlib().clipPoints));
    // The hooks and roots are global. The checks above are EXPECT, so a failure still reaches this
    // restore.
    staticInitHooks() = savedHooks;
    // The block's own fields stay roots for the tests after this one.
    getStaticClass().roots = savedRoots;
}

TEST_F(RunLoopTest, StaticInitialiserValues) {
    // SetUp has already run the initialiser, so the fields are changed first to show that a second
    // run resets them.
    zrlib().frameCount = 9;
    zrlib().screenBufferEnabled = 0;
    CoreLibraryStaticInit();
    const ZRLibStatics& s = zrlib();
    EXPECT_EQ(s.frameCount, 0);
    EXPECT_EQ(s.screenWidth.load(), 240);
    EXPECT_EQ(s.screenHeight.load(), 320);
    EXPECT_EQ(s.framePeriod, 40);
    // Pi in 8-bit fixed point: 3.14159 * 256 = 804.2.
    EXPECT_EQ(s.pi, 804);
    EXPECT_EQ(s.screenBufferEnabled, 1);
    ASSERT_NE(s.clipPoints, nullptr);
    EXPECT_EQ(static_cast<IntArray*>((*s.clipPoints)[1])->length(), 2);
    s_canvas->sizeChanged(480, 640);
    EXPECT_EQ(s.screenWidth.load(), 480);
}

} // namespace
} // namespace kelvra::test
