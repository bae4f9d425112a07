/*
 * Turns UTF-16 text into pixel widths and pixels through one FreeType face. load() opens the
 * library and face and derives the ascent and height from the scaled metrics. measure() and
 * render() then walk the text with the same forEachCodePoint loop and take each character from the
 * same glyph cache, so a drawn text advances exactly as far as it measures. The face and the cache
 * are shared by all callers, and each public operation holds the state's lock while it uses them.
 */
#include "runtime/lcdui/SystemFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "runtime/platform/Debug.h"

namespace kelvra::lcdui {

namespace {

// One rendered character: its advance and its pixels relative to the pen on the baseline.
struct Glyph {
    // Whole pixels, rounded from FreeType's 1/64 pixel units.
    int32_t advance = 0;
    int32_t left = 0; // first column, from the pen
    int32_t top = 0;  // first row, upwards from the baseline
    int32_t width = 0;
    int32_t rows = 0;
    std::vector<uint8_t> ink; // one byte per pixel, row by row: 1 where the glyph is drawn
};

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Calls visit(codePoint) for each character of units[0 .. count) up to the first 0 unit; a lone
// surrogate stands for itself.
template <class Visit> void forEachCodePoint(const char16_t* units, int32_t count, Visit visit) {
    // A pair is joined by the ten low bits of each half: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600. The i + 1 < count test keeps a high surrogate in the last position from
    // reading past the text.
    for (int32_t i = 0; i < count; ++i) {
        const char16_t unit = units[i];
        if (unit == 0) return;
        if (isHighSurrogate(unit) && i + 1 < count && isLowSurrogate(units[i + 1])) {
            visit(0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00));
            ++i;
        } else {
            visit(char32_t(unit));
        }
    }
}

} // namespace

struct SystemFont::State {
    // Guards every field below. glyph() and release() do not take it themselves, so their callers
    // hold it; locking again inside them would deadlock.
    std::mutex lock;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int32_t ascent = 0;
    int32_t height = 0;
    // Belongs to the current face, so it is emptied whenever the face goes. References to its
    // elements survive later insertions, which lets glyph() return one.
    std::unordered_map<char32_t, Glyph> glyphs;

    void release() {
        glyphs.clear();
        // The face goes before the library, because FT_Done_FreeType also destroys the library's
        // faces and the handle would dangle. The null checks let this run on a state that is empty
        // or only half loaded.
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
        face = nullptr;
        library = nullptr;
        ascent = height = 0;
    }

    // The glyph of a code point, rendered on first use. A character the font cannot render is empty
    // and has no advance.
    const Glyph& glyph(char32_t codePoint) {
        auto found = glyphs.find(codePoint);
        if (found != glyphs.end()) return found->second;
        // The entry exists before anything can fail, so a failed character is remembered as an
        // empty glyph and is not tried again.
        Glyph& g = glyphs[codePoint];
        if (!face) return g;
        // An unmapped character gives index 0, which is no failure: the face's missing-glyph shape
        // is loaded and drawn.
        const FT_UInt index = FT_Get_Char_Index(face, codePoint);
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0) return g;
        FT_GlyphSlot slot = face->glyph;
        // Adding 32 rounds to the nearest pixel: 608/64 (9.5) becomes 640 >> 6 = 10. It is stored
        // before rendering, so a glyph that loads but gives no monochrome bitmap still moves the
        // pen.
        g.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return g;
        const FT_Bitmap& bitmap = slot->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return g;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int32_t>(bitmap.width);
        g.rows = static_cast<int32_t>(bitmap.rows);
        g.ink.resize(size_t(g.width) * size_t(g.rows));
        // A negative pitch means the rows are stored bottom-up.
        const int64_t pitch = bitmap.pitch;
        for (int32_t y = 0; y < g.rows; ++y) {
            const uint8_t* row =
                bitmap.buffer + (pitch >= 0 ? y * pitch : (int64_t{g.rows} - 1 - y) * -pitch);
            // Eight pixels share a byte, leftmost in the highest bit: column 10 is bit 5 of byte
            // 1.
            for (int32_t x = 0; x < g.width; ++x)
                g.ink[size_t(y) * size_t(g.width) + size_t(x)] = (row[x >> 3] >> (7 - (x & 7))) & 1;
        }
        return g;
    }
};

SystemFont::SystemFont() : m_state(std::make_unique<State>()) {}

SystemFont::~SystemFont() {
    m_state->release();
}

SystemFont& SystemFont::instance() {
    // Initialising a function's static is thread-safe, so concurrent first callers share one load.
    // The object is never deleted and stays usable during static destruction.
    static SystemFont* font = [] {
        auto* loaded = new SystemFont();
        loaded->load(kSystemFontFile);
        return loaded;
    }();
    return *font;
}

bool SystemFont::load(const char* path) {
    State& s = *m_state;
    std::lock_guard<std::mutex> guard(s.lock);
    s.release();
    if (FT_Init_FreeType(&s.library) != 0) {
        s.library = nullptr;
        DebugPrintf("system font: no text renderer\n");
        return false;
    }
    // A width of 0 means the same as the height. If either call fails, release() frees whatever
    // was opened.
    if (FT_New_Face(s.library, path, 0, &s.face) != 0 ||
        FT_Set_Pixel_Sizes(s.face, 0, kSystemFontPixelSize) != 0) {
        DebugPrintf("system font: cannot load %s\n", path);
        s.release();
        return false;
    }
    const FT_Size_Metrics& metrics = s.face->size->metrics;
    s.ascent = static_cast<int32_t>((metrics.ascender + 32) >> 6);
    // The descender is negative below the baseline, so it is negated before rounding. An ascender
    // of 950 and a descender of -240 give 15 and 15 + 4 = 19.
    s.height = s.ascent + static_cast<int32_t>((-metrics.descender + 32) >> 6);
    return true;
}

bool SystemFont::available() const {
    std::lock_guard<std::mutex> guard(m_state->lock);
    return m_state->face != nullptr;
}

int32_t SystemFont::ascent() const {
    std::lock_guard<std::mutex> guard(m_state->lock);
    return m_state->ascent;
}

int32_t SystemFont::height() const {
    std::lock_guard<std::mutex> guard(m_state->lock);
    return m_state->height;
}

int64_t SystemFont::measure(const char16_t* units, int32_t count) {
    State& s = *m_state;
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.face) return 0;
    int64_t width = 0;
    forEachCodePoint(units, count, [&](char32_t codePoint) { width += s.glyph(codePoint).advance; });
    return width;
}

void SystemFont::render(const char16_t* units, int32_t count, const PixelWindow& window, uint32_t* out,
                        int64_t pitch, uint32_t ink) {
    State& s = *m_state;
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.face) return;
    int64_t pen = 0;
    forEachCodePoint(units, count, [&](char32_t codePoint) {
        const Glyph& g = s.glyph(codePoint);
        const int64_t left = pen + g.left;
        const int64_t top = int64_t{s.ascent} - g.top;
        // The pen moves before clipping, so glyphs outside the window still place those after
        // them.
        pen += g.advance;
        // Only the part of the glyph inside the window.
        const int64_t x0 = std::max<int64_t>(left, window.x0),
                      x1 = std::min<int64_t>(left + g.width, window.x1);
        const int64_t y0 = std::max<int64_t>(top, window.y0), y1 = std::min<int64_t>(top + g.rows, window.y1);
        for (int64_t y = y0; y < y1; ++y) {
            // Both pointers skip the clipped part. With left 21, width 8 and window.x0 24, x0 is
            // 24: reading starts at the glyph's column 3, writing at column 0 of out.
            const uint8_t* source = g.ink.data() + (y - top) * g.width + (x0 - left);
            uint32_t* target = out + (y - window.y0) * pitch + (x0 - window.x0);
            for (int64_t i = 0; i < x1 - x0; ++i)
                if (source[i]) target[i] = ink;
        }
    });
}

} // namespace kelvra::lcdui
