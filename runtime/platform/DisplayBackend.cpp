/*
 * Gives the runtime memory to draw into and puts it on the device screen through one of two back
 * ends. openDisplay builds the back end that the mode asks for and opens it on the window; drawing
 * then goes through backBuffer, and present shows the result. The GDI back end works out its
 * figures once, at open. The DDRAW one caches what a surface lock reported, and sends its device
 * queries, back buffer access and present through keepSurfaces, which refreshes that cache after a
 * loss.
 */
#include "runtime/platform/DisplayBackend.h"

#include "host/BackBuffer.h"
#include "host/Screen.h"
#include "host/Surfaces.h"
#include "host/Window.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/VmContext.h"

namespace kelvra {

// ---- DisplayGDI ----

DisplayGDI::DisplayGDI(int32_t deviceWidth, int32_t deviceHeight, int32_t logicalWidth, int32_t logicalHeight)
    : m_deviceWidth(deviceWidth), m_deviceHeight(deviceHeight), m_logicalWidth(logicalWidth),
      m_logicalHeight(logicalHeight) {}

// A virtual call inside a destructor runs this class's own close, which is the one needed; it does
// no harm after an earlier close.
DisplayGDI::~DisplayGDI() {
    close();
}

int32_t DisplayGDI::open(host::Window* window) {
    m_window = window;
    m_bitsPerPixel = host::BackBuffer::bitsPerPixel();
    m_pixelStep = 2;
    // Both row sizes count two bytes per pixel without padding: a logical width of 480 gives rows
    // of 960 bytes.
    m_deviceRowBytes = m_deviceWidth * 2;
    m_logicalRowBytes = m_logicalWidth * 2;
    m_buffer = host::BackBuffer::create(m_logicalWidth, m_logicalHeight);
    // The buffer is made before the window is checked, so close drops it again when only the
    // window was missing.
    if (!m_buffer || !window) {
        close();
        return 0;
    }
    return 1;
}

void DisplayGDI::close() {
    m_buffer.reset();
    m_window = nullptr;
}

// Null before a successful open and again after close, when the pixels are gone; a pointer kept
// from earlier must not be used then.
uint16_t* DisplayGDI::backBuffer() {
    return m_buffer ? m_buffer->pixels() : nullptr;
}

int32_t DisplayGDI::present() {
    if (!m_window || !m_buffer) return 0;
    return m_window->presentBackBuffer(*m_buffer, m_stretch) ? 1 : 0;
}

// ---- DisplayDDraw ----

DisplayDDraw::DisplayDDraw(int32_t logicalWidth, int32_t logicalHeight)
    : m_logicalWidth(logicalWidth), m_logicalHeight(logicalHeight) {}

DisplayDDraw::~DisplayDDraw() {
    close();
}

// The order matters: the surfaces must exist before the cooperative level can be set, and that
// level is set before either surface is locked. From the mode change on, a failing step closes
// what was made.
int32_t DisplayDDraw::open(host::Window* window) {
    m_window = window;
    if (!window) return 0;
    m_surfaces = host::SurfacePair::create(*window, m_logicalWidth, m_logicalHeight);
    if (!m_surfaces) return 0;
    if (!setWindowedMode()) {
        close();
        return 0;
    }
    // The primary's shape and the back surface's memory are read once, through a lock each.
    host::SurfaceDescription primary;
    if (!m_surfaces->primary().lock(primary)) {
        close();
        return 0;
    }
    // The lock served only to fill the description, so it is released before the figures are
    // copied; the copied numbers do not depend on it.
    m_surfaces->primary().unlock();
    m_deviceWidth = primary.width;
    m_deviceHeight = primary.height;
    m_devicePitch = primary.pitch;
    m_pixelStep = primary.xPitch;
    m_bitsPerPixel = primary.bitCount;
    host::SurfaceDescription back;
    if (!m_surfaces->back().lock(back)) {
        close();
        return 0;
    }
    m_surfaces->back().unlock();
    m_backPixels = static_cast<uint16_t*>(back.pixels);
    m_backPitch = back.pitch;
    return 1;
}

// The cached pixel address points into the back surface, so it is cleared together with the
// surfaces. The size figures keep their last values.
void DisplayDDraw::close() {
    m_surfaces.reset();
    m_backPixels = nullptr;
    m_window = nullptr;
}

// Answers 0 without surfaces, so it has an effect only after open has created them; open itself
// calls it at that point.
int32_t DisplayDDraw::setWindowedMode() {
    return m_surfaces && m_surfaces->setCooperativeLevel(false) ? 1 : 0;
}

int32_t DisplayDDraw::setFullScreenMode() {
    return m_surfaces && m_surfaces->setCooperativeLevel(true) ? 1 : 0;
}

// Callers that need only the primary's figures pass false, and a lost back surface then waits for
// the next call that passes true. Nothing is locked unless a surface was lost, so the usual call
// costs only the checks.
bool DisplayDDraw::keepSurfaces(bool back) {
    if (!m_surfaces) return false;
    host::Surface& primary = m_surfaces->primary();
    if (primary.isLost()) {
        if (!primary.restore()) return false;
        host::SurfaceDescription description;
        // A display mode change can alter the primary's size, pitch and depth, so they are read
        // again after a restore. If the lock fails, the earlier figures stay.
        if (primary.lock(description)) {
            primary.unlock();
            m_deviceWidth = description.width;
            m_deviceHeight = description.height;
            m_devicePitch = description.pitch;
            m_pixelStep = description.xPitch;
            m_bitsPerPixel = description.bitCount;
        }
    }
    if (back && m_surfaces->back().isLost()) {
        host::Surface& surface = m_surfaces->back();
        if (!surface.restore()) return false;
        host::SurfaceDescription description;
        if (surface.lock(description)) {
            surface.unlock();
            m_backPixels = static_cast<uint16_t*>(description.pixels);
            m_backPitch = description.pitch;
        }
    }
    return true;
}

// The query can restore a lost primary as a side effect. When that fails, it answers the last
// known width, which is 0 before the first successful open.
int32_t DisplayDDraw::deviceWidth() {
    keepSurfaces(false);
    return m_deviceWidth;
}

int32_t DisplayDDraw::deviceHeight() {
    keepSurfaces(false);
    return m_deviceHeight;
}

int32_t DisplayDDraw::bitsPerPixel() {
    keepSurfaces(false);
    return m_bitsPerPixel;
}

int32_t DisplayDDraw::devicePixelStep() {
    keepSurfaces(false);
    return m_pixelStep;
}

int32_t DisplayDDraw::deviceRowBytes() {
    keepSurfaces(false);
    return m_devicePitch;
}

int32_t DisplayDDraw::backBufferRowBytes() {
    keepSurfaces(true);
    return m_backPitch;
}

// Takes address and pitch from this very lock instead of relying on the cached ones. A result of 1
// must be paired with unlockBackBuffer; after 0 nothing is locked.
int32_t DisplayDDraw::lockBackBuffer() {
    if (!keepSurfaces(true)) return 0;
    host::SurfaceDescription description;
    if (!m_surfaces->back().lock(description)) return 0;
    m_backPixels = static_cast<uint16_t*>(description.pixels);
    m_backPitch = description.pitch;
    return 1;
}

int32_t DisplayDDraw::unlockBackBuffer() {
    return m_surfaces && m_surfaces->back().unlock() ? 1 : 0;
}

uint16_t* DisplayDDraw::backBuffer() {
    keepSurfaces(true);
    return m_backPixels;
}

// The device's blit answers its own status, not success: the present reports 0 either way.
int32_t DisplayDDraw::present() {
    if (!m_surfaces) return 0;
    // While a surface stays lost the frame is skipped, and the next present tries the restore
    // again.
    if (keepSurfaces(true)) m_surfaces->blt(host::StretchMode::Fast);
    return 0;
}

// ---- Choosing the back end ----

int32_t openDisplay(VmContext& vm, host::Window* window, std::u16string_view mode, int32_t logicalWidth,
                    int32_t logicalHeight) {
    const int32_t deviceWidth = host::getSystemMetrics(host::SM_CXSCREEN);
    const int32_t deviceHeight = host::getSystemMetrics(host::SM_CYSCREEN);
    // A back end left from an earlier open goes first: the context holds one at a time.
    delete vm.displayBackend;
    // Cleared at once because an unknown mode creates nothing: the context then holds null, not a
    // deleted object.
    vm.displayBackend = nullptr;
    if (mode == u"DDRAW") {
        vm.displayBackend = new DisplayDDraw(logicalWidth, logicalHeight);
        const int32_t opened = vm.displayBackend->open(window);
        DebugPrintf(opened ? "openDisplay(DDRAW): Using DDRAW display type.\n"
                           : "openDisplay(DDRAW): Could not create a DDRAW display type.\n");
        return opened;
    }
    if (mode == u"GDI") {
        vm.displayBackend = new DisplayGDI(deviceWidth, deviceHeight, logicalWidth, logicalHeight);
        const int32_t opened = vm.displayBackend->open(window);
        DebugPrintf(opened ? "\nApplicationImpl::openDisplay(GDI): Using GDI display type.\n\n"
                           : "\nApplicationImpl::openDisplay(GDI): Could not create a GDI display type.\n\n");
        return opened;
    }
    if (mode == u"AUTO") {
        vm.displayBackend = new DisplayDDraw(logicalWidth, logicalHeight);
        const int32_t opened = vm.displayBackend->open(window);
        if (opened) {
            DebugPrintf("\nApplicationImpl::openDisplay(AUTO): Using DDRAW display type.\n\n");
            return opened;
        }
        DebugPrintf("\nApplicationImpl::openDisplay(AUTO): Could not create a DDRAW display type.\n\n");
        // The failed DDRAW object goes before the GDI one is made, so its hold on the window has
        // ended when GDI opens on the same window.
        delete vm.displayBackend;
        vm.displayBackend = new DisplayGDI(deviceWidth, deviceHeight, logicalWidth, logicalHeight);
        const int32_t gdiOpened = vm.displayBackend->open(window);
        DebugPrintf(gdiOpened
                        ? "\nApplicationImpl::openDisplay(AUTO): Using GDI display type.\n\n"
                        : "\nApplicationImpl::openDisplay(AUTO): Could not create a GDI display type.\n\n");
        return gdiOpened;
    }
    DebugPrintf("\nApplicationImpl::openDisplay(): Display type invalid.\n\n");
    return 0;
}

} // namespace kelvra
