// The hero's shots: where the two shot helpers start a shot, where it flies and how fast, one shot per
// update of the first aframe, a shot that hits a creature through the pool, and the crosshair of the
// aiming mode.
#include <cstdlib>
#include <string>
#include <vector>

#include "game/entities/core/EntityBoxes.h"
#include "game/entities/core/EntityMotion.h"
#include "game/world/WorldState.h"
#include "game/world/pool/EffectPool.h"
#include "gamelib/core/FixedMath.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/platform/Variant.h"
#include "tests/game/entities/hero/HeroCombatFixture.h"
#include "tests/gamelib/sound/SoundFixture.h"

namespace kelvra::test {
namespace {

constexpr int32_t kKeyAim = 6, kKeyAction = 11, kKeyRight = 4, kKeyUp = 1;
// Both speeds are in pixels per second, while the pool keeps velocities in 256ths of that.
constexpr int32_t kNormalSpeed = 480, kCarrySpeed = 800;

// A copy of one pool record's values, with positions and velocities in 256ths of a pixel. It stays
// valid when the pool is refilled afterwards.
struct Shot {
    int32_t x, y, vx, vy, anim, damage;
};

class HeroShotsTest : public HeroCombatFixture {
  protected:
    void SetUp() override {
        HeroCombatFixture::SetUp();
        ASSERT_TRUE(EffectPoolCreate());
    }
    void TearDown() override {
        // The sound settings and the player factory are put back here and not in the test that
        // changes them, so they are restored even if an assertion ends that test early.
        GameSoundDefaults();
        setPlayerFactory(nullptr);
        HeroCombatFixture::TearDown();
    }
    // Lists the live shots in pool order, which need not be the order they were fired in.
    static std::vector<Shot> shots() {
        std::vector<Shot> out;
        for (int32_t i = 0; i < kPoolRecordCount; ++i) {
            // The integer fields are found by the record's offset, but its player by the plain
            // index i.
            const int32_t r = i * kPoolRecordInts;
            // Records of another kind are passed over, so other effects in the pool do not change
            // the counts.
            if (poolField(r, poolrec::kKind) != 1) continue;
            out.push_back({poolField(r, poolrec::kX), poolField(r, poolrec::kY), poolField(r, poolrec::kVx),
                           poolField(r, poolrec::kVy), poolPlayer(i)->m_animation,
                           poolField(r, poolrec::kDamage)});
        }
        return out;
    }
    // The hero showing aframe 0 of animation a.
    cEntity* shooter(int32_t facing, int32_t anim) {
        cEntity* h = hero(300, kCombatFloorY, 24, facing);
        h->player->m_animation = anim;
        h->player->m_aframe = 0;
        // The box depends on the frame shown, so it is worked out again after the animation is
        // set; the carried shot's height is measured from it.
        EntityRectUpdate(h);
        return h;
    }
    // The velocity points at (dx, dy) at the given speed (pixels per second), within the table's rounding.
    static void fliesToward(const Shot& s, int32_t dx, int32_t dy, int32_t speed) {
        const double len = std::hypot(double(s.vx), double(s.vy));
        // The length may be off by 2 percent: at 480 pixels per second that is about 2458 of
        // 122880 units.
        EXPECT_NEAR(len, speed * 256.0, speed * 256.0 * 0.02);
        // Divided by both lengths, the cross product is the sine of the angle between flight and
        // aim, so 0.05 allows nearly 3 degrees.
        const double cross =
            (double(s.vx) * dy - double(s.vy) * dx) / (len * std::hypot(double(dx), double(dy)));
        EXPECT_NEAR(cross, 0.0, 0.05);
        // A shot flying exactly backwards also has a cross product of zero; the positive dot
        // product rules that out.
        EXPECT_GT(double(s.vx) * dx + double(s.vy) * dy, 0.0);
    }
};

TEST_F(HeroShotsTest, TheShotLeavesTheMarkerMirroredFacingLeftAndFliesAtTheAim) {
    const struct {
        int32_t facing, aimDx, aimDy, startX;
    } kCases[] = {
        {0, 200, 0, 300 + kMarkerX},
        {0, 150, -150, 300 + kMarkerX},
        {1, -200, 0, 300 + kMarkerX - 2 * 2 * kHalfWidth},
        {1, -100, 120, 300 + kMarkerX - 2 * 2 * kHalfWidth},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "facing " << c.facing << " aim " << c.aimDx << "," << c.aimDy);
        useMap(combatFloor());
        // Filling the pool anew drops the shots of the case before, so exactly one shot can be
        // expected after each helper call.
        ASSERT_TRUE(PoolPlayersCreate());
        form() = 1;
        cEntity* h = shooter(c.facing, 109);
        const int32_t sx = c.startX << 8, sy = (kCombatFloorY + kMarkerY) << 8;
        // The target is the expected start plus the aim, so the direction to check is exactly
        // (aimDx, aimDy).
        HeroShotEffect(h, sx + (c.aimDx << 8), sy + (c.aimDy << 8));
        const std::vector<Shot> s = shots();
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0].x, sx);
        EXPECT_EQ(s[0].y, sy);
        fliesToward(s[0], c.aimDx, c.aimDy, kNormalSpeed);
        // The animation follows from the velocity's own angle, rounded to the nearest 256th of a
        // turn by adding half a unit before the shift.
        EXPECT_EQ(s[0].anim, angleToAnimId((VectorAngle(s[0].vx, s[0].vy) + 128) >> 8, 92));
        EXPECT_EQ(s[0].damage, 8) << "the normal form's weapon";

        ASSERT_TRUE(PoolPlayersCreate());
        form() = 2;
        // The target is 300 px above the marker, yet the shot is expected to fly level: only the
        // side the target lies on matters to the carried shot.
        HeroCarryShotEffect(h, sx + (c.aimDx << 8), sy - (300 << 8));
        const std::vector<Shot> carried = shots();
        ASSERT_EQ(carried.size(), 1u);
        EXPECT_EQ(carried[0].x, (300 + kMarkerX) << 8) << "the marker, not mirrored";
        EXPECT_EQ(carried[0].y, (kCombatFloorY - kHeight / 2 - 20) << 8) << "20 px above the box's middle";
        fliesToward(carried[0], c.aimDx, 0, kCarrySpeed);
        EXPECT_EQ(carried[0].anim, 209);
        EXPECT_EQ(carried[0].damage, 12);
    }
    // kelvra_qvga lifts the carried shot 10 px above the box's middle.
    selectVariant(qvgaVariant());
    ASSERT_TRUE(PoolPlayersCreate());
    HeroCarryShotEffect(shooter(0, 60), 600 << 8, 0);
    ASSERT_EQ(shots().size(), 1u);
    EXPECT_EQ(shots()[0].y, (kCombatFloorY - kHeight / 2 - 10) << 8);
    selectVariant(vgaVariant());
}

TEST_F(HeroShotsTest, AShotLeavesOnEveryUpdateOfTheFirstAframeAndNoneWithoutAMarker) {
    useMap(combatFloor());
    form() = 1;
    cEntity* h = hero(300, kCombatFloorY, 24);
    std::vector<size_t> counts;
    // The limit of 10 frames keeps a state that never ends from hanging the test.
    while (h->state == 24 && counts.size() < 10) {
        frame(h);
        counts.push_back(shots().size());
    }
    // The first two updates both see aframe 0 and fire one shot each; the later ones add none.
    EXPECT_EQ(counts, (std::vector<size_t>{1, 2, 2, 2})) << "58 shows the weapon frame for two updates";

    ASSERT_TRUE(PoolPlayersCreate());
    // Animation 57 shows a frame without a marker, so neither helper has a place to start from.
    cEntity* bare = shooter(0, 57);
    HeroShotEffect(bare, 600 << 8, 0);
    HeroCarryShotEffect(bare, 600 << 8, 0);
    EXPECT_TRUE(shots().empty());
}

TEST_F(HeroShotsTest, AShotHitsACreatureThroughThePool) {
    useMap(combatFloor());
    form() = 1;
    cEntity* h = hero(300, kCombatFloorY, 24);
    // Beside the shot frame's narrow body, its own body (a frame of the hero sprite) in the shot's way.
    cEntity* c = foe(1, 26, 306, kCombatFloorY - 60);
    c->sprite = sprite;
    c->player = newObject<ZRLibPlayer>();
    c->player->setSprite(sprite);
    c->player->m_animation = 0;
    const int32_t health = c->health;
    // The order matters: the hero's frame fires the shot, the pool update moves it, and only then
    // can the creature's check find the hit.
    frame(h);
    EffectPoolFrameUpdate();
    EntityHitByHeroCheck(c);
    EXPECT_EQ(requested(c), kStateHit);
    EXPECT_EQ(c->health, health - 8);
}

// Enter from x 300 facing right: the crosshair starts half-way to the view's right edge and two thirds
// of the box height up; near an edge it keeps 50 px.
// Sound 6 marks both the entry and the leave, and only while game sound is on.
TEST_F(HeroShotsTest, TheAimingModeStartsTheCrosshairAheadAndKeySixLeavesIt) {
    // Half the way to the edge of the 640 px view is (640 - 300) / 2 = 170 facing right and 300 /
    // 2 = 150 facing left. From x 620 or x 20 it would be 10, which is raised to 50.
    const struct {
        int32_t x, facing, offsetX;
        bool sound;
    } kCases[] = {{300, 0, 170 << 8, true},
                  {620, 0, 50 << 8, false},
                  {300, 1, -(150 << 8), true},
                  {20, 1, -(50 << 8), false}};
    setPlayerFactory(scriptedFactory);
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.x) + (c.sound ? ", sound on" : ", sound off"));
        scriptedSoundsReady(c.sound);
        const std::vector<int32_t> once = c.sound ? std::vector<int32_t>{6} : std::vector<int32_t>{};
        const std::vector<int32_t> twice = c.sound ? std::vector<int32_t>{6, 6} : std::vector<int32_t>{};
        useMap(combatFloor());
        form() = 4;
        cEntity* h = hero(c.x, kCombatFloorY, 32, c.facing);
        frame(h);
        EXPECT_EQ(scriptedSoundsStarted(), once) << "on entry";
        EXPECT_EQ(heroStatics().aimOffsetX, c.offsetX);
        // 512 / 3 is two thirds of 256, so this is two thirds of the height in fixed-point units,
        // negative because up is negative.
        EXPECT_EQ(heroStatics().aimOffsetY, (-kHeight * 512) / 3);
        EXPECT_EQ(form(), 1);
        EXPECT_EQ(h->player->m_animation >= 108 && h->player->m_animation <= 116, true);
        // A second frame in the mode must not start the entry sound again.
        frame(h);
        EXPECT_EQ(scriptedSoundsStarted(), once) << "aiming on";
        hold(kKeyAim);
        frame(h);
        EXPECT_EQ(h->state, 0);
        EXPECT_EQ(form(), 4) << "the form comes back";
        EXPECT_EQ(scriptedSoundsStarted(), twice) << "on key 6";
        // The key would otherwise still be held when the next case enters the mode.
        release(kKeyAim);
    }
}

TEST_F(HeroShotsTest, TheCrosshairSpeedsUpWithTheHeldTimeAndStaysInTheView) {
    useMap(combatFloor());
    cEntity* h = hero(300, kCombatFloorY, 32);
    frame(h);
    hold(kKeyRight);
    std::vector<int32_t> steps;
    for (int32_t n = 0; n < 30; ++n) {
        const int32_t before = heroStatics().aimOffsetX;
        frame(h);
        steps.push_back(heroStatics().aimOffsetX - before);
    }
    // The step is frame time times 2560 times the held frames over 1000, with the held count taken
    // as at least 16. A 40 ms frame gives 1638 units, about 6.4 px; 20 held frames give 2048,
    // which is 8 px.
    const int32_t slow = 40 * 2560 * 16 / 1000;
    EXPECT_EQ(steps.front(), slow) << "at least 16 units";
    EXPECT_EQ(steps[15], slow) << "held for 16 frames";
    EXPECT_EQ(steps[16], 40 * 2560 * 17 / 1000) << "held for 17 frames";
    EXPECT_EQ(steps[19], 40 * 2560 * 20 / 1000) << "held for 20 frames";
    // The hero stands 340 px from the view's right edge. The offset is expected to go beyond that,
    // while the crosshair's own position stops at the edge.
    EXPECT_GT(heroStatics().aimOffsetX, (640 - 300) << 8);
    EXPECT_EQ(heroStatics().aimX, 640 << 8) << "clamped to the view's right edge";
    EXPECT_EQ(h->facing, 0);
}

// Seen from the point two tiles above the hero, the crosshair keeps out of the disc of 50 px and of the
// cones [30, 98] (down) and [160, 224] (up) in 256ths of a turn; a move that would end there is dropped.
TEST_F(HeroShotsTest, TheCrosshairKeepsOutOfTheDiscAndBothCones) {
    // The disc case starts at (45, -30), 54 px from the point above the hero. One step of 6.4 px
    // to the left would give (38.6, -30), only 49 px away, so it is dropped.
    const struct {
        const char* what;
        int32_t offX, offY; // from the point above the hero, pixels
        int32_t key;
        bool moves;
    } kCases[] = {
        {"level ahead, up", 150, 0, kKeyUp, true},
        {"into the disc", 45, -30, 3, false},
        {"within the upward cone", 20, -120, kKeyRight, false},
        {"within the downward cone", 20, 120, kKeyRight, false},
        {"beside the upward cone", 120, -60, kKeyUp, true},
        {"beside the downward cone", 120, 40, 14, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        useMap(combatFloor());
        cEntity* h = hero(300, kCombatFloorY, 32);
        frame(h);
        HeroStatics& s = heroStatics();
        s.aimOffsetX = c.offX << 8;
        // Two tiles are 64 px, which turns an offset from the point above the hero into one from
        // the hero itself.
        s.aimOffsetY = (c.offY - 64) << 8;
        // The position is set along with the offset so that the two agree when the next frame
        // starts from them.
        s.aimX = h->x + s.aimOffsetX;
        s.aimY = h->y + s.aimOffsetY;
        hold(c.key);
        frame(h);
        release(c.key);
        EXPECT_EQ(s.aimOffsetX != (c.offX << 8) || s.aimOffsetY != ((c.offY - 64) << 8), c.moves);
    }
}

TEST_F(HeroShotsTest, FireWaitsForAPlacedCrosshairThenShootsAtIt) {
    useMap(combatFloor());
    cEntity* h = hero(300, kCombatFloorY, 32);
    stepFrame(40);
    // The state is entered without running its update, so the body can be called by hand while the
    // crosshair is still at -1.
    EntityStateEnterByType(h);
    heroStatics().aimX = heroStatics().aimY = -1;
    hold(kKeyAction);
    // No whole frame runs here, so the held key has to be taken over by hand before the body reads
    // it.
    ZRLib::updateKeys();
    HeroState32Body(h);
    // The aim poses have even numbers and each firing animation is the odd number after its pose.
    EXPECT_EQ(h->player->m_animation % 2, 0) << "no fire before the crosshair is placed";
    EXPECT_TRUE(shots().empty());
    release(kKeyAction);
    frame(h);
    frame(h);
    ASSERT_GE(heroStatics().aimX, 0);
    const int32_t aim = h->player->m_animation;
    hold(kKeyAction);
    frame(h);
    release(kKeyAction);
    EXPECT_EQ(h->player->m_animation, aim + 1) << "the firing animation";
    // The press only switches to the firing animation; the shot leaves in the frame after it.
    frame(h);
    ASSERT_EQ(shots().size(), 1u);
    const Shot s = shots()[0];
    // The direction is taken from the shot's own start to the crosshair, not from the hero's
    // position.
    fliesToward(s, heroStatics().aimX - s.x, heroStatics().aimY - s.y, kNormalSpeed);
    for (int32_t n = 0; n < 4; ++n)
        frame(h);
    EXPECT_EQ(h->player->m_animation, aim) << "back to the aim pose";
    EXPECT_EQ(h->state, 32);
}

} // namespace
} // namespace kelvra::test
