#pragma once
// Bitmap-font text: measuring (StringSize), painting at an anchor (StringDraw and its wrappers), breaking
// into lines that fit a width (TextWrap) and painting a wrapped block (TextBoxDraw). A font is an ASprite
// with a character map; each character is one of its frames.
//
// In-text codes: 10 a new line; 32 a space (the only break opportunity); 1 p selects palette p (255: the
// saved palette); 2 f paints frame f as an icon; '\' '^' toggles bold, '\' '_' underline, '\' d selects
// palette d - '0'; other codes below 32 are ignored. Bold and underline belong to the font: they last
// past the text until toggled back.
//
// Shared state (flow().text): textWidth and textHeight hold the last measurement; textRangeStart and
// textRangeEnd (-1: the whole text) select the characters worked on; textCharLimit (-1: none) stops
// painting before an index but never changes the measurement, so a text revealed letter by letter keeps
// its anchored place; one line-break table is made by the first TextWrap and refilled by every later one.
// Game thread only; nothing here is re-entrant.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class ASprite;
class String;
class javax_microedition_lcdui_Graphics;

// The break table: [0] the line count n, then per line j its end index (exclusive) at 2j + 1 and its
// width at 2j + 2. It has room for this many lines.
inline constexpr int32_t kTextBreakTableShorts = 300;
inline constexpr int32_t kTextMaxLines = (kTextBreakTableShorts - 1) / 2;

// The loaded bitmap font in a slot (1 body text, 2 menus and buttons); null when the slot is empty or
// out of range.
ASprite* FontInSlot(int32_t slot);

void StringSize(ASprite* font, String* text, CharArray* chars);
void StringDraw(ASprite* font, javax_microedition_lcdui_Graphics* g, String* text, CharArray* chars,
                int32_t x, int32_t y, int32_t anchor, bool savePalette);
void StringDrawSimple(ASprite* font, javax_microedition_lcdui_Graphics* g, String* text, int32_t x, int32_t y,
                      int32_t anchor, bool savePalette);
// StringDraw with textCharLimit = limit for the one call.
void StringDrawLimited(ASprite* font, javax_microedition_lcdui_Graphics* g, String* text, int32_t x,
                       int32_t y, int32_t anchor, int32_t limit);
// Fills and returns the shared break table. A text of more than kTextMaxLines lines keeps the table's
// bounds: its last line takes the rest of the text (end index = the text's length), with one diagnostic.
ShortArray* TextWrap(ASprite* font, String* text, int32_t maxWidth);
// Paints lines [firstLine, firstLine + lineCount) (lineCount -1: all) of a wrapped text, one StringDraw a
// line; charLimit (-1 none) counts characters from the first painted line. Resets the range, the limit
// and the palette afterwards.
void TextBoxDraw(ASprite* font, javax_microedition_lcdui_Graphics* g, String* text, ShortArray* table,
                 int32_t x, int32_t y, int32_t firstLine, int32_t lineCount, int32_t anchor,
                 int32_t charLimit);

} // namespace kelvra
