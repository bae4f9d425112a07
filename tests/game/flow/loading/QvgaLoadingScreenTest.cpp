// kelvra_qvga's loading screen (state 4) on its 320 x 240 picture: the release screen mid-load rebuilt
// pixel by pixel from its sprites, font and tip; the bar's width; the plain bar and its fill, which draws
// nothing while it is narrower than a pixel; the tip's box and speed; keys only to continue; and a load
// end that leaves the keys as they were.
#include "game/flow/QvgaScreens.h"
#include "game/flow/layout/Layout.h"
#include "game/flow/loading/LoadingScreenQvga.h"
#include "game/flow/popup/Popup.h"
#include "game/flow/touch/Pointer.h"
#include "tests/game/flow/QvgaFlowFixture.h"
#include "tests/game/flow/loading/StartupFixture.h"

namespace kelvra::test {
namespace {

// The known font's palette 0, white through its 5-bit green.
constexpr uint16_t kInk = 0xFFDF;
constexpr uint32_t kBackground = 0xFF000080u, kBarFrame = 0xFF00FF00u, kBarFull = 0xFFFF0000u;
// The interface sprites: the background fills the picture; the bar's frame (57) is 198 x 60, its full
// form (58) 175 x 14, as the sprite bar is laid out.
constexpr int32_t kFrameW = 198, kFrameH = 60, kFullW = 175, kFullH = 14;

class QvgaLoadingScreenTest : public StartupFixture {
  protected:
    void SetUp() override {
        StartupFixture::SetUp();
        selectVariant(qvgaVariant());
        installSampleStringPool();
        StateHandlersClear();
        LoadingScreenRegisterQvga();
        record({kStateMainMenu});
        CanvasState& c = flow().canvas;
        c.screenWidth = kQvgaWidth;
        c.screenHeight = kQvgaHeight;
        c.fontSlots = newObjectArray(nullptr, 4);
        (*c.fontSlots)[1] = knownFont();
        (*c.fontSlots)[2] = knownFont();
        c.imageSlots = newObjectArray(nullptr, 3);
        c.layoutBackgroundSprite = boxFramesSprite(1, {{0, 0, 0, kQvgaWidth, kQvgaHeight, kBackground}});
        c.layoutElementSprite = boxFramesSprite(
            59, {{57, 0, 0, kFrameW, kFrameH, kBarFrame}, {58, 0, 0, kFullW, kFullH, kBarFull}});
        picture320 = picture(kQvgaWidth, kQvgaHeight, 0x123456);
        zrlib().currentGraphics = picture320->getGraphics();
    }
    void enter(const std::u16string& tip) { releaseEnter(tip, 287); }
    // One paint of the screen at a step of the load.
    void paintAt(int32_t kind, int32_t step, int32_t count) {
        TransitionState& t = flow().transition;
        t.loadKind = kind;
        t.loadStep = step;
        t.loadStepCount = count;
        t.loadDone = 0;
        State4LoadingQvga(game, kMsgPaint);
    }
    int32_t runOf(int32_t y, uint16_t colour, int32_t x0 = 0) const {
        int32_t n = 0;
        for (int32_t x = x0; x < kQvgaWidth && pixel(picture320, x, y) == colour; ++x)
            ++n;
        return n;
    }

    Image* picture320 = nullptr;
};

TEST_F(QvgaLoadingScreenTest, TheReleaseScreenMidLoadIsItsBackgroundTipAndBar) {
    setTexts({{287, u"AB C"}});
    PackLoadTextPack(String::initFromCString("/en"), 0);
    flow().transition.loadingTipText = 287;
    flow().transition.loadingTipScroll = 0;
    paintAt(kLoadKindRelease, 9, 18); // the full bar shows 9 x 175 / 18 = 87 pixels

    // The expected picture from the sources: the background; the tip's one line, its glyph cells centred
    // at x 160 from the box's top (y 50) in the font's palette 0; frame 57 at (61, 130); frame 58 at
    // (70, 175) clipped to 87.
    std::vector<uint16_t> want(size_t(kQvgaWidth * kQvgaHeight), rgb565Of(kBackground));
    auto box = [&](int32_t x0, int32_t y0, int32_t w, int32_t h, uint16_t c) {
        for (int32_t y = y0; y < y0 + h; ++y)
            for (int32_t x = x0; x < x0 + w; ++x)
                want[size_t(y * kQvgaWidth + x)] = c;
    };
    const std::string tip = "AB C";
    int32_t tipWidth = 0;
    for (char ch : tip)
        tipWidth += ch == ' ' ? kSpaceWidth : glyphWidth(ch);
    int32_t x = 160 - tipWidth / 2;
    for (char ch : tip) {
        if (ch == ' ') {
            x += kSpaceWidth;
            continue;
        }
        box(x, 50, glyphWidth(ch), kFontHeight, kInk);
        x += glyphWidth(ch);
    }
    box(61, 130, kFrameW, kFrameH, rgb565Of(kBarFrame));
    box(70, 175, 87, kFullH, rgb565Of(kBarFull));

    int32_t wrong = 0;
    for (int32_t y = 0; y < kQvgaHeight; ++y)
        for (int32_t px = 0; px < kQvgaWidth; ++px)
            if (pixel(picture320, px, y) != want[size_t(y * kQvgaWidth + px)] && wrong++ < 5)
                ADD_FAILURE() << "pixel (" << px << ", " << y << ") is " << std::hex
                              << pixel(picture320, px, y) << ", not " << want[size_t(y * kQvgaWidth + px)];
    EXPECT_EQ(wrong, 0);
}

TEST_F(QvgaLoadingScreenTest, TheBarsFollowTheProgress) {
    struct Case {
        const char* name;
        int32_t kind, step, count;
        int32_t full; // the sprite bar's full part from x 70 on row 180, or -1
        int32_t fill; // the plain bar's fill from x 74 on row 190, or -1
    };
    const Case cases[] = {
        {"half way", kLoadKindRelease, 9, 18, 87, -1},
        {"the last step keeps it full", kLoadKindRelease, 18, 18, 175, -1},
        {"a step past the count too", kLoadKindReleaseMode1, 30, 10, 175, -1},
        {"a level load shows the plain bar", kLoadKindLevel, 83, 83, -1, 172},
        {"its fill is three pixels narrower", kLoadKindLevel, 40, 83, -1, 40 * 175 / 83 - 3},
        {"and one pixel wide at a width of 4", kLoadKindLevel, 2, 83, -1, 1},
        {"and absent below", kLoadKindLevel, 1, 83, -1, 0},
        {"at the start of a load", kLoadKindLevel, 0, 83, -1, 0},
        {"the start-up load", kLoadKindStartup, 3, 6, -1, 84},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        paintAt(c.kind, c.step, c.count);
        if (c.full >= 0) {
            EXPECT_EQ(runOf(180, rgb565Of(kBarFull), 70), c.full);
            EXPECT_EQ(pixel(picture320, 70 + c.full, 180), rgb565Of(kBarFrame))
                << "the frame shows past the full part";
        } else {
            EXPECT_EQ(pixel(picture320, 72, 184), kWhite565) << "the outline's corner";
            EXPECT_EQ(pixel(picture320, 72 + 175, 184 + 14), kWhite565) << "the outline's far corner";
            EXPECT_EQ(runOf(190, kCyanBar565, 74), c.fill);
            EXPECT_EQ(pixel(picture320, 73, 190), kBlack565) << "inside the outline, left of the fill";
        }
    }
}

TEST_F(QvgaLoadingScreenTest, AMissingInterfaceSpriteShowsThePlainBarAndLoadsNothing) {
    for (int which : {0, 1}) {
        SCOPED_TRACE(which == 0 ? "no background" : "no bar sprite");
        ASprite* saved[2] = {flow().canvas.layoutBackgroundSprite, flow().canvas.layoutElementSprite};
        (which == 0 ? flow().canvas.layoutBackgroundSprite : flow().canvas.layoutElementSprite) = nullptr;
        paintAt(kLoadKindRelease, 9, 18);
        EXPECT_EQ(pixel(picture320, 72, 184), kWhite565);
        EXPECT_EQ(runOf(190, kCyanBar565, 74), 87 - 3);
        EXPECT_EQ(which == 0 ? flow().canvas.layoutBackgroundSprite : flow().canvas.layoutElementSprite,
                  nullptr);
        flow().canvas.layoutBackgroundSprite = saved[0];
        flow().canvas.layoutElementSprite = saved[1];
    }
}

TEST_F(QvgaLoadingScreenTest, TheTipScrollsOnlyWhenTallerThanItsBoxAtFortyPixelsASecond) {
    enter(u"A B C");
    for (int i = 0; i < 17; ++i) {
        frame();
        ASSERT_EQ(flow().transition.loadingTipScroll, 0) << "a tip that fits never scrolls, frame " << i;
    }
    const int32_t tip = flow().transition.loadingTipText;
    EXPECT_GE(tip, 287);
    EXPECT_LE(tip, 296);

    // 7 lines of 10 pixels and 6 gaps of 1: 76 pixels, over the box's 70.
    std::u16string tall = u"A";
    for (int i = 1; i < 7; ++i)
        tall += u"\nA";
    StateHandlersClear();
    LoadingScreenRegisterQvga();
    enter(tall);
    std::vector<int32_t> scroll;
    for (int i = 0; i < 200; ++i) {
        frame();
        scroll.push_back(flow().transition.loadingTipScroll);
    }
    EXPECT_EQ(scroll[49], 0) << "it waits 2 s";
    EXPECT_EQ(scroll[49 + 25], -40) << "one second of scrolling";
    const auto back = std::find_if(scroll.begin(), scroll.end(), [](int32_t s) { return s > 0; });
    ASSERT_NE(back, scroll.end());
    EXPECT_EQ(*back, 70) << "wholly out at the top, it starts again at the box's height";
    // It rises 1.6 pixels a frame; the frame that reaches -76 restarts it before it is seen.
    EXPECT_GT(*(back - 1), -76);
    EXPECT_LE(*(back - 1), -74);
}

TEST_F(QvgaLoadingScreenTest, OnlyKeyFiveOrElevenContinuesAfterARelease) {
    const struct {
        const char* name;
        int32_t key; // -1: a tap
        bool continues;
    } cases[] = {{"key 8", 8, false}, {"a tap", -1, false}, {"key 5", 5, true}, {"key 11", 11, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StateHandlersClear();
        LoadingScreenRegisterQvga();
        record({kStateMainMenu});
        enter(u"A");
        g_calls.clear();
        for (int i = 0; i < 18; ++i)
            frame();
        ASSERT_EQ(flow().transition.loadDone, 1);
        frame();
        if (c.key >= 0)
            (*zrlib().liveKeys)[c.key] = 1;
        else
            PointerReleased(100, 100);
        frame();
        (*zrlib().liveKeys)[c.key >= 0 ? c.key : 0] = 0;
        frame();
        EXPECT_EQ(flow().machine.currentState, c.continues ? kStateMainMenu : kStateLoading);
        const std::vector<std::string> calls = callsOf(25);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "start"), c.continues ? 1 : 0);
        PointerResetAll();
    }
}

// Into the next level kelvra_qvga releases towards the loading state itself: the continue key goes on
// with the level's load there, towards play, and starts no menu music.
TEST_F(QvgaLoadingScreenTest, AReleaseTowardsTheLoadingStateGoesOnWithTheLevelsLoad) {
    enter(u"A");
    TransitionState& t = flow().transition;
    t.stateAfterLoad = kStateLoading;
    g_calls.clear();
    for (int i = 0; i < 19; ++i)
        frame();
    ASSERT_EQ(t.loadDone, 1);
    (*zrlib().liveKeys)[5] = 1;
    frame();
    (*zrlib().liveKeys)[5] = 0;
    EXPECT_EQ(flow().machine.currentState, kStateLoading);
    EXPECT_EQ(flow().machine.pendingState, -1);
    EXPECT_EQ(t.loadKind, kLoadKindLevel);
    EXPECT_EQ(t.loadActive, 1);
    EXPECT_EQ(t.loadDone, 0);
    EXPECT_EQ(t.stateAfterLoad, kStatePlay);
    EXPECT_TRUE(callsOf(25).empty()) << "no menu music";
}

TEST_F(QvgaLoadingScreenTest, TheEndOfALoadLeavesTheKeysAlone) {
    constexpr int32_t kHeld = 3;
    for (const Variant* v : {&turnedVga(), &qvgaVariant()}) {
        SCOPED_TRACE(v->program);
        selectVariant(*v);
        TransitionStart(kLoadKindNone);
        flow().transition.loadStepCount = 1;
        (*zrlib().liveKeys)[kHeld] = 1;
        ZRLib::updateKeys();
        LoadStepDriver(game);
        EXPECT_EQ(flow().transition.loadDone, 1);
        EXPECT_EQ((*zrlib().liveKeys)[kHeld] != 0, v->id == ProgramId::qvga);
        ZRLib::resetKeys();
    }
}

TEST_F(QvgaLoadingScreenTest, TheContinuePromptTakesKeysOnlyAndStateTwentySixComesUnderTheRetriesMessage) {
    struct Case {
        const char* name;
        const Variant* variant;
        int32_t key; // -1: a tap
        int32_t lives;
        bool requested;
        bool retriesMessage;
    };
    const Case cases[] = {
        {"kelvra_vga: a tap", &turnedVga(), -1, 2, true, false},
        {"kelvra_qvga: a tap", &qvgaVariant(), -1, 2, false, false},
        {"kelvra_qvga: key 11 with retries", &qvgaVariant(), 11, 2, true, true},
        {"kelvra_qvga: key 5 without", &qvgaVariant(), 5, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selectVariant(*c.variant);
        // One screen of one level-choice record (words 2 to 6); the menu's loading page has run its load.
        ShortArray* table = flow().layout.layoutTable = newShortArray(12);
        (*table)[0] = 2;
        (*table)[1] = 7;
        (*table)[2] = kLayoutSelection;
        (*table)[3] = kSelectionLevel;
        TransitionStart(kLoadKindNone);
        TransitionState& t = flow().transition;
        t.loadDone = 1;
        t.loadingPageDone = 1;
        t.stateAfterLoad = kStatePopupResult;
        flow().machine.pendingState = -1;
        flow().popup = PopupState{};
        levels().play.livesLeft = c.lives;
        ZRLib::resetKeys();
        if (c.key >= 0)
            VirtualKeyPress(c.key, kVirtualPress);
        else
            PointerReleased(100, 100);
        LoadingScreenContinue(2);
        EXPECT_EQ(flow().machine.pendingState, c.requested ? kStatePopupResult : -1);
        EXPECT_EQ(flow().popup.popupUp, c.retriesMessage ? 1 : 0);
        if (c.retriesMessage) {
            EXPECT_EQ(flow().popup.popupTextId, 231);
        }
        PointerResetAll();
    }
}

} // namespace
} // namespace kelvra::test
