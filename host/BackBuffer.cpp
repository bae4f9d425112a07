/*
 * Allocates a zeroed block of 16-bit pixels through a factory that turns a bad size or failed
 * allocation into null.
 */
#include "host/BackBuffer.h"

#include <new>

namespace kelvra::host {

namespace {
constexpr int32_t kLargestSide = 8192;
}

BackBuffer::BackBuffer(int32_t width, int32_t height)
    : m_width(width), m_height(height),
      m_pixels(new (std::nothrow) uint16_t[static_cast<size_t>(width) * static_cast<size_t>(height)]()) {}

std::unique_ptr<BackBuffer> BackBuffer::create(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) return nullptr;
    std::unique_ptr<BackBuffer> buffer(new (std::nothrow) BackBuffer(width, height));
    // The object can exist without its pixels: the constructor's nothrow allocation leaves
    // m_pixels null.
    if (!buffer || !buffer->m_pixels) return nullptr;
    return buffer;
}

} // namespace kelvra::host
