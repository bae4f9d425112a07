// The game sound manager of the program that keeps raw sound data: one Player at a time, built on every
// play through the installed factory.
#include "gamelib/sound/GameSound.h"

#include "runtime/lang/StringCText.h"
#include "runtime/platform/Variant.h"
#include "tests/gamelib/sound/SoundFixture.h"
#include "tests/runtime/support/SampleStringPool.h"

namespace kelvra::test {
namespace {

// The factory is a plain function without state of its own, so what it sees is kept in globals
// that SetUp clears.
inline std::vector<std::string> g_types; // the content type of every Player made, in order
inline int32_t g_made = 0;

// Records the content type; the Players are tagged 1, 2, ... in the order made.
Object* recordingFactory(const uint8_t*, int32_t, String* type) {
    g_types.push_back(toCText(type));
    return newObject<ScriptedPlayer>(++g_made);
}

class GameSoundRawTest : public SoundFixture {
  protected:
    // Selects the program that keeps raw data, then fills only six slots; the others stay null and
    // stand for sounds without data. The factory never decodes the bytes, so a bare signature is
    // enough.
    void SetUp() override {
        SoundFixture::SetUp();
        selectVariant(qvgaVariant());
        installSampleStringPool();
        setPlayerFactory(recordingFactory);
        g_types.clear();
        g_made = 0;
        GameSoundStatics& s = gameSound();
        s.gameSoundEnabled = true;
        s.gameSoundData = newObjectArray(nullptr, kGameSoundCount);
        for (int32_t id : {1, 3, 4, 6, 22, 25})
            setData(id, {'M', 'T', 'h', 'd', 0});
        // Membership is what counts, so the repeated ids add nothing: the list covers 16, 17 and
        // 22. Sound 25 is not on it, although it blocks other sounds too.
        const int32_t priority[] = {16, 22, 22, 17, 17, 17, 16};
        s.prioritySoundList = newIntArray(7);
        std::copy(std::begin(priority), std::end(priority), s.prioritySoundList->data());
    }
    // Closes only the Player the manager still holds; a test that has it replaced closes the
    // earlier one itself. A pending exception is cleared before the base class tears down.
    void TearDown() override {
        if (MediaPlayer* p = asPlayer(gameSound().gameSoundPlayer)) p->close();
        clearPendingException();
        SoundFixture::TearDown();
    }
    static void setData(int32_t id, const Bytes& bytes) {
        (*gameSound().gameSoundData)[id] = toByteArray(bytes);
    }
    static ScriptedPlayer* current() { return scripted(gameSound().gameSoundPlayer); }
};

// The type comes from the data alone, with MIDI as the fallback. An MPEG frame sync needs 0xFF and
// then a byte whose top three bits are set: 0xFB & 0xE0 is 0xE0 and matches, while 0xDF & 0xE0 is
// 0xC0 and does not.
TEST_F(GameSoundRawTest, TheContentTypeFollowsTheFirstBytes) {
    const std::pair<Bytes, const char*> cases[] = {
        {{'M', 'T', 'h', 'd', 0}, "audio/midi"},
        {{'R', 'I', 'F', 'F', 0}, "audio/x-wav"},
        {{'O', 'g', 'g', 'S', 0}, "audio/ogg"},
        {{'I', 'D', '3', 4, 0}, "audio/mpeg"},
        {{'I', 'D', '3'}, "audio/mpeg"},
        {{0xFF, 0xFB, 0x90, 0}, "audio/mpeg"},
        {{0xFF, 0xE0}, "audio/mpeg"},
        {{0xFF, 0xDF, 0, 0}, "audio/midi"}, // not a frame sync
        {{'I', 'D'}, "audio/midi"},         // shorter than the signature
        {{0xFF}, "audio/midi"},
        {{'R', 'I', 'F'}, "audio/midi"},
        {{'a', 'b', 'c', 'd'}, "audio/midi"},
    };
    for (const auto& [bytes, type] : cases) {
        SCOPED_TRACE(type);
        setData(3, bytes);
        g_types.clear();
        GameSoundPlay(3);
        // Comparing the whole list also shows that one play builds exactly one Player.
        EXPECT_EQ(g_types, std::vector<std::string>{type});
        EXPECT_EQ(toCText(gameSound().gameSoundContentType), type);
    }
}

TEST_F(GameSoundRawTest, ASecondPlayStopsTheFirstAndReplacesItsPlayer) {
    GameSoundPlay(3);
    ScriptedPlayer* first = current();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GameSoundIsPlaying(3), 1);
    GameSoundPlay(4);
    // The order matters: the old Player is stopped before the new one starts, so the two never
    // sound together.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"1:start", "1:stop", "2:start"}));
    EXPECT_NE(current(), first);
    EXPECT_EQ(GameSoundIsPlaying(3), 0);
    EXPECT_EQ(GameSoundIsPlaying(4), 1);
    EXPECT_EQ(GameSoundCurrentId(), 4);
    // The manager no longer refers to this Player, so TearDown would not reach it.
    first->close();
}

TEST_F(GameSoundRawTest, PrioritySoundsBlockAllButSixAndTheMenuMusicBlocksAll) {
    struct Case {
        int32_t playing, request;
        bool requestStarts;
    };
    // Sound 22 is on the priority list and lets only 6 through, 25 lets not even 6 through, and 4
    // is an ordinary sound that gives way.
    const Case cases[] = {{22, 3, false}, {22, 6, true}, {25, 3, false}, {25, 6, false}, {4, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.playing) + " then " + std::to_string(c.request));
        GameSoundPlay(c.playing);
        ASSERT_EQ(GameSoundIsPlaying(c.playing), 1);
        ScriptedPlayer* before = current();
        GameSoundPlay(c.request);
        EXPECT_EQ(GameSoundIsPlaying(c.request) == 1, c.requestStarts);
        // A refused request must leave the same Player object in place, not merely one with the
        // same sound.
        EXPECT_EQ(current() != before, c.requestStarts);
        if (current() != before) before->close();
        // Without this stop, sound 25 would still be playing and would block the sound that the
        // next case starts with.
        GameSoundStopAll();
    }
}

TEST_F(GameSoundRawTest, MissingDataDisabledSoundAndNoPlayerDoNothing) {
    GameSoundPlay(5);  // no data
    GameSoundPlay(-1); // out of range
    GameSoundPlay(kGameSoundCount);
    GameSoundSetEnabled(0);
    GameSoundPlay(3);
    // The factory was not reached, so the id, data and enabled checks all come before a Player is
    // built.
    EXPECT_TRUE(g_types.empty());
    GameSoundSetEnabled(1);
    setPlayerFactory([](const uint8_t*, int32_t, String*) -> Object* { return nullptr; });
    GameSoundPlay(3);
    EXPECT_EQ(gameSound().gameSoundPlayer, nullptr);
    EXPECT_EQ(GameSoundIsAnyPlaying(), 0);
}

// Whether a sound is playing is read from the Player's state at the time of asking, so a sound
// that ends by itself needs no call to the manager. After the release the data array is gone, and
// the last play makes no third Player.
TEST_F(GameSoundRawTest, PlayingEndsWhenThePlayerLeavesStartedAndReleaseDropsTheData) {
    GameSoundPlay(3);
    EXPECT_EQ(GameSoundIsAnyPlaying(), 1);
    current()->state = MediaPlayer::PREFETCHED; // the sound ran to its end
    EXPECT_EQ(GameSoundIsAnyPlaying(), 0);
    GameSoundPlay(4);
    GameSoundRelease();
    EXPECT_EQ(gameSound().gameSoundData, nullptr);
    EXPECT_EQ(GameSoundIsAnyPlaying(), 0);
    EXPECT_EQ(GameSoundCurrentId(), -1);
    GameSoundPlay(3);
    EXPECT_EQ(g_made, 2);
}

TEST_F(GameSoundRawTest, SoundOneIsAnnouncedWithItsPoolText) {
    testing::internal::CaptureStdout();
    GameSoundPlay(1);
    // The newline in the searched text keeps a longer number such as 10 from matching.
    EXPECT_NE(testing::internal::GetCapturedStdout().find("play sound 1\n"), std::string::npos);
}

// The controls asked of the channel Player (kept outside it: pool objects are freed without their
// destructors).
inline std::vector<std::string> g_asked;

// A channel Player whose volume control records the level it is given.
class VolumePlayer : public ScriptedPlayer, public javax_microedition_media_control_VolumeControl {
  public:
    VolumePlayer() : ScriptedPlayer(9) {}
    // The volume interface is a second base class, so its address inside the object differs from
    // the Player's. The static_cast adjusts the pointer; returning plain this as void* would give
    // callers the wrong base.
    void* getInterface(int32_t id) override {
        if (id == classTable().idOf(Cls::javax_microedition_media_control_VolumeControl))
            return static_cast<javax_microedition_media_control_VolumeControl*>(this);
        return ScriptedPlayer::getInterface(id);
    }
    // Notes the request before it may fail, so a failed one is counted as well. It returns this
    // even with an exception pending, so the caller has to look at the exception and not at the
    // result.
    Object* getControl(String* name) override {
        g_asked.push_back(toCText(name));
        if (throwOnControl) throwNew(Cls::java_lang_RuntimeException);
        return this;
    }
    int32_t getLevel() override { return level; }
    int32_t isMuted() override { return 0; }
    int32_t setLevel(int32_t value) override { return level = value; }
    void setMute(int32_t) override {}

    // The value -1 marks a Player whose level was never set.
    int32_t level = -1;
    bool throwOnControl = false;
};

TEST_F(GameSoundRawTest, TheMasterVolumeScalesEachChannelPlayersLevel) {
    g_asked.clear();
    SoundChannelsInit(4);
    SoundChannelStatics& s = soundChannels();
    auto* player = newObject<VolumePlayer>();
    (*s.channelPlayer)[1] = player;
    (*s.channelVolume)[1] = 80;
    (*s.channelVolume)[2] = 90; // no Player: nothing to set
    // The level is the master volume times the channel volume over 100: 50 x 80 / 100 = 40.
    soundSetMasterVolume(50);
    EXPECT_EQ(s.soundMasterVolume, 50);
    EXPECT_EQ(g_asked, std::vector<std::string>{"VolumeControl"});
    EXPECT_EQ(player->level, 40);
    soundSetMasterVolume(33);
    // Worked out from the stored channel volume and not from the last level; scaling the 40 again
    // would give 13.
    EXPECT_EQ(player->level, 26); // 33 x 80 / 100, truncated

    // A control that leaves an exception pending ends the walk: the later channels keep their level.
    auto* later = newObject<VolumePlayer>();
    (*s.channelPlayer)[3] = later;
    (*s.channelVolume)[3] = 50;
    player->throwOnControl = true;
    g_asked.clear();
    soundSetMasterVolume(60);
    EXPECT_EQ(g_asked, std::vector<std::string>{"VolumeControl"});
    EXPECT_EQ(player->level, 26);
    EXPECT_EQ(later->level, -1);
    EXPECT_TRUE(pendingException());
    // The exception stays pending until it is cleared, and the next call must start without one.
    // With 60 the levels then become 60 x 80 / 100 = 48 and 60 x 50 / 100 = 30.
    clearPendingException();
    player->throwOnControl = false;
    soundSetMasterVolume(60);
    EXPECT_EQ(player->level, 48);
    EXPECT_EQ(later->level, 30);

    // The other program only stores the master volume.
    selectVariant(vgaVariant());
    soundSetMasterVolume(10);
    EXPECT_EQ(s.soundMasterVolume, 10);
    // Scaling would have given 10 x 80 / 100 = 8, so the unchanged 48 shows that the Player was
    // left alone.
    EXPECT_EQ(player->level, 48);
}

} // namespace
} // namespace kelvra::test
