// The character map, the font metrics and the 8.8 font scale of sprite fonts. A map or metrics frame
// that does not hold what it claims is reported once and gives an empty map or zero metrics, so a bad
// font draws the unknown-character frame instead of reading past its arrays.
#include "gamelib/sprite/SpriteFont.h"

#include <algorithm>

#include "gamelib/core/JavaInt.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/lang/String.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/platform/Debug.h"

namespace kelvra {

namespace {

// Map and bucket count are cleared together; getCharFrame then answers frame 1 for every
// character.
void dropCharMap(ASprite* sprite, const char* why) {
    DebugPrintf("sprite font: %s\n", why);
    sprite->m_charMap = nullptr;
    sprite->m_bucketCount = 0;
}

// Whether the pairs from `at` on (count of them) name only frames of the font sprite.
bool framesInside(const ShortArray* map, int64_t at, int64_t count, int32_t frames) {
    for (int64_t i = 0; i < count; ++i) {
        const int32_t frame = (*map)[int32_t(at + 2 * i + 1)];
        if (frame < 0 || frame >= frames) return false;
    }
    return true;
}

// The map's shape, checked before anything is built: an empty string when it is sound. Every frame it
// names must be one of the sprite's, since the text painters draw what it answers unchecked.
const char* checkCharMap(const ShortArray* map, int32_t frames) {
    if (!map || map->length() < 1) return "no character map";
    const int32_t buckets = (*map)[0];
    if (buckets <= 0) return "character map without buckets";
    // After the bucket count comes one pair of character and frame per bucket, then the records:
    // with 3 buckets the pairs fill entries 1 to 6 and the first record starts at 7.
    int64_t at = 1 + 2 * int64_t{buckets};
    if (at > map->length()) return "character map ends inside its first pairs";
    const char* const outside = "character map names a frame the font sprite does not have";
    if (!framesInside(map, 1, buckets, frames)) return outside;
    while (at < map->length()) {
        if (at + 2 > map->length()) return "character map ends inside a record";
        const int32_t b = (*map)[int32_t(at)], n = (*map)[int32_t(at + 1)];
        if (b < 0 || b >= buckets) return "character map record names a bucket beyond the count";
        // A record is a bucket number, a pair count n and n pairs, so n = 2 takes 6 entries. A
        // count of 0 is allowed and still moves on by 2, which keeps the loop advancing.
        if (n < 0 || at + 2 + 2 * int64_t{n} > map->length()) return "character map ends inside a record";
        if (!framesInside(map, at + 2, n, frames)) return outside;
        at += 2 + 2 * int64_t{n};
    }
    return "";
}

} // namespace

// The whole map is checked before the build, so the copying loops below index it without tests of
// their own. Buckets are built in two passes: one pair each, then the longer ones from the
// records.
void ASprite::setCharMap(ShortArray* map) {
    const char* problem = checkCharMap(map, getFrameCount());
    if (*problem) {
        dropCharMap(this, problem);
    } else {
        const int32_t buckets = (*map)[0];
        ObjectArray* table = newObjectArray(nullptr, buckets);
        m_charMap = table;
        m_bucketCount = int16_t(buckets);
        for (int32_t b = 0; table && b < buckets; ++b) {
            ShortArray* bucket = newShortArray(2);
            // When memory runs out the remaining buckets stay unset, and getCharFrame answers the
            // unknown-character frame for their characters.
            if (!bucket) break;
            (*bucket)[0] = (*map)[1 + 2 * b];
            (*bucket)[1] = (*map)[2 + 2 * b];
            (*table)[b] = bucket;
        }
        for (int32_t at = 1 + 2 * buckets; table && at < map->length();) {
            const int32_t b = (*map)[at], n = (*map)[at + 1];
            auto* first = static_cast<ShortArray*>((*table)[b]);
            // The bucket is rebuilt with its first pair in front and the record's n pairs behind
            // it. A further record for the same bucket starts again from that first pair and
            // replaces the earlier record's pairs.
            ShortArray* bucket = newShortArray(2 + 2 * n);
            if (bucket && first) {
                (*bucket)[0] = (*first)[0];
                (*bucket)[1] = (*first)[1];
                for (int32_t i = 0; i < 2 * n; ++i)
                    (*bucket)[2 + i] = (*map)[at + 2 + i];
                (*table)[b] = bucket;
            }
            at += 2 + 2 * n;
        }
        if (!table) dropCharMap(this, "no memory for the character map");
    }
    // This runs for a rejected map too, since the space width depends on the map in force.
    computeFontMetrics();
}

int32_t ASprite::getCharFrame(int32_t c) const {
    if (!m_charMap || m_bucketCount <= 0) return 1;
    // Character codes are never negative; a negative one is simply not in the map.
    if (c < 0) return 1;
    // The character modulo the bucket count picks the bucket: with 16 buckets, 65 is sought in
    // bucket 1. Its pairs are scanned in order, so the first match wins.
    auto* bucket = static_cast<ShortArray*>((*m_charMap)[c % m_bucketCount]);
    if (!bucket) return 1;
    for (int32_t i = 0; i + 1 < bucket->length(); i += 2)
        if ((*bucket)[i] == c) return (*bucket)[i + 1];
    return 1;
}

// A glyph's advance is the x offset of its frame's first frame module, not the width of its image.
int32_t ASprite::glyphAdvance(int32_t frame) const {
    if (frame < 0 || frame >= m_frameCount || getFModuleCount(frame) < 1) return 0;
    return getFModuleOffsetX(frame, 0);
}

int32_t ASprite::scaledByFont(int32_t value) const {
    // A scale of 256 is 1.0, so 10 at 384 gives 3840 >> 8 = 15. The shift rounds down, so -3 at
    // 128 gives -2. A negative scale means no scaling.
    return m_fontScale >= 0 ? int32_t((int64_t{value} * m_fontScale) >> 8) : value;
}

namespace {

// The y offsets of frame 0's first three frame modules; false when frame 0 does not have them.
bool metricsOffsets(const ASprite* s, int32_t oy[3]) {
    if (s->m_frameCount < 1 || s->getFModuleCount(0) < 3) return false;
    for (int32_t i = 0; i < 3; ++i)
        oy[i] = s->getFModuleOffsetY(0, i);
    return true;
}

} // namespace

// The three offsets mark the top, the baseline-side edge and the next line's start: -9, 3 and 5
// give top 9, height 12 and spacing 2.
void ASprite::computeFontMetrics() {
    int32_t oy[3];
    if (metricsOffsets(this, oy)) {
        m_fontTop = jint::neg(oy[0]);
        m_fontHeight = jint::sub(oy[1], oy[0]);
        m_lineSpacing = jint::sub(oy[2], oy[1]);
    } else {
        DebugPrintf("sprite font: frame 0 lacks the three metric frame modules\n");
        m_fontTop = m_fontHeight = m_lineSpacing = 0;
    }
    computeSpaceWidth();
}

void ASprite::computeLineSpacing() {
    int32_t oy[3];
    m_lineSpacing = metricsOffsets(this, oy) ? jint::sub(oy[2], oy[1]) : 0;
}

void ASprite::computeSpaceWidth() {
    // Needs the character map in place first; with no entry for the space, the advance of frame 1
    // is used.
    m_spaceWidth = glyphAdvance(getCharFrame(32));
}

// Splitting "ab,c" from 0 to 4 at the comma writes -1, 2, 4 and answers 2. A null string or an
// empty range still gives one piece.
int32_t stringFindAll(String* s, int32_t start, int32_t end, int32_t sep, IntArray* out) {
    int32_t written = 0;
    auto put = [&](int32_t v) {
        if (out && written < out->length()) (*out)[written] = v;
        ++written;
    };
    put(jint::sub(start, 1));
    for (int32_t i = start; s && i < end; ++i)
        if (s->charAt(i) == sep) put(i);
    put(end);
    return written - 1;
}

// ---- BitmapFont ----

BitmapFont::BitmapFont() : Object(Cls::BitmapFont) {
    // These are the object's reference fields, handed to the runtime by address; a reference field
    // added to the class belongs in this list too.
    void* const fields[] = {&m_chars, &m_glyphBuffer, &m_glyphWidths, &m_glyphData, &m_glyphStarts};
    registerReferenceFields(this, fields, int32_t(sizeof(fields) / sizeof(fields[0])));
}

void BitmapFont::initFields() {
    m_glyphHeight = m_colour = m_outlineColour = m_spaceWidth = 0;
    m_outline = 0;
    m_chars = nullptr;
    m_glyphBuffer = nullptr;
    m_glyphWidths = m_glyphData = nullptr;
    m_glyphStarts = nullptr;
    m_pixelShift = m_positionMask = m_bitShift = m_valueMask = 0;
    m_loaded = 0;
}

int32_t BitmapFont::glyphIndex(int32_t c) const {
    if (!m_chars || !m_glyphWidths) return -1;
    // The shorter of the two arrays bounds the search, so an index answered here is valid for the
    // widths as well.
    const int32_t n = std::min(m_chars->length(), m_glyphWidths->length());
    for (int32_t i = 0; i < n; ++i)
        if (m_chars->charAt(i) == c) return i;
    return -1;
}

int32_t BitmapFont::charWidth(int32_t c) const {
    if (!m_loaded) return 0;
    // Both special characters are settled before the lookup, so a glyph stored for either has no
    // effect on its advance.
    if (c == ' ') return m_spaceWidth;
    if (c == '|') return 0;
    const int32_t i = glyphIndex(c);
    return i < 0 ? 0 : uint8_t((*m_glyphWidths)[i]);
}

// Bits outside the data read as transparent, so a short glyph table never reads past its array.
int32_t BitmapFont::pixelValue(int32_t start, int32_t p) const {
    // With two bits per pixel (pixel shift 2, position mask 3, bit shift 1, value mask 3) pixel 6
    // lies in byte start + 1 at bit (6 & 3) << 1 = 4. The sum is 64-bit so that a large start
    // cannot wrap back into range.
    const int64_t at = int64_t{start} + (p >> (m_pixelShift & 31));
    if (!m_glyphData || at < 0 || at >= m_glyphData->length()) return 0;
    const int32_t bit = ((p & m_positionMask) << (m_bitShift & 31)) & 31;
    return (uint8_t((*m_glyphData)[int32_t(at)]) >> bit) & m_valueMask;
}

// The index should come from glyphIndex, which keeps it inside the widths; the start table is
// checked here because that search does not look at it.
bool BitmapFont::decodeGlyph(int32_t i) {
    if (!m_loaded || i < 0 || !m_glyphStarts || i >= m_glyphStarts->length()) return false;
    const int32_t w = uint8_t((*m_glyphWidths)[i]);
    const int64_t n = int64_t{w} * m_glyphHeight;
    if (n <= 0) return false;
    // The buffer grows when needed and is otherwise reused, so each decode overwrites the last
    // glyph, and entries past width x height are leftovers.
    if (!m_glyphBuffer || m_glyphBuffer->length() < n) m_glyphBuffer = newIntArray(int32_t(n));
    if (!m_glyphBuffer) return false;
    const int32_t start = (*m_glyphStarts)[i];
    for (int32_t p = 0; p < n; ++p) {
        const int32_t v = pixelValue(start, p);
        (*m_glyphBuffer)[p] = v == 1 ? m_colour : v >= 2 && m_outline ? m_outlineColour : 0;
    }
    return true;
}

int32_t BitmapFont::drawString(javax_microedition_lcdui_Graphics* g, String* text, int32_t x, int32_t y) {
    if (!m_loaded || !g || !text) return 0;
    const int32_t saved = g->getColor();
    int32_t pen = x;
    for (int32_t k = 0; k < text->length(); ++k) {
        const int32_t c = text->charAt(k);
        const int32_t i = glyphIndex(c);
        if (i >= 0 && c != ' ' && c != '|' && m_glyphStarts && i < m_glyphStarts->length()) {
            const int32_t w = uint8_t((*m_glyphWidths)[i]), start = (*m_glyphStarts)[i];
            // Pixel p sits at column p % w and row p / w: for width 5, pixel 12 is column 2, row
            // 2. A width of 0 never enters the loop, so nothing divides by it.
            for (int32_t p = 0; p < w * m_glyphHeight; ++p) {
                const int32_t v = pixelValue(start, p);
                if (v == 0 || (v >= 2 && !m_outline)) continue;
                g->setColor(v == 1 ? m_colour : m_outlineColour);
                g->drawLine(pen + p % w, y + p / w, pen + p % w, y + p / w);
            }
        }
        // The pen moves for characters that were not drawn too: a space adds the space width, an
        // unknown character 0.
        pen += charWidth(c);
    }
    g->setColor(saved);
    return pen - x;
}

int32_t FontDrawChar(BitmapFont* font, javax_microedition_lcdui_Graphics* g, int32_t c, int32_t x,
                     int32_t y) {
    if (!font || !font->m_loaded) return 0;
    const int32_t i = font->glyphIndex(c);
    // Decoding comes before the test of g, so a null Graphics still fills the glyph buffer and
    // gets the width.
    if (i < 0 || !font->decodeGlyph(i)) return 0;
    const int32_t w = uint8_t((*font->m_glyphWidths)[i]);
    if (g) ZRLib::drawRGB(g, font->m_glyphBuffer, 0, w, x, y, w, font->m_glyphHeight, true);
    return w;
}

int32_t FontCharAdvance(BitmapFont* font, javax_microedition_lcdui_Graphics* g, int32_t c, int32_t x,
                        int32_t y) {
    if (!font || !font->m_loaded) return 0;
    if (c != ' ' && c != '|') FontDrawChar(font, g, c, x, y);
    // The advance comes from charWidth and not from the draw, so a glyph that could not be decoded
    // still takes up its width.
    return font->charWidth(c);
}

} // namespace kelvra
