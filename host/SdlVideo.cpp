#include "host/SdlVideo.h"

#include <cstdio>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "host/HostLog.h"

namespace kelvra::host {
namespace {

std::mutex g_lock;
int g_users = 0;

bool headlessDriver(const char* name) {
    return name && (std::strcmp(name, "dummy") == 0 || std::strcmp(name, "offscreen") == 0);
}

} // namespace

bool acquireSdlVideo() {
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_users == 0) {
        // A tap that brings the window forward is also a stylus press, as on the device.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        // Frames are plain pixel copies: the window's own framebuffer, never a graphics-card renderer
        // (which would load the desktop's GL drivers for nothing).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            hostLog("Window: the desktop's video could not be started: %s", SDL_GetError());
            return false;
        }
        // Without a display SDL falls back to a driver that shows nothing: say so where a person
        // starting the game will see it (standard output may already be the log file).
        const char* driver = SDL_GetCurrentVideoDriver();
        if (headlessDriver(driver) && !headlessDriver(std::getenv("SDL_VIDEODRIVER")))
            std::fprintf(stderr, "kelvra: no display found; running without a window (video driver %s)\n",
                         driver ? driver : "none");
    }
    ++g_users;
    return true;
}

void releaseSdlVideo() {
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_users == 0 || --g_users > 0) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

bool desktopHasDisplay() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return !headlessDriver(SDL_GetCurrentVideoDriver());
    if (headlessDriver(std::getenv("SDL_VIDEODRIVER"))) return false;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

} // namespace kelvra::host
