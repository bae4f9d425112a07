#pragma once
// The one game window: its message queue, its show and activation state, and its picture.
//
// Threads. The thread that creates the window is its GUI thread: only there are desktop events read and
// frames put on the screen, and only there does the window procedure run. Every other call may come from
// any thread: posting, presenting and drawing on the picture, and the test input calls.
//
// Messages reach the window procedure in two ways, as on the device. Sent messages run the procedure at
// once: WM_CREATE during create(), and the activation pair (WM_ACTIVATE then WM_SETFOCUS, or WM_ACTIVATE
// with WA_INACTIVE then WM_KILLFOCUS) when show() or setForeground() on the GUI thread changes the
// activation. Everything else is queued and comes out of peekMessage(): keys, stylus, activation changes
// made by the desktop or by tests, WM_SETTINGCHANGE, WM_CLOSE and WM_QUIT. A window that is already
// active is not activated again, so a procedure that calls setForeground() or show() while handling
// WM_SETFOCUS does not recurse.
//
// Frames. A present (presentBackBuffer, or present after drawing) finishes a frame and hands it to the GUI
// thread, which shows it in its next pass through peekMessage() or pumpEvents(). A frame is numbered at
// hand-over and, when KELVRA_FRAME_DUMP names a folder, written there at once as "frame%06u.png"; once
// the quit message has been taken the run is over: later frames are not dumped and wait for no
// scripted input.
//
// The desktop window. The device screen (its pixels, size, dumps and stylus points) is the screen size
// whatever the desktop window looks like. The desktop window shows it, turned back a quarter turn when
// the window is made turned (see WindowView.h), scaled to fit with its aspect ratio kept; it can be
// resized, and opens at the largest whole multiple of the shown size that fits the desktop. Mouse
// positions are turned and scaled back to device points before they become stylus messages.
//
// Scripted input. When KELVRA_INPUT_SCRIPT names a file (InputScript.h), the GUI thread queues the
// events keyed to frame N in its first pass after frame N was handed over (frame 0's in its first pass
// after a first frame called awaitScriptedInput, when there is something to take them),
// keys through the desktop key path, pointer points as stylus messages on the device screen as they
// stand, quit as closing the window. A thread about to begin a frame calls awaitScriptedInput(), which
// holds it until the GUI thread has dispatched the events of every frame handed over before, so what a
// frame sees does not hang on thread timing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/BackBuffer.h"
#include "host/FramePipe.h"
#include "host/Messages.h"
#include "host/Picture.h"

namespace kelvra::host {

class Window;

// The window procedure: the answer is the message's result (0 for every handled message).
using WindowProc = std::function<intptr_t(Window& window, const Message& message)>;

struct WindowOptions {
    std::string title;
    WindowProc proc;     // may be empty: messages are then taken and dropped
    bool visible = true; // shown and activated at creation, as a visible window is on the device
    // The desktop window shows the device screen turned back a quarter turn; KELVRA_ROTATE=0 asks for
    // the device screen as it stands.
    bool turned = false;
};

enum class StylusAction { Down, Move, Up };

// Input pushed through the desktop library's own event queue, so that tests run the real translation
// (key map, stylus rules) as a keyboard or mouse would.
enum class DesktopTestEvent { KeyDown, KeyUp, ButtonDown, ButtonUp, Motion, Close, Resize };

class Window {
  public:
    // Creates the window with the screen size as its client size (Screen.h), sends WM_CREATE and, when
    // visible, shows and activates it. Null (with a diagnostic line) when the desktop has no window
    // for us. KELVRA_FRAME_DUMP, KELVRA_QUIT_AFTER_MS, KELVRA_ROTATE, KELVRA_INPUT_SCRIPT and
    // KELVRA_FRAME_MS are read here: the quit delay queues WM_QUIT (exit code 0) in the first GUI pass
    // that many real milliseconds after creation; a script that cannot be read or has a malformed line
    // gives null, with the file and line on standard error and in the log, and so does a frame step
    // that KELVRA_FRAME_MS cannot hold (Clock.h). A process has one window at a time: it reads all of
    // the desktop's events.
    static std::unique_ptr<Window> create(WindowOptions options);
    // On the GUI thread, like the creation.
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    int32_t clientWidth() const;
    int32_t clientHeight() const;

    // --- Messages ---
    void postMessage(uint32_t type, uintptr_t wParam = 0, intptr_t lParam = 0);
    // Queues WM_QUIT with the exit code as wParam.
    void postQuitMessage(int32_t exitCode);
    // Takes the oldest queued message. On the GUI thread an empty queue first reads the desktop's events
    // (and shows a handed-over frame); elsewhere only what is already queued comes out.
    bool peekMessage(Message& out);
    // Runs the window procedure on the message (GUI thread).
    intptr_t dispatchMessage(const Message& message);
    // On the GUI thread: runs the procedure now. Elsewhere: posts the message and answers 0.
    intptr_t sendMessage(uint32_t type, uintptr_t wParam = 0, intptr_t lParam = 0);
    // What the procedure answers for a message it leaves alone: 0, and nothing happens.
    static intptr_t defaultWindowProc(const Message& message);
    // Reads the desktop's events, fires KELVRA_QUIT_AFTER_MS and shows a handed-over frame (GUI thread;
    // elsewhere it does nothing). peekMessage calls it.
    void pumpEvents();

    // --- Show state and activation ---
    // SW_HIDE hides and SW_MINIMIZE (and the other minimising commands) minimises, both deactivating;
    // SW_SHOW, SW_SHOWNORMAL, SW_RESTORE and SW_SHOWMAXIMIZED show, restore and activate; SW_SHOWNA and
    // SW_SHOWNOACTIVATE show without activating. Answers whether the window was shown before.
    bool show(int32_t showCommand);
    // Restores, raises and activates a shown window. False for a hidden one.
    bool setForeground();
    // A move over the screen changes nothing: the window always covers the screen. Answers true.
    bool moveWindow(int32_t x, int32_t y, int32_t width, int32_t height);
    bool isShown() const;
    // The desktop window shows the device screen turned back (after KELVRA_ROTATE).
    bool turned() const;
    bool isMinimized() const;
    bool isActive() const;
    const std::string& title() const;

    // --- The picture (any thread) ---
    // Stretches the whole back buffer over the whole client area and hands the frame over: the "GDI"
    // present. Answers true.
    bool presentBackBuffer(const BackBuffer& buffer, StretchMode mode);
    // The same for any RGB565 pixels, rowBytes apart.
    bool presentPixels(const uint16_t* pixels, int32_t width, int32_t height, int32_t rowBytes,
                       StretchMode mode);
    void fillRect(const Rect& rect, uint32_t rgb);
    // UTF-8 text, centred as in TextDraw.h; pixelSize 0 takes the system-font size for this screen.
    bool drawText(std::string_view utf8, const Rect& rect, uint32_t rgb, int32_t pixelSize = 0);
    // Hands the picture over as it stands (after fillRect/drawText). Answers the frame's number.
    uint64_t present();
    // Off the GUI thread: waits until the GUI thread has dispatched the scripted events of every frame
    // handed over so far, for at most two seconds (then a diagnostic line, and the frame goes on). Returns
    // at once on the GUI thread, whose own next pass dispatches them, and without a script.
    void awaitScriptedInput();
    // KELVRA_INPUT_SCRIPT named a script with at least one event.
    bool hasInputScript() const;

    // --- Reading back (tests) ---
    uint64_t presentedFrameCount() const;
    Frame lastPresentedFrame() const;
    // Frames the GUI thread has put on the desktop window.
    uint64_t shownFrameCount() const;
    // The desktop window's pixels as 0xRRGGBB, turned and scaled as shown (GUI thread; an empty frame
    // elsewhere).
    Frame readWindowSurface();

    // --- Test input (any thread) ---
    // Queues WM_KEYDOWN or WM_KEYUP for a virtual key, as the keypad would.
    void injectKey(uint32_t virtualKey, bool down);
    // The stylus in client coordinates. Moves are delivered only while the stylus is down, and a release
    // only after a press.
    void injectStylus(StylusAction action, int32_t x, int32_t y);
    // The desktop giving or taking the focus: queues the activation pair when the activation changes.
    void injectFocus(bool gained);
    // Pushes a desktop event: keys by their desktop name ("Left", "Return", "F1", "7", "Keypad 7",
    // "Keypad *", "#", "Escape"...), mouse events at desktop-window point (x, y). Resize (GUI thread
    // only) sizes the desktop window to x by y as a person dragging its frame would. False for an
    // unknown key name.
    bool pushDesktopTestEvent(DesktopTestEvent kind, std::string_view keyName = {}, int32_t x = 0,
                              int32_t y = 0);

    struct Impl;

  private:
    explicit Window(std::unique_ptr<Impl> impl);
    // The surfaces of the "DDRAW" display draw into the picture's memory.
    friend class SurfacePair;
    FramePipe& frames();

    std::unique_ptr<Impl> m;
};

// Posts a message to every window of the process, as the device's broadcasts do.
void postToAllWindows(uint32_t type, uintptr_t wParam, intptr_t lParam);

} // namespace kelvra::host
