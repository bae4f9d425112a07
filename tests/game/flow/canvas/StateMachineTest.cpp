// The state machine over recorded message logs: when each state gets enter, update, paint and leave
// around a switch, the frame-time cap, the previous state after the pause, and the test popup.
#include "tests/game/flow/FlowFixture.h"

namespace kelvra::test {
namespace {

// Drives the state machine frame by frame with recorded handlers and compares the resulting log
// with the expected order of messages. A handler's log entry is written before its own action
// runs, so the action can append what it saw at that moment with note(). Requests made inside a
// handler take effect at the end of the frame, which is why most cases run two frames.
// PopupMachineTest builds on the same fixture and opens a popup from within an update.
class StateMachineTest : public FlowFixture {
  protected:
    void SetUp() override {
        FlowFixture::SetUp();
        game = newObject<cGame>();
    }

  public:
    // A log entry with the counters as the handler saw them.
    void note(const std::string& what) { log.back() += " " + what; }
    // Public, as note() is, because the case lambdas are not members and reach both through a
    // reference to the test.
    std::string counters() {
        const StateMachineState& m = flow().machine;
        return "frames=" + std::to_string(m.stateFrames) + " time=" + std::to_string(m.stateTime);
    }
};

TEST_F(StateMachineTest, SwitchesAsTheMessageLogsShow) {
    struct Case {
        const char* name;
        int32_t startState;
        // Copied to menus.resultsDone; it decides which previous state is reported after leaving
        // state 10.
        bool resultsDone;
        // One frame is run per entry, with that many milliseconds.
        std::vector<int32_t> frameTimes;
        // Runs in every handler after its log entry.
        std::function<void(StateMachineTest&, int32_t state, int32_t message)> act;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"a request in an update: painted once more, left, entered next frame with counters at 0",
         1,
         false,
         {40, 40},
         [](StateMachineTest& t, int32_t state, int32_t message) {
             if (state == 1 && message == kMsgUpdate) StateRequest(6);
             // Both counters must already be 0 when the enter message arrives, for the first state
             // as well as for the one switched to.
             if (message == kMsgEnter) t.note(t.counters());
         },
         {"1:enter frames=0 time=0", "1:update", "1:paint", "1:leave", "6:enter frames=0 time=0", "6:update",
          "6:paint"}},
        {"a request in an enter takes effect at the end of that frame",
         1,
         false,
         {40, 40},
         [](StateMachineTest&, int32_t state, int32_t message) {
             // State 1 still gets its update and paint after asking to go, then its leave; state 2
             // starts with the next frame.
             if (state == 1 && message == kMsgEnter) StateRequest(2);
         },
         {"1:enter", "1:update", "1:paint", "1:leave", "2:enter", "2:update", "2:paint"}},
        {"a request in a leave replaces the target and needs no further switch",
         1,
         false,
         {40, 40, 40},
         [](StateMachineTest&, int32_t state, int32_t message) {
             if (state == 1 && message == kMsgUpdate) StateRequest(2);
             // The leave overrides the target chosen in the update, so state 2 never appears in
             // the log. The third frame shows state 3 simply running on, which proves that the
             // late request did not stay pending.
             if (state == 1 && message == kMsgLeave) StateRequest(3);
         },
         {"1:enter", "1:update", "1:paint", "1:leave", "3:enter", "3:update", "3:paint", "3:update",
          "3:paint"}},
        {"a 300 ms frame adds 80",
         1,
         false,
         {300, 40},
         [](StateMachineTest& t, int32_t, int32_t message) {
             // The counters move on after the update: the first one sees time 0 although its delta
             // is already 80, and the second sees frames 1 and time 80.
             if (message == kMsgUpdate) t.note(t.counters() + " delta=" + std::to_string(zrlib().frameDelta));
         },
         {"1:enter", "1:update frames=0 time=0 delta=80", "1:paint", "1:update frames=1 time=80 delta=40",
          "1:paint"}},
        {"leaving 10 with the results done gives previous state 23",
         10,
         true,
         {40, 40},
         [](StateMachineTest& t, int32_t state, int32_t message) {
             if (state == 10 && message == kMsgUpdate) StateRequest(19);
             // Read on entering 19, by which time the switch has settled the previous state: 23
             // here instead of the 10 that was really left.
             if (state == 19 && message == kMsgEnter)
                 t.note("previous=" + std::to_string(flow().machine.previousState));
         },
         {"10:enter", "10:update", "10:paint", "10:leave", "19:enter previous=23", "19:update", "19:paint"}},
        {"leaving 10 otherwise gives previous state 10",
         10,
         false,
         {40, 40},
         [](StateMachineTest& t, int32_t state, int32_t message) {
             // The same steps as the case above with resultsDone off, so the flag alone accounts
             // for the different previous state.
             if (state == 10 && message == kMsgUpdate) StateRequest(19);
             if (state == 19 && message == kMsgEnter)
                 t.note("previous=" + std::to_string(flow().machine.previousState));
         },
         {"10:enter", "10:update", "10:paint", "10:leave", "19:enter previous=10", "19:update", "19:paint"}},
    };
    for (const Case& c : cases) {
        // A case must not inherit a pending request, counters or handlers, and the start state can
        // only be set once the statics are reset.
        FlowStaticsReset();
        StateHandlersClear();
        log.clear();
        flow().machine.currentState = c.startState;
        flow().menus.resultsDone = c.resultsDone;
        // These are the states that the cases pass through; one left out would run without leaving
        // a trace in the log.
        record({1, 2, 3, 6, 10, 19},
               [this, &c](int32_t state, int32_t message) { c.act(*this, state, message); });
        for (int32_t ms : c.frameTimes)
            frame(ms);
        EXPECT_EQ(log, c.expected) << c.name;
        // Nothing may be left over to switch to after the last frame.
        EXPECT_EQ(flow().machine.pendingState, -1) << c.name;
    }
}

TEST_F(StateMachineTest, AStateWithoutAHandlerIsSilent) {
    // No handler is recorded for 13, yet its two frames must still be counted.
    flow().machine.currentState = 13;
    record({1});
    frame();
    frame();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(flow().machine.stateFrames, 2);
}

TEST_F(StateMachineTest, AnExceptionInAHandlerEndsTheFramesStep) {
    record({1}, [](int32_t, int32_t message) {
        if (message == kMsgUpdate) {
            // The request comes before the exception, so the checks below show that even a switch
            // already asked for is not carried out in this frame.
            StateRequest(2);
            throwNew(Cls::java_lang_Exception);
        }
    });
    // The frame is stepped by hand because the test needs FrameUpdate's result, which is true when
    // a handler threw, and has to clear the exception itself.
    ZRLib::updateKeys();
    zrlib().frameDelta = 40;
    EXPECT_TRUE(FrameUpdate(game));
    clearPendingException();
    EXPECT_EQ(log, (std::vector<std::string>{"1:enter", "1:update"})) << "no paint and no leave";
    EXPECT_EQ(flow().machine.currentState, 1);
    // The frame was cut short, so it does not count.
    EXPECT_EQ(flow().machine.stateFrames, 0);
}

TEST_F(StateMachineTest, TheCanvasAnswersItsThreeInterfaces) {
    const ClassTable& table = classTable();
    EXPECT_NE(game->getInterface(table.idOf(Cls::IDefines)), nullptr);
    EXPECT_NE(game->getInterface(table.idOf(Cls::IMenus)), nullptr);
    // With several bases, the Runnable part can have another address than the object, hence the
    // cast before comparing.
    EXPECT_EQ(game->getInterface(table.idOf(Cls::java_lang_Runnable)),
              static_cast<java_lang_Runnable*>(game));
    // An interface that the canvas does not implement gives null.
    EXPECT_EQ(game->getInterface(table.idOf(Cls::java_lang_Long)), nullptr);
}

// The test popup: opened by a state's update, answered with a key.
class PopupMachineTest : public StateMachineTest {
  protected:
    void openPopup(bool question) {
        record({1}, [question, this](int32_t, int32_t message) {
            if (message == kMsgUpdate) {
                // Logged before the popup is opened, so the entry shows the key and the closed
                // flag as the update found them.
                note("key=" + std::to_string(ZRLib::getFirstKeyPressed()) +
                     " closed=" + std::to_string(flow().popup.popupClosed));
                // Opens the popup once only; otherwise the update that follows a close would put
                // it straight back up.
                if (!opened) {
                    opened = true;
                    flow().popup.popupUp = 1;
                    flow().popup.popupQuestion = question;
                }
            }
        });
    }
    bool opened = false;
};

TEST_F(PopupMachineTest, AnUnchangedQuestionIsNotRepaintedUntilAsked) {
    openPopup(true);
    frame();
    frame();
    frame();
    // The frame takes the request and clears the flag, while state 1's log stays at the three
    // entries of the first frame.
    flow().machine.repaintFlag = 1;
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"1:enter", "1:update key=-1 closed=0", "1:paint"}));
    EXPECT_EQ(flow().machine.repaintFlag, 0);
}

TEST_F(PopupMachineTest, AMessageIsRepaintedEveryFrame) {
    openPopup(false);
    frame();
    frame();
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"1:enter", "1:update key=-1 closed=0", "1:paint", "1:paint"}));
}

TEST_F(PopupMachineTest, TheUpdateAfterACloseSeesNoKeyDown) {
    openPopup(true);
    frame();
    // The selection is set before the key arrives and must still be readable once the popup has
    // closed, since it is the answer.
    flow().popup.popupSelection = 1;
    KeyPressedHandler(-5); // fire answers the popup
    // In one frame the key closes the popup and state 1 is updated again. That update sees key -1,
    // so the fire press cannot also trigger something in the state below.
    frame();
    // The close repaints the state under the popup before it reads the answer.
    EXPECT_EQ(log, (std::vector<std::string>{"1:enter", "1:update key=-1 closed=0", "1:paint",
                                             "1:update key=-1 closed=1"}));
    EXPECT_EQ(flow().popup.popupSelection, 1);
    EXPECT_EQ(flow().popup.popupUp, 0);
}

TEST_F(PopupMachineTest, TheSoftkeyQuestionDropsSoftkeyIdsZeroAndEightOnceShown) {
    openPopup(false);
    frame();
    // The popup's text id is what marks the softkey question; the later switch to id 5 turns the
    // filtering off for the same popup.
    flow().popup.popupTextId = 217;
    SoftkeysSet(3, 0, 0);
    // Written straight into the field so that the frame finds exactly 0 there; the right id 3 is
    // not one of the dropped ids and must survive.
    flow().softkeys.softkeyLeft = 0;
    frame();
    EXPECT_EQ(flow().softkeys.softkeyLeft, -1);
    EXPECT_EQ(flow().softkeys.softkeyRight, 3);
    flow().popup.popupTextId = 5;
    flow().softkeys.softkeyLeft = 8;
    frame();
    EXPECT_EQ(flow().softkeys.softkeyLeft, 8) << "other popups leave the ids alone";
}

} // namespace
} // namespace kelvra::test
