#pragma once
// The decoder of compressed pack entries: one call expands an entry's LZMA data into an output of
// exactly the size its header announces. The output buffer doubles as the dictionary.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvra {

// Properties byte, dictionary size (ignored), unpacked size low half, high half (ignored).
inline constexpr size_t kLzmaHeaderSize = 13;
// Properties bytes from here on cannot be split into lc < 9, lp < 5, pb < 5.
inline constexpr uint32_t kLzmaPropertiesLimit = 9 * 5 * 5;
// What the format writes for "size not known"; an entry must carry the real size.
inline constexpr uint32_t kLzmaUnknownSize = 0xFFFFFFFFu;
// The largest output we agree to allocate: no game entry comes near it, and a damaged header
// must not ask for gigabytes.
inline constexpr uint32_t kLzmaMaxUnpackedSize = 64u << 20;
static_assert(kLzmaMaxUnpackedSize <= 0x7FFFFFFFu, "sizes must stay positive ints");

// Probability layout: the flags and coders below, then one block of 0x300 per literal context.
inline constexpr uint32_t kLzmaNumStates = 12;
inline constexpr uint32_t kLzmaIsMatch = 0;
inline constexpr uint32_t kLzmaIsRep = kLzmaIsMatch + (kLzmaNumStates << 4);
inline constexpr uint32_t kLzmaIsRepG0 = kLzmaIsRep + kLzmaNumStates;
inline constexpr uint32_t kLzmaIsRepG1 = kLzmaIsRepG0 + kLzmaNumStates;
inline constexpr uint32_t kLzmaIsRepG2 = kLzmaIsRepG1 + kLzmaNumStates;
inline constexpr uint32_t kLzmaIsRep0Long = kLzmaIsRepG2 + kLzmaNumStates;
inline constexpr uint32_t kLzmaPosSlot = kLzmaIsRep0Long + (kLzmaNumStates << 4);
inline constexpr uint32_t kLzmaSpecPos = kLzmaPosSlot + (4 << 6);
inline constexpr uint32_t kLzmaAlign = kLzmaSpecPos + (128 - 14);
inline constexpr uint32_t kLzmaLenCoder = kLzmaAlign + 16;
inline constexpr uint32_t kLzmaRepLenCoder = kLzmaLenCoder + 514;
inline constexpr uint32_t kLzmaLiteral = kLzmaRepLenCoder + 514;
static_assert(kLzmaLiteral == 1846);

struct LzmaHeader {
    int lc = 0;
    int lp = 0;
    int pb = 0;
    uint32_t dictionarySize = 0;
    uint32_t unpackedSize = 0;
};

// 1846 + (0x300 << (lc + lp)).
size_t lzmaProbabilityCount(int lc, int lp);

// Reads the 13-byte header of an entry's data. Refuses (false, one diagnostic line) data shorter
// than the header, a properties byte of 225 or more, an unknown size and a size above the cap.
bool lzmaParseHeader(const uint8_t* data, size_t size, LzmaHeader& header);

// The state of one decode. The operations are the steps of the format; lzmaDecode runs the main
// loop over them. Reads past the end of the input give 0xFF and set lzmaInputEnded, which stops
// lzmaDecode. The state is plain data so that the main loop can keep a copy of it in registers.
struct LzmaDecoder {
    const uint8_t* lzmaInput = nullptr;
    size_t lzmaInputLength = 0;
    size_t lzmaInputPos = 0;
    bool lzmaInputEnded = false;
    uint32_t lzmaRange = 0;
    uint32_t lzmaCode = 0;
    uint16_t* lzmaProbs = nullptr;
    uint8_t* lzmaOutput = nullptr;

    // Decodes exactly outSize bytes of the range-coded stream input into output, with a probability
    // array of its own. False (with one diagnostic line) for lc, lp or pb outside the format, when
    // the input runs out first or when a match reaches before the output's start; the output's
    // contents are then undefined. The input, probability and output pointers are cleared on
    // return; position, range and code stay.
    bool lzmaDecode(int lc, int lp, int pb, const uint8_t* input, size_t inputLength, uint8_t* output,
                    size_t outSize);

    void lzmaRcInit(const uint8_t* input, size_t length);
    uint32_t lzmaReadByte() {
        if (lzmaInputPos < lzmaInputLength) return lzmaInput[lzmaInputPos++];
        lzmaInputEnded = true;
        return 0xFF;
    }
    // After every bit, as the encoder does: a stream is then taken exactly to its last byte.
    void lzmaNormalize() {
        if (lzmaRange < (1u << 24)) {
            lzmaRange <<= 8;
            lzmaCode = (lzmaCode << 8) | lzmaReadByte();
        }
    }
    uint32_t lzmaDecodeBit(uint32_t index) {
        uint16_t& p = lzmaProbs[index];
        uint32_t bound = (lzmaRange >> 11) * p;
        if (lzmaCode < bound) {
            lzmaRange = bound;
            p = static_cast<uint16_t>(p + ((2048 - p) >> 5));
            lzmaNormalize();
            return 0;
        }
        lzmaRange -= bound;
        lzmaCode -= bound;
        p = static_cast<uint16_t>(p - (p >> 5));
        lzmaNormalize();
        return 1;
    }
    uint32_t lzmaDirectBits(int count) {
        uint32_t result = 0;
        for (int i = 0; i < count; ++i) {
            // Without a branch: these bits are coin flips that no predictor gets right. In a sound
            // stream the code stays below the range, so the subtraction goes negative (top bit set)
            // exactly for a 0 bit; damaged input only gets other garbage bits.
            lzmaRange >>= 1;
            lzmaCode -= lzmaRange;
            uint32_t zero = 0u - (lzmaCode >> 31);
            lzmaCode += lzmaRange & zero;
            result = (result << 1) + (zero + 1);
            lzmaNormalize();
        }
        return result;
    }
    uint32_t lzmaBitTreeDecode(uint32_t base, int count) {
        uint32_t m = 1;
        for (int i = 0; i < count; ++i)
            m = (m << 1) | lzmaDecodeBit(base + m);
        return m - (1u << count);
    }
    uint32_t lzmaReverseBitTreeDecode(uint32_t base, int count) {
        uint32_t m = 1;
        uint32_t result = 0;
        for (int i = 0; i < count; ++i) {
            uint32_t bit = lzmaDecodeBit(base + m);
            m = (m << 1) | bit;
            result |= bit << i;
        }
        return result;
    }
    uint32_t lzmaDecodeLiteral(uint32_t base) {
        uint32_t symbol = 1;
        while (symbol < 0x100)
            symbol = (symbol << 1) | lzmaDecodeBit(base + symbol);
        return symbol & 0xFF;
    }
    uint32_t lzmaDecodeMatchedLiteral(uint32_t base, uint32_t matchByte) {
        uint32_t symbol = 1;
        while (symbol < 0x100) {
            uint32_t matchBit = (matchByte >> 7) & 1;
            matchByte <<= 1;
            uint32_t bit = lzmaDecodeBit(base + ((1 + matchBit) << 8) + symbol);
            symbol = (symbol << 1) | bit;
            if (bit != matchBit) {
                while (symbol < 0x100)
                    symbol = (symbol << 1) | lzmaDecodeBit(base + symbol);
                break;
            }
        }
        return symbol & 0xFF;
    }
    // Match length minus 2, 0..271.
    uint32_t lzmaDecodeLength(uint32_t base, uint32_t posState) {
        if (lzmaDecodeBit(base) == 0) return lzmaBitTreeDecode(base + 2 + (posState << 3), 3);
        if (lzmaDecodeBit(base + 1) == 0) return 8 + lzmaBitTreeDecode(base + 130 + (posState << 3), 3);
        return 16 + lzmaBitTreeDecode(base + 258, 8);
    }
};

// One call over an entry's data (header and stream): out becomes the expanded bytes. False, with
// out empty and one diagnostic line, when the header is refused or the stream is damaged.
bool lzmaDecodeEntryBytes(const uint8_t* data, size_t size, std::vector<uint8_t>& out);

} // namespace kelvra
