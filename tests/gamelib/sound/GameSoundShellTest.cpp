// kelvra_qvga's game sounds through its own player factory and the host's shell sound calls: the MIDI
// title music of its data set reaches the wave device until the game stops it, and the MP3 jingle
// plays after it.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "gamelib/sound/GameSound.h"
#include "host/ShellSound.h"
#include "host/SoundDecode.h"
#include "runtime/media/SoundFilePlayer.h"
#include "runtime/platform/Variant.h"
#include "tests/gamelib/sound/SoundFixture.h"
#include "tests/runtime/support/SampleStringPool.h"
#include "tools/lib/SoundPackWriter.h"

namespace kelvra::test {
namespace {

// The sounds of kelvra_qvga's data set, from the repository's sources.
std::map<int, Bytes> qvgaSounds() {
    const std::filesystem::path source = std::filesystem::path(KELVRA_SOURCE_DIR) / "data/sounds/sounds.json";
    std::ifstream in(source);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    const auto json = nlohmann::json::parse(text, nullptr, true, /*ignore_comments=*/true);
    std::map<int, Bytes> sounds;
    for (const tools::SoundSource& sound :
         tools::parseSoundPack(json, source.parent_path(), source.string(), "kelvra_qvga"))
        if (sound.id == 24 || sound.id == 25) sounds[sound.id] = tools::fileOf(sound);
    return sounds;
}

bool silent(const Bytes& pcm) {
    for (uint8_t b : pcm)
        if (b) return false;
    return true;
}

class GameSoundShellTest : public SoundFixture {
  protected:
    void SetUp() override {
        SoundFixture::SetUp();
        selectVariant(qvgaVariant());
        installSampleStringPool();
        setPlayerFactory(nullptr); // the program's own
        setSoundFileShell(nullptr);
        gameSound().gameSoundEnabled = true;
        gameSound().gameSoundData = newObjectArray(nullptr, kGameSoundCount);
    }
    void TearDown() override {
        if (MediaPlayer* p = asPlayer(gameSound().gameSoundPlayer)) p->close();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (runningSoundFileWorkers() != 0 && std::chrono::steady_clock::now() < until)
            pump(441);
        EXPECT_EQ(runningSoundFileWorkers(), 0);
        SoundFixture::TearDown();
    }
    // Lets the device play for about `ms` milliseconds of its time, giving the play workers the
    // processor between steps.
    static void playFor(int ms) {
        for (int step = 0; step < ms / 10; ++step) {
            pump(441);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
};

TEST_F(GameSoundShellTest, TheTitleMusicReachesTheWaveDeviceUntilStoppedAndTheJingleFollows) {
    if (host::soundFontPath().empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
    const std::map<int, Bytes> sounds = qvgaSounds();
    ASSERT_EQ(sounds.size(), 2u);
    ASSERT_EQ(std::string(sounds.at(25).begin(), sounds.at(25).begin() + 4), "MThd");
    for (const auto& [id, bytes] : sounds)
        (*gameSound().gameSoundData)[id] = toByteArray(bytes);
    const std::optional<host::DecodedSound> whole =
        host::decodeSound(sounds.at(25).data(), sounds.at(25).size(), host::kShellSoundMaxPcmBytes);
    ASSERT_TRUE(whole);

    GameSoundPlay(25);
    EXPECT_EQ(GameSoundIsPlaying(25), 1);
    // The manager leaves a replaced player to the collector, which these tests do not run.
    MediaPlayer* title = asPlayer(gameSound().gameSoundPlayer);
    ASSERT_NE(title, nullptr);
    playFor(1000);
    // While the title music plays no other sound starts; the stop every play begins with cuts it.
    GameSoundPlay(24);
    EXPECT_EQ(GameSoundCurrentId(), 25);
    GameSoundStopAll();
    EXPECT_EQ(GameSoundIsPlaying(25), 0);
    GameSoundPlay(24);
    EXPECT_EQ(GameSoundIsPlaying(24), 1);
    playFor(500);

    title->close();
    if (MediaPlayer* p = asPlayer(gameSound().gameSoundPlayer)) p->close();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (runningSoundFileWorkers() != 0 && std::chrono::steady_clock::now() < until)
        pump(441);
    ASSERT_EQ(runningSoundFileWorkers(), 0);
    const std::vector<host::WaveCapture> captures = takeCaptures();
    const host::WaveCapture* music = nullptr;
    const host::WaveCapture* jingle = nullptr;
    for (const host::WaveCapture& capture : captures) {
        if (capture.format.channels == 2 && capture.format.samplesPerSec == host::kDecodedRate)
            music = &capture;
        if (capture.format.channels == 1 && capture.format.samplesPerSec == 22050) jingle = &capture;
    }
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->closed);
    EXPECT_FALSE(silent(music->pcm));
    // Cut before its end: what was played is the song's beginning, not all of it.
    EXPECT_LT(music->pcm.size(), whole->pcm.size());
    EXPECT_TRUE(std::equal(music->pcm.begin(), music->pcm.end(), whole->pcm.begin()));
    ASSERT_NE(jingle, nullptr);
    EXPECT_FALSE(silent(jingle->pcm));
}

} // namespace
} // namespace kelvra::test
