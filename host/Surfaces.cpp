/*
 * Gives a block of window picture memory and an RGB565 back buffer the form of SDL surfaces, so
 * that a caller can ask for size, pitch and masks and draw into the pixels directly.
 * SurfacePair::create checks the size, allocates the back buffer and wraps both memories. A frame
 * then goes from the back buffer to the window through blt, which passes the raw memory and not
 * the SDL surface. A lost surface refuses lock and blt until restore wraps the same memory again.
 */
#include "host/Surfaces.h"

#include <SDL.h>

#include <atomic>
#include <new>

#include "host/Window.h"

namespace kelvra::host {
namespace {

constexpr int32_t kLargestSide = 8192;
std::atomic<bool> g_available{true};

SDL_Surface* sdlSurface(void* surface) {
    return static_cast<SDL_Surface*>(surface);
}

} // namespace

Surface::Surface(void* memory, int32_t width, int32_t height, bool rgb565)
    : m_memory(memory), m_width(width), m_height(height), m_rgb565(rgb565) {}

// Frees only SDL's wrapper: SDL does not own pixels it was given, so m_memory is left to its
// holder.
Surface::~Surface() {
    SDL_FreeSurface(sdlSurface(m_surface));
}

bool Surface::wrap() {
    // Freeing null does nothing, so this serves the first wrap as well as a later restore. If the
    // new wrapper cannot be made, m_surface is null and lock refuses.
    SDL_FreeSurface(sdlSurface(m_surface));
    m_surface = m_rgb565 ? SDL_CreateRGBSurfaceWithFormatFrom(m_memory, m_width, m_height, 16, m_width * 2,
                                                              SDL_PIXELFORMAT_RGB565)
                         : SDL_CreateRGBSurfaceWithFormatFrom(m_memory, m_width, m_height, 32, m_width * 4,
                                                              SDL_PIXELFORMAT_RGB888);
    return m_surface != nullptr;
}

bool Surface::restore() {
    if (!m_lost) return true;
    if (!wrap()) return false;
    m_lost = false;
    return true;
}

SurfaceDescription Surface::description() const {
    SurfaceDescription out;
    const SDL_Surface* surface = sdlSurface(m_surface);
    if (!surface) return out;
    out.width = surface->w;
    out.height = surface->h;
    out.pitch = surface->pitch;
    out.xPitch = surface->format->BytesPerPixel;
    out.bitCount = surface->format->BitsPerPixel;
    out.redMask = surface->format->Rmask;
    out.greenMask = surface->format->Gmask;
    out.blueMask = surface->format->Bmask;
    out.pixels = surface->pixels;
    return out;
}

bool Surface::lock(SurfaceDescription& out) {
    if (m_lost || m_locked || !m_surface) return false;
    m_locked = true;
    out = description();
    return true;
}

bool Surface::unlock() {
    if (!m_locked) return false;
    m_locked = false;
    return true;
}

// The trailing () zeroes the back buffer, which is black in RGB565. A failed allocation leaves
// m_back null, which create checks before it wraps.
SurfacePair::SurfacePair(Window& window, int32_t backWidth, int32_t backHeight)
    : m_window(window),
      m_backMemory(new (std::nothrow)
                       uint16_t[static_cast<size_t>(backWidth) * static_cast<size_t>(backHeight)]()) {
    FramePipe& frames = window.frames();
    m_primary.reset(new Surface(frames.pictureMemory(), frames.width(), frames.height(), false));
    if (m_backMemory) m_back.reset(new Surface(m_backMemory.get(), backWidth, backHeight, true));
}

SurfacePair::~SurfacePair() = default;

std::unique_ptr<SurfacePair> SurfacePair::create(Window& window, int32_t backWidth, int32_t backHeight) {
    // The range check must come before the constructor, where a negative side cast to size_t would
    // ask for a huge array.
    if (!g_available.load() || backWidth <= 0 || backHeight <= 0 || backWidth > kLargestSide ||
        backHeight > kLargestSide)
        return nullptr;
    std::unique_ptr<SurfacePair> pair(new SurfacePair(window, backWidth, backHeight));
    if (!pair->m_back || !pair->m_primary->wrap() || !pair->m_back->wrap()) return nullptr;
    return pair;
}

bool SurfacePair::setCooperativeLevel(bool) {
    return true;
}

bool SurfacePair::blt(StretchMode mode) {
    if (m_primary->isLost() || m_back->isLost()) return false;
    return m_window.presentPixels(m_backMemory.get(), m_back->m_width, m_back->m_height, m_back->m_width * 2,
                                  mode);
}

void SurfacePair::loseSurfaces() {
    m_primary->m_lost = true;
    m_back->m_lost = true;
}

void setDirectDisplayAvailable(bool available) {
    g_available.store(available);
}
bool directDisplayAvailable() {
    return g_available.load();
}

} // namespace kelvra::host
