/*
 * Drives the sound queue by hand: a case puts commands into a channel's ring, runs
 * SoundQueueProcess where a frame would, then reads the channel arrays and the g_calls log of the
 * scripted players. A queued play does nothing until the rings are processed, so that call has to
 * stand between a request and the checks on its result. A lower priority value means a more
 * important sound, both when a new command cancels queued ones and when a request meets a sound
 * that is already playing. The arrays are shared statics, which the fixture resets around each
 * test; the cases that switch the program variant put vga back themselves.
 */
#include "gamelib/sound/SoundChannels.h"

#include "runtime/lang/Thread.h"
#include "runtime/platform/Variant.h"
#include "tests/gamelib/sound/SoundFixture.h"

namespace kelvra::test {
namespace {

class SoundChannelsTest : public SoundFixture {
  protected:
    void SetUp() override {
        // The base must run first: it resets the sound statics, which would undo
        // SoundChannelsInit, and installs the factory that reads the one-byte sounds.
        SoundFixture::SetUp();
        SoundChannelsInit(8);
        // With sound disabled the rings stay empty, so a fatal check here skips the test body
        // instead of letting it use players that were never made.
        ASSERT_TRUE(soundChannels().soundEnabled);
        // Sound id n holds the one byte n, which the scripted factory turns into player n.
        for (int32_t id = 0; id < 8; ++id)
            (*soundChannels().soundData)[id] = toByteArray({uint8_t(id)});
    }

    static int32_t state(int32_t channel) { return (*soundChannels().channelState)[channel]; }
    static ScriptedPlayer* playerOn(int32_t channel) {
        return scripted((*soundChannels().channelPlayer)[channel]);
    }
    // Only queues the command; the caller runs SoundQueueProcess to make it act. Passing 0 for
    // loops asks for endless play.
    static void play(int32_t channel, int32_t id, int32_t priority, int32_t loops = 1) {
        SoundQueue(channel, kSoundPlay, id, priority, 100, loops);
    }
    // The commands left in the channel's ring, oldest first (0 for a cancelled one); the ring is drained.
    static std::vector<std::vector<int32_t>> drain(int32_t channel) {
        std::vector<std::vector<int32_t>> out;
        IntArray* scratch = soundChannels().soundCommandScratch;
        // Slot 5 below 1 is the sign that the ring was empty. The command in slot 0 cannot serve
        // for that, because a cancelled entry also comes out, with 0 there.
        for (;;) {
            SoundQueueDequeue(channel, scratch);
            if ((*scratch)[5] < 1) return out;
            // The values are copied out because the next dequeue writes into the same scratch
            // array.
            out.push_back({(*scratch)[0], (*scratch)[1], (*scratch)[2]});
        }
    }
};

// A new play cancels a queued play whose priority value is equal or higher: 5 then 3 leaves {0,
// 3}, while 3 then 5 keeps both. A cancelled entry keeps its place in the ring as command 0.
TEST_F(SoundChannelsTest, NewerCommandsCancelQueuedCopiesByTheRules) {
    struct Case {
        const char* what;
        std::vector<std::vector<int32_t>> queued; // command, id, priority
        std::vector<int32_t> left;                // commands in the ring afterwards
    };
    // In the prepare row the third command, at 4, cancels the equal second one but not the first,
    // whose 2 is more important, giving {1, 0, 1}. In the last row the pause at 9 cancels the one
    // at 1, which a play could not do.
    const Case cases[] = {
        {"play, then an equal play", {{3, 1, 5}, {3, 2, 5}}, {0, 3}},
        {"play, then a more important play", {{3, 1, 5}, {3, 2, 3}}, {0, 3}},
        {"play, then a less important play", {{3, 1, 3}, {3, 2, 5}}, {3, 3}},
        {"prepare keeps a more important prepare", {{1, 1, 2}, {1, 2, 4}, {1, 3, 4}}, {1, 0, 1}},
        {"two stops", {{4, -1, -1}, {4, -1, -1}}, {0, 4}},
        {"other commands are not touched", {{1, 1, 5}, {3, 1, 5}, {5, -1, -1}, {6, -1, -1}}, {1, 3, 5, 6}},
        {"pauses cancel whatever their priority", {{5, -1, 1}, {6, -1, -1}, {5, -1, 9}}, {0, 6, 5}},
    };
    for (const Case& c : cases) {
        for (const auto& q : c.queued)
            SoundQueue(2, q[0], q[1], q[2], 100, 1);
        std::vector<int32_t> left;
        // Draining also empties channel 2, so the next row starts from an empty ring.
        for (const auto& entry : drain(2))
            left.push_back(entry[0]);
        EXPECT_EQ(left, c.left) << c.what;
    }
}

// The ring keeps at most seven commands. The values rise, so no prepare cancels an earlier one,
// and the eighth pushes out priority 0, leaving 1 to 7.
TEST_F(SoundChannelsTest, AFullRingDropsItsOldestCommandInsteadOfOverwritingIt) {
    // Seven prepares of rising priority value all stay; an eighth drops the oldest.
    for (int32_t p = 0; p < 8; ++p)
        SoundQueue(1, kSoundPrepare, 1, p, 100, 1);
    EXPECT_EQ((*soundChannels().channelQueueCount)[1], 7);
    std::vector<int32_t> priorities;
    for (const auto& entry : drain(1))
        priorities.push_back(entry[2]);
    EXPECT_EQ(priorities, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));

    // Cancelled commands count too, and a dropped cancelled one leaves the live ones alone.
    SoundQueueStop(1);
    // The second stop cancels the first, so the ring holds {0, 4}. Five prepares fill it to seven,
    // and the sixth pushes out the cancelled entry, which leaves the live stop and all six
    // prepares.
    SoundQueueStop(1);
    for (int32_t p = 0; p < 6; ++p)
        SoundQueue(1, kSoundPrepare, 1, p, 100, 1);
    std::vector<std::vector<int32_t>> expected = {{4, -1, -1}};
    for (int32_t p = 0; p < 6; ++p)
        expected.push_back({1, 1, p});
    EXPECT_EQ(drain(1), expected);
}

TEST_F(SoundChannelsTest, PlayPreparesStartsAndPassesLoopsZeroAsEndless) {
    play(0, 1, 5, 0);
    play(3, 2, 5, 4);
    EXPECT_TRUE(g_calls.empty()) << "nothing runs before the frame processes the rings";
    SoundQueueProcess();
    EXPECT_EQ(callsOf(1), (std::vector<std::string>{"realize", "prefetch", "loops-1", "start"}));
    EXPECT_EQ(callsOf(2), (std::vector<std::string>{"realize", "prefetch", "loops4", "start"}));
    EXPECT_EQ(state(0), kChannelPlaying);
    EXPECT_EQ(soundChannelSoundId(0), 1);
    EXPECT_TRUE(soundChannelIsPlaying(0));
    // The channel keeps the requested 0; only the player is given -1, its own value for endless
    // looping.
    EXPECT_EQ((*soundChannels().channelLoops)[0], 0);
    EXPECT_EQ((*soundChannels().channelPriority)[3], 5);
}

// Each request is processed before the next is queued, so it is measured against the playing
// sound's priority of 3 and not against other queued commands: 4 loses and 1 wins.
TEST_F(SoundChannelsTest, APlayingSoundKeepsItsChannelAgainstLessImportantOrEqualRequests) {
    play(0, 1, 3);
    SoundQueueProcess();
    g_calls.clear();

    play(0, 2, 4); // less important
    SoundQueueProcess();
    play(0, 1, 3); // the same id again: no restart
    SoundQueueProcess();
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(soundChannelSoundId(0), 1);

    play(0, 2, 1); // more important: the old player is freed and closed
    SoundQueueProcess();
    EXPECT_EQ(callsOf(1), (std::vector<std::string>{"stop", "deallocate", "close"}));
    EXPECT_EQ(soundChannelSoundId(0), 2);
    EXPECT_EQ(playerOn(0)->tag, 2);
}

// The play at 7 cannot cancel the one at 2, so both reach processing. The first starts, and the
// second is then refused by the playing channel before player 2 is even realized.
TEST_F(SoundChannelsTest, TwoQueuedPlaysOfWhichTheSecondIsLessImportantRunTheFirstOnly) {
    play(0, 1, 2);
    play(0, 2, 7);
    SoundQueueProcess();
    EXPECT_EQ(soundChannelSoundId(0), 1);
    EXPECT_TRUE(callsOf(2).empty());
}

TEST_F(SoundChannelsTest, AnEndedSoundIsSeenOnlyWhenTheChannelNextHasACommand) {
    play(0, 1, 5);
    SoundQueueProcess();
    playerOn(0)->state = MediaPlayer::PREFETCHED; // the device finished it
    // The ring is empty, so this run does not look at the player and the stored state stays at
    // playing.
    SoundQueueProcess();
    EXPECT_EQ(state(0), kChannelPlaying);

    g_calls.clear();
    SoundQueueCommand(0, kSoundPause); // pause needs a playing channel
    SoundQueueProcess();
    // The queued pause makes the channel look at its player, which is no longer started. The state
    // drops to prepared, and the pause then finds nothing to act on, so the player gets no call.
    EXPECT_EQ(state(0), kChannelPrepared);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(SoundChannelsTest, PauseResumeAndStopMoveTheChannelState) {
    play(0, 1, 5);
    SoundQueueProcess();
    SoundQueueCommand(0, kSoundPause);
    SoundQueueProcess();
    EXPECT_EQ(state(0), kChannelPaused);
    SoundQueueCommand(0, kSoundResume);
    SoundQueueProcess();
    EXPECT_EQ(state(0), kChannelPlaying);
    SoundQueueStop(0);
    SoundQueueProcess();
    // A stop returns to prepared and not to none: the channel keeps its player, which is neither
    // deallocated nor closed.
    EXPECT_EQ(state(0), kChannelPrepared);
    EXPECT_EQ(callsOf(1).back(), "stop");
}

// A play processed during a pause is consumed, not put off, so it will not start by itself once
// the pause ends.
TEST_F(SoundChannelsTest, PlayDoesNothingWhileTheLibraryIsPaused) {
    zrlib().paused = 1;
    play(0, 1, 5);
    SoundQueueProcess();
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(state(0), kChannelNone);
    EXPECT_EQ(soundChannels().channelQueueCount->data()[0], 0) << "the command was used up";
}

TEST_F(SoundChannelsTest, FreeKeepsACachedPlayerOpenAndClosesOthers) {
    // The cache entry has to be there before the play is processed, so that the channel takes this
    // player instead of making its own.
    auto* cached = newObject<ScriptedPlayer>(1);
    (*soundChannels().soundPlayerCache)[1] = cached;
    play(0, 1, 5);
    play(1, 2, 5);
    SoundQueueProcess();
    EXPECT_EQ(playerOn(0), cached);
    g_calls.clear();

    SoundQueueCommand(0, kSoundFree);
    SoundQueueCommand(1, kSoundFree);
    SoundQueueProcess();
    // The cached player is left open because a closed player cannot be started again, and the
    // cache still holds it for later plays. The channel forgets its player in both cases.
    EXPECT_EQ(callsOf(1), (std::vector<std::string>{"stop", "deallocate"}));
    EXPECT_EQ(callsOf(2), (std::vector<std::string>{"stop", "deallocate", "close"}));
    for (int32_t channel : {0, 1}) {
        EXPECT_EQ(playerOn(channel), nullptr);
        EXPECT_EQ(state(channel), kChannelNone);
        EXPECT_EQ(soundChannelSoundId(channel), -1);
    }
}

// The first half raises the default IOException, which costs only the failing command: the stop
// behind it and channel 1 still run.
TEST_F(SoundChannelsTest, AnExceptionIsDroppedButAnyOtherThrowableStaysPending) {
    g_throwOn = "1:start";
    play(0, 1, 5);
    SoundQueueStop(0);
    play(1, 2, 5);
    SoundQueueProcess();
    EXPECT_EQ(pendingException(), nullptr);
    EXPECT_EQ(callsOf(1).back(), "stop") << "the channel's next command still ran";
    EXPECT_EQ(soundChannelSoundId(1), 2);

    g_calls.clear();
    // In Java an Error is not an Exception, so it is not dropped. Processing ends at channel 2
    // with its stop unread, and channel 4 is not reached.
    g_throwClass = Cls::java_lang_Error;
    g_throwOn = "3:start";
    play(2, 3, 5);
    SoundQueueStop(2);
    play(4, 4, 5);
    SoundQueueProcess();
    ASSERT_NE(pendingException(), nullptr);
    EXPECT_TRUE(instanceOf(pendingException(), Cls::java_lang_Error));
    EXPECT_EQ((*soundChannels().channelQueueCount)[2], 1) << "the stop is still queued";
    EXPECT_TRUE(callsOf(4).empty()) << "later channels wait for the next run";
    clearPendingException();
}

TEST_F(SoundChannelsTest, DisabledSoundQueuesAndAnswersNothing) {
    soundChannels().soundEnabled = false;
    play(0, 1, 5);
    EXPECT_EQ((*soundChannels().channelQueueCount)[0], 0);
    SoundQueueProcess();
    EXPECT_TRUE(g_calls.empty());
    (*soundChannels().channelSoundId)[0] = 3;
    // The array was just given 3, yet the answer is -1, so the enabled flag decides before the
    // stored id does.
    EXPECT_EQ(soundChannelSoundId(0), -1);
    soundSetMasterVolume(20);
    EXPECT_EQ(soundChannels().soundMasterVolume, 100);
}

// kSoundChannels is one past the last channel, and 99 and -1 lie outside the eight sounds set up
// here. Such requests are ignored without a player being made or a throwable checked for.
TEST_F(SoundChannelsTest, BadChannelsAndIdsAreRefused) {
    for (int32_t channel : {-1, kSoundChannels, 1000})
        play(channel, 1, 5);
    play(0, 99, 5);
    play(1, -1, 5);
    SoundQueueProcess();
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(soundChannelSoundId(-1), -1);
    EXPECT_FALSE(soundChannelIsPlaying(kSoundChannels));
}

TEST_F(SoundChannelsTest, StopAllIsThePauseHookAndStopsEveryChannel) {
    // The fixture clears the service hooks, so the stop hook exists only after this call.
    installSoundChannels();
    play(0, 1, 5);
    play(5, 2, 5);
    SoundQueueProcess();
    // The hook takes effect at once: the states are checked without another SoundQueueProcess.
    zrlibServices().soundStopAll();
    EXPECT_EQ(state(0), kChannelPrepared);
    EXPECT_EQ(state(5), kChannelPrepared);
    EXPECT_EQ(callsOf(2).back(), "stop");
}

TEST_F(SoundChannelsTest, TheWorkerProcessesOnlyWhileItsFlagIsSetAndEndsOnAnError) {
    play(0, 1, 5);
    // The flag is off, so the run returns and leaves the play queued for the second run below.
    SoundWorkerRun();
    EXPECT_TRUE(g_calls.empty());

    g_throwClass = Cls::java_lang_Error;
    g_throwOn = "1:start";
    soundChannels().soundWorkerActive = true;
    // The worker body runs on the test's own thread. The Error from start has to end it while the
    // flag is still set.
    SoundWorkerRun();
    EXPECT_EQ(callsOf(1).back(), "start");
    EXPECT_TRUE(instanceOf(pendingException(), Cls::java_lang_Error));
    clearPendingException();
}

// kelvra_qvga makes a worker whose start only warns, and its frame step leaves the queue alone;
// kelvra_vga has no worker and its frame step runs the queue.
TEST_F(SoundChannelsTest, OnlyTheProgramWithAWorkerMakesOneAndItsFrameStepLeavesTheQueue) {
    for (const Variant* v : {&vgaVariant(), &qvgaVariant()}) {
        SCOPED_TRACE(v->program);
        const bool worker = v == &qvgaVariant();
        selectVariant(*v);
        // Resetting first keeps the previous pass's worker objects from being taken for this
        // program's.
        SoundChannelDefaults();
        testing::internal::CaptureStdout();
        SoundChannelsInit(8);
        const std::string said = testing::internal::GetCapturedStdout();
        SoundChannelStatics& s = soundChannels();
        EXPECT_EQ(s.soundWorkerThread != nullptr, worker);
        EXPECT_EQ(s.soundWorkerRunnable != nullptr, worker);
        if (worker) {
            EXPECT_EQ(s.soundWorkerThread->target, s.soundWorkerRunnable);
            EXPECT_EQ(said, "WARNING: multithread not supported\n");
        }
        for (int32_t id = 0; id < 8; ++id)
            (*s.soundData)[id] = toByteArray({uint8_t(id)});
        g_calls.clear();
        play(0, 1, 5);
        testing::internal::CaptureStdout();
        SoundQueueFrameStep();
        testing::internal::GetCapturedStdout();
        // With a worker the frame step makes no player call and one command remains; without one
        // the sound starts and the ring is empty.
        EXPECT_EQ(callsOf(1).empty(), worker);
        EXPECT_EQ(drain(0).size(), worker ? 1u : 0u) << "the command waits in the queue";
        // Closed inside the loop because the next pass resets the statics, and TearDown reaches
        // only the players they hold at the end.
        closeAll(s.channelPlayer);
    }
    selectVariant(vgaVariant());
}

TEST_F(SoundChannelsTest, TheSynchronizedWrappersSaySoOnlyInTheProgramThatPrintsTheNotice) {
    const std::string notice = "static method's synchronization is still not implemented\n";
    for (const Variant* v : {&vgaVariant(), &qvgaVariant()}) {
        SCOPED_TRACE(v->program);
        selectVariant(*v);
        testing::internal::CaptureStdout();
        SoundQueueSync(0, kSoundPlay, 1, 5, 100, 1);
        SoundQueueDequeueSync(0, soundChannels().soundCommandScratch);
        const std::string said = testing::internal::GetCapturedStdout();
        size_t count = 0;
        for (size_t at = said.find(notice); at != std::string::npos; at = said.find(notice, at + 1))
            ++count;
        // The two wrapped calls print four notices in all under vga and none under qvga.
        EXPECT_EQ(count, v == &vgaVariant() ? 4u : 0u) << said;
        EXPECT_EQ((*soundChannels().soundCommandScratch)[1], 1) << "the call itself runs";
    }
    selectVariant(vgaVariant());
}

TEST_F(SoundChannelsTest, AWaveSoundPlaysThroughAChannelWithItsTypeFromTheByteStringTable) {
    // Removing the scripted factory lets the real media code make the player, so actual samples
    // reach the recording wave device.
    setPlayerFactory(nullptr);
    const Bytes pcm = tone16(600, 1);
    (*soundChannels().soundData)[3] = toByteArray(wavFile({1, 16, 22050}, pcm));
    (*soundChannels().soundTypeIndex)[3] = 1;
    ObjectArray* table = newObjectArray(nullptr, 2);
    (*table)[1] = toByteArray(Bytes{'a', 'u', 'd', 'i', 'o', '/', 'x', '-', 'w', 'a', 'v'});
    // Type index 1 of sound 3 selects entry 1 of this table. The table has two entries, so index 2
    // is past its end and reads as empty text.
    packStatics().byteStringTable = table;
    EXPECT_EQ(toCText(getTableString(1)), "audio/x-wav");
    EXPECT_EQ(toCText(getTableString(2)), "");

    play(0, 3, 5);
    SoundQueueProcess();
    ASSERT_TRUE(soundChannelIsPlaying(0));
    // The device advances only when pumped, so the sound is sure to be playing at the check above
    // and has ended by the one below.
    pump(4000);
    EXPECT_FALSE(soundChannelIsPlaying(0));
    soundChannelFree(0);
    const auto captures = takeCaptures();
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_EQ(captures[0].pcm, pcm);
}

} // namespace
} // namespace kelvra::test
