#include "host/Window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "host/Clock.h"
#include "host/FrameDump.h"
#include "host/HostLog.h"
#include "host/InputScript.h"
#include "host/KeyMap.h"
#include "host/Screen.h"
#include "host/SdlVideo.h"
#include "host/WindowView.h"

namespace kelvra::host {
namespace {

enum class Delivery { Send, Post };

// No scripted event is waiting.
constexpr uint64_t kNoFrame = std::numeric_limits<uint64_t>::max();
// How long a frame waits for the GUI thread to dispatch the scripted events before it.
constexpr auto kScriptWait = std::chrono::milliseconds(2000);

// Decimal milliseconds, at most 2^31 - 1; anything else is refused.
bool parseMilliseconds(const char* text, uint32_t& out) {
    if (!text || !*text) return false;
    uint64_t value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        if (value > 0x7FFFFFFF) return false;
    }
    out = static_cast<uint32_t>(value);
    return true;
}

std::string dumpFolderFromEnvironment() {
    const char* folder = std::getenv("KELVRA_FRAME_DUMP");
    if (!folder || !*folder) return {};
    if (!makeFolders(folder)) {
        hostLog("KELVRA_FRAME_DUMP: could not make the folder %s; frames are not dumped", folder);
        return {};
    }
    return folder;
}

// KELVRA_ROTATE=0 shows the device screen as it stands; 1 (or nothing) leaves the window as made.
bool turnedAfterEnvironment(bool turned) {
    const char* rotate = std::getenv("KELVRA_ROTATE");
    if (!rotate || !*rotate || std::strcmp(rotate, "1") == 0) return turned;
    if (std::strcmp(rotate, "0") == 0) return false;
    hostLog("KELVRA_ROTATE=\"%.20s\" is not 0 or 1; ignored", rotate);
    return turned;
}

// The script named by KELVRA_INPUT_SCRIPT. False when it names one that cannot be used: start-up stops,
// said where a person starting the program will see it and in the log.
bool scriptFromEnvironment(std::vector<ScriptEvent>& events) {
    const char* path = std::getenv("KELVRA_INPUT_SCRIPT");
    if (!path || !*path) return true;
    std::string error;
    if (readInputScript(path, events, error)) return true;
    std::fprintf(stderr, "kelvra: KELVRA_INPUT_SCRIPT: %s\n", error.c_str());
    hostLog("KELVRA_INPUT_SCRIPT: %s", error.c_str());
    return false;
}

// KELVRA_FRAME_MS: a value that is not a frame step stops start-up, as a bad script does, since a run
// meant to be repeatable would otherwise follow the wall clock unnoticed.
bool frameClockFromEnvironmentOrSay() {
    std::string error;
    if (frameClockFromEnvironment(error)) return true;
    std::fprintf(stderr, "kelvra: KELVRA_FRAME_MS: %s\n", error.c_str());
    hostLog("KELVRA_FRAME_MS: %s", error.c_str());
    return false;
}

// The desktop's room for a window: its usable area, else its whole size.
void desktopRoom(int32_t& width, int32_t& height) {
    SDL_Rect bounds{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0)
        SDL_GetDisplayBounds(0, &bounds);
    width = bounds.w;
    height = bounds.h;
}

} // namespace

struct Window::Impl {
    Window* owner = nullptr;
    WindowProc proc;
    std::string title;
    std::thread::id guiThread;
    SDL_Window* sdl = nullptr;
    uint32_t sdlId = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool turned = false;
    std::unique_ptr<FramePipe> frames;
    std::atomic<uint64_t> shownFrames{0};
    std::vector<uint32_t> composed; // the desktop window's pixels (GUI thread)

    // The script (GUI thread after creation): the next event to queue.
    std::vector<ScriptEvent> script;
    size_t scriptNext = 0;
    // Threads waiting in awaitScriptedInput: the frame of the first event not yet dispatched.
    std::mutex scriptLock;
    std::condition_variable scriptChanged;
    uint64_t pendingFrame = kNoFrame;
    int32_t scriptWaiters = 0;
    // A first frame has been about to begin: only then is there a canvas for frame 0's events.
    std::atomic<bool> firstFrameBegun{false};
    // The run is over (quit taken) or the window is going: nothing waits any more.
    bool closing = false;

    // The queue and the show state; the window procedure is never called with it held.
    mutable std::mutex lock;
    std::deque<Message> queue;
    bool shown = false;
    bool minimized = false;
    bool active = false;
    bool stylusHeld = false;
    bool desktopDirty = false; // the desktop window has yet to follow shown/minimized
    bool raiseWanted = false;

    // Messages taken so far; once `taken` reaches scriptReleaseAt, every scripted message queued has
    // been taken, and the caller is back for another, so it has dispatched them.
    uint64_t taken = 0;
    uint64_t scriptReleaseAt = 0;
    bool scriptQueued = false;

    bool quitTimerArmed = false;
    uint32_t quitTimerStart = 0;
    uint32_t quitTimerDelay = 0;

    bool onGuiThread() const { return std::this_thread::get_id() == guiThread; }

    void post(const Message& message) {
        std::lock_guard<std::mutex> guard(lock);
        queue.push_back(message);
    }

    bool take(Message& out) {
        std::lock_guard<std::mutex> guard(lock);
        if (queue.empty()) return false;
        out = queue.front();
        queue.pop_front();
        ++taken;
        return true;
    }

    intptr_t dispatch(const Message& message) { return proc ? proc(*owner, message) : 0; }

    // Only a shown, unminimised window becomes active. A sent pair runs the procedure after the lock is
    // let go, since the procedure calls back into the window.
    void changeActivation(bool activate, Delivery delivery) {
        Message pair[2];
        {
            std::lock_guard<std::mutex> guard(lock);
            if (active == activate || (activate && (!shown || minimized))) return;
            active = activate;
            pair[0] = {WM_ACTIVATE, activate ? WA_ACTIVE : WA_INACTIVE, 0};
            pair[1] = {activate ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0};
            if (delivery == Delivery::Post || !onGuiThread()) {
                queue.push_back(pair[0]);
                queue.push_back(pair[1]);
                return;
            }
        }
        dispatch(pair[0]);
        dispatch(pair[1]);
    }

    // Moves the desktop window to the state show() and setForeground() asked for (GUI thread).
    void syncDesktopWindow() {
        bool wantShown, wantMinimized, raise;
        {
            std::lock_guard<std::mutex> guard(lock);
            if (!desktopDirty) return;
            desktopDirty = false;
            wantShown = shown;
            wantMinimized = minimized;
            raise = raiseWanted;
            raiseWanted = false;
        }
        uint32_t flags = SDL_GetWindowFlags(sdl);
        if (wantShown && !(flags & SDL_WINDOW_SHOWN)) SDL_ShowWindow(sdl);
        if (!wantShown && (flags & SDL_WINDOW_SHOWN)) SDL_HideWindow(sdl);
        if (wantShown && wantMinimized && !(flags & SDL_WINDOW_MINIMIZED)) SDL_MinimizeWindow(sdl);
        if (wantShown && !wantMinimized && (flags & SDL_WINDOW_MINIMIZED)) SDL_RestoreWindow(sdl);
        if (raise && wantShown && !wantMinimized) SDL_RaiseWindow(sdl);
    }

    void stylus(StylusAction action, int32_t x, int32_t y) {
        std::lock_guard<std::mutex> guard(lock);
        intptr_t point = makePointLParam(x, y);
        switch (action) {
        case StylusAction::Down:
            stylusHeld = true;
            queue.push_back({WM_LBUTTONDOWN, MK_LBUTTON, point});
            break;
        case StylusAction::Move:
            if (stylusHeld) queue.push_back({WM_MOUSEMOVE, MK_LBUTTON, point});
            break;
        case StylusAction::Up:
            if (stylusHeld) queue.push_back({WM_LBUTTONUP, 0, point});
            stylusHeld = false;
            break;
        }
    }

    static intptr_t keyLParam(bool down, bool repeat) {
        if (!down) return KEY_REPEAT_ONE | KEY_WAS_DOWN | KEY_RELEASED;
        return KEY_REPEAT_ONE | (repeat ? KEY_WAS_DOWN : 0);
    }

    WindowView view(int32_t windowWidth, int32_t windowHeight) const {
        return {.deviceWidth = width,
                .deviceHeight = height,
                .turned = turned,
                .windowWidth = windowWidth,
                .windowHeight = windowHeight};
    }

    // A desktop-window mouse position as the device point shown under it.
    void toClient(int32_t& x, int32_t& y) const {
        int windowWidth = 0, windowHeight = 0;
        SDL_GetWindowSize(sdl, &windowWidth, &windowHeight);
        view(windowWidth, windowHeight).toDevice(x, y, x, y);
    }

    bool ours(uint32_t windowId) const { return windowId == 0 || windowId == sdlId; }

    // Desktop window events are checked against the window's flags as they stand after the pump, so an
    // event that our own later call has overtaken changes nothing.
    void windowEvent(const SDL_WindowEvent& event, bool& closeSeen) {
        uint32_t flags = SDL_GetWindowFlags(sdl);
        switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            post({WM_CLOSE, 0, 0});
            closeSeen = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (flags & SDL_WINDOW_INPUT_FOCUS) changeActivation(true, Delivery::Post);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (!(flags & SDL_WINDOW_INPUT_FOCUS)) changeActivation(false, Delivery::Post);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            if (flags & SDL_WINDOW_MINIMIZED) {
                {
                    std::lock_guard<std::mutex> guard(lock);
                    minimized = true;
                }
                changeActivation(false, Delivery::Post);
            }
            break;
        case SDL_WINDOWEVENT_RESTORED:
            if (!(flags & SDL_WINDOW_MINIMIZED)) {
                std::lock_guard<std::mutex> guard(lock);
                minimized = false;
            }
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            showFrame(true);
            break;
        default:
            break;
        }
    }

    void translate(const SDL_Event& event, bool& closeSeen) {
        switch (event.type) {
        case SDL_QUIT:
            // The last window's close button also comes as a window event; one WM_CLOSE is enough.
            if (!closeSeen) post({WM_CLOSE, 0, 0});
            closeSeen = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.windowID == sdlId) windowEvent(event.window, closeSeen);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (!ours(event.key.windowID)) break;
            uint32_t virtualKey = virtualKeyForDesktopKey(event.key.keysym.sym);
            bool down = event.type == SDL_KEYDOWN;
            if (virtualKey != 0)
                post({down ? WM_KEYDOWN : WM_KEYUP, virtualKey, keyLParam(down, event.key.repeat != 0)});
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (!ours(event.button.windowID) || event.button.button != SDL_BUTTON_LEFT) break;
            int32_t x = event.button.x, y = event.button.y;
            toClient(x, y);
            stylus(event.type == SDL_MOUSEBUTTONDOWN ? StylusAction::Down : StylusAction::Up, x, y);
            break;
        }
        case SDL_MOUSEMOTION: {
            if (!ours(event.motion.windowID)) break;
            int32_t x = event.motion.x, y = event.motion.y;
            toClient(x, y);
            stylus(StylusAction::Move, x, y);
            break;
        }
        default:
            break;
        }
    }

    void showFrame(bool again) {
        auto draw = [this, again](const Frame& frame) {
            SDL_Surface* target = SDL_GetWindowSurface(sdl);
            if (!target || target->w <= 0 || target->h <= 0) return;
            view(target->w, target->h).compose(frame, composed);
            SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
                composed.data(), target->w, target->h, 32, target->w * 4, SDL_PIXELFORMAT_RGB888);
            if (!source) return;
            SDL_BlitSurface(source, nullptr, target, nullptr);
            SDL_FreeSurface(source);
            SDL_UpdateWindowSurface(sdl);
            if (!again) ++shownFrames;
        };
        if (again)
            frames->showLastFrame(draw);
        else
            frames->showNewFrame(draw);
    }

    // One scripted event as the desktop would bring it: keys through the key path, the pointer as the
    // stylus on the device screen (already past the window's turn), quit as the close button.
    void scriptEvent(const ScriptEvent& event) {
        switch (event.kind) {
        case ScriptEvent::Kind::Key: {
            SDL_Event key{};
            key.type = event.down ? SDL_KEYDOWN : SDL_KEYUP;
            key.key.windowID = sdlId;
            key.key.state = event.down ? SDL_PRESSED : SDL_RELEASED;
            key.key.keysym.sym = event.keycode;
            bool closeSeen = false;
            translate(key, closeSeen);
            break;
        }
        case ScriptEvent::Kind::Pointer:
            stylus(event.pointer == ScriptEvent::Pointer::Press  ? StylusAction::Down
                   : event.pointer == ScriptEvent::Pointer::Drag ? StylusAction::Move
                                                                 : StylusAction::Up,
                   event.x, event.y);
            break;
        case ScriptEvent::Kind::Quit:
            post({WM_CLOSE, 0, 0});
            break;
        }
    }

    // GUI thread: queues the events of the frames handed over so far.
    void queueScriptEvents() {
        const uint64_t presented = frames->presentedCount();
        if (presented == 0 && !firstFrameBegun.load()) return;
        bool any = false;
        while (scriptNext < script.size() && script[scriptNext].frame <= presented) {
            scriptEvent(script[scriptNext++]);
            any = true;
        }
        if (!any) return;
        std::lock_guard<std::mutex> guard(lock);
        scriptReleaseAt = taken + queue.size();
        scriptQueued = true;
    }

    // GUI thread, when the runtime comes back for a message: true once every scripted message queued
    // has been taken before, and so dispatched.
    bool scriptEventsDispatched() {
        std::lock_guard<std::mutex> guard(lock);
        if (!scriptQueued || taken < scriptReleaseAt) return false;
        scriptQueued = false;
        return true;
    }

    // The quit message is taken: later frames are not dumped and wait for no scripted event.
    void endRun() {
        frames->endDumps();
        std::lock_guard<std::mutex> guard(scriptLock);
        closing = true;
        scriptChanged.notify_all();
    }

    // Lets the frames waiting for the dispatched events go.
    void releaseScriptEvents() {
        std::lock_guard<std::mutex> guard(scriptLock);
        pendingFrame = scriptNext < script.size() ? script[scriptNext].frame : kNoFrame;
        scriptChanged.notify_all();
    }

    void pump() {
        bool closeSeen = false;
        SDL_Event event;
        while (SDL_PollEvent(&event))
            translate(event, closeSeen);
        syncDesktopWindow();
        if (quitTimerArmed && uint32_t(realTickCount() - quitTimerStart) >= quitTimerDelay) {
            quitTimerArmed = false;
            post({WM_QUIT, 0, 0});
        }
        showFrame(false);
        queueScriptEvents();
    }
};

namespace {

std::mutex g_windowsLock;
std::vector<Window::Impl*> g_windows;

} // namespace

Window::Window(std::unique_ptr<Impl> impl) : m(std::move(impl)) {
    m->owner = this;
}

std::unique_ptr<Window> Window::create(WindowOptions options) {
    if (!acquireSdlVideo()) return nullptr;
    std::vector<ScriptEvent> script;
    if (!scriptFromEnvironment(script) || !frameClockFromEnvironmentOrSay()) {
        releaseSdlVideo();
        return nullptr;
    }
    ScreenSize size = screenSize();
    const bool turned = turnedAfterEnvironment(options.turned);
    int32_t roomWidth = 0, roomHeight = 0, openWidth = 0, openHeight = 0;
    desktopRoom(roomWidth, roomHeight);
    openingSize(turned ? size.height : size.width, turned ? size.width : size.height, roomWidth, roomHeight,
                openWidth, openHeight);
    SDL_Window* sdl =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, openWidth,
                         openHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!sdl) {
        hostLog("Window: the desktop gave no window: %s", SDL_GetError());
        releaseSdlVideo();
        return nullptr;
    }
    // Keys are keys here: no text input, no input-method window.
    SDL_StopTextInput();

    auto impl = std::make_unique<Impl>();
    impl->proc = std::move(options.proc);
    impl->title = std::move(options.title);
    impl->guiThread = std::this_thread::get_id();
    impl->sdl = sdl;
    impl->sdlId = SDL_GetWindowID(sdl);
    impl->width = size.width;
    impl->height = size.height;
    impl->turned = turned;
    impl->script = std::move(script);
    impl->pendingFrame = impl->script.empty() ? kNoFrame : impl->script.front().frame;
    impl->frames = std::make_unique<FramePipe>(size.width, size.height, dumpFolderFromEnvironment());
    if (const char* quitAfter = std::getenv("KELVRA_QUIT_AFTER_MS"); quitAfter && *quitAfter) {
        if (parseMilliseconds(quitAfter, impl->quitTimerDelay)) {
            impl->quitTimerArmed = true;
            impl->quitTimerStart = realTickCount();
        } else {
            hostLog("KELVRA_QUIT_AFTER_MS=\"%.20s\" is not a number of milliseconds; ignored", quitAfter);
        }
    }
    std::unique_ptr<Window> window(new Window(std::move(impl)));
    {
        std::lock_guard<std::mutex> guard(g_windowsLock);
        g_windows.push_back(window->m.get());
    }
    window->sendMessage(WM_CREATE);
    if (options.visible) window->show(SW_SHOW);
    return window;
}

Window::~Window() {
    {
        // A frame still waiting for scripted input goes on; the window waits until it has left.
        std::unique_lock<std::mutex> guard(m->scriptLock);
        m->closing = true;
        m->scriptChanged.notify_all();
        m->scriptChanged.wait(guard, [this] { return m->scriptWaiters == 0; });
    }
    {
        std::lock_guard<std::mutex> guard(g_windowsLock);
        g_windows.erase(std::remove(g_windows.begin(), g_windows.end(), m.get()), g_windows.end());
    }
    SDL_DestroyWindow(m->sdl);
    releaseSdlVideo();
}

int32_t Window::clientWidth() const {
    return m->width;
}
int32_t Window::clientHeight() const {
    return m->height;
}
const std::string& Window::title() const {
    return m->title;
}
FramePipe& Window::frames() {
    return *m->frames;
}

void Window::postMessage(uint32_t type, uintptr_t wParam, intptr_t lParam) {
    m->post({type, wParam, lParam});
}

void Window::postQuitMessage(int32_t exitCode) {
    m->post({WM_QUIT, static_cast<uintptr_t>(static_cast<uint32_t>(exitCode)), 0});
}

// The frames waiting for scripted events go only after this call's message is taken: a quit that
// closing the window posted ends the dumps before the next frame can be handed over.
bool Window::peekMessage(Message& out) {
    const bool gui = m->onGuiThread();
    const bool release = gui && m->scriptEventsDispatched();
    bool got = m->take(out);
    if (!got && gui) {
        m->pump();
        got = m->take(out);
    }
    if (got && out.type == WM_QUIT) m->endRun();
    if (release) m->releaseScriptEvents();
    return got;
}

intptr_t Window::dispatchMessage(const Message& message) {
    return m->dispatch(message);
}

intptr_t Window::sendMessage(uint32_t type, uintptr_t wParam, intptr_t lParam) {
    if (m->onGuiThread()) return m->dispatch({type, wParam, lParam});
    m->post({type, wParam, lParam});
    return 0;
}

intptr_t Window::defaultWindowProc(const Message&) {
    return 0;
}

void Window::pumpEvents() {
    if (!m->onGuiThread()) return;
    if (m->scriptEventsDispatched()) m->releaseScriptEvents();
    m->pump();
}

bool Window::show(int32_t showCommand) {
    bool wasShown;
    bool activate = false, deactivate = false;
    {
        std::lock_guard<std::mutex> guard(m->lock);
        wasShown = m->shown;
        switch (showCommand) {
        case SW_HIDE:
            m->shown = false;
            deactivate = true;
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
            m->shown = true;
            m->minimized = true;
            deactivate = true;
            break;
        case SW_SHOWNA:
            m->shown = true;
            break;
        case SW_SHOWNOACTIVATE:
            m->shown = true;
            m->minimized = false;
            break;
        default: // SW_SHOWNORMAL, SW_SHOW, SW_RESTORE, SW_SHOWMAXIMIZED and unknown commands
            m->shown = true;
            m->minimized = false;
            activate = true;
            break;
        }
        m->desktopDirty = true;
    }
    if (m->onGuiThread()) m->syncDesktopWindow();
    if (activate || deactivate) m->changeActivation(activate, Delivery::Send);
    return wasShown;
}

bool Window::setForeground() {
    {
        std::lock_guard<std::mutex> guard(m->lock);
        if (!m->shown) return false;
        m->minimized = false;
        m->raiseWanted = true;
        m->desktopDirty = true;
    }
    if (m->onGuiThread()) m->syncDesktopWindow();
    m->changeActivation(true, Delivery::Send);
    return true;
}

bool Window::moveWindow(int32_t, int32_t, int32_t, int32_t) {
    return true;
}

bool Window::turned() const {
    return m->turned;
}

bool Window::isShown() const {
    std::lock_guard<std::mutex> guard(m->lock);
    return m->shown;
}

bool Window::isMinimized() const {
    std::lock_guard<std::mutex> guard(m->lock);
    return m->minimized;
}

bool Window::isActive() const {
    std::lock_guard<std::mutex> guard(m->lock);
    return m->active;
}

bool Window::presentBackBuffer(const BackBuffer& buffer, StretchMode mode) {
    return presentPixels(buffer.pixels(), buffer.width(), buffer.height(), buffer.rowBytes(), mode);
}

bool Window::presentPixels(const uint16_t* pixels, int32_t width, int32_t height, int32_t rowBytes,
                           StretchMode mode) {
    if (!pixels || width <= 0 || height <= 0 || rowBytes < width * 2) return false;
    m->frames->presentPixels(pixels, width, height, rowBytes, mode);
    return true;
}

void Window::fillRect(const Rect& rect, uint32_t rgb) {
    m->frames->fillRect(rect, rgb);
}

bool Window::drawText(std::string_view utf8, const Rect& rect, uint32_t rgb, int32_t pixelSize) {
    return m->frames->drawText(utf8, rect, rgb, pixelSize);
}

uint64_t Window::present() {
    return m->frames->handOver();
}

bool Window::hasInputScript() const {
    return !m->script.empty();
}

void Window::awaitScriptedInput() {
    if (m->script.empty()) return;
    m->firstFrameBegun = true;
    if (m->onGuiThread()) return;
    const uint64_t presented = m->frames->presentedCount();
    std::unique_lock<std::mutex> guard(m->scriptLock);
    if (m->closing || m->pendingFrame > presented) return;
    ++m->scriptWaiters;
    const bool dispatched = m->scriptChanged.wait_for(
        guard, kScriptWait, [&] { return m->closing || m->pendingFrame > presented; });
    --m->scriptWaiters;
    const uint64_t waitingFor = m->pendingFrame;
    m->scriptChanged.notify_all();
    guard.unlock();
    if (!dispatched)
        hostLog(
            "KELVRA_INPUT_SCRIPT: the events of frame %llu were not dispatched within %lld ms; frame %llu "
            "goes on without them",
            static_cast<unsigned long long>(waitingFor), static_cast<long long>(kScriptWait.count()),
            static_cast<unsigned long long>(presented + 1));
}

uint64_t Window::presentedFrameCount() const {
    return m->frames->presentedCount();
}
Frame Window::lastPresentedFrame() const {
    return m->frames->lastPresented();
}
uint64_t Window::shownFrameCount() const {
    return m->shownFrames.load();
}

Frame Window::readWindowSurface() {
    Frame frame;
    if (!m->onGuiThread()) return frame;
    SDL_Surface* surface = SDL_GetWindowSurface(m->sdl);
    if (!surface || SDL_LockSurface(surface) != 0) return frame;
    frame.width = surface->w;
    frame.height = surface->h;
    frame.number = m->shownFrames.load();
    frame.pixels.resize(static_cast<size_t>(surface->w) * surface->h);
    int bytes = surface->format->BytesPerPixel;
    for (int y = 0; y < surface->h; ++y) {
        const uint8_t* row =
            static_cast<const uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch;
        for (int x = 0; x < surface->w; ++x) {
            uint32_t value = 0;
            std::memcpy(&value, row + static_cast<ptrdiff_t>(x) * bytes, static_cast<size_t>(bytes));
            uint8_t r, g, b;
            SDL_GetRGB(value, surface->format, &r, &g, &b);
            frame.pixels[static_cast<size_t>(y) * surface->w + x] = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
        }
    }
    SDL_UnlockSurface(surface);
    return frame;
}

void Window::injectKey(uint32_t virtualKey, bool down) {
    m->post({down ? WM_KEYDOWN : WM_KEYUP, virtualKey, Impl::keyLParam(down, false)});
}

void Window::injectStylus(StylusAction action, int32_t x, int32_t y) {
    m->stylus(action, x, y);
}

// The desktop giving the focus back also brings a minimised window up again, as picking the program
// from the device's task list does.
void Window::injectFocus(bool gained) {
    if (gained) {
        std::lock_guard<std::mutex> guard(m->lock);
        if (m->minimized) {
            m->minimized = false;
            m->desktopDirty = true;
        }
    }
    m->changeActivation(gained, Delivery::Post);
}

bool Window::pushDesktopTestEvent(DesktopTestEvent kind, std::string_view keyName, int32_t x, int32_t y) {
    SDL_Event event{};
    switch (kind) {
    case DesktopTestEvent::KeyDown:
    case DesktopTestEvent::KeyUp: {
        SDL_Keycode key = SDL_GetKeyFromName(std::string(keyName).c_str());
        if (key == SDLK_UNKNOWN) return false;
        event.type = kind == DesktopTestEvent::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = m->sdlId;
        event.key.state = kind == DesktopTestEvent::KeyDown ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        break;
    }
    case DesktopTestEvent::ButtonDown:
    case DesktopTestEvent::ButtonUp:
        event.type = kind == DesktopTestEvent::ButtonDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = m->sdlId;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = kind == DesktopTestEvent::ButtonDown ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
        break;
    case DesktopTestEvent::Motion:
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = m->sdlId;
        event.motion.x = x;
        event.motion.y = y;
        break;
    case DesktopTestEvent::Close:
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = m->sdlId;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        break;
    case DesktopTestEvent::Resize:
        if (!m->onGuiThread()) return false;
        SDL_SetWindowSize(m->sdl, x, y);
        return true;
    }
    return SDL_PushEvent(&event) == 1;
}

void postToAllWindows(uint32_t type, uintptr_t wParam, intptr_t lParam) {
    std::lock_guard<std::mutex> guard(g_windowsLock);
    for (Window::Impl* window : g_windows)
        window->post({type, wParam, lParam});
}

} // namespace kelvra::host
