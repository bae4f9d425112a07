// kelvra_qvga's WAVE player keeps the PCM and gives every prefetch a fresh copy; kelvra_vga's builds its
// one buffer at realize.
#include <gtest/gtest.h>

#include "host/Gain.h"
#include "runtime/media/SoundPlayerWAVE.h"
#include "runtime/platform/Variant.h"
#include "tests/runtime/media/SoundFixtures.h"

namespace kelvra::test {
namespace {

using P = javax_microedition_media_Player;

constexpr WavFormat kMono44{1, 16, 44100};

class SoundPlayerQvgaTest : public MediaFixture {
  protected:
    void SetUp() override {
        MediaFixture::SetUp();
        selectVariant(qvgaVariant());
        // The gain is process-wide and one test changes it, so it is put back afterwards.
        m_savedGain = host::processGain();
    }
    void TearDown() override {
        host::setProcessGain(m_savedGain);
        MediaFixture::TearDown();
    }
    SoundPlayerWAVE* wave(const Bytes& file) {
        return track(SoundPlayerWAVE::create(file.data(), static_cast<uint32_t>(file.size())));
    }

  private:
    uint32_t m_savedGain = 0;
};

TEST_F(SoundPlayerQvgaTest, EachPrefetchPlaysAFreshCopyWithTheLoopCountSetSince) {
    const Bytes pcm = tone16(100, 1);
    SoundPlayerWAVE* p = wave(wavFile(kMono44, pcm));
    ASSERT_TRUE(p->copiesPerPrefetch());
    p->realize();
    EXPECT_EQ(p->getState(), P::REALIZED);
    EXPECT_EQ(p->waveHeader().data, nullptr) << "realize builds no header";
    ASSERT_NE(p->keptPcm(), nullptr);

    p->setLoopCount(3); // after realize, still taken by the next prefetch
    p->start();
    // The one buffer both begins and ends the loop, so its header carries both flags, together 12.
    EXPECT_EQ(p->waveHeader().flags & (host::kWaveHeaderBeginLoop | host::kWaveHeaderEndLoop), 12u);
    EXPECT_EQ(p->waveHeader().loops, 3u);
    // Prefetch uses up the count: it falls back to 1, so the second play below has to set its own.
    EXPECT_EQ(p->loopCount(), 1);
    // The device plays a copy, so freeing it in deallocate leaves the kept PCM for the next
    // prefetch.
    EXPECT_NE(p->waveHeader().data, p->keptPcm());
    pump(300);
    EXPECT_EQ(p->getState(), P::PREFETCHED);

    p->deallocate();
    EXPECT_EQ(p->getState(), P::REALIZED);
    EXPECT_EQ(p->waveHeader().data, nullptr) << "deallocate frees the copy";
    p->setLoopCount(2);
    p->start();
    EXPECT_EQ(p->waveHeader().loops, 2u);
    pump(200);
    p->close();
    EXPECT_EQ(p->keptPcm(), nullptr) << "close frees the PCM";
    Bytes expected = repeated(pcm, 3);
    const Bytes twice = repeated(pcm, 2);
    expected.insert(expected.end(), twice.begin(), twice.end());
    // Both plays are in the first capture, so the handle stays open across deallocate: 300 frames
    // and then 200.
    EXPECT_EQ(takeCaptures()[0].pcm, expected);
}

TEST_F(SoundPlayerQvgaTest, PrefetchTakesItsLevelFromTheProcessGain) {
    SoundPlayerWAVE* p = wave(wavFile(kMono44, tone16(100, 1)));
    // The two words differ so that the source shows: the low word gives 32768 x 100 / 65535 = 50,
    // the high one would give 100.
    host::setProcessGain(0x8000 | 0xFFFFu << 16);
    p->prefetch();
    EXPECT_EQ(p->getLevel(), 0x8000 * 100 / 65535);
}

// A WAVE file without PCM: kelvra_vga's player says why it stays unrealized, kelvra_qvga's is silent.
TEST_F(SoundPlayerQvgaTest, AFailedReadLeavesItUnrealizedSilentlyInThisProgramOnly) {
    const Bytes empty = wavFile(kMono44, {});
    for (const Variant* variant : {&vgaVariant(), &qvgaVariant()}) {
        // Chosen before the player is made, so a pass runs under one variant throughout.
        selectVariant(*variant);
        SoundPlayerWAVE* p = wave(empty);
        ::testing::internal::CaptureStdout();
        p->realize();
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(p->getState(), P::UNREALIZED) << variant->program;
        // Both sides are true only for kelvra_qvga, so this one line asks for silence there and
        // for output under the other variant.
        EXPECT_EQ(out.empty(), variant == &qvgaVariant()) << variant->program << ": " << out;
    }
}

} // namespace
} // namespace kelvra::test
