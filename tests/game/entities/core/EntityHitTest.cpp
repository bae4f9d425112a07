// The hero's attack against creatures, and the boxes it meets them with.
#include "game/entities/core/EntityBoxes.h"

#include "game/entities/core/EntityDamage.h"
#include "game/levels/LevelsState.h"
#include "tests/game/entities/core/EntityFixture.h"

namespace kelvra::test {
namespace {

class EntityHitTest : public EntityFixture {
  protected:
    void SetUp() override {
        EntityFixture::SetUp();
        // Hero frames: 0 with an attack rectangle 40 x 20 at the origin, 1 without one.
        tools::RectangleFrame attack;
        attack.width = attack.height = 16;
        attack.rects = {{0, 0, 40, 20}};
        tools::RectangleFrame plain;
        plain.width = plain.height = 16;
        heroSprite = loadSprite(tools::rectangleSprite({attack, plain}));
        hero = makeHero(300, 300);
        hero->sprite = heroSprite;
        hero->player = newObject<ZRLibPlayer>();
        hero->player->setSprite(heroSprite);
        hero->player->m_animation = 0;
        hero->state = 23;
        entityTable().attackCombo = 1;
        levels().play.heroBaseAnim = 4; // a form whose attacks do damage
        ASSERT_GT(damage(), 0);
    }
    // A creature whose 16 x 16 box lies inside the attack rectangle (300, 300)-(340, 320).
    cEntity* target(int32_t slot, int32_t type, int32_t px = 310) {
        cEntity* e = creature(slot, type, px, 302);
        giveSprite(e);
        return e;
    }
    int32_t damage() const {
        const int32_t form = levels().play.heroBaseAnim;
        return HeroAttackDamageEntry(form, 0) + HeroAttackDamageEntry(form, 1) * entityTable().attackCombo;
    }
    int32_t push() const { return (*entityConstants().comboPushSpeeds)[entityTable().attackCombo]; }

    ASprite* heroSprite = nullptr;
    cEntity* hero = nullptr;
};

TEST_F(EntityHitTest, OnceACreaturePerComboStep) {
    cEntity* e = target(1, 9);
    e->health = 100;
    const int32_t x0 = e->x;
    EntityHitByHeroCheck(e);
    EXPECT_EQ(e->requestedState, 2);
    EXPECT_EQ(e->lastHitId, 1);
    EXPECT_EQ(e->health, 100 - damage());
    EXPECT_EQ(e->x, x0 + push());
    EXPECT_TRUE(hero->hasFlag(kFlagHeroHitSomething));
    e->applyStateNow();
    const int32_t hp = e->health;
    EntityHitByHeroCheck(e);
    EXPECT_EQ(e->health, hp) << "the same step again";
    entityTable().attackCombo = 2;
    EntityHitByHeroCheck(e);
    EXPECT_EQ(e->health, hp - damage()) << "the next step";
    EXPECT_EQ(e->lastHitId, 2);
}

TEST_F(EntityHitTest, OneType26AnAttackStep) {
    cEntity* a = target(1, 26);
    cEntity* b = target(2, 26);
    a->health = b->health = 100;
    EntityHitByHeroCheck(a);
    EntityHitByHeroCheck(b);
    EXPECT_LT(a->health, 100);
    EXPECT_EQ(b->health, 100);
    entityTable().comboHitType26 = 0;
    EntityHitByHeroCheck(b);
    EXPECT_LT(b->health, 100);
}

TEST_F(EntityHitTest, Type8TakesTheHitStateOnlyOnItsLine) {
    traceType(8);
    messageTrace().withSlot = true;
    cEntity* held = target(1, 8);
    held->state = 10;
    held->attachedObject = 3;
    held->params = newIntArray(6);
    held->health = 50;
    cEntity* free = target(2, 8);
    free->state = 10;
    free->params = newIntArray(6);
    const int32_t x0 = held->x;
    EntityHitByHeroCheck(held);
    EXPECT_EQ(held->state, 2);
    EXPECT_EQ(held->prevState, 10);
    EXPECT_EQ(held->stateJustEntered, 0) << "entered in the same call";
    EXPECT_EQ(messageTrace().log, (std::vector<std::string>{"1: enter 2"})) << "no leave of state 10";
    EXPECT_EQ(held->health, 50);
    EXPECT_EQ(held->x, x0) << "no push-back";
    hero->flags = 0;
    EntityHitByHeroCheck(free);
    EXPECT_EQ(free->state, 10);
    EXPECT_TRUE(hero->hasFlag(kFlagHeroHitSomething)) << "the hit's effects all the same";
}

TEST_F(EntityHitTest, PushBackAndRefusals) {
    struct Case {
        const char* what;
        int32_t px, state, pending, flags;
        int32_t heroState;
        bool hit, pushedRight;
    };
    const Case cases[] = {
        {"at the hero's x: pushed right", 300, 0, -1, 0, 23, true, true},
        {"refused request: pushed all the same", 310, 0, 4, 0, 23, true, true},
        {"dead: never hit", 310, 4, -1, 0, 23, false, false},
        {"not hittable", 310, 0, -1, 1 << kFlagNotHit, 23, false, false},
        {"the hero does not attack", 310, 0, -1, 0, 0, false, false},
        {"attack state 26", 310, 0, -1, 0, 26, true, true},
        {"out of reach", 400, 0, -1, 0, 23, false, false},
    };
    for (const Case& c : cases) {
        cEntity* e = target(1, 9, c.px);
        e->state = c.state;
        e->requestedState = c.pending;
        e->stateChangeRequested = c.pending != -1;
        e->flags = c.flags;
        e->health = 100;
        hero->state = c.heroState;
        const int32_t x0 = e->x;
        EntityHitByHeroCheck(e);
        EXPECT_EQ(e->health < 100, c.hit) << c.what;
        EXPECT_EQ(e->x - x0, c.pushedRight ? push() : 0) << c.what;
    }
    // Left of the hero: pushed left.
    cEntity* e = target(1, 9, 296);
    hero->x = 302 << 8;
    EntityHitByHeroCheck(e);
    EXPECT_EQ(e->x, (296 << 8) - push());
}

TEST_F(EntityHitTest, AFrameWithoutAnAttackRectangleHitsNothing) {
    hero->player->m_animation = 1;
    cEntity* e = target(1, 9);
    e->health = 100;
    EntityHitByHeroCheck(e);
    EXPECT_EQ(e->health, 100);
}

TEST_F(EntityHitTest, Boxes) {
    cEntity* e = creature(1, 60, 200, 150);
    EntityRectUpdate(e);
    EXPECT_EQ((std::array{e->boxLeft, e->boxTop, e->boxRight, e->boxBottom}),
              (std::array{200, 150, 200, 150}))
        << "no animation: an empty box at the pixel position";
    giveSprite(e, 4);
    EntityRectUpdate(e);
    EXPECT_EQ((std::array{e->boxLeft, e->boxTop, e->boxRight, e->boxBottom}),
              (std::array{200, 150, 216, 166}));
    cEntity* waiting = creature(2, 26, 200, 150);
    giveSprite(waiting);
    waiting->firstUpdate = 1;
    EntityRectUpdate(waiting);
    EXPECT_EQ((std::array{waiting->boxLeft, waiting->boxTop, waiting->boxRight, waiting->boxBottom}),
              (std::array{0, 0, 0, 0}));
    // The current frame's attack rectangle as x, y, width, height; flip flags other than 1 do not mirror.
    hero->player->m_flipFlags = 3;
    EntityCurrentFrameRect(hero);
    const IntArray& r = *entityConstants().sharedRect;
    EXPECT_EQ((std::array{r[0], r[1], r[2], r[3]}), (std::array{300, 300, 40, 20}));
    hero->player->m_flipFlags = 1;
    EntityCurrentFrameRect(hero);
    EXPECT_EQ((std::array{r[0], r[1], r[2], r[3]}), (std::array{260, 300, 40, 20}));
}

// The stun overlay needs animation 158 of the hero sprite; without frames it paints nothing.
TEST_F(EntityHitTest, TheStunOverlayWithoutItsAnimationPaintsNothing) {
    hero->timer = 123;
    EntityStunEffectDraw(hero);
    SUCCEED();
}

} // namespace
} // namespace kelvra::test
