#pragma once
// The byte codings of the platform's text, as plain functions over caller-owned memory. Each decoder
// is run twice by its callers: once with out == null to count the units, then into storage of that
// size. Nothing here is shared between calls, so any number of threads may decode at once.
#include <cstdint>

namespace kelvra {

// Lenient UTF-8 as the platform reads it: by the high four bits of a lead byte, 0-7 one byte, 12-13
// two, 14 three; continuation bytes are taken as they come (only their low six bits count). A byte
// that cannot lead (high bits 8-11 or 15) and a sequence cut off by the end of the range each give one
// U+FFFD unit; nothing past n is read. Returns the unit count; writes at most outCapacity units.
int32_t decodeUtf8Units(const uint8_t* bytes, int32_t n, char16_t* out, int32_t outCapacity);

// Shift-JIS as the platform reads it: a byte b >= 0x80 with b < 0xA0 or b >= 0xE0 leads a two-byte
// code taken as it stands (b * 256 + next byte, no mapping); any other byte is one unit of its value.
// A lead byte with no follower is one unit of its own value.
int32_t decodeSjisUnits(const uint8_t* bytes, int32_t n, char16_t* out, int32_t outCapacity);
// The malformed places the decoders above pass over, each decoded as they decode it: for UTF-8 a lead
// byte of 0x80-0xBF or 0xF0-0xFF, a sequence running past the end, a continuation byte that is not
// 10xxxxxx; for SJIS a double-byte character whose second byte lies past the end.
int32_t utf8Faults(const uint8_t* bytes, int32_t n);
int32_t sjisFaults(const uint8_t* bytes, int32_t n);

// Modified UTF-8 (data streams' readUTF/writeUTF and String::encodeUTF8): units 1-127 as one byte,
// 0 and 128-2047 as two (0 becomes C0 80), 2048 and up as three.
enum class Utf8Status {
    Ok,
    // A byte that cannot start a character (10xxxxxx or 1111xxxx).
    BadLeadByte,
    // A byte after a lead byte that is not 10xxxxxx.
    BadContinuation,
    // The last character runs past the end of the bytes.
    Truncated,
};

// Bytes needed to encode the units.
int64_t modifiedUtf8Length(const char16_t* units, int32_t n);
// Writes the encoded bytes to out, which holds modifiedUtf8Length(units, n) bytes; returns their count.
int64_t encodeModifiedUtf8(const char16_t* units, int32_t n, uint8_t* out);
// Strict decoding. On success *unitCount holds the unit count (at most n) and out, when non-null, the
// first outCapacity units. On failure *unitCount holds the byte offset of the bad character, and out
// may hold the units before it.
Utf8Status decodeModifiedUtf8(const uint8_t* bytes, int32_t n, char16_t* out, int32_t outCapacity,
                              int32_t* unitCount);

} // namespace kelvra
