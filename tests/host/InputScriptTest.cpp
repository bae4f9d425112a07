// The input script: its lines, and the window dispatching each frame's events before the next frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "host/BackBuffer.h"
#include "host/Clock.h"
#include "host/InputScript.h"
#include "host/KeyMap.h"
#include "host/Screen.h"
#include "host/Window.h"
#include "tests/host/HostTestSupport.h"

namespace kelvra::host {
namespace {

using testing::ScopedEnv;
using testing::ScratchFolder;
using Kind = ScriptEvent::Kind;
using Pointer = ScriptEvent::Pointer;

// The temporary stream closes at the end of its statement, so the text is on disk before the path
// is returned. Binary mode keeps the bytes as given.
std::string writeFile(const ScratchFolder& folder, const std::string& name, const std::string& text) {
    std::string path = folder / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(InputScriptTest, GoodLinesBecomeEvents) {
    // Fields that do not belong to an event's kind are left at zero and not compared. In the
    // "Keypad 7" line the tab, the runs of spaces and the final carriage return are dropped, while
    // the space inside the key name is kept. Frame 4294967295 is the largest 32-bit number and
    // still accepted.
    const struct {
        const char* line;
        Kind kind;
        uint64_t frame;
        uint32_t virtualKey; // for keys: the device key the desktop key stands for
        bool down;
        Pointer pointer;
        int32_t x, y;
    } cases[] = {
        {"0 key F1 down", Kind::Key, 0, VK_F1, true, {}, 0, 0},
        {"12 key Up up", Kind::Key, 12, VK_UP, false, {}, 0, 0},
        {"3 key Return down", Kind::Key, 3, VK_RETURN, true, {}, 0, 0},
        {"3 key 5 down", Kind::Key, 3, VK_0 + 5, true, {}, 0, 0},
        {"3 key * down", Kind::Key, 3, VK_STAR, true, {}, 0, 0},
        {"3 key # up", Kind::Key, 3, VK_POUND, false, {}, 0, 0}, // '#' after the frame is a key, not a
                                                                 // comment
        {"\t7   key  Keypad 7   down\r", Kind::Key, 7, VK_NUMPAD0 + 7, true, {}, 0, 0},
        {"4 pointer press 10 20", Kind::Pointer, 4, 0, false, Pointer::Press, 10, 20},
        {"4 pointer drag -5 700", Kind::Pointer, 4, 0, false, Pointer::Drag, -5, 700},
        {"4294967295 pointer release 479 639", Kind::Pointer, 4294967295u, 0, false, Pointer::Release, 479,
         639},
        {"9 quit", Kind::Quit, 9, 0, false, {}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<ScriptEvent> events;
        std::string error;
        // The slot for the error is only filled on failure, so it is printed when the parse is
        // refused.
        ASSERT_TRUE(parseInputScript(c.line, "s.txt", events, error)) << error;
        ASSERT_EQ(events.size(), 1u);
        const ScriptEvent& e = events[0];
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.frame, c.frame);
        // Each text holds a single line, and lines are counted from 1.
        EXPECT_EQ(e.line, 1);
        if (c.kind == Kind::Key) {
            // The event keeps the desktop keycode, so it is mapped here to the device key the
            // table names.
            EXPECT_EQ(virtualKeyForDesktopKey(e.keycode), c.virtualKey);
            EXPECT_EQ(e.down, c.down);
        }
        if (c.kind == Kind::Pointer) {
            EXPECT_EQ(e.pointer, c.pointer);
            EXPECT_EQ(e.x, c.x);
            EXPECT_EQ(e.y, c.y);
        }
    }
}

TEST(InputScriptTest, AMalformedLineIsNamedByFileAndLine) {
    // Each entry pairs a bad line with a piece of the message it must produce. Frame 4294967296 is
    // one past 32 bits, and the coordinate 32768 is one past a signed 16-bit number. F13 is a
    // known desktop key, yet it has no device key, so it gets a message of its own.
    const struct {
        const char* line;
        const char* says;
    } cases[] = {
        {"x key F1 down", "not a frame number"},
        {"-1 quit", "not a frame number"},
        {"4294967296 quit", "not a frame number"},
        {"5", "missing"},
        {"5 jump", "not an event"},
        {"5 quit now", "quit takes nothing"},
        {"5 key F1", "expected <frame> key"},
        {"5 key F1 pressed", "\"down\" or \"up\""},
        {"5 key NoSuchKey down", "not a desktop key name"},
        {"5 key F13 down", "has no device key"},
        {"5 pointer tap 1 2", "\"press\", \"drag\" or \"release\""},
        {"5 pointer press 1", "expected <frame> pointer"},
        {"5 pointer press 1 2 3", "expected <frame> pointer"},
        {"5 pointer press 1 y", "whole numbers"},
        {"5 pointer press 32768 0", "whole numbers"},
        {"5 pointer press 1.5 2", "whole numbers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Two good lines and a comment first: the bad one is line 4.
        std::string text = std::string("# a comment\n0 key F1 down\n\n") + c.line + "\n1 quit\n";
        // The good lines would make an event; the slot stays empty when a line is bad.
        std::vector<ScriptEvent> events;
        std::string error;
        EXPECT_FALSE(parseInputScript(text, "play.script", events, error));
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the error begins with the file and line.
        EXPECT_EQ(error.rfind("play.script:4: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_TRUE(events.empty());
    }
}

TEST(InputScriptTest, EventsAreSortedByFrameKeepingTheFilesOrderWithinAFrame) {
    std::vector<ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(parseInputScript(
        "5 quit\n2 pointer press 1 1\n  # comment\n2 pointer release 1 1\n0 key F2 down", "s", events, error))
        << error;
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].line, 5);
    EXPECT_EQ(events[1].line, 2);
    EXPECT_EQ(events[2].line, 4);
    EXPECT_EQ(events[3].line, 1);
}

TEST(InputScriptTest, AFileThatCannotBeReadIsAnError) {
    ScratchFolder scratch;
    std::vector<ScriptEvent> events;
    std::string error;
    EXPECT_FALSE(readInputScript(scratch / "missing.txt", events, error));
    EXPECT_NE(error.find("missing.txt"), std::string::npos);
    // A folder given as the script is refused too, even though the path exists.
    EXPECT_FALSE(readInputScript(scratch.path(), events, error));
    // An empty file is a valid script without events.
    EXPECT_TRUE(readInputScript(writeFile(scratch, "empty.txt", ""), events, error));
    EXPECT_TRUE(events.empty());
}

// What the window procedure has dispatched, read from the presenting thread.
struct SharedRecorder {
    std::mutex lock;
    std::vector<Message> seen;

    // The returned function points back at this recorder, so the recorder must outlive the window
    // that holds it.
    WindowProc proc() {
        return [this](Window&, const Message& message) -> intptr_t {
            // Messages from creating and activating the window are left out, so the record holds
            // only what the script caused.
            if (message.type == WM_ACTIVATE || message.type == WM_SETFOCUS || message.type == WM_CREATE)
                return 0;
            std::lock_guard<std::mutex> guard(lock);
            seen.push_back(message);
            return 0;
        };
    }
    // Returns a copy made under the lock, so the caller can keep it while the GUI thread goes on
    // recording.
    std::vector<Message> snapshot() {
        std::lock_guard<std::mutex> guard(lock);
        return seen;
    }
};

class ScriptedWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setLogicalScreenSize(480, 640);
        setScreenSizeForTesting(0, 0);
    }
};

TEST_F(ScriptedWindowTest, EachFramesEventsAreDispatchedBeforeTheNextFrameBegins) {
    ScratchFolder scratch;
    // A line numbered N is due after frame N and before frame N + 1 begins, so 0 means before the
    // first frame. The variable must be set before the window is created.
    ScopedEnv script("KELVRA_INPUT_SCRIPT", writeFile(scratch, "s.txt",
                                                      "0 key F1 down\n"
                                                      "1 pointer press 10 20\n"
                                                      "1 pointer drag 11 21\n"
                                                      "3 key F1 up\n"
                                                      "3 pointer release 12 22\n"
                                                      "4 quit\n"
                                                      "5 key F2 down\n")
                                                .c_str());
    std::string dumps = scratch / "dumps";
    ScopedEnv dump("KELVRA_FRAME_DUMP", dumps.c_str());
    // Declared before the window, so it is destroyed after it and the procedure never points at a
    // dead recorder.
    SharedRecorder recorder;
    WindowOptions options;
    options.title = "Quellmar - Kelvra";
    options.proc = recorder.proc();
    // Script points are device points: the window's turn does not touch them.
    options.turned = true;
    auto window = Window::create(std::move(options));
    ASSERT_NE(window, nullptr);

    // The game thread: before each frame, what has been dispatched so far.
    std::vector<std::vector<Message>> before;
    std::atomic<bool> done{false};
    auto buffer = BackBuffer::create(480, 640);
    std::thread game([&] {
        // Six frames run past both the quit at 4 and the key at 5, which shows that the game
        // thread is not held up once the quit is taken.
        for (int frame = 1; frame <= 6; ++frame) {
            // The order matters: wait for the due events, record what was dispatched, then
            // present. Presenting is what makes the next frame's events due.
            window->awaitScriptedInput();
            before.push_back(recorder.snapshot());
            window->presentBackBuffer(*buffer, StretchMode::Fast);
        }
        done = true;
    });
    // The GUI thread stops at the quit, as the shell does: frame 6 must not wait for frame 5's key.
    ::testing::internal::CaptureStdout();
    bool quitTaken = false;
    // This thread plays the GUI side. It also stops when the game thread is done, so a quit that
    // never arrives cannot keep it looping.
    while (!done && !quitTaken) {
        Message message;
        while (!quitTaken && window->peekMessage(message)) {
            if (message.type == WM_QUIT) {
                quitTaken = true;
                break;
            }
            // The scripted quit arrives as WM_CLOSE and is recorded like the others. Posting the
            // quit message then brings WM_QUIT, which ends the loop before it can be dispatched.
            window->dispatchMessage(message);
            // As the window procedure of the shell does.
            if (message.type == WM_CLOSE) window->postQuitMessage(0);
        }
        sleepMs(2);
    }
    // Joining first makes the snapshots complete and lets the captured log hold all that the game
    // thread printed.
    game.join();
    const std::string log = ::testing::internal::GetCapturedStdout();
    // This text would appear if a frame had given up waiting, and the snapshots would then prove
    // nothing about order.
    EXPECT_EQ(log.find("not dispatched"), std::string::npos) << log;

    const Message keyDown{WM_KEYDOWN, VK_F1, 1};
    const Message press{WM_LBUTTONDOWN, MK_LBUTTON, makePointLParam(10, 20)};
    const Message drag{WM_MOUSEMOVE, MK_LBUTTON, makePointLParam(11, 21)};
    const Message keyUp{WM_KEYUP, VK_F1, static_cast<intptr_t>(0xC0000001u)};
    // The button is up by now, so the release carries no button flag, unlike the press and the
    // drag.
    const Message release{WM_LBUTTONUP, 0, makePointLParam(12, 22)};
    const Message close{WM_CLOSE, 0, 0};
    using List = std::vector<Message>;
    ASSERT_EQ(before.size(), 6u);
    // Each entry shows what had arrived before that frame. Frame 3 repeats frame 2 because the
    // script has no line for 2, and frame 4 adds the two events of line number 3.
    EXPECT_EQ(before[0], (List{keyDown}));                                     // frame 1
    EXPECT_EQ(before[1], (List{keyDown, press, drag}));                        // frame 2
    EXPECT_EQ(before[2], (List{keyDown, press, drag}));                        // frame 3
    EXPECT_EQ(before[3], (List{keyDown, press, drag, keyUp, release}));        // frame 4
    EXPECT_EQ(before[4], (List{keyDown, press, drag, keyUp, release, close})); // frame 5
    EXPECT_TRUE(quitTaken);
    // The quit is taken before frame 5 begins, and the run is over then: no frame after 4 is dumped.
    EXPECT_TRUE(std::filesystem::exists(dumps + "/frame000004.png"));
    EXPECT_FALSE(std::filesystem::exists(dumps + "/frame000005.png"));
    // Frames presented after the quit still count, although they are no longer dumped.
    EXPECT_EQ(window->presentedFrameCount(), 6u);
}

TEST_F(ScriptedWindowTest, AMalformedScriptStopsTheWindowNamingTheLine) {
    ScratchFolder scratch;
    std::string path = writeFile(scratch, "bad.txt", "0 key F1 down\n2 pointer press 1\n");
    ScopedEnv script("KELVRA_INPUT_SCRIPT", path.c_str());
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    auto window = Window::create({"Quellmar - Kelvra", {}, true});
    std::string log = ::testing::internal::GetCapturedStdout();
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(window, nullptr);
    // The message goes both to stderr and to the log on stdout.
    EXPECT_NE(said.find(path + ":2: "), std::string::npos) << said;
    EXPECT_NE(log.find(path + ":2: "), std::string::npos) << log;
}

TEST_F(ScriptedWindowTest, AFrameWaitsForScriptedInputOnlySoLong) {
    ScratchFolder scratch;
    ScopedEnv script("KELVRA_INPUT_SCRIPT", writeFile(scratch, "s.txt", "0 key F1 down\n").c_str());
    auto window = Window::create({"Quellmar - Kelvra", {}, true});
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->hasInputScript());
    // No GUI pass ever dispatches frame 0's key: the frame goes on after the bound, saying so.
    ::testing::internal::CaptureStdout();
    // The wait runs on a thread of its own and is joined at once, so this thread dispatches
    // nothing in the meantime and the key of frame 0 stays pending for the full 2000 ms.
    std::thread([&] { window->awaitScriptedInput(); }).join();
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("the events of frame 0 were not dispatched within 2000 ms; frame 1 goes on"),
              std::string::npos)
        << log;
}

} // namespace
} // namespace kelvra::host
