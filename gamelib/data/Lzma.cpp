#include "gamelib/data/Lzma.h"

#include <algorithm>

#include "runtime/platform/Debug.h"

namespace kelvra {

namespace {

uint32_t readLe32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// State after a literal, a match, a rep match and a short rep.
uint32_t stateAfterLiteral(uint32_t state) {
    return state < 4 ? 0 : state < 10 ? state - 3 : state - 6;
}
uint32_t stateAfterMatch(uint32_t state) {
    return state < 7 ? 7 : 10;
}
uint32_t stateAfterRep(uint32_t state) {
    return state < 7 ? 8 : 11;
}
uint32_t stateAfterShortRep(uint32_t state) {
    return state < 7 ? 9 : 11;
}

} // namespace

size_t lzmaProbabilityCount(int lc, int lp) {
    return kLzmaLiteral + (size_t(0x300) << (lc + lp));
}

bool lzmaParseHeader(const uint8_t* data, size_t size, LzmaHeader& header) {
    if (size < kLzmaHeaderSize) {
        DebugPrintf("LZMA: entry data of %zu bytes is shorter than its %zu-byte header\n", size,
                    kLzmaHeaderSize);
        return false;
    }
    uint32_t properties = data[0];
    if (properties >= kLzmaPropertiesLimit) {
        DebugPrintf("LZMA: properties byte %u is out of range\n", properties);
        return false;
    }
    // Only the low half of the 64-bit size counts; entries are far below 4 GiB.
    uint32_t unpackedSize = readLe32(data + 5);
    if (unpackedSize == kLzmaUnknownSize) {
        DebugPrintf("LZMA: entry has no unpacked size\n");
        return false;
    }
    if (unpackedSize > kLzmaMaxUnpackedSize) {
        DebugPrintf("LZMA: unpacked size %u is above the limit of %u\n", unpackedSize, kLzmaMaxUnpackedSize);
        return false;
    }
    header.lc = int(properties % 9);
    header.lp = int(properties / 9 % 5);
    header.pb = int(properties / 45);
    header.dictionarySize = readLe32(data + 1);
    header.unpackedSize = unpackedSize;
    return true;
}

void LzmaDecoder::lzmaRcInit(const uint8_t* input, size_t length) {
    lzmaInput = input;
    lzmaInputLength = length;
    lzmaInputPos = 0;
    lzmaInputEnded = false;
    lzmaRange = 0xFFFFFFFFu;
    lzmaCode = 0;
    // The first of the five bytes is shifted out again: the encoder always writes 0 there.
    for (int i = 0; i < 5; ++i)
        lzmaCode = (lzmaCode << 8) | lzmaReadByte();
}

bool LzmaDecoder::lzmaDecode(int lc, int lp, int pb, const uint8_t* input, size_t inputLength,
                             uint8_t* output, size_t outSize) {
    if (lc < 0 || lc > 8 || lp < 0 || lp > 4 || pb < 0 || pb > 4) {
        DebugPrintf("LZMA: lc %d, lp %d, pb %d are outside the format\n", lc, lp, pb);
        return false;
    }
    std::vector<uint16_t> probs(lzmaProbabilityCount(lc, lp), 1024);
    lzmaProbs = probs.data();
    lzmaOutput = output;
    lzmaRcInit(input, inputLength);

    // The loop works on a copy in locals: every store through the output may alias anything that
    // is reachable through a pointer, which would force the range coder's registers to memory.
    LzmaDecoder rc = *this;
    const uint32_t lpMask = (1u << lp) - 1;
    const uint32_t pbMask = (1u << pb) - 1;
    const int literalShift = 8 - lc;
    uint32_t state = 0;
    uint32_t rep0 = 1, rep1 = 1, rep2 = 1, rep3 = 1;
    uint32_t previousByte = 0;
    size_t pos = 0;
    // A distance (back from pos) that reaches before the output's start; 0 while there is none.
    uint64_t badDistance = 0;

    while (pos < outSize && !rc.lzmaInputEnded) {
        uint32_t posState = uint32_t(pos) & pbMask;
        if (rc.lzmaDecodeBit(kLzmaIsMatch + (state << 4) + posState) == 0) {
            uint32_t context = ((uint32_t(pos) & lpMask) << lc) + (previousByte >> literalShift);
            uint32_t base = kLzmaLiteral + 0x300 * context;
            // After a match rep0 was checked against the output produced so far, which has only grown.
            previousByte = state < 7 ? rc.lzmaDecodeLiteral(base)
                                     : rc.lzmaDecodeMatchedLiteral(base, output[pos - rep0]);
            output[pos++] = uint8_t(previousByte);
            state = stateAfterLiteral(state);
            continue;
        }

        bool isRep = rc.lzmaDecodeBit(kLzmaIsRep + state) != 0;
        if (isRep) {
            if (rc.lzmaDecodeBit(kLzmaIsRepG0 + state) == 0) {
                if (rc.lzmaDecodeBit(kLzmaIsRep0Long + (state << 4) + posState) == 0) {
                    if (rep0 > pos) {
                        badDistance = rep0;
                        break;
                    }
                    previousByte = output[pos - rep0];
                    output[pos++] = uint8_t(previousByte);
                    state = stateAfterShortRep(state);
                    continue;
                }
            } else {
                uint32_t distance;
                if (rc.lzmaDecodeBit(kLzmaIsRepG1 + state) == 0) {
                    distance = rep1;
                } else {
                    if (rc.lzmaDecodeBit(kLzmaIsRepG2 + state) == 0) {
                        distance = rep2;
                    } else {
                        distance = rep3;
                        rep3 = rep2;
                    }
                    rep2 = rep1;
                }
                rep1 = rep0;
                rep0 = distance;
            }
        }
        // One call for both coders keeps it inlined, and so the state copy in registers.
        uint32_t length = rc.lzmaDecodeLength(isRep ? kLzmaRepLenCoder : kLzmaLenCoder, posState);
        if (isRep) {
            state = stateAfterRep(state);
        } else {
            rep3 = rep2;
            rep2 = rep1;
            rep1 = rep0;
            state = stateAfterMatch(state);
            uint32_t slot = rc.lzmaBitTreeDecode(kLzmaPosSlot + (std::min(length, 3u) << 6), 6);
            uint32_t distance = slot;
            if (slot >= 4) {
                int directBits = int(slot >> 1) - 1;
                distance = (2 | (slot & 1)) << directBits;
                if (slot < 14) {
                    distance += rc.lzmaReverseBitTreeDecode(kLzmaSpecPos + distance - slot - 1, directBits);
                } else {
                    distance += rc.lzmaDirectBits(directBits - 4) << 4;
                    distance += rc.lzmaReverseBitTreeDecode(kLzmaAlign, 4);
                }
            }
            // Also catches the end marker (all ones), which the real size makes unnecessary.
            if (distance >= pos) {
                badDistance = uint64_t(distance) + 1;
                break;
            }
            rep0 = distance + 1;
        }
        if (rep0 > pos) {
            badDistance = rep0;
            break;
        }
        // Byte by byte: an overlapping match repeats what it has just written. The last match may
        // be cut short by the end of the output.
        size_t count = std::min<size_t>(length + 2, outSize - pos);
        uint8_t* to = output + pos;
        const uint8_t* from = to - rep0;
        for (size_t i = 0; i < count; ++i)
            to[i] = from[i];
        pos += count;
        previousByte = output[pos - 1];
    }

    lzmaInputPos = rc.lzmaInputPos;
    lzmaInputEnded = rc.lzmaInputEnded;
    lzmaRange = rc.lzmaRange;
    lzmaCode = rc.lzmaCode;
    lzmaInput = nullptr;
    lzmaProbs = nullptr;
    lzmaOutput = nullptr;

    if (badDistance != 0) {
        DebugPrintf("LZMA: match distance %llu reaches before the start of the output at %zu\n",
                    static_cast<unsigned long long>(badDistance), pos);
        return false;
    }
    if (lzmaInputEnded) {
        DebugPrintf("LZMA: input of %zu bytes ended after %zu of %zu output bytes\n", inputLength, pos,
                    outSize);
        return false;
    }
    return true;
}

bool lzmaDecodeEntryBytes(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
    std::vector<uint8_t>().swap(out);
    LzmaHeader header;
    if (!lzmaParseHeader(data, size, header)) return false;
    std::vector<uint8_t> result(header.unpackedSize);
    LzmaDecoder decoder;
    if (!decoder.lzmaDecode(header.lc, header.lp, header.pb, data + kLzmaHeaderSize, size - kLzmaHeaderSize,
                            result.data(), result.size()))
        return false;
    out.swap(result);
    return true;
}

} // namespace kelvra
