/*
 * Feeds decodeSound MIDI, MP3 and WAVE data built in memory and checks the PCM that comes back by
 * its length, loudness, pitch or exact bytes. Refused input shows as an empty optional.
 * Diagnostics are counted in captured standard output, so a capture must start before the decode
 * and be read after it. Tests that need a SoundFont or the lame encoder skip themselves when it is
 * absent.
 */
#include "host/SoundDecode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "tests/host/HostTestSupport.h"
#include "tools/lib/MidiWriter.h"
#include "tools/lib/SoundFiles.h"
#include "tools/lib/SoundPackWriter.h"

namespace kelvra::host {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies the bytes instead of casting the pointer, which keeps within the aliasing rules. It
// assumes 16-bit PCM in the host's byte order, and the division drops an odd last byte.
std::vector<int16_t> samples(const DecodedSound& sound) {
    std::vector<int16_t> out(sound.pcm.size() / 2);
    std::memcpy(out.data(), sound.pcm.data(), out.size() * 2);
    return out;
}

// The left channel's (or the only channel's) strongest frequency among whole hertz from `low` to
// `high`, by Goertzel's filter.
double dominantHz(const DecodedSound& sound, int low, int high) {
    const std::vector<int16_t> all = samples(sound);
    std::vector<double> left;
    // Stepping by the channel count takes the first sample of each frame. A count of 0 would never
    // advance.
    for (size_t i = 0; i < all.size(); i += sound.format.channels)
        left.push_back(all[i]);
    double best = 0;
    double bestPower = -1;
    for (int hz = low; hz <= high; ++hz) {
        // The angle the wave turns per sample: 1000 Hz at 22050 samples a second gives about 0.285
        // radians.
        const double w = 2 * std::numbers::pi * hz / sound.format.samplesPerSec;
        const double k = 2 * std::cos(w);
        // The filter's last two states, which must start from zero for each frequency tried.
        double s1 = 0, s2 = 0;
        for (double x : left) {
            const double s0 = x + k * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        // The power is not scaled by length, which is fine because every candidate runs over the
        // same samples.
        const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
        // The strict comparison lets the lowest frequency win a tie, so pure silence returns
        // `low`.
        if (power > bestPower) {
            bestPower = power;
            best = hz;
        }
    }
    return best;
}

// Returns 0 for an empty or silent sound. Widening to int first lets -32768 become 32768, which
// int16_t cannot hold.
int peak(const DecodedSound& sound) {
    int most = 0;
    for (int16_t s : samples(sound))
        most = std::max(most, std::abs(int{s}));
    return most;
}

// Counts occurrences, so two on one line count twice. The search resumes one character after each
// hit, which also finds overlapping ones.
size_t countLines(const std::string& out, const std::string& what) {
    size_t n = 0;
    for (size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1))
        ++n;
    return n;
}

// One song shared by the MIDI tests. The byte offsets in the damaged-file test depend on the file
// written from it.
tools::MidiSong song() {
    tools::MidiSong s;
    s.beatsPerMinute = 120;
    s.notes = tools::parseNoteList("C4 E4 R:0.5 G4:1.5");
    return s;
}

// The default cap is 64 MiB, far more than these short sounds need, so it matters only where a
// test passes a smaller one.
std::optional<DecodedSound> decode(const Bytes& bytes, size_t cap = size_t{64} << 20) {
    return decodeSound(bytes.data(), bytes.size(), cap);
}

TEST(SoundDecodeTest, RendersAMidiFileToSoundOfItsLength) {
    if (soundFontPath().empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
    const tools::MidiSong s = song();
    const std::optional<DecodedSound> sound = decode(tools::midiFile(s));
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->format.channels, 2);
    EXPECT_EQ(sound->format.samplesPerSec, kDecodedRate);
    // Bytes divided by the frame size give frames, and frames divided by the rate give seconds.
    // The cast comes first so that no fraction is lost.
    const double seconds = double(sound->pcm.size()) / sound->format.blockAlign / kDecodedRate;
    EXPECT_NEAR(seconds, tools::midiSeconds(s), 0.1);
    // Length alone would also pass for silence, so the loudness shows that notes were rendered.
    EXPECT_GT(peak(*sound), 1000);
}

TEST(SoundDecodeTest, WithoutASoundFontMidiIsSilenceOfItsLengthWithOneDiagnostic) {
    // The setting must point at the missing font before the decode below looks for one.
    testing::ScopedEnv font(kSoundFontSetting, "/nonexistent/none.sf2");
    const tools::MidiSong s = song();
    ::testing::internal::CaptureStdout();
    const std::optional<DecodedSound> sound = decode(tools::midiFile(s));
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(sound);
    EXPECT_NEAR(double(sound->pcm.size()) / sound->format.blockAlign / kDecodedRate, tools::midiSeconds(s),
                0.1);
    EXPECT_EQ(peak(*sound), 0);
    EXPECT_EQ(countLines(out, "SoundFont"), 1u) << out;
}

TEST(SoundDecodeTest, DecodesAnMp3ToItsSinesFrequency) {
    const Bytes wav = tools::toneWav({.hz = 1000, .ms = 500, .rate = 22050, .volume = 0.5});
    const std::optional<Bytes> mp3 = tools::encodeMp3(wav);
    if (!mp3) GTEST_SKIP() << "lame is not installed";
    const std::optional<DecodedSound> sound = decode(*mp3);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->format.samplesPerSec, 22050u);
    // Half a second of tone resolves only about 2 Hz, so the peak gets 5 Hz of slack.
    EXPECT_NEAR(dominantHz(*sound, 100, 5000), 1000, 5);
    // MP3 works in whole frames and encoders add padding, so the length is only near half a
    // second.
    EXPECT_NEAR(double(sound->pcm.size()) / sound->format.blockAlign / 22050, 0.5, 0.1);
}

TEST(SoundDecodeTest, ReadsWaveChunksAndRefusesWhatIsNoSound) {
    const Bytes wav = tools::toneWav({.hz = 440, .ms = 100, .rate = 22050});
    const std::optional<DecodedSound> plain = decode(wav);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->format.bitsPerSample, 16);
    // Samples start at byte 44: 12 bytes of RIFF header, 24 of fmt chunk and 8 of data chunk
    // header.
    EXPECT_EQ(plain->pcm, Bytes(wav.begin() + 44, wav.end()));

    // A chunk before fmt is skipped; a data chunk that claims more than the file holds is cut.
    Bytes extra(wav.begin(), wav.begin() + 12);
    // The chunk claims 3 bytes, but RIFF pads chunks to an even length, so a fourth follows. A
    // reader that skips only 3 would miss the fmt chunk behind it.
    const uint8_t list[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    extra.insert(extra.end(), std::begin(list), std::end(list));
    extra.insert(extra.end(), wav.begin() + 12, wav.end() - 100);
    // With the 12 inserted bytes this is byte 52: fmt now starts at 24, data at 48, and its size
    // follows the four-letter name.
    extra[12 + sizeof list + 28] = 0xFF; // the data size's low byte: more than the file holds
    const std::optional<DecodedSound> skipped = decode(extra);
    ASSERT_TRUE(skipped);
    EXPECT_EQ(skipped->pcm, Bytes(wav.begin() + 44, wav.end() - 100));

    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes noFormat = wav;
    // Byte 12 starts the name of the fmt chunk, so the data chunk stays but nothing describes it.
    std::memcpy(noFormat.data() + 12, "junk", 4);
    const Case refused[] = {
        {"RIFF alone", Bytes{'R', 'I', 'F', 'F'}},
        {"no fmt chunk", noFormat},
        {"unknown bytes taken as MPEG", Bytes(3000, 0x5A)},
        {"MThd without a track", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6}},
        {"OggS header only", Bytes{'O', 'g', 'g', 'S', 0, 2}},
    };
    for (const Case& c : refused)
        EXPECT_FALSE(decode(c.bytes)) << c.what;
}

// Damaged MIDI files never reach the synthesizer, whose reader can hang on them.
TEST(SoundDecodeTest, RefusesDamagedMidiFilesWithOneDiagnostic) {
    const Bytes good = tools::midiFile(song());
    const size_t track = 14; // the track chunk follows the 14-byte header
    // Overwrites bytes in a copy, so the file keeps its length and each case has just its own
    // damage.
    auto changed = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes out = good;
        std::copy(bytes.begin(), bytes.end(), out.begin() + at);
        return out;
    };
    auto cut = [&](size_t size) { return Bytes(good.begin(), good.begin() + size); };
    // Bytes 10 and 11 hold the track count, high byte first: two are promised and one is there.
    Bytes twoTracks = changed(10, {0, 2});
    Bytes unknownChunk = good;
    // A well-formed chunk with a big-endian length of 1 and one byte of content, placed before the
    // track.
    unknownChunk.insert(unknownChunk.begin() + track, {'X', 'x', 'x', 'x', 0, 0, 0, 1, 7});
    // The track's length is at track + 4 and its events start at track + 8. The first event is a
    // 7-byte tempo: delta, FF 51 03, then the three bytes at + 4 that are zeroed. At + 7 + 1 is
    // the next event's status, and 0x40 lacks the high bit a status needs. The last three bytes of
    // the file are the end-of-track event. A delta may take at most four bytes.
    const std::pair<const char*, Bytes> cases[] = {
        {"a track claiming all of memory", changed(track + 4, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"an unknown chunk past the end", changed(track, {'M', 'T', 0, 0xFF})},
        {"no division", changed(12, {0, 0})},
        {"format 3", changed(8, {0, 3})},
        {"a second track that is missing", twoTracks},
        {"no end of track", cut(good.size() - 3)},
        {"a tempo of 0", changed(track + 8 + 4, {0, 0, 0})},
        {"data without a status", changed(track + 8 + 7 + 1, {0x40})},
        {"a five-byte delta", changed(track + 8, {0x81, 0x81, 0x81, 0x81, 0x01})},
    };
    for (const auto& [what, bytes] : cases) {
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(decode(bytes)) << what;
        EXPECT_EQ(countLines(::testing::internal::GetCapturedStdout(), "the MIDI file has"), 1u) << what;
    }
    // Chunks of other kinds are passed over.
    ::testing::internal::CaptureStdout();
    // Only the missing complaint matters here, so the result is ignored.
    decode(unknownChunk);
    EXPECT_EQ(countLines(::testing::internal::GetCapturedStdout(), "the MIDI file has"), 0u);
}

TEST(SoundDecodeTest, StopsAtTheCapWithOneDiagnostic) {
    const Bytes wav = tools::toneWav({.hz = 440, .ms = 500, .rate = 22050});
    ::testing::internal::CaptureStdout();
    const std::optional<DecodedSound> sound = decode(wav, 1001);
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(sound);
    // The cap of 1001 ends one byte into a sample, so the cut has to fall back to 1000. The sound
    // is shortened, not refused.
    EXPECT_EQ(sound->pcm.size(), 1000u); // whole frames
    EXPECT_EQ(countLines(out, "is cut"), 1u) << out;
}

} // namespace
} // namespace kelvra::host
