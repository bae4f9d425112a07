// kelvra_qvga's sound entries through the load and release steps: which entries each list reads, the
// table dropped and made again, and a throwable in the middle of a list.
#include <vector>

#include "game/flow/FlowState.h"
#include "game/flow/loading/Transition.h"
#include "game/levels/loading/LevelLoad.h"
#include "game/levels/loading/QvgaLoad.h"
#include "runtime/lang/Throwable.h"
#include "tests/game/levels/loading/QvgaLoadFixture.h"

namespace kelvra::test {
namespace {

// Drives the load and release step functions against a served sound pack and judges them by what
// they leave in the global sound state: the entries held, the current sound and the delay. The
// steps take no sound argument, so each test first seeds those globals with values the step should
// change or must leave alone. Tests that expect a fresh table run load step 4 first, to have an
// old one to replace. The last test swaps the pack opener for one that throws.
class QvgaSoundEntriesTest : public QvgaLoadFixture {
  protected:
    void SetUp() override {
        QvgaLoadFixture::SetUp();
        serveSoundPack(servePack);
    }
    // The dispatchers take no step number, so it goes into the transition state before each call.
    // A failed ASSERT here leaves only this helper, and the calling test carries on with its own
    // checks.
    static void release(bool (*dispatcher)(cGame*), int steps) {
        for (int step = 0; step < steps; ++step) {
            flow().transition.loadStep = step;
            ASSERT_TRUE(dispatcher(nullptr)) << "release step " << step;
        }
    }
};

TEST_F(QvgaSoundEntriesTest, Step4ReadsSixEntriesAndTheLevelsOwnAndStopsNoSound) {
    const struct {
        int level;
        std::vector<int> held;
    } cases[] = {
        {0, {4, 6, 7, 13, 16, 20, 23}}, // levelSoundEntry 16
        {2, {4, 6, 7, 13, 20, 22, 23}}, // 22
        {3, {4, 6, 7, 13, 20, 23}},     // -1: none
        {6, {4, 6, 7, 13, 20, 23}},
    };
    for (const auto& c : cases) {
        // With no table to start from, entries of the previous level cannot show up in this one's
        // list. The 9 must survive the step, while the 0 must become 500.
        gameSound().gameSoundData = nullptr;
        gameSound().gameSoundCurrent = 9;
        gameSound().gameDelay = 0;
        levels().play.currentLevel = c.level;
        ASSERT_TRUE(LoadStepDispatcher(nullptr, 4)) << "level " << c.level;
        EXPECT_EQ(heldSoundEntries(), c.held) << "level " << c.level;
        // The table keeps its full length however few entries are filled: seven for level 0 (the
        // six shared ones plus 16), six for level 3.
        EXPECT_EQ(gameSound().gameSoundData->length(), kQvgaSoundEntries);
        EXPECT_EQ(gameSound().gameDelay, 500) << "level " << c.level;
        EXPECT_EQ(gameSound().gameSoundCurrent, 9) << "level " << c.level;
    }
}

TEST_F(QvgaSoundEntriesTest, EitherReleaseKeepsANewTableOfTheTwoMenuSounds) {
    const struct {
        const char* what;
        bool (*dispatcher)(cGame*);
        int steps;
    } kinds[] = {{"kind 4", ReleaseStepDispatcher, 18}, {"kind 6", ReleaseStepDispatcherMode1, 10}};
    for (const auto& k : kinds) {
        levels().play.currentLevel = 1;
        ASSERT_TRUE(LoadStepDispatcher(nullptr, 4));
        // Kept only to compare addresses, since the release drops this table.
        const ObjectArray* loaded = gameSound().gameSoundData;
        // Neither 7 nor 0 is an expected result, so the -1 and 500 below must have been written by
        // the release.
        gameSound().gameSoundCurrent = 7;
        gameSound().gameDelay = 0;
        release(k.dispatcher, k.steps);
        EXPECT_NE(gameSound().gameSoundData, loaded) << k.what << ": step 0 dropped the level's table";
        EXPECT_EQ(heldSoundEntries(), (std::vector<int>{6, 25})) << k.what;
        EXPECT_EQ(gameSound().gameSoundCurrent, -1) << k.what;
        EXPECT_EQ(gameSound().gameDelay, 500) << k.what;
        EXPECT_EQ(pendingException(), nullptr) << k.what;
    }
}

TEST_F(QvgaSoundEntriesTest, ThePlayMode1LoadStartsFromANewTable) {
    levels().play.currentLevel = 1;
    ASSERT_TRUE(LoadStepDispatcher(nullptr, 4));
    const ObjectArray* loaded = gameSound().gameSoundData;
    gameSound().gameSoundCurrent = 4;
    ASSERT_TRUE(Mode1LoadStepDispatcher(nullptr, 0));
    EXPECT_NE(gameSound().gameSoundData, loaded);
    // The exact list also shows that nothing was carried over: 4 and 13, which step 4 reads for
    // the levels tested above, are absent.
    EXPECT_EQ(heldSoundEntries(), (std::vector<int>{6, 7, 20, 23, 24}));
    EXPECT_EQ(gameSound().gameSoundCurrent, -1);
}

// The sound pack's opener throws instead of opening.
Cls g_openThrows = Cls::None;
// Stands in for the memory opener and throws only for the sound pack while g_openThrows is set. It
// logs the attempt itself because this path returns before openFromMemory. Since athrow leaves the
// throwable pending and execution goes on, the null return is needed.
java_io_InputStream* throwingOpen(String* name) {
    if (g_openThrows != Cls::None && narrowName(name) == "/sounds") {
        g_packOpens().push_back("/sounds");
        athrow(newThrowable(g_openThrows));
        return nullptr;
    }
    return openFromMemory(name);
}

TEST_F(QvgaSoundEntriesTest, AnExceptionEndsTheListQuietlyAndAnErrorStaysPending) {
    // An Exception is swallowed and the delay is still set to 500; an Error stays pending and the
    // delay keeps its seeded 0.
    const struct {
        const char* what;
        Cls thrown;
        bool pending;
        int delay;
    } cases[] = {
        {"an Exception", Cls::java_io_IOException, false, 500},
        {"an Error", Cls::java_lang_Error, true, 0},
    };
    for (const auto& c : cases) {
        resetPacks();
        setPackStreamOpener(throwingOpen);
        g_openThrows = c.thrown;
        g_packOpens().clear();
        gameSound().gameSoundData = nullptr;
        gameSound().gameDelay = 0;
        PackEntriesPreloadQvga();
        // The flag is global, so it is cleared straight after the call; left set, later opens of
        // the sound pack through this opener would throw too.
        g_openThrows = Cls::None;
        // Without the stop, each of the seven reads would try the pack again.
        EXPECT_EQ(g_packOpens(), (std::vector<std::string>{"/sounds"})) << c.what;
        EXPECT_EQ(pendingException() != nullptr, c.pending) << c.what;
        if (c.pending) {
            EXPECT_TRUE(instanceOf(pendingException(), Cls::java_lang_Error)) << c.what;
        }
        // Otherwise the Error of the last case would still be pending below and could pass for the
        // one the load step raises.
        clearPendingException();
        EXPECT_EQ(gameSound().gameDelay, c.delay) << c.what;
        EXPECT_TRUE(heldSoundEntries().empty()) << c.what;
    }
    // Through the load step an Error fails the step and is still pending for the loop above it.
    resetPacks();
    setPackStreamOpener(throwingOpen);
    g_openThrows = Cls::java_lang_Error;
    // Keeps anything the failing step prints out of the test log; the captured text is dropped
    // unchecked.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(LoadStepDispatcher(nullptr, 4));
    testing::internal::GetCapturedStdout();
    g_openThrows = Cls::None;
    EXPECT_TRUE(pendingException() && instanceOf(pendingException(), Cls::java_lang_Error));
    clearPendingException();
}

} // namespace
} // namespace kelvra::test
