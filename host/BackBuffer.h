#pragma once
// The 16-bit back buffer of the "GDI" display: RGB565 pixels, rows of width x 2 bytes, top row first.
// The runtime draws into it directly; Window::presentBackBuffer stretches it over the window.
#include <cstdint>
#include <memory>

namespace kelvra::host {

class BackBuffer {
  public:
    // A black buffer, or null when the size is not positive or too large.
    static std::unique_ptr<BackBuffer> create(int32_t width, int32_t height);

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    int32_t rowBytes() const { return m_width * 2; }
    static constexpr int32_t bitsPerPixel() { return 16; }
    // The same memory for the buffer's whole life.
    uint16_t* pixels() { return m_pixels.get(); }
    const uint16_t* pixels() const { return m_pixels.get(); }

    // RGB565's channel masks.
    static constexpr uint32_t redMask = 0xF800, greenMask = 0x07E0, blueMask = 0x001F;

  private:
    BackBuffer(int32_t width, int32_t height);

    int32_t m_width;
    int32_t m_height;
    std::unique_ptr<uint16_t[]> m_pixels;
};

} // namespace kelvra::host
