// The release screen: the tip scrolls only when it is taller than its box, waits 2 s, rises at 24
// pixels a second at 40 ms frames and comes back from the bottom once wholly out; the bar shows the
// progress; only key 5, key 11 or a tap continues after the release, and the menu music then starts.
#include "game/flow/touch/Pointer.h"
#include "tests/game/flow/loading/StartupFixture.h"

namespace kelvra::test {
namespace {

// The element sprite's frames are green boxes of the bar's size, the last one (58, the full bar) red.
constexpr uint32_t kBarColour = 0xFF00FF00u, kFullBarColour = 0xFFFF0000u, kBackgroundColour = 0xFF000080u;

class LoadingScreenTest : public StartupFixture {
  protected:
    void SetUp() override {
        StartupFixture::SetUp();
        LoadingScreenRegister();
        record({kStateMainMenu});
        CanvasState& c = flow().canvas;
        c.fontSlots = newObjectArray(nullptr, 4);
        (*c.fontSlots)[1] = knownFont();
        (*c.fontSlots)[2] = knownFont();
        c.imageSlots = newObjectArray(nullptr, 3);
        c.layoutBackgroundSprite = load(boxSprite(1, 640, 480, kBackgroundColour));
        c.layoutElementSprite = load(boxSprite(59, 351, 35, kBarColour, kFullBarColour));
    }
    static ASprite* load(const std::vector<uint8_t>& bytes) {
        ASprite* sprite = newObject<ASprite>();
        ByteArray* data = toByteArray(bytes);
        return sprite->load(data, 0, 0xFFFFFF, true) ? sprite : nullptr;
    }
    void release(const std::u16string& tip) { releaseEnter(tip, 289); }
};

TEST_F(LoadingScreenTest, ATipThatFitsNeverScrolls) {
    release(u"A B C");
    for (int i = 0; i < 200; ++i) {
        frame();
        ASSERT_EQ(flow().transition.loadingTipScroll, 0) << "frame " << i;
    }
    EXPECT_EQ(flow().transition.levelTextStill, 1);
}

TEST_F(LoadingScreenTest, ATallTipWaitsTwoSecondsRisesTwentyFourPixelsASecondAndComesBack) {
    // 12 lines of 10 pixels and 11 gaps of 1: 131 pixels, one more than the box.
    std::u16string tip = u"A";
    for (int i = 1; i < 12; ++i)
        tip += u"\nA";
    release(tip);
    const TransitionState& t = flow().transition;
    std::vector<int32_t> scroll;
    for (int i = 0; i < 400; ++i) {
        frame();
        scroll.push_back(t.loadingTipScroll);
    }
    // The wait starts with the first paint (stateTime 0); frame 50 is the first at 2000 ms.
    EXPECT_EQ(scroll[49], 0);
    EXPECT_EQ(scroll[49 + 25], -24) << "one second of scrolling";
    EXPECT_EQ(scroll[49 + 50], -48) << "two seconds";
    // Wholly out of the box at -131: it starts again from the bottom.
    const auto out = std::find_if(scroll.begin(), scroll.end(), [](int32_t s) { return s > 0; });
    ASSERT_NE(out, scroll.end());
    EXPECT_EQ(*out, 130);
    EXPECT_GT(*(out - 1), -131);
    EXPECT_LE(*(out - 1), -130);
    EXPECT_LT(scroll.back(), 130) << "and rises again";
}

TEST_F(LoadingScreenTest, TheReleaseWaitsForKeyFiveKeyElevenOrATapThenTheMenuMusicStarts) {
    const struct {
        const char* name;
        int32_t key; // -1: a tap
        bool continues;
    } cases[] = {{"key 8", 8, false}, {"key 5", 5, true}, {"key 11", 11, true}, {"a tap", -1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        release(u"A");
        log.clear();
        g_calls.clear();
        for (int i = 0; i < 18; ++i)
            frame();
        const TransitionState& t = flow().transition;
        ASSERT_EQ(t.loadDone, 1);
        // Done: the bar is gone, the prompt blinks.
        frame();
        EXPECT_EQ(flow().machine.currentState, kStateLoading);
        if (c.key >= 0)
            (*zrlib().liveKeys)[c.key] = 1;
        else
            PointerReleased(100, 100);
        frame();
        (*zrlib().liveKeys)[c.key >= 0 ? c.key : 0] = 0;
        frame();
        if (c.continues) {
            EXPECT_EQ(flow().machine.currentState, kStateMainMenu);
            const std::vector<std::string> calls = callsOf(25);
            EXPECT_EQ(std::count(calls.begin(), calls.end(), "start"), 1);
            ASSERT_FALSE(calls.empty());
            EXPECT_EQ(calls.back(), "start");
            EXPECT_EQ(t.nextLoadKind, kLoadKindNone);
        } else {
            EXPECT_EQ(flow().machine.currentState, kStateLoading);
            const std::vector<std::string> calls = callsOf(25);
            EXPECT_EQ(std::count(calls.begin(), calls.end(), "start"), 0);
        }
        StateHandlersClear();
        LoadingScreenRegister();
        record({kStateMainMenu});
    }
}

TEST_F(LoadingScreenTest, TheReleaseBarShowsTheProgressAndTheMissingSpritesFallBackToThePlainBar) {
    release(u"A");
    frame();
    frame(); // loadStep 2 of 18: 2 * 351 / 18 = 39 pixels of the full bar
    int32_t empty = 0, full = 0;
    for (int32_t x = 0; x < 640; ++x) {
        empty += pixel(screen(), x, 380) == 0x07E0;
        full += pixel(screen(), x, 380) == kRed565;
    }
    EXPECT_EQ(full, 39) << "frame 58 clipped to the progress from x 145";
    EXPECT_EQ(empty, 351 - (145 + 39 - 150)) << "frame 57 from x 150, under the full part";

    flow().canvas.layoutBackgroundSprite = nullptr;
    servePack("/interface", {});
    frame();
    EXPECT_EQ(pixel(screen(), 144, 340), kWhite565) << "the plain bar's outline";
}

} // namespace
} // namespace kelvra::test
