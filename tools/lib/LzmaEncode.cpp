/*
 * Turns a byte buffer into a 13-byte header followed by a raw LZMA stream, and turns such an entry
 * back into bytes, both through liblzma. Encoding checks the parameters, builds the filter
 * options, runs the coder into a growing buffer and then puts the header in front. Decoding takes
 * the same options out of the header, sizes its output from the stored length and runs the same
 * coder loop into that fixed buffer. No state outlives a call, and each stream that was set up is
 * released before its result is judged.
 */
#include "tools/lib/LzmaEncode.h"

#include <lzma.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace kelvra {

namespace {

// One properties byte, four bytes of dictionary size and eight bytes of unpacked size: 1 + 4 + 8 =
// 13.
constexpr size_t kHeaderSize = 13;

void putLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

uint32_t getLe32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Runs a raw coder over the whole input; out grows as needed (or is preset to its exact size).
lzma_ret runCoder(lzma_stream& stream, const uint8_t* in, size_t n, std::vector<uint8_t>& out,
                  bool growOutput) {
    stream.next_in = in;
    stream.avail_in = n;
    size_t written = 0;
    for (;;) {
        // Doubling keeps the number of reallocations low, and the floor of 4096 gets an empty
        // vector started. The write pointer is taken again after this, because resize may move the
        // buffer.
        if (growOutput && written == out.size()) out.resize(std::max<size_t>(out.size() * 2, 4096));
        stream.next_out = out.data() + written;
        stream.avail_out = out.size() - written;
        lzma_ret ret = lzma_code(&stream, LZMA_FINISH);
        written = out.size() - stream.avail_out;
        if (ret != LZMA_OK) {
            out.resize(written);
            return ret;
        }
        // A preset buffer that is full counts as the end of the stream, since the coder may still
        // report LZMA_OK when no end marker has told it to stop.
        if (!growOutput && stream.avail_out == 0) return LZMA_STREAM_END;
    }
}

} // namespace

std::vector<uint8_t> lzmaEncodeEntry(const uint8_t* data, size_t n, int lc, int lp, int pb, uint32_t dictSize,
                                     bool endMarker) {
    if (lc < 0 || lp < 0 || pb < 0 || lc + lp > int(LZMA_LCLP_MAX) || pb > int(LZMA_PB_MAX))
        throw std::invalid_argument("lzmaEncodeEntry: lc " + std::to_string(lc) + ", lp " +
                                    std::to_string(lp) + ", pb " + std::to_string(pb) + " cannot be encoded");
    // The length must fit the low 32 bits of the size field; the high half is written as zero.
    if (uint64_t(n) >= 0xFFFFFFFFu) throw std::invalid_argument("lzmaEncodeEntry: input too large");

    lzma_options_lzma options;
    if (lzma_lzma_preset(&options, 6)) throw std::runtime_error("lzmaEncodeEntry: no preset");
    options.lc = uint32_t(lc);
    options.lp = uint32_t(lp);
    options.pb = uint32_t(pb);
    // The raised value, not the caller's, also goes into the header, so a decoder sees the
    // dictionary size that was really used.
    options.dict_size = std::max<uint32_t>(dictSize, LZMA_DICT_SIZE_MIN);
    // The extended filter writes no end marker unless asked: the header carries the real size.
    options.ext_flags = endMarker ? LZMA_LZMA1EXT_ALLOW_EOPM : 0;
    lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};

    lzma_stream stream = LZMA_STREAM_INIT;
    lzma_ret ret = lzma_raw_encoder(&stream, filters);
    if (ret != LZMA_OK)
        throw std::runtime_error("lzmaEncodeEntry: encoder refused, code " + std::to_string(ret));
    std::vector<uint8_t> packed;
    ret = runCoder(stream, data, n, packed, true);
    lzma_end(&stream);
    if (ret != LZMA_STREAM_END)
        throw std::runtime_error("lzmaEncodeEntry: encoding failed, code " + std::to_string(ret));

    std::vector<uint8_t> entry(kHeaderSize + packed.size());
    // With lc 3, lp 0 and pb 2 this is 3 + 0 + 90 = 93.
    entry[0] = uint8_t(lc + 9 * lp + 45 * pb);
    putLe32(&entry[1], options.dict_size);
    putLe32(&entry[5], uint32_t(n));
    putLe32(&entry[9], 0);
    std::copy(packed.begin(), packed.end(), entry.begin() + kHeaderSize);
    return entry;
}

bool lzmaReferenceDecodeEntry(const uint8_t* entry, size_t size, std::vector<uint8_t>& out) {
    out.clear();
    // The largest properties byte is 8 + 9 * 4 + 45 * 4 = 224.
    if (size < kHeaderSize || entry[0] >= 9 * 5 * 5) return false;
    lzma_options_lzma options{};
    // Undoes the packing of the properties byte: 93 gives 93 % 9 = 3, 93 / 9 % 5 = 0 and 93 / 45 =
    // 2.
    options.lc = entry[0] % 9;
    options.lp = entry[0] / 9 % 5;
    options.pb = entry[0] / 45;
    options.dict_size = std::max<uint32_t>(getLe32(entry + 1), LZMA_DICT_SIZE_MIN);
    uint32_t unpacked = getLe32(entry + 5);
    options.ext_size_low = unpacked;
    options.ext_size_high = 0;
    // Permits an end marker without demanding one, so entries written either way can be read.
    options.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};

    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_decoder(&stream, filters) != LZMA_OK) return false;
    out.resize(unpacked);
    lzma_ret ret = runCoder(stream, entry + kHeaderSize, size - kHeaderSize, out, false);
    lzma_end(&stream);
    if (ret != LZMA_STREAM_END) {
        out.clear();
        return false;
    }
    return true;
}

} // namespace kelvra
