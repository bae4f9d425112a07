// The thrown weapons and the shots against stand-in entities: one table of cases per behaviour, over a
// sprite with every animation the kinds use (each a 16 x 16 frame drawn from the record's pixel).
#include <string>
#include <vector>

#include "game/world/camera/CameraState.h"
#include "game/world/map/SpatialGrid.h"
#include "game/world/pool/EffectRecords.h"
#include "game/world/pool/ShotKinds.h"
#include "tests/game/world/pool/PoolFixture.h"

namespace kelvra::test {
namespace {

using namespace poolrec;
using Calls = std::vector<std::string>;

constexpr int32_t kViewX = 640, kViewY = 480;

class ShotKindsTest : public PoolFixture {
  protected:
    void SetUp() override {
        PoolFixture::SetUp();
        tools::RectangleFrame square;
        square.width = square.height = kPoolFrameSide;
        std::vector<tools::RectangleFrame> f(220, square);
        // The active anchor's frame: a rectangle table and its hit point in the middle.
        f[17].rects = {{0, 0, 16, 16}};
        f[17].markers = {{8, 8}};
        installSprites(tools::rectangleSprite(f));
        ASSERT_TRUE(PoolPlayersCreate());
        world().grid.entityGrid = GridCreate(4, 4, 640, 480);
        ASSERT_NE(world().grid.entityGrid, nullptr);
        hero = standInHero(2000, 2000, 2020, 2060);
        hero->x = 2010 << 8;
        hero->y = 2050 << 8;
        entityOps().clearFlag = [](cEntity* e, int32_t bit) {
            heroLog().calls.push_back("clear " + std::to_string(bit));
            e->flags &= ~(1 << bit);
        };
    }

    // A creature filed at its box's top-left corner.
    cEntity* creature(int32_t slot, int32_t type, int32_t left, int32_t top, int32_t w = 40, int32_t h = 40) {
        cEntity* e = entityWithBox(slot, left, top, left + w, top + h);
        e->type = type;
        e->x = left << 8;
        e->y = top << 8;
        GridInsertEntity(world().grid.entityGrid, e, GridCellAt(world().grid.entityGrid, left, top));
        return e;
    }

    int32_t spawn(int32_t kind, int32_t anim, int32_t x, int32_t y, int32_t vx = 0, int32_t damage = 5) {
        return EffectPoolAlloc(sprite, kind, anim, x << 8, y << 8, vx, 0, damage);
    }

    cEntity* hero = nullptr;
};

TEST_F(ShotKindsTest, AWeaponWhoseCornerLeftTheViewIsFreedBeforeItHits) {
    for (int32_t left : {kViewX - 1, kViewX}) {
        ASSERT_TRUE(PoolPlayersCreate());
        heroLog() = HeroLog{};
        creature(1, 9, kViewX - 20, 600);
        const int32_t r = spawn(1, 92, left, 610);
        poolFrame();
        if (left < kViewX) {
            EXPECT_EQ(kindOf(r), kFree);
            EXPECT_EQ(heroLog().calls, Calls{});
        } else {
            EXPECT_EQ(player(r)->m_animation, 93);
            EXPECT_EQ(heroLog().calls, (Calls{"state 2", "damage 5"}));
        }
        EntityTableReset();
        world().grid.entityGrid = GridCreate(4, 4, 640, 480);
    }
}

TEST_F(ShotKindsTest, StrikesFromBehindAndFromAboveKill) {
    struct Case {
        const char* what;
        int32_t type, facing;
        bool carryMode;
        int32_t weaponX, weaponY;
        const char* damage;
    } cases[] = {
        // The creature's box is (800, 600) to (840, 640): middle x 820, middle line y 620.
        {"type 26 from behind", 26, 0, false, 830, 600, "damage 999"},
        {"type 26 from behind while carrying", 26, 0, true, 830, 600, "damage 5"},
        {"type 26 from the front", 26, 0, false, 800, 600, "damage 5"},
        {"type 26 facing left, from behind", 26, 1, false, 805, 600, "damage 999"},
        {"type 40 above the middle line", 40, 0, false, 810, 619, "damage 999"},
        {"type 40 on the middle line", 40, 0, false, 810, 620, "damage 5"},
        {"type 42 below it", 42, 0, false, 810, 630, "damage 5"},
        {"type 9", 9, 0, false, 810, 600, "damage 5"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(PoolPlayersCreate());
        heroLog() = HeroLog{};
        EntityTableReset();
        world().grid.entityGrid = GridCreate(4, 4, 640, 480);
        hero = standInHero(780, 590, 800, 650);
        world().tables.carryMode = c.carryMode;
        cEntity* e = creature(1, c.type, 800, 600);
        e->facing = c.facing;
        const int32_t r = spawn(1, 94, c.weaponX, c.weaponY);
        poolFrame();
        EXPECT_EQ(player(r)->m_animation, 95) << c.what;
        EXPECT_EQ(heroLog().calls, (Calls{"state 2", c.damage})) << c.what;
        if (c.type == 26) {
            EXPECT_EQ(field(r, kY), 620 << 8) << c.what;
        }
    }
}

TEST_F(ShotKindsTest, TheHiddenWeaponPassesTheDeadAndLandsBeyondWalls) {
    // A dead type 26: the hidden weapon flies on, another one breaks on it without harm.
    for (int32_t anim : {209, 92}) {
        ASSERT_TRUE(PoolPlayersCreate());
        heroLog() = HeroLog{};
        EntityTableReset();
        world().grid.entityGrid = GridCreate(4, 4, 640, 480);
        hero = standInHero(780, 590, 800, 650);
        creature(1, 26, 800, 600)->state = 4;
        const int32_t r = spawn(1, anim, 810, 610);
        poolFrame();
        EXPECT_EQ(player(r)->m_animation, anim == 209 ? 209 : 93);
        EXPECT_EQ(heroLog().calls, Calls{});
    }
    // Against a wall: the same throw stops at the contact, or a tile beyond it.
    std::vector<std::string> rows(45, std::string(60, '.'));
    for (auto& row : rows)
        row[30] = 'W'; // x 960 to 992
    int32_t stopX[2] = {};
    for (int32_t i = 0; i < 2; ++i) {
        installMap(rows, 32, kViewX, kViewY);
        ASSERT_TRUE(PoolPlayersCreate());
        const int32_t r = spawn(1, i == 0 ? 92 : 209, 930, 600, 300 << 8);
        for (int32_t n = 0; n < 20 && field(r, kVx) != 0; ++n)
            poolFrame();
        EXPECT_EQ(player(r)->m_animation, i == 0 ? 93 : 178);
        stopX[i] = field(r, kX);
    }
    EXPECT_EQ(stopX[1], stopX[0] + (32 << 8));
}

TEST_F(ShotKindsTest, OnlyTheFirstActiveAnchorIsStruck) {
    PoolStatics& p = effectState();
    p.anchorGrid = GridCreate(4, 4, 640, 480);
    p.anchorPoints = newShortArray(3 * kAnchorWords);
    // Ready at the weapon, then active away from it, then active at it.
    const int32_t spots[3][3] = {
        {900, 700, anchor::kReady}, {1000, 700, anchor::kActive}, {900, 700, anchor::kActive}};
    for (int32_t i = 2; i >= 0; --i) { // filed last first, so the query lists them in order
        const int32_t o = i * kAnchorWords;
        (*p.anchorPoints)[o + anchor::kX] = static_cast<int16_t>(spots[i][0]);
        (*p.anchorPoints)[o + anchor::kY] = static_cast<int16_t>(spots[i][1]);
        (*p.anchorPoints)[o + anchor::kState] = static_cast<int16_t>(spots[i][2]);
        GridInsert(p.anchorGrid, p.anchorPoints, o, GridCellAt(p.anchorGrid, spots[i][0], spots[i][1]));
    }
    const int32_t r = spawn(1, 92, 895, 695);
    poolFrame();
    EXPECT_NE(kindOf(r), kFree);
    EXPECT_EQ((*p.anchorPoints)[2 * kAnchorWords + anchor::kState], anchor::kActive);
    // The first active one at the weapon: struck, and the weapon is gone.
    (*p.anchorPoints)[1 * kAnchorWords + anchor::kX] = 900;
    p.anchorAnimCounter = 9;
    poolFrame();
    EXPECT_EQ(kindOf(r), kFree);
    EXPECT_EQ((*p.anchorPoints)[1 * kAnchorWords + anchor::kState], anchor::kStruck);
    EXPECT_EQ((*p.anchorPoints)[2 * kAnchorWords + anchor::kState], anchor::kActive);
    EXPECT_EQ(p.anchorAnimCounter, 0);

    // An anchor sprite whose animation 17 has no aframes gives no rectangle: nothing is struck.
    tools::RectangleFrame square;
    square.width = square.height = kPoolFrameSide;
    tools::SpriteSource bare = tools::rectangleSprite(std::vector<tools::RectangleFrame>(20, square));
    bare.anims[17].count = 0;
    (*world().level.featureSprites)[4] = loadSprite(bare);
    (*p.anchorPoints)[1 * kAnchorWords + anchor::kState] = anchor::kActive;
    const int32_t again = spawn(1, 92, 895, 695);
    poolFrame();
    EXPECT_NE(kindOf(again), kFree);
    EXPECT_EQ((*p.anchorPoints)[1 * kAnchorWords + anchor::kState], anchor::kActive);
}

TEST_F(ShotKindsTest, ViewShotsHurtTheHeroUnlessItShowsAHurtAnimation) {
    for (int32_t heroAnim : {4, 5}) {
        ASSERT_TRUE(PoolPlayersCreate());
        heroLog() = HeroLog{};
        // The hero lives in view coordinates.
        hero = standInHero(100, 100, 140, 160);
        hero->player = newObject<ZRLibPlayer>();
        hero->player->setSprite(sprite);
        AnimPlayerSetAnim(hero->player, heroAnim, -1);
        const int32_t r = spawn(8, 3, kViewX + 110, kViewY + 110, 0, 7);
        poolFrame();
        if (heroAnim < 5) {
            EXPECT_EQ(player(r)->m_animation, 18);
            EXPECT_EQ(heroLog().calls, Calls{"damage 10"});
        } else {
            EXPECT_EQ(player(r)->m_animation, 3);
            EXPECT_EQ(heroLog().calls, Calls{});
        }
    }
}

TEST_F(ShotKindsTest, ASteeringShotTurnsEveryIntervalAndSettlesOnTheHero) {
    // Speed 10, start angle 0, animation base 100, steering, interval 5 (500 ms).
    ByteArray* entry = newByteArray(5);
    const int8_t bytes[5] = {10, 0, 100, 1, 5};
    for (int32_t i = 0; i < 5; ++i)
        (*entry)[i] = bytes[i];
    effectState().shotPatterns = newObjectArray(nullptr, 1);
    (*effectState().shotPatterns)[0] = entry;
    struct Case {
        int32_t heroX, heroY, startAngle, settled;
    } cases[] = {
        // The shot drifts while it turns; each hero stays inside its target's sixteenth all along.
        {500, 340, 64, 0}, // to the right
        {300, 500, 0, 64}, // below
        {330, 60, 0, -64}, // above (192): a quarter turn back, not three forward
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(PoolPlayersCreate());
        hero = standInHero(c.heroX, c.heroY, c.heroX + 1, c.heroY + 1);
        hero->x = c.heroX << 8;
        hero->y = c.heroY << 8;
        const int32_t r = spawn(9, 100 + c.startAngle / 16, kViewX + 300, kViewY + 300);
        PoolPlayerSetAnim(r, 100 + c.startAngle / 16); // the spawner's direction animation
        field(r, kAux) = 0;
        std::vector<int32_t> turns;
        int32_t shown = player(r)->m_animation;
        for (int32_t n = 1; n <= 100; ++n) {
            poolFrame();
            ASSERT_NE(kindOf(r), kFree) << n << " " << c.settled;
            if (player(r)->m_animation != shown) turns.push_back(n);
            shown = player(r)->m_animation;
        }
        const int32_t steps = std::abs(c.settled - c.startAngle) / 16;
        std::vector<int32_t> expected;
        for (int32_t k = 1; k <= steps; ++k)
            expected.push_back(13 * k);
        EXPECT_EQ(turns, expected) << c.settled;
        EXPECT_EQ(shown, 100 + c.settled / 16) << c.settled;
    }
    // An entry outside the table leaves the shot on its course.
    ASSERT_TRUE(PoolPlayersCreate());
    const int32_t r = spawn(9, 100, kViewX + 300, kViewY + 300, 2560);
    PoolPlayerSetAnim(r, 100);
    field(r, kAux) = 3 << 16;
    for (int32_t n = 0; n < 30; ++n)
        poolFrame();
    EXPECT_EQ(player(r)->m_animation, 100);
    EXPECT_EQ(field(r, kVx), 2560);
    EXPECT_EQ(effectState().badShotEntryReported, 1);
    // So does a pattern outside the table.
    field(r, kAux) = 5;
    poolFrame();
    EXPECT_EQ(field(r, kVx), 2560);
}

TEST_F(ShotKindsTest, AnEntityShotPutsAMoverStraightIntoItsHitState) {
    cEntity* mover = entityWithBox(1, 800, 600, 840, 640);
    mover->type = 80;
    mover->params = newIntArray(3);
    const int32_t r = spawn(10, 3, 810, 610, 0, 6);
    poolFrame();
    EXPECT_EQ(player(r)->m_animation, 18);
    EXPECT_EQ(mover->state, 2);
    EXPECT_EQ(heroLog().calls, Calls{"damage 6"});
}

TEST_F(ShotKindsTest, SceneryDriftsWithTheBoostAndLeavesBelowTheView) {
    hero->player = newObject<ZRLibPlayer>();
    hero->player->setSprite(sprite);
    camera().scrollBoostSpeed = 25600; // 100 px/s, twice that for the scenery
    for (int32_t heroAnim : {7, 6}) {
        ASSERT_TRUE(PoolPlayersCreate());
        AnimPlayerSetAnim(hero->player, heroAnim, -1);
        const int32_t r = spawn(11, 3, kViewX + 100, kViewY + 400);
        poolFrame();
        EXPECT_EQ(field(r, kY), (kViewY + 400 + (heroAnim == 7 ? 8 : 0)) << 8) << heroAnim;
    }
    // Its top one pixel below the view's bottom: gone.
    for (int32_t top : {480, 481}) {
        ASSERT_TRUE(PoolPlayersCreate());
        const int32_t r = spawn(11, 3, kViewX + 100, kViewY + top);
        poolFrame();
        EXPECT_EQ(kindOf(r) == kFree, top > 480) << top;
    }
}

TEST_F(ShotKindsTest, ARecordThatDidNotMoveCrossesOnlyStrictlyInside) {
    cEntity* e = entityWithBox(1, 800, 600, 840, 640);
    const struct {
        int32_t x, y;
        bool crosses;
    } cases[] = {{820, 620, true}, {800, 620, false}, {840, 620, false}, {820, 600, false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(PoolPlayersCreate());
        const int32_t r = spawn(3, 5, c.x, c.y);
        field(r, kPrevX) = field(r, kX);
        field(r, kPrevY) = field(r, kY);
        EXPECT_EQ(PoolRecordCrossesEntity(e), c.crosses) << c.x << "," << c.y;
    }
    // Off screen records are freed while scanning.
    ASSERT_TRUE(PoolPlayersCreate());
    const int32_t off = spawn(3, 5, kViewX - 5, 620);
    EXPECT_FALSE(PoolRecordCrossesEntity(e));
    EXPECT_EQ(kindOf(off), kFree);
}

} // namespace
} // namespace kelvra::test
