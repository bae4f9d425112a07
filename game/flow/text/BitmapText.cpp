/*
 * Measures, wraps and paints text in a sprite font, where control codes inside the text switch
 * palette, bold and underline or insert an icon frame. Wrapping fills one shared table with line
 * ends and widths, so a result holds only until the next wrap. The box painter walks such a table
 * and narrows the shared range fields to one line at a time before handing the text to the string
 * painter. The range and limit fields mean "unset" at -1 and must return to it after use, because
 * later calls read them too.
 */
#include "game/flow/text/BitmapText.h"

#include <algorithm>

#include "game/flow/FlowState.h"
#include "gamelib/core/JavaInt.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/lang/String.h"
#include "runtime/platform/Debug.h"

namespace kelvra {

// Gives null for a slot outside the array or while there is no array; the measuring and painting
// functions below do nothing with a null font.
ASprite* FontInSlot(int32_t slot) {
    ObjectArray* slots = flow().canvas.fontSlots;
    return slots && slot >= 0 && slot < slots->length() ? static_cast<ASprite*>((*slots)[slot]) : nullptr;
}

namespace {

// Palette code, icon code and escape (a backslash) each take the following unit as their argument,
// so every scan of a text must step over two units for them.
constexpr int32_t kLineFeed = 10, kSpace = 32, kPaletteCode = 1, kIconCode = 2, kEscape = 92;
constexpr int32_t kPaletteSaved = 255;
// Bits of the anchor. Right wins over horizontal centre and bottom over vertical centre; with none
// set, x and y are the left and top.
constexpr int32_t kHCenter = 1, kVCenter = 2, kRight = 8, kBottom = 32;

// The units of a text. Each read goes through the object, because painting can collect and move the
// characters; an index outside the text reads as 0.
class Units {
  public:
    Units(String* text, CharArray* chars) : m_text(text), m_chars(chars) {}
    int32_t length() const { return m_text ? m_text->length() : m_chars ? m_chars->length() : 0; }
    int32_t at(int32_t i) const {
        if (i < 0 || i >= length()) return 0;
        return m_text ? m_text->chars()[i] : (*m_chars)[i];
    }

  private:
    String* m_text;
    CharArray* m_chars;
};

struct Range {
    int32_t start, end;
};

// Each end is checked for -1 on its own, so a start can be set while the end still follows the
// text's length.
Range activeRange(const Units& units) {
    const TextState& t = flow().text;
    return {t.textRangeStart == -1 ? 0 : t.textRangeStart,
            t.textRangeEnd == -1 ? units.length() : t.textRangeEnd};
}

int32_t advance(ASprite* font, int32_t frame) {
    return font->glyphAdvance(frame);
}

struct Size {
    int32_t width, height;
};

// The size of units [start, end) as StringSize measures it.
Size measure(ASprite* font, const Units& units, Range range) {
    int32_t width = 0, lineWidth = 0;
    int32_t height = font->getFontHeight();
    // A local copy, so that measuring a text with bold toggles leaves the font's own style as it
    // was.
    bool bold = font->m_fontBold;
    const int32_t lineAdvance = jint::add(font->getLineSpacing(), font->getFontHeight());
    for (int32_t i = range.start; i < range.end; ++i) {
        const int32_t c = units.at(i);
        if (c == kEscape) {
            if (units.at(++i) == '^') bold = !bold;
        } else if (c == kSpace) {
            lineWidth = jint::add(lineWidth, font->getSpaceWidth());
        } else if (c == kLineFeed) {
            width = std::max(width, lineWidth);
            // The first line counts as the font height alone and each line feed adds a full
            // advance: height 10 with spacing 2 and two feeds gives 10 + 12 + 12 = 34.
            height = jint::add(height, lineAdvance);
            lineWidth = 0;
        } else if (c == kPaletteCode) {
            ++i;
        } else if (c == kIconCode) {
            lineWidth = jint::add(lineWidth, advance(font, units.at(++i)) + (bold ? 1 : 0));
        } else if (c > kSpace) {
            lineWidth = jint::add(lineWidth, advance(font, font->getCharFrame(c)) + (bold ? 1 : 0));
        }
    }
    width = std::max(width, lineWidth);
    if (width > 0) width = jint::sub(width, font->getCharSpacing());
    return {width, height};
}

// A palette number the font lacks leaves the current palette in place, so an unknown escape
// changes nothing.
void selectPalette(ASprite* font, int32_t palette) {
    if (palette >= 0 && palette < font->m_paletteCount) font->setPalette(palette);
}

// A glyph frame that the sprite has: a bad icon code in a text paints nothing rather than reading past
// the sprite's tables.
void paintFrame(ASprite* font, javax_microedition_lcdui_Graphics* g, int32_t frame, int32_t x, int32_t y) {
    if (frame >= 0 && frame < font->getFrameCount()) SpriteFrameDraw(font, g, frame, x, y, 0, 0, 0);
}

} // namespace

void StringSize(ASprite* font, String* text, CharArray* chars) {
    if ((!text && !chars) || !font) return;
    const Units units(text, chars);
    const Size size = measure(font, units, activeRange(units));
    // The result goes to shared fields, which the next measurement or painted string overwrites.
    flow().text.textWidth = size.width;
    flow().text.textHeight = size.height;
}

void StringDraw(ASprite* font, javax_microedition_lcdui_Graphics* g, String* text, CharArray* chars,
                int32_t x, int32_t y, int32_t anchor, bool savePalette) {
    if ((!text && !chars) || !font) return;
    TextState& t = flow().text;
    const Units units(text, chars);
    y = jint::add(y, font->m_fontTop);
    // Must come before the anchoring, which reads the size it stores. The whole range is measured,
    // not just the part within the character limit, so a text revealed bit by bit stays in one
    // place.
    StringSize(font, text, chars);
    if (anchor & kRight)
        x = jint::sub(x, t.textWidth);
    else if (anchor & kHCenter)
        x = jint::sub(x, t.textWidth >> 1);
    if (anchor & kBottom)
        y = jint::sub(y, t.textHeight);
    else if (anchor & kVCenter)
        y = jint::sub(y, t.textHeight >> 1);
    const int32_t lineStartX = x;
    // Without savePalette the field keeps the value the caller put there, and palette code 255
    // goes back to that one; the box painter relies on this across its lines.
    if (savePalette) t.textSavedPalette = font->getCurrentPalette();

    Range range = activeRange(units);
    // The limit is an index into the whole text, not a count from the range's start; a range that
    // begins at or after it paints nothing.
    if (t.textCharLimit >= 0 && range.end > t.textCharLimit) range.end = t.textCharLimit;
    const int32_t underscore = font->getCharFrame('_');
    const int32_t underscoreWidth = advance(font, underscore);
    for (int32_t i = range.start; i < range.end; ++i) {
        const int32_t c = units.at(i);
        int32_t frame = -1;
        if (c == kEscape) {
            const int32_t e = units.at(++i);
            // Both style toggles are kept in the font, so a style opened on one line is still on
            // for the next line or call until the text toggles it back.
            if (e == '_')
                font->m_fontUnderline = !font->m_fontUnderline;
            else if (e == '^')
                font->m_fontBold = !font->m_fontBold;
            else
                selectPalette(font, (e & 0xFF) - '0');
        } else if (c == kSpace) {
            const int32_t space = font->getSpaceWidth();
            // The underscore is centred on the space and may stick out: with a space of 4 and an
            // underscore of 6 it starts at (4 - 6) >> 1 = -1, one pixel to the left.
            if (font->m_fontUnderline)
                paintFrame(font, g, underscore, x + ((space - underscoreWidth) >> 1), y);
            x = jint::add(x, space);
        } else if (c == kLineFeed) {
            x = lineStartX;
            y = jint::add(y, jint::add(font->getLineSpacing(), font->getFontHeight()));
        } else if (c == kPaletteCode) {
            const int32_t p = units.at(++i);
            if (p == kPaletteSaved)
                selectPalette(font, t.textSavedPalette);
            else
                selectPalette(font, p);
        } else if (c == kIconCode) {
            frame = units.at(++i);
        } else if (c > kSpace) {
            frame = font->getCharFrame(c);
        }
        // Codes that only change state, spaces and other control units leave the frame at -1 and
        // have nothing more to paint.
        if (frame < 0) continue;
        const int32_t width = advance(font, frame);
        paintFrame(font, g, frame, x, y);
        if (font->m_fontUnderline) paintFrame(font, g, underscore, x + ((width - underscoreWidth) >> 1), y);
        // Bold is the same glyph painted twice, one pixel apart; the extra pixel is the one that
        // measuring and wrapping add for each bold glyph.
        if (font->m_fontBold) {
            x = jint::add(x, 1);
            paintFrame(font, g, frame, x, y);
        }
        x = jint::add(x, jint::add(width, font->getCharSpacing()));
    }
    if (savePalette) selectPalette(font, t.textSavedPalette);
}

void StringDrawSimple(ASprite* font, javax_microedition_lcdui_Graphics* g, String* text, int32_t x, int32_t y,
                      int32_t anchor, bool savePalette) {
    StringDraw(font, g, text, nullptr, x, y, anchor, savePalette);
}

void StringDrawLimited(ASprite* font, javax_microedition_lcdui_Graphics* g, String* text, int32_t x,
                       int32_t y, int32_t anchor, int32_t limit) {
    TextState& t = flow().text;
    t.textCharLimit = limit;
    StringDraw(font, g, text, nullptr, x, y, anchor, true);
    // Back to unset, or the next plain string would be cut at this limit.
    t.textCharLimit = -1;
}

// Entry 0 of the table is the line count; line n has its end at 2n + 1 and its width at 2n + 2.
// Ends are exclusive, so a line starts where the one before it ends. Lines break after the last
// space that fits, and at line feeds.
ShortArray* TextWrap(ASprite* font, String* text, int32_t maxWidth) {
    TextState& t = flow().text;
    if (!t.textBreakTable) t.textBreakTable = newShortArray(kTextBreakTableShorts);
    ShortArray* table = t.textBreakTable;
    // Without a font the table is returned as the previous wrap left it.
    if (!table || !font) return table;
    const Units units(text, nullptr);
    const int32_t length = units.length();

    int32_t lines = 0;
    bool full = false;
    // Writes line (end, width). When another line would follow the last one the table holds, that last
    // line takes the rest of the text instead and the scan stops.
    auto record = [&](int32_t end, int32_t width, bool last = false) {
        // The closing line passes `last`, since no line follows it and it may take the final place
        // as it is.
        if (lines == kTextMaxLines - 1 && !last) {
            DebugPrintf("TextWrap: the text wraps to more than %d lines; the last one holds the rest\n",
                        kTextMaxLines);
            const int32_t start = lines == 0 ? 0 : (*table)[2 * lines - 1];
            width = measure(font, units, {start, length}).width;
            end = length;
            // Ends the scan and also suppresses the closing record, as this line already reaches
            // the end of the text.
            full = true;
        }
        (*table)[2 * lines + 1] = static_cast<int16_t>(end);
        (*table)[2 * lines + 2] = static_cast<int16_t>(width);
        ++lines;
    };

    const int32_t space = font->getSpaceWidth();
    int16_t lineWidth = 0, wordWidth = 0;
    int32_t lastSpace = 0;
    bool canBreak = false;
    // The bold state at the last space is kept because a word moved to the next line is scanned
    // twice, and a toggle inside it would otherwise count twice.
    bool bold = font->m_fontBold, boldAtSpace = bold;
    // The width less the run of spaces that ends at index i.
    auto withoutSpacesBefore = [&](int32_t width, int32_t i) {
        for (; i >= 0 && units.at(i) == kSpace; --i)
            width -= space;
        return width;
    };
    int32_t i = 0;
    while (i < length && !full) {
        const int32_t c = units.at(i);
        int32_t frame;
        if (c == kSpace) {
            lineWidth = static_cast<int16_t>(lineWidth + space);
            lastSpace = i;
            boldAtSpace = bold;
            canBreak = true;
            wordWidth = 0;
            // The space itself overflows: with a limit of 20, a 20 wide word and a space of 4 make
            // 24. The spaces are taken off the width, giving 20, and the whole run stays on this
            // line so that the next one starts with a word.
            if (lineWidth > maxWidth) {
                canBreak = false;
                const int32_t width = withoutSpacesBefore(lineWidth, i);
                int32_t next = i + 1;
                while (next < length && units.at(next) == kSpace)
                    ++next;
                record(next, width);
                lineWidth = 0;
                i = next;
                continue;
            }
            ++i;
            continue;
        }
        if (c == kEscape) {
            if (units.at(i + 1) == '^') bold = !bold;
            i += 2;
            continue;
        }
        if (c == kLineFeed) {
            // The line ends at the feed, not after it, so the feed becomes the first unit of the
            // next line; the box painter steps over it there.
            record(i, lineWidth);
            lineWidth = 0;
            wordWidth = 0;
            canBreak = false;
            ++i;
            continue;
        }
        if (c == kPaletteCode) {
            i += 2;
            continue;
        }
        if (c == kIconCode) {
            frame = units.at(++i);
        } else if (c < kSpace) {
            ++i;
            continue;
        } else {
            frame = font->getCharFrame(c);
        }
        // An icon code can name a frame beyond the sprite's last; it is measured as frame 0.
        if (frame >= font->getFrameCount()) frame = 0;
        const int32_t step = advance(font, frame) + font->getCharSpacing() + (bold ? 1 : 0);
        lineWidth = static_cast<int16_t>(lineWidth + step);
        wordWidth = static_cast<int16_t>(wordWidth + step);
        // A word with no space before it on its line is never split: it runs past the limit until
        // a space or a line feed ends the line.
        if (lineWidth > maxWidth && canBreak) {
            canBreak = false;
            // Takes the spaces and the unfinished word off the width. For "ab cd" with glyph steps
            // of 6, a space of 4 and a limit of 20, the c brings the line to 22; 22 - 4 - 6 leaves
            // 12, and the line ends at index 3.
            record(lastSpace + 1, withoutSpacesBefore(lineWidth, lastSpace) - wordWidth);
            bold = boldAtSpace;
            lineWidth = 0;
            wordWidth = 0;
            // The word is measured again on the new line.
            i = lastSpace + 1;
            continue;
        }
        ++i;
    }
    // Runs for an empty or null text too, which therefore counts as one line of width 0.
    if (!full) record(length, lineWidth, true);
    (*table)[0] = static_cast<int16_t>(lines);
    return table;
}

void TextBoxDraw(ASprite* font, javax_microedition_lcdui_Graphics* g, String* text, ShortArray* table,
                 int32_t x, int32_t y, int32_t firstLine, int32_t lineCount, int32_t anchor,
                 int32_t charLimit) {
    if (!font || !table || table->length() < 1) return;
    TextState& t = flow().text;
    const Units units(text, nullptr);
    // Never past the lines the table holds.
    const int32_t n = std::clamp<int32_t>((*table)[0], 0, (table->length() - 1) / 2);
    if (lineCount == -1) lineCount = n;
    if (firstLine + lineCount > n) lineCount = n - firstLine;
    const int32_t fontHeight = font->getFontHeight();
    const int32_t lineAdvance = jint::add(font->getLineSpacing(), fontHeight);
    // Moves up by all lines but one; the loop takes off the last font height. With height 10,
    // spacing 2 and three lines at y 100, the lines start at 66, 78 and 90, and the last ends at
    // 100.
    if (anchor & kBottom)
        y = jint::sub(y, jint::mul(lineCount - 1, lineAdvance));
    else if (anchor & kVCenter)
        y = jint::sub(y, jint::mul(lineCount - 1, lineAdvance) >> 1);
    // Saved once for the whole box, since the lines are painted without saving; a palette chosen
    // on one line thus carries on to the next.
    t.textSavedPalette = font->getCurrentPalette();

    auto lineStart = [&](int32_t line) {
        int32_t start = line == 0 ? 0 : (*table)[2 * line - 1];
        if (start < units.length() && units.at(start) == kLineFeed) ++start;
        return start;
    };
    if (firstLine >= 0 && firstLine < n) {
        // The caller's limit counts from the first line shown, while the string painter wants an
        // index into the text: a line starting at 40 with a limit of 10 gives 50.
        if (charLimit >= 0) t.textCharLimit = jint::add(lineStart(firstLine), charLimit);
        for (int32_t line = firstLine; line < firstLine + lineCount && line < n; ++line) {
            t.textRangeStart = lineStart(line);
            t.textRangeEnd = (*table)[2 * line + 1];
            const int32_t width = (*table)[2 * line + 2];
            // Each line is aligned by its width from the table, which is why the string painter is
            // then called with anchor 0.
            const int32_t lineX = anchor & kRight ? x - width : anchor & kHCenter ? x - (width >> 1) : x;
            const int32_t lineY = anchor & kBottom    ? y - fontHeight
                                  : anchor & kVCenter ? y - (fontHeight >> 1)
                                                      : y;
            StringDraw(font, g, text, nullptr, lineX, lineY, 0, false);
            y = jint::add(y, lineAdvance);
        }
    }
    // Unset again, or later strings would be measured and painted with this box's last line range.
    t.textRangeStart = -1;
    t.textRangeEnd = -1;
    t.textCharLimit = -1;
    selectPalette(font, t.textSavedPalette);
}

} // namespace kelvra
