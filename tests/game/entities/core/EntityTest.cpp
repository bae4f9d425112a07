// The entity record and the seam through which the world asks entities to act.
#include <array>

#include "runtime/vm/ClassTable.h"
#include "runtime/vm/ObjectManager.h"
#include "tests/game/world/WorldFixture.h"

namespace kelvra::test {
namespace {

using EntityTest = WorldFixture;

TEST_F(EntityTest, ANewRecord) {
    auto* e = newObject<cEntity>();
    EXPECT_EQ(classTable().clsOf(e->classId()), Cls::cEntity);
    EXPECT_EQ(e->gridCell, -1);
    EXPECT_EQ(e->health, 1);
    EXPECT_EQ(e->attachedObject, -1);
    EXPECT_EQ(e->params, nullptr);
}

// The world's calls reach the entity code itself unless a test installs its own; a nulled operation
// does nothing.
TEST_F(EntityTest, TheSeamCallsTheEntityCode) {
    cEntity* e = entityWithBox(0, 0, 0, 10, 10);
    e->state = 0;
    e->requestedState = -1;
    e->health = 3;
    EXPECT_TRUE(EntityApplyDamage(e, 5, nullptr));
    EXPECT_EQ(e->health, -2);
    EXPECT_TRUE(EntityRequestState(e, 2));
    EXPECT_FALSE(EntityRequestState(e, 3)) << "a pending hit keeps its place";
    EXPECT_EQ(e->requestedState, 2);
    e->state = 4;
    EXPECT_FALSE(EntityApplyDamage(e, 1, nullptr)) << "the dead take no damage";
    EntitySetFlag(e, 7);
    EXPECT_TRUE(EntityHasFlag(e, 7));
    EntityClearFlag(e, 7);
    EXPECT_FALSE(EntityHasFlag(e, 7));
    // No animation: the box is empty at the pixel position.
    e->x = 100 << 8;
    e->y = 50 << 8;
    EntityRefreshBox(e);
    EXPECT_EQ((std::array{e->boxLeft, e->boxTop, e->boxRight, e->boxBottom}), (std::array{100, 50, 100, 50}));

    entityOps().requestState = nullptr;
    EXPECT_FALSE(EntityRequestState(e, 34));
    EntityOpsReset();
    e->requestedState = -1;
    EXPECT_TRUE(EntityRequestState(e, 34));
}

} // namespace
} // namespace kelvra::test
