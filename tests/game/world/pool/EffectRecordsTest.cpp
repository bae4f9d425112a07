// The hazard kinds against a stand-in hero, one scripted case each, and the hero's attack test.
#include <string>
#include <vector>

#include "game/world/pool/EffectRecords.h"
#include "game/world/pool/Launchers.h"
#include "tests/game/world/pool/PoolFixture.h"

namespace kelvra::test {
namespace {

using EffectRecordsTest = PoolFixture;
using namespace poolrec;

using Calls = std::vector<std::string>;

// Positions and velocities carry 8 fraction bits: 800 << 8 is pixel 800, and -(200 << 8) is 200
// pixels a second up the screen. The record starts 100 pixels above the floor and must show its
// three animations in this order before it is freed.
TEST_F(EffectRecordsTest, ALobbedProjectileRisesFallsStopsOnTheFloorAndBursts) {
    std::vector<std::string> rows(45, std::string(60, '.'));
    rows[25] = std::string(60, 'S'); // the floor at y 800
    installMap(rows, 32, 640, 480);
    const int32_t r = EffectPoolAlloc(sprite, 0, 6, 800 << 8, 700 << 8, 2000, -(200 << 8), 4, kFlagGravity);
    const std::vector<int32_t> shown = runRecord(r);
    EXPECT_EQ(shown, (std::vector<int32_t>{6, 7, 8}));
    EXPECT_EQ(kindOf(r), kFree);
}

TEST_F(EffectRecordsTest, ALobbedProjectilePushesTheHeroInItsDirection) {
    for (bool invulnerable : {false, true}) {
        // New players give each pass an empty pool and the cleared log drops the previous pass's
        // calls, so both passes start alike.
        ASSERT_TRUE(PoolPlayersCreate());
        heroLog() = HeroLog{};
        heroLog().invulnerable = invulnerable;
        cEntity* hero = standInHero(810, 590, 850, 640);
        hero->vx = 0;
        // The 16 pixel frame starts at x 800 and reaches past the hero's left edge at 810. At
        // 20000 / 256, about 78 pixels a second, it moves some 3 pixels in one frame, so the two
        // already overlap in the first update.
        const int32_t r = EffectPoolAlloc(sprite, 0, 6, 800 << 8, 600 << 8, 20000, 0, 7);
        poolFrame();
        EXPECT_EQ(player(r)->m_animation, 8);
        EXPECT_EQ(field(r, kVx), 0);
        EXPECT_EQ(hero->vx, entityConstants().hitKnockbackSpeed);
        EXPECT_EQ(hero->facing, 0);
        // The state request is logged before it is refused, so the list is the same for both
        // passes. The knockback and the facing do not depend on the answer either.
        EXPECT_EQ(heroLog().calls, (Calls{"state 2", "damage 7"}));
        // An invulnerable hero takes the damage but keeps its state.
        EXPECT_EQ(hero->state, invulnerable ? 0 : 2);
    }
}

TEST_F(EffectRecordsTest, AStraightProjectileIsAbsorbedPassesOrHurts) {
    struct Case {
        const char* what;
        int32_t heroState;
        int32_t heroFlags;
        bool freed;
        Calls calls;
    } cases[] = {
        {"hero in state 3 absorbs it", 3, 0, true, {}},
        {"hero with flag 6 lets it pass", 0, 1 << 6, false, {}},
        {"hero hurt", 0, 0, true, {"state 2", "flag 27", "damage 3"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(PoolPlayersCreate());
        heroLog() = HeroLog{};
        cEntity* hero = standInHero(790, 590, 830, 640);
        hero->state = c.heroState;
        hero->flags = c.heroFlags;
        const int32_t r = EffectPoolAlloc(sprite, 3, 5, 800 << 8, 600 << 8, -2000, 0, 3);
        poolFrame();
        EXPECT_EQ(kindOf(r) == kFree, c.freed) << c.what;
        EXPECT_EQ(heroLog().calls, c.calls) << c.what;
        if (!c.calls.empty()) {
            // The hero ends up facing the way the shot flies: 1 for this one moving left, where
            // the lobbed projectile moving right gave 0.
            EXPECT_EQ(hero->facing, 1) << c.what;
        }
    }
    // Standing still it is drawn mirrored, unlike at its fill.
    const int32_t still = EffectPoolAlloc(sprite, 3, 5, 1200 << 8, 600 << 8, 0, 0, 3);
    EXPECT_EQ(player(still)->m_flipFlags, 0);
    poolFrame();
    EXPECT_EQ(player(still)->m_flipFlags, 1);
}

TEST_F(EffectRecordsTest, ARollSlowsForThirtyUpdatesAndStopsAtTheThirtyFirst) {
    const int32_t r = EffectPoolAlloc(sprite, 4, 34, 700 << 8, 600 << 8, 20000, 0, 2);
    for (int32_t n = 1; n <= 30; ++n) {
        poolFrame();
        ASSERT_EQ(player(r)->m_animation, 34) << "update " << n;
    }
    // The value matches a loss of 5 percent per update with the fraction dropped each time: 20000,
    // 19000, 18050, 17147 and so on down to 4285 after thirty. Rounding once at the end would give
    // about 4293, so the order of the integer steps matters.
    EXPECT_EQ(field(r, kVx), 4285);
    poolFrame();
    EXPECT_EQ(player(r)->m_animation, 35);
    EXPECT_EQ(field(r, kVx), 0);
    // The stop clears vx, so kAux keeps the side the roll was moving to: 1 for right, -1 for left.
    EXPECT_EQ(field(r, kAux), 1);
    // Then the burst of sprite 26, and the end.
    EXPECT_EQ(runRecord(r), (std::vector<int32_t>{35, 0}));
    EXPECT_EQ(kindOf(r), kFree);
}

TEST_F(EffectRecordsTest, ARollThatHitsAWallKeepsItsSideAndLosesItsGravity) {
    std::vector<std::string> rows(45, std::string(60, '.'));
    for (auto& row : rows)
        row[20] = 'W'; // x 640 to 672
    installMap(rows, 32, 640, 480);
    const int32_t r = EffectPoolAlloc(sprite, 4, 34, 700 << 8, 600 << 8, -(300 << 8), 0, 2, kFlagGravity);
    // Twenty frames are fewer than the thirty updates a roll lasts by itself, so a change of
    // animation within this limit comes from the wall and not from the count.
    for (int32_t n = 0; n < 20 && player(r)->m_animation == 34; ++n)
        poolFrame();
    EXPECT_EQ(player(r)->m_animation, 35);
    EXPECT_EQ(field(r, kAux), -1);
    EXPECT_EQ(field(r, kFlags), 0);
    EXPECT_EQ(field(r, kVx), 0);
    // The record must come to rest outside the wall, with its left edge no further left than the
    // wall's right side.
    EXPECT_GE(field(r, kX) >> 8, 672);
}

// One launcher at (800, 600) of the given appearance, direction 0, reach 3.
void oneLauncher(int32_t appearance) {
    // The 16-bit values are stored low byte first: 0x20, 0x03 is 0x0320 = 800 and 0x58, 0x02 is
    // 0x0258 = 600. The spawn value is 100 and both durations are 5 units of 80 ms, 400 ms each.
    const uint8_t record[kLauncherRecordBytes] = {0x20, 0x03, 0x58, 0x02, uint8_t(appearance), 100, 0, 5, 0,
                                                  5,    0,    0,    3};
    ByteArray* entry = newByteArray(kLauncherRecordBytes);
    std::copy(record, record + kLauncherRecordBytes, reinterpret_cast<uint8_t*>(entry->data()));
    ASSERT_TRUE(LaunchersRead(entry));
}

TEST_F(EffectRecordsTest, ALauncherObjectEndsExactlyOnItsPoint) {
    oneLauncher(0);
    // The start is the launcher's reach above its point, 3 tiles of 32 pixels. At 100 pixels a
    // second a 40 ms frame covers 4 pixels, so the 96 pixels take about 24 frames. The last
    // argument is the offset of the launcher the object belongs to.
    const int32_t r = EffectPoolAlloc(sprite, 2, 0, 800 << 8, (600 - 96) << 8, 0, 100 << 8, 1, 0, 0);
    int32_t n = 0;
    // Arrival cuts the link to the launcher by setting it to -1. The count keeps an object that
    // misses its point from looping forever.
    while (field(r, kLauncher) != -1 && n++ < 100)
        poolFrame();
    EXPECT_EQ(field(r, kX), 800 << 8);
    EXPECT_EQ(field(r, kY), 600 << 8);
    EXPECT_EQ(field(r, kVx), 0);
    EXPECT_EQ(field(r, kVy), 0);
    EXPECT_EQ(runRecord(r), (std::vector<int32_t>{13, 14}));
    EXPECT_EQ(kindOf(r), kFree);
}

TEST_F(EffectRecordsTest, AnAttackCannotDestroyALauncherObjectOfAppearanceThree) {
    oneLauncher(3);
    // The box lies across the object's path. The object's first frame ends at y 520 and the hero
    // begins at 540, so the attack rectangle below covers the object for several updates before
    // the two touch and the hero is hurt.
    cEntity* hero = standInHero(780, 540, 820, 560);
    hero->state = 23;
    heroLog().hasAttackRect = true;
    const int32_t attack[4] = {700, 400, 900, 700};
    std::copy(attack, attack + 4, heroLog().attackRect);
    const int32_t r = EffectPoolAlloc(sprite, 2, 3, 800 << 8, (600 - 96) << 8, 0, 100 << 8, 1, 0, 0);
    const std::vector<int32_t> shown = runRecord(r);
    EXPECT_EQ(shown.front(), 3);
    // Animation 13 is what the object of appearance 0 shows when it ends on its point. Here it
    // must not appear, and 4 follows 3 directly.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 13), 0);
    EXPECT_EQ(shown[1], 4);
    EXPECT_EQ(heroLog().calls, (Calls{"state 2", "flag 26", "damage 1"}));
    EXPECT_EQ(hero->vx, 0);
}

TEST_F(EffectRecordsTest, AShortEffectHurtsOnceAndOneShotsEnd) {
    cEntity* hero = standInHero(790, 590, 830, 640);
    hero->vx = 9;
    // A vx of -1 is 1/256 of a pixel a second: it gives the effect a side for the hero's facing
    // without moving it visibly.
    const int32_t hurting = EffectPoolAlloc(sprite, 5, 1, 800 << 8, 600 << 8, -1, 0, 6);
    const int32_t missing = EffectPoolAlloc(sprite, 5, 1, 1200 << 8, 600 << 8, 0, 0, 6);
    const int32_t once = EffectPoolAlloc(sprite, 12, 9, 1200 << 8, 700 << 8, 0, 0, 0);
    poolFrame();
    EXPECT_EQ(player(hurting)->m_animation, 2);
    EXPECT_EQ(hero->facing, 1);
    EXPECT_EQ(hero->vx, 0);
    EXPECT_EQ(heroLog().calls, (Calls{"state 2", "damage 6"}));
    // Each of these frames updates the whole pool, so the two other records also get time to
    // finish. The hero is still in reach, yet the log must stay at two calls.
    EXPECT_EQ(runRecord(hurting), (std::vector<int32_t>{2}));
    EXPECT_EQ(heroLog().calls.size(), 2u);
    // The others end with their one run.
    EXPECT_EQ(kindOf(missing), kFree);
    EXPECT_EQ(kindOf(once), kFree);
}

TEST_F(EffectRecordsTest, TheHeroAttackTestCountsAnEmptyRectangleOnlyWhileCarrying) {
    cEntity* hero = standInHero(0, 0, 10, 10);
    IntArray& rect = *effectState().poolRect;
    // The hit test takes the record's box from the shared poolRect, so it is filled by hand with
    // left, top, right and bottom. No pool record is needed.
    rect[0] = 100, rect[1] = 100, rect[2] = 116, rect[3] = 116;
    struct Case {
        const char* what;
        int32_t state;
        bool carry;
        int32_t attack[4];
        bool hits;
    } cases[] = {
        {"not attacking", 0, false, {90, 90, 120, 120}, false},
        {"attacking", 23, false, {90, 90, 120, 120}, true},
        {"attacking elsewhere", 23, false, {0, 0, 50, 50}, false},
        {"empty rectangle", 23, true, {105, 105, 105, 105}, false},
        {"state 24, empty, not carrying", 24, false, {105, 105, 105, 105}, false},
        {"state 24, empty, carrying", 24, true, {105, 105, 105, 105}, true},
    };
    for (const Case& c : cases) {
        hero->state = c.state;
        world().tables.carryMode = c.carry;
        // An attack rectangle is reported in every case, so a miss comes from the state, the carry
        // mode or the position and size of the rectangle.
        heroLog().hasAttackRect = true;
        std::copy(c.attack, c.attack + 4, heroLog().attackRect);
        EXPECT_EQ(PoolRecordsHeroHitTest(), c.hits) << c.what;
    }
}

} // namespace
} // namespace kelvra::test
