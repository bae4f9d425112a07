// The action input of the standing and walking hero, the attack chosen by the target's band, and the
// form the hero takes when it draws its weapon.
#include <gtest/gtest.h>

#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroAction.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/entities/standin/HeroZoneStandIn.h"
#include "game/world/camera/CameraState.h"
#include "game/world/features/FeatureTables.h"
#include "tests/game/entities/core/EntityFixture.h"

namespace kelvra::test {
namespace {

// Drives the hero's action input without a real target search: a replaced search hook returns this
// value as the band, whose size is the distance step and whose sign says ahead (positive) or
// behind (negative). A case resets the hero, sets level, carry and target globals, writes the key
// array, calls one hero function and reads back the requested state, facing, form or statics. The
// order matters, because the reset replaces the hero's statics and would wipe anything a case had
// set there before.
int32_t g_range = 0;

class HeroActionTest : public EntityFixture {
  protected:
    // The hero stands inside the view with the target 60 px to its right and 20 px lower. Both get
    // a sprite because the tests read and write the hero's player.
    void SetUp() override {
        EntityFixture::SetUp();
        // The view is at (640, 480), 640 x 480.
        hero = makeHero(700, 600);
        // The box is 40 px high, the limit that the band two cases compare the target's vertical
        // distance with.
        hero->boxTop = 560;
        hero->boxBottom = 600;
        giveSprite(hero, 0);
        target = creature(1, 9, 760, 620);
        giveSprite(target, 0);
        // The lambda reads g_range when it is called, so a case can change the band after SetUp.
        // It ignores its argument and gives the band even when no target is held.
        heroTargetSearch() = [](cEntity*) { return g_range; };
        g_range = 0;
    }
    // The hook, statics, tables and key array are globals that outlive the fixture, so they are
    // put back before the base class takes down what they may refer to.
    void TearDown() override {
        HeroTargetSearchReset();
        HeroStaticsReset();
        FeatureTablesReset();
        zrlib().frameKeys = nullptr;
        EntityFixture::TearDown();
    }
    // Keys pressed this frame and keys held from before.
    static void keys(std::vector<int32_t> pressed, std::vector<int32_t> held = {}) {
        // A fresh array for each call drops the keys of the previous case. Indices must stay below
        // 20, and a key in both lists ends up as held because that loop runs last.
        zrlib().frameKeys = newByteArray(20);
        for (int32_t k : pressed)
            (*zrlib().frameKeys)[k] = 1;
        for (int32_t k : held)
            (*zrlib().frameKeys)[k] = 2;
    }
    // A requested state of -1 means nothing was asked for, which lets a case prove that no action
    // followed. Band, keys, carry mode, held target and the player's animation are left to the
    // caller.
    void reset(int32_t state, int32_t form) {
        hero->state = state;
        hero->requestedState = -1;
        hero->stateChangeRequested = 0;
        hero->facing = 0;
        hero->health = 3;
        levels().play.heroBaseAnim = form;
        heroStatics() = HeroStatics{};
    }
    cEntity* hero = nullptr;
    cEntity* target = nullptr;
};

// Form 2 asks for state 24 and form 4 for state 30. At band -3 with key 5, form 2 turns (facing 1)
// and asks for 24, while form 4 asks for 30 and keeps facing 0.
TEST_F(HeroActionTest, ActionKeysChooseTheAttackByFormBandAndState) {
    struct Case {
        const char* what;
        int32_t state, form, range;
        std::vector<int32_t> pressed, held;
        int8_t carry;
        int32_t requested, facing, keyStored;
    } cases[] = {
        {"walking, key 11, no target: combo", 5, 4, 0, {11}, {}, 0, 30, 0, 11},
        {"standing, key 5, no target: shot", 0, 2, 0, {5}, {}, 0, 24, 0, 5},
        {"key 11 wins over 5", 0, 2, 0, {5, 11}, {}, 0, 24, 0, 11},
        {"other states read no keys", 6, 4, 0, {11}, {}, 0, -1, 0, -1},
        {"state 24 reads no keys", 24, 2, 0, {11}, {}, 0, -1, 0, -1},
        {"band 1 behind turns and strikes", 0, 4, -1, {11}, {}, 0, 30, 1, 11},
        {"band 1 ahead shoots", 0, 2, 1, {11}, {}, 0, 24, 0, 11},
        {"band 3 behind, shooting form: turns", 0, 2, -3, {5}, {}, 0, 24, 1, 5},
        {"band 3 behind, striking form: no turn", 0, 4, -3, {5}, {}, 0, 30, 0, 5},
        {"band 2 behind, shooting form: turns and shoots", 0, 2, -2, {5}, {}, 0, 24, 1, 5},
        {"carrying, key held: the attack repeats", 0, 2, 0, {}, {11}, 1, 24, 0, -1},
        {"not carrying, key held: nothing", 0, 2, 0, {}, {11}, 0, -1, 0, -1},
        {"no key", 5, 4, 3, {}, {}, 0, -1, 0, -1},
    };
    // The target stays held throughout, so the "no target" rows mean band 0, not a null pointer.
    camera().heldTarget = target;
    for (const Case& c : cases) {
        reset(c.state, c.form);
        world().tables.carryMode = c.carry;
        g_range = c.range;
        keys(c.pressed, c.held);
        HeroActionInput(hero);
        EXPECT_EQ(hero->requestedState, c.requested) << c.what;
        EXPECT_EQ(hero->facing, c.facing) << c.what;
        // A held key that repeats the attack asks for 24 but leaves -1 here, since just a key
        // pressed in this frame is stored.
        EXPECT_EQ(heroStatics().heroKeyPressed, c.keyStored) << c.what;
    }
}

// The two passes differ in prevState alone. State 24 is requested in both, so the facing is what
// shows whether band -3 was used.
TEST_F(HeroActionTest, ACarriedHeroIgnoresACreatureJustBackFromItsDefeat) {
    camera().heldTarget = target;
    target->type = 26;
    target->state = 0;
    for (int32_t prev : {4, 2}) {
        reset(0, 2);
        target->prevState = prev;
        g_range = -3;
        keys({11});
        HeroActionInput(hero);
        EXPECT_EQ(hero->requestedState, 24) << prev;
        // Band -3 turns the hero; with the returning creature there is no band.
        EXPECT_EQ(hero->facing, prev == 4 ? 0 : 1) << prev;
    }
}

// With form 0 and no key, band 2 ahead gives form 4, and band 3 while carrying gives form 2. Band
// 1 and band -2 leave the hero unarmed. Drawing is not an attack, so no state is requested.
TEST_F(HeroActionTest, ATargetTwoBandsNearDrawsTheWeaponOfAnUnarmedHero) {
    struct Case {
        const char* what;
        bool target;
        int32_t range;
        int8_t carry;
        int32_t form;
    } cases[] = {
        {"band 2", true, 2, 0, 4},     {"band 3 while carrying", true, 3, 1, 2},
        {"band 1", true, 1, 0, 0},     {"band 2 behind", true, -2, 0, 0},
        {"no target", false, 2, 0, 0},
    };
    for (const Case& c : cases) {
        reset(0, 0);
        // The replaced search would still answer 2 for the null case, so the form staying 0 shows
        // that the missing target decides.
        camera().heldTarget = c.target ? target : nullptr;
        world().tables.carryMode = c.carry;
        // The reset does not touch the player, and an animation 4 left by the first case would
        // fail the later rows that expect 0.
        hero->player->m_animation = 0;
        g_range = c.range;
        keys({});
        HeroActionInput(hero);
        EXPECT_EQ(levels().play.heroBaseAnim, c.form) << c.what;
        EXPECT_EQ(hero->player->m_animation, c.form == 0 ? 0 : c.form) << c.what;
        EXPECT_EQ(hero->requestedState, -1) << c.what;
    }
}

// Key 17 asks for state 51 from level 3 with health 2 and no block. Key 6 asks for state 32: at
// band 0 either level 3 or the switch is enough, but with a band the switch is required, so level
// 5 without it gives nothing.
TEST_F(HeroActionTest, Key17AndKey6NeedTheirLevelsAndSkills) {
    struct Case {
        const char* what;
        int32_t key, form, range, level, health;
        int8_t block, twoSwitch;
        int32_t requested;
    } cases[] = {
        {"17 from level 3", 17, 4, 0, 3, 2, 0, 0, 51},
        {"17 also for an unarmed hero", 17, 0, 0, 3, 2, 0, 0, 51},
        {"17 in level 2", 17, 4, 0, 2, 2, 0, 0, -1},
        {"17 with health 1", 17, 4, 0, 5, 1, 0, 0, -1},
        {"17 blocked", 17, 4, 0, 5, 2, 1, 0, -1},
        {"6 without target from level 3", 6, 4, 0, 3, 2, 0, 0, 32},
        {"6 without target in level 2", 6, 4, 0, 2, 2, 0, 0, -1},
        {"6 without target, switch set", 6, 4, 0, 1, 2, 0, 1, 32},
        {"6 with a target needs the switch", 6, 4, 1, 5, 2, 0, 0, -1},
        {"6 with a target and the switch", 6, 4, -1, 1, 2, 0, 1, 32},
    };
    camera().heldTarget = target;
    for (const Case& c : cases) {
        reset(5, c.form);
        hero->health = c.health;
        heroStatics().heroSkill51Block = c.block;
        // The aim starts at 7, a value that differs from -1, so that clearing it can be seen.
        heroStatics().aimX = heroStatics().aimY = 7;
        world().tables.levelTwoSwitch = c.twoSwitch;
        levels().play.currentLevel = c.level;
        g_range = c.range;
        keys({c.key});
        HeroActionInput(hero);
        EXPECT_EQ(hero->requestedState, c.requested) << c.what;
        // Granting state 32 clears both aim coordinates. A refused key 6, and key 17 with or
        // without its state 51, leave them at 7.
        const int32_t aim = c.requested == 32 ? -1 : 7;
        EXPECT_EQ(heroStatics().aimX, aim) << c.what;
        EXPECT_EQ(heroStatics().aimY, aim) << c.what;
    }
}

// The band is passed in directly, so neither keys nor the search take part. With the hero at y
// 600, a target at 620 is 20 px off, under 40, and gives the dash 25; at 640 the distance is
// exactly 40 and nothing is requested. Off screen, on a pendulum or on an attach zone the strike
// 30 replaces the dash.
TEST_F(HeroActionTest, BandTwoOfAStrikingHeroDashesOnlyAtATargetLevelWithIt) {
    struct Case {
        const char* what;
        int32_t range, form, targetX, targetY;
        bool pendulum;
        int32_t attachZone;
        int32_t requested, facing;
    } cases[] = {
        {"on screen, dy 20 below the height 40", 2, 4, 760, 620, false, -1, 25, 0},
        {"dy equal to the height", 2, 4, 760, 640, false, -1, -1, 0},
        {"dy above the height", -2, 4, 760, 500, false, -1, -1, 1},
        {"off screen", 2, 4, 100, 600, false, -1, 30, 0},
        {"riding a pendulum", 2, 4, 760, 620, true, -1, 30, 0},
        {"on an attach zone", -2, 4, 760, 620, false, 3, 30, 1},
        {"shooting form", -2, 2, 760, 620, false, -1, 24, 1},
        {"band 4 is none", 4, 4, 760, 620, false, -1, -1, 0},
        {"band 0 is none", 0, 4, 760, 620, false, -1, -1, 0},
    };
    camera().heldTarget = target;
    for (const Case& c : cases) {
        reset(0, c.form);
        // Positions are 24.8 fixed point, so the table's pixels are shifted by 8.
        target->x = c.targetX << 8;
        target->y = c.targetY << 8;
        hero->flags = c.pendulum ? 1 << 14 : 0;
        features().currentAttachZone = c.attachZone;
        HeroTargetedAction(hero, c.range);
        EXPECT_EQ(hero->requestedState, c.requested) << c.what;
        // The facing follows the band's sign and not the target's x: band -2 turns the hero to 1
        // though the target is at 760, right of 700. The turn happens even when the height rules
        // the dash out.
        EXPECT_EQ(hero->facing, c.facing) << c.what;
    }
}

// State 32 keeps the old form unless the hero carries, which sets 2. The form's animation is put
// on the player in state 0 but not in states 5 and 32.
TEST_F(HeroActionTest, TheFormIsTwoWhileCarryingElseFourButKeptWhileAiming) {
    struct Case {
        const char* what;
        int32_t state;
        int8_t carry;
        int32_t anim;
        bool finished;
        int32_t form, shownAnim, aframe;
    } cases[] = {
        {"standing: form 4, its animation from the start", 0, 0, 9, false, 4, 4, 0},
        {"carrying: form 2", 0, 1, 9, false, 2, 2, 0},
        {"aiming keeps the form", 32, 0, 9, false, 1, 9, 3},
        {"aiming while carrying", 32, 1, 9, false, 2, 9, 3},
        {"walking: the animation stays", 5, 0, 9, false, 4, 9, 3},
        {"the form's animation playing goes on", 0, 0, 4, false, 4, 4, 3},
        {"the form's animation over restarts", 0, 0, 4, true, 4, 4, 0},
    };
    for (const Case& c : cases) {
        // Form 1 is neither of the two results, so a kept form can be told from a chosen one.
        reset(c.state, 1);
        world().tables.carryMode = c.carry;
        hero->player->m_animation = c.anim;
        // Aframe 3 and loops 0 are markers: a restart turns them into 0 and -2, while an animation
        // that goes on keeps aframe 3.
        hero->player->m_aframe = 3;
        hero->player->m_loops = 0;
        hero->player->m_finished = c.finished;
        HeroBaseAnimApply(hero);
        EXPECT_EQ(levels().play.heroBaseAnim, c.form) << c.what;
        EXPECT_EQ(hero->player->m_animation, c.shownAnim) << c.what;
        EXPECT_EQ(hero->player->m_aframe, c.aframe) << c.what;
        // Loops are checked where a restart is expected: the animation changed, or the same one
        // had finished.
        if (c.shownAnim != c.anim || c.finished) {
            EXPECT_EQ(hero->player->m_loops, -2) << c.what;
        }
    }
    // The level's base-animation trigger reaches the same operation.
    reset(0, 1);
    world().tables.carryMode = 0;
    HeroBaseAnimApply(hero, 1);
    EXPECT_EQ(levels().play.heroBaseAnim, 4);
}

} // namespace
} // namespace kelvra::test
