#pragma once
// javax.microedition.lcdui.Font: face, style and size as the caller asked, and the metrics of the one
// font the runtime has (SystemFont.h). Face, style and size are kept but change nothing: every Font
// measures alike, and text is always drawn with that font.
//
// The width and text natives never print and never throw: a null text, an empty one or a range
// outside it measures 0 and draws nothing. The Font cache and getDefaultFont are the library's
// (classlib/lcdui/FontCache.h).
#include <cstdint>

#include "runtime/vm/Array.h"
#include "runtime/vm/Object.h"

namespace kelvra {

class String;

class javax_microedition_lcdui_Font : public Object {
  public:
    static constexpr int32_t FACE_SYSTEM = 0;
    static constexpr int32_t FACE_MONOSPACE = 32;
    static constexpr int32_t FACE_PROPORTIONAL = 64;
    static constexpr int32_t STYLE_PLAIN = 0;
    static constexpr int32_t STYLE_BOLD = 1;
    static constexpr int32_t STYLE_ITALIC = 2;
    static constexpr int32_t STYLE_UNDERLINED = 4;
    static constexpr int32_t SIZE_MEDIUM = 0;
    static constexpr int32_t SIZE_SMALL = 8;
    static constexpr int32_t SIZE_LARGE = 16;
    // getFont(int) specifiers.
    static constexpr int32_t FONT_STATIC_TEXT = 0;
    static constexpr int32_t FONT_INPUT_TEXT = 1;

    // init(): every field cleared.
    javax_microedition_lcdui_Font();
    // init(int,int,int): stores face, style and size, then initMetrics.
    javax_microedition_lcdui_Font(int32_t face, int32_t style, int32_t size);
    // A new Font by init(int,int,int); null when the object pool is full.
    static javax_microedition_lcdui_Font* create(int32_t face, int32_t style, int32_t size);

    // The two table slots after Object's.
    virtual int32_t getSize();
    virtual int32_t getHeight();

    int32_t getFace() const { return m_face; }
    int32_t getStyle() const { return m_style; }
    int32_t getBaselinePosition() const { return m_ascent; }
    bool isPlain() const { return m_style == STYLE_PLAIN; }
    bool isBold() const { return (m_style & STYLE_BOLD) != 0; }
    bool isItalic() const { return (m_style & STYLE_ITALIC) != 0; }
    bool isUnderlined() const { return (m_style & STYLE_UNDERLINED) != 0; }

    // ---- Natives ----
    // Stores face, style and size as passed; ascent and height are the system font's.
    void initMetrics(int32_t face, int32_t style, int32_t size);
    // Width of the text's characters begin .. end - 1, stopping early at a 0 unit; 0 when begin > end
    // or the range leaves the text.
    static int32_t measureTextWidth(String* text, int32_t begin, int32_t end);
    int32_t stringWidth(String* text);
    int32_t substringWidth(String* text, int32_t offset, int32_t length);
    int32_t charWidth(char16_t character);
    int32_t charsWidth(CharArray* characters, int32_t offset, int32_t length);

    int32_t m_face = 0;
    int32_t m_style = 0;
    int32_t m_size = 0;
    int32_t m_ascent = 0; // pixels above the baseline
    int32_t m_height = 0; // the cell height
};

} // namespace kelvra
