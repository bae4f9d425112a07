/*
 * Converts text between UTF-16 units, the modified UTF-8 of the runtime's readUTF, and plain
 * UTF-8. The modified pair works on single 16-bit units and leaves surrogates unpaired, while the
 * plain pair joins and splits surrogate pairs into whole code points. Both decoders walk the input
 * with one index, check that continuation bytes exist before reading them, and give nullopt at the
 * first bad byte, dropping what was decoded so far. The encoders cannot fail, and no state is kept
 * between calls.
 */
#include "tools/lib/ModifiedUtf8.h"

namespace kelvra::tools {
namespace {

bool isHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Expects a code point up to U+10FFFF that is no surrogate, which utf16ToUtf8 ensures before
// calling. The lead byte holds the top bits and each later byte six more: U+20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace

void appendModifiedUtf8(std::vector<uint8_t>& out, std::u16string_view text) {
    for (char16_t unit : text) {
        // Zero is kept out of the one-byte branch and so falls to the two-byte one, giving C0 80
        // and no 00 byte in the output.
        if (unit >= 0x0001 && unit <= 0x007F) {
            out.push_back(static_cast<uint8_t>(unit));
        } else if (unit <= 0x07FF) {
            out.push_back(static_cast<uint8_t>(0xC0 | (unit >> 6)));
            out.push_back(static_cast<uint8_t>(0x80 | (unit & 0x3F)));
        } else {
            out.push_back(static_cast<uint8_t>(0xE0 | (unit >> 12)));
            out.push_back(static_cast<uint8_t>(0x80 | ((unit >> 6) & 0x3F)));
            out.push_back(static_cast<uint8_t>(0x80 | (unit & 0x3F)));
        }
    }
}

std::vector<uint8_t> encodeModifiedUtf8(std::u16string_view text) {
    std::vector<uint8_t> out;
    appendModifiedUtf8(out, text);
    return out;
}

std::optional<std::u16string> decodeModifiedUtf8(std::span<const uint8_t> bytes) {
    std::u16string out;
    size_t i = 0;
    // Tests the bound before reading, so a sequence cut off at the end of the input fails like one
    // with a wrong continuation byte.
    auto trail = [&](size_t at, char16_t& bits) {
        if (at >= bytes.size() || (bytes[at] & 0xC0) != 0x80) return false;
        bits = static_cast<char16_t>(bytes[at] & 0x3F);
        return true;
    };
    while (i < bytes.size()) {
        const uint8_t lead = bytes[i];
        char16_t a = 0;
        char16_t b = 0;
        if (lead < 0x80) {
            out.push_back(lead);
            i += 1;
        } else if ((lead & 0xE0) == 0xC0) {
            if (!trail(i + 1, a)) return std::nullopt;
            // No smallest value is checked here, since C0 80 has to read back as zero.
            out.push_back(static_cast<char16_t>((lead & 0x1F) << 6 | a));
            i += 2;
        } else if ((lead & 0xF0) == 0xE0) {
            if (!trail(i + 1, a) || !trail(i + 2, b)) return std::nullopt;
            out.push_back(static_cast<char16_t>((lead & 0x0F) << 12 | a << 6 | b));
            i += 3;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

std::optional<std::u16string> utf8ToUtf16(std::string_view text) {
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<uint8_t>(text[i]);
        int extra = 0;
        char32_t c = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            // Leads C0 and C1 match no branch, because they could only start overlong forms of
            // ASCII.
            c = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1, c = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, c = lead & 0x0F, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3, c = lead & 0x07, minimum = 0x10000;
        } else {
            return std::nullopt;
        }
        // The subtraction cannot wrap, as i is below the size here; it counts the bytes left after
        // the lead.
        if (text.size() - i - 1 < static_cast<size_t>(extra)) return std::nullopt;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            c = c << 6 | (next & 0x3F);
        }
        // The lead alone does not rule out every bad form: E0 80 80 decodes to 0, below its
        // minimum of 0x800, and F4 90 80 80 to 0x110000, past the last code point.
        if (c < minimum || c > 0x10FFFF || isHighSurrogate(c) || isLowSurrogate(c)) return std::nullopt;
        if (c >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600; its top ten bits 0x3D give D83D and its low ten
            // 0x200 give DE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
        i += 1 + extra;
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            // The low half is already part of c, so it is skipped; otherwise it would come out
            // again as U+FFFD.
            ++i;
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

} // namespace kelvra::tools
