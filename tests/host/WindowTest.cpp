/*
 * Drives a host window through creation, show commands, focus, stylus, keys, orientation and the
 * quit timer, and compares the exact messages that result. Recorder supplies the window procedure
 * and keeps what is delivered to it; drain pumps the queue and returns what was waiting there.
 * Comparing the two tells a message sent straight to the procedure from one that was queued, and
 * because drain also dispatches, a queued message other than WM_QUIT reaches both. Screen size and
 * orientation outlive a window, so the fixture resets them around the tests.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "host/Clock.h"
#include "host/Messages.h"
#include "host/Screen.h"
#include "host/Shell.h"
#include "host/Window.h"
#include "tests/host/HostTestSupport.h"

namespace kelvra::host {
namespace {

using testing::ScopedEnv;

} // namespace

// GoogleTest finds PrintTo by argument-dependent lookup, which would miss it in the unnamed
// namespace; that is why the namespace is closed and reopened around it. Stream bases stick, so
// each field sets its own.
void PrintTo(const Message& m, std::ostream* out) {
    *out << "{0x" << std::hex << m.type << ", " << std::dec << m.wParam << ", 0x" << std::hex << m.lParam
         << "}";
}

namespace {

// A window procedure that writes down what it is given.
struct Recorder {
    std::vector<Message> seen;
    std::function<void(Window&, const Message&)> also;

    // The procedure holds a pointer to this Recorder, so the Recorder must outlive the window. The
    // tests declare it before the window, which destroys it afterwards.
    WindowProc proc() {
        return [this](Window& window, const Message& message) -> intptr_t {
            // Recorded before the extra handler runs, so messages that handler provokes are listed
            // after the one that caused them.
            seen.push_back(message);
            if (also) also(window, message);
            return 0;
        };
    }
};

class WindowTest : public ::testing::Test {
  protected:
    // A size of 0 by 0 removes the test override, which leaves the logical 480 by 640 in force.
    void SetUp() override {
        setLogicalScreenSize(480, 640);
        setScreenSizeForTesting(0, 0);
    }
    // The orientation goes back here because SetUp does not touch it and the orientation test
    // expects to start from DMDO_0.
    void TearDown() override {
        setScreenSizeForTesting(0, 0);
        setDisplayOrientation(DMDO_0);
    }

    // Uses EXPECT because a function that returns a value cannot use GoogleTest's fatal ASSERT
    // macros.
    std::unique_ptr<Window> open(Recorder& recorder, bool visible = true) {
        auto window = Window::create({"Quellmar - Kelvra", recorder.proc(), visible});
        EXPECT_NE(window, nullptr);
        return window;
    }

    // Everything queued now, each dispatched as the runtime's pump does (WM_QUIT is not dispatched).
    static std::vector<Message> drain(Window& window) {
        std::vector<Message> taken;
        Message message;
        // Runs until the queue is empty, so messages that the procedure posts while one is being
        // dispatched are taken in the same call.
        while (window.peekMessage(message)) {
            taken.push_back(message);
            if (message.type != WM_QUIT) window.dispatchMessage(message);
        }
        return taken;
    }
};

// Activation and focus change in pairs, WM_ACTIVATE first; the tests compare whole lists, so the
// order counts.
const Message kActivate{WM_ACTIVATE, WA_ACTIVE, 0};
const Message kSetFocus{WM_SETFOCUS, 0, 0};
const Message kDeactivate{WM_ACTIVATE, WA_INACTIVE, 0};
const Message kKillFocus{WM_KILLFOCUS, 0, 0};

TEST_F(WindowTest, CreatingAVisibleWindowSendsCreateAndTheActivationPairAtOnce) {
    Recorder recorder;
    // As the shell's focus handler does: bring the window forward and show it again while handling
    // WM_SETFOCUS. An active window is not activated twice, so this does not recurse.
    recorder.also = [](Window& window, const Message& message) {
        // Without this filter the handler would also run for WM_CREATE and WM_ACTIVATE, before the
        // focus has arrived.
        if (message.type != WM_SETFOCUS) return;
        EXPECT_TRUE(window.setForeground());
        EXPECT_TRUE(shellFullScreen(window, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON));
        // True means the window already counted as shown, even though Window::create has not
        // returned yet.
        EXPECT_TRUE(window.show(SW_SHOW));
    };
    auto window = open(recorder);
    // All three messages arrived inside Window::create, without pumping the queue.
    EXPECT_EQ(recorder.seen, (std::vector<Message>{{WM_CREATE, 0, 0}, kActivate, kSetFocus}));
    EXPECT_TRUE(window->isActive());
    EXPECT_TRUE(window->isShown());
    // Nothing of it is queued a second time.
    EXPECT_TRUE(drain(*window).empty());
    EXPECT_EQ(window->clientWidth(), 480);
    EXPECT_EQ(window->clientHeight(), 640);
    EXPECT_EQ(window->title(), "Quellmar - Kelvra");
}

TEST_F(WindowTest, ShowCommandsChangeTheActivationAsTheDeviceDoes) {
    Recorder recorder;
    auto window = open(recorder, false);
    EXPECT_EQ(recorder.seen, (std::vector<Message>{{WM_CREATE, 0, 0}}));
    EXPECT_FALSE(window->setForeground()); // a hidden window cannot come forward
    EXPECT_FALSE(window->isActive());

    recorder.seen.clear();
    // show returns whether the window was visible before the call: false here for the hidden
    // window, true for the minimise that follows, since it was on screen by then.
    EXPECT_FALSE(window->show(SW_SHOWNORMAL));
    EXPECT_EQ(recorder.seen, (std::vector<Message>{kActivate, kSetFocus}));

    recorder.seen.clear();
    EXPECT_TRUE(window->show(SW_MINIMIZE));
    EXPECT_EQ(recorder.seen, (std::vector<Message>{kDeactivate, kKillFocus}));
    EXPECT_TRUE(window->isMinimized());

    // Bringing it forward restores it.
    recorder.seen.clear();
    EXPECT_TRUE(window->setForeground());
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(recorder.seen, (std::vector<Message>{kActivate, kSetFocus}));

    // Cleared before each step, so the list holds only what the next command sent directly.
    recorder.seen.clear();
    window->show(SW_HIDE);
    EXPECT_EQ(recorder.seen, (std::vector<Message>{kDeactivate, kKillFocus}));
    window->show(SW_SHOWNA); // shown again, but not activated
    EXPECT_TRUE(window->isShown());
    EXPECT_FALSE(window->isActive());
    EXPECT_TRUE(drain(*window).empty());
}

TEST_F(WindowTest, FocusFromTheDesktopIsQueuedAndRestoresAMinimisedWindow) {
    Recorder recorder;
    auto window = open(recorder);
    window->injectFocus(false);
    window->injectFocus(false); // no change, no messages
    // The state changes as soon as the focus is injected; only the messages wait for the queue to
    // be drained.
    EXPECT_FALSE(window->isActive());
    // One pair for two calls, because the second found the window already inactive. The activation
    // pair from opening is absent, as it was sent and not queued.
    EXPECT_EQ(drain(*window), (std::vector<Message>{kDeactivate, kKillFocus}));

    window->show(SW_MINIMIZE); // already inactive: nothing to send
    // Joining first makes the checks below run after the injection has finished. The window is
    // already restored at that point, before its messages are drained.
    std::thread([&] { window->injectFocus(true); }).join();
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(drain(*window), (std::vector<Message>{kActivate, kSetFocus}));
    EXPECT_TRUE(window->isActive());
}

TEST_F(WindowTest, MessagesFromOtherThreadsAreQueuedInOrder) {
    Recorder recorder;
    auto window = open(recorder);
    recorder.seen.clear();
    std::thread other([&] {
        // From another thread this returns 0 without waiting for the procedure. It has to, because
        // the window's thread is blocked in join below and a call that waited for it would never
        // end.
        EXPECT_EQ(window->sendMessage(WM_CANCELMODE), 0);
        window->postMessage(WM_KEYDOWN, VK_F1, 1);
        // The exit code travels in wParam as an unsigned 32-bit value, so -1 is read back as
        // 0xFFFFFFFF.
        window->postQuitMessage(-1);
    });
    other.join();
    EXPECT_TRUE(recorder.seen.empty()); // the procedure never runs on the other thread
    EXPECT_EQ(drain(*window), (std::vector<Message>{
                                  {WM_CANCELMODE, 0, 0}, {WM_KEYDOWN, VK_F1, 1}, {WM_QUIT, 0xFFFFFFFFu, 0}}));
    // On the window's own thread the procedure runs before sendMessage returns, so the message is
    // recorded without another drain.
    EXPECT_EQ(window->sendMessage(WM_CANCELMODE, 4, 5), 0);
    EXPECT_EQ(recorder.seen.back(), (Message{WM_CANCELMODE, 4, 5}));
}

TEST_F(WindowTest, TheStylusMovesOnlyWhileItIsDown) {
    Recorder recorder;
    auto window = open(recorder);
    // Six actions give three messages: this Move and Up come before any Down, and the last Move
    // follows the Up.
    window->injectStylus(StylusAction::Move, 1, 1);
    window->injectStylus(StylusAction::Up, 1, 1);
    window->injectStylus(StylusAction::Down, 10, 20);
    // Lies outside the 480 by 640 screen on both axes. The point is passed on unclipped, and the
    // -3 must keep its sign through packing into lParam.
    window->injectStylus(StylusAction::Move, -3, 700);
    window->injectStylus(StylusAction::Up, 479, 639);
    window->injectStylus(StylusAction::Move, 5, 5);
    std::vector<Message> taken = drain(*window);
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0], (Message{WM_LBUTTONDOWN, MK_LBUTTON, makePointLParam(10, 20)}));
    EXPECT_EQ(taken[1], (Message{WM_MOUSEMOVE, MK_LBUTTON, makePointLParam(-3, 700)}));
    EXPECT_EQ(pointX(taken[1].lParam), -3);
    EXPECT_EQ(pointY(taken[1].lParam), 700);
    // In mouse messages wParam names the buttons held, so it is 0 once the stylus is up.
    EXPECT_EQ(taken[2], (Message{WM_LBUTTONUP, 0, makePointLParam(479, 639)}));
}

TEST_F(WindowTest, DesktopKeysArriveAsTheDevicesVirtualKeys) {
    struct Case {
        const char* name;
        uint32_t virtualKey;
    };
    // Several desktop keys may share one virtual key, as Return and Keypad Enter do. Digits and
    // letters use their ASCII codes, so "7" is 0x37, while Keypad 7 is VK_NUMPAD0 + 7 = 0x67.
    const Case cases[] = {
        {"Left", VK_LEFT},     {"Up", VK_UP},
        {"Right", VK_RIGHT},   {"Down", VK_DOWN},
        {"Return", VK_RETURN}, {"Keypad Enter", VK_RETURN},
        {"F1", VK_F1},         {"F2", VK_F2},
        {"F3", VK_TALK},       {"F6", VK_VOLUMEUP},
        {"F9", VK_F9},         {"0", 0x30},
        {"7", 0x37},           {"Keypad 0", VK_NUMPAD0},
        {"Keypad 7", 0x67},    {"Keypad 9", VK_NUMPAD9},
        {"*", VK_STAR},        {"Keypad *", VK_STAR},
        {"#", VK_POUND},       {"Keypad #", VK_POUND},
        {"VolumeUp", VK_F6},   {"VolumeDown", VK_F7},
        {"Escape", VK_ESCAPE}, {"Home", VK_HOME},
        {"A", 0x41},           {"Z", 0x5A},
        {"Left GUI", VK_LWIN}, {"Space", VK_SPACE},
    };
    Recorder recorder;
    auto window = open(recorder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(window->pushDesktopTestEvent(DesktopTestEvent::KeyDown, c.name));
        ASSERT_TRUE(window->pushDesktopTestEvent(DesktopTestEvent::KeyUp, c.name));
        // Drained for each key, so a mismatch belongs to the name in the trace. An lParam of 1 is
        // a repeat count of one; key-up adds bit 30 (was down) and bit 31 (being released), giving
        // 0xC0000001. The cast from unsigned keeps it positive where intptr_t has 64 bits.
        EXPECT_EQ(drain(*window),
                  (std::vector<Message>{{WM_KEYDOWN, c.virtualKey, 1},
                                        {WM_KEYUP, c.virtualKey, static_cast<intptr_t>(0xC0000001u)}}));
    }
    // A key with no place on the device is not delivered.
    ASSERT_TRUE(window->pushDesktopTestEvent(DesktopTestEvent::KeyDown, "F13"));
    EXPECT_TRUE(drain(*window).empty());
    // The result tells whether the desktop knows the name, not whether a message follows: F13
    // above is accepted yet delivers nothing.
    EXPECT_FALSE(window->pushDesktopTestEvent(DesktopTestEvent::KeyDown, "no such key"));

    // Keys injected by virtual key need no desktop key at all.
    window->injectKey(VK_PROCESSKEY, true);
    EXPECT_EQ(drain(*window), (std::vector<Message>{{WM_KEYDOWN, VK_PROCESSKEY, 1}}));
    // No desktop key lies behind the injected VK_PROCESSKEY, so there is no original key to
    // report.
    EXPECT_EQ(immGetVirtualKey(*window), 0u);
}

TEST_F(WindowTest, TheDesktopMouseIsTheStylusAndClosingAsksTheProgramToClose) {
    Recorder recorder;
    auto window = open(recorder);
    window->pushDesktopTestEvent(DesktopTestEvent::Motion, {}, 3, 3); // not down: dropped
    window->pushDesktopTestEvent(DesktopTestEvent::ButtonDown, {}, 10, 20);
    window->pushDesktopTestEvent(DesktopTestEvent::Motion, {}, 15, 25);
    window->pushDesktopTestEvent(DesktopTestEvent::ButtonUp, {}, 16, 26);
    window->pushDesktopTestEvent(DesktopTestEvent::Motion, {}, 1, 1);
    // Closing only queues WM_CLOSE. The window stays usable, and the program's procedure decides
    // what happens next.
    window->pushDesktopTestEvent(DesktopTestEvent::Close);
    EXPECT_EQ(drain(*window), (std::vector<Message>{{WM_LBUTTONDOWN, MK_LBUTTON, makePointLParam(10, 20)},
                                                    {WM_MOUSEMOVE, MK_LBUTTON, makePointLParam(15, 25)},
                                                    {WM_LBUTTONUP, 0, makePointLParam(16, 26)},
                                                    {WM_CLOSE, 0, 0}}));
}

TEST_F(WindowTest, QuitAfterTheConfiguredTimePostsOneQuitMessage) {
    ScopedEnv quitAfter("KELVRA_QUIT_AFTER_MS", "40");
    Recorder recorder;
    // Taken before the window opens, so the time measured below cannot come out shorter than the
    // window's own delay.
    uint32_t start = tickCount();
    auto window = open(recorder);
    int quits = 0;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it gives
    // 32. The 400 ms limit ends the loop if no quit arrives.
    while (uint32_t(tickCount() - start) < 400 && quits == 0) {
        for (const Message& m : drain(*window))
            if (m.type == WM_QUIT) {
                ++quits;
                EXPECT_EQ(m.wParam, 0u);
                EXPECT_GE(uint32_t(tickCount() - start), 40u);
            }
        sleepMs(5);
    }
    EXPECT_EQ(quits, 1);
    sleepMs(10);
    // Waits a little and looks again, since a timer that kept firing would queue another WM_QUIT.
    EXPECT_TRUE(drain(*window).empty());
}

TEST_F(WindowTest, AQuitDelayThatIsNotANumberIsIgnored) {
    // The whole value must be a number; the leading 20 is not used on its own.
    ScopedEnv quitAfter("KELVRA_QUIT_AFTER_MS", "20ms");
    Recorder recorder;
    ::testing::internal::CaptureStdout();
    // The variable is reported while the window is being created, so stdout is captured around
    // this call alone.
    auto window = open(recorder);
    std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("KELVRA_QUIT_AFTER_MS"), std::string::npos);
    // Twice the 20 ms that a lenient reading would have given, so a quit wrongly armed would be
    // queued by now.
    sleepMs(40);
    EXPECT_TRUE(drain(*window).empty());
}

TEST_F(WindowTest, SettingTheOrientationPostsASettingChangeToTheWindow) {
    Recorder recorder;
    auto window = open(recorder);
    EXPECT_EQ(displayOrientation(), DMDO_0);
    EXPECT_TRUE(setDisplayOrientation(DMDO_90));
    EXPECT_EQ(displayOrientation(), DMDO_90);
    EXPECT_TRUE(setDisplayOrientation(DMDO_90)); // no change, no message
    // A refused value returns false and leaves DMDO_90 in place, whereas setting the current value
    // again counts as success.
    EXPECT_FALSE(setDisplayOrientation(3));
    EXPECT_EQ(displayOrientation(), DMDO_90);
    std::thread([] { setDisplayOrientation(DMDO_0); }).join();
    // Two messages for four calls: 0 to 90 and 90 back to 0. The second comes from another thread
    // and is queued like the first.
    EXPECT_EQ(drain(*window), (std::vector<Message>{{WM_SETTINGCHANGE, SETTINGCHANGE_RESET, 0},
                                                    {WM_SETTINGCHANGE, SETTINGCHANGE_RESET, 0}}));
}

TEST_F(WindowTest, TheScreenIsTheLogicalSizeUnlessATestOrTheEnvironmentSetsAnother) {
    EXPECT_EQ(getSystemMetrics(SM_CXSCREEN), 480);
    EXPECT_EQ(getSystemMetrics(SM_CYSCREEN), 640);
    // An index with no metric behind it yields 0.
    EXPECT_EQ(getSystemMetrics(42), 0);
    {
        // The variable is read when the size is asked for, so setting it after earlier calls still
        // takes effect.
        ScopedEnv size("KELVRA_SCREEN_SIZE", "240x320");
        EXPECT_EQ(screenSize().width, 240);
        EXPECT_EQ(screenSize().height, 320);
        // The test override wins over the environment while it is set, and must be cleared again
        // for the next block.
        setScreenSizeForTesting(600, 800);
        EXPECT_EQ(getSystemMetrics(SM_CXSCREEN), 600);
        setScreenSizeForTesting(0, 0);
    }
    {
        ScopedEnv size("KELVRA_SCREEN_SIZE", "wide");
        ::testing::internal::CaptureStdout();
        // Text that is not a size falls back to the logical width.
        EXPECT_EQ(screenSize().width, 480);
        ::testing::internal::GetCapturedStdout();
    }
    // Set before the window is opened, because the client area is expected to take the size in
    // force at creation.
    setLogicalScreenSize(320, 240);
    Recorder recorder;
    auto window = open(recorder);
    EXPECT_EQ(window->clientWidth(), 320);
    EXPECT_EQ(window->clientHeight(), 240);
}

} // namespace
} // namespace kelvra::host
