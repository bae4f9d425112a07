// kelvra_qvga's game states beside kelvra_vga's: the start-up without the touch layer, the splash's three
// pages at 4-second steps, the title's keys and picture, the main menu's leave that keeps the layouts,
// the text dialog's palette, the retry popup a transition raises before the retry question, and play's
// right softkey.
#include <algorithm>
#include <map>

#include "game/flow/QvgaScreens.h"
#include "game/flow/canvas/GameStatesQvga.h"
#include "game/flow/layout/Layout.h"
#include "game/flow/menus/MenuScreens.h"
#include "game/flow/popup/Popup.h"
#include "game/levels/LevelsState.h"
#include "game/levels/play/PlayState.h"
#include "game/levels/script/DialogueBox.h"
#include "gamelib/sound/GameSound.h"
#include "tests/game/flow/layout/LayoutFixture.h"
#include "tests/game/flow/loading/StartupFixture.h"

namespace kelvra::test {
namespace {

constexpr uint16_t kBlue565 = 0x001F, kMagenta565 = 0xF81F;

// The game's MIDlet started again under kelvra_qvga, painting onto a 320 x 240 screen.
class QvgaStartupTest : public StartupFixture {
  protected:
    void SetUp() override {
        StartupFixture::SetUp();
        vgaOffscreen = flow().canvas.offscreenImage;
        before = &currentVariant();
        selectVariant(qvgaVariant());
        installSampleStringPool();
        FlowStaticsReset();
        midlet->startApp();
        game = flow().canvas.midletGame;
        ASSERT_NE(game, nullptr);
        qvgaScreen = picture(320, 240);
        zrlib().currentGraphics = qvgaScreen->getGraphics();
        BootRegister();
        LoadingScreenRegister();
        GameStatesRegisterQvga();
        record({kStateTitle});
    }
    void TearDown() override {
        selectVariant(*before);
        installSampleStringPool();
        StartupFixture::TearDown();
    }
    const Variant* before = nullptr;
    Image* vgaOffscreen = nullptr;
    Image* qvgaScreen = nullptr;
};

TEST_F(QvgaStartupTest, TheStartupMakesNoOffscreenPictureOrTouchTables) {
    EXPECT_NE(vgaOffscreen, nullptr) << "kelvra_vga's start-up";
    const FlowStatics& f = flow();
    EXPECT_EQ(f.canvas.offscreenImage, nullptr);
    EXPECT_EQ(f.canvas.offscreenGraphics, nullptr);
    EXPECT_EQ(f.touch.touchRectsScreen1, nullptr);
    EXPECT_EQ(f.touch.pauseRect, nullptr);
    EXPECT_EQ(f.machine.currentState, kStateBoot);
    EXPECT_EQ(f.machine.previousState, -1);
    EXPECT_EQ(f.canvas.gameInstance, game);

    // Without the picture the frame is painted straight onto the screen.
    record({kStateBoot}, [](int32_t, int32_t message) {
        if (message != kMsgPaint) return;
        zrlib().currentGraphics->setColor(0x0000FF);
        zrlib().currentGraphics->fillRect(0, 0, 320, 240);
    });
    game->paint(qvgaScreen->getGraphics());
    EXPECT_EQ(pixel(qvgaScreen, 319, 239), kBlue565);
}

// The logo until 4 s, the first page until 8 s, the second after that; the start-up load after 12 s.
TEST_F(QvgaStartupTest, TheSplashPagesChangeEveryFourSecondsAndTheLoadStartsAfterTwelve) {
    StateMachineState& m = flow().machine;
    // The colours by their top bits: the 320 x 240 screen keeps fewer bits a channel.
    auto colour = [this](int32_t x, int32_t y) {
        const uint16_t p = pixel(qvgaScreen, x, y);
        return std::string(p & 0x8000 ? "r" : "") + (p & 0x0400 ? "g" : "") + (p & 0x0010 ? "b" : "");
    };
    std::map<std::string, int32_t> frames;
    std::map<std::string, int32_t> firstTime;
    int32_t switchTime = -1;
    for (int i = 0; i < 500 && m.currentState != kStateTitle; ++i) {
        const int32_t state = m.currentState, time = m.stateTime;
        frame();
        ASSERT_TRUE(programStopReason().empty()) << programStopReason();
        if (state != kStateStartupLoad) continue;
        if (m.currentState == kStateLoading) switchTime = time;
        // The logo (red, 40 x 20) centred; picture 1 (green, 60 x 30) centred at (160, 90); picture 2
        // (yellow) centred at (160, 120).
        std::string page = "other";
        if (colour(160, 120) == "r" && colour(160, 90) == "rgb")
            page = "logo";
        else if (colour(160, 90) == "g" && colour(130, 75) == "g" && colour(160, 120) == "rgb")
            page = "first";
        else if (colour(160, 120) == "rg" && colour(130, 105) == "rg" && colour(160, 100) == "rgb")
            page = "second";
        if (frames[page]++ == 0) firstTime[page] = time;
    }
    EXPECT_EQ(m.currentState, kStateTitle);
    EXPECT_EQ(frames, (std::map<std::string, int32_t>{{"logo", 100}, {"first", 100}, {"second", 102}}));
    EXPECT_EQ(firstTime, (std::map<std::string, int32_t>{{"logo", 40}, {"first", 4000}, {"second", 8000}}));
    EXPECT_EQ(switchTime, 12040);
    EXPECT_EQ(flow().transition.loadKind, kLoadKindStartup);
    EXPECT_EQ((*flow().canvas.fontSlots)[0], nullptr) << "leaving drops the logo";
}

// kelvra_qvga's handlers beside kelvra_vga's, over the sample layouts.
class QvgaStatesTest : public LayoutFixture {
  protected:
    void SetUp() override {
        LayoutFixture::SetUp();
        before = &currentVariant();
    }
    void TearDown() override {
        program(*before);
        LayoutFixture::TearDown();
    }
    // The program's variant and its string pool.
    static void program(const Variant& variant) {
        selectVariant(variant);
        installSampleStringPool();
    }
    static void useQvga() {
        program(qvgaVariant());
        flow().canvas.screenWidth = 320;
        flow().canvas.screenHeight = 240;
    }
    const Variant* before = nullptr;
};

// On the title only keys 5 and 11 go on to the main menu (with the music); 18 and the stylus do not.
TEST_F(QvgaStatesTest, TheTitleGoesOnWithKeys5And11Only) {
    useQvga();
    // kelvra_qvga plays its sounds from their raw data.
    GameSoundStatics& sound = gameSound();
    sound.gameSoundEnabled = true;
    sound.gameSoundData = newObjectArray(nullptr, kGameSoundCount);
    (*sound.gameSoundData)[kGameSoundMenuMusic] = toByteArray({kGameSoundMenuMusic});
    struct Case {
        int32_t key; // -1: a tap
        bool leaves;
    };
    for (const Case& c : {Case{kKeyFire, true}, Case{kKeyCentre, true}, Case{kKeyLeftSoftkey, false},
                          Case{kKeyBackSoftkey, false}, Case{kKeyUp8, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.key);
        flow().layout.soundQuestionActive = 0;
        flow().machine.pendingState = -1;
        g_calls.clear();
        keyFrame(c.key);
        if (c.key == -1) {
            flow().pointer.pointerReleaseX = 160;
            flow().pointer.pointerReleaseY = 120;
        }
        State3TitleQvga(nullptr, kMsgUpdate);
        EXPECT_EQ(flow().machine.pendingState, c.leaves ? kStateMainMenu : -1);
        const std::vector<std::string> music = callsOf(25);
        EXPECT_EQ(std::count(music.begin(), music.end(), "start"), c.leaves ? 1 : 0);
        GameSoundStopAll();
    }
    // While the sound question is up no key is taken here.
    flow().layout.soundQuestionActive = 1;
    flow().machine.pendingState = -1;
    keyFrame(kKeyFire);
    State3TitleQvga(nullptr, kMsgUpdate);
    EXPECT_EQ(flow().machine.pendingState, -1);
}

// The title picture: kelvra_vga fills black and centres it, kelvra_qvga draws it from (0, 0) over what
// was there.
TEST_F(QvgaStatesTest, TheTitlePictureStandsAtTheCornerWithNoFill) {
    struct Case {
        const char* program;
        bool qvga;
        int32_t w, h;
        int32_t pictureX, pictureY; // its top-left corner
        uint16_t around;            // a pixel away from the picture
    };
    for (const Case& c : {Case{"kelvra_vga", false, 640, 480, 290, 225, kBlack565},
                          Case{"kelvra_qvga", true, 320, 240, 0, 0, kMagenta565}}) {
        SCOPED_TRACE(c.program);
        if (c.qvga) useQvga();
        flow().canvas.screenWidth = c.w;
        flow().canvas.screenHeight = c.h;
        flow().canvas.imageSlots = newObjectArray(nullptr, 3);
        (*flow().canvas.imageSlots)[0] = picture(60, 30, 0x0000FF);
        flow().layout.soundQuestionActive = 0;
        flow().popup.popupUp = 1; // no prompt
        Image* screen = picture(c.w, c.h, 0xFF00FF);
        zrlib().currentGraphics = screen->getGraphics();
        (c.qvga ? State3TitleQvga : State3Title)(nullptr, kMsgPaint);
        EXPECT_EQ(pixel(screen, c.pictureX, c.pictureY), kBlue565);
        EXPECT_EQ(pixel(screen, c.pictureX + 59, c.pictureY + 29), kBlue565);
        EXPECT_EQ(pixel(screen, c.pictureX + 60, c.pictureY + 30), c.around);
        EXPECT_EQ(pixel(screen, c.w - 1, 0), c.around);
    }
}

// Leaving the main menu for a game: kelvra_vga drops the interface sprites and layouts, kelvra_qvga keeps
// them for its layout pause pages; both swap the menu texts for the game texts and reset the keys.
TEST_F(QvgaStatesTest, LeavingTheMainMenuKeepsTheLayoutsOnlyInQvga) {
    for (bool qvga : {false, true}) {
        SCOPED_TRACE(qvga ? "kelvra_qvga" : "kelvra_vga");
        if (qvga) useQvga();
        // Each program's own layout pack: kelvra_qvga's holds no touch records.
        serveScreens(
            qvga
                ? tools::loadLayoutScreens(std::string(KELVRA_SOURCE_DIR) + "/data/layouts/qvga/layouts.json",
                                           tools::PoolNumbering::qvga)
                : tools::loadLayoutScreens(std::string(KELVRA_SOURCE_DIR) + "/data/layouts/layouts.json"));
        ASSERT_TRUE(InterfaceLayoutLoad(nullptr));
        FlowStatics& f = flow();
        f.canvas.layoutElementSprite = elementSprite();
        f.canvas.layoutBackgroundSprite = elementSprite();
        ShortArray* table = f.layout.layoutTable;
        ASSERT_NE(table, nullptr);
        int32_t first = 0, end = 0;
        LayoutScreenRecords(kScreenMainList, first, end);
        ASSERT_LT(first, end);
        f.menus.menuTextsLoaded = 1;
        keyFrame(kKeyFire, 2);
        (qvga ? State6MainMenuQvga : State6MainMenu)(nullptr, kMsgLeave);
        EXPECT_EQ(f.layout.layoutTable, qvga ? table : nullptr);
        EXPECT_EQ(f.canvas.layoutBackgroundSprite != nullptr, qvga);
        EXPECT_EQ(f.canvas.layoutElementSprite != nullptr, qvga);
        if (qvga) {
            int32_t again = 0, againEnd = 0;
            LayoutScreenRecords(kScreenMainList, again, againEnd);
            EXPECT_EQ(again, first);
            EXPECT_EQ(againEnd, end);
        }
        EXPECT_EQ(f.menus.menuTextsLoaded, 0);
        EXPECT_FALSE(ZRLib::isKeyHeld(kKeyFire));
        (void)programStopReason();
    }
}

// The text dialog's font palette: 1 (red in the known font) in kelvra_vga, 0 (white) in kelvra_qvga.
TEST_F(QvgaStatesTest, TheTextDialogDrawsInItsProgramsPalette) {
    for (bool qvga : {false, true}) {
        SCOPED_TRACE(qvga ? "kelvra_qvga" : "kelvra_vga");
        if (qvga) useQvga();
        const int32_t w = flow().canvas.screenWidth, h = flow().canvas.screenHeight;
        flow().canvas.fontSlots = newObjectArray(nullptr, 4);
        (*flow().canvas.fontSlots)[1] = knownFont();
        flow().popup.popupWrappedText = String::initFromCString("A");
        flow().transition.loadStep = 20;
        Image* screen = picture(w, h);
        zrlib().currentGraphics = screen->getGraphics();
        (qvga ? State14DialogQvga : State14Dialog)(nullptr, kMsgPaint);
        // The 4-pixel 'A' centred at the middle, from y 20: red in palette 1, white in palette 0.
        const uint16_t a = pixel(screen, w / 2, 25);
        EXPECT_EQ(a == kRed565, !qvga) << a;
        EXPECT_EQ((a & 0x07E0) != 0, qvga) << a;
    }
}

// A load that ends towards the retry question: with tries left kelvra_qvga first raises the retry popup
// with the count; kelvra_vga, or no tries left, or another state, raises nothing. A load not yet done
// switches nowhere.
TEST_F(QvgaStatesTest, ATransitionToTheRetryQuestionWithTriesLeftRaisesTheRetryPopupFirst) {
    struct Case {
        const char* what;
        bool qvga;
        int32_t target, tries;
        bool done;
        bool switched, popup;
    };
    const Case cases[] = {
        {"kelvra_vga, tries left", false, kStatePopupResult, 2, true, true, false},
        {"kelvra_qvga, tries left", true, kStatePopupResult, 2, true, true, true},
        {"kelvra_qvga, no tries left", true, kStatePopupResult, 0, true, true, false},
        {"kelvra_qvga, another state", true, kStatePlay, 2, true, true, false},
        {"kelvra_qvga, load not done", true, kStatePopupResult, 2, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        program(c.qvga ? qvgaVariant() : vgaVariant());
        flow().popup = PopupState{};
        flow().machine.pendingState = -1;
        TransitionState& t = flow().transition;
        t.loadActive = 1;
        t.loadDone = c.done ? 1 : 0;
        t.stateAfterLoad = c.target;
        levels().play.livesLeft = c.tries;
        EXPECT_EQ(TransitionEnd(), c.switched);
        EXPECT_EQ(flow().machine.pendingState, c.switched ? c.target : -1);
        EXPECT_EQ(flow().popup.popupUp, c.popup ? 1 : 0);
        if (c.popup) {
            EXPECT_EQ(flow().popup.popupTextId, 231);
        }
        EXPECT_EQ(t.stateAfterLoad, c.switched ? -1 : c.target);
    }
}

// Play's entry softkeys: kelvra_qvga keeps the pause icon (8) on the right whether or not a text or a
// sequence covers the scene.
TEST_F(QvgaStatesTest, PlayStartsWithTheRightSoftkey8InQvga) {
    struct Case {
        bool qvga;
        bool sequence;
        int32_t left, right;
    };
    for (const Case& c : {Case{false, false, -1, -1}, Case{false, true, 5, -1}, Case{true, false, -1, 8},
                          Case{true, true, 5, 8}}) {
        SCOPED_TRACE(std::string(c.qvga ? "kelvra_qvga" : "kelvra_vga") + (c.sequence ? ", sequence" : ""));
        program(c.qvga ? qvgaVariant() : vgaVariant());
        levels().play.sequenceActive = c.sequence ? 1 : 0;
        dialogueBox().textBoxShown = 0;
        PlayEntrySoftkeys();
        EXPECT_EQ(flow().softkeys.softkeyLeft, c.left);
        EXPECT_EQ(flow().softkeys.softkeyRight, c.right);
    }
}

// Play mode 1 entered from the main menu plays sound 24 (when sound is on); neither play state clears
// anything on leaving.
TEST_F(QvgaStatesTest, PlayMode1FromTheMainMenuPlaysSound24AndLeavingKeepsThePlayFlag) {
    GameSoundStatics& sound = gameSound();
    sound.gameSounds = newObjectArray(nullptr, kGameSoundCount);
    auto* player = newObject<ScriptedPlayer>(24);
    player->state = MediaPlayer::PREFETCHED;
    (*sound.gameSounds)[24] = player;
    struct Case {
        int32_t previous;
        bool soundOn;
        int starts;
    };
    for (const Case& c :
         {Case{kStateMainMenu, true, 1}, Case{kStateMainMenu, false, 0}, Case{kStatePause, true, 0}}) {
        SCOPED_TRACE(std::to_string(c.previous) + (c.soundOn ? " sound on" : " sound off"));
        sound.gameSoundEnabled = c.soundOn;
        sound.gameSoundCurrent = -1;
        player->state = MediaPlayer::PREFETCHED;
        flow().machine.previousState = c.previous;
        g_calls.clear();
        State21PlayQvga(nullptr, kMsgEnter);
        const std::vector<std::string> calls = callsOf(24);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "start"), c.starts);
    }
    for (auto* handler : {State19PlayQvga, State21PlayQvga}) {
        levels().play.inPlay = 1;
        handler(nullptr, kMsgLeave);
        EXPECT_EQ(levels().play.inPlay, 1);
    }
}

} // namespace
} // namespace kelvra::test
