/*
 * Exercises the LZMA entry decoder from several sides: data from liblzma's encoder, streams
 * written symbol by symbol here, damaged or cut input, and an external command-line encoder. An
 * entry is a header with a properties byte, a dictionary size and a 64-bit size, followed by the
 * range-coded stream. The generators supply repeatable content and header() builds bare entries.
 * SymbolWriter mirrors the decoder's probabilities, state and rep distances as it writes, so its
 * produced() bytes are the expected output. Refusals go through expectRefused(), which captures
 * stdout to check the diagnostic.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gamelib/data/Lzma.h"
#include "tools/lib/LzmaEncode.h"

// POSIX leaves the declaration of environ to the program. It is handed to posix_spawn so that the
// external encoder runs with this process's environment.
extern char** environ;

namespace kelvra {
namespace {

using Bytes = std::vector<uint8_t>;

// Deterministic content generators.
struct Random {
    // Must not be zero: the shifts and xors in next() map zero to itself, so a zero seed would
    // give nothing but zeros.
    uint64_t state;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return uint32_t(state >> 16);
    }
};

// Joins random words with a separator: a full stop, comma or newline one time in sixteen for each
// of the three, otherwise a space. The loop may run past n within a word, and the resize cuts it
// back to exactly n bytes.
Bytes textLike(size_t n, uint64_t seed) {
    static const char* const kWords[] = {"the",   "knight", "casts", "a",     "spell",  "over",   "quiet",
                                         "river", "and",    "gold",  "level", "Kelvra", "shield", "of",
                                         "night", "dragon", "runs",  "north", "gate",   "ember"};
    Random r{seed};
    Bytes out;
    while (out.size() < n) {
        std::string w = kWords[r.next() % std::size(kWords)];
        out.insert(out.end(), w.begin(), w.end());
        uint32_t k = r.next() % 16;
        out.push_back(k == 0 ? '.' : k == 1 ? ',' : k == 2 ? '\n' : ' ');
    }
    out.resize(n);
    return out;
}

// Records of counters, small values, noise and zero runs: many distances, reps and literals.
Bytes binaryLike(size_t n, uint64_t seed) {
    // A record is a four-byte little-endian counter that rises by 0 to 3, a value below 8 and a
    // noise byte; about one in nine is followed by up to 39 zeros. The zero runs vary the spacing
    // between records, so repeats don't all fall at multiples of six.
    Random r{seed};
    Bytes out;
    uint32_t counter = 1000;
    while (out.size() < n) {
        counter += r.next() % 4;
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(counter >> (8 * i)));
        out.push_back(uint8_t(r.next() % 8));
        out.push_back(uint8_t(r.next()));
        if (r.next() % 9 == 0) out.insert(out.end(), r.next() % 40, 0);
    }
    out.resize(n);
    return out;
}

Bytes noise(size_t n, uint64_t seed) {
    Random r{seed};
    Bytes out(n);
    for (auto& b : out)
        b = uint8_t(r.next());
    return out;
}

// A file that can't be opened gives an empty result, not an error, so callers check for that
// themselves. The limit is applied after the whole file has been read.
Bytes readFile(const std::string& path, size_t limit) {
    std::ifstream in(path, std::ios::binary);
    Bytes out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (out.size() > limit) out.resize(limit);
    return out;
}

// Overwrites four bytes in place, lowest first, whatever the host's byte order; b must already
// reach at + 3. In a header, offset 1 is the dictionary size and offsets 5 and 9 are the low and
// high halves of the unpacked size, so 0x1234 at offset 5 gives 34 12 00 00.
void putLe32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

// A header with the given properties byte and unpacked size, followed by a stream of zero bytes.
Bytes header(uint8_t properties, uint32_t sizeLow, uint32_t sizeHigh = 0, size_t streamBytes = 5) {
    Bytes b(kLzmaHeaderSize + streamBytes, 0);
    b[0] = properties;
    putLe32(b, 1, 1u << 16);
    putLe32(b, 5, sizeLow);
    putLe32(b, 9, sizeHigh);
    return b;
}

// A refused entry: false, an empty output and exactly one diagnostic line that names the reason.
void expectRefused(const Bytes& entry, const char* reason) {
    // Starts non-empty, so that the check below proves the decoder cleared it.
    Bytes out{1, 2, 3};
    testing::internal::CaptureStdout();
    bool ok = lzmaDecodeEntryBytes(entry.data(), entry.size(), out);
    // The capture ends before the first expectation, since a failure message printed while it was
    // active would be swallowed and counted as decoder output.
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ok);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    EXPECT_NE(printed.find(reason), std::string::npos) << printed;
}

// Writes chosen symbols as an LZMA stream, so that tests can build exactly the stream a case needs
// (including ones no encoder would write). It keeps the same model as the decoder.
class SymbolWriter {
  public:
    // Probabilities start at 1024 of 2048, an even chance, as the decoder's must; the table grows
    // with lc + lp because every literal context has its own 0x300 entries.
    SymbolWriter(int lc, int lp, int pb)
        : m_lc(lc), m_lp(lp), m_pb(pb), m_probs(lzmaProbabilityCount(lc, lp), 1024) {}

    void literal(uint8_t byte) {
        // Picks the literal table from the low lp bits of the position and the high lc bits of the
        // previous byte. With lc 3 and lp 0, a previous 'k' (0x6B) gives 0x6B >> 5 = 3, so the
        // table starts 0x900 past kLzmaLiteral. With lc 0 the shift by 8 leaves nothing of the
        // previous byte.
        uint32_t context =
            ((uint32_t(m_produced.size()) & ((1u << m_lp) - 1)) << m_lc) + (m_previous >> (8 - m_lc));
        uint32_t base = kLzmaLiteral + 0x300 * context;
        matchFlag(0);
        // States from 7 up mean the last symbol was a match or rep. The byte at the latest
        // distance is then a likely wrong guess, as the match would otherwise have gone on, and it
        // helps to choose the probabilities.
        bool matched = m_state >= 7;
        uint32_t matchByte = matched ? m_produced[m_produced.size() - m_reps[0]] : 0;
        uint32_t symbol = 1;
        for (int i = 7; i >= 0; --i) {
            uint32_t bit = (byte >> i) & 1;
            // Bits use the tables at 0x100 or 0x200, chosen by the match byte's bit, up to and
            // including the first bit that differs; the rest use the plain table. For 'x'
            // (01111000) against 'k' (01101011) the fourth bit differs, so four bits use the match
            // tables and four the plain one.
            if (matched) {
                uint32_t matchBit = (matchByte >> i) & 1;
                bit_(base + ((1 + matchBit) << 8) + symbol, bit);
                matched = matchBit == bit;
            } else {
                bit_(base + symbol, bit);
            }
            symbol = (symbol << 1) | bit;
        }
        m_state = m_state < 4 ? 0 : m_state < 10 ? m_state - 3 : m_state - 6;
        produce(byte);
    }

    // distance counts back from the current position (1 = the previous byte); 2^32 is the end marker.
    void match(uint64_t distance, uint32_t length) {
        // Taken before copy() lengthens the output: the length coder is selected by the position
        // where the symbol starts.
        uint32_t posState = this->posState();
        matchFlag(1);
        bit_(kLzmaIsRep + m_state, 0);
        writeLength(kLzmaLenCoder, posState, length - 2);
        // The stream stores distance - 1, so the end marker's 2^32 becomes 0xFFFFFFFF, which still
        // fits in 32 bits.
        uint32_t d = uint32_t(distance - 1);
        uint32_t slot = d < 4 ? d : 0;
        // A slot holds the position of the top bit and the bit below it. For distance 80, d is 79
        // (1001111): the top bit is 6 and the next is 0, so the slot is 12. Values of d below 4
        // are their own slot, which also keeps zero away from __builtin_clz, where it is
        // undefined.
        if (d >= 4) {
            int top = 31 - __builtin_clz(d);
            slot = uint32_t(2 * top) + ((d >> (top - 1)) & 1);
        }
        // Lengths 2, 3, 4 and 5 or more each have their own 64-entry slot tree.
        tree(kLzmaPosSlot + (std::min(length - 2, 3u) << 6), 6, slot);
        if (slot >= 4) {
            int directBits = int(slot >> 1) - 1;
            // What remains once the slot's two leading bits are removed. For d = 79 and slot 12
            // there are 5 direct bits and low = 79 - 64 = 15.
            uint32_t low = d - ((2 | (slot & 1)) << directBits);
            if (slot < 14) {
                // The extra -1 makes up for tree nodes being numbered from 1: slot 4 has d - low =
                // 4, so its base is one before kLzmaSpecPos and its first node lands exactly on
                // it.
                reverseTree(kLzmaSpecPos + (d - low) - slot - 1, directBits, low);
            } else {
                // The upper bits go out at even odds, highest first, and just the last four are
                // modelled. Distance 280 has d = 279, slot 16 and low = 23: direct bits 0, 0, 1,
                // then 7 through the align tree.
                for (int i = directBits - 5; i >= 0; --i)
                    direct((low >> (i + 4)) & 1);
                reverseTree(kLzmaAlign, 4, low & 15);
            }
        }
        // Moves the oldest first, so that no distance is overwritten before it has been copied on.
        m_reps[3] = m_reps[2];
        m_reps[2] = m_reps[1];
        m_reps[1] = m_reps[0];
        m_reps[0] = distance;
        m_state = m_state < 7 ? 7 : 10;
        copy(length);
    }

    // Repeats one byte at the latest distance without coding a length, and leaves the distance
    // history as it was.
    void shortRep() {
        uint32_t posState = this->posState();
        matchFlag(1);
        bit_(kLzmaIsRep + m_state, 1);
        bit_(kLzmaIsRepG0 + m_state, 0);
        bit_(kLzmaIsRep0Long + (m_state << 4) + posState, 0);
        m_state = m_state < 7 ? 9 : 11;
        copy(1);
    }

    // A long rep match with rep distance number index (0..3).
    void rep(int index, uint32_t length) {
        uint32_t posState = this->posState();
        matchFlag(1);
        bit_(kLzmaIsRep + m_state, 1);
        bit_(kLzmaIsRepG0 + m_state, index != 0);
        if (index == 0) {
            bit_(kLzmaIsRep0Long + (m_state << 4) + posState, 1);
        } else {
            // Unary choice among the older distances: index 1 writes a 0, index 2 writes 1 then 0,
            // index 3 writes 1 then 1.
            bit_(kLzmaIsRepG1 + m_state, index != 1);
            if (index != 1) bit_(kLzmaIsRepG2 + m_state, index != 2);
            uint64_t distance = m_reps[index];
            // Moves the chosen distance to the front and shifts just the ones ahead of it. With
            // {280, 3, 1, 1}, index 1 gives {3, 280, 1, 1}.
            for (int i = index; i > 0; --i)
                m_reps[i] = m_reps[i - 1];
            m_reps[0] = distance;
        }
        writeLength(kLzmaRepLenCoder, posState, length - 2);
        m_state = m_state < 7 ? 8 : 11;
        copy(length);
    }

    const Bytes& produced() const { return m_produced; }

    // Header and stream; the announced size defaults to what was produced.
    Bytes entry(int64_t announced = -1) {
        // Five shifts push out the four bytes of m_low and the byte held in m_cache. They add to
        // m_out and change the coder, so an entry is taken once, after the last symbol.
        for (int i = 0; i < 5; ++i)
            shiftLow();
        Bytes e = header(uint8_t(m_lc + 9 * m_lp + 45 * m_pb),
                         announced < 0 ? uint32_t(m_produced.size()) : uint32_t(announced), 0, 0);
        e.insert(e.end(), m_out.begin(), m_out.end());
        return e;
    }

  private:
    // The low pb bits of the position: with pb 2, position 7 gives 3.
    uint32_t posState() const { return uint32_t(m_produced.size()) & ((1u << m_pb) - 1); }
    void matchFlag(uint32_t bit) { bit_(kLzmaIsMatch + (m_state << 4) + posState(), bit); }

    void produce(uint8_t byte) {
        m_produced.push_back(byte);
        m_previous = byte;
    }
    // Bytes before the output's start read as 0 here; the decoder must refuse such matches.
    void copy(uint32_t length) {
        // One byte at a time, so that a distance shorter than the length rereads bytes this same
        // copy has just written.
        for (uint32_t i = 0; i < length; ++i) {
            size_t at = m_produced.size();
            uint8_t byte = m_reps[0] <= at ? m_produced[at - m_reps[0]] : 0;
            produce(byte);
        }
    }

    // Takes length - 2 and picks one of three ranges: 0 to 7 and 8 to 15 with three bits per
    // position state, 16 to 271 with eight shared bits. Length 17 is value 15, the last of the
    // middle range; the longest length, 273, is value 271 and writes 255 in the last tree.
    void writeLength(uint32_t base, uint32_t posState, uint32_t value) {
        if (value < 8) {
            bit_(base, 0);
            tree(base + 2 + (posState << 3), 3, value);
        } else if (value < 16) {
            bit_(base, 1);
            bit_(base + 1, 0);
            tree(base + 130 + (posState << 3), 3, value - 8);
        } else {
            bit_(base, 1);
            bit_(base + 1, 1);
            tree(base + 258, 8, value - 16);
        }
    }
    void tree(uint32_t base, int count, uint32_t value) {
        // m is both the node index and the bits written so far behind a leading 1, so the entry at
        // base itself is unused. Three bits of value 5 (101) visit nodes 1, 3 and 6.
        uint32_t m = 1;
        for (int i = count - 1; i >= 0; --i) {
            uint32_t bit = (value >> i) & 1;
            bit_(base + m, bit);
            m = (m << 1) | bit;
        }
    }
    // Same tree walk, lowest bit first: three bits of value 6 (110) go out as 0, 1, 1 through
    // nodes 1, 2 and 5.
    void reverseTree(uint32_t base, int count, uint32_t value) {
        uint32_t m = 1;
        for (int i = 0; i < count; ++i) {
            uint32_t bit = (value >> i) & 1;
            bit_(base + m, bit);
            m = (m << 1) | bit;
        }
    }

    // The range encoder.
    void bit_(uint32_t index, uint32_t bit) {
        // p is the chance of a 0 out of 2048, and a 0 takes the lower part of the range. At p =
        // 1024 a 0 moves it to 1056 and a 1 to 992. The shift by 5 stops changing p at 31 and
        // 2017, so neither bit's share of the range can shrink to nothing. The decoder must make
        // the same updates or every later bit goes wrong.
        uint16_t& p = m_probs[index];
        uint32_t bound = (m_range >> 11) * p;
        if (bit == 0) {
            m_range = bound;
            p = uint16_t(p + ((2048 - p) >> 5));
        } else {
            m_low += bound;
            m_range -= bound;
            p = uint16_t(p - (p >> 5));
        }
        normalize();
    }
    // Splits the range in half without a probability, so nothing is learned from these bits.
    void direct(uint32_t bit) {
        m_range >>= 1;
        if (bit) m_low += m_range;
        normalize();
    }
    void normalize() {
        // Keeps the range at 2^24 or more between bits, so that range >> 11 stays large enough to
        // be divided by an 11-bit probability.
        while (m_range < (1u << 24)) {
            m_range <<= 8;
            shiftLow();
        }
    }
    void shiftLow() {
        // A top byte of 0xFF could still be changed by a later carry, so it is only counted. Once
        // the carry is settled, the held byte and the counted 0xFFs go out with it added: a held
        // 0x12 and one 0xFF become 0x13 0x00 on a carry, and 0x12 0xFF without one.
        if (uint32_t(m_low) < 0xFF000000u || (m_low >> 32) != 0) {
            uint8_t carry = uint8_t(m_low >> 32);
            uint8_t pending = m_cache;
            do {
                m_out.push_back(uint8_t(pending + carry));
                pending = 0xFF;
            } while (--m_cacheSize != 0);
            m_cache = uint8_t(m_low >> 24);
        }
        ++m_cacheSize;
        m_low = (m_low & 0x00FFFFFF) << 8;
    }

    int m_lc, m_lp, m_pb;
    std::vector<uint16_t> m_probs;
    // The symbol history, 0 to 11: below 7 the last symbol was a literal, from 7 up a match or
    // rep.
    uint32_t m_state = 0;
    // The last four distances, latest first and counted from 1. They are 64 bits wide because the
    // end marker's distance is 2^32.
    uint64_t m_reps[4] = {1, 1, 1, 1};
    uint32_t m_previous = 0;
    Bytes m_produced;
    // Needs more than 32 bits: bit 32 is the carry into bytes not yet written.
    uint64_t m_low = 0;
    uint32_t m_range = 0xFFFFFFFFu;
    uint8_t m_cache = 0;
    // Counts the held byte plus the 0xFFs waiting behind it. Starting at 1 with a zero m_cache
    // makes the first byte of a stream 0.
    uint64_t m_cacheSize = 1;
    Bytes m_out;
};

TEST(LzmaTest, HeaderFieldsAndProbabilityCount) {
    // The properties byte is lc + 9 * lp + 45 * pb: 0x5D is 93 = 3 + 0 + 90. The count is 1846
    // plus 768 per literal context, so lc 3 with lp 0 gives 1846 + 768 * 8 = 7990.
    struct Case {
        uint8_t properties;
        int lc, lp, pb;
        size_t probabilities;
    } cases[] = {
        {0x5D, 3, 0, 2, 7990},
        {0xB4, 0, 0, 4, 1846 + 768},
        {0, 0, 0, 0, 1846 + 768},
        {224, 8, 4, 4, 1846 + (768u << 12)},
        {8 + 9 * 1, 8, 1, 0, 1846 + (768u << 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.properties));
        LzmaHeader h;
        Bytes b = header(c.properties, 0x1234);
        ASSERT_TRUE(lzmaParseHeader(b.data(), b.size(), h));
        EXPECT_EQ(h.lc, c.lc);
        EXPECT_EQ(h.lp, c.lp);
        EXPECT_EQ(h.pb, c.pb);
        EXPECT_EQ(h.unpackedSize, 0x1234u);
        EXPECT_EQ(h.dictionarySize, 1u << 16);
        EXPECT_EQ(lzmaProbabilityCount(h.lc, h.lp), c.probabilities);
    }
    // Only the low half of the 64-bit size counts.
    Bytes b = header(0x5D, 0x10, 0x01);
    LzmaHeader h;
    ASSERT_TRUE(lzmaParseHeader(b.data(), b.size(), h));
    EXPECT_EQ(h.unpackedSize, 16u);
}

TEST(LzmaTest, RefusedHeadersPrintOneLine) {
    struct Case {
        const char* what;
        Bytes entry;
        const char* reason;
    } cases[] = {
        {"properties 225", header(225, 16), "properties"},
        {"properties 255", header(255, 16), "properties"},
        {"unknown size", header(0x5D, 0xFFFFFFFFu), "no unpacked size"},
        {"above INT32_MAX", header(0x5D, 0x80000000u), "limit"},
        {"above the cap", header(0x5D, kLzmaMaxUnpackedSize + 1), "limit"},
        {"12 bytes", Bytes(12, 0), "shorter"},
        {"no bytes", Bytes(), "shorter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectRefused(c.entry, c.reason);
    }
    // The cap itself is accepted while cap + 1 is refused above, which pins both sides of the
    // limit.
    LzmaHeader h;
    Bytes atCap = header(0x5D, kLzmaMaxUnpackedSize);
    EXPECT_TRUE(lzmaParseHeader(atCap.data(), atCap.size(), h));

    // Callers of the main loop that skip the header get the same guard.
    struct Properties {
        int lc, lp, pb;
    } outside[] = {{-1, 0, 0}, {9, 0, 0}, {0, -1, 0}, {0, 5, 0}, {0, 0, -1}, {0, 0, 5}};
    // Each row puts one parameter a single step outside its range: lc 0 to 8, lp and pb 0 to 4.
    Bytes stream(8, 0), out(4);
    for (const Properties& p : outside) {
        LzmaDecoder decoder;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(
            decoder.lzmaDecode(p.lc, p.lp, p.pb, stream.data(), stream.size(), out.data(), out.size()));
        EXPECT_NE(testing::internal::GetCapturedStdout().find("outside the format"), std::string::npos);
    }
}

// Our decoder against the original data and liblzma's decoder, over real and generated content.
TEST(LzmaTest, MatchesLiblzmaOnRealAndGeneratedData) {
    struct Case {
        const char* what;
        Bytes data;
    } cases[] = {
        {"license text", readFile("/usr/share/common-licenses/GPL-3", 1 << 20)},
        {"test program", readFile("/proc/self/exe", 384 << 10)},
        {"text-like", textLike(200000, 1)},
        {"binary-like", binaryLike(200000, 2)},
        {"noise", noise(20000, 3)},
        {"one byte", Bytes{0x42}},
        {"long run", Bytes(70000, 0xAA)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Catches a file that is missing on this machine, which readFile() returns as empty; the
        // comparisons would otherwise pass without testing anything.
        ASSERT_FALSE(c.data.empty());
        for (bool endMarker : {false, true}) {
            Bytes entry = lzmaEncodeEntry(c.data.data(), c.data.size(), 3, 0, 2, 1u << 20, endMarker);
            Bytes ours, theirs;
            ASSERT_TRUE(lzmaDecodeEntryBytes(entry.data(), entry.size(), ours));
            ASSERT_TRUE(lzmaReferenceDecodeEntry(entry.data(), entry.size(), theirs));
            EXPECT_TRUE(ours == c.data);
            EXPECT_TRUE(ours == theirs);
        }
    }
}

TEST(LzmaTest, EveryLiblzmaPropertyCombination) {
    Bytes data = textLike(12000, 4);
    Bytes binary = binaryLike(12000, 5);
    data.insert(data.end(), binary.begin(), binary.end());
    // liblzma takes lc + lp up to 4: 15 pairs, times five values of pb, makes 75 streams.
    for (int lc = 0; lc <= 4; ++lc) {
        for (int lp = 0; lc + lp <= 4; ++lp) {
            for (int pb = 0; pb <= 4; ++pb) {
                SCOPED_TRACE(testing::Message() << "lc " << lc << " lp " << lp << " pb " << pb);
                Bytes entry = lzmaEncodeEntry(data.data(), data.size(), lc, lp, pb, 1u << 16);
                Bytes ours, theirs;
                ASSERT_TRUE(lzmaDecodeEntryBytes(entry.data(), entry.size(), ours));
                ASSERT_TRUE(lzmaReferenceDecodeEntry(entry.data(), entry.size(), theirs));
                EXPECT_TRUE(ours == data);
                EXPECT_TRUE(ours == theirs);
            }
        }
    }
}

// Without an end marker the decoder takes exactly the stream; with one it stops before the marker.
TEST(LzmaTest, ReadsNothingPastTheLastSymbol) {
    Bytes data = textLike(30000, 6);
    for (bool endMarker : {false, true}) {
        SCOPED_TRACE(endMarker);
        Bytes entry = lzmaEncodeEntry(data.data(), data.size(), 3, 0, 2, 1u << 20, endMarker);
        Bytes out(data.size());
        LzmaDecoder decoder;
        // lzmaDecode() is given the stream without its header, and lzmaInputPos counts from the
        // stream's start, so the header is left out of the size compared below.
        size_t streamSize = entry.size() - kLzmaHeaderSize;
        ASSERT_TRUE(
            decoder.lzmaDecode(3, 0, 2, entry.data() + kLzmaHeaderSize, streamSize, out.data(), out.size()));
        EXPECT_TRUE(out == data);
        EXPECT_FALSE(decoder.lzmaInputEnded);
        if (endMarker)
            EXPECT_LT(decoder.lzmaInputPos, streamSize);
        else
            EXPECT_EQ(decoder.lzmaInputPos, streamSize);
    }
}

TEST(LzmaTest, EmptyOutputStillTakesTheFiveStartBytes) {
    Bytes entry = lzmaEncodeEntry(nullptr, 0);
    Bytes out{7};
    ASSERT_TRUE(lzmaDecodeEntryBytes(entry.data(), entry.size(), out));
    EXPECT_TRUE(out.empty());

    LzmaDecoder decoder;
    // Two bytes more than the range decoder needs to start, so the position shows that it took
    // five and not whatever was there.
    Bytes stream{0, 1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(decoder.lzmaDecode(3, 0, 2, stream.data(), stream.size(), nullptr, 0));
    EXPECT_EQ(decoder.lzmaInputPos, 5u);

    // A header with no stream at all cannot even start the range decoder.
    expectRefused(header(0x5D, 0, 0, 0), "ended");
}

TEST(LzmaTest, OutputIsExactlyTheAnnouncedSize) {
    Bytes data = textLike(4000, 7);
    Bytes entry = lzmaEncodeEntry(data.data(), data.size());
    // Sixteen bytes announced with a high half of 1: the stream goes on, the output stops.
    Bytes shorter = entry;
    // Only the announced size changes; the stream still codes 4000 bytes.
    putLe32(shorter, 5, 16);
    putLe32(shorter, 9, 1);
    Bytes out;
    ASSERT_TRUE(lzmaDecodeEntryBytes(shorter.data(), shorter.size(), out));
    EXPECT_TRUE(out == Bytes(data.begin(), data.begin() + 16));

    // Cut points, including ones inside a match.
    for (uint32_t size : {1u, 2u, 3u, 100u, 1001u, 3999u}) {
        putLe32(shorter, 5, size);
        putLe32(shorter, 9, 0);
        ASSERT_TRUE(lzmaDecodeEntryBytes(shorter.data(), shorter.size(), out)) << size;
        EXPECT_TRUE(out == Bytes(data.begin(), data.begin() + size)) << size;
    }

    // Bytes after the stream are never looked at.
    Bytes padded = entry;
    padded.insert(padded.end(), 100, 0x5A);
    ASSERT_TRUE(lzmaDecodeEntryBytes(padded.data(), padded.size(), out));
    EXPECT_TRUE(out == data);
}

TEST(LzmaTest, CraftedSymbolsDecodeAsWritten) {
    // The lengths cover the three length ranges, and the rep calls use history slots 1, 2 and 3.
    // The latest distances are 280 and 3 before rep(1, 2), which is why it returns to 3.
    SymbolWriter w(3, 0, 2);
    w.literal('k');
    w.match(1, 6); // distance 1 repeats the previous byte length times
    w.literal('x');
    w.literal('y');
    w.match(3, 273); // the longest match, overlapping its own output
    w.shortRep();
    w.match(280, 17);
    w.rep(1, 2); // back to distance 3
    w.rep(2, 10);
    w.rep(3, 11);
    w.match(80, 5); // a distance below 128 with reverse-tree bits from the special probabilities
    w.literal('z');
    Bytes entry = w.entry();
    Bytes out;
    ASSERT_TRUE(lzmaDecodeEntryBytes(entry.data(), entry.size(), out));
    EXPECT_TRUE(out == w.produced());
    EXPECT_TRUE(Bytes(out.begin(), out.begin() + 7) == Bytes(7, 'k'));
}

TEST(LzmaTest, LargeDistancesUseDirectAndAlignBits) {
    Bytes data = noise(300000, 8);
    SymbolWriter w(0, 0, 0);
    for (uint8_t b : data)
        w.literal(b);
    // The distances are valid where they are used: the first match starts at 300000 and each adds
    // 40 bytes, so the last starts at 300120, beyond its distance of 300010. For 200000, slot 35
    // leaves 16 low bits: 12 direct and 4 align.
    for (uint64_t distance : {200000ull, 131073ull, 299999ull, 300000ull + 10})
        w.match(distance, 40);
    Bytes entry = w.entry();
    Bytes out;
    ASSERT_TRUE(lzmaDecodeEntryBytes(entry.data(), entry.size(), out));
    EXPECT_TRUE(out == w.produced());
}

// liblzma encodes no lc + lp above 4, so our symbol writer makes such streams here: literals of
// the whole byte range at every position reach the far ends of the widest literal tables.
TEST(LzmaTest, WideLiteralContextsStayInBounds) {
    for (int properties : {8, 8 + 9 * 4, 4 + 9 * 4 + 45 * 4, 224}) {
        SCOPED_TRACE(properties);
        // Undoes the properties formula: 224 gives 224 % 9 = 8, 24 % 5 = 4 and 224 / 45 = 4.
        SymbolWriter w(properties % 9, properties / 9 % 5, properties / 45);
        Bytes data = noise(5000, uint64_t(properties));
        for (uint8_t b : data)
            w.literal(b);
        // Leaves the state at 7, so the next literal is coded against a match byte with these wide
        // tables too.
        w.match(4999, 30);
        for (uint8_t b : data)
            w.literal(uint8_t(255 - b));
        Bytes entry = w.entry();
        Bytes out;
        ASSERT_TRUE(lzmaDecodeEntryBytes(entry.data(), entry.size(), out));
        EXPECT_TRUE(out == w.produced());
    }
}

TEST(LzmaTest, MatchesBeforeTheStartAreRefused) {
    struct Case {
        const char* what;
        Bytes entry;
    } cases[3];
    {
        SymbolWriter w(3, 0, 2);
        // The rep distances start at 1, yet no byte exists at position 0, so even the smallest
        // distance reaches before the output.
        w.shortRep();
        cases[0] = {"short rep at position 0", w.entry(10)};
    }
    {
        SymbolWriter w(3, 0, 2);
        w.rep(0, 5);
        cases[1] = {"rep match at position 0", w.entry(10)};
    }
    {
        SymbolWriter w(3, 0, 2);
        for (char c : std::string("abcd"))
            w.literal(uint8_t(c));
        w.match(5, 2);
        // Announces more than the four literals, otherwise the decoder would stop before it
        // reached the bad match.
        cases[2] = {"distance 5 after 4 bytes", w.entry(10)};
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectRefused(c.entry, "distance");
    }

    // An end marker before the announced size is a distance of 2^32: refused as well; one at the
    // announced size is never reached.
    SymbolWriter w(3, 0, 2);
    for (char c : std::string("end"))
        w.literal(uint8_t(c));
    // The marker has the form of a length 2 match, so the writer produces two bytes for it and the
    // size of 5 matches what it produced. With the size patched to 3 the decoder stops after
    // "end".
    w.match(1ull << 32, 2);
    Bytes early = w.entry(5);
    expectRefused(early, "distance 4294967296");
    Bytes out;
    putLe32(early, 5, 3);
    EXPECT_TRUE(lzmaDecodeEntryBytes(early.data(), early.size(), out));
    EXPECT_TRUE(out == Bytes({'e', 'n', 'd'}));
}

TEST(LzmaTest, EveryTruncationIsRefused) {
    Bytes data = binaryLike(3000, 9);
    Bytes entry = lzmaEncodeEntry(data.data(), data.size());
    for (size_t size = 0; size < entry.size(); ++size) {
        // A copy of exactly size bytes, so that AddressSanitizer sees any read past it.
        Bytes cut(entry.begin(), entry.begin() + long(size));
        SCOPED_TRACE(size);
        expectRefused(cut, size < kLzmaHeaderSize ? "shorter" : "ended");
        // One bad size is enough to diagnose; going on could print a failure for every remaining
        // size.
        if (HasFailure()) break;
    }
}

// Damage decodes to the full size or is refused, never anything in between and never a crash.
TEST(LzmaTest, DamagedStreamsNeverEscapeTheBuffers) {
    Bytes data = textLike(3000, 10);
    Bytes binary = binaryLike(3000, 11);
    data.insert(data.end(), binary.begin(), binary.end());
    Bytes entry = lzmaEncodeEntry(data.data(), data.size());
    Random r{12};
    int refused = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        Bytes damaged = entry;
        int flips = 1 + int(r.next() % 4);
        for (int i = 0; i < flips; ++i) {
            // Starts past the header, so the announced size stays intact and a successful decode
            // must still give the full length.
            size_t at = kLzmaHeaderSize + r.next() % (damaged.size() - kLzmaHeaderSize);
            // The xor value is 1 to 255, not 0, so a flip changes the byte it hits; a second flip
            // on the same byte may undo it.
            damaged[at] ^= uint8_t(1 + r.next() % 255);
        }
        // Thousands of trials would flood the log with diagnostics, so the output is captured and
        // dropped. The capture is closed before the assertion, to let its message through.
        testing::internal::CaptureStdout();
        Bytes out;
        bool ok = lzmaDecodeEntryBytes(damaged.data(), damaged.size(), out);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(out.size(), ok ? data.size() : 0u);
        refused += !ok;
    }
    // Most damage runs into the end of the input or an impossible distance.
    EXPECT_GT(refused, 1500);

    // Random streams behind valid headers of every property byte.
    for (int properties = 0; properties < 225; ++properties) {
        Bytes garbage = header(uint8_t(properties), 50000, 0, 0);
        // The offset of 100 gives streams of their own to the property bytes and keeps the seed
        // off zero for properties 0.
        Bytes stream = noise(400, uint64_t(properties) + 100);
        garbage.insert(garbage.end(), stream.begin(), stream.end());
        testing::internal::CaptureStdout();
        Bytes out;
        bool ok = lzmaDecodeEntryBytes(garbage.data(), garbage.size(), out);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(out.size(), ok ? 50000u : 0u);
    }
}

// Debian's lzma-alone encodes lc up to 8 and lp up to 4, and for a file it writes our entry header
// exactly (a marker-terminated stream aside). Skipped where the package is not installed.
TEST(LzmaTest, MatchesAnIndependentEncoderBeyondLiblzmasRange) {
    const char* tool = "/usr/bin/lzma_alone";
    if (access(tool, X_OK) != 0) GTEST_SKIP() << "lzma-alone is not installed";
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's files.
    fs::path dir = fs::path(testing::TempDir()) / ("kelvra-lzma-" + std::to_string(getpid()));
    fs::create_directories(dir);
    Bytes data = textLike(40000, 13);
    Bytes binary = binaryLike(40000, 14);
    data.insert(data.end(), binary.begin(), binary.end());
    std::string input = (dir / "input").string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the tool opens the file.
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), long(data.size()));

    struct Case {
        int lc, lp, pb;
        bool endMarker;
    } cases[] = {{8, 0, 2, false}, {0, 4, 0, false}, {5, 2, 1, false},
                 {8, 4, 4, false}, {6, 3, 3, true},  {3, 0, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "lc " << c.lc << " lp " << c.lp << " pb " << c.pb);
        std::string output = (dir / "output").string();
        std::vector<std::string> args = {tool,
                                         "e",
                                         input,
                                         output,
                                         "-d20",
                                         "-lc" + std::to_string(c.lc),
                                         "-lp" + std::to_string(c.lp),
                                         "-pb" + std::to_string(c.pb)};
        // Has to come before argv is filled: argv points into these strings, and growing the
        // vector could move them.
        if (c.endMarker) args.push_back("-eos");
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        // posix_spawn finds the end of the arguments by this null pointer. No shell is involved,
        // so the paths need no quoting.
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid;
        ASSERT_EQ(posix_spawn(&pid, tool, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        // The output file is complete only once the tool has exited, so it is read after this wait
        // and the status check.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

        Bytes entry = readFile(output, size_t(1) << 30);
        ASSERT_GE(entry.size(), kLzmaHeaderSize);
        if (c.endMarker) {
            // The tool announces an unknown size with a marker; a pack entry carries the real one.
            putLe32(entry, 5, uint32_t(data.size()));
            putLe32(entry, 9, 0);
        }
        EXPECT_EQ(entry[0], c.lc + 9 * c.lp + 45 * c.pb);
        Bytes out;
        ASSERT_TRUE(lzmaDecodeEntryBytes(entry.data(), entry.size(), out));
        EXPECT_TRUE(out == data);
    }
    fs::remove_all(dir);
}

} // namespace
} // namespace kelvra
