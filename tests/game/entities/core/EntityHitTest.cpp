// The hero's attack against creatures, and the boxes it meets them with.
#include "game/entities/core/EntityBoxes.h"

#include "game/entities/core/EntityDamage.h"
#include "game/levels/LevelsState.h"
#include "game/world/pool/Emitters.h"
#include "runtime/lcdui/Graphics.h"
#include "tests/game/entities/core/EntityFixture.h"
#include "tests/gamelib/core/LibraryFixture.h"

namespace kelvra::test {
namespace {

// The library tests' pictures.
struct Pictures : LibraryFixture {
    using LibraryFixture::picture;
    using LibraryFixture::pixel;
};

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

// The sparks start at the centre of the overlap of the attack rectangle and the box; when only an effect
// record met the creature, at the centre of its box. They fly by the hero's facing.
TEST_F(EntityHitTest, SparksStartWhereTheHitWas) {
    using namespace emitter;
    cEntity* near = target(1, 9, 330); // its box (330, 302)-(346, 318) overlaps the attack up to x 340
    EntityHitByHeroCheck(near);
    int32_t sparks = effectState().emitterListHead;
    EXPECT_EQ((std::array{EmitterField(sparks, kX), EmitterField(sparks, kY), EmitterField(sparks, kAngle)}),
              (std::array{335, 310, 232}));

    // Out of the attack's reach, on the screen (the view is at (640, 480)), a shot crossing the box.
    cEntity* far = creature(2, 9, 800, 600);
    giveSprite(far);
    const int32_t r = 0;
    poolField(r, poolrec::kKind) = 0;
    poolField(r, poolrec::kX) = 810 << 8;
    poolField(r, poolrec::kY) = 612 << 8;
    poolField(r, poolrec::kPrevX) = 804 << 8;
    poolField(r, poolrec::kPrevY) = 604 << 8;
    hero->facing = 1;
    EntityHitByHeroCheck(far);
    EXPECT_LT(far->health, 10) << "the shot's hit counts as the hero's";
    sparks = effectState().emitterListHead;
    EXPECT_EQ((std::array{EmitterField(sparks, kX), EmitterField(sparks, kY), EmitterField(sparks, kAngle)}),
              (std::array{808, 608, 152}));
}

// The stun overlay: animation 158 of the hero sprite (the level's first feature sprite) at the hero's
// pixel position less the view, showing aframe (timer / (n x 40)) mod n; other types, and a hero sprite
// without frames in animation 158, paint nothing.
TEST_F(EntityHitTest, TheStunOverlay) {
    constexpr int32_t kStunAnim = 158, kAnims = 160;
    std::vector<tools::RectangleFrame> frames(kAnims);
    for (int32_t i = 0; i < kAnims; ++i) {
        frames[i].width = frames[i].height = 8;
        frames[i].colour = 0xFF000000u | uint32_t(0x10 * (i % 16)) << 8;
    }
    frames[10].colour = 0xFFFF0000u;
    frames[11].colour = 0xFF00FF00u;
    frames[12].colour = 0xFF0000FFu;
    tools::SpriteSource withStun = tools::rectangleSprite(frames);
    withStun.anims[kStunAnim] = {3, static_cast<int>(withStun.aframes.size())};
    for (int f : {10, 11, 12})
        withStun.aframes.push_back({f, 1, 0, 0, 0});
    ASprite* stunSprite = loadSprite(withStun);
    ASSERT_EQ(stunSprite->getAFrameCount(kStunAnim), 3);
    (*world().level.featureSprites)[0] = stunSprite;
    Image* image = Pictures::picture(64, 64, 0x000000);
    zrlib().currentGraphics = image->getGraphics();
    // The view at (640, 480): the hero at (660, 500) is painted at (20, 20).
    hero->x = 660 << 8;
    hero->y = 500 << 8;
    auto shownAt = [&](cEntity* e, int32_t timer) {
        Graphics* g = zrlib().currentGraphics;
        g->setClip(0, 0, 64, 64);
        g->setColor(0);
        g->fillRect(0, 0, 64, 64);
        e->timer = timer;
        EntityStunEffectDraw(e);
        return Pictures::pixel(image, 22, 22);
    };
    EXPECT_EQ(shownAt(hero, 0), 0xF800) << "aframe 0";
    EXPECT_EQ(shownAt(hero, 119), 0xF800);
    EXPECT_EQ(shownAt(hero, 120), 0x07E0) << "aframe 1 after 3 x 40 ms";
    EXPECT_EQ(shownAt(hero, 250), 0x001F) << "aframe 2";
    EXPECT_EQ(shownAt(hero, 360), 0xF800) << "round again";
    cEntity* creatureStunned = creature(1, 9, 660, 500);
    EXPECT_EQ(shownAt(creatureStunned, 0), 0) << "only the hero shows it";

    // The same sprite with no frames in animation 158: nothing, and nothing to divide by.
    withStun.anims[kStunAnim] = {0, 0};
    (*world().level.featureSprites)[0] = loadSprite(withStun);
    EXPECT_EQ(shownAt(hero, 250), 0);
    zrlib().currentGraphics = nullptr;
}

} // namespace
} // namespace kelvra::test
