/*
 * Tests the making of sound packs, from a JSON source down to the bytes of each entry. Small
 * helpers assemble WAVE files byte by byte, so a malformed one is as easy to make as a good one,
 * and a fixture takes a source through manifest, data set and archive before reading the pack
 * back. Other tests call the parser, the WAVE reader and the pack builder directly, to see a
 * failure at its own layer. One test changes PATH for the whole process while it runs and must put
 * it back for those after it.
 */
#include "tools/lib/SoundPackWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "tests/tools/support/PackEntries.h"
#include "tests/tools/support/TempFolder.h"
#include "tools/lib/MidiWriter.h"

#ifndef KELVRA_SOURCE_DIR
#define KELVRA_SOURCE_DIR "."
#endif

namespace kelvra::tools {
namespace {

using ::testing::HasSubstr;
using ::testing::ThrowsMessage;
using Bytes = std::vector<uint8_t>;

// Each byte is widened to uint32_t before its shift, because a byte of 0x80 or more shifted by 24
// as an int would reach the sign bit. Nothing checks the index: the caller must know that four
// bytes exist from at on.
uint32_t le32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
// Plain int arithmetic is enough here, as two bytes give at most 0xFFFF.
uint16_t le16(const Bytes& b, size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}
// The four bytes are taken as they are, so an id such as "fmt " keeps its trailing space in
// comparisons.
std::string tag(const Bytes& b, size_t at) {
    return std::string(b.begin() + long(at), b.begin() + long(at) + 4);
}

// strlen leaves out the terminator, so only the visible characters go into the file.
void append(Bytes& b, const char* text) {
    b.insert(b.end(), text, text + std::strlen(text));
}
// The low byte goes first: 44100, which is 0xAC44, becomes 44 AC 00 00.
void append32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
// The casts keep the low 16 bits and drop anything above them without an error.
void append16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// The defaults describe valid 16-bit mono PCM, so a test names only what differs. Tests fill the
// fields by position, which makes their order part of the contract: {1, 2, 11025, 2, 8} is format
// tag 1, two channels, 11025 Hz, block align 2 and 8 bits.
struct FmtFields {
    uint16_t tag = 1, channels = 1;
    uint32_t rate = 22050;
    uint16_t align = 2, bits = 16;
};

// The byte rate is derived from rate and align, 22050 * 2 = 44100 by default. Align itself is not
// derived from channels and bits, so a test can make the two disagree.
Bytes fmtChunk(const FmtFields& f) {
    Bytes b;
    append(b, "fmt ");
    append32(b, 16);
    append16(b, f.tag);
    append16(b, f.channels);
    append32(b, f.rate);
    append32(b, f.rate * f.align);
    append16(b, f.align);
    append16(b, f.bits);
    return b;
}

// The optional size replaces only the number in the header, not the body, which lets a chunk claim
// 100 bytes while it holds 4. An odd body gets a pad byte that the size does not count, as RIFF
// requires: 3 bytes make a chunk of 8 + 3 + 1 = 12 bytes whose size says 3.
Bytes chunk(const char* id, const Bytes& body, std::optional<uint32_t> size = {}) {
    Bytes b;
    append(b, id);
    append32(b, size.value_or(uint32_t(body.size())));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() % 2) b.push_back(0);
    return b;
}

// A RIFF/WAVE file of the given chunks, in order.
Bytes riff(const std::vector<Bytes>& chunks) {
    // The RIFF size counts the "WAVE" mark and the chunks but not the 8 bytes of the outer header.
    // A 24-byte fmt chunk and a 12-byte data chunk give 4 + 24 + 12 = 40 in a file of 48 bytes.
    Bytes body;
    append(body, "WAVE");
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    Bytes b;
    append(b, "RIFF");
    append32(b, uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// GoogleTest makes a new fixture object for each test, so each test writes into a TempFolder
// object of its own.
class SoundPackKindTest : public ::testing::Test {
  protected:
    // The string is written by its length, so zero bytes inside it survive, and binary mode keeps
    // line ends unchanged. The stream is a temporary that closes at the end of the statement, so
    // the file is complete when the next call reads it.
    void write(const std::string& relative, const std::string& text) {
        std::ofstream(temp_.path() / relative, std::ios::binary) << text;
    }
    void write(const std::string& relative, const Bytes& bytes) {
        std::ofstream(temp_.path() / relative, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Takes the same way as a real data set, so an error in the source reaches the caller as a
    // DataSetError. Both files are overwritten on each call, which lets one test build many
    // sources in a row.
    std::vector<testing::PackEntry> build(const std::string& source) {
        write("sounds.json", source);
        write("dataset.json", R"({ "entries": [ { "name": "/sounds", "kind": "sound-pack",
                                                  "source": "sounds.json" } ] })");
        DataSet dataSet;
        dataSet.addManifest(temp_.path() / "dataset.json");
        return testing::readSingleFilePack(ArchiveReader(dataSet.archiveBytes()).entry("sounds"));
    }
    testing::TempFolder temp_;
};

// A sound's place in the pack is its id, whatever the order in the JSON. Ids 4, 2 and 0 give five
// entries, of which 1 and 3 are holes without a method, kept so that later sounds stay at their
// numbers.
TEST_F(SoundPackKindTest, EntryNIsSoundNInTheGamesLayouts) {
    // 8-bit stereo with a LIST chunk before the PCM and an odd-sized chunk after it.
    const Bytes pcm8 = {0x80, 0x80, 0xFF, 0x00, 0x10, 0xF0};
    write("stereo.wav", riff({fmtChunk({1, 2, 11025, 2, 8}), chunk("LIST", Bytes(10, 'x')),
                              chunk("data", pcm8), chunk("junk", Bytes(3, 1))}));
    const auto entries = build(R"({ "sounds": [
        { "id": 4, "format": "ogg", "tone": { "hz": 440, "ms": 500, "rate": 22050, "volume": 0.5 } },
        { "id": 2, "format": "wav", "tone": { "hz": 880, "ms": 150, "rate": 22050, "volume": 0.5 } },
        { "id": 0, "format": "wav", "file": "stereo.wav" } ] })");
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_FALSE(entries[1].method.has_value());
    EXPECT_FALSE(entries[3].method.has_value());
    for (size_t i : {0u, 2u, 4u})
        EXPECT_EQ(entries[i].method, 0) << "entry " << i << " is stored";

    // The file comes back canonical, without the extra chunks.
    EXPECT_EQ(entries[0].data, wavFile(WavFormat{2, 8, 11025}, pcm8));

    const Bytes& tone = entries[2].data;
    // Integer division drops the half frame: 22050 * 150 / 1000 is 3307, not 3307.5. At two bytes
    // a frame that is 6614 bytes of PCM, a file of 6658 bytes and a RIFF size of 6650.
    const uint32_t frames = 22050 * 150 / 1000;
    ASSERT_EQ(tone.size(), 44 + 2 * frames);
    EXPECT_EQ(tag(tone, 0), "RIFF");
    EXPECT_EQ(le32(tone, 4), 36 + 2 * frames);
    EXPECT_EQ(tag(tone, 8), "WAVE");
    EXPECT_EQ(tag(tone, 12), "fmt ");
    EXPECT_EQ(le32(tone, 16), 16u);
    EXPECT_EQ(le16(tone, 20), 1u);     // PCM
    EXPECT_EQ(le16(tone, 22), 1u);     // mono
    EXPECT_EQ(le32(tone, 24), 22050u); // rate
    EXPECT_EQ(le32(tone, 28), 44100u); // byte rate
    EXPECT_EQ(le16(tone, 32), 2u);     // block align
    EXPECT_EQ(le16(tone, 34), 16u);    // bits
    EXPECT_EQ(tag(tone, 36), "data");
    EXPECT_EQ(le32(tone, 40), 2 * frames);
    // Half volume at the peak, silence at both ends.
    int peak = 0;
    // The cast to int16_t brings back the sign that le16 lost, and widening to int before abs
    // keeps -32768 representable when negated.
    for (uint32_t i = 0; i < frames; ++i)
        peak = std::max(peak, std::abs(int(int16_t(le16(tone, 44 + 2 * i)))));
    EXPECT_NEAR(peak, 16384, 100);
    EXPECT_EQ(le16(tone, 44), 0u);
    // Only the first sample must be exactly zero; the last may keep a small remainder.
    EXPECT_LT(std::abs(int(int16_t(le16(tone, 44 + 2 * (frames - 1))))), 200);

    // Vorbis is lossy, so the entry is decoded and judged by its properties, not its bytes. Half a
    // second at 22050 Hz is 11025 frames, and the count may be off by a hundredth of a second,
    // about 220 frames.
    const Bytes& ogg = entries[4].data;
    ASSERT_GE(ogg.size(), 4u);
    EXPECT_EQ(tag(ogg, 0), "OggS");
    const OggReference decoded = referenceDecodeOgg(ogg);
    EXPECT_EQ(decoded.channels, 1);
    EXPECT_EQ(decoded.rate, 22050);
    EXPECT_NEAR(double(decoded.frames), 22050 * 0.5, 22050 * 0.01);
    EXPECT_EQ(decoded.pcm.size(), size_t(decoded.frames) * 2);
}

// A program's own list replaces and adds sounds in that program's pack only.
TEST_F(SoundPackKindTest, KelvraQvgasListAddsMidiAndMp3ToItsPackOnly) {
    // Sound 3 is in both lists and sound 2 only in the program's own. kelvra_vga therefore gets
    // ids 1 and 3, both still WAVE, while kelvra_qvga gets 1, 2 and 3 with its own version of 3,
    // which makes four entries counting the empty entry 0.
    const std::string source = R"({ "sounds": [
        { "id": 1, "format": "wav", "tone": { "ms": 50 } },
        { "id": 3, "format": "wav", "tone": { "ms": 60 } } ],
      "kelvra_qvga": { "sounds": [
        { "id": 3, "format": "midi", "notes": "C4 R G4:2", "tempo": 100, "instrument": 3 },
        { "id": 2, "format": "mp3", "tone": { "hz": 660, "ms": 300 } } ] } })";
    const auto json = nlohmann::json::parse(source);
    const std::vector<SoundSource> vga = parseSoundPack(json, temp_.path(), "s", "kelvra_vga");
    ASSERT_EQ(vga.size(), 2u);
    EXPECT_EQ(vga[1].format, SoundFormat::Wav);

    const std::vector<SoundSource> qvga = parseSoundPack(json, temp_.path(), "s", "kelvra_qvga");
    ASSERT_EQ(qvga.size(), 3u);
    const auto entries = testing::readSingleFilePack(buildSoundPack("s", qvga).at(0).data);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(tag(entries[1].data, 0), "RIFF");
    // The same song is put together by hand to show that "tempo" reaches beatsPerMinute and
    // "instrument" reaches program. Since midiFile makes both sides, the MIDI encoding itself is
    // not judged here.
    MidiSong song;
    song.beatsPerMinute = 100;
    song.program = 3;
    song.notes = parseNoteList("C4 R G4:2");
    EXPECT_EQ(entries[3].data, midiFile(song));
    // lame's frames: an ID3 tag or a frame sync first.
    const Bytes& mp3 = entries[2].data;
    ASSERT_GE(mp3.size(), 4u);
    // A frame sync is eleven set bits: the whole first byte and the top three of the second, hence
    // the mask 0xE0. The bytes FF FB pass, as 0xFB & 0xE0 is 0xE0.
    EXPECT_TRUE(tag(mp3, 0).starts_with("ID3") || (mp3[0] == 0xFF && (mp3[1] & 0xE0) == 0xE0));

    // A program's own part must be an object holding a list; a bare array is refused even though
    // the shared "sounds" is valid.
    EXPECT_THROW(parseSoundPack(nlohmann::json::parse(R"({ "sounds": [], "kelvra_qvga": [] })"), temp_.path(),
                                "s", "kelvra_qvga"),
                 SoundPackError);
    // Q is no note letter. Notes are read during parsing, so the mistake shows before any pack is
    // built.
    EXPECT_THROW(parseSoundPack(nlohmann::json::parse(
                                    R"({ "sounds": [ { "id": 1, "format": "midi", "notes": "Q4" } ] })"),
                                temp_.path(), "s"),
                 SoundPackError);
}

TEST_F(SoundPackKindTest, BadSourcesAreRefusedWithTheirReason) {
    // The explicit length is needed because the literal contains zeros: without it the string
    // would end after "MThd". The file exists but has no RIFF mark, which separates its refusal
    // from the "cannot open" of a missing file.
    write("not.wav", std::string("MThd\0\0\0\6", 8));
    struct Case {
        const char* json;
        const char* message;
    };
    // The ids 40 and -1 lie just outside the range at either end. The 12000 Hz tone fails because
    // the limit is half the sample rate, 22050 / 2 = 11025.
    const Case cases[] = {
        {R"({ "sounds": [ { "id": 40, "format": "wav", "tone": {} } ] })", "\"id\" must be an integer 0..39"},
        {R"({ "sounds": [ { "id": -1, "format": "wav", "tone": {} } ] })", "\"id\" must be"},
        {R"({ "sounds": [ { "format": "wav", "tone": {} } ] })", "\"id\" must be"},
        {R"({ "sounds": [ { "id": 3, "format": "wav", "tone": {} }, { "id": 3, "format": "ogg", "tone": {} } ] })",
         "sound id 3 is given twice"},
        {R"({ "sounds": [ { "id": 1, "format": "flac", "tone": {} } ] })",
         "\"format\" must be \"wav\", \"ogg\", \"mp3\" or \"midi\""},
        {R"({ "sounds": [ { "id": 1, "format": "wav" } ] })", "either \"tone\" or \"file\""},
        {R"({ "sounds": [ { "id": 1, "format": "wav", "tone": {}, "file": "a.wav" } ] })", "either"},
        {R"({ "sounds": [ { "id": 1, "format": "wav", "tone": { "hz": 12000, "rate": 22050 } } ] })",
         "frequency must be 1..11025"},
        {R"({ "sounds": [ { "id": 1, "format": "wav", "tone": { "volume": 2 } } ] })", "\"volume\" must be"},
        {R"({ "sounds": [ { "id": 1, "format": "wav", "tone": { "ms": 0 } } ] })", "\"ms\" must be"},
        {R"({ "sounds": [ { "id": 1, "format": "wav", "tone": { "pitch": 3 } } ] })",
         "unknown key \"pitch\""},
        {R"({ "sounds": [ { "id": 1, "format": "wav", "file": "missing.wav" } ] })", "cannot open"},
        {R"({ "sounds": [ { "id": 1, "format": "ogg", "file": "not.wav" } ] })",
         "not.wav: not a RIFF/WAVE file"},
        {R"({ "sound": [] })", "\"sounds\" array"},
    };
    for (const Case& c : cases)
        EXPECT_THAT([&] { build(c.json); }, ThrowsMessage<DataSetError>(HasSubstr(c.message))) << c.json;
}

TEST(SoundPackWriterTest, WaveFilesOtherThanPlainPcmAreRefused) {
    const Bytes pcm16 = {1, 2, 3, 4};
    // A good file is accepted first, so a refusal further down can be put down to what its case
    // spoils.
    const Bytes fmt = fmtChunk({});
    EXPECT_EQ(canonicalWav(riff({fmt, chunk("data", pcm16)})), wavFile(WavFormat{1, 16, 22050}, pcm16));
    // A RIFF size that passes the file's end is read to the file's end.
    Bytes longRiff = riff({fmt, chunk("data", pcm16)});
    // Byte 4 is the low byte of the RIFF size, so 40 becomes 240 in a file of 48 bytes. This
    // leniency is for the outer size only: a data chunk that claims more than the file holds is
    // refused below.
    longRiff[4] = 0xF0;
    EXPECT_EQ(parseWav(longRiff).pcm, pcm16);

    struct Case {
        const char* what;
        Bytes file;
        const char* message;
    };
    // The other fields are kept consistent where a format is spoiled, so that the intended check
    // is the one that answers. The float case has align 4 for one 32-bit channel and exactly one
    // frame of data, and the 24-bit case has align 3 and two whole frames. In the block align case
    // two 16-bit channels need 2 * 2 = 4 bytes, but 2 is written.
    const Case cases[] = {
        {"empty", {}, "not a RIFF/WAVE file"},
        {"RIFF of another kind",
         [] {
             // With no chunks the file is just the 12-byte header. Offset 8 is the form type, so
             // the RIFF mark before it stays valid.
             Bytes b = riff({});
             std::memcpy(&b[8], "AVI ", 4);
             return b;
         }(),
         "not a RIFF/WAVE file"},
        {"float samples", riff({fmtChunk({3, 1, 22050, 4, 32}), chunk("data", pcm16)}), "format tag is 3"},
        {"extensible", riff({fmtChunk({0xFFFE, 1, 22050, 2, 16}), chunk("data", pcm16)}),
         "format tag is 65534"},
        {"24-bit", riff({fmtChunk({1, 1, 22050, 3, 24}), chunk("data", Bytes(6, 0))}), "24-bit samples"},
        {"three channels", riff({fmtChunk({1, 3, 22050, 6, 16}), chunk("data", Bytes(6, 0))}), "3 channels"},
        {"rate 0", riff({fmtChunk({1, 1, 0, 2, 16}), chunk("data", pcm16)}), "at 0 Hz"},
        {"block align", riff({fmtChunk({1, 2, 22050, 2, 16}), chunk("data", pcm16)}),
         "block align is 2, not 4"},
        {"no fmt", riff({chunk("data", pcm16)}), "no fmt chunk"},
        {"no data", riff({fmt}), "no data chunk"},
        {"two fmt", riff({fmt, fmt, chunk("data", pcm16)}), "two fmt chunks"},
        {"two data", riff({fmt, chunk("data", pcm16), chunk("data", pcm16)}), "two data chunks"},
        {"short fmt", riff({chunk("fmt ", Bytes(14, 0)), chunk("data", pcm16)}), "shorter than 16"},
        {"no PCM", riff({fmt, chunk("data", {})}), "holds no PCM"},
        {"half a frame", riff({fmt, chunk("data", {1, 2, 3})}), "inside a sample frame"},
        {"data past the end", riff({fmt, chunk("data", pcm16, 100)}), "runs past the end"},
    };
    for (const Case& c : cases)
        EXPECT_THAT([&] { parseWav(c.file); }, ThrowsMessage<SoundPackError>(HasSubstr(c.message))) << c.what;
}

TEST(SoundPackWriterTest, OggWithoutOggencFailsNamingIt) {
    testing::TempFolder empty;
    const char* saved = std::getenv("PATH");
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    const std::string path = saved ? saved : "";
    setenv("PATH", empty.path().c_str(), 1);
    const Bytes wav = toneWav({});
    // EXPECT goes on after a failed check where ASSERT would leave the test, so the line that
    // restores PATH is still reached.
    EXPECT_THAT([&] { oggOfWav(wav); }, ThrowsMessage<SoundPackError>(HasSubstr("oggenc")));
    EXPECT_THAT(
        [&] {
            // A sound holds WAVE bytes even when its format is Ogg. The encoding happens inside
            // buildSoundPack, which puts the sound's id in front of the encoder's message.
            buildSoundPack("s", {{1, SoundFormat::Ogg, wav}});
        },
        ThrowsMessage<SoundPackError>(HasSubstr("sound 1: oggenc")));
    setenv("PATH", path.c_str(), 1);
    // A WAVE-only pack needs no oggenc.
    EXPECT_EQ(buildSoundPack("s", {{0, SoundFormat::Wav, wav}}).size(), 1u);
}

TEST(SoundPackWriterTest, SampleDataSetHoldsWhatTheSoundStartUpReads) {
    const ArchiveReader archive(buildSampleDataSet(KELVRA_SOURCE_DIR).archiveBytes());
    const auto entries = testing::readSingleFilePack(archive.entry("/sounds"));
    // Entries 6 and 25 are indexed below, so a shorter pack must end the test here.
    ASSERT_GT(entries.size(), 25u);
    for (size_t id = 0; id < entries.size(); ++id) {
        if (id == 6 || id == 25) continue;
        EXPECT_FALSE(entries[id].method.has_value()) << "sound " << id;
    }
    ASSERT_GE(entries[6].data.size(), 44u);
    EXPECT_EQ(tag(entries[6].data, 0), "RIFF");
    // The sum holds only for a file with the bare 44-byte header and no further chunks.
    EXPECT_EQ(parseWav(entries[6].data).pcm.size() + 44, entries[6].data.size());
    ASSERT_GE(entries[25].data.size(), 4u);
    EXPECT_EQ(tag(entries[25].data, 0), "OggS");
    EXPECT_GT(referenceDecodeOgg(entries[25].data).frames, 0);

    // The byte-string table: a count, then length-prefixed strings filling the entry exactly.
    const Bytes table = archive.entry("/bytestrings");
    ASSERT_FALSE(table.empty());
    // Each step passes a length byte and its string. Two strings of 3 and 5 bytes move at from 1
    // to 5 and then to 11, which must be the table's size. The assertion in the loop guards the
    // read of the length byte, and a last string that is too long is caught by the final
    // comparison.
    size_t at = 1;
    for (int i = 0; i < table[0]; ++i) {
        ASSERT_LT(at, table.size());
        at += 1 + table[at];
    }
    EXPECT_EQ(at, table.size());
}

} // namespace
} // namespace kelvra::tools
