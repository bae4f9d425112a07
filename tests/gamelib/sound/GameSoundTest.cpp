/*
 * Checks the game sound manager where it keeps one ready Player per sound id, and the start-up
 * that loads those Players from the sound pack. The first group of tests puts scripted Players
 * straight into the manager's array and follows what it asks of them through the shared call log.
 * The second group starts with nothing loaded and runs SoundSystemInit on a served pack. In both,
 * a play request passes the enabled, id and blocking checks before any Player is touched. The
 * manager's state is global, so loops reset whatever an earlier case could leave behind.
 */
#include "gamelib/sound/GameSound.h"

#include "runtime/media/SoundPlayerWAVE.h"
#include "tests/gamelib/sound/SoundFixture.h"

namespace kelvra::test {
namespace {

// Sound ids the tests load: two ordinary ones, the confirm sound, two of the priority list and the
// menu music.
constexpr int32_t kLoaded[] = {3, 4, 6, 10, 11, 12, 25};

// Holds a prefetched scripted Player for each id in kLoaded and null for the rest. Only 10 and 11
// are on the priority list here, so 12 behaves as an ordinary sound.
class GameSoundTest : public SoundFixture {
  protected:
    void SetUp() override {
        SoundFixture::SetUp();
        GameSoundStatics& s = gameSound();
        s.gameSoundEnabled = true;
        s.gameSounds = newObjectArray(nullptr, kGameSoundCount);
        for (int32_t id : kLoaded) {
            // Tagging the Player with its sound id lets callsOf(id) pick out that sound's entries
            // from the log.
            auto* p = newObject<ScriptedPlayer>(id);
            p->state = MediaPlayer::PREFETCHED;
            (*s.gameSounds)[id] = p;
        }
        s.prioritySoundList = newIntArray(2);
        (*s.prioritySoundList)[0] = 10;
        (*s.prioritySoundList)[1] = 11;
    }
    // Valid for loaded ids only; for others the slot is null and started would read through it.
    static ScriptedPlayer* sound(int32_t id) { return scripted((*gameSound().gameSounds)[id]); }
    static bool started(int32_t id) { return sound(id)->state == MediaPlayer::STARTED; }
};

TEST_F(GameSoundTest, PlayingASoundStopsTheOthersAndRestartsTheSameOne) {
    GameSoundPlay(3);
    EXPECT_TRUE(GameSoundIsPlaying(3));
    GameSoundPlay(4);
    EXPECT_FALSE(started(3));
    EXPECT_TRUE(GameSoundIsPlaying(4));
    EXPECT_EQ(gameSound().gameSoundCurrent, 4);

    g_calls.clear();
    GameSoundPlay(4);
    // Playing the current sound again stops it first, so it starts over instead of simply running
    // on.
    EXPECT_EQ(callsOf(4), (std::vector<std::string>{"stop", "start"}));
}

TEST_F(GameSoundTest, PrioritySoundsAndTheMenuMusicBlockRequests) {
    struct Case {
        int32_t playing, request;
        bool requestStarts;
    };
    // Sound 25 refuses everything, itself included. A priority sound gives way to 6 but not to
    // another priority sound or to itself, while an ordinary sound yields to anything asked here.
    const Case cases[] = {
        {25, 3, false},  {25, 6, false},  {25, 25, false}, {10, 6, true}, {10, 3, false},
        {10, 11, false}, {10, 10, false}, {6, 6, true},    {3, 10, true},
    };
    for (const Case& c : cases) {
        // Ends the previous case's sound first; otherwise a blocking one would refuse this case's
        // opening play.
        GameSoundStopAll();
        GameSoundPlay(c.playing);
        ASSERT_TRUE(GameSoundIsPlaying(c.playing));
        g_calls.clear();
        GameSoundPlay(c.request);
        const std::string what = std::to_string(c.request) + " over " + std::to_string(c.playing);
        if (c.requestStarts) {
            EXPECT_EQ(gameSound().gameSoundCurrent, c.request) << what;
            // Only the last call is compared, because 6 over 6 logs a stop before its start.
            EXPECT_EQ(callsOf(c.request).back(), "start") << what;
        } else {
            // A refused request makes no call at all, so the running sound is not even briefly
            // stopped.
            EXPECT_TRUE(g_calls.empty()) << what;
            EXPECT_TRUE(GameSoundIsPlaying(c.playing)) << what;
        }
    }
}

// A sound counts as playing only if it is the current id and its Player is started. Sound 4 fails
// the first condition; after GameSoundStopAll no id is current, so sound 3 does not count either,
// although its Player still reports started.
TEST_F(GameSoundTest, OnlyTheCurrentSoundCountsAsPlayingAndStopAllEndsThatAtOnce) {
    GameSoundPlay(3);
    sound(4)->state = MediaPlayer::STARTED; // started behind the manager's back
    EXPECT_FALSE(GameSoundIsPlaying(4));
    EXPECT_TRUE(GameSoundIsAnyPlaying());

    GameSoundStopAll();
    sound(3)->state = MediaPlayer::STARTED; // the device has not stopped yet
    for (int32_t id : kLoaded)
        EXPECT_FALSE(GameSoundIsPlaying(id)) << id;
    EXPECT_EQ(GameSoundCurrentId(), -1);
}

TEST_F(GameSoundTest, UnloadedOrOutOfRangeIdsAndDisabledSoundDoNothing) {
    // Mixes a negative id, ids whose slot is empty and ids that are far too large; none may reach
    // a Player.
    for (int32_t id : {-1, 0, 7, 39, 40, 1000}) {
        GameSoundPlay(id);
        GameSoundPlayGuarded(0, id, 0, 5);
        EXPECT_FALSE(GameSoundIsPlaying(id));
    }
    EXPECT_TRUE(g_calls.empty());

    GameSoundPlay(3);
    // Switching sound off changes only what the manager reports: no current id and nothing
    // playing. The Player itself runs on, and GameSoundStopAllIfEnabled leaves it alone because
    // sound is now off.
    GameSoundSetEnabled(0);
    EXPECT_FALSE(GameSoundIsPlaying(3));
    EXPECT_FALSE(GameSoundIsAnyPlaying());
    EXPECT_EQ(GameSoundCurrentId(), -1);
    g_calls.clear();
    GameSoundPlay(4);
    GameSoundStopAllIfEnabled();
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(started(3)) << "switching sound off does not stop it by itself";

    gameSound().gameSoundMuted = true;
    GameSoundStopAllUnlessMuted();
    EXPECT_TRUE(started(3));
}

TEST_F(GameSoundTest, PauseRemembersThePlayingSoundOnlyInResumableStates) {
    struct Case {
        int32_t gameState;
        bool remembered;
    };
    for (const Case& c : {Case{19, true}, Case{21, true}, Case{6, true}, Case{3, true}, Case{8, false}}) {
        // The remembered sound and the paused flag outlast a case. Left alone, an id kept from
        // state 3 would make state 8 look remembered too.
        gameSound().gameSoundResumePending = false;
        gameSound().gameSoundResumeId = -1;
        zrlib().paused = 0;
        GameSoundPlay(12);
        cGamePause(c.gameState);
        EXPECT_EQ(gameSound().gameSoundResumePending, c.remembered) << c.gameState;
        EXPECT_EQ(gameSound().gameSoundResumeId, c.remembered ? 12 : -1) << c.gameState;
        // The sound is stopped in state 8 as well; the state decides only whether it is remembered
        // for later.
        EXPECT_FALSE(started(12)) << c.gameState;
        EXPECT_EQ(zrlib().paused.load(), 1);
    }
}

TEST_F(GameSoundTest, PauseStopsTheSoundChannelsOnlyWhenTheLibraryWasNotPaused) {
    SoundChannelsInit(4);
    (*soundChannels().soundData)[1] = toByteArray({1});
    // SoundQueue only files the request; the channel starts when SoundQueueProcess works through
    // the queue, so both calls are needed.
    auto playOnChannel = [] {
        SoundQueue(0, kSoundPlay, 1, 5, 100, 1);
        SoundQueueProcess();
    };
    playOnChannel();
    zrlib().paused = 1;
    // With the library already paused, the channel keeps playing. The second half then uses that
    // same running channel and resets the flag before pausing again.
    cGamePause(19);
    EXPECT_TRUE(soundChannelIsPlaying(0));

    zrlib().paused = 0;
    cGamePause(19);
    EXPECT_FALSE(soundChannelIsPlaying(0));
}

// ---- Sound start-up ----

// The content type the loader hands the factory for entry 0 of the open pack.
std::string contentTypeOfEntry0() {
    // Static because a lambda without captures can still write to it. It is cleared on every call,
    // so a factory that was not reached shows up as an empty string and not as the previous type.
    static std::string seen;
    seen.clear();
    setPlayerFactory([](const uint8_t*, int32_t, String* type) -> Object* {
        seen = toCText(type);
        return nullptr;
    });
    SoundEntryLoad(0);
    return seen;
}

TEST_F(GameSoundTest, TheSoundBankTypesEntriesByTheirFirstBytes) {
    struct Case {
        Bytes entry;
        std::string type;
    };
    const Case cases[] = {
        {{'M', 'T', 'h', 'd', 0}, "audio/midi"}, {{'R', 'I', 'F', 'F', 0}, "audio/x-wav"},
        {{'O', 'g', 'g', 'S', 0}, "audio/ogg"},  {{'O', 'g', 'g', 'X', 0}, "audio/midi"},
        {{'R', 'I', 'F'}, "audio/midi"},
    };
    for (const Case& c : cases) {
        // Forgets the previous case's pack and the library's open-pack state; otherwise the new
        // entry might not be the one that is read.
        g_soundFiles().clear();
        clearPackStatics();
        setPackStreamOpener(openSoundFile);
        servePack("/sounds", {{0, c.entry}});
        PackOpen(StringLiteralPool(98));
        gameSound().gameSounds = newObjectArray(nullptr, kGameSoundCount);
        EXPECT_EQ(contentTypeOfEntry0(), c.type);
        EXPECT_EQ((*gameSound().gameSounds)[0], nullptr) << "a null player is stored as null";
    }
}

// Adds nothing to the base fixture on purpose: no Players are put in place, so the tests see only
// what SoundSystemInit loads.
class SoundStartUpTest : public SoundFixture {};

TEST_F(SoundStartUpTest, StartUpLoadsSoundsSixAndTwentyFiveOnceAndTheyPlay) {
    setPlayerFactory(nullptr);
    const Bytes pcm6 = tone16(500, 1);
    const Bytes wav6 = wavFile({1, 16, 22050}, pcm6);
    // Without a sample Ogg file a WAV tone takes its place, so the test does not depend on the
    // sample being there.
    const Bytes music = sampleOgg() ? *sampleOgg() : wavFile({1, 16, 22050}, tone16(300, 1, 220));
    std::map<int, Bytes> entries;
    // Fills ids 0 to 29 with valid sounds, so the empty slots found later show that only 6 and 25
    // are chosen, not that data was lacking.
    for (int n = 0; n < 30; ++n)
        entries[n] = wavFile({1, 8, 11025}, Bytes(64, uint8_t(n)));
    entries[6] = wav6;
    entries[25] = music;
    servePack("/sounds", entries);
    g_soundFiles()["/bytestrings"] =
        tools::encodeByteStringTable({{'a', 'u', 'd', 'i', 'o', '/', 'o', 'g', 'g'}});

    SoundSystemInit();
    EXPECT_EQ(pendingException(), nullptr);
    ASSERT_NE(packStatics().byteStringTable, nullptr);
    EXPECT_TRUE(soundChannels().soundEnabled);
    EXPECT_EQ(soundChannels().soundCount, 40);
    EXPECT_EQ(soundChannels().soundMasterVolume, 100);
    ObjectArray* sounds = gameSound().gameSounds;
    ASSERT_NE(sounds, nullptr);
    for (int32_t id = 0; id < kGameSoundCount; ++id) {
        MediaPlayer* p = asPlayer((*sounds)[id]);
        if (id == 6 || id == 25) {
            ASSERT_NE(p, nullptr) << id;
            EXPECT_EQ(p->getState(), MediaPlayer::PREFETCHED) << id;
        } else {
            EXPECT_EQ(p, nullptr) << id;
        }
    }
    Object* six = (*sounds)[6];
    // A second load must keep both the array and the Player; the checks compare pointers, so a
    // rebuilt but equal Player would fail.
    SoundBankLoad();
    EXPECT_EQ(gameSound().gameSounds, sounds);
    EXPECT_EQ((*sounds)[6], six);

    // The flag checked after start-up belongs to the sound channels; game sounds have a switch of
    // their own.
    GameSoundSetEnabled(1);
    GameSoundPlay(3);
    EXPECT_EQ(GameSoundCurrentId(), -1) << "id 3 is not loaded";
    GameSoundPlay(6);
    EXPECT_TRUE(GameSoundIsPlaying(6));
    pump(2000);
    EXPECT_FALSE(GameSoundIsPlaying(6)) << "an ended sound stops counting without a call";
    GameSoundStopAll();
    // Closes the Players before the captures are collected, then looks for one whose samples equal
    // the tone byte for byte, without the WAV header.
    closeAll(sounds);
    bool heard = false;
    for (const auto& capture : takeCaptures())
        heard = heard || capture.pcm == pcm6;
    EXPECT_TRUE(heard);
}

// No pack is served here. The array is still created, so later plays find empty slots instead of a
// null array.
TEST_F(SoundStartUpTest, AMissingSoundPackLeavesEveryIdUnloadedWithoutAnException) {
    SoundSystemInit();
    EXPECT_EQ(pendingException(), nullptr);
    ASSERT_NE(gameSound().gameSounds, nullptr);
    for (int32_t id = 0; id < kGameSoundCount; ++id)
        EXPECT_EQ((*gameSound().gameSounds)[id], nullptr);
    EXPECT_TRUE(soundChannels().soundEnabled);
}

TEST_F(SoundStartUpTest, AnExceptionWhileLoadingEndsTheBankQuietlyAndKeepsWhatWasLoaded) {
    servePack("/sounds", {{6, {6}}, {25, {25}}});
    // Makes sound 6 fail while it is being prefetched. Its Player is already stored by then and
    // stays in the array, the walk ends before 25, and start-up still goes on to enable the sound
    // channels.
    g_throwOn = "6:prefetch";
    SoundSystemInit();
    EXPECT_EQ(pendingException(), nullptr);
    EXPECT_NE((*gameSound().gameSounds)[6], nullptr);
    EXPECT_EQ((*gameSound().gameSounds)[25], nullptr);
    EXPECT_TRUE(soundChannels().soundEnabled);
}

} // namespace
} // namespace kelvra::test
