#pragma once
// The display back ends: each owns the 480 x 640 RGB565 back buffer that the screen Image draws into and
// presents it over the whole device screen. "GDI" stretches a plain back buffer onto the window; "DDRAW"
// blits a back surface onto a primary surface, restoring both when the device has lost them.
#include <cstdint>
#include <memory>
#include <string_view>

#include "host/Picture.h"

namespace kelvra {

namespace host {
class Window;
class BackBuffer;
class SurfacePair;
} // namespace host

struct VmContext;

class DisplayBackend {
  public:
    virtual ~DisplayBackend() = default;
    // 1 when the back end is ready to present on the window, else 0.
    virtual int32_t open(host::Window* window) = 0;
    virtual void close() = 0;
    virtual int32_t setWindowedMode() = 0;
    virtual int32_t setFullScreenMode() = 0;
    virtual void setFastStretch() = 0;
    virtual void setSmoothStretch() = 0;
    virtual int32_t deviceWidth() = 0;
    virtual int32_t deviceHeight() = 0;
    virtual int32_t bitsPerPixel() = 0;
    virtual int32_t devicePixelStep() = 0;
    virtual int32_t deviceRowBytes() = 0;
    virtual int32_t backBufferRowBytes() = 0;
    virtual int32_t lockBackBuffer() = 0;
    virtual int32_t unlockBackBuffer() = 0;
    virtual int32_t logicalWidth() = 0;
    virtual int32_t logicalHeight() = 0;
    // The pixel memory the runtime draws into: the same for the back end's whole life once open.
    virtual uint16_t* backBuffer() = 0;
    // Puts the back buffer on the screen; 1 when it was handed over.
    virtual int32_t present() = 0;
};

class DisplayGDI final : public DisplayBackend {
  public:
    DisplayGDI(int32_t deviceWidth, int32_t deviceHeight, int32_t logicalWidth, int32_t logicalHeight);
    ~DisplayGDI() override;
    int32_t open(host::Window* window) override;
    void close() override;
    int32_t setWindowedMode() override { return 1; }
    int32_t setFullScreenMode() override { return 1; }
    void setFastStretch() override { m_stretch = host::StretchMode::Fast; }
    void setSmoothStretch() override { m_stretch = host::StretchMode::Smooth; }
    int32_t deviceWidth() override { return m_deviceWidth; }
    int32_t deviceHeight() override { return m_deviceHeight; }
    int32_t bitsPerPixel() override { return m_bitsPerPixel; }
    int32_t devicePixelStep() override { return m_pixelStep; }
    int32_t deviceRowBytes() override { return m_deviceRowBytes; }
    int32_t backBufferRowBytes() override { return m_logicalRowBytes; }
    int32_t lockBackBuffer() override { return 1; }
    int32_t unlockBackBuffer() override { return 1; }
    int32_t logicalWidth() override { return m_logicalWidth; }
    int32_t logicalHeight() override { return m_logicalHeight; }
    uint16_t* backBuffer() override;
    int32_t present() override;

  private:
    host::Window* m_window = nullptr;
    int32_t m_bitsPerPixel = 0;
    int32_t m_deviceWidth;
    int32_t m_deviceHeight;
    int32_t m_pixelStep = 0;
    int32_t m_deviceRowBytes = 0;
    int32_t m_logicalRowBytes = 0;
    int32_t m_logicalWidth;
    int32_t m_logicalHeight;
    host::StretchMode m_stretch = host::StretchMode::Fast;
    std::unique_ptr<host::BackBuffer> m_buffer;
};

class DisplayDDraw final : public DisplayBackend {
  public:
    DisplayDDraw(int32_t logicalWidth, int32_t logicalHeight);
    ~DisplayDDraw() override;
    int32_t open(host::Window* window) override;
    void close() override;
    int32_t setWindowedMode() override;
    int32_t setFullScreenMode() override;
    void setFastStretch() override {}
    void setSmoothStretch() override {}
    int32_t deviceWidth() override;
    int32_t deviceHeight() override;
    int32_t bitsPerPixel() override;
    int32_t devicePixelStep() override;
    int32_t deviceRowBytes() override;
    int32_t backBufferRowBytes() override;
    int32_t lockBackBuffer() override;
    int32_t unlockBackBuffer() override;
    int32_t logicalWidth() override { return m_logicalWidth; }
    int32_t logicalHeight() override { return m_logicalHeight; }
    uint16_t* backBuffer() override;
    int32_t present() override;

    // The surfaces, for tests that lose them as a display mode change would.
    host::SurfacePair* surfaces() { return m_surfaces.get(); }

  private:
    // Restores a lost primary surface (and back surface when asked) and refreshes what was read from
    // them. False when a surface stays lost.
    bool keepSurfaces(bool back);

    host::Window* m_window = nullptr;
    int32_t m_bitsPerPixel = 0;
    int32_t m_deviceWidth = 0;
    int32_t m_deviceHeight = 0;
    int32_t m_pixelStep = 0;
    int32_t m_devicePitch = 0;
    int32_t m_backPitch = 0;
    int32_t m_logicalWidth;
    int32_t m_logicalHeight;
    uint16_t* m_backPixels = nullptr;
    std::unique_ptr<host::SurfacePair> m_surfaces;
};

// The logical screen every back end draws.
constexpr int32_t kLogicalScreenWidth = 480;
constexpr int32_t kLogicalScreenHeight = 640;

// Creates the back end for mode ("GDI", "DDRAW" or "AUTO"; "AUTO" falls back to GDI after a failed
// DDRAW open) over the device screen and opens it on the window, printing which one is used. The back
// end is stored in the context whether or not it opened. 1 on success, else 0.
int32_t openDisplay(VmContext& vm, host::Window* window, std::u16string_view mode, int32_t logicalWidth,
                    int32_t logicalHeight);

} // namespace kelvra
