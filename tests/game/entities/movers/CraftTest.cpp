// The craft of play mode 1: flight by keys, the band, the gun bursts, the bomb, the deaths and the exit.
#include <string>
#include <vector>

#include "game/flow/FlowState.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/play/PlayState.h"
#include "game/levels/progress/HiddenSequences.h"
#include "runtime/platform/Variant.h"
#include "tests/game/entities/movers/MoverFixture.h"

namespace kelvra::test {
namespace {

// Drives the craft frame by frame and checks its position, box and animation together with the
// global game state it writes. Most tests go through update(), which steps the frame and then runs
// Type47Update; the steering test calls Type47Move alone. Keys, the exit switch, the immunity time
// and the weapon level live outside the craft, so the cases set what they depend on before
// stepping. One counter, screenClearStock, is both what a death takes from and what a bomb needs.
class CraftTest : public MoverFixture {
  protected:
    void SetUp() override {
        MoverFixture::SetUp();
        hiddenSequences().levelEndRequested = 0;
        craft = makeCraft();
        // The steering test never steps a frame itself, so the 40 ms behind its distances come
        // from here.
        stepFrame(40);
    }
    void TearDown() override {
        // The variant and the end request are global and would otherwise carry over into the next
        // test.
        selectVariant(vgaVariant());
        hiddenSequences().levelEndRequested = 0;
        MoverFixture::TearDown();
    }
    void update(int32_t ms = 40) {
        stepFrame(ms);
        Type47Update(craft);
    }
    static int32_t anim(const cEntity* e) { return e->player->m_animation; }
    cEntity* craft = nullptr;
};

TEST_F(CraftTest, KeysSteerTheCraftALaterKeyOverridingAnEarlierOne) {
    struct Case {
        const char* what;
        std::vector<int32_t> held;
        // Animations 6 and 7 ignore the vertical keys and move the craft by themselves: 512 is 2
        // px down per frame, and -2252 about 8.8 px up.
        int32_t startAnim;
        // 180 px/s over 40 ms is 7.2 px, which times 256 is 1843.2, cut to 1843. A diagonal scales
        // both parts by about 0.707, so 1843 becomes 1303 and 2457 becomes 1737. The vertical
        // direction picks the animation there: up-right shows 0, down-left 4.
        int32_t dx, dy, anim;
    };
    // 40 ms frames: 180 px/s is 1843 in 24.8, 240 px/s 2457; on a diagonal 1303 and 1737 (1303 down).
    const Case cases[] = {
        {"left", {3}, 1, -1843, 0, 2},
        {"the second left key", {10}, 1, -1843, 0, 2},
        {"left and right: right", {3, 4}, 1, 1843, 0, 3},
        {"up", {8}, 1, 0, -2457, 0},
        {"up and down: down", {1, 2}, 1, 0, 1843, 4},
        {"up-right", {9}, 1, 1303, -1737, 0},
        {"down-left", {13}, 1, -1303, 1303, 4},
        {"up-left beats every other key", {4, 2, 15, 9, 7}, 1, -1303, -1737, 0},
        {"no key", {}, 3, 0, 0, 1},
        {"drift: only side steering", {1, 4}, 6, 1843, 512, 6},
        {"charge: only side steering", {2, 3}, 7, -1843, -2252, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        keys({});
        for (int32_t k : c.held)
            (*zrlib().frameKeys)[k] = (*zrlib().liveKeys)[k] = 5;
        AnimPlayerSetAnim(craft->player, c.startAnim, -1);
        // This spot lies well inside the band, so no limit shortens the move.
        craft->x = 300 << 8;
        craft->y = 300 << 8;
        Type47Move(craft);
        EXPECT_EQ(craft->x - (300 << 8), c.dx);
        EXPECT_EQ(craft->y - (300 << 8), c.dy);
        EXPECT_EQ(anim(craft), c.anim);
    }
}

// The lower limit follows the view height: the box bottom of 463 is 17 short of 480, just as 223
// is 17 short of 240.
TEST_F(CraftTest, TheBandKeepsTheCraftInsideUnderBothPrograms) {
    struct Case {
        const char* what;
        bool qvga;
        int32_t x, y; // pixels; the 16 x 16 frame hangs from the position
        // Written to hazardImmune below. Once set, the top limit of 30 is gone: y 10 stays 10, and
        // at y -20 the box ends at -4, wholly above the picture, which requests the level's end.
        bool exitOpen;
        int32_t boxLeft, boxTop, boxRight, boxBottom;
        bool levelEnd;
    };
    const Case cases[] = {
        {"left edge", false, 100, 200, false, 182, 200, 198, 216, false},
        {"right edge", false, 470, 200, false, 467, 200, 483, 216, false},
        {"top", false, 300, 10, false, 300, 30, 316, 46, false},
        {"bottom", false, 300, 470, false, 300, 447, 316, 463, false},
        {"top lifted once the exit is open", false, 300, 10, true, 300, 10, 316, 26, false},
        {"off the top ends the level", false, 300, -20, true, 300, -20, 316, -4, true},
        {"qvga: the picture's left edge", true, -5, 100, false, 0, 100, 16, 116, false},
        {"qvga: the picture's right edge", true, 310, 100, false, 312, 100, 328, 116, false},
        {"qvga: the bottom", true, 100, 230, false, 100, 207, 116, 223, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        selectVariant(c.qvga ? qvgaVariant() : vgaVariant());
        getStaticClass().screen.viewHeight = c.qvga ? 240 : 480;
        keys({});
        camera().hazardImmune = c.exitOpen ? 1 : 0;
        hiddenSequences().levelEndRequested = 0;
        // With no key held and animation 1 the craft does not move by itself, so a shift can only
        // come from the band.
        AnimPlayerSetAnim(craft->player, 1, -1);
        craft->x = c.x << 8;
        craft->y = c.y << 8;
        update();
        EXPECT_EQ(craft->boxLeft, c.boxLeft);
        EXPECT_EQ(craft->boxTop, c.boxTop);
        EXPECT_EQ(craft->boxRight, c.boxRight);
        EXPECT_EQ(craft->boxBottom, c.boxBottom);
        EXPECT_EQ(hiddenSequences().levelEndRequested, c.levelEnd ? 1 : 0);
    }
}

TEST_F(CraftTest, APressFiresThreeShots150MsApartAndTheControlOptionFiresOn) {
    struct Case {
        const char* what;
        int32_t weapon;
        bool controlOption;
        // Guns times rounds: one press gives three rounds, so weapon 3 makes 3 x 3 = 9 shots and
        // weapon 2 makes 2 x 3 = 6. With the control option the rounds go on while the key is
        // held, 5 of them in 800 ms.
        int32_t shots; // over 20 frames of 40 ms after one press
    };
    // Every 150 ms is every fourth 40 ms frame (160 ms): 5 times in 20 frames.
    const Case cases[] = {
        {"weapon 3: all three guns, three times", 3, false, 9},
        {"weapon 2: from the second gun on", 2, false, 6},
        {"weapon 1: the first gun alone", 1, false, 3},
        {"weapon 0: no fire", 0, false, 0},
        {"the control option fires on", 1, true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row needs an empty pool, because the count would include shots still flying from
        // the row before.
        PoolPlayersCreate();
        levels().play.heroBaseAnim = c.weapon;
        levels().progress.controlOption = c.controlOption ? 1 : 0;
        craft->x = 300 << 8;
        craft->y = 300 << 8;
        craft->timer = 0;
        craft->typeCounter = 3;
        // The key is pressed for one frame and merely held afterwards, so the rows without the
        // option also show that holding does not start another burst.
        keys({}, {5});
        update();
        keys({5});
        for (int32_t i = 1; i < 20; ++i)
            update();
        EXPECT_EQ(liveRecords(10), c.shots);
    }
    // The first gun's shot starts at its anchor and flies straight up.
    PoolPlayersCreate();
    levels().play.heroBaseAnim = 1;
    levels().progress.controlOption = 0;
    craft->timer = 0;
    keys({}, {11});
    // Four updates make 160 ms, long enough for one shot and too short for a second.
    for (int32_t i = 0; i < 4; ++i)
        update();
    ASSERT_EQ(liveRecords(10), 1);
    // The craft's position is rounded to a whole pixel before the gun's offset is added, then
    // shifted back to 24.8.
    EXPECT_EQ(field(0, poolrec::kX), (((craft->x + 128) >> 8) + kGunPairs[0][0]) << 8);
    EXPECT_EQ(field(0, poolrec::kVy), entityConstants().mode1ShotSpeed);
}

TEST_F(CraftTest, ARespawnLowersTheWeaponAndTheLastDeathAsksToContinue) {
    struct Case {
        int32_t weapon, after;
    };
    // The weapon drops one level but never from 1 to 0; a craft already at 0 stays there.
    for (const Case& c : {Case{3, 2}, Case{2, 1}, Case{1, 1}, Case{0, 0}}) {
        SCOPED_TRACE("weapon " + std::to_string(c.weapon));
        levels().play.screenClearStock = 3;
        levels().play.heroBaseAnim = c.weapon;
        // The previous row left 1000 ms of immunity, under which the damage would not kill.
        entityTable().invulnerableTime = 0;
        craft->applyDamage(9999);
        update();
        EXPECT_EQ(craft->state, 0) << "respawned in place";
        EXPECT_EQ(levels().play.screenClearStock, 2);
        EXPECT_EQ(levels().play.heroHealthBefore, 3);
        EXPECT_EQ(levels().play.heroBaseAnim, c.after);
        EXPECT_EQ(entityTable().invulnerableTime, 1000);
        EXPECT_EQ(anim(craft), 1);
    }
    // While immune the craft cannot die and its animation stands still.
    AnimPlayerSetAnim(craft->player, 0, -1);
    craft->player->m_aframe = 0;
    craft->applyDamage(9999);
    update();
    EXPECT_EQ(craft->health, 1);
    EXPECT_EQ(craft->state, 0);
    EXPECT_EQ(entityTable().invulnerableTime, 960);

    // The last life: a second of veil, then back to the start, state 34 (0 again next update) and the
    // continue question.
    entityTable().invulnerableTime = 0;
    // With one left, this death empties the counter, so no respawn in place follows.
    levels().play.screenClearStock = 1;
    levelLoad().sectionReady = 1;
    craft->x = 200 << 8;
    craft->applyDamage(9999);
    update();
    EXPECT_EQ(craft->state, 4);
    EXPECT_EQ(levels().play.screenClearStock, 0);
    // The loop above ended with weapon 0, so this 1 is set by the last death and is not a
    // leftover.
    EXPECT_EQ(levels().play.heroBaseAnim, 1);
    int32_t frames = 1;
    // The update before the loop counts as frame 1: 24 frames make 960 ms, and the 25th makes
    // 1000, the first value above 999. The bound of 100 ends the loop if state 4 does not.
    while (craft->state == 4 && frames < 100) {
        update();
        ++frames;
    }
    EXPECT_EQ(frames, 25) << "40 ms frames until the veil passes 999 ms";
    EXPECT_EQ(craft->state, 34);
    EXPECT_EQ(levelLoad().sectionReady, 0);
    EXPECT_EQ(craft->x, entityConstants().mode1PlayerStartX);
    EXPECT_EQ(levels().play.screenClearStock, 3);
    EXPECT_EQ(flow().machine.pendingState, 26);
    update();
    EXPECT_EQ(craft->state, 0);
}

// Deaths take from the same counter, so spending the last clear would spend the last life too. The
// test stops before the flash ends, which is why the stock still reads 2.
TEST_F(CraftTest, TheBombNeedsTwoClearsAndCostsOneAtTheFlashsEnd) {
    levels().play.screenClearStock = 1;
    keys({}, {17});
    update();
    EXPECT_EQ(playStatics().flashActive, 0) << "refused with one clear left";
    levels().play.screenClearStock = 2;
    keys({}, {17});
    update();
    EXPECT_EQ(playStatics().flashActive, 1);
    EXPECT_EQ(levels().play.screenClearStock, 2) << "the flash's end costs the clear, not the key";
}

// Two seconds are 50 frames of 40 ms, so up to frame 49 the animation has to stay below 5, short
// of the drift (6) and the charge (7).
TEST_F(CraftTest, TheExitChargesOffTheTopTwoSecondsAfterTheFight) {
    camera().hazardImmune = 1;
    levels().play.heroBaseAnim = 0;
    craft->timer = 0;
    keys({4});
    int32_t frames = 0;
    bool charged = false;
    while (!hiddenSequences().levelEndRequested && frames < 400) {
        update();
        ++frames;
        if (frames < 50) {
            EXPECT_LT(anim(craft), 5) << "still flying at frame " << frames;
        }
        // Sampled on every frame, so a flag that has dropped again by the end still counts.
        charged = charged || entityConstants().mode1PlayerFlag;
    }
    // The test puts key 4 down before the loop and never lets it go, so the exit itself must have
    // released it.
    EXPECT_EQ(ZRLib::isKeyHeld(4), 0) << "keys are released every frame of the exit";
    EXPECT_TRUE(charged);
    EXPECT_EQ(anim(craft), 7) << "the charge repeats until the craft is off the top";
    EXPECT_LT(craft->boxBottom, 0);
    EXPECT_LT(frames, 400);
}

} // namespace
} // namespace kelvra::test
