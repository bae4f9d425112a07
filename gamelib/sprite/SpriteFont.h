#pragma once
// Sprite fonts: each character is a frame of an ASprite, found through the sprite's character map
// (ASprite::setCharMap, getCharFrame), with the metrics read from frame 0 (ASprite::computeFontMetrics).
// The text painters that measure, wrap and draw strings belong to the game.
#include <cstdint>

#include "runtime/vm/Array.h"
#include "runtime/vm/Object.h"

namespace kelvra {

class String;
class javax_microedition_lcdui_Graphics;

// Splits s[start, end) at every sep: out[0] = start - 1, then the index of every separator in order,
// then end. Returns the number of pieces (entries written - 1); piece k runs from out[k] + 1 to out[k + 1].
// Entries that do not fit into out are not written, and the count stays the same.
int32_t stringFindAll(String* s, int32_t start, int32_t end, int32_t sep, IntArray* out);

// A font of packed 1- to 8-bit glyph bitmaps. Nothing in the program loads one, so every operation does
// nothing and answers 0 until the loaded flag is set. A glyph is width x height pixel values read row by
// row: 1 is the colour, 2 and above the outline colour while the outline is on, 0 transparent. Pixel p of
// a glyph is the value at bit ((p & positionMask) << bitShift) of byte start + (p >> pixelShift), masked
// by valueMask.
class BitmapFont : public Object {
  public:
    BitmapFont();

    void initFields();
    void initLoadedFlag() { m_loaded = 0; }
    void setColor(int32_t rgb) { m_colour = rgb | int32_t(0xFF000000); }
    void setOutlineColor(int32_t rgb) {
        m_outlineColour = rgb | int32_t(0xFF000000);
        m_outline = 1;
    }
    // The space width for ' ', 0 for '|', else the glyph width (0 for an unknown character).
    int32_t charWidth(int32_t c) const;
    // The glyph's index in the character string, -1 when it has none.
    int32_t glyphIndex(int32_t c) const;
    // Writes glyph i as ARGB into the glyph buffer (0 for transparent); false when it cannot.
    bool decodeGlyph(int32_t i);
    // Plots the string pixel by pixel with one-pixel lines; the Graphics colour is restored afterwards.
    // Answers the advance.
    int32_t drawString(javax_microedition_lcdui_Graphics* g, String* text, int32_t x, int32_t y);
    // The three operations that do nothing.
    void load() {}
    void unload() {}
    void reset() {}

    int32_t m_glyphHeight = 0;
    int32_t m_colour = 0, m_outlineColour = 0;
    int32_t m_spaceWidth = 0;
    uint8_t m_outline = 0;
    String* m_chars = nullptr;
    IntArray* m_glyphBuffer = nullptr;
    ByteArray* m_glyphWidths = nullptr;
    ByteArray* m_glyphData = nullptr;
    IntArray* m_glyphStarts = nullptr;
    int32_t m_pixelShift = 0, m_positionMask = 0, m_bitShift = 0, m_valueMask = 0;
    uint8_t m_loaded = 0;

  private:
    int32_t pixelValue(int32_t start, int32_t p) const;
};

// Draws glyph c at (x, y) with drawRGB; answers its width.
int32_t FontDrawChar(BitmapFont* font, javax_microedition_lcdui_Graphics* g, int32_t c, int32_t x, int32_t y);
// The advance of c (as charWidth), drawing its glyph too.
int32_t FontCharAdvance(BitmapFont* font, javax_microedition_lcdui_Graphics* g, int32_t c, int32_t x,
                        int32_t y);

} // namespace kelvra
