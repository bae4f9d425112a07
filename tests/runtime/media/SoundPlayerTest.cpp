/*
 * Drives the WAVE and OGG players against a wave device whose clock moves only when a test pumps
 * it, so states and times can be checked at an exact frame. A test builds its sound file in
 * memory, makes a player that the fixture tracks for closing, and takes it through realize,
 * prefetch and start. Each pump mixes a number of frames and waits for the done reports, which is
 * how a play comes to its end. Taking the captures ends the recording, so that comes after the
 * last pump, and the PCM each handle played is then compared byte for byte.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "runtime/lang/String.h"
#include "runtime/lang/Throwable.h"
#include "runtime/media/PlayerFactory.h"
#include "runtime/media/SoundPlayerOGG.h"
#include "runtime/media/SoundPlayerWAVE.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"
#include "tests/runtime/media/SoundFixtures.h"

namespace kelvra::test {
namespace {

using P = javax_microedition_media_Player;

std::string text(String* s) {
    if (!s) return "<null>";
    std::string out;
    for (int32_t i = 0; i < s->length(); ++i)
        out += static_cast<char>(s->chars()[i]);
    return out;
}

// Whether the call left IllegalStateException pending (cleared here) and answered `refused`, rather
// than unwinding.
template <class T> bool refusesInState(const std::function<T()>& call, T refused) {
    // An exception left by an earlier call would otherwise be taken for this one's.
    clearPendingException();
    T answer{};
    try {
        answer = call();
    } catch (...) {
        // A refusal has to be a pending exception with a plain return value, so a C++ throw counts
        // as a failure.
        return false;
    }
    java_lang_Throwable* pending = pendingException();
    clearPendingException();
    return pending && instanceOf(pending, Cls::java_lang_IllegalStateException) && answer == refused;
}
// The -1 is typed as int64_t because a plain one would make the compiler deduce a second,
// conflicting T.
bool refusesTime(const std::function<int64_t()>& call) {
    return refusesInState(call, int64_t{-1});
}
bool refusesText(const std::function<String*()>& call) {
    return refusesInState<String*>(call, nullptr);
}

// Two bytes a frame make 88200 bytes a second, the divisor in the duration checks below.
constexpr WavFormat kMono44{1, 16, 44100};

class SoundPlayerTest : public MediaFixture {
  protected:
    SoundPlayerWAVE* wave(const Bytes& file) {
        return track(SoundPlayerWAVE::create(file.data(), static_cast<uint32_t>(file.size())));
    }
    SoundPlayerOGG* ogg(const Bytes& file) {
        return track(SoundPlayerOGG::create(file.data(), static_cast<uint32_t>(file.size())));
    }
};

// At 44100 frames per second one mixed frame passes one frame of the sound, so each pass of 200
// frames ends exactly on the 200th mixed frame.
TEST_F(SoundPlayerTest, PlaysItsPcmOnceByDefaultAndAsOftenAsTheLoopCountSays) {
    const Bytes pcm = tone16(200, 1);
    const Bytes file = wavFile(kMono44, pcm);
    struct Case {
        const char* what;
        std::optional<int32_t> loops;
        uint32_t headerLoops;
        int passes;
    };
    // Never set and 0 both play one pass but differ in the header: the first leaves its loop field
    // at 0, the second puts 1 there. The field counts all passes, not repeats, so 3 plays 3 x 200
    // = 600 frames, and the first pump stops one short at 599.
    const Case cases[] = {{"never set", std::nullopt, 0, 1}, {"0", 0, 1, 1}, {"1", 1, 1, 1}, {"3", 3, 3, 3}};
    for (const Case& c : cases) {
        SoundPlayerWAVE* p = wave(file);
        if (c.loops) p->setLoopCount(*c.loops);
        p->start();
        EXPECT_EQ(p->getState(), P::STARTED) << c.what;
        EXPECT_EQ(p->waveHeader().loops, c.headerLoops) << c.what;
        pump(200 * c.passes - 1);
        EXPECT_EQ(p->getState(), P::STARTED) << c.what;
        pump(1);
        EXPECT_EQ(p->getState(), P::PREFETCHED) << c.what << ": the done report ends the play";
        p->close();
    }

    SoundPlayerWAVE* forever = wave(file);
    forever->setLoopCount(-1);
    forever->start();
    // A count of -1 becomes the largest positive 32-bit number, so five passes do not come near
    // the end and stop has to end the play.
    EXPECT_EQ(forever->waveHeader().loops, 0x7FFFFFFFu);
    pump(200 * 5);
    EXPECT_EQ(forever->getState(), P::STARTED);
    forever->stop();
    EXPECT_EQ(forever->getState(), P::PREFETCHED);
    forever->close();

    // Captures come in the order the handles were opened, so entry i belongs to case i and the
    // endless player is entry 4.
    const std::vector<host::WaveCapture> played = takeCaptures();
    ASSERT_EQ(played.size(), 5u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(played[i].pcm, repeated(pcm, cases[i].passes)) << cases[i].what;
    EXPECT_EQ(played[4].pcm, repeated(pcm, 5));
}

TEST_F(SoundPlayerTest, ALoopCountSetAfterRealizeIsIgnored) {
    const Bytes pcm = tone16(100, 1);
    SoundPlayerWAVE* p = wave(wavFile(kMono44, pcm));
    p->setLoopCount(2);
    p->realize();
    p->setLoopCount(5);
    p->start();
    EXPECT_EQ(p->waveHeader().loops, 2u);
    // These frames would be enough for all five passes of the later count, so a capture of just
    // two shows that realize fixed the number.
    pump(1000);
    EXPECT_EQ(p->getState(), P::PREFETCHED);
    p->close();
    EXPECT_EQ(takeCaptures()[0].pcm, repeated(pcm, 2));
}

TEST_F(SoundPlayerTest, StartAfterStopOrAfterTheEndPlaysFromTheBeginning) {
    const Bytes pcm = tone16(200, 1);
    SoundPlayerWAVE* p = wave(wavFile(kMono44, pcm));
    p->start();
    pump(50);
    // The position is first cut to whole milliseconds: 50 x 1000 / 44100 is 1, so the answer is
    // 1000 microseconds, not 1133.
    EXPECT_EQ(p->getMediaTime(), 50 * 1000 / 44100 * 1000);
    p->stop();
    EXPECT_EQ(p->getState(), P::PREFETCHED);
    EXPECT_EQ(p->getMediaTime(), 0);
    p->start();
    pump(200);
    EXPECT_EQ(p->getState(), P::PREFETCHED);
    p->start();
    pump(200);
    EXPECT_EQ(p->getState(), P::PREFETCHED);
    p->close();
    // The stopped play gives 50 mono 16-bit frames, which are 100 bytes. The two later plays add
    // the whole sound each, all through one handle.
    Bytes expected(pcm.begin(), pcm.begin() + 100);
    expected.insert(expected.end(), pcm.begin(), pcm.end());
    expected.insert(expected.end(), pcm.begin(), pcm.end());
    EXPECT_EQ(takeCaptures()[0].pcm, expected);
}

TEST_F(SoundPlayerTest, StateMachineAndTheQueriesThatThrow) {
    const Bytes pcm = tone16(200, 1);
    SoundPlayerWAVE* p = wave(wavFile(kMono44, pcm));
    EXPECT_EQ(p->getState(), P::UNREALIZED);
    EXPECT_EQ(p->getDuration(), 0) << "not read before realize";
    EXPECT_EQ(p->getMediaTime(), -1) << "no device yet";
    EXPECT_TRUE(refusesText([&] { return p->getContentType(); }));

    // The steps act on one player in order, each from the state the step before left, so a step
    // cannot be moved or dropped alone.
    struct Step {
        const char* what;
        std::function<void()> run;
        int32_t state;
    };
    const Step steps[] = {
        {"stop while unrealized", [&] { p->stop(); }, P::UNREALIZED},
        {"deallocate while unrealized", [&] { p->deallocate(); }, P::UNREALIZED},
        {"realize", [&] { p->realize(); }, P::REALIZED},
        {"realize again", [&] { p->realize(); }, P::REALIZED},
        {"deallocate while realized", [&] { p->deallocate(); }, P::REALIZED},
        {"prefetch", [&] { p->prefetch(); }, P::PREFETCHED},
        {"prefetch again", [&] { p->prefetch(); }, P::PREFETCHED},
        {"deallocate", [&] { p->deallocate(); }, P::REALIZED},
        {"start from realized", [&] { p->start(); }, P::STARTED},
        {"start again", [&] { p->start(); }, P::STARTED},
        {"deallocate while started", [&] { p->deallocate(); }, P::STARTED},
        {"prefetch while started", [&] { p->prefetch(); }, P::STARTED},
        {"stop", [&] { p->stop(); }, P::PREFETCHED},
        {"stop again", [&] { p->stop(); }, P::PREFETCHED},
        {"close", [&] { p->close(); }, P::CLOSED},
        {"close again", [&] { p->close(); }, P::CLOSED},
        {"start after close", [&] { p->start(); }, P::CLOSED},
        {"realize after close", [&] { p->realize(); }, P::CLOSED},
    };
    for (const Step& step : steps) {
        step.run();
        EXPECT_EQ(p->getState(), step.state) << step.what;
        if (step.state == P::REALIZED) {
            EXPECT_EQ(text(p->getContentType()), "audio/x-wav") << step.what;
            // 400 bytes at 88200 bytes a second are 4535 microseconds, the fraction cut.
            EXPECT_EQ(p->getDuration(), 400 * 1000000 / 88200) << step.what;
        }
    }
    EXPECT_TRUE(refusesText([&] { return p->getContentType(); }));
    EXPECT_TRUE(refusesTime([&] { return p->getDuration(); }));
    // The pending exception is what tells a closed player apart here, since -1 is also the answer
    // before there is a device.
    EXPECT_TRUE(refusesTime([&] { return p->getMediaTime(); }));
    EXPECT_EQ(p->device(), nullptr);
    EXPECT_FALSE(p->holdsData());
    EXPECT_EQ(p->pcmLength(), 0u);
}

TEST_F(SoundPlayerTest, ACollectedPlayerClosesItsDevice) {
    SoundPlayerWAVE* p = wave(wavFile(kMono44, tone16(500, 1)));
    p->start();
    pump(10);
    // The object has to stay usable after destroy: its state is read next, and the fixture closes
    // it once more at the end.
    p->destroy();
    EXPECT_EQ(p->getState(), P::CLOSED);
    pump(1000);
    const std::vector<host::WaveCapture> played = takeCaptures();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_TRUE(played[0].closed);
    // Ten frames of 2 bytes were played before destroy; the 1000 frames pumped afterwards add
    // nothing.
    EXPECT_EQ(played[0].pcm.size(), 20u);
}

TEST_F(SoundPlayerTest, SoundsThatCannotBeRealizedStayUnrealizedSilently) {
    const Bytes pcm = tone16(100, 1);
    Bytes noRiff = wavFile(kMono44, pcm);
    std::memcpy(noRiff.data(), "RIFX", 4);
    const Bytes full = wavFile(kMono44, pcm);
    Bytes oggGarbage = {'O', 'g', 'g', 'S'};
    oggGarbage.resize(300, 0x5A);
    struct Case {
        const char* what;
        Bytes data;
        bool ogg;
    };
    const Case cases[] = {
        {"no RIFF magic", noRiff, false},
        {"shorter than the header", Bytes(full.begin(), full.begin() + 43), false},
        {"three channels", wavFile({3, 16, 44100}, tone16(100, 3)), false},
        {"24-bit samples", wavFile({1, 24, 44100}, Bytes(300, 1)), false},
        {"OGG player on WAVE bytes", full, true},
        {"OGG magic then garbage", oggGarbage, true},
    };
    for (const Case& c : cases) {
        P* p = c.ogg ? static_cast<P*>(ogg(c.data)) : static_cast<P*>(wave(c.data));
        ::testing::internal::CaptureStdout();
        p->realize();
        p->prefetch();
        // Start realizes first when it has to, so it meets the same failure again and must stay as
        // quiet as the calls before it.
        p->start();
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << c.what;
        EXPECT_EQ(p->getState(), P::UNREALIZED) << c.what;
        EXPECT_EQ(p->getMediaTime(), -1) << c.what;
        // Closing an unrealized player releases its copy of the data.
        auto* w = dynamic_cast<SoundPlayerWAVE*>(p);
        const bool heldBefore = w->holdsData();
        p->close();
        EXPECT_EQ(p->getState(), P::CLOSED) << c.what;
        EXPECT_FALSE(w->holdsData()) << c.what << (heldBefore ? "" : " (the copy was already gone)");
    }
    pump(500);
    EXPECT_TRUE(takeCaptures().empty());
}

TEST_F(SoundPlayerTest, TheHeadersDataSizeIsHeldToTheDataThatIsThere) {
    // A data size of 0 fails realize with the one diagnostic.
    SoundPlayerWAVE* empty = wave(wavFile(kMono44, {}));
    ::testing::internal::CaptureStdout();
    empty->realize();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "SoundPlayerWAVE::realize(): readSoundFilePcmData returned -1.\n");
    EXPECT_EQ(empty->getState(), P::UNREALIZED);

    // A header that claims more than the file holds plays only what is there.
    const Bytes pcm = tone16(100, 1);
    // The header claims 1000000 bytes, but the file holds 200. The length is cut to 200 and the
    // duration follows it: 2267 microseconds.
    SoundPlayerWAVE* p = wave(wavFile(kMono44, pcm, 1000000));
    p->start();
    EXPECT_EQ(p->pcmLength(), pcm.size());
    EXPECT_EQ(p->getDuration(), 200 * 1000000 / 88200);
    pump(100);
    EXPECT_EQ(p->getState(), P::PREFETCHED);
    p->close();
    const std::vector<host::WaveCapture> played = takeCaptures();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].pcm, pcm);
}

TEST_F(SoundPlayerTest, DurationComesFromTheDataSizeAndTheWholeFormat) {
    struct Case {
        WavFormat wav;
        size_t bytes;
        int64_t micros;
    };
    // In the stereo row, 22050 x 4 = 88200 bytes a second make 44100 bytes half a second; a rate
    // without the channels would give a whole one. A sample rate of 0 leaves nothing to divide by,
    // so that player stays UNREALIZED with a duration of 0.
    const Case cases[] = {
        {{1, 16, 44100}, 88200, 1000000},
        {{2, 16, 22050}, 44100, 500000}, // channels count
        {{1, 8, 8000}, 4000, 500000},
        {{1, 16, 0}, 200, 0}, // no byte rate
    };
    for (const Case& c : cases) {
        SoundPlayerWAVE* p = wave(wavFile(c.wav, Bytes(c.bytes, 0x80)));
        p->realize();
        EXPECT_EQ(p->getDuration(), c.micros) << c.wav.channels << " " << c.wav.bits << " " << c.wav.rate;
        EXPECT_EQ(p->getState(), c.wav.rate ? P::REALIZED : P::UNREALIZED);
    }
}

TEST_F(SoundPlayerTest, VolumeLevelMuteAndTheDeviceVolume) {
    SoundPlayerWAVE* p = wave(wavFile(kMono44, constant16(100, 16000)));
    // The first answer is the starting level of 100. The values 150 and -5 are held to 100 and 0.
    EXPECT_EQ(p->setLevel(150), 100);
    EXPECT_EQ(p->getLevel(), 100);
    EXPECT_EQ(p->setLevel(-5), 100);
    EXPECT_EQ(p->getLevel(), 0);

    // Prefetch reads the device volume (full) into the level.
    p->prefetch();
    EXPECT_EQ(p->getLevel(), 100);
    EXPECT_EQ(p->setLevel(50), 100);
    uint32_t volume = 0;
    ASSERT_EQ(host::waveOutGetVolume(p->device(), &volume), host::kWaveOk);
    EXPECT_EQ(volume, 50u * 65535 / 100) << "low word only";

    // The device plays the low word on both channels.
    p->start();
    const std::vector<int16_t> mixed = pump(100);
    // 16000 x 32767 / 65536 is cut to 7999. The mixed output alternates left and right, so entries
    // 0 and 1 are the two channels of the first frame.
    EXPECT_EQ(mixed[0], 16000 * 32767 >> 16);
    EXPECT_EQ(mixed[1], mixed[0]);

    // A muted player does not start; the mute flag leaves the device volume alone.
    p->setMute(1);
    EXPECT_EQ(p->isMuted(), 1);
    p->start();
    // The first play ended with the pump above, so PREFETCHED here means that start did nothing,
    // not that a play has just finished.
    EXPECT_EQ(p->getState(), P::PREFETCHED);
    host::waveOutGetVolume(p->device(), &volume);
    EXPECT_EQ(volume, 50u * 65535 / 100);
    pump(100);
    p->setMute(0);
    p->start();
    EXPECT_EQ(p->getState(), P::STARTED);
    pump(100);

    p->close();
    const std::vector<host::WaveCapture> played = takeCaptures();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].volume, 0xFFFFFFFFu) << "close puts back the volume read at prefetch";
    EXPECT_EQ(played[0].pcm.size(), 2 * 2 * 100u) << "two plays, none while muted";
}

TEST_F(SoundPlayerTest, RateAndTempoControlTheDevicesPlaybackRate) {
    const Bytes pcm = tone16(200, 1);
    SoundPlayerWAVE* p = wave(wavFile(kMono44, pcm));
    // Rate calls answer -1 before realize, while the limits are available from the beginning.
    EXPECT_EQ(p->getRate(), -1);
    EXPECT_EQ(p->setRate(100000), -1);
    EXPECT_EQ(p->getMinRate(), 50000);
    EXPECT_EQ(p->getMaxRate(), 200000);
    p->realize();

    struct Case {
        const char* what;
        std::function<int32_t()> call;
        int32_t result;
        int32_t rateAfter;
    };
    // The rows build on each other. A set answers the rate before it and holds the new one between
    // 50000 and 200000, so 10000 answers 200000 and leaves 50000. A negative rate is not raised to
    // the minimum but refused with -1, and the rate stays as it was.
    const Case cases[] = {
        {"get", [&] { return p->getRate(); }, 100000, 100000},
        {"set answers the previous rate", [&] { return p->setRate(200000); }, 100000, 200000},
        {"tempo is the rate", [&] { return p->getTempo(); }, 200000, 200000},
        {"set below the minimum", [&] { return p->setTempo(10000); }, 200000, 50000},
        {"set above the maximum", [&] { return p->setRate(900000); }, 50000, 200000},
        {"negative", [&] { return p->setRate(-1); }, -1, 200000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.result) << c.what;
        EXPECT_EQ(asRateControl(p)->getRate(), c.rateAfter) << c.what;
    }
    uint32_t fixed = 0;
    host::waveOutGetPlaybackRate(p->device(), &fixed);
    // The device keeps a 16.16 fixed-point factor: 0x20000 is 2.0, which matches a rate of 200000.
    EXPECT_EQ(fixed, 0x20000u);

    // At twice the speed the sound lasts half as many mixed frames, and all of it is played.
    p->start();
    // At two sound frames for each mixed one, 200 frames last 100, so 99 leave the player just
    // short of the end.
    pump(99);
    EXPECT_EQ(p->getState(), P::STARTED);
    pump(1);
    EXPECT_EQ(p->getState(), P::PREFETCHED);
    p->close();
    EXPECT_EQ(takeCaptures()[0].pcm, pcm);
}

TEST_F(SoundPlayerTest, ControlsAreThePlayerItselfReachedByInterface) {
    SoundPlayerWAVE* p = wave(wavFile(kMono44, tone16(10, 1)));
    for (const char* name : {"VolumeControl", "volumecontrol", "RATECONTROL", "TempoControl"})
        EXPECT_EQ(p->getControl(String::initFromCString(name)), static_cast<Object*>(p)) << name;
    for (const char* name : {"PitchControl", "Volume", ""})
        EXPECT_EQ(p->getControl(String::initFromCString(name)), nullptr) << name;
    EXPECT_EQ(p->getControl(nullptr), nullptr);
    EXPECT_EQ(traces(), 1) << "a null name is reported";
    EXPECT_EQ(p->getControls(), nullptr);

    EXPECT_EQ(asPlayer(p), static_cast<P*>(p));
    EXPECT_EQ(asControllable(p), static_cast<javax_microedition_media_Controllable*>(p));
    EXPECT_EQ(asVolumeControl(p), static_cast<javax_microedition_media_control_VolumeControl*>(p));
    EXPECT_EQ(asTempoControl(p), static_cast<javax_microedition_media_control_TempoControl*>(p));
    EXPECT_EQ(asRateControl(p), static_cast<javax_microedition_media_control_RateControl*>(p));
    // The general control class gives null, although the player answers for three specific
    // controls above.
    EXPECT_EQ(asInterface<void>(p, Cls::javax_microedition_media_Control), nullptr);
    EXPECT_EQ(asInterface<void>(p, Cls::java_lang_Runnable), nullptr);
    EXPECT_EQ(p->classId(), classTable().idOf(Cls::javax_microedition_media_Player));
    EXPECT_EQ(instanceOf(p, Cls::javax_microedition_media_Player), 1);
}

TEST_F(SoundPlayerTest, SetMediaTimeZeroResumesAPausedDeviceWithoutRewinding) {
    const Bytes pcm = tone16(300, 1);
    SoundPlayerWAVE* p = wave(wavFile(kMono44, pcm));
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(p->setMediaTime(5), 5);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "WARNING: setMediaTime(long64 now) not implemented for now > 0\n");
    p->start();
    pump(100);
    // Pausing the device directly does not go through the player. The next 100 mixed frames then
    // play nothing, so the position stays at frame 100.
    ASSERT_EQ(host::waveOutPause(p->device()), host::kWaveOk);
    pump(100);
    EXPECT_EQ(p->getMediaTime(), 2000) << "100 frames at 44100 Hz: 2 ms";
    // Resuming from frame 100 leaves 200 of the 300 frames, hence 199 and 1 below. A rewind would
    // need 300 and would repeat the first 100 in the capture.
    EXPECT_EQ(p->setMediaTime(0), 0);
    pump(199);
    EXPECT_EQ(p->getState(), P::STARTED);
    pump(1);
    EXPECT_EQ(p->getState(), P::PREFETCHED);
    p->close();
    EXPECT_EQ(takeCaptures()[0].pcm, pcm);
}

TEST_F(SoundPlayerTest, OggDecodesTheWholeFileAndThenPlaysLikeAWave) {
    // Has to come first: it skips the test when there is no fixture, and the next line
    // dereferences it.
    KELVRA_NEED_OGG();
    const Bytes& file = *sampleOgg();
    const ReferenceDecode ref = referenceDecode(file);
    ASSERT_FALSE(ref.pcm.empty());
    SoundPlayerOGG* p = ogg(file);
    p->setLoopCount(2);
    p->realize();
    ASSERT_EQ(p->getState(), P::REALIZED);
    EXPECT_FALSE(p->holdsData()) << "the file copy goes once the PCM exists";
    const host::WaveFormat& f = p->waveFormat();
    EXPECT_EQ(f.formatTag, host::kWaveFormatPcm);
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.samplesPerSec, 22050u);
    EXPECT_EQ(f.bitsPerSample, 16);
    EXPECT_EQ(f.blockAlign, 4);
    EXPECT_EQ(f.avgBytesPerSec, 88200u);
    EXPECT_EQ(p->streamInfo().channels, 2);
    EXPECT_EQ(p->getDuration(), ref.frames * 1000000 / 22050);
    EXPECT_EQ(text(p->getContentType()), "audio/x-wav");
    EXPECT_EQ(p->pcmLength(), ref.pcm.size());

    p->start();
    const auto frames = static_cast<uint32_t>(ref.pcm.size() / 4);
    pump(2 * 2 * frames); // two mixed frames per frame at 22050 Hz, two passes
    EXPECT_EQ(p->getState(), P::PREFETCHED);
    p->close();
    EXPECT_EQ(takeCaptures()[0].pcm, repeated(ref.pcm, 2));
}

TEST_F(SoundPlayerTest, TheFactoryPicksByTypeOrElseByTheFirstBytes) {
    const Bytes wav = wavFile(kMono44, tone16(10, 1));
    const Bytes oggBytes = {'O', 'g', 'g', 'S', 0, 2};
    const Bytes midi = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
    enum Kind { None, Wave, Ogg };
    struct Case {
        const char* type;
        const Bytes* data;
        Kind kind;
    };
    const Bytes riffShort = {'R', 'I', 'F'};
    // A given type wins over the data, so audio/ogg over WAVE bytes gives an OGG player. This
    // factory makes no player for midi or mpeg, whether by type or by the MThd bytes. Three bytes
    // are too few to match the four of RIFF.
    const Case cases[] = {
        {"audio/x-wav", &wav, Wave},   {"AUDIO/X-WAV", &wav, Wave}, {"audio/ogg", &wav, Ogg},
        {"Audio/Ogg", &oggBytes, Ogg}, {"audio/midi", &wav, None},  {"audio/mpeg", &wav, None},
        {nullptr, &wav, Wave},         {nullptr, &oggBytes, Ogg},   {nullptr, &midi, None},
        {nullptr, &riffShort, None},
    };
    for (const Case& c : cases) {
        String* type = c.type ? String::initFromCString(c.type) : nullptr;
        Object* made = track(createPlayerForType(c.data->data(), static_cast<int32_t>(c.data->size()), type));
        // OGG is asked first, because an OGG player would also pass as a WAVE player.
        const Kind kind = !made ? None : dynamic_cast<SoundPlayerOGG*>(made) ? Ogg : Wave;
        EXPECT_EQ(kind, c.kind) << (c.type ? c.type : "no type") << ", " << c.data->size() << " bytes";
        if (made) {
            EXPECT_EQ(asPlayer(made)->getState(), P::UNREALIZED);
        }
    }
}

} // namespace
} // namespace kelvra::test
