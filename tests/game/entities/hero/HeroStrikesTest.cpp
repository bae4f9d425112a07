// The hero's strikes on maps drawn as text: the combo by form, upgrade and the time of the press, the
// combo step the creatures' hit check reads, the forward step by the frame rectangles and the edge stop,
// and the area attack's strength by upgrade level.
#include <utility>
#include <vector>

#include "game/entities/core/EntityConstants.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/world/camera/CameraState.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "tests/game/entities/hero/HeroCombatFixture.h"

namespace kelvra::test {
namespace {

constexpr int32_t kKeyAction = 11;
constexpr int32_t kComboUpgradeSlot = 3, kAreaUpgradeSlot = 1;

class HeroStrikesTest : public HeroCombatFixture {
  protected:
    void SetUp() override {
        HeroCombatFixture::SetUp();
        UpgradeState& u = levels().upgrades;
        u.upgradeThresholds = newIntArray(2);
        (*u.upgradeThresholds)[0] = 100;
        (*u.upgradeThresholds)[1] = 300;
        u.upgradeValues = newIntArray(6);
    }
    static void upgradeLevel(int32_t slot, int32_t level) {
        (*levels().upgrades.upgradeValues)[slot] = level == 0 ? 20 : level == 1 ? 100 : 300;
    }

    // The combo until it ends, the action key pressed in each hit at aframe pressAt (-1 never): each hit's
    // animation with the combo step shown while it plays.
    std::vector<std::pair<int32_t, int32_t>> combo(cEntity* h, int32_t pressAt) {
        std::vector<std::pair<int32_t, int32_t>> shown;
        for (int32_t n = 0; n < 60 && h->state == 30; ++n) {
            const bool press = !h->stateJustEntered && h->player->m_aframe == pressAt;
            if (press) hold(kKeyAction);
            frame(h);
            if (press) release(kKeyAction);
            const std::pair<int32_t, int32_t> now{h->player->m_animation, entityTable().attackCombo};
            if (h->state == 30 && (shown.empty() || shown.back() != now)) shown.push_back(now);
        }
        return shown;
    }
};

TEST_F(HeroStrikesTest, TheComboGoesOnOnlyForAPressInTheSecondHalfAndAsFarAsFormAndUpgradeAllow) {
    using Hits = std::vector<std::pair<int32_t, int32_t>>;
    const struct {
        int32_t form, upgrade, pressAt;
        Hits hits;
    } kCases[] = {
        {4, 0, -1, {{76, 0}}},
        {4, 2, 1, {{76, 0}}}, // aframe 1 of 4: the first half
        {4, 0, 2, {{76, 0}, {77, 1}, {78, 2}}},
        {4, 1, 2, {{76, 0}, {77, 1}, {78, 2}, {79, 3}}},
        {4, 2, 3, {{76, 0}, {77, 1}, {78, 2}, {79, 3}, {85, 4}}},
        {3, 0, -1, {{73, 0}}},
        {3, 1, 1, {{73, 0}}},
        {3, 0, 2, {{73, 0}, {74, 1}, {75, 2}}},
        {3, 2, 2, {{73, 0}, {74, 1}, {75, 2}}}, // its fourth entry is -1
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message()
                     << "form " << c.form << " upgrade " << c.upgrade << " press at " << c.pressAt);
        useMap(combatFloor());
        form() = c.form;
        upgradeLevel(kComboUpgradeSlot, c.upgrade);
        cEntity* h = hero(200, kCombatFloorY, 30);
        EXPECT_EQ(combo(h, c.pressAt), c.hits);
        EXPECT_EQ(h->state, 0);
        EXPECT_EQ(entityTable().attackCombo, 0) << "cleared on leaving";
        EXPECT_EQ(h->speed, kHeroWalk);
    }
}

TEST_F(HeroStrikesTest, TheStrikesOnTheSpotSetTheComboStepTheHitCheckReads) {
    useMap(combatFloor());
    const struct {
        int32_t state, anim, step;
    } kCases[] = {{26, 65 + 4, 1}, {27, 82 + 4, 3}, {31, 69 + 4, 0}, {33, 88 + 4, 0}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.state);
        entityTable().attackCombo = 0;
        cEntity* h = hero(200, kCombatFloorY, c.state);
        frame(h);
        EXPECT_EQ(h->player->m_animation, c.anim);
        EXPECT_EQ(entityTable().attackCombo, c.step);
        for (int32_t n = 0; n < 5 && h->state == c.state; ++n)
            frame(h);
        EXPECT_EQ(h->state, 0) << "back once the strike is over";
        EXPECT_EQ(h->facing, c.state == 33 ? 1 : 0) << "33 turns round at its end";
    }
}

// A form changed to 1 or 2 during a combo reads the table's first entry, not before the table.
TEST_F(HeroStrikesTest, FormsBelowThreeReadTheFirstComboHit) {
    EXPECT_EQ(HeroComboAnim(1, 0), 73);
    EXPECT_EQ(HeroComboAnim(2, 3), 73);
    EXPECT_EQ(HeroComboAnim(3, 3), -1);
    EXPECT_EQ(HeroComboAnim(4, 5), -1);

    useMap(combatFloor());
    form() = 4;
    cEntity* h = hero(200, kCombatFloorY, 30);
    frame(h);
    while (h->player->m_aframe < 2)
        frame(h);
    form() = 1;
    hold(kKeyAction);
    frame(h);
    release(kKeyAction);
    for (int32_t n = 0; n < 3 && h->player->m_animation == 76; ++n)
        frame(h);
    EXPECT_EQ(h->player->m_animation, 73);
    EXPECT_EQ(entityTable().attackCombo, 1);
}

TEST_F(HeroStrikesTest, AComboWithoutAFormEndsAtOnceAndASingleStrikeTakesItsFormFromTheAnimation) {
    useMap(combatFloor());
    form() = 0;
    cEntity* h = hero(200, kCombatFloorY, 30);
    frame(h);
    EXPECT_EQ(requested(h), -1) << "applied in the same frame";
    EXPECT_EQ(h->state, 0);

    h = hero(200, kCombatFloorY, 23);
    h->player->m_animation = 3;
    frame(h);
    EXPECT_EQ(form(), 3);
    EXPECT_EQ(h->player->m_animation, 61);
    h = hero(200, kCombatFloorY, 23);
    form() = 0;
    h->player->m_animation = 7;
    frame(h);
    EXPECT_EQ(form(), 4) << "an animation above 4 gives the normal form";
}

// The floor with its feet row of code 68, which the open-cell probe does not take as empty (only 255 is),
// and a pit from column `pit` on.
std::vector<std::string> floorWithFeetRow(int32_t pit = 40) {
    std::vector<std::string> rows = combatFloor();
    rows[9] = std::string(40, 'D');
    for (int32_t c = pit; c < 40; ++c)
        rows[9][c] = rows[10][c] = rows[11][c] = '.';
    return rows;
}

// Strike 62 shows [step, still, still, step]: the hero steps only toward an aframe with a body and stands
// on the last one; beside a pit it does not step at all.
TEST_F(HeroStrikesTest, TheStrikeStepsByTheFrameRectanglesAndNeverOverAnEdge) {
    useMap(floorWithFeetRow());
    form() = 4;
    cEntity* h = hero(200, kCombatFloorY, 23);
    camera().cameraModeX = 7;
    std::vector<int32_t> speeds, modes, xs;
    while (h->state == 23 && xs.size() < 10) {
        frame(h);
        speeds.push_back(h->speed);
        modes.push_back(camera().cameraModeX);
        xs.push_back((h->x + 128) >> 8);
    }
    const int32_t step = entityConstants().attackStepSpeed;
    // The updates see aframes 0, 0, 1, 2, 3, then the end.
    EXPECT_EQ(speeds, (std::vector<int32_t>{0, 0, 0, step, 0, kHeroWalk}));
    EXPECT_EQ(modes, (std::vector<int32_t>{7, 7, 7, 2, 0, 0}));
    EXPECT_GT(xs.back(), 200);
    EXPECT_EQ(h->state, 0);

    // The floor ends 20 px ahead of the hero's box: a pit.
    useMap(floorWithFeetRow(7));
    h = hero(7 * 32 - 30, kCombatFloorY, 23);
    const int32_t x0 = h->x;
    while (h->state == 23 && xs.size() < 20) {
        frame(h);
        xs.push_back(h->x);
        EXPECT_EQ(h->x, x0);
    }
    useMap(floorWithFeetRow(8));
    h = hero(7 * 32 - 30, kCombatFloorY, 23);
    while (h->state == 23 && xs.size() < 30)
        frame(h);
    EXPECT_GT(h->x, x0) << "a cell further off the hero steps";
    EXPECT_EQ(h->state, 0);
}

TEST_F(HeroStrikesTest, TheAreaAttackHitsTheCreaturesOnScreenByItsUpgradeLevel) {
    const struct { int32_t level, strength; } kCases[] = {{0, 4}, {1, 2}, {2, 3}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.level);
        useMap(combatFloor());
        upgradeLevel(kAreaUpgradeSlot, c.level);
        cEntity* h = hero(300, kCombatFloorY, 28);
        cEntity* near26 = foe(1, 26, 400, kCombatFloorY);
        cEntity* near9 = foe(2, 9, 200, kCombatFloorY);
        cEntity* offScreen = foe(3, 90, 700, kCombatFloorY);
        cEntity* dying = foe(4, 26, 350, kCombatFloorY);
        dying->state = kStateDead;
        cEntity* beam = foe(5, 91, 320, kCombatFloorY);
        cEntity* other = foe(6, 8, 330, kCombatFloorY);
        stepFrame(40);
        heroStatics().specialPercent = 100;
        EntityStateEnterByType(h);
        EXPECT_EQ(h->player->m_animation, 176);
        EXPECT_EQ(requested(near26), c.strength);
        EXPECT_EQ(requested(near9), c.strength);
        EXPECT_EQ(requested(offScreen), -1);
        EXPECT_EQ(requested(dying), c.strength == 2 ? -1 : c.strength) << "a dying type 26 refuses a hit";
        EXPECT_EQ(requested(beam), -1);
        EXPECT_EQ(requested(other), -1);
        EXPECT_EQ(heroStatics().specialPercent, 0);
        EXPECT_EQ(heroStatics().specialStart, zrlib().elapsedTotal);
    }
}

// The recharge the area attack starts runs in the hero's frame.
TEST_F(HeroStrikesTest, TheRechargeReachesAHundredAfterThreeSeconds) {
    useMap(combatFloor());
    HeroFrameHooks& hooks = heroFrameHooks();
    hooks.inputChecks = nullptr;
    hooks.handlers[0] = nullptr;
    cEntity* h = hero(300, kCombatFloorY, 28);
    HeroUpdate(h);
    const int32_t start = zrlib().elapsedTotal;
    std::vector<int32_t> seen;
    while (zrlib().elapsedTotal - start < 3000) {
        stepFrame(40);
        HeroUpdate(h);
        if (zrlib().elapsedTotal - start == 1520 || zrlib().elapsedTotal - start == 2960)
            seen.push_back(heroStatics().specialPercent);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{50, 98}));
    EXPECT_EQ(heroStatics().specialPercent, 100);
}

} // namespace
} // namespace kelvra::test
