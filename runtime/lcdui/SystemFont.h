#pragma once
// The one font every javax.microedition.lcdui.Font measures and draws with. It is a fixed font file
// rendered at a fixed pixel size without anti-aliasing, so its ascent, cell height, widths and pixels
// are the same numbers on every machine: DejaVuSans.ttf from Debian's fonts-dejavu-core, at 16 pixels,
// rendered monochrome by FreeType.
//
// Glyphs are rendered once per code point and kept. A font file that cannot be loaded prints one
// diagnostic; the font then measures every text as 0 wide, has ascent and height 0 and draws nothing.
#include <cstdint>
#include <memory>

namespace kelvra::lcdui {

inline constexpr const char* kSystemFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr int32_t kSystemFontPixelSize = 16;

// A rectangle of pixels, x0 and y0 included, x1 and y1 excluded.
struct PixelWindow {
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int64_t width() const { return x1 - x0; }
    int64_t height() const { return y1 - y0; }
};

class SystemFont {
  public:
    // The shared font; the first call loads kSystemFontFile.
    static SystemFont& instance();

    // Loads the font file at path in place of the current one, forgetting every cached glyph. False,
    // after one diagnostic, when the file cannot be used; the font is then empty.
    bool load(const char* path);
    bool available() const;

    // Pixels above the baseline, and the cell height (ascent plus descent).
    int32_t ascent() const;
    int32_t height() const;

    // The advance width of units[0 .. count), which stop early at a 0 unit (the end of the text);
    // surrogate pairs count as one character.
    int64_t measure(const char16_t* units, int32_t count);

    // Renders units[0 .. count) as measure() walks them into a text box whose top-left corner is (0, 0)
    // and whose baseline is at y = ascent. Only box pixels inside the window are written: each glyph
    // pixel becomes ink in out, whose first word is box pixel (window.x0, window.y0) and whose rows are
    // pitch words apart. Pixels without ink are not touched.
    void render(const char16_t* units, int32_t count, const PixelWindow& window, uint32_t* out, int64_t pitch,
                uint32_t ink);

    ~SystemFont();
    SystemFont(const SystemFont&) = delete;
    SystemFont& operator=(const SystemFont&) = delete;

  private:
    SystemFont();
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace kelvra::lcdui
