// Pickups over the pool fixture's open map: spawning from level records, the bonus table, a flight to
// the hero, the restart and the shower.
#include <vector>

#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/world/map/SpatialGrid.h"
#include "game/world/pickups/Pickups.h"
#include "game/world/pool/Emitters.h"
#include "tests/game/world/pool/PoolFixture.h"

namespace kelvra::test {
namespace {

using namespace pickup;

class PickupsTest : public PoolFixture {
  protected:
    void SetUp() override {
        PoolFixture::SetUp();
        ASSERT_TRUE(PickupTableCreate());
    }

    // The stand-in hero at pixel (x, y), its box 60 high with the feet at y + 10, and a player.
    cEntity* heroAt(int32_t x, int32_t y) {
        cEntity* h = standInHero(x - 10, y - 50, x + 10, y + 10);
        h->x = x << 8;
        h->y = y << 8;
        h->player = newObject<ZRLibPlayer>();
        h->player->setSprite(sprite);
        AnimPlayerSetAnim(h->player, 1, -1);
        return h;
    }

    static int32_t w(int32_t p, int32_t f) { return (*world().level.pickups)[p + f]; }
    static void setW(int32_t p, int32_t f, int32_t v) {
        (*world().level.pickups)[p + f] = static_cast<int16_t>(v);
    }

    void frame(int32_t ms = 40) {
        stepFrame(ms);
        PickupsUpdate();
    }

    static ByteArray* levelRecord(int32_t x, int32_t y, int32_t variant) {
        ByteArray* b = newByteArray(6);
        const int8_t bytes[6] = {
            30, int8_t(x & 0xFF), int8_t(x >> 8), int8_t(y & 0xFF), int8_t(y >> 8), int8_t(variant)};
        for (int32_t i = 0; i < 6; ++i)
            (*b)[i] = bytes[i];
        return b;
    }
};

TEST_F(PickupsTest, TheVariantChoosesTheLookAndTheBonus) {
    const struct {
        int32_t variant, anim, bonus;
    } cases[] = {{1, 1, kCounted}, {2, 2, kCounted}, {3, 3, 1},       {4, 4, 0},
                 {5, 5, 2},        {6, 6, 3},        {7, 7, kCounted}};
    for (const auto& c : cases) {
        ASSERT_TRUE(PickupTableCreate());
        EXPECT_EQ(LevelPickupSpawn(levelRecord(300, 200, c.variant), 0, 5), 6);
        EXPECT_EQ(w(0, kAnim), c.anim) << c.variant;
        EXPECT_EQ(w(0, kBonus), c.bonus) << c.variant;
        EXPECT_EQ(w(0, kKind), kPlaced);
        EXPECT_EQ(w(0, kY), 205);
        EXPECT_EQ(w(0, kSprite), 10);
        EXPECT_EQ(levelLoad().pickupSpawnCounter, 1) << "counted since the table was made";
    }
    // Variant 0 draws a plain item's look.
    for (int32_t i = 0; i < 20; ++i) {
        ASSERT_TRUE(PickupTableCreate());
        LevelPickupSpawn(levelRecord(300, 200, 0), 0, 0);
        EXPECT_GE(w(0, kAnim), 0);
        EXPECT_LE(w(0, kAnim), 2);
        EXPECT_EQ(w(0, kBonus), kCounted);
    }
    LevelPickupSpawn(levelRecord(340, 200, 1), 0, 0);
    EXPECT_EQ(levelLoad().pickupSpawnCounter, 2);
    EXPECT_TRUE(LevelPickupsPresent());
    // A record cut short spawns nothing.
    ASSERT_TRUE(PickupTableCreate());
    EXPECT_EQ(LevelPickupSpawn(levelRecord(300, 200, 1), 1, 0), 6);
    EXPECT_FALSE(LevelPickupsPresent());
}

TEST_F(PickupsTest, CollectingGivesTheBonusOfThePlayMode) {
    struct Case {
        int32_t playMode, bonus, health;
        int32_t counted, clears, weapon, healthAfter, healthBefore;
    } cases[] = {
        {0, kCounted, 3, 1, 0, 0, 3, 7}, {0, 0, 3, 0, 0, 0, 3, 7},  {0, 1, 3, 0, 0, 0, 3, 7},
        {0, 2, 3, 0, 0, 0, 4, -1},       {0, 2, 5, 0, 0, 0, 5, -1}, {0, 3, 1, 0, 0, 0, 5, -1},
        {1, kCounted, 3, 1, 0, 0, 3, 7}, {1, 0, 3, 0, 1, 0, 3, 7},  {1, 0, 3, 0, 3, 0, 3, 7},
        {1, 1, 3, 0, 0, 1, 3, 7},        {1, 1, 3, 0, 0, 3, 3, 7},  {1, 2, 3, 1, 0, 0, 3, 7},
        {1, 3, 1, 0, 0, 0, 1, 7},
    };
    for (const Case& c : cases) {
        LevelsStaticsReset();
        world().map.playMode = c.playMode;
        PlayState& play = levels().play;
        play.heroHealthBefore = 7;
        // The caps: start one below them for the cases that expect 3.
        play.screenClearStock = c.clears == 3 ? 3 : 0;
        play.heroBaseAnim = c.weapon == 3 ? 3 : 0;
        cEntity* h = heroAt(100, 200);
        h->health = c.health;
        h->startHealth = 5;
        ASSERT_TRUE(PickupTableCreate());
        const int32_t p = PickupSpawn(1, 900, 900, 10, 0, c.bonus);
        PickupCollect(p);
        const std::string what = "mode " + std::to_string(c.playMode) + " bonus " + std::to_string(c.bonus);
        EXPECT_EQ(levels().upgrades.levelPickupCount, c.counted) << what;
        EXPECT_EQ(levels().upgrades.levelPoints, c.counted) << what;
        EXPECT_EQ(play.hudBannerTimer, c.counted ? 2500 : 0) << what;
        EXPECT_EQ(play.screenClearStock, c.clears) << what;
        EXPECT_EQ(play.heroBaseAnim, c.weapon) << what;
        EXPECT_EQ(h->health, c.healthAfter) << what;
        EXPECT_EQ(play.heroHealthBefore, c.healthBefore) << what;
    }
}

TEST_F(PickupsTest, AnItemInReachArcsIntoTheHeroAndBursts) {
    cEntity* h = heroAt(100, 200); // flight target (100, 160)
    const int32_t p = PickupSpawn(0, 40, 160, 10, 0, kCounted);
    frame();
    EXPECT_EQ(w(p, kFlightTime), 0); // in reach: the flight starts
    EXPECT_EQ(w(p, kFlightDuration), 1200);
    // t = 0, then t = 40 * 256 / 1200 = 8: y - 4 * 8 * 248 * 32 / 65536 = y - 3; then t = 17 with dy 3:
    // (289 * 3 - 4 * 17 * 239 * 32) / 65536 = -7.
    const int32_t ys[] = {160, 157, 150};
    for (int32_t y : ys) {
        frame();
        EXPECT_EQ(w(p, kY), y);
        EXPECT_EQ(w(p, kX), 40);
    }
    for (int32_t n = 4; n < 30; ++n) {
        frame();
        ASSERT_NE(w(p, kFrame), -1) << "collected early, update " << n;
    }
    EXPECT_EQ(levels().upgrades.levelPickupCount, 0);
    frame(); // update 30 of the flight: flightTime reaches 1200
    const int32_t x = w(p, kX), y = w(p, kY);
    EXPECT_EQ(w(p, kFrame), -1);
    EXPECT_EQ(w(p, kKind), kFree);
    EXPECT_EQ(w(p, kGridCell), -1);
    EXPECT_EQ(levels().upgrades.levelPickupCount, 1);
    EXPECT_EQ(levels().play.hudBannerTimer, 2500);
    EXPECT_NEAR(x, 100, 4);
    EXPECT_NEAR(y, 160, 8); // the arc still lifts it a little
    // The burst: one batch of 8 to 10 particles of animation 3 in every direction, at the arrival point.
    using namespace emitter;
    const int32_t e = 0;
    const std::vector<std::pair<int32_t, int32_t>> fields = {
        {emitter::kX, x}, {emitter::kY, y},   {kState, kOneBatch}, {kParticleAnim, 3},
        {kCapacity, 10},  {kMinPerUpdate, 8}, {kMaxPerUpdate, 10}, {kAngleSpread, 256},
        {kSpeed, 40},     {kSpeedSpread, 2},  {kLife, 300},        {kAvailable, 10}};
    for (auto [f, v] : fields)
        EXPECT_EQ(EmitterField(e, f), v) << "field " << f;
    EXPECT_EQ(PickupsDraw(), 0);
    (void)h;
}

TEST_F(PickupsTest, TheReachEndsBelow97PixelsFromTheBoxMiddle) {
    heroAt(100, 200); // box middle at y 180
    const struct {
        int32_t playMode, x, y;
        bool flies;
    } cases[] = {
        {0, 196, 180, true},
        {0, 197, 180, false},
        {0, 100, 84, true},
        {0, 100, 83, false},
        // Play mode 1 takes the hero as placed in the view at (640, 480).
        {1, 836, 660, true},
        {1, 837, 660, false},
        {1, 196, 180, false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(PickupTableCreate());
        world().map.playMode = c.playMode;
        const int32_t p = PickupSpawn(1, c.x, c.y, 10, 0, kCounted);
        frame();
        EXPECT_EQ(w(p, kFlightTime) >= 0, c.flies) << "mode " << c.playMode << " at " << c.x << ", " << c.y;
    }
}

TEST_F(PickupsTest, AFallingItemStartsItsFlight96PixelsAboveTheFeet) {
    heroAt(100, 200);
    const int32_t p = PickupSpawn(2, 500, 100, 10, 0, kCounted);
    setW(p, kFallSpeed, 50); // 2 pixels an update
    frame();
    EXPECT_EQ(w(p, kY), 102);
    EXPECT_EQ(w(p, kFlightTime), -1);
    frame();
    EXPECT_EQ(w(p, kY), 104);
    EXPECT_EQ(w(p, kFlightTime), 39) << "counted on from -1";
}

TEST_F(PickupsTest, AFallingItemKeepsItsSpeedAtAnyFrameTime) {
    heroAt(100, 400);
    const struct {
        int32_t speed, ms, frames;
    } cases[] = {{40, 40, 25}, {49, 40, 25}, {79, 40, 25}, {49, 20, 50}, {45, 10, 100}, {79, 25, 40}};
    for (const auto& c : cases) {
        ASSERT_TRUE(PickupTableCreate());
        const int32_t p = PickupSpawn(2, 500, 100, 10, 0, kCounted);
        setW(p, kFallSpeed, c.speed);
        for (int32_t n = 0; n < c.frames; ++n)
            frame(c.ms);
        // One second of falls: the speed in pixels a second, whatever the frame time.
        EXPECT_EQ(w(p, kY), 100 + c.speed) << c.speed << " at " << c.ms << " ms";
    }
}

TEST_F(PickupsTest, PlacedItemsKeepTheirSlots) {
    heroAt(5000, 5000);
    for (int32_t i = 0; i < kPickupRecordCount; ++i)
        ASSERT_EQ(PickupSpawn(0, 100 + i, 100, 10, 0, kCounted), i * kPickupWords);
    EXPECT_EQ(PickupSpawn(1, 100, 100, 10, 0, kCounted), -1);
    // Not present, yet still placed: the slots stay theirs.
    for (int32_t i = 0; i < kPickupRecordCount; ++i)
        setW(i * kPickupWords, kFrame, -1);
    EXPECT_EQ(PickupSpawn(1, 100, 100, 10, 0, kCounted), -1);
    // A dropped item that was collected frees its slot.
    setW(5 * kPickupWords, kKind, kFree);
    EXPECT_EQ(PickupSpawn(1, 100, 100, 10, 0, kCounted), 5 * kPickupWords);
}

TEST_F(PickupsTest, ARestoredItemIsPaintedAgain) {
    heroAt(100, 200);
    for (bool unfiled : {true, false}) {
        ASSERT_TRUE(PickupTableCreate());
        const int32_t p = PickupSpawn(0, 300, 200, 10, 0, kCounted);
        EXPECT_EQ(PickupsDraw(), 1);
        setW(p, kFrame, -1);
        if (unfiled) {
            GridRemove(world().level.pickupGrid, world().level.pickups, p);
            setW(p, kGridCell, -1);
        }
        LevelPickupsRestore();
        EXPECT_EQ(w(p, kFrame), 0);
        // Painted once: never filed twice.
        EXPECT_EQ(PickupsDraw(), 1) << unfiled;
    }
}

TEST_F(PickupsTest, AShowerSpreadsItsItemsAboveTheView) {
    cEntity* h = heroAt(900, 900);
    PickupShowerStart(10);
    for (int32_t i = 0; i < 10; ++i) {
        const int32_t p = i * kPickupWords;
        EXPECT_EQ(w(p, kKind), kFalling);
        EXPECT_EQ(w(p, kX), 640 + 64 * i);
        EXPECT_LE(w(p, kY), 480 - 32);
        EXPECT_GT(w(p, kY), 480 - 32 - 32);
        EXPECT_EQ(w(p, kFlightDuration), 3000);
        EXPECT_GE(w(p, kFallSpeed), 40);
        EXPECT_LT(w(p, kFallSpeed), 80);
    }
    EXPECT_EQ(w(10 * kPickupWords, kKind), kFree);
    EXPECT_EQ(world().level.showerCount, 10);
    EXPECT_EQ(h->player->m_animation, 172);
    EXPECT_TRUE((h->flags >> 15) & 1);
    EXPECT_EQ(levels().play.hudHidden, 1);
    PickupShowerStart(0);
    EXPECT_EQ(world().level.showerCount, 10);
}

TEST_F(PickupsTest, AShowerEndsOnTheCompletingItemFromAnySource) {
    cEntity* h = heroAt(100, 200);
    levels().upgrades.levelPickupCount = 4;
    PickupShowerStart(2); // its items fall far from the hero
    // Two dropped items in reach complete it.
    PickupSpawn(1, 60, 180, 10, 0, kCounted);
    PickupSpawn(1, 120, 180, 10, 0, kCounted);
    int32_t updates = 0;
    while (levels().upgrades.levelPickupCount < 6 && updates < 100) {
        EXPECT_EQ(world().level.showerCount, 2);
        EXPECT_EQ(levels().play.sceneFadeState, 0);
        frame();
        ++updates;
    }
    EXPECT_EQ(updates, 31);
    EXPECT_EQ(world().level.showerCount, 0);
    EXPECT_EQ(levels().play.sceneFadeState, 1);
    EXPECT_EQ(levels().play.sceneFadeAlpha, 255);
    EXPECT_EQ(h->player->m_animation, 0);
}

TEST_F(PickupsTest, AShowerAtShortFramesIsCaughtAndTheSceneFadesBackIn) {
    // The hero on the ground at the view's bottom: the items fall nearly the whole picture.
    cEntity* h = heroAt(700, 950);
    levels().play.sceneFadeState = 2;
    PickupShowerStart(10);
    // 20 ms frames: a slow item moves less than a pixel in one.
    int32_t updates = 0;
    while (world().level.showerCount > 0 && updates < 1000) {
        frame(20);
        ++updates;
    }
    // At most 80 pixels a second for some 530 pixels, then the 3 s flight.
    EXPECT_LE(updates, (530 * 1000 / 40 + 3000) / 20);
    EXPECT_EQ(levels().upgrades.levelPickupCount, 10);
    EXPECT_EQ(levels().play.sceneFadeState, 1);
    EXPECT_EQ(levels().play.sceneFadeAlpha, 255);
    EXPECT_EQ(h->player->m_animation, 0);
}

TEST_F(PickupsTest, AShowerTheTableCannotHoldCountsOnlyWhatItSpawned) {
    cEntity* h = heroAt(100, 200);
    for (int32_t i = 0; i < kPickupRecordCount - 3; ++i)
        PickupSpawn(1, 5000, 5000, 10, 0, kCounted);
    PickupShowerStart(6);
    EXPECT_EQ(world().level.showerCount, 3);
    EXPECT_EQ(h->player->m_animation, 172);
    // A full table: the shower ends at once.
    PickupShowerStart(6);
    EXPECT_EQ(world().level.showerCount, 0);
    EXPECT_EQ(levels().play.sceneFadeState, 1);
    EXPECT_EQ(levels().play.sceneFadeAlpha, 255);
    EXPECT_EQ(h->player->m_animation, 0);
}

} // namespace
} // namespace kelvra::test
