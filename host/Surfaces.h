#pragma once
// The surface pair of the "DDRAW" display: a primary surface over the window picture and an RGB565 back
// surface of the logical size that the runtime draws into. A blit stretches the back surface over the
// primary and hands the frame to the GUI thread, as Window::presentBackBuffer does for "GDI".
//
// The back surface is RGB565 with rows of exactly width x 2 bytes (480 x 640 has pitch 960), whatever the
// window's format. Surfaces can be lost (tests simulate the device's display mode change with
// loseSurfaces); a lost surface refuses locks and blits until restore(), and restore() keeps the same
// pixel memory and content, since the runtime takes the back-buffer pointer only once.
#include <cstdint>
#include <memory>

#include "host/Picture.h"

namespace kelvra::host {

class Window;

struct SurfaceDescription {
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;    // bytes from one row to the next
    int32_t xPitch = 0;   // bytes from one pixel to the next
    int32_t bitCount = 0; // bits per pixel
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    void* pixels = nullptr; // the surface's memory
};

class Surface {
  public:
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    bool isLost() const { return m_lost; }
    // Makes a lost surface usable again over the same memory. True when the surface is usable afterwards.
    bool restore();
    // Fills `out` (pixels included). False while the surface is lost or already locked.
    bool lock(SurfaceDescription& out);
    // False when the surface was not locked.
    bool unlock();
    bool isLocked() const { return m_locked; }
    // The description without locking.
    SurfaceDescription description() const;

  private:
    friend class SurfacePair;
    Surface(void* memory, int32_t width, int32_t height, bool rgb565);
    bool wrap();

    void* m_memory;
    int32_t m_width;
    int32_t m_height;
    bool m_rgb565;
    void* m_surface = nullptr; // the desktop library's surface over m_memory
    bool m_lost = false;
    bool m_locked = false;
};

class SurfacePair {
  public:
    // The primary over `window`'s picture and a black back surface of the given size. Null when the
    // size is not positive or too large, or while the direct display is switched off for a test.
    static std::unique_ptr<SurfacePair> create(Window& window, int32_t backWidth, int32_t backHeight);
    ~SurfacePair();
    SurfacePair(const SurfacePair&) = delete;
    SurfacePair& operator=(const SurfacePair&) = delete;

    // Windowed or full-screen use of the display: the desktop window does not change. Answers true.
    bool setCooperativeLevel(bool fullScreen);

    Surface& primary() { return *m_primary; }
    Surface& back() { return *m_back; }

    // Stretches the whole back surface over the whole primary and hands the frame over. False, with
    // nothing drawn, while either surface is lost.
    bool blt(StretchMode mode = StretchMode::Fast);

    // Both surfaces become lost.
    void loseSurfaces();

  private:
    SurfacePair(Window& window, int32_t backWidth, int32_t backHeight);

    Window& m_window;
    std::unique_ptr<uint16_t[]> m_backMemory;
    std::unique_ptr<Surface> m_primary;
    std::unique_ptr<Surface> m_back;
};

// A test can take the direct display away, as on a device without it (SurfacePair::create then fails).
void setDirectDisplayAvailable(bool available);
bool directDisplayAvailable();

} // namespace kelvra::host
