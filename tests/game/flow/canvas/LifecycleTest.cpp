// The MIDlet's lifecycle: the canvas is built once, every startApp resumes it, and a resume restarts the
// menu music, clears the pointer and reopens the pause menu as the current state asks; the digit keys
// after construction.
#include "game/flow/canvas/Velkaroth.h"
#include "gamelib/sound/GameSound.h"
#include "tests/game/flow/FlowFixture.h"

namespace kelvra::test {
namespace {

// Counts calls to the replacement library start below. SetUp zeroes it before the first startApp,
// so a value of 1 after later startApp calls shows that none of them started the library again.
int g_libraryStarts = 0;

// The library's start without its run-loop thread: the tests run the frames themselves.
void startLibraryHere(ZRLib*) {
    ++g_libraryStarts;
    // Gives the loop state a known value other than the -1 that the destroy test expects, so that
    // test sees a real change.
    zrlib().loopState = 0;
}

// Each test begins with one startApp already done, sound switched on and an empty call log, so a
// startApp inside a test is already a resume.
class LifecycleTest : public FlowFixture {
  protected:
    void SetUp() override {
        FlowFixture::SetUp();
        g_libraryStarts = 0;
        // Has to be in place before startApp, which would otherwise run the library's own start.
        gameCanvasServices().libraryInit = startLibraryHere;
        // Sound 6 and the menu music 25 as scripted players tagged with their ids.
        servePack("/sounds", {{6, {6}}, {25, {25}}});
        serveControlsPack();
        midlet = newObject<Velkaroth>();
        midlet->startApp();
        game = flow().canvas.midletGame;
        ASSERT_NE(game, nullptr);
        GameSoundSetEnabled(1);
        g_calls.clear();
    }

    Velkaroth* midlet = nullptr;
};

TEST_F(LifecycleTest, TheFirstStartAppBuildsTheCanvasAndLaterOnesOnlyResume) {
    EXPECT_EQ(g_libraryStarts, 1);
    EXPECT_EQ(flow().canvas.gameInstance, game);
    EXPECT_EQ(flow().machine.currentState, 1);
    // No frame has run yet, so state 1 is still waiting for its enter step.
    EXPECT_EQ(flow().machine.stateJustEntered, 1);
    ASSERT_NE(flow().canvas.offscreenImage, nullptr);
    EXPECT_EQ(flow().canvas.offscreenImage->getWidth(), 640);
    EXPECT_EQ(flow().canvas.offscreenImage->getHeight(), 480);
    ASSERT_NE(flow().touch.touchRectsScreen1, nullptr);
    EXPECT_EQ(flow().touch.touchRectsScreen1->length(), 44);

    midlet->pauseApp();
    EXPECT_EQ(zrlib().paused.load(), 1);
    // Any value other than kPointerNone will do; it lets the last check show that the resume
    // cleared the press.
    flow().pointer.pointerPressX = 5;
    midlet->startApp();
    EXPECT_EQ(flow().canvas.midletGame, game);
    EXPECT_EQ(g_libraryStarts, 1);
    EXPECT_EQ(zrlib().paused.load(), 0);
    EXPECT_EQ(zrlib().resumed.load(), 1);
    EXPECT_EQ(flow().pointer.pointerPressX.load(), kPointerNone);
}

TEST_F(LifecycleTest, AResumeRestartsTheMenuMusicOnlyWhereTheStateAsks) {
    struct Case {
        const char* name;
        int32_t state;
        int32_t pageScreen; // the main menu page's layout screen
        bool musicStarts;
        bool remembered = true; // the pause remembered a sound
    };
    const Case cases[] = {
        {"title", 3, 0, true},
        {"main menu on a plain page", 6, 1, true},
        {"main menu on page screen 9", 6, 9, false},
        {"level results", 23, 0, false},
        {"play", 19, 0, false},
        {"title, nothing remembered", 3, 0, false, false},
        {"main menu, nothing remembered", 6, 1, false, false},
    };
    // Two entries, because the current page is 1 and its screen is looked up at that index.
    flow().menus.menuPageScreens = newIntArray(2);
    flow().menus.menuPage = 1;
    for (const Case& c : cases) {
        flow().machine.currentState = c.state;
        (*flow().menus.menuPageScreens)[1] = c.pageScreen;
        // A sound the pause remembered.
        gameSound().gameSoundResumePending = c.remembered;
        // Differs from the menu music's 25, so a start logged for 25 can't be the remembered sound
        // being played again.
        gameSound().gameSoundResumeId = 6;
        g_calls.clear();
        midlet->startApp();
        const std::vector<std::string> calls = callsOf(25);
        // The last call decides, since stops may come before the start. The empty check must come
        // first because back() needs an element.
        EXPECT_EQ(!calls.empty() && calls.back() == "start", c.musicStarts) << c.name << ": " << calls.size();
        // Starting the music uses up the remembered sound. The play row gives true and not false,
        // so it stays pending; the title row gives true and not true, so it is cleared.
        EXPECT_EQ(gameSound().gameSoundResumePending, c.remembered && !c.musicStarts) << c.name;
        // Keeps music started by one row from still playing in the next.
        if (c.musicStarts) GameSoundStopAll();
    }
}

TEST_F(LifecycleTest, APauseInTheTitleRemembersTheMusicForTheResume) {
    flow().machine.currentState = 3;
    GameSoundPlay(25);
    midlet->pauseApp();
    EXPECT_TRUE(gameSound().gameSoundResumePending);
    EXPECT_EQ(callsOf(25).back(), "stop");
    // Drops the calls from playing and pausing, so the exact list below holds the resume's calls
    // alone.
    g_calls.clear();
    midlet->startApp();
    EXPECT_EQ(callsOf(25), (std::vector<std::string>{"stop", "stop", "start"}));
    EXPECT_FALSE(gameSound().gameSoundResumePending);
}

TEST_F(LifecycleTest, AResumeInThePauseStateSelectsTheFirstPauseEntry) {
    flow().menus.menuListSelections = newIntArray(6);
    (*flow().menus.menuListSelections)[4] = 3;
    (*flow().menus.menuListSelections)[5] = 2;
    flow().menus.menuSelection = 3;
    // State 11 has to be tried before state 10, whose resume zeroes the entry that must be seen
    // unchanged here.
    flow().machine.currentState = 11;
    midlet->startApp();
    EXPECT_EQ((*flow().menus.menuListSelections)[4], 3) << "only the pause state reopens its menu";
    flow().machine.currentState = 10;
    midlet->startApp();
    EXPECT_EQ((*flow().menus.menuListSelections)[4], 0);
    // Entry 5 keeps its value, so the resume resets the pause menu's selection and not the whole
    // table.
    EXPECT_EQ((*flow().menus.menuListSelections)[5], 2);
    EXPECT_EQ(flow().menus.menuSelection, 0);
}

TEST_F(LifecycleTest, EveryDigitGivesItsGameKeyAndTheArrowsKeepTheirs) {
    // Digit d is game key d + 6; up, down, left, right and fire are 1-5.
    std::vector<std::pair<int32_t, int32_t>> keys;
    // Runs from '0' as key 6 to '9' as key 15, clear of the arrows and fire at 1 to 5.
    for (int32_t d = 0; d <= 9; ++d)
        keys.push_back({'0' + d, d + 6});
    for (auto [code, key] :
         std::vector<std::pair<int32_t, int32_t>>{{-1, 1}, {-2, 2}, {-3, 3}, {-4, 4}, {-5, 5}})
        keys.push_back({code, key});
    for (auto [code, key] : keys) {
        // Each code starts with no key held, so the flag checked comes from this press.
        ZRLib::resetKeys();
        KeyPressedHandler(code);
        EXPECT_EQ((*zrlib().liveKeys)[key], 1) << "code " << code;
    }
}

TEST_F(LifecycleTest, DestroyStopsTheSoundsAndEndsTheRunLoop) {
    GameSoundPlay(25);
    // Set beforehand so that the false expected below can only come from destroyApp.
    gameSound().gameSoundMuted = true;
    g_calls.clear();
    midlet->destroyApp(1);
    EXPECT_EQ(zrlib().loopState.load(), -1);
    EXPECT_FALSE(gameSound().gameSoundMuted);
    EXPECT_EQ(callsOf(25), (std::vector<std::string>{"stop"}));
}

} // namespace
} // namespace kelvra::test
