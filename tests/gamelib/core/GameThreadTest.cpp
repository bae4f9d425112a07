// The whole start-up path: GameLibraryInit starts a real game thread that paints frames through the
// canvas host until the game ends the loop.
#include <atomic>

#include "classlib/midlet/MIDlet.h"
#include "host/Clock.h"
#include "runtime/lang/Thread.h"
#include "runtime/vm/SafeRegion.h"
#include "runtime/vm/VmContext.h"
#include "tests/gamelib/core/LibraryFixture.h"
#include "tests/runtime/vm/GcTestSupport.h"

namespace kelvra::test {
namespace {

class GameThreadTest : public GcFixture {
  protected:
    void afterSetUp() override {
        unregisterCurrentThread();
        ASSERT_NE(registerGuiThread(), nullptr);
        savedHost_ = canvasHost();
        CoreLibraryStaticInit();
        zrlibServices() = ZRLibServices{};
        s_destroyed = 0;
    }
    void TearDown() override {
        zrlibServices() = ZRLibServices{};
        canvasHost() = savedHost_;
        CoreLibraryStaticInit();
        zrlib().clipPoints = nullptr; // its pool goes away
        GcFixture::TearDown();
    }
    static inline TestCanvas* s_canvas = nullptr;
    static inline Graphics* s_graphics = nullptr;
    static inline std::atomic<int> s_destroyed{0};

  private:
    CanvasHost savedHost_;
};

TEST_F(GameThreadTest, GameLibraryInitRunsFramesUntilTheGameEnds) {
    s_canvas = newObject<TestCanvas>();
    Image* screen = Image::createImage(16, 16);
    s_graphics = screen->getGraphics();
    canvasHost().repaint = [] { s_canvas->paint(s_graphics); };
    zrlibServices().notifyDestroyed = [](javax_microedition_midlet_MIDlet*) { ++s_destroyed; };
    s_canvas->onUpdate = [](Graphics*) {
        if (zrlib().frameCount == 3) zrlib().loopState = -1;
    };
    zrlib().midlet = newObject<javax_microedition_midlet_MIDlet>();
    zrlib().loopState = -1;
    GameLibraryInit(s_canvas);
    EXPECT_NE(zrlib().sharedRandom, nullptr);
    {
        SafeRegion waiting;
        for (int i = 0; i < 500 && s_destroyed == 0; ++i)
            host::sleepMs(10);
    }
    ASSERT_EQ(s_destroyed, 1);
    EXPECT_EQ(s_canvas->updates, 3);
    EXPECT_EQ(zrlib().frameKeys, nullptr);
    EXPECT_EQ(zrlib().liveKeys, nullptr);
    // Wait for the thread to leave its slot before the fixture tears the runtime down.
    {
        SafeRegion waiting;
        for (int i = 0; i < 500 && java_lang_Thread::activeCount() > 1; ++i)
            host::sleepMs(10);
    }
    EXPECT_EQ(java_lang_Thread::activeCount(), 1);
}

} // namespace
} // namespace kelvra::test
