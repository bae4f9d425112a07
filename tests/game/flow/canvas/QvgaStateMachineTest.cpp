// kelvra_qvga's state machine step and state request beside kelvra_vga's: what the state below a popup
// receives, the softkey icons over a popup, and the retries-left message that comes before state 26.
#include "game/flow/canvas/StateMachineQvga.h"
#include "game/flow/popup/Popup.h"
#include "game/flow/popup/PopupQvga.h"
#include "tests/game/flow/QvgaFlowFixture.h"

namespace kelvra::test {
namespace {

// Runs the same steps under the kelvra_vga and kelvra_qvga variants and compares the message logs,
// popup fields and screen pixels that result. A case picks its variant with use(), records
// handlers that log entries such as "1:paint", raises a popup or requests a state, and then steps
// whole frames or reads the fields at once. The two colours mark the softkey icons, so a single
// pixel tells which icon was drawn.
constexpr uint32_t kLeftIcon = 0xFFFF0000u, kRightIcon = 0xFF00FF00u;

// The fixture keeps both the sample texts and the icon sprite small enough to predict. Text 231
// has a %s0 placeholder, which the retries tests expect to be filled with the number of lives.
class QvgaStateMachineTest : public QvgaFlowFixture {
  protected:
    void SetUp() override {
        QvgaFlowFixture::SetUp();
        setTexts({{23, u"A"}, {231, u"AB %s0"}});
        // The icons place themselves: frame 61 up and right of its origin, frame 62 up and left.
        flow().canvas.layoutElementSprite =
            boxFramesSprite(63, {{61, 0, -10, 20, 10, kLeftIcon}, {62, -20, -10, 20, 10, kRightIcon}});
    }
    // The program's numbering: its string pool and texts are built before each case.
    void use(const Variant& v) {
        // The variant comes first because the string pool and texts built next follow its
        // numbering. Anything a case sets up itself, such as handlers, texts or a popup, must come
        // after use().
        selectVariant(v);
        installSampleStringPool();
        FlowStaticsReset();
        // Recorded handlers are cleared separately from the flow statics, so that one case's
        // handlers do not log into the next.
        StateHandlersClear();
        CanvasState& c = flow().canvas;
        c.screenWidth = kQvgaWidth;
        c.screenHeight = kQvgaHeight;
        c.fontSlots = newObjectArray(nullptr, 3);
        // The sprite needs 63 frames for index 62 to exist. A box is given as x, y, width, height
        // and colour from the frame's origin: with its origin at (0, 240), frame 61 covers x 0 to
        // 19 and y 230 to 239.
        c.layoutElementSprite =
            boxFramesSprite(63, {{61, 0, -10, 20, 10, kLeftIcon}, {62, -20, -10, 20, 10, kRightIcon}});
        // State 1 is already running and not just entered, so the logs begin with an update or a
        // paint and hold no "1:enter".
        flow().machine.currentState = 1;
        flow().machine.stateJustEntered = 0;
        log.clear();
    }
};

TEST_F(QvgaStateMachineTest, TheStateBelowAPopupIsPaintedOnlyOnARepaintRequest) {
    struct Case {
        const char* name;
        std::function<void()> raise; // nothing: no popup
        std::vector<std::string> vga, qvga;
    };
    const std::vector<Case> cases = {{"a message does not repaint the state below every frame",
                                      [] {
                                          // The setup call fills in the popup's text; popupUp is
                                          // then set by hand, which is what makes the following
                                          // frames treat it as open.
                                          PopupTextSetup(23);
                                          flow().popup.popupUp = 1;
                                      },
                                      {"1:paint", "1:paint", "1:paint"},
                                      {"1:paint"}},
                                     {"a question repaints on its request only",
                                      [] {
                                          PopupShowSimple(23, 0, true);
                                          flow().popup.popupUp = 1;
                                      },
                                      {"1:paint"},
                                      {"1:paint"}},
                                     {"no popup and no key: update and paint every frame",
                                      nullptr,
                                      {"1:update", "1:paint", "1:update", "1:paint", "1:update", "1:paint"},
                                      {"1:update", "1:paint", "1:update", "1:paint", "1:update", "1:paint"}}};
    for (const Case& c : cases)
        for (const Variant* v : {&turnedVga(), &qvgaVariant()}) {
            SCOPED_TRACE(std::string(c.name) + " in " + v->program);
            // The order matters: use() clears handlers and flow state, so recording or raising the
            // popup before it would be lost.
            use(*v);
            record({1});
            // The last case has an empty std::function, and calling that would throw.
            if (c.raise) c.raise();
            for (int i = 0; i < 3; ++i)
                frame();
            // Three frames ran. Under the message kelvra_vga logs three paints and kelvra_qvga
            // one; while either popup is up, state 1 gets no update.
            EXPECT_EQ(log, v->id == ProgramId::qvga ? c.qvga : c.vga);
        }
}

TEST_F(QvgaStateMachineTest, EveryPopupShowsTheLeftIconAndAYesNoQuestionTheRightOneToo) {
    struct Case {
        const char* name;
        std::function<void()> raise;
        // Whether frame 62 is expected. The two PopupShow cases for text 23 differ only in the
        // third argument: 1 brings the right icon, 0 leaves it out.
        bool right;
    };
    const Case cases[] = {
        {"a message", [] { PopupTextSetup(23); }, false},
        {"a yes/no question", [] { PopupShow(23, 0, 1, 6, 7); }, true},
        {"a question without cancel", [] { PopupShow(23, 0, 0, 6, 7); }, false},
        {"the softkey question", [] { PopupShow(kPopupSoftkeyQuestion, 0, 1, 6, 7); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use(qvgaVariant());
        record({1});
        // use() does not touch the pixels, so icons from the previous case would still be there
        // and the checks for 0 would fail.
        zrlib().currentGraphics->setColor(0);
        zrlib().currentGraphics->fillRect(0, 0, kQvgaWidth, kQvgaHeight);
        c.raise();
        flow().popup.popupUp = 1;
        frame();
        EXPECT_EQ(pixel(screen, 0, 230), rgb565Of(kLeftIcon));
        EXPECT_EQ(pixel(screen, 19, 239), rgb565Of(kLeftIcon));
        EXPECT_EQ(pixel(screen, 20, 239), 0) << "the left icon ends at its width";
        // The right icon covers x 300 to 319 and y 230 to 239; its outer and inner corners are
        // probed, and both must stay black when the case has no such icon.
        EXPECT_EQ(pixel(screen, 319, 239), c.right ? rgb565Of(kRightIcon) : 0);
        EXPECT_EQ(pixel(screen, 300, 230), c.right ? rgb565Of(kRightIcon) : 0);
    }
}

TEST_F(QvgaStateMachineTest, ThePopupSoftkeysComeBackAsTheyWere) {
    SoftkeyState& s = flow().softkeys;
    // Ids 0 and 8 are the ones to watch, since drawing the popup's bar must not leave them
    // replaced by -1.
    s.softkeyLeft = 0;
    s.softkeyRight = 8;
    s.softkeyFlag = 5;
    SoftkeyBarDrawPopupQvga(zrlib().currentGraphics);
    EXPECT_EQ(s.softkeyLeft, 0) << "kelvra_vga's checked bar would make it none";
    EXPECT_EQ(s.softkeyRight, 8);
    // The flag comes back as 0 or 1 and not as the number it was: 5 becomes 1, while 0 stays 0
    // below.
    EXPECT_EQ(s.softkeyFlag, 1);
    s.softkeyFlag = 0;
    SoftkeyBarDrawPopupQvga(zrlib().currentGraphics);
    EXPECT_EQ(s.softkeyFlag, 0);
}

TEST_F(QvgaStateMachineTest, RequestingStateTwentySixWithRetriesLeftRaisesTheRetriesMessageFirst) {
    struct Case {
        const char* name;
        // The lives value is written to livesLeft before the request; with 0 there is nothing to
        // announce and no popup is expected.
        int32_t state, lives;
        bool vgaPopup, qvgaPopup;
    };
    const Case cases[] = {
        {"26 with two retries", 26, 2, false, true},
        {"26 with one retry", 26, 1, false, true},
        {"26 with none", 26, 0, false, false},
        {"another state", 19, 2, false, false},
    };
    for (const Case& c : cases)
        for (const Variant* v : {&turnedVga(), &qvgaVariant()}) {
            SCOPED_TRACE(std::string(c.name) + " in " + v->program);
            use(*v);
            // use() has just rebuilt the texts, so the short ones have to be put in again.
            setTexts({{23, u"A"}, {231, u"AB %s0"}});
            levels().play.livesLeft = c.lives;
            StateRequest(c.state);
            // The request is registered in every case, popup or not: the message neither delays
            // nor replaces the switch. No frame runs here, so StateRequest itself raises the
            // popup.
            EXPECT_EQ(flow().machine.pendingState, c.state);
            EXPECT_EQ(flow().machine.stateSwitchRequested, 1);
            const bool up = v->id == ProgramId::qvga ? c.qvgaPopup : c.vgaPopup;
            EXPECT_EQ(flow().popup.popupUp, up ? 1 : 0);
            if (!up) continue;
            EXPECT_EQ(flow().popup.popupTextId, 231);
            EXPECT_EQ(flow().popup.popupQuestion, 0);
            // Adding the count to '0' gives one character, which is enough for lives 0 to 9; two
            // lives give "AB 2".
            EXPECT_EQ(textOf(flow().popup.popupText), u"AB " + std::u16string(1, char16_t('0' + c.lives)));
        }
}

TEST_F(QvgaStateMachineTest, StateTwentySixIsEnteredUnderTheRetriesMessage) {
    use(qvgaVariant());
    setTexts({{231, u"AB %s0"}});
    levels().play.livesLeft = 2;
    // The value -1 stands both for "never entered" and for "entered without a popup", so only 231
    // proves that the message was up at the enter.
    int32_t shownOnEnter = -1;
    record({1, 26}, [&](int32_t state, int32_t message) {
        if (state == 1 && message == kMsgUpdate) StateRequest(26);
        if (state == 26 && message == kMsgEnter)
            shownOnEnter = flow().popup.popupUp ? flow().popup.popupTextId : -1;
    });
    // The first frame updates and leaves state 1; the second enters and paints state 26, which
    // gets no update while the message is up.
    frame();
    frame();
    EXPECT_EQ(flow().machine.currentState, 26);
    EXPECT_EQ(shownOnEnter, 231);
    EXPECT_EQ(log, (std::vector<std::string>{"1:update", "1:leave", "26:enter", "26:paint"}))
        << "raised in the update: no paint under it; the message's own repaint request paints once";
}

} // namespace
} // namespace kelvra::test
