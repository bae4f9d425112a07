#include "runtime/lcdui/Font.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "runtime/lang/String.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/SystemFont.h"
#include "runtime/vm/Allocation.h"

namespace kelvra {

using Font = javax_microedition_lcdui_Font;
using Graphics = javax_microedition_lcdui_Graphics;
using lcdui::SystemFont;

namespace {

int32_t saturate32(int64_t value) {
    return static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX));
}

bool rangeInside(int32_t available, int32_t offset, int32_t length) {
    return offset >= 0 && length >= 0 && int64_t{offset} + length <= available;
}

// textAnchorOrigin: the top-left corner of a width x height text box for an anchor at (x, y). The bits
// are applied in a fixed order, a later one overriding an earlier one on the same axis; an axis without
// any of its bits stays at the target's edge (0). Anchor 0 means TOP | LEFT.
void textAnchorOrigin(int64_t width, int64_t height, int32_t ascent, int32_t anchor, int32_t x, int32_t y,
                      int64_t& dx, int64_t& dy) {
    if (anchor == 0) anchor = Graphics::TOP | Graphics::LEFT;
    dx = 0;
    dy = 0;
    if (anchor & Graphics::LEFT) dx = x;
    if (anchor & Graphics::TOP) dy = y;
    if (anchor & Graphics::RIGHT) dx = x - width;
    if (anchor & Graphics::BOTTOM) dy = y - height;
    if (anchor & Graphics::HCENTER) dx = x - (width >> 1);
    if (anchor & Graphics::BASELINE) dy = int64_t{y} - ascent;
}

// Draws units[0 .. count) in the Graphics' colour (its RGB only, so colour word 0 is black). The box is
// placed from (x, y) in target pixels: the translation does not move it and the clip does not cut it;
// only the target's edges do. The glyphs are rendered over the background key, which the copy skips,
// so the target keeps its pixels around and between the glyphs. The ink carries alpha 0xFF, which the
// RGB565 conversion ignores, so no text colour can be mistaken for the key (0x0000F81F) and vanish.
void drawText(Graphics* g, const char16_t* units, int32_t count, int32_t x, int32_t y, int32_t anchor) {
    SystemFont& font = SystemFont::instance();
    const int64_t width = font.measure(units, count);
    const int64_t height = font.height();
    if (width <= 0 || height <= 0) return;
    const pixels::Surface s = g->targetSurface();
    if (s.empty()) return;
    int64_t dx, dy;
    textAnchorOrigin(width, height, font.ascent(), anchor, x, y, dx, dy);

    // The part of the box that lies on the target, in box pixels.
    lcdui::PixelWindow window;
    window.x0 = std::max<int64_t>(0, -dx);
    window.y0 = std::max<int64_t>(0, -dy);
    window.x1 = std::min<int64_t>(width, s.width - dx);
    window.y1 = std::min<int64_t>(height, s.height - dy);
    if (window.width() <= 0 || window.height() <= 0) return;

    const size_t words = size_t(window.width()) * size_t(window.height());
    auto* box = static_cast<uint32_t*>(std::malloc(words * sizeof(uint32_t)));
    if (!box) return;
    const uint32_t background = pixels::kColourKey; // as the word 0x0000F81F
    std::fill_n(box, words, background);
    font.render(units, count, window, box, window.width(), 0xFF000000u | (g->m_colour & 0xFFFFFFu));
    for (int64_t row = 0; row < window.height(); ++row)
        pixels::copyArgbTo565Keyed(box + row * window.width(),
                                   s.row(static_cast<int32_t>(dy + window.y0 + row)) + (dx + window.x0),
                                   static_cast<int32_t>(window.width()));
    std::free(box);
}

} // namespace

// ---- Font ----

Font::javax_microedition_lcdui_Font() : Object(Cls::javax_microedition_lcdui_Font) {}

Font::javax_microedition_lcdui_Font(int32_t face, int32_t style, int32_t size)
    : Object(Cls::javax_microedition_lcdui_Font) {
    m_face = face;
    m_style = style;
    m_size = size;
    initMetrics(face, style, size);
}

Font* Font::create(int32_t face, int32_t style, int32_t size) {
    return newObject<Font>(face, style, size);
}

int32_t Font::getSize() {
    return m_size;
}

int32_t Font::getHeight() {
    return m_height;
}

void Font::initMetrics(int32_t face, int32_t style, int32_t size) {
    m_face = face;
    m_style = style;
    m_size = size;
    const SystemFont& font = SystemFont::instance();
    m_ascent = font.ascent();
    m_height = font.height();
}

int32_t Font::measureTextWidth(String* text, int32_t begin, int32_t end) {
    if (!text || begin > end || !rangeInside(text->length(), begin, end - begin)) return 0;
    return saturate32(SystemFont::instance().measure(text->chars() + begin, end - begin));
}

int32_t Font::stringWidth(String* text) {
    return text ? measureTextWidth(text, 0, text->length()) : 0;
}

int32_t Font::substringWidth(String* text, int32_t offset, int32_t length) {
    if (!text || !rangeInside(text->length(), offset, length)) return 0;
    return measureTextWidth(text, offset, offset + length);
}

int32_t Font::charWidth(char16_t character) {
    return saturate32(SystemFont::instance().measure(&character, 1));
}

int32_t Font::charsWidth(CharArray* characters, int32_t offset, int32_t length) {
    if (!characters || !rangeInside(characters->m_length, offset, length)) return 0;
    return saturate32(SystemFont::instance().measure(characters->data() + offset, length));
}

// ---- The text natives of Graphics ----

void Graphics::drawString(String* str, int32_t x, int32_t y, int32_t anchor) {
    if (!str) return;
    drawSubstring(str, 0, str->length(), x, y, anchor);
}

void Graphics::drawSubstring(String* str, int32_t offset, int32_t length, int32_t x, int32_t y,
                             int32_t anchor) {
    if (!str || str->length() == 0 || !rangeInside(str->length(), offset, length)) return;
    drawText(this, str->chars() + offset, length, x, y, anchor);
}

void Graphics::drawChar(char16_t character, int32_t x, int32_t y, int32_t anchor) {
    drawText(this, &character, 1, x, y, anchor);
}

void Graphics::drawChars(CharArray* data, int32_t offset, int32_t length, int32_t x, int32_t y,
                         int32_t anchor) {
    if (!data || !rangeInside(data->m_length, offset, length)) return;
    drawText(this, data->data() + offset, length, x, y, anchor);
}

} // namespace kelvra
