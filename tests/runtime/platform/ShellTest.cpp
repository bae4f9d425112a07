// The process shell with the real window under the dummy video driver: start-up, the window procedure,
// power, orientation, the display back ends and the end of a run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/Browser.h"
#include "host/Files.h"
#include "host/Gain.h"
#include "host/Power.h"
#include "host/Screen.h"
#include "host/Shell.h"
#include "host/Surfaces.h"
#include "host/Window.h"
#include "runtime/io/BusyIndicator.h"
#include "runtime/lang/Thread.h"
#include "runtime/lang/Throwable.h"
#include "runtime/lcdui/Canvas.h"
#include "runtime/platform/Application.h"
#include "runtime/platform/DisplayBackend.h"
#include "runtime/platform/InputMapping.h"
#include "runtime/platform/PlatformMessages.h"
#include "runtime/platform/ProcessShell.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/ObjectManager.h"
#include "runtime/vm/VmContext.h"
#include "tests/host/HostTestSupport.h"

namespace kelvra {
namespace {

using namespace host;

// One process-wide log that the fakes append to and the tests compare as a whole vector, so an
// expectation checks the order of calls and also that nothing else was called. It is never emptied
// on its own: SetUp, start() and the tests clear it at the point from which they want to count.
std::vector<std::string>& calls() {
    static std::vector<std::string> list;
    return list;
}

// Carries a class id and no behaviour. The service callbacks below receive it as a plain Object
// and ignore it, so the log entries come from the callbacks, not from this object.
class FakeMidlet : public Object {
  public:
    FakeMidlet() : Object(Cls::Velkaroth) {}
};

// Turns each canvas callback into one line of the log. Key lines hold the code after the variant's
// key table was applied, so F1 shows up as "keyPressed -6". paint draws nothing; it just proves
// that a paint took place.
class RecordingCanvas : public javax_microedition_lcdui_Canvas {
  public:
    RecordingCanvas() : javax_microedition_lcdui_Canvas(Cls::cGame) {}
    void keyPressed(int32_t code) override {
        calls().push_back("keyPressed " + std::to_string(code));
        handlerThread = std::this_thread::get_id();
    }
    // Static, so a test can read it without holding the canvas that startApp created. It is
    // written on key presses only and keeps the thread of the latest one.
    static inline std::thread::id handlerThread;
    void keyReleased(int32_t code) override { calls().push_back("keyReleased " + std::to_string(code)); }
    void pointerPressed(int32_t x, int32_t y) override { record("pointerPressed", x, y); }
    void pointerReleased(int32_t x, int32_t y) override { record("pointerReleased", x, y); }
    void pointerDragged(int32_t x, int32_t y) override { record("pointerDragged", x, y); }
    void showNotify() override { calls().push_back("showNotify"); }
    void hideNotify() override { calls().push_back("hideNotify"); }
    void paint(javax_microedition_lcdui_Graphics*) override { calls().push_back("paint"); }

  private:
    static void record(const char* what, int32_t x, int32_t y) {
        calls().push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
    }
};

// Builds a fresh set on each call, so a test can replace single callbacks before handing the set
// to a start helper without touching other tests.
ProgramServices fakeServices() {
    ProgramServices services;
    services.createMidlet = []() -> Object* { return newObject<FakeMidlet>(); };
    // Like the game's MIDlet: the first startApp makes the canvas current.
    services.startApp = [](Object*) {
        calls().push_back("startApp");
        Application* app = getApplication();
        // startApp is also called on each resume. The check keeps the first canvas then, so a
        // resume logs "startApp" and "showNotify" for the same object instead of swapping in a new
        // one.
        if (!app->current()) app->setCurrent(newObject<RecordingCanvas>());
    };
    services.pauseApp = [](Object*) { calls().push_back("pauseApp"); };
    services.destroyApp = [](Object*, int32_t unconditional) {
        calls().push_back("destroyApp " + std::to_string(unconditional));
    };
    services.stopThreads = [] { calls().push_back("stopThreads"); };
    return services;
}

// Fixture for tests that run the shell inside the test process. Variant, gain, orientation, power
// requests and the VM context are process-wide, so they are put back around each test. Tests call
// start(), inject events into the window, then pump() to have them handled before looking at
// calls().
class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        selectVariant(vgaVariant());
        calls().clear();
        setDisplayOrientation(DMDO_0);
        setProcessGain(0xFFFFFFFF);
        stopPowerNotifications();
    }
    void TearDown() override {
        // Tests that end their run themselves have set shutDownDone already; the others are shut
        // down here. This has to come before resetPlatformState, which drops both the window and
        // the flag being tested.
        if (platformState().window && !platformState().shutDownDone) ShutdownPlatform();
        resetPlatformState();
        setScreenSizeForTesting(0, 0);
        setDisplayOrientation(DMDO_0);
        stopPowerNotifications();
        setDirectDisplayAvailable(true);
        // Tests that quit or request a page leave the flag false, and the VM context outlives the
        // run.
        getVmContext().running = true;
    }

    // Brings the program up to its main loop.
    void start(std::u16string displayMode = u"GDI", bool orientationCheck = true,
               ProgramServices services = fakeServices(), uint32_t threadEndWaitMs = 3000) {
        // Starts from an empty state but does not shut down a run still in progress. A test that
        // calls start() twice must end the first run itself.
        resetPlatformState();
        PlatformState& state = platformState();
        state.services = std::move(services);
        state.settings.threadEndWaitMs = threadEndWaitMs;
        state.settings.debugLog = false;
        state.settings.displayMode = std::move(displayMode);
        state.settings.orientationCheck = orientationCheck;
        state.programFolder = getProgramFolder();
        // The ASSERT macros leave through a bare return, so this helper has to return void, and a
        // failure here leaves the helper rather than the calling test.
        ASSERT_TRUE(InitInstance(SW_SHOW));
        getVmContext().running = true;
        ASSERT_EQ(startPlatform(getVmContext()), 0);
        // Lets the start-up messages be handled, then drops what they logged. A test therefore
        // begins with an empty log, with the canvas already current and shown.
        pump();
        calls().clear();
    }
    // Handles injected events by running main loop passes on the calling thread. It stops as soon
    // as a pass reports the end of the run, because the application is gone by then and a further
    // pass would have nothing to work on.
    static void pump(int passes = 2) {
        for (int i = 0; i < passes; ++i)
            if (!mainLoopPass(getVmContext())) return;
    }
    // These two dereference without a check, so they hold between a successful start and the
    // shut-down, which clears the application.
    static Window& window() { return *platformState().window; }
    static Application& app() { return *platformState().application; }
};

// Calls the two mapping functions directly, so no window or fixture is needed. The VGA table folds
// Enter, the arrows, the main-row digits, F8 and F9 into -999, while the QVGA table gives each its
// own code: main-row 7 is -999 in one and '7' in the other. F1 and F2 agree in both, and the later
// rows check keys that pass through unchanged.
TEST(KeyMapping, EachProgramsTable) {
    struct Case {
        uint32_t key;
        int32_t vga;
        int32_t qvga;
    } cases[] = {{VK_RETURN, -999, -5},
                 {VK_LEFT, -999, -3},
                 {VK_UP, -999, -1},
                 {VK_RIGHT, -999, -4},
                 {VK_DOWN, -999, -2},
                 {VK_0, -999, '0'},
                 {VK_0 + 7, -999, '7'},
                 {VK_9, -999, '9'},
                 {VK_NUMPAD0, VK_NUMPAD0, '0'},
                 {VK_NUMPAD0 + 7, VK_NUMPAD0 + 7, '7'},
                 {VK_NUMPAD0 + 9, VK_NUMPAD0 + 9, '9'},
                 {VK_F8, -999, '*'},
                 {VK_F9, -999, '#'},
                 {VK_F1, -6, -6},
                 {VK_F2, -7, -7},
                 {VK_A, 'A', 'A'},
                 {VK_Z, 'Z', 'Z'},
                 {VK_SPACE, ' ', ' '},
                 {VK_F3, 0x72, 0x72},
                 {VK_F6, 0x75, 0x75},
                 {VK_ESCAPE, 0x1B, 0x1B},
                 {12, 12, 12},
                 {121, 121, 121}};
    for (const Case& c : cases) {
        EXPECT_EQ(MapVirtualKeyToGameKey(c.key), c.vga) << c.key;
        EXPECT_EQ(MapVirtualKeyToGameKeyQvga(c.key), c.qvga) << c.key;
    }
    // Ties the tables to the variants: the shell reaches the mapping through this pointer, so
    // without these checks the rows above could pass for functions that no program uses.
    EXPECT_EQ(vgaVariant().mapVirtualKey, &MapVirtualKeyToGameKey);
    EXPECT_EQ(qvgaVariant().mapVirtualKey, &MapVirtualKeyToGameKeyQvga);
}

// The language call selects one table for the whole process and getPlatformMessage indexes the
// table chosen last. Index 6 is compared across languages; ids 5 and 0x11 give the English text.
TEST(PlatformMessages, LanguagesAndBounds) {
    LocalizedPlatformMessages(7);
    EXPECT_STREQ(getPlatformMessage(6), "Bitte warten");
    LocalizedPlatformMessages(22);
    EXPECT_STREQ(getPlatformMessage(6), "Aguarde");
    LocalizedPlatformMessages(12);
    EXPECT_STREQ(getPlatformMessage(6), "Merci de patienter");
    LocalizedPlatformMessages(5);
    EXPECT_STREQ(getPlatformMessage(6), "Please wait");
    LocalizedPlatformMessages(0x11);
    EXPECT_STREQ(getPlatformMessage(6), "Please wait");
    EXPECT_STREQ(getPlatformMessage(2), "Notice");
    // An index outside the table gives the text "NULL", not a null pointer, at both ends: 7 lies
    // past the last message and -1 before the first.
    EXPECT_STREQ(getPlatformMessage(7), "NULL");
    EXPECT_STREQ(getPlatformMessage(-1), "NULL");
}

TEST_F(ShellTest, StartUpShowsTheCanvasAndRepaintsOnlyWhileVisible) {
    start();
    ASSERT_NE(app().current(), nullptr);
    EXPECT_TRUE(getVmContext().visible);
    // The cast holds because the fake startApp made a RecordingCanvas current. Width and height
    // come from the VGA variant's 480 x 640 device screen.
    auto* canvas = static_cast<javax_microedition_lcdui_Canvas*>(app().current());
    EXPECT_EQ(canvas->getWidth(), 480);
    EXPECT_EQ(canvas->getHeight(), 640);
    // Counted as a difference, so frames presented earlier do not matter. repaint is synchronous
    // here: when it returns, paint has run and the frame has been presented, with no pump in
    // between.
    const uint64_t before = window().presentedFrameCount();
    canvas->repaint();
    EXPECT_EQ(window().presentedFrameCount(), before + 1);
    EXPECT_EQ(calls(), std::vector<std::string>{"paint"});

    // Losing the focus clears the visible flag once the message is pumped. From then on repaint
    // returns without calling paint or presenting, so both the log and the frame count must stand
    // still.
    window().injectFocus(false);
    pump();
    EXPECT_FALSE(getVmContext().visible);
    // Read after the pump and before the repaint, so the comparison covers that repaint alone.
    const uint64_t hidden = window().presentedFrameCount();
    calls().clear();
    canvas->repaint();
    EXPECT_EQ(window().presentedFrameCount(), hidden);
    EXPECT_TRUE(calls().empty());
}

TEST_F(ShellTest, KeysReachTheCanvasExceptSystemAndVolumeKeys) {
    start();
    // Each key is pressed and released. The main-row 5 arrives as -999, Escape and volume up add
    // no key line, so five keys leave three press and release pairs.
    for (uint32_t key : {VK_F1, VK_F2, VK_0 + 5, VK_ESCAPE, VK_VOLUMEUP}) {
        window().injectKey(key, true);
        window().injectKey(key, false);
    }
    pump();
    // The system key's release hands it to the shell with the game minimised, which takes the focus.
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"keyPressed -6", "keyReleased -6", "keyPressed -7", "keyReleased -7",
                                        "keyPressed -999", "keyReleased -999", "pauseApp", "hideNotify"}));
    EXPECT_TRUE(window().isMinimized());
}

TEST_F(ShellTest, VolumeKeysStepTheProcessGainWithinLimits) {
    start();
    // The two 16-bit halves of the gain are stepped separately by 0x1999 and held within 0 and
    // 0xFFFF. Going up, 0xE664 becomes 0xFFFD while 0xE665 goes to 0xFFFF, hence 0xFFFFFFFD in the
    // first row. Going down, 0x1A00 becomes 0x0067 and 0x1999 becomes 0, and a half already at 0
    // stays there.
    struct Case {
        uint32_t key, before, after;
    } cases[] = {{VK_VOLUMEUP, 0xE665E664, 0xFFFFFFFD},
                 {VK_VOLUMEUP, 0xE6650000, 0xFFFF1999},
                 {VK_VOLUMEDOWN, 0x19991A00, 0x00000067},
                 {VK_VOLUMEDOWN, 0x00001999, 0x00000000}};
    for (const Case& c : cases) {
        setProcessGain(c.before);
        window().injectKey(c.key, true);
        // Press and release together must make a single step; a shell that reacted to both would
        // move the gain twice and miss the expected value.
        window().injectKey(c.key, false);
        pump();
        EXPECT_EQ(processGain(), c.after) << std::hex << c.before;
        // The shell keeps a copy of the gain in the VM context, which has to follow the process
        // gain.
        EXPECT_EQ(getVmContext().volume, c.after);
    }
    EXPECT_TRUE(calls().empty());
}

TEST_F(ShellTest, StylusIsScaledFromASmallerDevice) {
    // Set before start(), so the window comes up on the smaller screen. The canvas stays 480 x
    // 640, which makes the factor 2 in both directions: 10,21 becomes 20,42 and the last device
    // pixel 239,319 becomes 478,638. TearDown's call with 0, 0 takes the override away.
    setScreenSizeForTesting(240, 320);
    start();
    window().injectStylus(StylusAction::Down, 10, 21);
    window().injectStylus(StylusAction::Move, 120, 160);
    window().injectStylus(StylusAction::Up, 239, 319);
    pump();
    EXPECT_EQ(calls(), (std::vector<std::string>{"pointerPressed 20,42", "pointerDragged 240,320",
                                                 "pointerReleased 478,638"}));
}

TEST_F(ShellTest, FocusLossPausesAndSwallowsTheNextRelease) {
    start();
    window().injectFocus(false);
    pump();
    EXPECT_EQ(calls(), (std::vector<std::string>{"pauseApp", "hideNotify"}));
    // A focus loss calls pauseApp and hideNotify but does not leave the application marked as
    // paused, unlike the power broadcasts in the next test.
    EXPECT_FALSE(app().paused());
    // Power notifications are tied to the focus: given up when it is lost and requested again when
    // it returns, as the check after the next pump shows.
    EXPECT_FALSE(powerNotificationsRequested());

    calls().clear();
    window().injectFocus(true);
    pump();
    EXPECT_EQ(calls(), (std::vector<std::string>{"startApp", "showNotify"}));
    EXPECT_TRUE(powerNotificationsRequested());

    calls().clear();
    // The first stylus contact after the focus returns delivers its press, while its drag to 7,8
    // and release at 9,10 are dropped. The second contact arrives whole, so the swallowing ends
    // with that first release.
    window().injectStylus(StylusAction::Down, 5, 6);
    window().injectStylus(StylusAction::Move, 7, 8);
    window().injectStylus(StylusAction::Up, 9, 10);
    window().injectStylus(StylusAction::Down, 1, 2);
    window().injectStylus(StylusAction::Up, 3, 4);
    pump();
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"pointerPressed 5,6", "pointerPressed 1,2", "pointerReleased 3,4"}));
}

TEST_F(ShellTest, PowerBroadcastsPauseAndResumeOnce) {
    // The orientation guard resumes a paused game in every pass while the orientation is right.
    start(u"GDI", false);
    ASSERT_TRUE(powerNotificationsRequested());
    // The rows build on each other, each starting from the paused state the previous one left.
    // IDLE pauses, so SUSPEND after it finds the game paused and calls nothing; the second ON
    // likewise finds it running. Reordering the rows changes what they should expect.
    struct Step {
        uint32_t flags;
        std::vector<std::string> expected;
        bool paused;
    } steps[] = {{POWER_STATE_IDLE, {"pauseApp", "hideNotify"}, true},
                 {POWER_STATE_SUSPEND, {}, true},
                 {POWER_STATE_ON, {"startApp", "showNotify"}, false},
                 {POWER_STATE_ON, {}, false},
                 {POWER_STATE_UNATTENDED, {"pauseApp", "hideNotify"}, true},
                 {POWER_STATE_ON, {"startApp", "showNotify"}, false}};
    for (const Step& step : steps) {
        calls().clear();
        // The broadcast is queued and handled in the pass that follows, so one pass per step is
        // enough and nothing is logged before it.
        ASSERT_TRUE(postPowerBroadcast(PBT_TRANSITION, step.flags));
        pump(1);
        EXPECT_EQ(calls(), step.expected) << std::hex << step.flags;
        EXPECT_EQ(app().paused(), step.paused) << std::hex << step.flags;
    }
}

TEST_F(ShellTest, WrongOrientationShowsTheWaitNoticeAndResumes) {
    start();
    setDisplayOrientation(DMDO_90);
    // Called directly instead of through the loop, so the state between pause and resume can be
    // seen. With the display at 90 degrees it returns 0, pauses the game, draws the notice and
    // turns the display back to DMDO_0.
    EXPECT_EQ(OrientationCheck(), 0);
    EXPECT_TRUE(app().paused());
    EXPECT_EQ(calls(), (std::vector<std::string>{"pauseApp", "hideNotify"}));
    EXPECT_EQ(displayOrientation(), DMDO_0);
    Frame notice = window().lastPresentedFrame();
    ASSERT_EQ(notice.width, 480);
    // A pixel counts as red when its red byte is above 0x80 and the lower two bytes together are
    // below 0x4040, which keeps white and grey text out. Rows from half the height down, 320 of
    // 640, set redBelow and the rest set redAbove.
    bool redBelow = false, redAbove = false;
    for (int32_t y = 0; y < notice.height; ++y)
        for (int32_t x = 0; x < notice.width; ++x)
            if ((notice.at(x, y) & 0xFF0000) > 0x800000 && (notice.at(x, y) & 0xFFFF) < 0x4040)
                (y >= notice.height / 2 ? redBelow : redAbove) = true;
    EXPECT_TRUE(redBelow);
    EXPECT_FALSE(redAbove);
    // The mask drops the top byte, so the corner has to be black whatever that byte holds.
    EXPECT_EQ(notice.at(10, 10) & 0xFFFFFF, 0u);

    calls().clear();
    // The check has already put the orientation right, so the next passes find nothing wrong and
    // resume the paused game.
    pump();
    EXPECT_FALSE(app().paused());
    EXPECT_EQ(calls(), (std::vector<std::string>{"startApp", "showNotify"}));
}

TEST_F(ShellTest, TheBusyIndicatorDrawsOnTheWindowOfTheThreadedProgram) {
    start();
    // start() installed the painter; calling it through the pointer tests the same route that the
    // code reporting progress takes.
    ASSERT_EQ(busyIndicatorPainter(), &paintBusyIndicator);
    const uint64_t before = window().presentedFrameCount();
    // The painter presents by itself, so the count rises by one although no canvas repaint takes
    // place.
    busyIndicatorPainter()(busyIndicatorFrame(0, kBusyIndicatorX, kBusyIndicatorY));
    EXPECT_EQ(window().presentedFrameCount(), before + 1);
    // The text is drawn from the indicator's position down, nowhere above it.
    const Frame frame = window().lastPresentedFrame();
    bool litAbove = false, litBelow = false;
    for (int32_t y = 0; y < frame.height; ++y)
        for (int32_t x = 0; x < frame.width; ++x) {
            // Any non-zero pixel counts as lit, which works because the rest of the frame is
            // black. Both factors are widened before the multiplication, so the index is computed
            // in size_t.
            const bool lit = frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)] != 0;
            (y < kBusyIndicatorY ? litAbove : litBelow) |= lit;
        }
    EXPECT_TRUE(litBelow);
    EXPECT_FALSE(litAbove);
    // The painter is a process-wide pointer that TearDown does not reset, so it is removed here
    // before the window it draws on goes away.
    setBusyIndicatorPainter(nullptr);
}

TEST_F(ShellTest, QuitMessageEndsTheRunWithItsExitCode) {
    start();
    window().postQuitMessage(3);
    // Calls one pass directly instead of pump(), because the return value is part of the test:
    // false tells the loop that the run is over. The same pass has already stored the exit code
    // and shut everything down.
    EXPECT_FALSE(mainLoopPass(getVmContext()));
    EXPECT_EQ(platformState().exitCode, 3);
    EXPECT_TRUE(platformState().shutDownDone);
    EXPECT_EQ(getVmContext().application, nullptr);
    EXPECT_EQ(getVmContext().displayBackend, nullptr);
    // The library's threads are stopped after destroyApp, before the wait for the game's threads.
    EXPECT_EQ(calls(), (std::vector<std::string>{"destroyApp 1", "stopThreads"}));
    ShutdownPlatform(); // a second call does nothing
    EXPECT_EQ(calls().size(), 2u);
}

// A game thread that ignores destroyApp and collects when told to.
class StragglerThread : public java_lang_Thread {
  public:
    StragglerThread() = default;
    void run() override {
        // Runs until the test sets release, whatever the shut-down asks. The exchange takes a
        // request and clears it in one step, so one request leads to one collection. The counter
        // rises after the collection has returned, so a test that sees it change knows the
        // collection is complete.
        while (!release) {
            if (collectNow.exchange(false)) {
                ObjectManager::current()->gc(gcflags::kForced);
                collections.fetch_add(1);
            }
            java_lang_Thread::sleep(1);
        }
    }
    // These flags are set by the test's thread and read by the game thread, with the counter going
    // the other way, so they are atomic.
    std::atomic<bool> release{false};
    std::atomic<bool> collectNow{false};
    std::atomic<int32_t> collections{0};

    // Hands the thread object from the startApp callback to the test. It is a plain pointer that
    // does not keep the object alive, so the test sets it back to null after freeing the pools.
    static inline std::atomic<StragglerThread*> started{nullptr};
};

// The shut-down gives up on a thread that does not end and leaves the pools to the process's end,
// but the Application is deleted all the same: a collection on that thread afterwards must not
// visit it (under AddressSanitizer a read of the freed Application fails the test).
TEST_F(ShellTest, AThreadThatOutlivesTheShutDownWaitCanStillCollect) {
    ProgramServices services = fakeServices();
    // Keeps the ordinary fake start callable from the replacement, so the canvas is still made
    // current before the extra thread starts.
    const auto fakeStart = services.startApp;
    services.startApp = [fakeStart](Object* midlet) {
        fakeStart(midlet);
        auto* thread = newObject<StragglerThread>();
        StragglerThread::started = thread;
        thread->start();
    };
    // A wait of 50 ms instead of the default 3000 makes the shut-down give up quickly; the thread
    // is certain to miss the limit, as it waits for a flag set further down.
    start(u"GDI", true, services, 50);
    StragglerThread* thread = StragglerThread::started;
    ASSERT_NE(thread, nullptr);
    window().postQuitMessage(0);
    ::testing::internal::CaptureStdout();
    // The pass must report the end of the run although the thread is still going; the log line
    // shows that it gave up waiting instead of having seen the thread end.
    EXPECT_FALSE(mainLoopPass(getVmContext()));
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Application::close: a thread did not end"), std::string::npos) << log;
    EXPECT_EQ(getVmContext().application, nullptr);
    // The point of the test depends on this: the application is gone while the thread runs on. The
    // thread object may still be read because the pools it lives in were not freed.
    ASSERT_EQ(java_lang_Thread::isAlive(thread), 1);

    // Asks for the collection from the surviving thread and waits for the counter, so the
    // collection has run its full course before the thread is told to stop.
    thread->collectNow = true;
    while (thread->collections == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The thread must have ended before the pools are freed, since its own object and the flags
    // that run() reads are stored in them.
    thread->release = true;
    while (java_lang_Thread::isAlive(thread))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // What the shut-down left to the process's end, this test frees itself.
    ObjectManager* objects = ObjectManager::current();
    ASSERT_NE(objects, nullptr);
    // The order matters: the manager frees its objects first, then the manager itself is deleted,
    // and the memory pools go last because they hold the objects.
    objects->gc(gcflags::kFreeAll);
    delete objects;
    destroyMemoryManagers();
    StragglerThread::started = nullptr;
}

TEST_F(ShellTest, DdrawDisplayPresentsItsBackSurface) {
    start(u"DDRAW");
    ASSERT_NE(getVmContext().displayBackend, nullptr);
    // One row is 480 pixels of 16 bits, so 960 bytes.
    EXPECT_EQ(getVmContext().displayBackend->backBufferRowBytes(), 960);
    auto* canvas = static_cast<javax_microedition_lcdui_Canvas*>(app().current());
    const uint64_t before = window().presentedFrameCount();
    canvas->repaint();
    EXPECT_EQ(window().presentedFrameCount(), before + 1);

    // Lost surfaces are restored before the next present, over the same back-buffer memory.
    auto* display = static_cast<DisplayDDraw*>(getVmContext().displayBackend);
    uint16_t* const pixels = display->backBuffer();
    // Simulates the system taking the surfaces away. The next repaint must still present one
    // frame, and the back-buffer address must not change, so a pointer taken before the loss keeps
    // working.
    display->surfaces()->loseSurfaces();
    canvas->repaint();
    EXPECT_EQ(window().presentedFrameCount(), before + 2);
    EXPECT_EQ(display->backBuffer(), pixels);
    EXPECT_FALSE(display->surfaces()->back().isLost());
}

TEST_F(ShellTest, DisplayModesPrintTheirLines) {
    // Creates the window without starting the platform, so openDisplay can be called repeatedly
    // with no application running.
    ASSERT_TRUE(InitInstance(SW_SHOW));
    VmContext& vm = getVmContext();
    // AUTO tries DDRAW first and falls back to GDI, printing a line for each attempt; a direct
    // request for DDRAW has no fallback and returns 0. The mode is compared with its case, so
    // "gdi" is invalid. The texts are compared whole, including their differing newlines.
    struct Case {
        const char16_t* mode;
        bool direct;
        int32_t result;
        const char* text;
    } cases[] = {
        {u"GDI", true, 1, "\nApplicationImpl::openDisplay(GDI): Using GDI display type.\n\n"},
        {u"DDRAW", true, 1, "openDisplay(DDRAW): Using DDRAW display type.\n"},
        {u"DDRAW", false, 0, "openDisplay(DDRAW): Could not create a DDRAW display type.\n"},
        {u"AUTO", true, 1, "\nApplicationImpl::openDisplay(AUTO): Using DDRAW display type.\n\n"},
        {u"AUTO", false, 1,
         "\nApplicationImpl::openDisplay(AUTO): Could not create a DDRAW display type.\n\n"
         "\nApplicationImpl::openDisplay(AUTO): Using GDI display type.\n\n"},
        {u"gdi", true, 0, "\nApplicationImpl::openDisplay(): Display type invalid.\n\n"},
    };
    for (const Case& c : cases) {
        setDirectDisplayAvailable(c.direct);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(openDisplay(vm, platformState().window.get(), c.mode, 480, 640), c.result);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.text);
        if (c.result) {
            EXPECT_NE(vm.displayBackend->backBuffer(), nullptr);
        }
    }
    // No application took over the last display, so the test deletes it. The pointer is cleared as
    // well because TearDown still runs ShutdownPlatform for the open window and must not find a
    // deleted display.
    delete vm.displayBackend;
    vm.displayBackend = nullptr;
}

TEST_F(ShellTest, UnknownDisplayModeFailsTheStart) {
    const std::string home = ::testing::TempDir() + "kelvra-shell-home";
    std::filesystem::create_directories(home);
    // Points the program's files at a temporary folder. The file layer has to be told to read the
    // environment again, both after setting the variable and after removing it.
    setenv("KELVRA_HOME", home.c_str(), 1);
    reloadFileEnvironment();
    ProgramSettings settings;
    settings.debugLog = false;
    settings.displayMode = u"VGA";
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Goes through the whole program entry instead of start(), so both output streams are captured
    // around it. An unknown mode ends it with -1.
    const int exitCode = runProgram(vgaVariant(), fakeServices(), settings);
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string out = ::testing::internal::GetCapturedStdout();
    unsetenv("KELVRA_HOME");
    reloadFileEnvironment();
    EXPECT_EQ(exitCode, -1);
    EXPECT_NE(out.find("\nApplicationImpl::openDisplay(): Display type invalid.\n"), std::string::npos);
    // The failure comes before the MIDlet is started, so neither startApp nor the destroyApp and
    // stopThreads of a normal end are logged.
    EXPECT_TRUE(calls().empty());
    // The reason reaches the terminal and, headless, the log line that stands for the message box.
    EXPECT_EQ(err, "kelvra_vga: the display could not be set up as \"VGA\"\n");
    EXPECT_NE(
        out.find("Message box \"Quellmar - Kelvra\": the display could not be set up as \"VGA\" [OK]\n"),
        std::string::npos)
        << out;
}

TEST_F(ShellTest, PlatformRequestStartsTheBrowserAndEndsTheRun) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / "kelvra-browser-stub";
    fs::create_directories(dir);
    const fs::path record = dir / "args.txt";
    fs::remove(record);
    {
        std::ofstream stub(dir / "stub-open");
        stub << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << record.string() << ".tmp'\nmv '"
             << record.string() << ".tmp' '" << record.string() << "'\n";
    }
    fs::permissions(dir / "stub-open", fs::perms::owner_all);
    // A std::string must not be built from a null pointer, so an unset PATH becomes an empty text.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The stub's folder comes first, so the lookup of stub-open finds it, while the shell and mv
    // that the script needs are still found in the old path.
    setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
    setBrowserCommandForTesting("stub-open");

    start();
    // Refused: not http(s); the program keeps running.
    EXPECT_EQ(platformRequest(u"file:///etc/passwd"), 0);
    EXPECT_TRUE(getVmContext().running);
    // The return value is 0 for a refused and for an accepted address alike, so the running flag
    // is what tells them apart. The "?" and ";" would be special to a shell; the recorded count of
    // 1 shows the address arrived as a single argument.
    EXPECT_EQ(platformRequest(u"https://example.com/a?b=1;c"), 0);
    EXPECT_FALSE(getVmContext().running);
    EXPECT_EQ(platformState().exitCode, 0);
    // The request just clears the running flag; the loop notices it and carries out the shut-down,
    // after which the application is null.
    RunMainLoop(getVmContext());
    EXPECT_EQ(getVmContext().application, nullptr);

    // The browser runs as a separate process, so its record may appear later. The wait is limited
    // to 200 times 10 ms, two seconds in all.
    for (int i = 0; i < 200 && !fs::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(record);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "1|https://example.com/a?b=1;c");
    setBrowserCommandForTesting(nullptr);
    setenv("PATH", oldPath.c_str(), 1);
}

// kelvra_vga as it runs the game's MIDlet: the desktop window turned back.
const Variant& turnedVga() {
    // Static, so the returned reference stays valid for the rest of the process. The lambda copies
    // the VGA variant once and changes the one field.
    static const Variant variant = [] {
        Variant v = vgaVariant();
        v.pictureTurned = true;
        return v;
    }();
    return variant;
}

TEST_F(ShellTest, TheTurnedWindowSendsAClickToTheDevicePointShownUnderIt) {
    EXPECT_TRUE(vgaVariant().pictureTurned);
    EXPECT_FALSE(qvgaVariant().pictureTurned);
    // A null rotate leaves the variable unset and the variant's own setting applies; "0" switches
    // the turning off. Turned, the click at 100,30 lands at x = 479 - 30 = 449 and y = 100;
    // unturned, it arrives as 100,30.
    const struct {
        const char* rotate;
        bool turned;
        const char* pressed;
    } cases[] = {{nullptr, true, "pointerPressed 449,100"}, {"0", false, "pointerPressed 100,30"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotate ? c.rotate : "unset");
        // In place before start(), and undone at the end of each round, so the second round does
        // not see the first one's setting.
        host::testing::ScopedEnv rotate("KELVRA_ROTATE", c.rotate);
        selectVariant(turnedVga());
        start();
        EXPECT_EQ(window().turned(), c.turned);
        // The device screen stays 480 x 640 either way.
        auto* canvas = static_cast<javax_microedition_lcdui_Canvas*>(app().current());
        EXPECT_EQ(canvas->getWidth(), 480);
        EXPECT_EQ(canvas->getHeight(), 640);
        canvas->repaint();
        EXPECT_EQ(window().lastPresentedFrame().width, 480);
        EXPECT_EQ(window().lastPresentedFrame().height, 640);
        // Removes the paint logged by the repaint above, so the click is the one entry left to
        // compare.
        calls().clear();
        window().pushDesktopTestEvent(DesktopTestEvent::ButtonDown, {}, 100, 30);
        pump();
        EXPECT_EQ(calls(), std::vector<std::string>{c.pressed});
        // start() resets the state without ending a run, so each round shuts its own run down
        // before the next begins.
        ShutdownPlatform();
        resetPlatformState();
    }
}

// A stand-in for the game's thread: each frame is a Canvas.repaint, as the game library's loop makes.
TEST_F(ShellTest, ScriptedEventsReachTheCanvasBeforeTheFrameAfterTheirs) {
    host::testing::ScratchFolder scratch;
    const std::string path = scratch / "script.txt";
    // The stream is a temporary, closed at the end of this statement, so the script is fully
    // written before start(). The number opening each line is the frame the event belongs to.
    std::ofstream(path) << "0 key F1 down\n1 pointer press 10 20\n1 pointer drag 11 21\n"
                           "2 key F1 up\n2 pointer release 12 22\n";
    host::testing::ScopedEnv script("KELVRA_INPUT_SCRIPT", path.c_str());
    start();
    // Start-up presents no frame, so the frame numbers in the script count the repaints below from
    // zero.
    ASSERT_EQ(window().presentedFrameCount(), 0u);
    auto* canvas = static_cast<javax_microedition_lcdui_Canvas*>(app().current());
    std::atomic<bool> done{false};
    // The repaints come from a second thread while this one keeps pumping, as in the threaded
    // program. The thread registers itself with the runtime before its first repaint and
    // unregisters before it reports being done.
    std::thread game([&] {
        registerCurrentThread();
        for (int frame = 1; frame <= 4; ++frame)
            canvas->repaint();
        unregisterCurrentThread();
        done = true;
    });
    // Pumping has to go on for as long as the game thread paints, since the scripted events are
    // handed over in step with its frames. The join comes after the loop, when nothing is left to
    // wait for.
    while (!done)
        pump(1);
    game.join();
    // The frame 0 key comes before the first paint, the two frame 1 pointer events between the
    // first and second, and the frame 2 events between the second and third. The fourth paint has
    // no events before it.
    EXPECT_EQ(calls(), (std::vector<std::string>{"keyPressed -6", "paint", "pointerPressed 10,20",
                                                 "pointerDragged 11,21", "paint", "keyReleased -6",
                                                 "pointerReleased 12,22", "paint", "paint"}));
}

// ---- kelvra_qvga: one thread ----

int g_exitCode = 1000;
// Takes the place of ending the process, so the test goes on and can read the code. The starting
// value 1000 is not a code the tests post, so a hook that was not called shows up.
void recordExit(int code) {
    g_exitCode = code;
}

// Runs the same shell as the single-threaded program. There is no main loop pass to call: the
// window is pumped by the frame step inside java_lang_Thread::sleep and yield, so these tests
// sleep where the others pump.
class QvgaShellTest : public ShellTest {
  protected:
    void SetUp() override {
        // The base part selects the VGA variant, so the QVGA one has to be chosen after it.
        ShellTest::SetUp();
        selectVariant(qvgaVariant());
        setProcessExit(&recordExit);
        g_exitCode = 1000;
    }
    void TearDown() override {
        // Runs first, so a run still open is shut down with the QVGA variant and its hooks in
        // place; they are taken away afterwards.
        ShellTest::TearDown();
        setFrameStep(nullptr);
        setProcessExit(nullptr);
        setImeVirtualKeyForTesting(0);
        // The stored address belongs to a stack frame that no longer exists once the test is over.
        getVmContext().stackBase = 0;
        selectVariant(vgaVariant());
    }
    // Up to the main loop as the one-thread program gets there, then the MIDlet's startApp.
    void startQvga(ProgramServices services = fakeServices()) {
        resetPlatformState();
        PlatformState& state = platformState();
        state.services = std::move(services);
        state.settings.debugLog = false;
        state.programFolder = getProgramFolder();
        state.logicalWidth = 320;
        state.logicalHeight = 240;
        ASSERT_TRUE(InitInstance(SW_SHOW));
        getVmContext().running = true;
        // Gives the collector the upper end of the stack it has to search for references in the
        // single-threaded program. It is set before startPlatform, so it is known before objects
        // are created.
        getVmContext().stackBase = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
        // From here on sleep and yield pump the window through this function; without it the
        // injected events would stay in the queue.
        setFrameStep(&frameStepQvga);
        ASSERT_EQ(startPlatform(getVmContext()), 0);
        EXPECT_EQ(app().midlet(), nullptr) << "the runtime start leaves the MIDlet to the main loop";
        // The threaded start-up ends with the MIDlet already started. Here that is left to the
        // main loop, which this test does not enter, so the call is made by hand.
        ASSERT_TRUE(app().startApp());
        // One frame step handles the messages left from start-up, and then their log entries are
        // dropped.
        java_lang_Thread::sleep(0);
        calls().clear();
    }
};

TEST_F(QvgaShellTest, WindowMessagesAsTheOneThreadProgramHandlesThem) {
    startQvga();
    EXPECT_EQ(getSystemMetrics(SM_CXSCREEN), 320);
    EXPECT_EQ(getSystemMetrics(SM_CYSCREEN), 240);
    using Calls = std::vector<std::string>;
    auto keys = [](uint32_t key) {
        window().injectKey(key, true);
        window().injectKey(key, false);
    };
    auto pressed = [](int32_t code) {
        return Calls{"keyPressed " + std::to_string(code), "keyReleased " + std::to_string(code)};
    };
    // Each row names an action, the calls it should cause and the gain around it. The defaults
    // make rows that have nothing to do with volume check that the gain stays at 0x80008000. F6
    // and F7 step the halves as the volume keys do: 0xFFFEE665 goes up to 0xFFFFFFFF, 0x00011999
    // goes down to 0, and 0 goes up to 0x19991999.
    struct Case {
        const char* what;
        std::function<void()> act;
        Calls expected;
        uint32_t gainBefore = 0x80008000;
        uint32_t gainAfter = 0x80008000;
    } cases[] = {
        {"Enter", [&] { keys(VK_RETURN); }, pressed(-5)},
        {"Left", [&] { keys(VK_LEFT); }, pressed(-3)},
        {"Up", [&] { keys(VK_UP); }, pressed(-1)},
        {"Right", [&] { keys(VK_RIGHT); }, pressed(-4)},
        {"Down", [&] { keys(VK_DOWN); }, pressed(-2)},
        {"F1", [&] { keys(VK_F1); }, pressed(-6)},
        {"F2", [&] { keys(VK_F2); }, pressed(-7)},
        {"F8", [&] { keys(VK_F8); }, pressed(42)},
        {"F9", [&] { keys(VK_F9); }, pressed(35)},
        {"number pad 7", [&] { keys(VK_NUMPAD0 + 7); }, pressed(55)},
        {"main-row 7", [&] { keys(VK_0 + 7); }, pressed(55)},
        {"the input method's Up",
         [&] {
             // The key the input method held back is passed on as it is, without the variant's
             // table: VK_UP is 38 and arrives as 38, whereas the plain Up key above arrives as -1.
             setImeVirtualKeyForTesting(VK_UP);
             keys(VK_PROCESSKEY);
         },
         pressed(38)},
        {"stylus tap, drag and release",
         [&] {
             // The single-threaded program passes no stylus events to the canvas, so the expected
             // list is empty.
             window().injectStylus(StylusAction::Down, 10, 20);
             window().injectStylus(StylusAction::Move, 30, 40);
             window().injectStylus(StylusAction::Up, 30, 40);
         },
         {}},
        {"WM_CANCELMODE resumes as WM_SETFOCUS",
         [&] { window().postMessage(WM_CANCELMODE); },
         {"startApp", "showNotify"}},
        {"WM_SETFOCUS", [&] { window().postMessage(WM_SETFOCUS); }, {"startApp", "showNotify"}},
        {"focus loss pauses", [&] { window().postMessage(WM_KILLFOCUS); }, {"pauseApp", "hideNotify"}},
        // The minimised window loses the focus.
        {"a system key stays with the shell", [&] { keys(VK_ESCAPE); }, {"pauseApp", "hideNotify"}},
        {"F6 at the top", [&] { keys(VK_F6); }, {}, 0xFFFEE665, 0xFFFFFFFF},
        {"F7 at the bottom", [&] { keys(VK_F7); }, {}, 0x00011999, 0x00000000},
        {"F6 steps", [&] { keys(VK_F6); }, {}, 0x00000000, 0x19991999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The system key row leaves the window minimised, so each row begins by restoring it. The
        // sleep below handles the messages this causes, and the log is cleared after that, so they
        // do not count towards the row.
        window().show(SW_RESTORE);
        setImeVirtualKeyForTesting(0);
        java_lang_Thread::sleep(0);
        setProcessGain(c.gainBefore);
        calls().clear();
        c.act();
        java_lang_Thread::sleep(0);
        EXPECT_EQ(calls(), c.expected);
        EXPECT_EQ(processGain(), c.gainAfter);
        // The one row that may minimise the window is found by its text, so renaming that row
        // means changing this line too.
        EXPECT_EQ(window().isMinimized(), std::string(c.what) == "a system key stays with the shell")
            << "only a system key's release steps aside";
    }
}

TEST_F(QvgaShellTest, KeysArriveOnlyInsideSleepAndYieldOnTheMainThread) {
    startQvga();
    auto* canvas = static_cast<javax_microedition_lcdui_Canvas*>(app().current());
    // The press is waiting in the queue while repaint runs, and repaint does not pump. It is
    // delivered by yield, and the release by sleep, which shows that both calls run the frame
    // step.
    window().injectKey(VK_F1, true);
    canvas->repaint();
    EXPECT_EQ(calls(), std::vector<std::string>{"paint"}) << "no key during a paint";
    java_lang_Thread::yield();
    window().injectKey(VK_F1, false);
    java_lang_Thread::sleep(1);
    EXPECT_EQ(calls(), (std::vector<std::string>{"paint", "keyPressed -6", "keyReleased -6"}));
    // The handler ran on the test's own thread, inside the yield call, and not on a thread of the
    // shell.
    EXPECT_EQ(RecordingCanvas::handlerThread, std::this_thread::get_id());
    // With no thread objects in this program, asking about a null thread answers for the one
    // running thread and gives 1.
    EXPECT_EQ(java_lang_Thread::isAlive(nullptr), 1);
    EXPECT_EQ(ThreadSlotCount(getVmContext()), 0) << "no thread table";
}

TEST_F(QvgaShellTest, AQuitMessageInTheFrameStepShutsDownAndExitsWithItsCode) {
    startQvga();
    window().postQuitMessage(3);
    // The frame step inside this sleep takes the quit message, shuts the platform down and calls
    // the exit hook with 3. As the hook returns here, sleep returns too and the state can be
    // examined.
    java_lang_Thread::sleep(1);
    EXPECT_EQ(g_exitCode, 3);
    EXPECT_TRUE(platformState().shutDownDone);
    EXPECT_EQ(getVmContext().application, nullptr);
    EXPECT_FALSE(getVmContext().running);
}

// The game loop's frames as kelvra_qvga makes them: a paint, then the sleep that pumps the window.
TEST_F(QvgaShellTest, ScriptedKeysGoThroughTheMapAndThePointerDoesNothing) {
    host::testing::ScratchFolder scratch;
    const std::string path = scratch / "script.txt";
    // The codes show that the keys go through the QVGA table: Return gives -5, keypad 7 gives 55,
    // * gives 42, # gives 35 and F2 gives -7. The pointer lines are there to prove that they leave
    // no entry.
    std::ofstream(path) << "0 key Return down\n0 key Return up\n1 key Keypad 7 down\n1 pointer press 10 20\n"
                           "2 key * down\n2 key # down\n2 pointer release 10 20\n3 key F2 down\n";
    host::testing::ScopedEnv script("KELVRA_INPUT_SCRIPT", path.c_str());
    startQvga();
    auto* canvas = static_cast<javax_microedition_lcdui_Canvas*>(app().current());
    // The first sleep follows the first paint, so it delivers the events of frames 0 and 1
    // together, unlike in the threaded program. Frame 2 follows the second paint and frame 3 the
    // third, which leaves the last two paints with nothing between them.
    for (int frame = 1; frame <= 5; ++frame) {
        canvas->repaint();
        java_lang_Thread::sleep(1);
    }
    // Events keyed to a frame arrive in a sleep before the frame after theirs is painted.
    EXPECT_EQ(calls(), (std::vector<std::string>{"paint", "keyPressed -5", "keyReleased -5", "keyPressed 55",
                                                 "paint", "keyPressed 42", "keyPressed 35", "paint",
                                                 "keyPressed -7", "paint", "paint"}));
}

uint32_t g_fakeTick = 0;
uint32_t g_fakeStep = 0;
// The clock moves on by a fixed step at each reading instead of with real time, so a step of 0
// freezes it and 5000 makes each reading jump far ahead.
uint32_t fakeTick() {
    return g_fakeTick += g_fakeStep;
}

TEST_F(QvgaShellTest, TheCollectorRunsAfterEverySecondPaintWhateverTheTime) {
    // Installed before the start, so the object manager reads the fake clock from the beginning.
    // It is process-wide and is taken out again at the end of the test.
    ObjectManager::setTickSource(&fakeTick);
    // A frozen clock (kelvra_vga's throttle would hold every ordinary request back) and a slow one.
    for (uint32_t step : {0u, 5000u}) {
        SCOPED_TRACE(step);
        g_fakeStep = step;
        startQvga();
        auto* canvas = static_cast<javax_microedition_lcdui_Canvas*>(app().current());
        ObjectManager& objects = *app().objectManager();
        const uint64_t before = objects.collectionCount();
        for (int paint = 1; paint <= 9; ++paint) {
            // One request falls on an odd paint and one on an even one. At paint 3 the request is
            // cleared without an extra collection, as the count stays at 3 / 2 = 1; at paint 6 the
            // collection is due anyway and the count becomes 3.
            if (paint == 3 || paint == 6) app().requestCollection();
            canvas->repaint();
            EXPECT_FALSE(app().collectionRequested()) << paint;
            EXPECT_EQ(objects.collectionCount() - before, static_cast<uint64_t>(paint / 2)) << paint;
            // The painted-frame counter starts again with each collection, so it reads 1 after an
            // odd paint and 0 after an even one.
            EXPECT_EQ(app().paintedFrameCount(), paint % 2) << paint;
        }
        ShutdownPlatform();
        resetPlatformState();
    }
    ObjectManager::setTickSource(nullptr);
}

// The game loop's own frame, below the shell's stored base: a reference kept only here survives.
[[gnu::noinline]] void paintWhileHolding(javax_microedition_lcdui_Canvas* canvas, int paints,
                                         const void** heldAt) {
    // volatile makes the compiler keep the pointer in this stack slot instead of a register or
    // dropping it before the loop ends. The slot is then the one place where the collector can
    // find the reference.
    Object* volatile held = newObject<FakeMidlet>();
    *heldAt = const_cast<const void*>(static_cast<const volatile void*>(&held));
    for (int i = 0; i < paints; ++i)
        canvas->repaint();
    // Asks the manager whether the object is still on its books after the last collection; had the
    // slot been overlooked, it would have been removed by then.
    EXPECT_TRUE(getApplication()->objectManager()->isRegisteredObject(held));
}

TEST_F(QvgaShellTest, AnObjectHeldOnlyByALocalOfTheGameLoopSurvivesCollections) {
    startQvga();
    auto* canvas = static_cast<javax_microedition_lcdui_Canvas*>(app().current());
    ObjectManager& objects = *app().objectManager();
    const uint64_t before = objects.collectionCount();
    const void* heldAt = nullptr;
    paintWhileHolding(canvas, 200, &heldAt);
    // With a collection at each second paint, 200 paints make 100. This shows that the object
    // survived real collections and not just an idle collector.
    EXPECT_EQ(objects.collectionCount() - before, 100u);
}

// A game canvas whose run throws, as a crash in the game loop would.
class ThrowingCanvas : public javax_microedition_lcdui_Canvas, public java_lang_Runnable {
  public:
    ThrowingCanvas() : javax_microedition_lcdui_Canvas(Cls::cGame) {}
    // The Runnable part lies at a different address from the Canvas part of the same object, so
    // the cast here must make the adjustment before the pointer becomes void*. Other ids go to the
    // canvas.
    void* getInterface(int32_t id) override {
        if (id == classTable().idOf(Cls::java_lang_Runnable)) return static_cast<java_lang_Runnable*>(this);
        return javax_microedition_lcdui_Canvas::getInterface(id);
    }
    void paint(javax_microedition_lcdui_Graphics*) override {}
    // Logs before it throws, so the test can tell that run was reached and that the program did
    // not fail earlier.
    void run() override {
        calls().push_back("run");
        throwNew(Cls::java_lang_IllegalStateException);
    }
};

TEST_F(QvgaShellTest, AThrowableThatEndsRunEndsTheProgramWithMinusOne) {
    host::testing::ScratchFolder scratch;
    host::testing::ScopedEnv home("KELVRA_HOME", scratch.path().c_str());
    host::reloadFileEnvironment();
    ProgramServices services = fakeServices();
    // Replaces the fake start, since the current canvas must be one with a run method: the
    // single-threaded program calls it as its game loop.
    services.startApp = [](Object*) {
        calls().push_back("startApp");
        getApplication()->setCurrent(newObject<ThrowingCanvas>());
    };
    ::testing::internal::CaptureStdout();
    // Runs the entire program with default settings and returns after the throwable has ended run.
    // The result is -1, and the name of the throwable is found in the output.
    const int code = runProgram(qvgaVariant(), services);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, -1);
    EXPECT_NE(out.find("java_lang_IllegalStateException"), std::string::npos) << out;
    EXPECT_EQ(out.find("log.txt"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(scratch.path()) / "quellmar/kelvra/log.txt"));
    // The throwable ends run but not the process, so the normal end still follows: destroyApp with
    // 1, then the library's threads.
    EXPECT_EQ(calls(), (std::vector<std::string>{"startApp", "run", "destroyApp 1", "stopThreads"}));
    // The exception must not remain pending, or the next code to check for one in this process
    // would find it.
    EXPECT_EQ(pendingException(), nullptr);
}

} // namespace
} // namespace kelvra
