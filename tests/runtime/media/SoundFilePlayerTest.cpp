/*
 * Runs players that write their sound data to a file and have worker threads play it through a
 * shell, here a fake one that holds each play until it is released or cancelled. A test makes a
 * player through the fixture, drives it, releases plays, and waits for a play count or for the
 * workers to end before it checks states, counts and files. The fake shell, the process gain, the
 * file fault hook and the live player count are shared by the whole process. The fixture therefore
 * sets or records them before each test, and afterwards closes the players, waits for the workers
 * and restores what was changed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "host/Files.h"
#include "host/Gain.h"
#include "runtime/lang/String.h"
#include "runtime/media/PlayerFactory.h"
#include "runtime/media/SoundFilePlayer.h"
#include "runtime/media/SoundPlayerOGG.h"
#include "runtime/media/SoundPlayerWAVE.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/ObjectManager.h"
#include "runtime/vm/VmContext.h"
#include "tests/runtime/media/FakeShellSound.h"
#include "tests/runtime/media/SoundFixtures.h"
#include "tests/runtime/support/RuntimeFixture.h"

namespace kelvra::test {
namespace {

using P = javax_microedition_media_Player;

// Polls the running worker count and gives up after five seconds, so a stuck worker fails the test
// instead of hanging it. The steady clock keeps that limit right when the system time is changed.
bool waitForWorkers() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (runningSoundFileWorkers() != 0) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Cuts each character to a char, so only ASCII text compares as expected. A null string becomes
// <null>, so a failed comparison shows it instead of crashing.
std::string text(String* s) {
    if (!s) return "<null>";
    std::string out;
    for (int32_t i = 0; i < s->length(); ++i)
        out += static_cast<char>(s->chars()[i]);
    return out;
}

std::string diskFile(const std::string& devicePath) {
    return host::diskPathOf(devicePath).value_or("");
}

// kelvra_qvga's class table, the fake shell for every new player, and an object manager so a
// collection can free players. Each test ends with its workers ended and its players closed.
class SoundFilePlayerTest : public RuntimeFixture {
  public:
    void SetUp() override {
        RuntimeFixture::SetUp();
        selectVariant(qvgaVariant());
        m_manager = std::make_unique<ObjectManager>();
        setSoundFileShell(&shell);
        m_livePlayers = liveSoundFilePlayers();
        m_savedGain = host::processGain();
    }
    // The order matters. Closing makes the workers stop, and the wait keeps them from using the
    // fake shell once it is unset. The live count is compared before the collection, so it must
    // already have dropped at close. Close has to stand a second call here, since several tests
    // close their player themselves.
    void TearDown() override {
        for (SoundFilePlayer* p : m_players)
            p->close();
        EXPECT_TRUE(waitForWorkers());
        EXPECT_EQ(liveSoundFilePlayers(), m_livePlayers);
        m_manager->gc(gcflags::kFreeAll);
        m_manager.reset();
        setSoundFileShell(nullptr);
        host::setFileFaultInjector(nullptr);
        host::setProcessGain(m_savedGain);
        RuntimeFixture::TearDown();
    }

    // Remembers the player for TearDown, which closes it through the raw pointer. A player made
    // here must therefore not be collected during the test; a test that collects calls create
    // directly.
    SoundFilePlayer* player(const std::string& data = "MThd-song", const char* type = "audio/midi") {
        SoundFilePlayer* p = SoundFilePlayer::create(reinterpret_cast<const uint8_t*>(data.data()),
                                                     int32_t(data.size()), type);
        if (p) m_players.push_back(p);
        return p;
    }

    // A play counts from its beginning, so waiting for 1 returns while the shell still holds the
    // first play. The comparison is >= because a worker may already have gone on.
    bool waitPlays(size_t n) {
        return shell.waitUntil([n](const FakeShellSound& s) { return s.plays() >= n; });
    }
    size_t plays() {
        return shell.read([](const FakeShellSound& s) { return s.plays(); });
    }

    FakeShellSound shell;
    std::unique_ptr<ObjectManager> m_manager;

  private:
    std::vector<SoundFilePlayer*> m_players;
    int32_t m_livePlayers = 0;
    uint32_t m_savedGain = 0;
};

TEST_F(SoundFilePlayerTest, TheFactoryChoosesByTypeAloneOrElseByTheFirstBytes) {
    const Bytes wav = wavFile({1, 16, 22050}, tone16(100, 1));
    const std::string ogg = "OggS-not-decoded-before-realize";
    const std::string midi = "MThd\0\0\0\6";
    const std::string other = "ID3-anything";
    enum class Kind { None, Wave, Ogg, File };
    struct Case {
        const char* what;
        const char* type; // null: no type
        std::string data;
        Kind kind;
        const char* contentType;
        const char* extension;
    };
    const std::string wavText(wav.begin(), wav.end());
    // The typed rows pair a type with bytes of another kind, so a factory that looked at the bytes
    // would be caught: audio/Mpeg over MThd data has to give mp3, not mid. The last two rows
    // separate short data from none: two bytes still make a file player, zero bytes make no
    // player.
    const Case cases[] = {
        {"x-wav", "audio/x-wav", other, Kind::Wave, nullptr, nullptr},
        {"ogg in capitals", "AUDIO/OGG", other, Kind::Ogg, nullptr, nullptr},
        {"midi in capitals", "AUDIO/MIDI", other, Kind::File, "audio/midi", "mid"},
        {"mpeg", "audio/Mpeg", midi, Kind::File, "audio/mpeg", "mp3"},
        {"amr", "audio/amr", midi, Kind::None, nullptr, nullptr},
        {"sniffed RIFF", nullptr, wavText, Kind::Wave, nullptr, nullptr},
        {"sniffed OggS", nullptr, ogg, Kind::Ogg, nullptr, nullptr},
        {"sniffed MThd", nullptr, midi, Kind::File, "audio/midi", "mid"},
        {"unknown data", nullptr, other, Kind::File, "audio/mpeg", "mp3"},
        {"two bytes", nullptr, "ab", Kind::File, "audio/mpeg", "mp3"},
        {"empty stream", nullptr, "", Kind::None, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        String* type = c.type ? String::initFromCString(c.type) : nullptr;
        Object* made = createPlayerForTypeQvga(reinterpret_cast<const uint8_t*>(c.data.data()),
                                               int32_t(c.data.size()), type);
        auto* file = dynamic_cast<SoundFilePlayer*>(made);
        switch (c.kind) {
        case Kind::None:
            EXPECT_EQ(made, nullptr) << c.what;
            break;
        case Kind::Wave:
            // An OGG player is also a WAVE player by inheritance, so the first cast alone would
            // accept both kinds.
            EXPECT_TRUE(dynamic_cast<SoundPlayerWAVE*>(made) && !dynamic_cast<SoundPlayerOGG*>(made))
                << c.what;
            break;
        case Kind::Ogg:
            EXPECT_NE(dynamic_cast<SoundPlayerOGG*>(made), nullptr) << c.what;
            break;
        case Kind::File:
            ASSERT_NE(file, nullptr) << c.what;
            EXPECT_EQ(text(file->getContentType()), c.contentType) << c.what;
            EXPECT_EQ(std::string(file->extension()), c.extension) << c.what;
            EXPECT_TRUE(std::string(file->devicePath()).ends_with(std::string(".") + c.extension)) << c.what;
            break;
        }
        // These players did not come through player(), so TearDown will not close them and its
        // live count would be off.
        if (P* p = asPlayer(made)) p->close();
    }
    EXPECT_EQ(createPlayerForTypeQvga(nullptr, 10, nullptr), nullptr);
    // The program's own factory is the one Manager.createPlayer finds.
    EXPECT_EQ(playerFactory(), &createPlayerForTypeQvga);
}

TEST_F(SoundFilePlayerTest, AnswersItsInterfacesByTheProgramsClassIds) {
    SoundFilePlayer* p = player();
    ASSERT_EQ(classTable().idOf(Cls::javax_microedition_media_Player), 89);
    EXPECT_EQ(p->classId(), 89);
    // An interface is answered by the address of its own base part, which may differ from p, so
    // the expected value is cast before it is compared. Ids 86 and 89 share one answer.
    EXPECT_EQ(p->getInterface(86), static_cast<P*>(p));
    EXPECT_EQ(p->getInterface(89), static_cast<P*>(p));
    EXPECT_EQ(p->getInterface(94), static_cast<javax_microedition_media_control_VolumeControl*>(p));
    EXPECT_EQ(p->getInterface(90), nullptr);
    EXPECT_EQ(p->getControl(String::initFromCString("volumecontrol")), p);
    EXPECT_EQ(p->getControl(String::initFromCString("TempoControl")), nullptr);
}

// The extension follows the content type's subtype.
TEST_F(SoundFilePlayerTest, NamesItsFileByTheSubtype) {
    // These players bypass the factory, so audio/amr, which the factory refuses, gets one too,
    // with NULL as its extension. A type without a slash counts as its own subtype: midi gives
    // mid.
    const std::pair<const char*, const char*> cases[] = {{"audio/x-wav", "wav"}, {"audio/MIDI", "mid"},
                                                         {"audio/x-ogg", "ogg"}, {"audio/mpeg", "mp3"},
                                                         {"audio/amr", "NULL"},  {"midi", "mid"}};
    for (const auto& [type, extension] : cases) {
        SoundFilePlayer* p = player("data", type);
        EXPECT_STREQ(p->extension(), extension) << type;
        EXPECT_TRUE(std::string(p->devicePath()).starts_with("\\temp\\sound")) << type;
    }
}

TEST_F(SoundFilePlayerTest, FollowsTheLifecycleCases) {
    struct Case {
        const char* what;
        // A captureless lambda cannot reach the fixture, so it gets it as a parameter. An ASSERT
        // inside leaves only the lambda, and the loop below still closes the player.
        std::function<void(SoundFilePlayerTest&, SoundFilePlayer*)> run;
    };
    const Case cases[] = {
        {"loop 3 plays three times at once and reads PREFETCHED until start",
         [](SoundFilePlayerTest& t, SoundFilePlayer* p) {
             // A count of 3 starts a worker by itself. The state stays PREFETCHED while it plays,
             // until start is called as well.
             p->setLoopCount(3);
             ASSERT_TRUE(t.waitPlays(1));
             EXPECT_EQ(p->getState(), P::PREFETCHED);
             p->start(); // finds the worker: no second one
             EXPECT_EQ(p->getState(), P::STARTED);
             t.shell.release(3);
             ASSERT_TRUE(waitForWorkers());
             EXPECT_EQ(t.plays(), 3u);
             EXPECT_EQ(t.shell.read([](const FakeShellSound& s) { return s.maxPlaying(); }), 1);
             EXPECT_EQ(p->getState(), P::PREFETCHED);
         }},
        {"loop -1 plays until stopped",
         [](SoundFilePlayerTest& t, SoundFilePlayer* p) {
             p->setLoopCount(-1);
             // Twenty releases end plays 1 to 20 and the shell holds the 21st, so the count is
             // exact when stop cancels it.
             t.shell.release(20);
             ASSERT_TRUE(t.waitPlays(21));
             p->stop();
             ASSERT_TRUE(waitForWorkers());
             EXPECT_EQ(t.plays(), 21u);
             EXPECT_EQ(p->getState(), P::PREFETCHED);
         }},
        {"loop 0 and 1 change nothing",
         [](SoundFilePlayerTest& t, SoundFilePlayer* p) {
             p->setLoopCount(0);
             p->setLoopCount(1);
             EXPECT_EQ(p->getState(), P::UNREALIZED);
             EXPECT_EQ(t.shell.read([](const FakeShellSound& s) { return s.opens(); }), 0u);
             EXPECT_EQ(runningSoundFileWorkers(), 0);
         }},
        {"a muted start does nothing",
         [](SoundFilePlayerTest& t, SoundFilePlayer* p) {
             p->setMute(1);
             p->start();
             EXPECT_EQ(p->getState(), P::UNREALIZED);
             p->prefetch();
             p->start();
             EXPECT_EQ(p->getState(), P::PREFETCHED);
             EXPECT_EQ(t.plays(), 0u);
         }},
        {"level 150 sets full gain on both channels and answers the old level",
         [](SoundFilePlayerTest&, SoundFilePlayer* p) {
             // Both channel words hold 0x8000, and 32768 x 100 / 65535 gives an old level of 50.
             // The 150 is held to 100 and the -5 to 0.
             host::setProcessGain(0x00008000 | 0x00008000u << 16);
             p->realize();
             EXPECT_EQ(p->setLevel(150), 0x8000 * 100 / 65535);
             EXPECT_EQ(host::processGain(), 0xFFFFFFFFu);
             EXPECT_EQ(p->setLevel(-5), 100);
             EXPECT_EQ(host::processGain(), 0u);
             // 50 x 65535 / 100 is 32767.5 and is cut to 32767, so the level does not survive the
             // round trip and reads one lower.
             p->setLevel(50);
             EXPECT_EQ(host::processGain(), 32767u | 32767u << 16);
             EXPECT_EQ(p->getLevel(), 49); // 32767 x 100 / 65535
         }},
        {"level and mute read 0 before realize",
         [](SoundFilePlayerTest&, SoundFilePlayer* p) {
             host::setProcessGain(0xFFFFFFFF);
             // The flag is kept although isMuted hides it until realize, so the player reads as
             // muted afterwards without another setMute.
             p->setMute(1);
             EXPECT_EQ(p->getLevel(), 0);
             EXPECT_EQ(p->isMuted(), 0);
             p->realize();
             EXPECT_EQ(p->getLevel(), 100);
             EXPECT_EQ(p->isMuted(), 1);
         }},
        {"after the last play a start plays again",
         [](SoundFilePlayerTest& t, SoundFilePlayer* p) {
             p->start();
             EXPECT_EQ(p->getState(), P::STARTED);
             t.shell.release();
             ASSERT_TRUE(waitForWorkers());
             EXPECT_EQ(p->getState(), P::PREFETCHED);
             // The first worker has ended, so this start needs a new one. Its play is held by the
             // shell, which keeps STARTED stable for the check.
             p->start();
             ASSERT_TRUE(t.waitPlays(2));
             EXPECT_EQ(p->getState(), P::STARTED);
         }},
        {"a start right after stop plays again",
         [](SoundFilePlayerTest& t, SoundFilePlayer* p) {
             p->start();
             // A stop before the first play had begun could end that worker without a play, and
             // the wait for two plays below would then fail.
             ASSERT_TRUE(t.waitPlays(1));
             p->stop();
             EXPECT_EQ(p->getState(), P::PREFETCHED);
             p->start();
             ASSERT_TRUE(t.waitPlays(2));
             EXPECT_EQ(p->getState(), P::STARTED);
             // The first worker's end does not turn the second one's STARTED back.
             ASSERT_TRUE(t.shell.waitUntil([](const FakeShellSound& s) { return s.ended() >= 1; }));
             EXPECT_EQ(p->getState(), P::STARTED);
         }},
        {"deallocate goes back to REALIZED only from PREFETCHED",
         [](SoundFilePlayerTest&, SoundFilePlayer* p) {
             p->deallocate();
             EXPECT_EQ(p->getState(), P::UNREALIZED);
             p->prefetch();
             p->deallocate();
             EXPECT_EQ(p->getState(), P::REALIZED);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shell.reset();
        SoundFilePlayer* p = player();
        c.run(*this, p);
        // Some cases leave a play held. Close cancels it, and the wait comes before the next reset
        // so that a late worker cannot add to the next case's counts.
        p->close();
        EXPECT_EQ(p->getState(), P::CLOSED);
        ASSERT_TRUE(waitForWorkers());
    }
}

// Cancel is checked before each play and handed to the play.
TEST_F(SoundFilePlayerTest, StopEndsAnEndlessLoopDuringAPlayAndBetweenPlays) {
    for (bool shellHonoursCancel : {true, false}) {
        SCOPED_TRACE(shellHonoursCancel ? "during a play" : "between plays");
        // With cancel honoured, the held play ends without a release, which shows that the cancel
        // reached into it. With cancel ignored, only the check before the next play can end the
        // loop.
        shell.setIgnoreCancel(!shellHonoursCancel);
        SoundFilePlayer* p = player();
        const size_t before = plays();
        p->setLoopCount(-1);
        ASSERT_TRUE(waitPlays(before + 1));
        // Stop has to come before the release: the other way round, the worker could begin a
        // second play before it sees the cancel.
        p->stop();
        // A shell that ignores stops finishes the play it is in; no further play starts.
        if (!shellHonoursCancel) shell.release();
        ASSERT_TRUE(waitForWorkers());
        EXPECT_EQ(plays(), before + 1);
        EXPECT_EQ(p->getState(), P::PREFETCHED);
        p->close();
    }
}

TEST_F(SoundFilePlayerTest, EveryLivePlayerHasAFileOfItsOwnWithItsBytesAndMode0600) {
    SoundFilePlayer* a = player("first file", "audio/midi");
    SoundFilePlayer* b = player("second file", "audio/midi");
    a->close();
    // With a live count for the number, c would take b's name.
    SoundFilePlayer* c = player("third file", "audio/midi");
    // Copied now, because close clears the device path and the deleted file is looked up by it
    // later.
    const std::string bPath = b->devicePath();
    const std::string cPath = c->devicePath();
    ASSERT_FALSE(bPath.empty());
    EXPECT_NE(bPath, cPath);
    for (const auto& [path, bytes] : {std::pair{bPath, "second file"}, std::pair{cPath, "third file"}}) {
        struct stat info {};
        ASSERT_EQ(::stat(diskFile(path).c_str(), &info), 0) << path;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << path;
        std::ifstream in(diskFile(path), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes) << path;
    }
    b->close();
    EXPECT_FALSE(std::filesystem::exists(diskFile(bPath)));
    EXPECT_TRUE(std::filesystem::exists(diskFile(cPath)));
    EXPECT_STREQ(b->devicePath(), "");
}

TEST_F(SoundFilePlayerTest, WithoutAFileNothingIsWrittenAndStartDoesNothing) {
    host::setFileFaultInjector([](host::FileOp op) { return op == host::FileOp::OpenForWriting; });
    testing::internal::CaptureStdout();
    SoundFilePlayer* p = player();
    const int32_t code = p->prefetchCode();
    p->start();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(code, 0);
    EXPECT_STREQ(p->devicePath(), "");
    EXPECT_EQ(p->getState(), P::REALIZED);
    EXPECT_EQ(runningSoundFileWorkers(), 0);
    EXPECT_EQ(plays(), 0u);
    size_t lines = 0;
    // The captured text spans creating, prefetching and starting without a file, yet it may name
    // the class just once.
    for (size_t at = out.find("SoundFilePlayer"); at != std::string::npos;
         at = out.find("SoundFilePlayer", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << out;
}

TEST_F(SoundFilePlayerTest, AFailedShellOpenLeavesTheStateAndStartDoesNothing) {
    shell.setOpenResult(263);
    SoundFilePlayer* p = player();
    // The shell's own result comes back unchanged. Realize has succeeded by then, so the player
    // stops at REALIZED, not at UNREALIZED.
    EXPECT_EQ(p->prefetchCode(), 263);
    EXPECT_EQ(p->getState(), P::REALIZED);
    p->start();
    EXPECT_EQ(p->getState(), P::REALIZED);
    EXPECT_EQ(runningSoundFileWorkers(), 0);
}

// Playing players closed by hand and by the collector, round after round: under the sanitizers no
// worker touches a freed player, and each player's count and file are released once.
TEST_F(SoundFilePlayerTest, CloseAndCollectionReleaseOnceWhateverTheWorkersDo) {
    const int32_t live = liveSoundFilePlayers();
    for (int round = 0; round < 1000; ++round) {
        // Made without player(), because the collection frees both and TearDown would otherwise
        // close dangling pointers.
        auto* kept = SoundFilePlayer::create(reinterpret_cast<const uint8_t*>("MThd"), 4, "audio/midi");
        auto* dropped = SoundFilePlayer::create(reinterpret_cast<const uint8_t*>("MThd"), 4, "audio/midi");
        ASSERT_TRUE(kept && dropped);
        kept->setLoopCount(-1);
        dropped->start();
        if (round % 2) shell.release();
        // Two workers can exist for one player here: the stopped one may still be ending when
        // start brings in the next.
        kept->stop();
        kept->start();
        kept->close();
        kept->close();
        // Nothing refers to either: the collection closes the playing one and frees both.
        m_manager->gc(gcflags::kFreeAll);
        // Checked without waiting for the workers, so the count has to drop at close, not when a
        // worker ends.
        EXPECT_EQ(liveSoundFilePlayers(), live);
    }
    ASSERT_TRUE(waitForWorkers());
    EXPECT_EQ(liveSoundFilePlayers(), live);
    size_t left = 0;
    for (const auto& entry : std::filesystem::directory_iterator(host::privateFolder() + "/temp"))
        left += entry.path().filename().string().starts_with("sound");
    EXPECT_EQ(left, 0u);
}

} // namespace
} // namespace kelvra::test
