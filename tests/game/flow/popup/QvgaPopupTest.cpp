// kelvra_qvga's popup beside kelvra_vga's: bodies wrapped at 270 pixels, text 212 without the lives
// line, and the key rules (217 and the confirm keys, the last-try question's toggle, the completion
// notice, cancelling a yes/no question, no stylus).
#include "game/GameValues.h"
#include "game/flow/popup/Popup.h"
#include "game/flow/popup/PopupQvga.h"
#include "game/flow/touch/Pointer.h"
#include "tests/game/flow/QvgaFlowFixture.h"

namespace kelvra::test {
namespace {

// Opens popups in the selected program, feeds keys or a stylus release to PopupKeys, and reads the
// outcome from the shared flow state. Every case calls use() first, because it selects the
// variant, empties the popup state and installs the texts. Only then is a popup opened, and
// press() runs the key handler once per key. The layout and tap tests compare the turned VGA
// program with the QVGA one, while the key table runs on QVGA alone.
class QvgaPopupTest : public QvgaFlowFixture {
  protected:
    void SetUp() override {
        QvgaFlowFixture::SetUp();
        // Wide enough that kelvra_vga's body width (the box less 20) holds what 270 pixels do not.
        getStaticClass().screen.popupBoxWidth = 610;
        getStaticClass().screen.popupCentreY = 120;
    }
    // The fixed texts go in after the sample pool, so the ids used below hold these short strings
    // when a popup is opened. The notice and both transition fields are zeroed so that nothing
    // from an earlier case reaches the next one.
    void use(const Variant& v) {
        selectVariant(v);
        installSampleStringPool();
        flow().popup = PopupState{};
        flow().menus.completionNoticePending = 0;
        flow().transition.transitionStyle = 0;
        flow().menus.menuTransitionPhase = 0;
        setTexts({{23, longBody()}, {27, u"D"}, {212, u"C"}, {210, u"E"}, {229, u"B"}, {217, u"C"}});
    }
    // 40 words "A": 277 pixels in the known font.
    static std::u16string longBody() {
        // One "A" and 39 times " A" give 40 letters of 4 pixels and 39 spaces of 3, which is 160 +
        // 117 = 277. That exceeds 270 but fits the 610 - 20 = 590 of the other program.
        std::u16string s = u"A";
        for (int i = 1; i < 40; ++i)
            s += u" A";
        return s;
    }
    // longBody() holds no line feed of its own, so one in the wrapped text can only come from a
    // break.
    static bool wraps(String* s) { return textOf(s).find(u'\n') != std::u16string::npos; }
    // Keys are reset first, so each call shows the handler at most one new key. A negative key
    // runs the handler with no key at all.
    static void press(int32_t key) {
        ZRLib::resetKeys();
        if (key >= 0) VirtualKeyPress(key, kVirtualPress);
        PopupKeys();
    }
};

TEST_F(QvgaPopupTest, BodiesWrapAtTwoHundredSeventyPixelsAndTextTwoTwelveHasNoLivesLine) {
    struct Case {
        const char* name;
        std::function<void()> open;
        bool vgaWraps, qvgaWraps;
    };
    const Case cases[] = {
        {"a question", [] { PopupShow(23, 0, 1, 6, 7); }, false, true},
        {"a simple question", [] { PopupShowSimple(23, 0, true); }, false, true},
        {"a ready text", [] { PopupTextSet(zrtext::getString(23)); }, false, true},
    };
    for (const Case& c : cases)
        for (const Variant* v : {&turnedVga(), &qvgaVariant()}) {
            SCOPED_TRACE(std::string(c.name) + " in " + v->program);
            use(*v);
            c.open();
            EXPECT_EQ(wraps(flow().popup.popupWrappedText),
                      v->id == ProgramId::qvga ? c.qvgaWraps : c.vgaWraps);
            EXPECT_EQ(flow().machine.repaintFlag, 1);
        }
    // The lives line takes its number from here and its label from text 27, so "C" becomes "C\nD:
    // 2" in the VGA program.
    levels().play.livesLeft = 2;
    for (const Variant* v : {&turnedVga(), &qvgaVariant()}) {
        SCOPED_TRACE(v->program);
        use(*v);
        // The second argument is the answer selected at the start, read back below as
        // popupSelection. The third makes it a yes/no question that can be cancelled, and is off
        // here.
        PopupShow(212, 1, 0, 6, 7);
        EXPECT_EQ(textOf(flow().popup.popupText), v->id == ProgramId::qvga ? u"C" : u"C\nD: 2");
        EXPECT_EQ(flow().popup.popupQuestion, 1);
        EXPECT_EQ(flow().popup.popupSelection, 1);
    }
}

TEST_F(QvgaPopupTest, KeysFollowTheProgramsRules) {
    struct Case {
        const char* name;
        int32_t textId;
        bool question, yesNo;
        int32_t state, lives;
        std::vector<int32_t> keys;
        int32_t wantSelection;
        bool wantClosed;
        bool wantNotice; // the completion notice, pending before the keys
    };
    // Selection starts at 0 and each accepted toggle flips it, so keys 2, 14 and 1 give 1, 0 and
    // 1. Cancelling is a third answer, 2. For text 210 the toggle is blocked only by state 19
    // together with no lives, so the two rows after it change one of these each.
    const Case cases[] = {
        {"217 ignores fire and key 11", 217, true, true, 19, 1, {5, 11}, 0, false, true},
        {"217 closes on the left softkey", 217, true, true, 19, 1, {18}, 0, true, false},
        {"217 does not toggle", 217, true, true, 19, 1, {1}, 0, false, true},
        {"the last try does not toggle without retries in play",
         210,
         true,
         false,
         19,
         0,
         {1, 2},
         0,
         false,
         true},
        {"but does in the pause menu", 210, true, false, 10, 0, {1}, 1, false, true},
        {"and with a retry left", 210, true, false, 19, 1, {8}, 1, false, true},
        {"a question toggles on up and down", 23, true, true, 19, 0, {2, 14, 1}, 1, false, true},
        {"back cancels a yes/no question", 23, true, true, 19, 0, {19}, 2, true, true},
        {"back does nothing to a question without cancel", 23, true, false, 19, 0, {19}, 0, false, true},
        {"closing the completion message keeps the notice", 229, false, false, 6, 0, {5}, 0, true, true},
        {"closing another message clears it", 23, false, false, 6, 0, {11}, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use(qvgaVariant());
        flow().machine.currentState = c.state;
        levels().play.livesLeft = c.lives;
        // Pending before every case, so that a key which clears the notice can be told from one
        // which leaves it.
        flow().menus.completionNoticePending = 1;
        if (c.question)
            PopupShow(c.textId, 0, c.yesNo ? 1 : 0, 6, 7);
        else
            PopupTextSetup(c.textId);
        // Both ways of opening start from the same raised popup when the keys arrive.
        flow().popup.popupUp = 1;
        for (int32_t key : c.keys)
            press(key);
        EXPECT_EQ(flow().popup.popupSelection, c.wantSelection);
        EXPECT_EQ(flow().popup.popupClosed, c.wantClosed ? 1 : 0);
        EXPECT_EQ(flow().menus.completionNoticePending, c.wantNotice ? 1 : 0);
    }
}

TEST_F(QvgaPopupTest, ATapDoesNotCloseAMessage) {
    for (const Variant* v : {&turnedVga(), &qvgaVariant()}) {
        SCOPED_TRACE(v->program);
        use(*v);
        PopupTextSetup(23);
        flow().popup.popupUp = 1;
        // The release is written straight into the state rather than through PointerReleased, so
        // the turned variant does not convert the coordinates.
        PointerState& p = flow().pointer;
        p.pointerReleaseX = 100;
        p.pointerReleaseY = 100;
        // Two handler passes without a key, so only the release can be what closes the message.
        press(-1);
        press(-1);
        EXPECT_EQ(flow().popup.popupClosed, v->id == ProgramId::qvga ? 0 : 1);
        // Drops the unused release, which would otherwise carry over into the next variant.
        PointerResetAll();
    }
}

} // namespace
} // namespace kelvra::test
