// Pointer state: stylus positions turned back into the picture exactly as the picture was turned onto
// the screen, the strict rectangle tests, consuming and resetting, and virtual key presses.
#include "game/flow/touch/Pointer.h"
#include "tests/game/flow/FlowFixture.h"

namespace kelvra::test {
namespace {

// Sends stylus events and virtual keys into the pointer layer and reads back the shared pointer
// state and key arrays. A press sets both the press and the drag position, a drag moves only the
// latter, and a release clears both and leaves its own position until it is consumed. The tests
// follow that order, since each event's result depends on what the one before left.
class PointerTest : public FlowFixture {
  protected:
    // Returns press, drag and release as x, y pairs in that order, so one comparison also shows
    // which positions were left alone.
    static std::vector<int32_t> positions() {
        const PointerState& p = flow().pointer;
        return {p.pointerPressX.load(), p.pointerPressY.load(),   p.pointerDragX.load(),
                p.pointerDragY.load(),  p.pointerReleaseX.load(), p.pointerReleaseY.load()};
    }
};

constexpr int32_t N = kPointerNone;

TEST_F(PointerTest, ATapLandsOnThePicturePixelDrawnUnderIt) {
    // Screen (sx, sy) shows picture (sy, 479 - sx).
    PointerPressed(0, 0);
    EXPECT_EQ(positions(), (std::vector<int32_t>{0, 479, 0, 479, N, N}));
    PointerDragged(479, 639);
    // The drag to (479, 639) becomes (639, 479 - 479) = (639, 0), while the press position stays
    // where it began.
    EXPECT_EQ(positions(), (std::vector<int32_t>{0, 479, 639, 0, N, N}));
    PointerReleased(10, 20);
    EXPECT_EQ(positions(), (std::vector<int32_t>{N, N, N, N, 20, 469}));
    PointerPressed(5, 6);
    // A new press also removes the release that was still waiting.
    EXPECT_EQ(positions(), (std::vector<int32_t>{6, 474, 6, 474, N, N}));

    selectVariant(qvgaVariant());
    PointerPressed(7, 8);
    EXPECT_EQ(positions(), (std::vector<int32_t>{7, 8, 7, 8, N, N})) << "an unturned screen is the picture";
}

TEST_F(PointerTest, RectangleTestsAreStrict) {
    // Written directly, so the numbers are picture coordinates and are not turned.
    flow().pointer.pointerPressX = 10;
    flow().pointer.pointerPressY = 20;
    // Both edges are excluded: 9 < 10 < 11 and 19 < 20 < 21 pass, and an edge equal to the point
    // fails, as the next two lines show.
    EXPECT_TRUE(PointerPressedIn(9, 19, 11, 21));
    EXPECT_FALSE(PointerPressedIn(10, 19, 11, 21));
    EXPECT_FALSE(PointerPressedIn(9, 19, 11, 20));
    // The width and height form ends at 9 + 2 = 11 and 19 + 2 = 21, the same rectangle as above.
    EXPECT_TRUE(PointerPressedInRect(9, 19, 2, 2));
    EXPECT_FALSE(PointerPressedInRect(10, 20, 5, 5));
    EXPECT_FALSE(PointerReleasedIn(-1, -1, 640, 480)) << "none lies at -1000, off the picture";
    EXPECT_TRUE(PointerIsPressed());
    EXPECT_FALSE(PointerIsReleased());
    EXPECT_FALSE(PointerIsDragging());
}

TEST_F(PointerTest, ConsumeAndResetClearWhatTheyShould) {
    PointerPressed(1, 1);
    KeyPressedHandler(-5);
    // With no release waiting, the press is cleared but the drag and the keys stay, so a stylus
    // still held down keeps acting.
    PointerReleaseConsume();
    EXPECT_EQ(positions(), (std::vector<int32_t>{N, N, 1, 478, N, N})) << "no release: the drag stays";
    EXPECT_EQ((*zrlib().liveKeys)[5], 1);

    PointerReleased(1, 1);
    PointerReleaseConsume();
    EXPECT_EQ(positions(), (std::vector<int32_t>(6, N)));
    EXPECT_EQ((*zrlib().liveKeys)[5], 0) << "a consumed release clears the keys";

    PointerPressed(1, 1);
    flow().pointer.touchKey = 5;
    KeyPressedHandler(-5);
    // Unlike consuming, the full reset needs no release: it drops the drag, the touch key and the
    // live keys at once.
    PointerResetAll();
    EXPECT_EQ(positions(), (std::vector<int32_t>(6, N)));
    EXPECT_EQ(flow().pointer.touchKey.load(), -1);
    EXPECT_EQ((*zrlib().liveKeys)[5], 0);
}

TEST_F(PointerTest, VirtualKeysPressLikeTheKeypad) {
    struct Case {
        const char* name;
        int32_t state;
        int8_t popupUp;
        int32_t key;
        int8_t liveBefore;
        int8_t liveAfter, frameAfter;
        int32_t touchKey;
    };
    // A negative count is a let-go key and restarts at 1, while a positive one is already held and
    // neither grows nor counts as a new press. The touch key is recorded only for a new press in
    // the two play states with no popup up.
    const Case cases[] = {
        {"a press in play", 19, 0, 5, 0, 1, 1, 5},   {"a press after a release", 21, 0, 7, -3, 1, 1, 7},
        {"a held key stays", 19, 0, 5, 4, 4, 0, -1}, {"a press under a popup", 19, 1, 5, 0, 1, 1, -1},
        {"a press in a menu", 6, 0, 5, 0, 1, 1, -1}, {"a key outside the twenty", 19, 0, 20, 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        ZRLib::resetKeys();
        flow().pointer.touchKey = -1;
        // Starts as released, so that a recorded press can be seen clearing it.
        flow().pointer.touchKeyReleased = 1;
        flow().machine.currentState = c.state;
        flow().popup.popupUp = c.popupUp;
        // The key arrays are indexed by key, so the case with key 20 must not touch them here or
        // in the checks.
        if (c.key < 20) (*zrlib().liveKeys)[c.key] = c.liveBefore;
        VirtualKeyPress(c.key, kVirtualPress);
        if (c.key < 20) {
            EXPECT_EQ((*zrlib().liveKeys)[c.key], c.liveAfter) << c.name;
            EXPECT_EQ((*zrlib().frameKeys)[c.key], c.frameAfter) << c.name;
        }
        EXPECT_EQ(flow().pointer.touchKey.load(), c.touchKey) << c.name;
        EXPECT_EQ(flow().pointer.touchKeyReleased.load(), c.touchKey >= 0 ? 0 : 1) << c.name;
    }
    flow().machine.currentState = 19;
    flow().pointer.touchKeyReleased = 0;
    // The last case left key 5 at 0, and a release still marks it -1 in both arrays.
    VirtualKeyPress(5, kVirtualRelease);
    EXPECT_EQ((*zrlib().liveKeys)[5], -1);
    EXPECT_EQ((*zrlib().frameKeys)[5], -1);
    EXPECT_EQ(flow().pointer.touchKeyReleased.load(), 1);
}

} // namespace
} // namespace kelvra::test
