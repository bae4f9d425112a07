// Type 90: the time it spends out of its idle state. Its stun is type 26's (KnockBackStunTest).
#include "game/levels/LevelsState.h"
#include "tests/game/entities/creatures/CreatureFixture.h"

namespace kelvra::test {
namespace {

using Type90Test = CreatureFixture;

TEST_F(Type90Test, TimeOutOfIdleGrowsOnlyOutsideStateZeroAndOutsideASequence) {
    const struct {
        int32_t state;
        bool sequence;
        int32_t grown;
    } kCases[] = {{0, false, 0}, {5, false, 40}, {10, false, 40}, {5, true, 0}, {0, true, 0}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " sequence " << c.sequence);
        levels().play.sequenceActive = c.sequence ? 1 : 0;
        cEntity* e = walker(90);
        e->state = c.state;
        (*e->params)[2] = 1000;
        frame(e);
        EXPECT_EQ((*e->params)[2], 1000 + c.grown);
    }
}

} // namespace
} // namespace kelvra::test
