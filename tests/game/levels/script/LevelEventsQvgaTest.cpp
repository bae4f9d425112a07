// The objective start in both programs: kelvra_qvga has no once-only rule for level 1's index 11 and
// leaves the pause icon on the right softkey.
#include "game/levels/script/LevelEventsQvga.h"
#include "game/flow/FlowState.h"
#include "game/levels/LevelsState.h"
#include "game/levels/script/LevelEvents.h"
#include "tests/game/levels/script/ScriptFixture.h"

namespace kelvra::test {
namespace {

using LevelEventsQvgaTest = ScriptFixture;

TEST_F(LevelEventsQvgaTest, ObjectiveStartsEveryTimeAndKeepsThePauseSoftkeyInQvga) {
    sequenceTable({11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12});
    const Variant* before = &currentVariant();
    struct Case {
        const char* program;
        const Variant* variant;
        int s;
        std::vector<int> starts; // the sequence's state after each of three starts
        int left, right;
    };
    const Case cases[] = {
        {"kelvra_vga", &vgaVariant(), 11, {0, -1, -1}, 5, -1},
        {"kelvra_qvga", &qvgaVariant(), 11, {0, 0, 0}, 5, 8},
        {"kelvra_qvga", &qvgaVariant(), 0, {0, 0, 0}, 5, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " index " + std::to_string(c.s));
        selectVariant(*c.variant);
        SequencesReset();
        levels().play.currentLevel = 1;
        flow().softkeys.softkeyLeft = flow().softkeys.softkeyRight = -1;
        std::vector<int> states;
        for (int i = 0; i < 3; ++i) {
            (*levelLoad().events.eventStates)[c.s] = -1;
            ObjectiveFlagSet(c.s);
            states.push_back(sequenceState(c.s));
            if (i == 0) {
                EXPECT_EQ(flow().softkeys.softkeyLeft, c.left);
                EXPECT_EQ(flow().softkeys.softkeyRight, c.right);
            }
        }
        EXPECT_EQ(states, c.starts);
    }
    // A negative index, or one past the table, starts nothing and leaves the softkeys.
    selectVariant(qvgaVariant());
    levels().play.sequenceActive = 0;
    flow().softkeys.softkeyLeft = flow().softkeys.softkeyRight = -1;
    ObjectiveFlagSetQvga(-1);
    ObjectiveFlagSetQvga(12);
    EXPECT_EQ(levels().play.sequenceActive, 0);
    EXPECT_EQ(flow().softkeys.softkeyRight, -1);
    selectVariant(*before);
}

} // namespace
} // namespace kelvra::test
