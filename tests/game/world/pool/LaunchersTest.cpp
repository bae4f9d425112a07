// The launcher clock and firing, the shot patterns and the link table.
#include <vector>

#include "game/world/pool/Launchers.h"
#include "gamelib/core/FixedMath.h"
#include "gamelib/core/ZRLib.h"
#include "tests/game/world/pool/PoolFixture.h"

namespace kelvra::test {
namespace {

using LaunchersTest = PoolFixture;
using namespace poolrec;

// Launcher records: x, y, appearance, spawn value, durations in 80 ms units, direction, reach.
struct LauncherSource {
    int16_t x, y;
    int8_t appearance;
    int16_t spawnValue, first, second;
    uint8_t direction, reach;
};

// Packs each launcher into 13 bytes without padding, the 16-bit values low byte first, and hands
// the block to LaunchersRead as one entry. Writing the struct's memory directly would include its
// alignment gaps.
void readLaunchers(const std::vector<LauncherSource>& launchers) {
    std::vector<uint8_t> bytes;
    auto put16 = [&](int16_t v) {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(uint16_t(v) >> 8));
    };
    for (const LauncherSource& l : launchers) {
        put16(l.x);
        put16(l.y);
        bytes.push_back(uint8_t(l.appearance));
        put16(l.spawnValue);
        put16(l.first);
        put16(l.second);
        bytes.push_back(l.direction);
        bytes.push_back(l.reach);
    }
    ByteArray* entry = newByteArray(static_cast<int32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<uint8_t*>(entry->data()));
    // A failed assertion returns from this helper alone; the calling test is marked as failed but
    // runs on.
    ASSERT_TRUE(LaunchersRead(entry));
}

// The frames in which kind-2 records were created, by record index.
std::vector<int32_t> shotFrames() {
    // Index order is firing order as long as no shot has been freed and its record reused. The
    // callers run LaunchersUpdate without the pool's update, so their shots stay in place.
    std::vector<int32_t> frames;
    for (int32_t i = 0; i < kPoolRecordCount; ++i)
        if (poolField(i * kPoolRecordInts, kKind) == 2)
            frames.push_back(poolField(i * kPoolRecordInts, kCreatedFrame));
    return frames;
}

TEST_F(LaunchersTest, TheGateLetsOneStepThroughAboveFortyMilliseconds) {
    // Durations of 100 units are 8 seconds each, so no shot interferes with the six frames.
    readLaunchers({{800, 600, 0, 100, 100, 100, 0, 3}});
    struct Case {
        // The gate opens when the collected time is above 40, takes 40 off and keeps the rest.
        // With 20 ms frames it sees 20, 40, then 60, which steps and leaves 20, so the next step
        // is two frames later. With 50 ms frames the surplus grows, yet an update still makes one
        // step.
        int32_t ms;
        std::vector<int32_t> ticks;
    } cases[] = {{40, {0, 1, 2, 3, 4, 5}}, {20, {0, 0, 1, 1, 2, 2}}, {50, {1, 2, 3, 4, 5, 6}}};
    for (const Case& c : cases) {
        LauncherTimersReset();
        std::vector<int32_t> ticks;
        for (int32_t n = 0; n < 6; ++n) {
            stepFrame(c.ms);
            LaunchersUpdate();
            ticks.push_back(effectState().launcherTick);
        }
        EXPECT_EQ(ticks, c.ticks) << c.ms << " ms frames";
    }
}

TEST_F(LaunchersTest, TheFirstShotComesAfterBothDurationsAndLaterOnesAfterTheFirst) {
    // 160 ms and 240 ms: with 40 ms frames the steps start in frame 2 of the level.
    readLaunchers({{800, 600, 0, 100, 2, 3, 0, 3}});
    const int32_t start = zrlib().frameCount;
    for (int32_t n = 0; n < 23; ++n) {
        stepFrame(40);
        LaunchersUpdate();
    }
    std::vector<int32_t> frames;
    for (int32_t f : shotFrames())
        frames.push_back(f - start);
    // Both durations together are 400 ms, ten steps; begun in frame 2 they end in frame 11. After
    // that the first duration alone, 160 ms or four steps, separates the shots.
    EXPECT_EQ(frames, (std::vector<int32_t>{11, 15, 19, 23}));
    // The object starts 3 tiles above the point, coming down at the spawn value.
    EXPECT_EQ(poolField(0, kX), 800 << 8);
    EXPECT_EQ(poolField(0, kY), (600 - 96) << 8);
    // The spawn value is a speed in whole pixels a second, shifted here to the fixed-point form of
    // the record.
    EXPECT_EQ(poolField(0, kVy), 100 << 8);
    EXPECT_EQ(poolField(0, kLauncher), 0);
    ASSERT_NE((*effectState().launcherPlayers)[0], nullptr);
    EXPECT_EQ(static_cast<ZRLibPlayer*>((*effectState().launcherPlayers)[0])->m_animation, 14);
}

TEST_F(LaunchersTest, AFullPoolDropsTheShotButReloadsTheCycle) {
    readLaunchers({{800, 600, 3, 100, 1, 0, 1, 2}});
    // The pool is filled with kind 0, so a shot that got in after all would be the one kind-2
    // record that shotFrames finds.
    fillPool();
    stepFrame(40);
    LaunchersUpdate(); // the gate holds 40
    stepFrame(40);
    LaunchersUpdate();
    stepFrame(40);
    LaunchersUpdate();
    // 80 ms: the cycle reached 0 at the second step and was reloaded by 80.
    EXPECT_EQ((*effectState().launchers)[launcher::kCycle], 80);
    EXPECT_EQ(shotFrames().size(), 0u);
    ASSERT_NE((*effectState().launcherPlayers)[0], nullptr);
    EXPECT_EQ(static_cast<ZRLibPlayer*>((*effectState().launcherPlayers)[0])->m_animation, 15);
}

TEST_F(LaunchersTest, APatternOutsideTheTableGivesOneShotOfDamageTen) {
    // The table has six empty slots, so 6 is the first index past its end; -1 and 40 lie further
    // out on either side.
    effectState().shotPatterns = newObjectArray(nullptr, 6);
    for (int32_t pattern : {6, -1, 40}) {
        ASSERT_TRUE(PoolPlayersCreate());
        EffectSpawnAt(pattern, 100 << 8, 200 << 8, 33);
        EXPECT_EQ(poolField(0, kKind), 10) << pattern;
        // The damage of the fallback shot is fixed: the 33 passed to EffectSpawnAt is not used.
        EXPECT_EQ(poolField(0, kDamage), 10);
        EXPECT_EQ(poolField(0, kVy), entityConstants().mode1ShotSpeed);
        EXPECT_EQ(poolPlayer(0)->m_animation, 17);
        EXPECT_EQ(poolField(kPoolRecordInts, kKind), kFree);
    }
}

TEST_F(LaunchersTest, AnAimedEntryTurnsTheEntriesAfterIt) {
    cEntity* hero = standInHero(0, 0, 1, 1);
    hero->x = 300 << 8; // view-relative: map pixel 940
    hero->y = 400 << 8; // map pixel 880
    // speed, angle, animation, aim mode, steering.
    const int8_t entries[] = {100, 0, 1, 2, 0, 100, 16, 2, 0, 0, 100, -16, 3, 0, 0, 90, 40, 2, 1, 0};
    ByteArray* pattern = newByteArray(sizeof entries);
    std::copy(entries, entries + sizeof entries, pattern->data());
    effectState().shotPatterns = newObjectArray(nullptr, 1);
    (*effectState().shotPatterns)[0] = pattern;
    const int32_t x = 900 << 8, y = 700 << 8;
    // The first entry aims at the hero and its angle stays as the base for those that follow, so
    // their own 16, -16 and 40 are added to it. Turning the whole fan this way depends on the
    // order of the entries.
    EffectSpawnAt(0, x, y, 5);
    // VectorAngle gives 256 steps for each unit of angle; adding 128 before the shift rounds to
    // the nearest unit.
    const int32_t aim = (VectorAngle(940 - 900, 880 - 700) + 128) >> 8;
    const int32_t q = zrlib().angleQuarter;
    // An aim mode of 1 makes the record kind 9 instead of 8. Its animation is the base plus one
    // step for every 16 units of the entry's own angle, without the aim: 2 + 40 / 16 = 4.
    struct Shot {
        int32_t kind, speed, angle, anim;
    } shots[] = {
        {8, 100, aim, 1}, {8, 100, aim + 16, 2}, {8, 100, aim - 16, 3}, {9, 90, aim + 40, 2 + 40 / 16}};
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t r = i * kPoolRecordInts;
        EXPECT_EQ(poolField(r, kKind), shots[i].kind) << i;
        EXPECT_EQ(poolField(r, kVx), shots[i].speed * ZRLib::sin(shots[i].angle)) << i;
        // The sine of a quarter turn minus the angle is the cosine, so one table serves both axes.
        EXPECT_EQ(poolField(r, kVy), shots[i].speed * ZRLib::sin(q - shots[i].angle)) << i;
        EXPECT_EQ(poolField(r, kDamage), 5);
        // The upper 16 bits hold the entry's byte offset in the pattern, five bytes an entry: 0,
        // 5, 10 and 15. The lower bits hold the pattern index, 0 here.
        EXPECT_EQ(poolField(r, kAux), i * 5 << 16) << i;
        EXPECT_EQ(poolPlayer(i)->m_animation, shots[i].anim) << i;
    }
}

TEST_F(LaunchersTest, LinkTableFindTakesTheFirstMatch) {
    EXPECT_EQ(LinkTableFind(3), -1) << "no table";
    effectState().linkTable = newIntArray(3 * kLinkRecordInts);
    IntArray& t = *effectState().linkTable;
    // The key is the third int of each five-int record. Records 1 and 2 both hold 3, and the
    // answer is the offset of the earlier one, 5, not its index.
    t[2] = 7, t[7] = 3, t[12] = 3;
    EXPECT_EQ(LinkTableFind(3), 5);
    EXPECT_EQ(LinkTableFind(7), 0);
    EXPECT_EQ(LinkTableFind(4), -1);
    EXPECT_EQ(LinkTableFind(-1), -1);
}

} // namespace
} // namespace kelvra::test
