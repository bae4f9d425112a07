#include "host/Window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "host/Clock.h"
#include "host/FrameDump.h"
#include "host/HostLog.h"
#include "host/KeyMap.h"
#include "host/Screen.h"
#include "host/SdlVideo.h"

namespace kelvra::host {
namespace {

enum class Delivery { Send, Post };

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
    std::unique_ptr<FramePipe> frames;
    std::atomic<uint64_t> shownFrames{0};

    // The queue and the show state; the window procedure is never called with it held.
    mutable std::mutex lock;
    std::deque<Message> queue;
    bool shown = false;
    bool minimized = false;
    bool active = false;
    bool stylusHeld = false;
    bool desktopDirty = false; // the desktop window has yet to follow shown/minimized
    bool raiseWanted = false;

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

    // Mouse positions in client coordinates, should the desktop have sized the window otherwise.
    void toClient(int32_t& x, int32_t& y) const {
        int windowWidth = 0, windowHeight = 0;
        SDL_GetWindowSize(sdl, &windowWidth, &windowHeight);
        if (windowWidth > 0 && windowWidth != width)
            x = static_cast<int32_t>(int64_t(x) * width / windowWidth);
        if (windowHeight > 0 && windowHeight != height)
            y = static_cast<int32_t>(int64_t(y) * height / windowHeight);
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
            if (!target) return;
            // The desktop library only reads a blit's source.
            SDL_Surface* source =
                SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(frame.pixels.data()), frame.width,
                                                   frame.height, 32, frame.width * 4, SDL_PIXELFORMAT_RGB888);
            if (!source) return;
            if (target->w == frame.width && target->h == frame.height)
                SDL_BlitSurface(source, nullptr, target, nullptr);
            else
                SDL_BlitScaled(source, nullptr, target, nullptr);
            SDL_FreeSurface(source);
            SDL_UpdateWindowSurface(sdl);
            if (!again) ++shownFrames;
        };
        if (again)
            frames->showLastFrame(draw);
        else
            frames->showNewFrame(draw);
    }

    void pump() {
        bool closeSeen = false;
        SDL_Event event;
        while (SDL_PollEvent(&event))
            translate(event, closeSeen);
        syncDesktopWindow();
        if (quitTimerArmed && uint32_t(tickCount() - quitTimerStart) >= quitTimerDelay) {
            quitTimerArmed = false;
            post({WM_QUIT, 0, 0});
        }
        showFrame(false);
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
    ScreenSize size = screenSize();
    SDL_Window* sdl = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_UNDEFINED,
                                       SDL_WINDOWPOS_UNDEFINED, size.width, size.height, SDL_WINDOW_HIDDEN);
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
    impl->frames = std::make_unique<FramePipe>(size.width, size.height, dumpFolderFromEnvironment());
    if (const char* quitAfter = std::getenv("KELVRA_QUIT_AFTER_MS"); quitAfter && *quitAfter) {
        if (parseMilliseconds(quitAfter, impl->quitTimerDelay)) {
            impl->quitTimerArmed = true;
            impl->quitTimerStart = tickCount();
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

bool Window::peekMessage(Message& out) {
    if (m->take(out)) return true;
    if (!m->onGuiThread()) return false;
    m->pump();
    return m->take(out);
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
    if (m->onGuiThread()) m->pump();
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
    }
    return SDL_PushEvent(&event) == 1;
}

void postToAllWindows(uint32_t type, uintptr_t wParam, intptr_t lParam) {
    std::lock_guard<std::mutex> guard(g_windowsLock);
    for (Window::Impl* window : g_windows)
        window->post({type, wParam, lParam});
}

} // namespace kelvra::host
