/*
 * Plays small PCM buffers through the wave-out device and checks what is mixed, captured and
 * reported back. In the fixture's tests the device advances only when mix() asks for frames, at
 * 44100 to the second. Callbacks arrive on another thread, so a test drains them before it reads
 * the log. A buffer is prepared, written, mixed and then reported done, and the captures hold its
 * bytes as passed in, whatever the playback rate. The last test leaves the pacing to the desktop's
 * audio thread.
 */
#include "host/WaveOut.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "host/Gain.h"

namespace kelvra::host {
namespace {

// Derives the dependent fields: two channels of 16 bits make a 4-byte frame, or 176400 bytes a
// second at 44100. Nothing is checked, so tests can also build formats that must be refused.
WaveFormat pcmFormat(uint16_t channels, uint16_t bits, uint32_t rate) {
    WaveFormat f;
    f.formatTag = kWaveFormatPcm;
    f.channels = channels;
    f.bitsPerSample = bits;
    f.samplesPerSec = rate;
    f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

std::vector<uint8_t> ramp16(uint32_t frames, uint16_t channels) {
    std::vector<uint8_t> bytes(static_cast<size_t>(frames) * channels * 2);
    for (size_t i = 0; i < bytes.size() / 2; ++i) {
        // Starts at -9000 and climbs by 37, wrapping at 16 bits. Neighbouring samples always
        // differ, so a dropped or repeated one changes the result.
        const auto v = static_cast<int16_t>(i * 37 - 9000);
        std::memcpy(&bytes[2 * i], &v, 2);
    }
    return bytes;
}

// Builds what the capture of a looped buffer should hold.
std::vector<uint8_t> repeated(const std::vector<uint8_t>& bytes, int times) {
    std::vector<uint8_t> out;
    for (int i = 0; i < times; ++i)
        out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

// The callback thread writes the atomics while the test reads them. `caller` can be plain because
// it is set before any handle opens.
struct DoneLog {
    std::atomic<int> count{0};
    std::atomic<bool> otherThread{false};
    std::thread::id caller;
};

void countDone(WaveOutHandle, uint32_t message, void* instance, WaveHeader*) {
    auto* log = static_cast<DoneLog*>(instance);
    if (message != kWaveMessageDone) return;
    // Stored before the count goes up, so a test that sees the new count also sees this flag. It
    // describes the latest callback only.
    log->otherThread = std::this_thread::get_id() != log->caller;
    ++log->count;
}

// Every test here paces the device itself and records what each handle played.
class WaveOutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Has to succeed before anything plays, since the tests count on frames advancing only
        // through mix().
        ASSERT_TRUE(setWaveOutManualClock(true));
        setProcessGain(0xFFFFFFFF);
        startWaveOutCapture();
        log.caller = std::this_thread::get_id();
    }
    void TearDown() override {
        // Closes what the test left open, before the clock is handed back. The gain is reset as
        // well, because it is shared by the whole process and one test halves it.
        for (WaveOutHandle h : handles)
            waveOutClose(h);
        takeWaveOutCaptures();
        setProcessGain(0xFFFFFFFF);
        setWaveOutManualClock(false);
    }

    // Wires the handle to the log and lists it for TearDown. A test that calls waveOutOpen itself
    // has to add its handle to the list.
    WaveOutHandle open(const WaveFormat& format) {
        WaveOutHandle h = nullptr;
        EXPECT_EQ(waveOutOpen(&h, 0, &format, countDone, &log, kWaveCallbackFunction), kWaveOk);
        handles.push_back(h);
        return h;
    }
    void close(WaveOutHandle h) {
        EXPECT_EQ(waveOutClose(h), kWaveOk);
        // Taken off the list so that TearDown does not close it a second time.
        std::erase(handles, h);
    }
    // Points into `bytes` without copying, so the vector must stay alive and unresized while the
    // buffer is queued. Both loop flags make this one buffer the whole loop; a count of 0 still
    // plays it once.
    static WaveHeader header(std::vector<uint8_t>& bytes, uint32_t loops = 0) {
        WaveHeader hdr;
        hdr.data = bytes.data();
        hdr.bufferLength = static_cast<uint32_t>(bytes.size());
        hdr.loops = loops;
        hdr.flags = kWaveHeaderBeginLoop | kWaveHeaderEndLoop;
        return hdr;
    }
    static std::vector<int16_t> mix(uint32_t frames) {
        // The mix is stereo: each frame gives a left and a right sample, so left values sit at
        // even indexes.
        std::vector<int16_t> out(2 * static_cast<size_t>(frames));
        waveOutMix(out.data(), frames);
        return out;
    }

    DoneLog log;
    std::vector<WaveOutHandle> handles;
};

TEST_F(WaveOutTest, OpenRefusesFormatsItCannotPlay) {
    struct Case {
        const char* what;
        WaveFormat format;
    };
    // Each refused format has one thing wrong; here only the tag differs from a playable format.
    WaveFormat adpcm = pcmFormat(1, 16, 22050);
    adpcm.formatTag = 2;
    WaveFormat misaligned = pcmFormat(2, 16, 22050);
    // Two 16-bit channels need 4 bytes a frame, so 2 contradicts the other fields.
    misaligned.blockAlign = 2;
    const Case refused[] = {
        {"compressed", adpcm},
        {"three channels", pcmFormat(3, 16, 22050)},
        {"24 bits", pcmFormat(2, 24, 44100)},
        {"rate 0", pcmFormat(1, 16, 0)},
        {"rate too high", pcmFormat(1, 8, 400000)},
        {"block alignment", misaligned},
    };
    for (const Case& c : refused) {
        WaveOutHandle h = nullptr;
        EXPECT_EQ(waveOutOpen(&h, 0, &c.format, nullptr, nullptr, kWaveCallbackNull), kWaveBadFormat)
            << c.what;
        // A refused open must leave the caller's handle untouched.
        EXPECT_EQ(h, nullptr) << c.what;
    }
    const WaveFormat ok = pcmFormat(2, 16, 44100);
    WaveOutHandle h = nullptr;
    EXPECT_EQ(waveOutOpen(&h, 1, &ok, nullptr, nullptr, 0), kWaveBadDeviceId);
    // Asking for a function callback without giving a function is an error, while the next call,
    // with no callback flag, is fine.
    EXPECT_EQ(waveOutOpen(&h, 0, &ok, nullptr, nullptr, kWaveCallbackFunction), kWaveInvalidParam);
    EXPECT_EQ(waveOutOpen(&h, kWaveMapper, &ok, nullptr, nullptr, 0), kWaveOk);
    handles.push_back(h);
    EXPECT_EQ(waveOutGetNumDevs(), 1u);

    WaveOutCaps caps;
    ASSERT_EQ(waveOutGetDevCaps(0, &caps, sizeof caps), kWaveOk);
    EXPECT_TRUE(caps.support & kWaveCapsVolume);
    EXPECT_TRUE(caps.support & kWaveCapsPlaybackRate);
    EXPECT_FALSE(caps.support & kWaveCapsLRVolume);
    EXPECT_EQ(waveOutGetDevCaps(1, &caps, sizeof caps), kWaveBadDeviceId);
}

TEST_F(WaveOutTest, PlaysEachBufferItsLoopCountThenReportsItDoneOnAnotherThread) {
    std::vector<uint8_t> pcm = ramp16(300, 2);
    WaveOutHandle once = open(pcmFormat(2, 16, 44100));
    WaveOutHandle thrice = open(pcmFormat(2, 16, 44100));
    WaveHeader h0 = header(pcm, 0);
    WaveHeader h3 = header(pcm, 3);
    for (auto [h, hdr] : {std::pair{once, &h0}, std::pair{thrice, &h3}}) {
        ASSERT_EQ(waveOutPrepareHeader(h, hdr, sizeof *hdr), kWaveOk);
        ASSERT_EQ(waveOutWrite(h, hdr, sizeof *hdr), kWaveOk);
        // Nothing has been mixed yet, so the header is sure to be queued still and can be neither
        // written again nor unprepared.
        EXPECT_EQ(waveOutWrite(h, hdr, sizeof *hdr), kWaveStillPlaying);
        EXPECT_EQ(waveOutUnprepareHeader(h, hdr, sizeof *hdr), kWaveStillPlaying);
    }
    // Enough for the longer of the two: three passes of 300 frames need 900.
    mix(1000);
    ASSERT_TRUE(waveOutDrainCallbacks(5000));
    EXPECT_EQ(log.count, 2);
    EXPECT_TRUE(log.otherThread);
    EXPECT_TRUE(h0.flags & kWaveHeaderDone);
    // Playing leaves the header prepared, so it can be written again without another prepare.
    EXPECT_TRUE(h0.flags & kWaveHeaderPrepared);
    EXPECT_FALSE(h0.flags & kWaveHeaderInQueue);

    MmTime t{kTimeSamples, 0};
    ASSERT_EQ(waveOutGetPosition(thrice, &t, sizeof t), kWaveOk);
    // The position counts every pass, 3 x 300, and stops there although 1000 frames were mixed.
    EXPECT_EQ(t.value, 900u);
    t = {kTimeMs, 0};
    ASSERT_EQ(waveOutGetPosition(once, &t, sizeof t), kWaveOk);
    // Whole milliseconds: 300000 / 44100 is 6.8, which is cut to 6.
    EXPECT_EQ(t.value, 300u * 1000 / 44100);

    close(once);
    close(thrice);
    std::vector<WaveCapture> captures = takeWaveOutCaptures();
    ASSERT_EQ(captures.size(), 2u);
    // Captures come in the order the handles were opened and can still be taken after the close.
    EXPECT_EQ(captures[0].pcm, pcm);
    EXPECT_EQ(captures[1].pcm, repeated(pcm, 3));
    EXPECT_TRUE(captures[1].closed);
}

TEST_F(WaveOutTest, WriteNeedsAPreparedHeaderAndClosedHandlesAreRefused) {
    std::vector<uint8_t> pcm = ramp16(10, 1);
    WaveOutHandle h = open(pcmFormat(1, 16, 22050));
    WaveHeader hdr = header(pcm);
    EXPECT_EQ(waveOutWrite(h, &hdr, sizeof hdr), kWaveUnprepared);
    // A size smaller than the header structure is refused.
    EXPECT_EQ(waveOutPrepareHeader(h, &hdr, 8), kWaveInvalidParam);
    close(h);
    uint32_t volume = 0;
    // h still holds its old value after the close, so each call has to recognise it as no longer
    // open.
    EXPECT_EQ(waveOutGetVolume(h, &volume), kWaveInvalidHandle);
    EXPECT_EQ(waveOutReset(h), kWaveInvalidHandle);
    EXPECT_EQ(waveOutClose(h), kWaveInvalidHandle);
    EXPECT_EQ(waveOutClose(nullptr), kWaveInvalidHandle);
}

TEST_F(WaveOutTest, PauseHoldsThePositionAndRestartResumesWithoutRewinding) {
    std::vector<uint8_t> pcm = ramp16(1000, 1);
    WaveOutHandle h = open(pcmFormat(1, 16, 44100));
    WaveHeader hdr = header(pcm);
    waveOutPrepareHeader(h, &hdr, sizeof hdr);
    waveOutWrite(h, &hdr, sizeof hdr);
    mix(400);
    ASSERT_EQ(waveOutPause(h), kWaveOk);
    // 400 stereo frames are 800 samples, all silent while paused.
    EXPECT_EQ(mix(400), std::vector<int16_t>(800, 0));
    MmTime t{kTimeBytes, 0};
    waveOutGetPosition(h, &t, sizeof t);
    // 400 mono frames of 2 bytes, just as before the paused mix.
    EXPECT_EQ(t.value, 800u);
    ASSERT_EQ(waveOutRestart(h), kWaveOk);
    // 600 frames remain, so 1000 are enough to finish the buffer.
    mix(1000);
    ASSERT_TRUE(waveOutDrainCallbacks(5000));
    EXPECT_EQ(log.count, 1);
    // Equal bytes show that the pause neither lost nor replayed a sample.
    EXPECT_EQ(takeWaveOutCaptures()[0].pcm, pcm);
}

TEST_F(WaveOutTest, ResetDropsTheQueueAndNoCallbackRunsAfterItReturns) {
    std::vector<uint8_t> pcm = ramp16(100, 1);
    WaveOutHandle h = nullptr;
    struct Slow {
        std::atomic<bool> entered{false};
        std::atomic<bool> left{false};
    } slow;
    const WaveFormat format = pcmFormat(1, 16, 44100);
    auto slowDone = [](WaveOutHandle, uint32_t, void* instance, WaveHeader*) {
        auto* s = static_cast<Slow*>(instance);
        s->entered = true;
        // Keeps the callback running long enough for the reset below to arrive in the middle of
        // it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        s->left = true;
    };
    ASSERT_EQ(waveOutOpen(&h, 0, &format, slowDone, &slow, kWaveCallbackFunction), kWaveOk);
    handles.push_back(h);
    WaveHeader hdr = header(pcm);
    waveOutPrepareHeader(h, &hdr, sizeof hdr);

    // A callback already running when reset is called has ended when reset returns.
    waveOutWrite(h, &hdr, sizeof hdr);
    mix(200);
    // Waits about a second at most for the callback to start, because the reset has to meet it
    // while it runs.
    for (int i = 0; i < 500 && !slow.entered; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(slow.entered);
    ASSERT_EQ(waveOutReset(h), kWaveOk);
    EXPECT_TRUE(slow.left);

    // A buffer reset before it ends is never reported, and the position starts again.
    slow.entered = false;
    waveOutWrite(h, &hdr, sizeof hdr);
    // Half of the 100 frames, so the reset finds the buffer unfinished.
    mix(50);
    ASSERT_EQ(waveOutReset(h), kWaveOk);
    // Reset marks the header done even though no callback reports it, so the owner can reuse the
    // buffer.
    EXPECT_TRUE(hdr.flags & kWaveHeaderDone);
    MmTime t{kTimeSamples, 0};
    waveOutGetPosition(h, &t, sizeof t);
    EXPECT_EQ(t.value, 0u);
    mix(200);
    // Draining first makes the next check meaningful: a late callback would have run by now.
    EXPECT_TRUE(waveOutDrainCallbacks(5000));
    EXPECT_FALSE(slow.entered);

    // A buffer done when the handle closes: its callback has not run, or has ended, when close returns.
    waveOutWrite(h, &hdr, sizeof hdr);
    mix(200);
    close(h);
    EXPECT_TRUE(waveOutDrainCallbacks(5000));
    // Entered without having left would mean that a callback outlived the close.
    EXPECT_FALSE(slow.entered && !slow.left);
}

TEST_F(WaveOutTest, MixAppliesTheLowVolumeWordToBothChannelsAndTheGainPerChannel) {
    std::vector<uint8_t> pcm(2 * 64);
    for (size_t i = 0; i < pcm.size(); i += 2) {
        const int16_t v = 16000;
        std::memcpy(&pcm[i], &v, 2);
    }
    WaveOutHandle h = open(pcmFormat(1, 16, 44100));
    // The low word is half of full volume and the high word is 0. If the high word were used for
    // the right channel, that channel would be silent.
    ASSERT_EQ(waveOutSetVolume(h, 0x00008000), kWaveOk);
    uint32_t volume = 0;
    waveOutGetVolume(h, &volume);
    EXPECT_EQ(volume, 0x00008000u);
    // Here the words do go to separate channels: the low one halves the left and the high one
    // leaves the right at full. So 16000 becomes 8000 by volume, then 4000 on the left.
    setProcessGain(0xFFFF8000);
    WaveHeader hdr = header(pcm);
    waveOutPrepareHeader(h, &hdr, sizeof hdr);
    waveOutWrite(h, &hdr, sizeof hdr);
    std::vector<int16_t> out = mix(64);
    EXPECT_EQ(out[0], 4000); // left: half volume, half gain
    EXPECT_EQ(out[1], 8000); // right: the low word's volume, full gain
    // Index 126 is the left sample of the last frame, 63.
    EXPECT_EQ(out[126], 4000);

    // 8-bit data is unsigned around 128; two handles add up and clip.
    setProcessGain(0xFFFFFFFF);
    // 0xFF is 127 above the middle; at 256 a step that is 32512, just within 16 bits. Only the sum
    // of two can reach the limit. The first handle has already played all its 64 frames and adds
    // nothing.
    std::vector<uint8_t> loud(32, 0xFF);
    WaveOutHandle a = open(pcmFormat(1, 8, 44100));
    WaveOutHandle b = open(pcmFormat(1, 8, 44100));
    WaveHeader ha = header(loud), hb = header(loud);
    for (auto [x, hx] : {std::pair{a, &ha}, std::pair{b, &hb}}) {
        waveOutPrepareHeader(x, hx, sizeof *hx);
        waveOutWrite(x, hx, sizeof *hx);
    }
    out = mix(16);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(takeWaveOutCaptures()[0].volume, 0x00008000u);
    close(a); // the headers still queued go out of scope here
    close(b);
}

TEST_F(WaveOutTest, RateAndSampleRateChangeHowLongABufferLastsButNotWhatIsPassed) {
    std::vector<uint8_t> pcm = ramp16(1000, 2);
    struct Case {
        uint32_t sampleRate;
        uint32_t playbackRate;
        uint32_t mixedFrames; // frames of the mix the buffer lasts
    };
    // The playback rate is 16.16 fixed point, with 0x10000 as normal speed. 1000 frames at double
    // speed last 500 mixed frames; at half speed, or at half the sample rate, they last 2000.
    for (const Case& c : {Case{44100, 0x20000, 500}, Case{22050, 0x10000, 2000}, Case{44100, 0x8000, 2000}}) {
        WaveOutHandle h = open(pcmFormat(2, 16, c.sampleRate));
        ASSERT_EQ(waveOutSetPlaybackRate(h, c.playbackRate), kWaveOk);
        uint32_t rate = 0;
        waveOutGetPlaybackRate(h, &rate);
        EXPECT_EQ(rate, c.playbackRate);
        WaveHeader hdr = header(pcm);
        waveOutPrepareHeader(h, &hdr, sizeof hdr);
        waveOutWrite(h, &hdr, sizeof hdr);
        // Stopping one frame short and then mixing the last one pins the length exactly, so an
        // error of a single frame fails.
        mix(c.mixedFrames - 1);
        EXPECT_FALSE(hdr.flags & kWaveHeaderDone) << c.sampleRate << " " << c.playbackRate;
        mix(1);
        EXPECT_TRUE(hdr.flags & kWaveHeaderDone) << c.sampleRate << " " << c.playbackRate;
        close(h);
        std::vector<WaveCapture> captures = takeWaveOutCaptures();
        ASSERT_EQ(captures.size(), 1u);
        EXPECT_EQ(captures[0].pcm, pcm);
        // Starts a new capture for the next round, which expects to find only its own handle.
        startWaveOutCapture();
    }
    WaveOutHandle h = open(pcmFormat(2, 16, 44100));
    EXPECT_EQ(waveOutSetPlaybackRate(h, 0), kWaveInvalidParam);
    // As 16.16 fixed point this is nine times normal speed, which is out of range, as is 0.
    EXPECT_EQ(waveOutSetPlaybackRate(h, 0x90000), kWaveInvalidParam);
}

// The desktop's own audio thread (SDL's dummy driver in tests) drives the device in real time.
TEST(WaveOutStreamTest, TheDesktopStreamPlaysABufferToItsEnd) {
    if (waveOutGetNumDevs() == 0) GTEST_SKIP() << "no audio driver could be started";
    std::vector<uint8_t> pcm = ramp16(2205, 1); // 50 ms
    startWaveOutCapture();
    // The callback writes to this log, so it has to outlive the handle, which is closed before the
    // test ends.
    DoneLog log;
    log.caller = std::this_thread::get_id();
    const WaveFormat format = pcmFormat(1, 16, 44100);
    WaveOutHandle h = nullptr;
    ASSERT_EQ(waveOutOpen(&h, 0, &format, countDone, &log, kWaveCallbackFunction), kWaveOk);
    WaveHeader hdr;
    hdr.data = pcm.data();
    hdr.bufferLength = static_cast<uint32_t>(pcm.size());
    waveOutPrepareHeader(h, &hdr, sizeof hdr);
    ASSERT_EQ(waveOutWrite(h, &hdr, sizeof hdr), kWaveOk);
    // Allows about 5 seconds for 50 ms of sound, so a slow machine still passes, and leaves the
    // loop as soon as the callback arrives.
    for (int i = 0; i < 500 && log.count == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(log.count, 1);
    EXPECT_EQ(waveOutClose(h), kWaveOk);
    std::vector<WaveCapture> captures = takeWaveOutCaptures();
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_EQ(captures[0].pcm, pcm);
}

} // namespace
} // namespace kelvra::host
