// The layout accessors and key triggers, and the per-frame record updates.
#include "gamelib/sprite/AnimationPlayer.h"
#include "tests/game/flow/layout/LayoutFixture.h"

namespace kelvra::test {
namespace {

using nlohmann::json;

// Loads small layouts from JSON and calls the accessors and the per-frame updates directly,
// without painting. Records are plain indices into the layout data, and LayoutWord reads their
// fields by word number. A test sets the input it needs (key state, selector value, frame time),
// calls one function and checks the words and layout state that changed. Texts and numbers can be
// linked to a selector, so changing the selector's value changes what they show.
class LayoutAccessTest : public LayoutFixture {
  protected:
    // A screen-0 text with speed 24, text 157 scrolling, and a selector of 8 values over list 2 with a
    // linked name.
    void loadScrollScreens() {
        ASSERT_TRUE(load(json::parse(R"([ { "records": [
            { "text": { "name": "slow", "text": 5, "height": 20, "scroll": 24 } },
            { "text": { "name": "about", "text": 157, "height": 20 } },
            { "selector": { "name": "sel", "animation": 5, "previous": 5, "next": 6 } },
            { "text": { "name": "level", "list": 2, "link": "sel" } },
            { "text": { "name": "place", "list": 7 } },
            { "number": { "name": "n", "value": 10, "link": "sel" } } ] } ])")));
        // recordOf takes the screen, the kind and the position among records of that kind, 0 if
        // left out. So "level", the fourth record, is text 2 because the selector before it does
        // not count.
        slow = recordOf(0, kLayoutText, 0);
        about = recordOf(0, kLayoutText, 1);
        level = recordOf(0, kLayoutText, 2);
        place = recordOf(0, kLayoutText, 3);
        selector = recordOf(0, kLayoutSelector);
        number = recordOf(0, kLayoutNumber);
    }
    // `ms` of 40 ms frames of the record's update, the state time running on.
    void run(int32_t r, int32_t ms) {
        // 1960 ms makes 49 frames. The state time moves before the update, so the update sees the
        // time at the end of its frame.
        for (int32_t t = 0; t < ms; t += 40) {
            zrlib().frameDelta = 40;
            flow().machine.stateTime += 40;
            LayoutTextScrollUpdate(r);
        }
    }
    // Word 15 holds the horizontal scroll in pixels; it goes negative as the text moves left.
    int32_t scroll(int32_t r) const { return LayoutWord(r, 15); }

    int32_t slow = -1, about = -1, level = -1, place = -1, selector = -1, number = -1;
};

TEST_F(LayoutAccessTest, KeyTriggersAsTheFrameSawTheKeys) {
    const struct {
        // A row reads: trigger code, key, that key's state and whether the code holds. Codes 1 and
        // 20 share key 18 but want opposite states, 1 and -1; code 13 holds on state 1 and not on
        // 2.
        int32_t code, key;
        int8_t state;
        bool expected;
    } cases[] = {
        {1, 11, 1, true},   {1, 18, 1, true},   {1, 11, -1, false}, {0, 11, 1, false}, {20, 18, -1, true},
        {20, 18, 1, false}, {3, 1, 1, true},    {9, 8, 1, true},    {22, 8, -1, true}, {35, 2, -1, true},
        {2, 19, 1, true},   {21, 19, -1, true}, {29, 9, -1, false}, {29, 9, 1, false}, {39, 5, 1, false},
        {-1, 5, 1, false},  {38, 17, -1, true}, {18, 17, 1, true},  {13, 4, 1, true},  {13, 4, 2, false},
    };
    for (const auto& c : cases) {
        keyFrame(c.key, c.state);
        EXPECT_EQ(LayoutAction(c.code), c.expected)
            << "code " << c.code << ", key " << c.key << " state " << int(c.state);
    }
    // While a finished blink waits, every code holds, 29 and unknown codes too.
    keyFrame();
    // No key is down in this frame, so the 0 here is the only reason for the codes to hold; 0 and
    // 29 failed in the table above.
    constantTables().menuConfirmBlink = 0;
    for (int32_t code : {0, 29, 38, 99})
        EXPECT_TRUE(LayoutAction(code)) << code;
}

TEST_F(LayoutAccessTest, TextsOfListsSelectorsAndLevels) {
    loadScrollScreens();
    // The "level" text reads this list. Clearing the hidden bit of entry 3 gives selector value 3
    // a text, while value 2 still meets a hidden entry.
    IntArray* levelList = constantTables().levelList;
    (*levelList)[3] &= ~kEntryHidden;
    const struct {
        // The inputs are the selector's value and the current level. "level" depends on the first
        // alone and "place" on the second alone, which is why the rows vary them independently.
        int32_t selectorValue, currentLevel, levelText, placeText, number;
    } cases[] = {
        {0, 0, 194, 60, 10}, // entry 0 of each list; list 7 reads entry 0 below level 1
        {3, 3, 199, 68, 13}, // list 2 entry 0 + 3; list 7 by level whatever the selector holds
        {2, 7, -1, 67, 12},  // a hidden entry is no text
        {0, 9, 194, -1, 10}, // a level past list 7 has no name
    };
    for (const auto& c : cases) {
        LayoutWordSet(selector, 1, c.selectorValue);
        levels().play.currentLevel = c.currentLevel;
        EXPECT_EQ(LayoutItemTextId(level), c.levelText) << c.selectorValue;
        EXPECT_EQ(LayoutItemTextId(place), c.placeText) << c.currentLevel;
        // The number adds the linked selector's value to its own: 10 + 3 gives 13. LayoutItemField
        // returns the selector's part by itself.
        EXPECT_EQ(LayoutItemCheck(number), c.number);
        EXPECT_EQ(LayoutItemField(number), c.selectorValue);
    }
    // No record and a record of the wrong kind both give -1, the same answer as for a hidden
    // entry.
    EXPECT_EQ(LayoutItemTextId(-1), -1);
    EXPECT_EQ(LayoutItemTextId(selector), -1) << "not a text";
}

TEST_F(LayoutAccessTest, SelectorStepsWrapAndAFinishedBlinkStepsBothWays) {
    loadScrollScreens();
    LayoutState& l = flow().layout;
    const struct {
        // The selector holds 0 to 7, so a step back from 0 gives 7 and a step forward from 7 gives
        // 0. Two different keys are tried for each direction.
        int32_t from, key, to, step;
    } cases[] = {{0, 10, 7, -1}, {7, 12, 0, 1}, {3, 3, 2, -1}, {3, 4, 4, 1}};
    for (const auto& c : cases) {
        LayoutWordSet(selector, 1, c.from);
        // Cleared first, so the 1 checked below must come from this step.
        l.layoutTextRestart = 0;
        keyFrame(c.key);
        LayoutItemActivate(selector);
        EXPECT_EQ(LayoutWord(selector, 1), c.to) << c.from << " key " << c.key;
        EXPECT_EQ(l.layoutSelectorStep, c.step);
        EXPECT_EQ(l.layoutTextRestart, 1);
    }
    keyFrame();
    constantTables().menuConfirmBlink = 0;
    l.layoutTextRestart = 0;
    // The selector still holds 4 from the last case. With the blink finished both triggers hold,
    // so it goes to 3 and back to 4; starting from -1 shows that the forward step is the one
    // written last.
    l.layoutSelectorStep = -1;
    LayoutItemActivate(selector);
    EXPECT_EQ(LayoutWord(selector, 1), 4);
    EXPECT_EQ(l.layoutSelectorStep, 1);
    // The value ended where it began, and no restart of the text is asked for.
    EXPECT_EQ(l.layoutTextRestart, 0);
}

TEST_F(LayoutAccessTest, ChainsFocusAndPalettes) {
    ASSERT_TRUE(load(json::parse(R"([ { "records": [] }, { "records": [
        { "item": { "name": "i1", "next": "i2", "text": "t1" } },
        { "item": { "name": "i2", "next": "i3", "text": "t2", "state": 1 } },
        { "item": { "name": "i3", "next": "i4", "text": "t3" } },
        { "item": { "name": "i4", "text": "t4" } },
        { "text": { "name": "t1", "list": 1, "link": "s1", "palette": 1, "highlight": 4 } },
        { "text": { "name": "s1", "list": 3, "palette": 2, "highlight": 5 } },
        { "text": { "name": "t2", "list": 1 } }, { "text": { "name": "t3", "list": 1 } },
        { "text": { "name": "t4", "list": 1 } },
        { "selection": { "kind": 1, "link": "i1", "trigger": 1 } } ] } ])")));
    // Word 6 of an item is its text and word 2 of a text is the text linked to it, which gives the
    // chain i1, t1, s1.
    const int32_t i1 = recordOf(1, kLayoutItem), t1 = LayoutWord(i1, 6), s1 = LayoutWord(t1, 2);
    // Two hidden entries first: the four items show entries 2, 3, 4 and 5.
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(LayoutWord(LayoutWord(recordOf(1, kLayoutItem, k), 6), 1), 2 + k);
    EXPECT_EQ(LayoutFirstSelectable(1), i1);
    // Screen 0 was loaded without records.
    EXPECT_EQ(LayoutFirstSelectable(0), -1);
    // An item takes 7 words, so i1 + 7 is i2, the one loaded with state 1.
    EXPECT_EQ(LayoutFindKind1(i1), i1 + 7);
    EXPECT_EQ(LayoutFindKind1(-1), -1);
    EXPECT_EQ(LayoutChainFindKind(i1, 43), i1 + 7) << "entry 3 of list 1";
    // The search goes by text id and also looks at the linked text: 135 belongs to s1, so its
    // owner i1 is returned.
    EXPECT_EQ(LayoutChainFindKind(i1, 135), i1) << "the first item's second text, list 3 entry 2";
    EXPECT_EQ(LayoutChainFindKind(i1, 86), -1) << "hidden";
    EXPECT_EQ(flow().layout.menuFocusItem, i1 + 7);
    // With 13 the text takes its highlight palette and with 12 its normal one, and the linked text
    // follows with its own pair: 4 and 5, then 1 and 2.
    LayoutFirstSet(t1, 13);
    EXPECT_EQ(LayoutWord(t1, 11), 4);
    EXPECT_EQ(LayoutWord(s1, 11), 5);
    LayoutFirstSet(t1, 12);
    EXPECT_EQ(LayoutWord(t1, 11), 1);
    EXPECT_EQ(LayoutWord(s1, 11), 2);
}

TEST_F(LayoutAccessTest, ATextStandsTwoSecondsThenScrollsTwentyFourPixelsASecond) {
    loadScrollScreens();
    flow().machine.stateTime = 1000;
    // The wait counts from this moment: after 1960 ms the state time is 2960, 40 ms short of the
    // two seconds.
    flow().transition.levelTextScrollStart = 1000;
    run(slow, 1960);
    EXPECT_EQ(scroll(slow), 0) << "still within the two seconds";
    // The first 40 ms end the wait and the rest is one second of scrolling. A frame moves 24 * 40
    // / 1000 = 0.96 pixels, so dropping the fraction each time would leave the text standing.
    run(slow, 40 + 1000);
    EXPECT_EQ(scroll(slow), -24) << "the part of a pixel is kept between 40 ms frames";
    // Three more seconds add 72 pixels to the 24.
    run(slow, 3000);
    EXPECT_EQ(scroll(slow), -96);
}

TEST_F(LayoutAccessTest, Text157MovesWithTheKeysAndIgnoresTheWait) {
    loadScrollScreens();
    const struct {
        std::vector<int32_t> held;
        // Pixels in one second: 24 on its own, four times that with key 2 or 14, and 120 the other
        // way with key 1 or 8. With keys 1 and 2 together, key 2 wins.
        int32_t moved;
    } cases[] = {{{}, -24}, {{2}, -96}, {{14}, -96}, {{1}, 120}, {{8}, 120}, {{1, 2}, -96}};
    for (const auto& c : cases) {
        LayoutScrollSet(about, 0);
        for (int32_t k = 0; k < kGameKeyCount; ++k)
            (*zrlib().liveKeys)[k] = 0;
        for (int32_t k : c.held)
            (*zrlib().liveKeys)[k] = 2;
        // Takes over the live keys once; run() does not call it again, so the keys stay held for
        // the whole second.
        ZRLib::updateKeys();
        // The start is set to now and only 1000 ms follow, so a text that kept the two-second wait
        // would not move at all.
        flow().transition.levelTextScrollStart = flow().machine.stateTime;
        run(about, 1000);
        EXPECT_EQ(scroll(about), c.moved) << c.held.size();
    }
    keyFrame();
    LayoutScrollSet(about, 0);
    // With no key down, the touch flag alone must give the same speed as key 2.
    flow().layout.touchLowerHalf = 1;
    run(about, 1000);
    EXPECT_EQ(scroll(about), -96) << "the lower half of the end page held";
}

TEST_F(LayoutAccessTest, ALinkedSelectorPassesOverHiddenLevels) {
    loadScrollScreens();
    // This local name hides the levels() accessor for the rest of the test.
    IntArray* levels = constantTables().levelList;
    LayoutState& l = flow().layout;
    // Puts the selector where a key step has just left it, then lets the linked text's update
    // carry on in the same direction until it meets a visible entry.
    auto after = [&](int32_t value, int32_t step) {
        LayoutWordSet(selector, 1, value);
        l.layoutSelectorStep = step;
        LayoutTextScrollUpdate(level);
        return LayoutWord(selector, 1);
    };
    // Levels 2..8 hidden: a step forward from 0 (now 1) and one back (now 7) both come round to 0.
    EXPECT_EQ(after(1, 1), 0);
    EXPECT_EQ(after(7, -1), 0);
    (*levels)[3] &= ~kEntryHidden;
    // Forward it passes 1 and 2 and stops at 3; backward it passes 7, 6, 5 and 4 and stops at 3
    // too.
    EXPECT_EQ(after(1, 1), 3);
    EXPECT_EQ(after(7, -1), 3);
    // Nothing visible: one whole cycle and the value is where it was; a step of 0 moves nothing.
    for (int32_t i = 0; i < levels->length(); ++i)
        (*levels)[i] |= kEntryHidden;
    // The search has to end after eight steps, or a list without a visible entry would never let
    // the frame finish.
    EXPECT_EQ(after(5, 1), 5);
    EXPECT_EQ(after(5, -1), 5);
    EXPECT_EQ(after(5, 0), 5);
}

TEST_F(LayoutAccessTest, PlayersAdvanceAndTheProgressFollowsTheLoad) {
    ASSERT_TRUE(load(json::parse(R"([ { "records": [
        { "anim": { "animation": 5 } }, { "progress": { "animation": 5 } },
        { "item": { "animation": 5 } } ] } ])")));
    TransitionState& t = flow().transition;
    // 41 of 83 steps is 49.4 percent, cut down to 49.
    t.loadStep = 41;
    t.loadStepCount = 83;
    for (int32_t i = 0; i < 3; ++i) {
        zrlib().frameDelta = 40;
        // The first update only shows the opening aframe, so three updates of 40 ms leave the
        // players at aframe 2.
        LayoutScreenUpdate(0);
    }
    EXPECT_EQ(flow().layout.loadingPercent, 49);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(LayoutPlayer(i)->m_aframe, 2) << "a step per 40 ms aframe, after the first frame";
    // A count of 0 must give 0 percent and must not be used as a divisor.
    t.loadStepCount = 0;
    LayoutScreenUpdate(0);
    EXPECT_EQ(flow().layout.loadingPercent, 0) << "no load running";
}

} // namespace
} // namespace kelvra::test
