// The on-screen controls: their placement from the sample sprite, the stop without it, the pad's
// directions, holding and letting go of pad keys, aiming the hero, the text pages' taps, the softkey
// areas, and what the touch buttons paint in each state.
#include "game/flow/touch/TouchControls.h"

#include "game/flow/popup/Popup.h"
#include "game/flow/touch/HeroView.h"
#include "runtime/lang/System.h"
#include "runtime/platform/Program.h"
#include "tests/game/flow/menus/MenuFixture.h"

namespace kelvra::test {
namespace {

// The hero as far as the touch layer reads it.
class StandInHero : public HeroView {
  public:
    int32_t state() const override { return heroState; }
    // Bit 0 is the lowest. The shift is defined for bits 0 to 31 only.
    bool hasFlag(int32_t bit) const override { return (flags >> bit) & 1; }
    int32_t x() const override { return heroX; }
    int32_t y() const override { return heroY; }
    int32_t heroState = 0;
    uint32_t flags = 0;
    // Positions are in 256ths of a pixel, as the aiming test sets them with a shift by 8.
    int32_t heroX = 0, heroY = 0;
};

// Starts every test in play on level 0 with the sample controls loaded and placed, so the tests
// can use fixed screen coordinates. Touches are set up first, then PlayTouchControls turns them
// into keys or TouchButtonsDraw paints the resulting state.
class TouchControlsTest : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        programStopReset();
        // The pack must be served before StartupSpritesLoad, which reads the controls from it. The
        // stop reason is cleared earlier still, so that one found later belongs to this load.
        serveControlsPack();
        StartupSpritesLoad();
        ASSERT_NE(flow().controls.touchControlsSprite, nullptr);
        flow().machine.currentState = kStatePlay;
        levels().play.inPlay = 1;
        levels().play.currentLevel = 0;
    }
    void TearDown() override {
        // The hero is a local of its test and is gone by now, so the pointer to it must not
        // outlive the test.
        heroView() = nullptr;
        programStopReset();
        MenuFixture::TearDown();
    }

    static int8_t live(int32_t key) { return (*zrlib().liveKeys)[key]; }
    // Lists the keys with a positive count in ascending order. A key just let go has -1 and is
    // left out like an idle one, so tests that care about the difference use live().
    static std::vector<int32_t> held() {
        std::vector<int32_t> out;
        for (int32_t k = 0; k < kGameKeyCount; ++k)
            if (live(k) > 0) out.push_back(k);
        return out;
    }
    static std::vector<int32_t> rect(const IntArray* a) { return {(*a)[0], (*a)[1], (*a)[2], (*a)[3]}; }
    void clearScreen() {
        Graphics* g = zrlib().currentGraphics;
        // The clip is opened to the whole screen first, because drawing may have left a smaller
        // one that would keep old pixels.
        g->setClip(0, 0, 640, 480);
        g->setColor(0);
        g->fillRect(0, 0, 640, 480);
    }
    // A pixel more red than blue: the lit (yellow) look of the controls rather than their grey.
    bool lit(int32_t x, int32_t y) const {
        const uint16_t p = pixel(screen, x, y);
        // Red and blue both have five bits in this format, so they compare directly. The grey
        // 0x707888 has red 14 and blue 17 and does not count as lit.
        return (p >> 11) > (p & 0x1F);
    }
    // Means something only over a black screen, hence clearScreen() between paintings.
    bool painted(int32_t x, int32_t y) const { return pixel(screen, x, y) != 0; }
};

TEST_F(TouchControlsTest, TheSampleControlsArePlacedInTheirCorners) {
    const TouchControlsState& c = flow().controls;
    const TouchTables& t = flow().touch;
    EXPECT_EQ((std::vector<int32_t>{c.dpadX, c.dpadY, c.dpadCentreX, c.dpadCentreY}),
              (std::vector<int32_t>{10, 270, 110, 370}));
    // A square of 48 around the centre: 110 - 24 = 86 and 370 - 24 = 346.
    EXPECT_EQ(rect(c.dpadDeadZone), (std::vector<int32_t>{86, 346, 48, 48}));
    // The touch area reaches 10 pixels beyond the pad on each side: 10 - 10 = 0, 270 - 10 = 260,
    // and 200 + 20 = 220.
    EXPECT_EQ(rect(t.dpadRect), (std::vector<int32_t>{0, 260, 220, 220}));
    EXPECT_EQ((std::vector<int32_t>{c.actionPadX, c.actionPadY, c.mode1PadX, c.mode1PadY}),
              (std::vector<int32_t>{410, 250, 490, 330}));
    EXPECT_EQ(rect(t.actionRectMode0), (std::vector<int32_t>{525, 365, 90, 90}));
    // The area in use starts out as the one of mode 0.
    EXPECT_EQ(rect(t.actionRect), rect(t.actionRectMode0));
    EXPECT_EQ(rect(t.actionRectMode1), (std::vector<int32_t>{520, 360, 90, 90}));
    EXPECT_EQ(rect(t.starRect), (std::vector<int32_t>{420, 380, 70, 70}));
    EXPECT_EQ(rect(t.upRect), (std::vector<int32_t>{540, 260, 70, 70}));
    EXPECT_EQ((std::vector<int32_t>{c.pauseButtonX, c.pauseButtonY}), (std::vector<int32_t>{570, 10}));
    EXPECT_EQ(rect(t.pauseRect), (std::vector<int32_t>{560, 0, 80, 80}));
    // The banner starts at minus its own height, just above the top edge.
    const OverlayState& o = flow().overlays;
    EXPECT_EQ((std::vector<int32_t>{o.bannerHalfWidth, o.bannerHeight, o.bannerY}),
              (std::vector<int32_t>{200, 40, -40}));
    EXPECT_EQ(programStopReason(), "");
}

TEST_F(TouchControlsTest, WithoutTheControlsSpriteStartUpStopsNamingItAndWithoutTheBannerItHides) {
    struct Case {
        const char* what;
        bool controls, banner;
        bool stops;
    };
    const Case cases[] = {
        {"no pack", false, false, true},
        {"no entry 0", false, true, true},
        {"no banner", true, false, false},
    };
    for (const Case& c : cases) {
        programStopReset();
        // SetUp has already loaded the controls, so the state, the served files and the pack
        // statics are all emptied before a case decides what exists. The stream opener is put back
        // after the statics are cleared, and then the load runs again.
        flow().controls = TouchControlsState{};
        g_soundFiles().clear();
        clearPackStatics();
        setPackStreamOpener(openSoundFile);
        // With neither part wanted, no pack is served at all.
        if (c.controls || c.banner) serveControlsPack(c.controls, c.banner);
        StartupSpritesLoad();
        EXPECT_EQ(programStopReason().find("pack \"/controls\" entry 0") != std::string::npos, c.stops)
            << c.what << ": " << programStopReason();
        EXPECT_EQ(flow().controls.touchControlsSprite != nullptr, !c.stops) << c.what;
        // Only the case without a banner gets here: the missing banner stays null and start-up
        // goes on, whereas missing controls stop it.
        if (!c.stops) {
            EXPECT_EQ(flow().overlays.bannerSprite, nullptr) << c.what;
        }
    }
}

TEST_F(TouchControlsTest, TheDirectionOfAPointFromThePadsCentre) {
    struct Case {
        int32_t dx, dy; // up is positive
        int32_t key;
        const char* what;
    };
    // The sector edges are ratios in 256ths. Up or down holds while |dx| * 256 / |dy| is at most
    // 106. Sideways, the upper diagonals begin at a rise of 148 per 256 and the lower ones at a
    // fall of 107, so the same slope differs by side: 10 * 256 / 20 = 128 is plain right going up
    // but down-right going down.
    const Case cases[] = {
        {0, 10, 8, "straight up"},
        {0, -10, 14, "straight down"},
        {10, 0, 12, "right"},
        {-10, 0, 10, "left"},
        {106, 256, 8, "up-right: the vertical sector's edge"},
        {107, 256, 9, "up-right: past it"},
        {106, -256, 14, "down-right: the vertical sector's edge"},
        {107, -256, 15, "down-right: past it"},
        {-106, 256, 8, "up-left: the vertical sector's edge"},
        {-107, 256, 7, "up-left: past it"},
        {-106, -256, 14, "down-left: the vertical sector's edge"},
        {-107, -256, 13, "down-left: past it"},
        {99, 239, 8, "106.04 truncates to 106"},
        {10, 10, 9, "45 degrees up-right"},
        {20, 10, 12, "slope 0.5 up"},
        {20, -10, 15, "slope 0.5 down"},
        {256, 148, 9, "the up-right diagonal's first point"},
        {256, 147, 12, "just below it"},
        {-256, 148, 7, "the up-left diagonal's first point"},
        {-256, 147, 10, "just below it, left"},
        {256, -107, 15, "the down-right diagonal's first point"},
        {256, -106, 12, "just above it"},
        {-256, -107, 13, "the down-left diagonal's first point"},
        {-256, -106, 10, "just above it, left"},
    };
    // Table rows count up as positive while screen y grows downwards, so dy is subtracted from the
    // pad's centre (110, 370).
    for (const Case& c : cases)
        EXPECT_EQ(TouchDirection(110 + c.dx, 370 - c.dy), c.key) << c.what;
}

TEST_F(TouchControlsTest, ThePadLetsAKeyGoBeforePressingTheNextAndKeepsItInTheDeadZone) {
    // 70 pixels straight above the centre, well outside the dead zone.
    drag(110, 300);
    PlayTouchControls();
    EXPECT_EQ(held(), std::vector<int32_t>{8});
    EXPECT_EQ(flow().pointer.touchKey, 8);
    // A small sideways move, 2 across and 70 up, stays inside the up sector.
    drag(112, 300);
    PlayTouchControls();
    EXPECT_EQ(live(8), 1) << "the same direction stays held as it was";
    // The old key has to be let go before the new one is pressed, or both directions would be held
    // at once.
    drag(180, 370);
    PlayTouchControls();
    EXPECT_EQ(held(), std::vector<int32_t>{12}) << "up let go, right pressed";
    // Inside the dead zone, 86 to 134 by 346 to 394, no new direction is read and the last one
    // goes on.
    drag(112, 372);
    PlayTouchControls();
    EXPECT_EQ(held(), std::vector<int32_t>{12}) << "the dead zone keeps it";
    // A release in the dead zone still ends the held key, and it is consumed so nothing else acts
    // on it.
    tap(112, 372);
    PlayTouchControls();
    EXPECT_EQ(held(), std::vector<int32_t>{});
    EXPECT_EQ(flow().pointer.touchKey, -1);
    EXPECT_FALSE(PointerIsReleased());

    drag(40, 370);
    PlayTouchControls();
    tap(40, 370);
    PlayTouchControls();
    // held() would be empty for an idle key too, so the count itself is checked: -1 marks a key
    // that was just let go.
    EXPECT_EQ(live(10), -1) << "a release on the pad lets its direction go";
    EXPECT_EQ(flow().pointer.touchKeyReleased, 1);
    EXPECT_FALSE(PointerIsReleased());
}

TEST_F(TouchControlsTest, WithTheAbilityTheDragAimsTheHeroInItsState32) {
    StandInHero hero;
    hero.heroState = kHeroStateAim;
    hero.heroX = 300 << 8;
    hero.heroY = 100 << 8;
    heroView() = &hero;
    levels().play.abilityFlag = 1;
    // The point lies on the pad's touch area, so this also shows that aiming takes precedence over
    // the directions.
    drag(50, 400);
    PlayTouchControls();
    // The offset is stylus minus hero in 256ths of a pixel: (50 - 300) * 256 = -64000 across and
    // (400 - 100) * 256 = 76800 down.
    EXPECT_EQ(levels().play.heroTargetOffsetX, (50 << 8) - (300 << 8));
    EXPECT_EQ(levels().play.heroTargetOffsetY, (400 << 8) - (100 << 8));
    EXPECT_EQ(held(), std::vector<int32_t>{}) << "no direction key";
    tap(50, 400);
    PlayTouchControls();
    EXPECT_TRUE(PointerIsReleased()) << "the release on the pad is left";
    // The ability stays on and only the state changes. The same point is 60 left and 30 below the
    // centre, a fall of 128 per 256, which is past 107 and so gives down-left, key 13.
    hero.heroState = 0;
    drag(50, 400);
    PlayTouchControls();
    EXPECT_EQ(held(), std::vector<int32_t>{13}) << "out of state 32 the pad presses keys again";
}

TEST_F(TouchControlsTest, TextPagesSwallowTouchesFirstThenATapContinues) {
    PlayState& play = levels().play;
    // Read once, so every case measures its age from the same moment. The ages of 100 and 5000 ms
    // lie far from the 3 s limit, so a slow run does not change the result.
    const auto now = static_cast<int32_t>(java_lang_System::currentTimeMillis());
    struct Case {
        const char* what;
        int8_t cutscene, levelText;
        int32_t startedAgo;
        int32_t x, y;
        int32_t key; // -1 none
    };
    // The level text page has no waiting time. Its tap at (40, 370) is on the pad and would mean
    // left in play, yet here it continues with key 5.
    const Case cases[] = {
        {"a fresh cutscene text", 1, 0, 100, 300, 200, -1},
        {"a cutscene text after 3 s", 1, 0, 5000, 300, 200, 5},
        {"its pause button", 1, 0, 5000, 600, 40, 19},
        {"the level text page", 0, 1, 0, 40, 370, 5},
    };
    for (const Case& c : cases) {
        play.cutsceneTextActive = c.cutscene;
        play.levelTextActive = c.levelText;
        play.cutsceneTextStart = now - c.startedAgo;
        // Cleared per case, so a 1 afterwards was set by this call.
        play.cutsceneTextReady = 0;
        keyDown(-1);
        tap(c.x, c.y);
        PlayTouchControls();
        EXPECT_EQ(ZRLib::getFirstKeyPressed(), c.key) << c.what;
        // The release is consumed even when the text is too fresh to accept it, so an early tap
        // cannot take effect later.
        EXPECT_FALSE(PointerIsReleased()) << c.what;
        EXPECT_EQ(flow().pointer.touchContinueActive, c.key >= 0 ? 1 : 0) << c.what;
        EXPECT_EQ(play.cutsceneTextReady, c.cutscene && c.key >= 0 ? 1 : 0)
            << c.what << ": the continue arrow shows once the text takes input";
    }
}

TEST_F(TouchControlsTest, ASoftkeyAreaTakesAReleaseOnlyWhileItsSoftkeyExists) {
    IntArray* areas = newIntArray(8);
    // Two areas of x, y, width and height: the left softkey at 0 and the right one at 490, both
    // along the bottom edge.
    const int32_t values[8] = {0, 436, 150, 44, 490, 436, 150, 44};
    for (int32_t i = 0; i < 8; ++i)
        (*areas)[i] = values[i];
    flow().touch.touchRectsSoftkeys = areas;
    levels().play.levelTextActive = 1;
    // The tap at (600, 460) lies in the right area both times. With a softkey there it becomes key
    // 19, and with -1 the check declines it and the text page takes it as key 5.
    for (int32_t right : {3, -1}) {
        flow().softkeys.softkeyRight = right;
        keyDown(-1);
        tap(600, 460);
        // The softkeys are asked first, and the controls run only if the release was not taken.
        if (!SoftkeyTouchCheck()) PlayTouchControls();
        EXPECT_EQ(ZRLib::getFirstKeyPressed(), right == -1 ? 5 : 19) << right;
    }
}

TEST_F(TouchControlsTest, TheButtonsPaintedInThePlayStates) {
    struct Case {
        const char* what;
        int32_t state;
        bool popup, levelText, inPlay;
        int32_t dragX, dragY;
        bool pause, pausePressed, pad;
    };
    // A drag at -1000 is no drag at all. The pause area starts at x 560 and its edge is excluded,
    // so a drag at exactly 560 leaves the button unpressed.
    const Case cases[] = {
        {"in play", kStatePlay, false, false, true, -1000, -1000, true, false, true},
        {"the pause button pressed", kStatePlay2, false, false, true, 600, 40, true, true, true},
        {"a drag on its edge is outside", kStatePlay, false, false, true, 560, 40, true, false, true},
        {"under a popup", kStatePlay, true, false, true, -1000, -1000, false, false, false},
        {"on the level text page", kStatePlay, false, true, true, -1000, -1000, false, false, false},
        {"out of play the pause button alone", kStatePlay, false, false, false, -1000, -1000, true, false,
         false},
        {"the level end paints none", kStateLevelEnd, false, false, true, -1000, -1000, false, false, false},
    };
    for (const Case& c : cases) {
        clearScreen();
        flow().machine.currentState = c.state;
        flow().popup.popupUp = c.popup;
        levels().play.levelTextActive = c.levelText;
        levels().play.inPlay = c.inPlay;
        drag(c.dragX, c.dragY);
        TouchButtonsDraw(zrlib().currentGraphics);
        // The sample points sit on the pause button, on the pad's left rim and on the action
        // panel, so each painted part is tested on its own.
        EXPECT_EQ(painted(575, 15), c.pause) << c.what;
        // An unpainted pixel is black and can never be lit, so the pressed look is checked only
        // where a button is expected.
        if (c.pause) {
            EXPECT_EQ(lit(575, 15), c.pausePressed) << c.what;
        }
        EXPECT_EQ(painted(15, 370), c.pad) << c.what;
        EXPECT_EQ(painted(560, 400), c.pad) << c.what << ": the action panel";
    }
}

TEST_F(TouchControlsTest, TheControlsAreDrawnSeeThroughByTheirAlphaPalette) {
    Graphics* g = zrlib().currentGraphics;
    // A white ground makes the blending visible: over black, a see-through grey would only look
    // darker.
    g->setColor(0xFFFFFF);
    g->fillRect(0, 0, 640, 480);
    TouchButtonsDraw(g);
    // The pad's grey ring (0x707888) over white comes out lighter than the grey itself.
    const uint16_t ring = pixel(screen, 15, 370), grey = rgb565(0xFF707888u);
    // The result must lie between the two: lighter than the plain grey in red and blue, but not
    // the untouched white.
    EXPECT_GT(ring >> 11, grey >> 11);
    EXPECT_GT(ring & 0x1F, grey & 0x1F);
    EXPECT_NE(ring, 0xFFFF);
}

TEST_F(TouchControlsTest, AHeldKeyLightsItsPartOfTheControls) {
    // The key is set directly, because drawing reads the held touch key and not the stylus that
    // caused it.
    flow().pointer.touchKey = 8;
    TouchButtonsDraw(zrlib().currentGraphics);
    EXPECT_TRUE(lit(110, 300)) << "the up wedge";
    clearScreen();
    flow().pointer.touchKey = 11;
    TouchButtonsDraw(zrlib().currentGraphics);
    EXPECT_TRUE(lit(530, 410)) << "the lit A button";
    clearScreen();
    // touchKey is still 11 here, so it is the released flag alone that puts the light out.
    flow().pointer.touchKeyReleased = 1;
    TouchButtonsDraw(zrlib().currentGraphics);
    EXPECT_FALSE(lit(530, 410)) << "nothing lit once the key is released";
}

TEST_F(TouchControlsTest, ThePauseListsArrowsShowInThePauseStateAndOnPage7) {
    // Frame 6 is the up arrow, 7 its pressed form and 8 the down arrow. Each frame's own colour
    // identifies it on the screen.
    const uint16_t up = rgb565(frameColour(6)), upPressed = rgb565(frameColour(7)),
                   down = rgb565(frameColour(8));
    flow().machine.currentState = kStatePause;
    drag(-1000, -1000);
    TouchButtonsDraw(zrlib().currentGraphics);
    EXPECT_EQ(pixel(screen, 320, 110), up);
    EXPECT_EQ(pixel(screen, 320, 440), down);
    drag(300, 100);
    TouchButtonsDraw(zrlib().currentGraphics);
    EXPECT_EQ(pixel(screen, 320, 110), upPressed);
    // The drag on the up arrow remains in force, so the empty title screen is due to the state and
    // not to a missing touch.
    clearScreen();
    flow().machine.currentState = kStateTitle;
    TouchButtonsDraw(zrlib().currentGraphics);
    EXPECT_EQ(paintedBox(screen), Box{});
    // The current page is looked up in this table by menuPage, so entry 1 must hold 7 and menuPage
    // must be 1 for page 7 to show.
    flow().menus.menuPageScreens = newIntArray(2);
    (*flow().menus.menuPageScreens)[1] = 7;
    flow().menus.menuPage = 1;
    TouchButtonsDraw(zrlib().currentGraphics);
    // The arrow appears pressed because the drag at (300, 100) still holds.
    EXPECT_EQ(pixel(screen, 320, 110), upPressed) << "page 7 in any state";
}

} // namespace
} // namespace kelvra::test
