/*
 * Draws lines of text straight into the pixels of a frame, with glyph bitmaps rendered by
 * FreeType. drawCentredText loads a font, clips the rectangle to the picture, decodes the UTF-8
 * and takes one line at a time: lineWidth measures it to find the starting pen position, then each
 * glyph is rendered and blended by drawGlyph. The face's single glyph slot is overwritten by each
 * load, so a glyph is drawn before the next is loaded.
 */
#include "host/TextDraw.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "host/HostLog.h"
#include "host/TextCodec.h"

namespace kelvra::host {
namespace {

// Tried in this order; the first that loads is used.
constexpr const char* kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

// The library and face live only for one call: notices are rare, and nothing stays behind at exit.
class Font {
  public:
    Font() {
        if (FT_Init_FreeType(&m_library) != 0) {
            m_library = nullptr;
            return;
        }
        for (const char* file : kFontFiles)
            if (FT_New_Face(m_library, file, 0, &m_face) == 0) return;
        m_face = nullptr;
    }
    ~Font() {
        // The face must go first, since closing the library destroys the faces still open in it.
        if (m_face) FT_Done_Face(m_face);
        if (m_library) FT_Done_FreeType(m_library);
    }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    FT_Face face() const { return m_face; }

  private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

int32_t lineWidth(FT_Face face, std::u32string_view line) {
    int64_t width = 0;
    // Advances are in 1/64 pixel. Each is cut to whole pixels just as the drawing loop does, and
    // characters that fail to load are skipped in both, so the measured width matches the pen's
    // path.
    for (char32_t c : line)
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0) width += face->glyph->advance.x >> 6;
    return static_cast<int32_t>(std::min<int64_t>(width, INT32_MAX));
}

uint32_t mix(uint32_t under, uint32_t over, uint32_t coverage) {
    uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t a = (under >> shift) & 0xFF, b = (over >> shift) & 0xFF;
        // Adding 127 rounds to nearest: 0 under 255 at coverage 128 gives 32767 / 255 = 128.
        // Coverage 0 keeps the old value and 255 gives the new one exactly.
        result |= ((a * (255 - coverage) + b * coverage + 127) / 255) << shift;
    }
    return result;
}

void drawGlyph(Frame& target, const FT_Bitmap& bitmap, int32_t left, int32_t top, const Rect& clip,
               uint32_t rgb) {
    for (uint32_t row = 0; row < bitmap.rows; ++row) {
        int64_t y = int64_t(top) + row;
        if (y < clip.y || y >= int64_t(clip.y) + clip.height) continue;
        // FreeType's pitch can be negative, so the row offset is computed signed.
        const unsigned char* coverage = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
        for (uint32_t column = 0; column < bitmap.width; ++column) {
            int64_t x = int64_t(left) + column;
            if (x < clip.x || x >= int64_t(clip.x) + clip.width || coverage[column] == 0) continue;
            uint32_t& pixel = target.pixels[static_cast<size_t>(y * target.width + x)];
            pixel = mix(pixel, rgb & 0xFFFFFF, coverage[column]);
        }
    }
}

} // namespace

int32_t defaultTextPixelSize(int32_t pictureHeight) {
    // A picture 640 high gives 20; one 320 high would give 10 and is raised to 11.
    return std::clamp(pictureHeight / 32, 11, 48);
}

bool drawCentredText(Frame& target, std::string_view utf8, const Rect& rect, uint32_t rgb,
                     int32_t pixelSize) {
    Font font;
    FT_Face face = font.face();
    if (!face) {
        static std::atomic<bool> reported{false};
        if (!reported.exchange(true)) hostLog("drawText: no font could be loaded (fonts-dejavu-core)");
        return false;
    }
    if (pixelSize <= 0) pixelSize = defaultTextPixelSize(target.height);
    // A width of 0 tells FreeType to use the height for both.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));

    // The clip is the rectangle as far as it lies on the picture.
    int32_t left = std::max(rect.x, 0), top = std::max(rect.y, 0);
    // Summed in 64 bits, as x + width could pass the 32-bit range.
    int64_t right = std::min<int64_t>(int64_t(rect.x) + rect.width, target.width);
    int64_t bottom = std::min<int64_t>(int64_t(rect.y) + rect.height, target.height);
    // Nothing visible is not a failure; false is kept for a missing font.
    if (right <= left || bottom <= top) return true;
    Rect clip{left, top, static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top)};

    int32_t ascender = static_cast<int32_t>(face->size->metrics.ascender >> 6);
    int32_t lineHeight = static_cast<int32_t>(face->size->metrics.height >> 6);
    std::u32string text = codePointsFromUtf8(utf8);
    std::u32string_view rest = text;
    // Layout starts from the caller's rectangle, not the clip, so text partly off the picture
    // keeps its place.
    int64_t baseline = int64_t(rect.y) + ascender;
    while (true) {
        size_t end = rest.find(U'\n');
        std::u32string_view line = rest.substr(0, end);
        // A line wider than the rectangle starts left of it and is clipped on both sides: 400
        // pixels in 300 start at -50.
        int64_t penX = int64_t(rect.x) + (int64_t(rect.width) - lineWidth(face, line)) / 2;
        for (char32_t c : line) {
            if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
            FT_GlyphSlot glyph = face->glyph;
            int64_t glyphLeft = penX + glyph->bitmap_left, glyphTop = baseline - glyph->bitmap_top;
            if (glyphLeft > INT32_MIN && glyphLeft < INT32_MAX && glyphTop > INT32_MIN &&
                glyphTop < INT32_MAX)
                drawGlyph(target, glyph->bitmap, static_cast<int32_t>(glyphLeft),
                          static_cast<int32_t>(glyphTop), clip, rgb);
            penX += glyph->advance.x >> 6;
        }
        // Once a baseline lies below the clip, later lines would only lie lower.
        if (end == std::u32string_view::npos || baseline > bottom) break;
        rest = rest.substr(end + 1);
        baseline += lineHeight;
    }
    return true;
}

} // namespace kelvra::host
