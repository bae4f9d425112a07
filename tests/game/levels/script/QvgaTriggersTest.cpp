// The triggers and play updates where the two programs differ, one table over both; then kelvra_qvga's
// sound cues (trigger kinds 18 and 19), the cue offsets outside the table, and the sound at the end of
// play mode 1's idle minute.
#include <algorithm>
#include <functional>
#include <string>

#include "game/GameValues.h"
#include "game/levels/LevelsState.h"
#include "game/levels/play/PlayState.h"
#include "game/levels/script/Mode1TriggerCheck.h"
#include "game/levels/script/SoundCues.h"
#include "gamelib/core/LibraryValues.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/platform/Variant.h"
#include "tests/game/levels/play/QuietMode1Frame.h"
#include "tests/game/levels/script/ScriptFixture.h"
#include "tests/gamelib/sound/SoundFixture.h"

namespace kelvra::test {
namespace {

constexpr int32_t kCueSound = 6, kOtherSound = 4, kIdleSound = 24;

// A sound cue record: its id, then the four signed bytes (short 1 the sound, short 2 the mode).
Bytes cue(int id, int sound, int mode) {
    return record({{70}, {id}, {0, 1}, {sound, 1}, {mode, 1}, {0, 1}});
}

class QvgaTriggersTest : public ScriptFixture {
  protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        before = &currentVariant();
        selectVariant(qvgaVariant());
        g_calls.clear();
        setPlayerFactory(scriptedFactory);
        PlayStaticsReset();
        quietMode1Calls();
        levelLoad().sectionReady = 1;
    }
    void TearDown() override {
        setPlayerFactory(nullptr);
        PlayCallsReset();
        Mode1PlayCallsReset();
        PlayStaticsReset();
        selectVariant(*before);
        ScriptFixture::TearDown();
    }

    // Sounds kCueSound, kOtherSound and kIdleSound loaded (as players, and as the raw data kelvra_qvga
    // plays from, whose first byte tags the player made from it), game sound on, nothing playing.
    static void loadSounds() {
        GameSoundStatics& s = gameSound();
        s.gameSoundEnabled = true;
        s.gameSoundCurrent = -1;
        s.gameSoundPlayer = nullptr;
        s.gameSounds = newObjectArray(nullptr, kGameSoundCount);
        s.gameSoundData = newObjectArray(nullptr, kGameSoundCount);
        for (int32_t id : {kCueSound, kOtherSound, kIdleSound}) {
            auto* p = newObject<ScriptedPlayer>(id);
            p->state = MediaPlayer::PREFETCHED;
            (*s.gameSounds)[id] = p;
            (*s.gameSoundData)[id] = toByteArray({static_cast<uint8_t>(id)});
        }
        g_calls.clear();
    }
    static int starts(int32_t id) {
        return static_cast<int>(std::count(g_calls.begin(), g_calls.end(), std::to_string(id) + ":start"));
    }
    static bool playing(int32_t id) {
        Object* p =
            libraryValues().rawGameSounds ? gameSound().gameSoundPlayer : (*gameSound().gameSounds)[id];
        return p && scripted(p)->tag == id && scripted(p)->state == MediaPlayer::STARTED;
    }
    // The level's trigger data, loaded as kelvra_vga's packs are named in the test's string pool.
    void load(const Bytes& entry) {
        const Variant& program = currentVariant();
        selectVariant(vgaVariant());
        ScriptFixture::load(entry);
        selectVariant(program);
    }
    // Entry `entry` runs as on its first touch.
    static void firstTouch(int entry) {
        (*levelLoad().triggers.triggerTouchCount)[10 * entry] = 1;
        LevelTriggerRun(10 * entry);
    }

    const Variant* before = nullptr;
};

TEST_F(QvgaTriggersTest, EachProgramWithItsOwnValues) {
    struct Row {
        const char* what;
        int32_t vga, qvga;
        std::function<int32_t()> measure;
    };
    const Row rows[] = {
        {"the hero at x 100 pushed out of a barrier from 120 to 140", 92, 106,
         [this] {
             load(trig(1, 120, 80, 20, 40, 4, 0));
             hero->x = 100 << 8;
             LevelTriggerRun(0);
             return hero->x >> 8;
         }},
        {"pixels the level text rises in one second after its wait", 24, 40,
         [] {
             levels().play.levelTextActive = 1;
             flow().transition.levelTextStill = 0;
             flow().transition.levelTextScrollStart = 0;
             flow().machine.stateTime = kLevelTextWaitMs;
             playStatics().levelTextScroll = 0;
             zrlib().frameDelta = 1000;
             LevelTextUpdate();
             levels().play.levelTextActive = 0;
             return -playStatics().levelTextScroll;
         }},
        {"the right softkey once a skipped sequence has run out", -1, 8,
         [] {
             PlayCalls& c = playCalls();
             c.sequenceSkipping = [] { return sequences().sequenceSkip != 0; };
             c.cutsceneStep = [] { sequences().sequenceSkip = 0; };
             c.textBoxRevealStep = [] {};
             sequences().sequenceSkip = 1;
             PlaySequenceSkipRun();
             c.sequenceSkipping = [] { return false; };
             EXPECT_EQ(flow().softkeys.softkeyLeft, -1);
             return flow().softkeys.softkeyRight;
         }},
        {"a scroll trigger at x 400 on the play-mode-1 screen runs", 1, 0,
         [this] {
             load(trig(1, 400, 300, 40, 40, 12, 50));
             TileLayerSetPosition(3, 0, 100);
             Mode1TriggerCheck();
             return word(0, 7) == -12 ? 1 : 0;
         }},
        {"the sound started when play mode 1's idle minute is out", -1, kIdleSound,
         [] {
             loadSounds();
             levels().play.currentLevel = 3;
             playStatics().musicIdleTime = kMusicIdleLimit + 1;
             mode1Frame(40);
             levels().play.currentLevel = 1;
             EXPECT_EQ(playStatics().musicIdleTime, 0);
             return gameSound().gameSoundCurrent;
         }},
        {"the popup of the program's objective question is still marked closed", 1, 0,
         [] {
             flow().popup.popupTextId = 218;
             flow().popup.popupClosed = 1;
             mode1Frame(40);
             return static_cast<int32_t>(flow().popup.popupClosed);
         }},
        {"the kind of a one-shot naming a cue of mode 1 after its first touch", 0, 18,
         [this] {
             load(join({cue(5, kCueSound, 1), trig(1, 100, 80, 40, 40, 18, 5)}));
             loadSounds();
             firstTouch(0);
             return static_cast<int32_t>(word(0, 7));
         }},
        {"a sound still playing after a kind-19 entry runs", 1, 0,
         [this] {
             load(join({cue(5, kCueSound, 1), trig(1, 100, 80, 40, 40, 19, 5)}));
             loadSounds();
             GameSoundPlay(kOtherSound);
             LevelTriggerRun(0);
             return playing(kOtherSound) ? 1 : 0;
         }},
    };
    for (const Variant* program : {&vgaVariant(), &qvgaVariant()}) {
        selectVariant(*program);
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(program->program) + ": " + row.what);
            EXPECT_EQ(row.measure(), program == &vgaVariant() ? row.vga : row.qvga);
        }
    }
}

// A cue of mode 1 plays at every first touch and leaves its trigger armed; one of mode 2 plays once and
// uses it up. Without game sound, or with a sound id past the table of 40, nothing plays and only the
// mode decides.
TEST_F(QvgaTriggersTest, AOneShotPlaysItsCueAndIsUsedUpOnlyByModeTwo) {
    struct Case {
        const char* what;
        int sound, mode;
        bool soundOn;
        int startsAfterTwoTouches, kindAfter;
    };
    const Case cases[] = {
        {"mode 1", kCueSound, 1, true, 2, 18},
        {"mode 2", kCueSound, 2, true, 1, 0},
        {"mode 1, no sound", kCueSound, 1, false, 0, 18},
        {"mode 2, no sound", kCueSound, 2, false, 0, 0},
        {"sound 40", 40, 2, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(join({cue(3, kOtherSound, 1), cue(5, c.sound, c.mode), trig(1, 100, 80, 40, 40, 18, 5)}));
        ASSERT_EQ(word(0, 8), 4) << "the entry names the second cue by its offset";
        loadSounds();
        gameSound().gameSoundEnabled = c.soundOn;
        firstTouch(0);
        firstTouch(0);
        EXPECT_EQ(starts(kCueSound), c.startsAfterTwoTouches);
        EXPECT_EQ(starts(kOtherSound), 0);
        EXPECT_EQ(word(0, 7), c.kindAfter);
    }
}

TEST_F(QvgaTriggersTest, AStopEntryStopsTheSoundsOnlyWithCuesAndSoundOn) {
    for (const bool cues : {true, false}) {
        for (const bool soundOn : {true, false}) {
            SCOPED_TRACE(std::string(cues ? "cues" : "no cue table") +
                         (soundOn ? ", sound on" : ", sound off"));
            load(join({cue(5, kCueSound, 1), trig(1, 100, 80, 40, 40, 19, 5)}));
            if (!cues) levelLoad().triggers.auxRecordTable = nullptr;
            loadSounds();
            GameSoundPlay(kOtherSound);
            gameSound().gameSoundEnabled = soundOn;
            LevelTriggerRun(0);
            EXPECT_EQ(playing(kOtherSound), !(cues && soundOn));
            EXPECT_EQ(word(0, 7), 19) << "never used up";
        }
    }
}

// The offset comes from the level data: one that does not name a whole cue plays nothing, answers -1 and
// is reported once. A one-shot naming a cue id the data lacks gets offset -1 from the loader.
TEST_F(QvgaTriggersTest, ACueOffsetOutsideTheTablePlaysNothingWithOneDiagnostic) {
    load(join({cue(3, kOtherSound, 2), cue(5, kCueSound, 2), trig(1, 100, 80, 40, 40, 18, 9)}));
    ASSERT_EQ(levelLoad().triggers.auxRecordTable->length(), 8);
    loadSounds();
    for (const int32_t offset : {-1, -4, 6, 7, 8, 100}) {
        SCOPED_TRACE(offset);
        testing::internal::CaptureStdout();
        EXPECT_EQ(SoundCuePlayQvga(offset), -1);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_NE(out.find("cue"), std::string::npos) << out;
    }
    EXPECT_TRUE(g_calls.empty()) << "no sound was touched";
    EXPECT_EQ(SoundCuePlayQvga(4), 1) << "the last whole cue";
    EXPECT_EQ(starts(kCueSound), 1);

    ASSERT_EQ(word(0, 8), -1);
    g_calls.clear();
    testing::internal::CaptureStdout();
    firstTouch(0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(word(0, 7), 18);

    levelLoad().triggers.auxRecordTable = nullptr;
    testing::internal::CaptureStdout();
    EXPECT_EQ(SoundCuePlayQvga(-1), -1) << "no table: nothing to report";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// When the idle minute is out, sound 24 plays unless the level is 0 or game sound is off; while a sound
// plays the minute neither ends nor counts on.
TEST_F(QvgaTriggersTest, TheIdleMinuteOfPlayModeOneEndsWithSoundTwentyFour) {
    struct Case {
        const char* what;
        int32_t level;
        bool soundOn, otherPlaying;
        int32_t current, idleAfter;
    };
    const Case cases[] = {
        {"level 3", 3, true, false, kIdleSound, 0},
        {"level 0", 0, true, false, -1, 0},
        {"sound off", 3, false, false, -1, 0},
        {"another sound playing", 3, true, true, kOtherSound, kMusicIdleLimit + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadSounds();
        if (c.otherPlaying) GameSoundPlay(kOtherSound);
        gameSound().gameSoundEnabled = c.soundOn;
        levels().play.currentLevel = c.level;
        playStatics().musicIdleTime = kMusicIdleLimit + 1;
        mode1Frame(40);
        EXPECT_EQ(gameSound().gameSoundCurrent, c.current);
        EXPECT_EQ(playStatics().musicIdleTime, c.idleAfter);
    }
    loadSounds();
    playStatics().musicIdleTime = kMusicIdleLimit;
    mode1Frame(40);
    EXPECT_EQ(gameSound().gameSoundCurrent, -1) << "not yet past the minute";
    EXPECT_EQ(playStatics().musicIdleTime, kMusicIdleLimit + 40);
}

} // namespace
} // namespace kelvra::test
