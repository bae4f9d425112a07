// Types 37 and 92: the stun they share and where it hands over, the clip their paints leave, and type
// 92's facing by its placement corner.
#include "game/entities/core/EntityConstants.h"
#include "game/flow/FlowState.h"
#include "game/levels/LevelsState.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "tests/game/entities/creatures/CreatureFixture.h"

namespace kelvra::test {
namespace {

// Makes either type ready in a chosen state, so one table of cases can cover both where their stun
// and paint agree.
class Type37And92Test : public CreatureFixture {
  protected:
    // Writes the state directly instead of requesting it, so the stun sees it as the state before
    // without its entry work having run.
    cEntity* opponent(int32_t type, int32_t state) {
        cEntity* e = walker(type, 100);
        (*e->params)[7] = 2; // type 37's animation divisor in state 10
        e->state = state;
        return e;
    }
};

// The stun remembers where it came from: 10 leads to 9 for both types, and the other states tried
// lead to 0.
TEST_F(Type37And92Test, AStunOutOfStateTenEndsInNineAnyOtherInZero) {
    const struct {
        int32_t type, before, after;
    } kCases[] = {{37, 10, 9}, {37, 0, 0}, {37, 5, 0}, {92, 10, 9}, {92, 9, 0}, {92, 7, 0}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " from " << c.before);
        cEntity* e = opponent(c.type, c.before);
        e->requestState(3);
        frame(e);
        ASSERT_EQ(e->state, 3);
        frame(e);
        EXPECT_EQ(e->player->m_animation, 25) << "the stun starts with animation 25";
        // Starts at 1 for the frame that began animation 25. The loop adds one per further frame
        // and framesIn the rest, so 13 covers the whole stun: 500 / 40 = 12.5, rounded up.
        int32_t n = 1;
        while (e->state == 3 && e->player->m_animation == 25 && n++ < 50)
            frame(e);
        EXPECT_EQ(e->player->m_animation, 26) << "then loops 26";
        EXPECT_LT(e->player->m_loops, 0);
        n += framesIn(e, 3);
        EXPECT_EQ(n, 13) << "500 ms";
        EXPECT_EQ(e->state, c.after);
        // The bitwise OR is 0 just when all three values are 0.
        EXPECT_EQ(e->vx | e->vy | e->speed, 0);
    }
}

TEST_F(Type37And92Test, ThePaintLeavesTheClipOnTheWholeCanvas) {
    canvas();
    flow().canvas.screenWidth = 600;
    flow().canvas.screenHeight = 400;
    for (int32_t type : {37, 92}) {
        SCOPED_TRACE(type);
        cEntity* e = opponent(type, type == 37 ? 3 : 10);
        Graphics* g = zrlib().currentGraphics;
        // A small clip is set beforehand, so a paint that left the clip alone would fail. The
        // expected size comes from the canvas fields, not from the image.
        g->setClip(10, 20, 30, 40);
        EntityDrawByType(e);
        EXPECT_EQ(g->getClipX(), 0);
        EXPECT_EQ(g->getClipY(), 0);
        EXPECT_EQ(g->getClipWidth(), 600);
        EXPECT_EQ(g->getClipHeight(), 400);
    }
}

TEST_F(Type37And92Test, Type92FacesTheWayItsCornerAsksInBothOrders) {
    // Bit 4 asks for facing 0 and bit 8 for facing 1. Other bits do not matter: 5 acts like 4, and
    // 10 like 8. With neither bit, as in corner 0, the facing stays.
    const struct {
        int32_t corner, facing, expected;
    } kCases[] = {{4, 1, 0}, {4, 0, 0}, {8, 0, 1}, {8, 1, 1}, {5, 1, 0}, {10, 0, 1}, {0, 1, 1}, {0, 0, 0}};
    for (bool sequence : {false, true}) {
        levels().play.sequenceActive = sequence ? 1 : 0;
        for (const auto& c : kCases) {
            SCOPED_TRACE(testing::Message()
                         << "corner " << c.corner << " facing " << c.facing << " sequence " << sequence);
            cEntity* e = opponent(92, 0);
            e->facing = c.facing;
            // The picture's flip starts in step with the facing, as the two are expected to agree
            // afterwards.
            e->player->m_flipFlags = c.facing;
            entityConstants().type92CornerBits = int8_t(c.corner);
            frame(e);
            EXPECT_EQ(e->facing, c.expected);
            EXPECT_EQ(e->player->m_flipFlags, c.expected);
        }
    }
}

} // namespace
} // namespace kelvra::test
