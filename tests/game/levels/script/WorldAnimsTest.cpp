// The world animation players: one player per animation, the free-player search, stopping and moving by
// animation number, and the follow bits that outlast a clear.
#include "game/levels/script/WorldAnims.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/vm/Allocation.h"
#include "tests/game/levels/loading/LevelLoadFixture.h"

namespace kelvra::test {
namespace {

// Checks the calls that show, stop, move and clear world animations against the HUD tables they
// share: an array of players, an int array with three entries per player, and a mask with one
// follow bit per player. SetUp builds the tables by hand with every player free, which an
// animation number of -1 marks. The tests then read the outcome back through anims() and slot().
// Each step builds on the state the one before it left, so the order of calls within a test
// matters.
class WorldAnimsTest : public LevelLoadFixture {
  protected:
    void SetUp() override {
        LevelLoadFixture::SetUp();
        HudTables& h = levelLoad().hud;
        h.worldAnimPlayers = newObjectArray(nullptr, kWorldAnimPlayerCount);
        h.worldAnimSlots = newIntArray(3 * kWorldAnimPlayerCount);
        for (int k = 0; k < kWorldAnimPlayerCount; ++k) {
            auto* p = newObject<ZRLibPlayer>();
            p->m_animation = -1;
            (*levelLoad().hud.worldAnimPlayers)[k] = p;
            // Player k owns entries 3k to 3k + 2, so player 2 has 6, 7 and 8.
            for (int i = 0; i < 3; ++i)
                (*levelLoad().hud.worldAnimSlots)[3 * k + i] = -1;
        }
    }
    static ZRLibPlayer* player(int k) {
        return static_cast<ZRLibPlayer*>((*levelLoad().hud.worldAnimPlayers)[k]);
    }
    static std::vector<int32_t> slot(int k) {
        IntArray* s = levelLoad().hud.worldAnimSlots;
        return {(*s)[3 * k], (*s)[3 * k + 1], (*s)[3 * k + 2]};
    }
    static std::vector<int32_t> anims() {
        std::vector<int32_t> out;
        for (int k = 0; k < kWorldAnimPlayerCount; ++k)
            out.push_back(player(k)->m_animation);
        return out;
    }
};

TEST_F(WorldAnimsTest, ShowTakesTheFirstFreePlayerOnceAnAnimation) {
    WorldAnimShow(5, 2, 100, 200, true);
    EXPECT_EQ(anims(), (std::vector<int32_t>{5, -1, -1, -1}));
    EXPECT_EQ(slot(0), (std::vector<int32_t>{100, 200, 2}));
    EXPECT_EQ(player(0)->m_loops, -2) << "endless";
    EXPECT_EQ(player(0)->m_finished, 0);
    // Bit k belongs to player k, so player 0 following gives 1.
    EXPECT_EQ(levelLoad().hud.worldAnimFollowMask, 1);

    // Shown already: neither a second player nor a new slot position.
    WorldAnimShow(5, 7, 1, 1, false);
    EXPECT_EQ(anims(), (std::vector<int32_t>{5, -1, -1, -1}));
    EXPECT_EQ(slot(0), (std::vector<int32_t>{100, 200, 2}));
    // The repeated call passed false, yet bit 0 stays set, since an animation already shown
    // returns before anything is written.
    EXPECT_EQ(levelLoad().hud.worldAnimFollowMask, 1);

    WorldAnimShow(6, -1, 1, 2, true);
    WorldAnimShow(7, -1, 3, 4, false);
    WorldAnimShow(8, -1, 5, 6, true);
    EXPECT_EQ(anims(), (std::vector<int32_t>{5, 6, 7, 8}));
    // Animations 5, 6 and 8 asked to follow and sit on players 0, 1 and 3; animation 7 on player 2
    // did not, which leaves bit 2 clear.
    EXPECT_EQ(levelLoad().hud.worldAnimFollowMask, 0b1011);
    WorldAnimShow(9, -1, 7, 8, true);
    EXPECT_EQ(anims(), (std::vector<int32_t>{5, 6, 7, 8})) << "a fifth animation finds no player";

    // A freed player is reused first, in order.
    WorldAnimFind(6);
    // WorldAnimFind stops the animation it finds, and the player's slot goes back to -1 with it.
    EXPECT_EQ(slot(1), (std::vector<int32_t>{-1, -1, -1}));
    WorldAnimShow(9, -1, 7, 8, false);
    EXPECT_EQ(anims(), (std::vector<int32_t>{5, 9, 7, 8}));
    // Animation 9 took player 1 without following, so bit 1 is cleared: 0b1011 becomes 0b1001.
    EXPECT_EQ(levelLoad().hud.worldAnimFollowMask, 0b1001);
}

TEST_F(WorldAnimsTest, StopMoveAndClear) {
    WorldAnimShow(3, 1, 10, 20, true);
    WorldAnimShow(4, 1, 30, 40, true);

    WorldAnimFind(12);
    EXPECT_EQ(anims(), (std::vector<int32_t>{3, 4, -1, -1})) << "stopping an unshown animation";
    EXPECT_EQ(slot(1), (std::vector<int32_t>{30, 40, 1}));

    WorldAnimMove(4, 77, 88);
    EXPECT_EQ(player(1)->m_x, 77);
    // The player is chosen by animation number, not by index: 4 runs on player 1.
    EXPECT_EQ(player(1)->m_y, 88);
    EXPECT_EQ(player(0)->m_x, 0);

    WorldAnimsClear();
    EXPECT_EQ(anims(), (std::vector<int32_t>{-1, -1, -1, -1}));
    for (int k = 0; k < kWorldAnimPlayerCount; ++k)
        EXPECT_EQ(slot(k), (std::vector<int32_t>{-1, -1, -1}));
    EXPECT_EQ(levelLoad().hud.worldAnimFollowMask, 0b11) << "the follow bits outlast a clear";
    WorldAnimShow(4, -1, 0, 0, false);
    // With all players free, animation 4 now lands on player 0 and clears bit 0, while bit 1 is
    // still left from before the clear.
    EXPECT_EQ(levelLoad().hud.worldAnimFollowMask, 0b10) << "the next show rewrites its player's bit";
}

TEST_F(WorldAnimsTest, NothingWithoutPlayers) {
    WorldAnimsDrop();
    WorldAnimShow(1, 0, 0, 0, true);
    WorldAnimFind(1);
    WorldAnimMove(1, 2, 3);
    WorldAnimsClear();
    // The show asked to follow, so a bit set before the check for players would appear here.
    EXPECT_EQ(levelLoad().hud.worldAnimFollowMask, 0);
}

} // namespace
} // namespace kelvra::test
