/*
 * Converts between bytes and UTF-16 units for UTF-8, Shift-JIS and modified UTF-8. The two lenient
 * decoders carry on past malformed input, and the fault counters repeat their steps so that a
 * caller can learn what was passed over; a change to how one advances must be made in its partner
 * too. The strict decoder stops at the first bad character instead. The decoders store through
 * put, which makes sizing and writing the same walk, while encoding needs modifiedUtf8Length
 * called first to size its output.
 */
#include "runtime/lang/StringDecoders.h"

namespace kelvra {

namespace {
constexpr char16_t kReplacement = 0xFFFD;

// Stores a unit when there is room; the count goes on either way, so the first pass can size.
inline void put(char16_t* out, int32_t capacity, int32_t& count, char16_t unit) {
    // The count may end above the capacity: six units into room for four store four and still
    // count six.
    if (out && count < capacity) out[count] = unit;
    ++count;
}

inline bool isContinuation(uint8_t b) {
    return (b & 0xC0) == 0x80;
}
} // namespace

int32_t decodeUtf8Units(const uint8_t* bytes, int32_t n, char16_t* out, int32_t outCapacity) {
    int32_t count = 0;
    int32_t i = 0;
    while (i < n) {
        uint8_t b0 = bytes[i];
        switch (b0 >> 4) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
            put(out, outCapacity, count, b0);
            i += 1;
            break;
        case 12:
        case 13:
            if (i + 1 >= n) {
                put(out, outCapacity, count, kReplacement);
                i = n;
                break;
            }
            // The masks strip the marker bits: C3 A9 gives 3 << 6 | 0x29, which is 0xE9.
            put(out, outCapacity, count, static_cast<char16_t>((b0 & 0x1F) << 6 | (bytes[i + 1] & 0x3F)));
            i += 2;
            break;
        case 14:
            // Setting i to n drops the whole remainder, so a final E3 81 gives one replacement
            // unit, not two.
            if (i + 2 >= n) {
                put(out, outCapacity, count, kReplacement);
                i = n;
                break;
            }
            // E3 81 82 gives 0x3000 | 0x40 | 0x02, which is 0x3042.
            put(out, outCapacity, count,
                static_cast<char16_t>((b0 & 0x0F) << 12 | (bytes[i + 1] & 0x3F) << 6 |
                                      (bytes[i + 2] & 0x3F)));
            i += 3;
            break;
        // Only one byte is skipped, so the four-byte sequence F0 9F 98 80 gives four replacement
        // units.
        default:
            put(out, outCapacity, count, kReplacement);
            i += 1;
            break;
        }
    }
    return count;
}

int32_t decodeSjisUnits(const uint8_t* bytes, int32_t n, char16_t* out, int32_t outCapacity) {
    int32_t count = 0;
    int32_t i = 0;
    while (i < n) {
        uint8_t b = bytes[i];
        // Bytes 0xA0 to 0xDF stand alone, between the two lead ranges. So 82 A0 becomes the one
        // unit 0x82A0, while B1 becomes 0x00B1.
        bool lead = b >= 0x80 && (b < 0xA0 || b >= 0xE0);
        if (lead && i + 1 < n) {
            put(out, outCapacity, count, static_cast<char16_t>(b << 8 | bytes[i + 1]));
            i += 2;
        } else {
            put(out, outCapacity, count, b);
            i += 1;
        }
    }
    return count;
}

// Walks the bytes as decodeUtf8Units does, so each fault stands where the decoder meets it.
int32_t utf8Faults(const uint8_t* bytes, int32_t n) {
    int32_t faults = 0;
    int32_t i = 0;
    while (i < n) {
        const uint8_t b0 = bytes[i];
        // The shifts test for 110xxxxx and 1110xxxx; size 0 marks a byte that cannot lead.
        const int32_t size = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : 0;
        if (size == 0) {
            ++faults;
            i += 1;
        } else if (i + size > n) {
            // A cut-off sequence counts once, and its remaining bytes are not examined.
            ++faults;
            i = n;
        } else {
            // Bad continuation bytes count one by one, yet the whole sequence is skipped as in the
            // decoder: E3 41 42 gives two faults, and 41 and 42 are not read again as characters.
            for (int32_t k = 1; k < size; ++k)
                if (!isContinuation(bytes[i + k])) ++faults;
            i += size;
        }
    }
    return faults;
}

int32_t sjisFaults(const uint8_t* bytes, int32_t n) {
    int32_t i = 0;
    while (i < n) {
        const uint8_t b = bytes[i];
        const bool lead = b >= 0x80 && (b < 0xA0 || b >= 0xE0);
        // A missing second byte is the only fault looked for and can occur only at the last byte,
        // so the result is 0 or 1.
        if (lead && i + 1 >= n) return 1;
        i += lead ? 2 : 1;
    }
    return 0;
}

int64_t modifiedUtf8Length(const char16_t* units, int32_t n) {
    int64_t length = 0;
    for (int32_t i = 0; i < n; ++i) {
        char16_t u = units[i];
        // Unit 0 fails the first test and takes two bytes. Surrogates are encoded singly, so a
        // pair takes six bytes. The sum is 64-bit because three bytes per unit can pass the
        // int32_t range.
        length += (u >= 1 && u <= 0x7F) ? 1 : (u <= 0x7FF ? 2 : 3);
    }
    return length;
}

// Nothing here checks the room in out, so the size classes must match those of modifiedUtf8Length
// exactly.
int64_t encodeModifiedUtf8(const char16_t* units, int32_t n, uint8_t* out) {
    int64_t k = 0;
    for (int32_t i = 0; i < n; ++i) {
        char16_t u = units[i];
        if (u >= 1 && u <= 0x7F) {
            out[k++] = static_cast<uint8_t>(u);
        } else if (u <= 0x7FF) {
            out[k++] = static_cast<uint8_t>(0xC0 | (u >> 6));
            out[k++] = static_cast<uint8_t>(0x80 | (u & 0x3F));
        } else {
            // Splits the unit into 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
            out[k++] = static_cast<uint8_t>(0xE0 | (u >> 12));
            out[k++] = static_cast<uint8_t>(0x80 | ((u >> 6) & 0x3F));
            out[k++] = static_cast<uint8_t>(0x80 | (u & 0x3F));
        }
    }
    return k;
}

Utf8Status decodeModifiedUtf8(const uint8_t* bytes, int32_t n, char16_t* out, int32_t outCapacity,
                              int32_t* unitCount) {
    int32_t count = 0;
    int32_t i = 0;
    while (i < n) {
        uint8_t b0 = bytes[i];
        char16_t unit;
        int32_t size;
        // A plain 0 byte is accepted as unit 0, as is the pair C0 80 that the encoder writes.
        if (b0 < 0x80) {
            unit = b0;
            size = 1;
        } else if ((b0 & 0xE0) == 0xC0) {
            size = 2;
            if (i + 1 >= n) {
                *unitCount = i;
                return Utf8Status::Truncated;
            }
            if (!isContinuation(bytes[i + 1])) {
                *unitCount = i;
                return Utf8Status::BadContinuation;
            }
            unit = static_cast<char16_t>((b0 & 0x1F) << 6 | (bytes[i + 1] & 0x3F));
        } else if ((b0 & 0xF0) == 0xE0) {
            size = 3;
            // The length is tested before any following byte is read, so a cut-off sequence
            // reports Truncated even if a byte it does have is bad.
            if (i + 2 >= n) {
                *unitCount = i;
                return Utf8Status::Truncated;
            }
            if (!isContinuation(bytes[i + 1]) || !isContinuation(bytes[i + 2])) {
                *unitCount = i;
                return Utf8Status::BadContinuation;
            }
            unit =
                static_cast<char16_t>((b0 & 0x0F) << 12 | (bytes[i + 1] & 0x3F) << 6 | (bytes[i + 2] & 0x3F));
        } else {
            *unitCount = i;
            // The offset counts bytes, not units: C3 A9 FF fails at offset 2 after one decoded
            // unit.
            return Utf8Status::BadLeadByte;
        }
        put(out, outCapacity, count, unit);
        i += size;
    }
    *unitCount = count;
    return Utf8Status::Ok;
}

} // namespace kelvra
