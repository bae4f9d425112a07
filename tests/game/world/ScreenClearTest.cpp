// The screen creature clear over stand-in creatures filed around a hero in the middle of the view.
#include <string>
#include <vector>

#include "game/world/ScreenClear.h"
#include "game/world/map/SpatialGrid.h"
#include "tests/game/world/pool/PoolFixture.h"

namespace kelvra::test {
namespace {

class ScreenClearTest : public PoolFixture {
  protected:
    void SetUp() override {
        PoolFixture::SetUp(); // view (640, 480) to (1280, 960)
        // Cells are as large as the view, so the view covers exactly the cell at column 1, row 1,
        // where the hero at (910, 750) is filed.
        world().grid.entityGrid = GridCreate(4, 4, 640, 480);
        cEntity* h = standInHero(900, 700, 920, 760);
        h->x = 910 << 8;
        h->y = 750 << 8;
        file(h);
        // A pending request keeps the creature's state, as the request rule does.
        entityOps().requestState = [](cEntity* e, int32_t s) {
            heroLog().calls.push_back(std::to_string(e->poolIndex) + " state " + std::to_string(s));
            if (e->stateChangeRequested &&
                (e->requestedState == 1 || e->requestedState == 2 || e->requestedState == 4))
                return false;
            e->requestedState = s;
            e->stateChangeRequested = 1;
            return true;
        };
        entityOps().clearFlag = [](cEntity* e, int32_t bit) { e->flags &= ~(1 << bit); };
    }

    void file(cEntity* e) {
        ShortArray* g = world().grid.entityGrid;
        // Positions are 24.8 fixed point; adding 128 before the shift rounds to the nearest pixel.
        GridInsertEntity(g, e, GridCellAt(g, (e->x + 128) >> 8, (e->y + 128) >> 8));
    }

    cEntity* creature(int32_t slot, int32_t type, int32_t x, int32_t y) {
        cEntity* e = entityWithBox(slot, x, y, x + 10, y + 10);
        e->type = type;
        e->x = x << 8;
        e->y = y << 8;
        // Flag 7 starts set so that its clearing can be seen.
        e->flags = 1 << 7;
        e->requestedState = -1;
        file(e);
        return e;
    }
};

TEST_F(ScreenClearTest, OnlyDestructibleCreaturesStrictlyInsideTheViewDie) {
    // The types bracket the accepted range, 8 and 43 falling just outside 9 to 42. The position
    // decides, not the whole box: the creature at (1279, 959) dies although its box reaches (1289,
    // 969).
    struct Case {
        const char* what;
        int32_t type, x, y;
        bool dies;
    } cases[] = {
        {"type 9 inside", 9, 700, 600, true},
        {"type 26 inside", 26, 700, 600, true},
        {"type 40 inside", 40, 1279, 959, true},
        {"type 42 inside", 42, 641, 481, true},
        {"on the left edge", 9, 640, 600, false},
        {"on the top edge", 9, 700, 480, false},
        {"on the right edge", 9, 1280, 600, false},
        {"on the bottom edge", 9, 700, 960, false},
        {"type 8", 8, 700, 600, false},
        {"type 43", 43, 700, 600, false},
    };
    int32_t slot = 1;
    for (const Case& c : cases)
        creature(slot++, c.type, c.x, c.y);
    ScreenCreaturesKill();
    // Slots were handed out in case order, so counting from 1 again pairs each creature with its
    // case.
    slot = 1;
    for (const Case& c : cases) {
        cEntity* e = entityAt(slot++);
        EXPECT_EQ(e->requestedState == 4, c.dies) << c.what;
        EXPECT_EQ((e->flags >> 7) & 1, c.dies ? 0 : 1) << c.what;
    }
    // The hero is inside the view and in the same grid, yet gets no request.
    EXPECT_EQ(entityTable().heroEntity->requestedState, 0);
}

TEST_F(ScreenClearTest, APendingRequestIsKeptWhileFlag7Clears) {
    for (int32_t pending : {1, 2, 4}) {
        cEntity* e = creature(pending, 9, 700, 600);
        e->requestedState = pending;
        e->stateChangeRequested = 1;
    }
    ScreenCreaturesKill();
    for (int32_t pending : {1, 2, 4}) {
        EXPECT_EQ(entityAt(pending)->requestedState, pending);
        EXPECT_EQ(entityAt(pending)->flags, 0);
    }
}

TEST_F(ScreenClearTest, ACreatureTwoCellsAwayIsUntouched) {
    // On screen, yet filed two cells to the right of the hero's cell.
    cEntity* e = creature(1, 9, 700, 600);
    ShortArray* g = world().grid.entityGrid;
    // creature() has already filed it by its position, in the hero's cell, so it must be taken out
    // before it is filed elsewhere.
    GridRemoveEntity(g, e);
    // 3 * 640 + 10 is 1930, which falls in column 3, against the hero's column 1.
    GridInsertEntity(g, e, GridCellAt(g, 3 * 640 + 10, 600));
    ScreenCreaturesKill();
    EXPECT_EQ(e->requestedState, -1);
    EXPECT_EQ(e->flags, 1 << 7);
}

} // namespace
} // namespace kelvra::test
