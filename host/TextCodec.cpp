/*
 * Converts UTF-16 to UTF-8 and UTF-8 to code points, replacing malformed input with U+FFFD instead
 * of failing. Both directions walk the text once and move on by at least one unit per turn, so bad
 * input cannot stall them.
 */
#include "host/TextCodec.h"

namespace kelvra::host {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string utf8FromUtf16(std::u16string_view text, bool* valid) {
    std::string out;
    out.reserve(text.size());
    if (valid) *valid = true;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Each half carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
            if (valid) *valid = false;
        }
        appendUtf8(out, c);
    }
    return out;
}

std::u32string codePointsFromUtf8(std::string_view text) {
    std::u32string out;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out += lead;
            ++i;
            continue;
        }
        // Counts the continuation bytes the lead asks for. C0 and C1 could only start overlong
        // forms and F5 upwards only values past U+10FFFF, so they get 0, like a stray continuation
        // byte.
        int extra = lead >= 0xC2 && lead < 0xE0   ? 1
                    : lead >= 0xE0 && lead < 0xF0 ? 2
                    : lead >= 0xF0 && lead < 0xF5 ? 3
                                                  : 0;
        if (extra == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        // The mask keeps the lead's payload: 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra bytes. E2 82
        // AC goes 0x2, 0x82, 0x20AC.
        char32_t c = lead & (0x3F >> extra);
        int k = 1;
        for (; k <= extra; ++k) {
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) break;
            c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        // A sequence cut short is one replacement for the bytes it had.
        if (k <= extra) {
            out += kReplacement;
            // k counts the lead and the continuations accepted, so the byte that broke the
            // sequence is read afresh: E2 82 41 gives one replacement, then "A".
            i += static_cast<size_t>(k);
            continue;
        }
        // Overlong forms, surrogates and values past U+10FFFF: the lead byte alone is replaced.
        static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (c < kSmallest[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            out += kReplacement;
            // The continuation bytes left behind are then replaced one by one, so ED A0 80 yields
            // three replacements.
            ++i;
            continue;
        }
        out += c;
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

} // namespace kelvra::host
