// The creature helpers that decide by the hero's place: the animation-end returns, the areas, the patrol
// turn, the jump across the hero, the reactions by distance and the attack choice.
#include "game/entities/creatures/CreatureHelpers.h"

#include "game/world/pool/Emitters.h"
#include "runtime/platform/Variant.h"
#include "tests/game/entities/core/EntityFixture.h"

namespace kelvra::test {
namespace {

class CreatureHelpersAreasTest : public EntityFixture {
  protected:
    // A creature at pixel (px, py) with a record of `n` entries.
    cEntity* walker(int32_t px, int32_t py, std::initializer_list<int32_t> record, int32_t facing = 0) {
        cEntity* e = creature(1, 26, px, py);
        e->facing = facing;
        e->params = newIntArray(8);
        int32_t i = 0;
        for (int32_t v : record)
            (*e->params)[i++] = v;
        return e;
    }
    void heroBox(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        cEntity* h = entityTable().heroEntity ? entityTable().heroEntity : makeHero();
        h->boxLeft = left;
        h->boxTop = top;
        h->boxRight = right;
        h->boxBottom = bottom;
    }
};

TEST_F(CreatureHelpersAreasTest, AnimationEndReturnsRequestOnlyOnceTheAnimationIsOver) {
    struct Case {
        const char* what;
        void (*helper)(cEntity*);
        int32_t state;
        bool turns;
    };
    const Case cases[] = {
        {"idle", EntityIdleOnAnimEnd, 0, false},         {"idle 2", EntityIdleOnAnimEnd2, 0, false},
        {"idle 3", EntityIdleOnAnimEnd3, 0, false},      {"turn", EntityTurnAndIdleOnAnimEnd, 0, true},
        {"type 8 wind", EntityIdleOnAnimEnd4, 6, false}, {"type 22", EntityAnimEndReaction, 0, false},
    };
    for (const Case& c : cases) {
        // Playing (endless): nothing.
        cEntity* e = creature(1, 9);
        e->state = 5;
        giveSprite(e, 3);
        c.helper(e);
        EXPECT_EQ(e->requestedState, -1) << c.what;
        EXPECT_EQ(e->facing, 0) << c.what;
        // No animation at all: at once.
        e->player->m_animation = -1;
        c.helper(e);
        EXPECT_EQ(e->requestedState, c.state) << c.what;
        EXPECT_EQ(e->facing, c.turns ? 1 : 0) << c.what;
        // A counted animation that finished; and an entity without a player.
        cEntity* f = creature(2, 9);
        f->state = 5;
        giveSprite(f, 3);
        f->player->m_loops = 0;
        f->player->m_finished = 1;
        c.helper(f);
        EXPECT_EQ(f->requestedState, c.state) << c.what;
        cEntity* g = creature(3, 9);
        g->state = 5;
        c.helper(g);
        EXPECT_EQ(g->requestedState, c.state) << c.what;
    }
}

TEST_F(CreatureHelpersAreasTest, BurstReturnStartsTheRingAtTheBoxCentre) {
    cEntity* e = creature(1, 9);
    e->state = 28;
    e->boxLeft = 101, e->boxTop = 200, e->boxRight = 110, e->boxBottom = 215;
    giveSprite(e, 3);
    EntityBurstAndIdleOnAnimEnd(e);
    EXPECT_EQ(e->requestedState, -1);
    for (int32_t i = 0; i < kEmitterCount; ++i)
        EXPECT_NE(EmitterField(i * kEmitterInts, emitter::kX), 105) << "no burst while playing";

    e->player->m_animation = -1;
    EntityBurstAndIdleOnAnimEnd(e);
    EXPECT_EQ(e->requestedState, 0);
    int32_t em = -1;
    for (int32_t i = 0; i < kEmitterCount; ++i)
        if (EmitterField(i * kEmitterInts, emitter::kX) == 105) em = i * kEmitterInts;
    ASSERT_GE(em, 0);
    using namespace emitter;
    EXPECT_EQ(EmitterField(em, kY), 207);
    EXPECT_EQ(EmitterField(em, kState), kTimed | kOneBatch);
    EXPECT_EQ(EmitterField(em, kCapacity), 24);
    EXPECT_EQ(EmitterField(em, kAvailable), 24) << "restarted, so it spawns";
    EXPECT_EQ(EmitterField(em, kAngleSpread), 256);
    EXPECT_EQ(EmitterField(em, kColourStart), 0xFFFFFF);
    EXPECT_EQ(EmitterField(em, kColourEnd), 0x02B4CF);
    EXPECT_EQ(EmitterField(em, kSizeStart), 8);
    EXPECT_EQ(EmitterField(em, kSizeEnd), 1);
}

TEST_F(CreatureHelpersAreasTest, AreaAheadReachesTheCanvasWidthAndTwiceTheRecordHeight) {
    // At (1000, 800): record rows 700..750, so the band is 100 high: x 1000..1640 ahead, y 700..800.
    struct Case {
        const char* what;
        int32_t facing, left, top, right, bottom;
        bool has;
    };
    const Case cases[] = {
        {"touches the near edge", 0, 990, 740, 1000, 760, false},
        {"over the near edge", 0, 990, 740, 1001, 760, true},
        {"touches the far edge", 0, 1640, 740, 1660, 760, false},
        {"over the far edge", 0, 1639, 740, 1660, 760, true},
        {"touches the top", 0, 1200, 680, 1220, 700, false},
        {"over the top", 0, 1200, 680, 1220, 701, true},
        {"touches the foot row", 0, 1200, 800, 1220, 820, false},
        {"over the foot row", 0, 1200, 799, 1220, 820, true},
        {"behind", 0, 900, 740, 990, 760, false},
        {"facing left: behind", 1, 1001, 740, 1020, 760, false},
        {"facing left: ahead", 1, 900, 740, 990, 760, true},
        {"facing left: touches the far edge", 1, 340, 740, 360, 760, false},
        {"facing left: over the far edge", 1, 340, 740, 361, 760, true},
    };
    for (const Case& c : cases) {
        cEntity* e = walker(1000, 800, {0, 700, 0, 750}, c.facing);
        heroBox(c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(EntityAreaHasHero(e), c.has) << c.what;
    }
    // The on-screen variant is half the canvas high (240).
    cEntity* e = walker(1000, 800, {0, 700, 0, 750});
    heroBox(1200, 561, 1220, 570);
    EXPECT_TRUE(EntityFacesHeroOnScreen(e));
    EXPECT_FALSE(EntityAreaHasHero(e));
    heroBox(1200, 540, 1220, 560);
    EXPECT_FALSE(EntityFacesHeroOnScreen(e));
}

TEST_F(CreatureHelpersAreasTest, HeroOutsideAreaIsPastOneHundredTwentyPixelsAndOffTheArea) {
    struct Case {
        const char* what;
        int32_t heroPx, left, right;
        bool outside;
    };
    // The area is x 900..1100, y 700..800; the hero's box is 10 px wide left of its x.
    const Case cases[] = {
        {"in the area, far", 1900, 1090, 1100, false},
        {"touching the area, far", 1900, 1100, 1110, true},
        {"off the area, 120 right", 1120, 1110, 1120, false},
        {"off the area, 121 right", 1121, 1111, 1121, true},
        {"off the area, 121 left", 879, 869, 879, true},
        {"off the area, 120 left", 880, 870, 880, false},
    };
    for (const Case& c : cases) {
        cEntity* e = walker(1000, 750, {900, 700, 1100, 800});
        cEntity* h = makeHero(c.heroPx, 750);
        heroBox(c.left, 740, c.right, 760);
        (void)h;
        EXPECT_EQ(EntityHeroOutsideArea(e), c.outside) << c.what;
    }
}

TEST_F(CreatureHelpersAreasTest, AttackAllowedNeedsTheViewReachFacingAndAFreeHero) {
    // The view is x 640..1280, y 480..960; the hero at 1100.
    struct Case {
        const char* what;
        int32_t px, facing, flags, heroState;
        bool inView, allowed;
    };
    const Case cases[] = {
        {"within 100 and facing", 1000, 0, 0, 0, true, true},
        {"101 away", 999, 0, 0, 0, true, false},
        {"turned away", 1000, 1, 0, 0, true, false},
        {"turned away, touched on the left", 1000, 1, 1 << 2, 0, true, true},
        {"turned away, touched on the right", 1000, 1, 1 << 3, 0, true, true},
        {"hero thrown", 1000, 0, 0, 36, true, false},
        {"hero hit back", 1000, 0, 0, 3, true, false},
        {"box leaves the view", 1000, 0, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        cEntity* h = makeHero(1100, 700);
        h->state = c.heroState;
        cEntity* e = walker(c.px, 700, {}, c.facing);
        e->flags = c.flags;
        e->boxLeft = 900, e->boxTop = 600, e->boxBottom = 700;
        e->boxRight = c.inView ? 1280 : 1281;
        EXPECT_EQ(EntityAttackAllowed(e), c.allowed) << c.what;
    }
}

TEST_F(CreatureHelpersAreasTest, AreaTimerRequestsSevenFromItsLimitOn) {
    cEntity* e = walker(1000, 700, {100});
    stepFrame(60);
    EntityAreaTimerStep(e);
    EXPECT_EQ(e->timer, 60);
    EXPECT_EQ(e->requestedState, -1);
    stepFrame(40);
    EntityAreaTimerStep(e);
    EXPECT_EQ(e->requestedState, 7);
}

TEST_F(CreatureHelpersAreasTest, PatrolTurnsOnlyPastAnEndInBothPrograms) {
    // Range 2000..3000 px; the point ahead is 300 px in kelvra_vga, 150 px in kelvra_qvga.
    struct Case {
        const Variant* program;
        int32_t x, facing; // x in 24.8
        bool turns;
    };
    const int32_t lo = 2000 << 8, hi = 3000 << 8;
    const Case cases[] = {
        {&vgaVariant(), hi - (300 << 8), 0, false},  {&vgaVariant(), hi - (300 << 8) + 1, 0, true},
        {&vgaVariant(), lo + (300 << 8), 1, false},  {&vgaVariant(), lo + (300 << 8) - 1, 1, true},
        {&qvgaVariant(), hi - (150 << 8), 0, false}, {&qvgaVariant(), hi - (150 << 8) + 1, 0, true},
        {&qvgaVariant(), lo + (150 << 8), 1, false}, {&qvgaVariant(), lo + (150 << 8) - 1, 1, true},
    };
    for (const Case& c : cases) {
        selectVariant(*c.program);
        cEntity* e = walker(0, 700, {lo, hi}, c.facing);
        e->x = c.x;
        EntityPatrolTurn(e);
        EXPECT_EQ(e->facing, c.turns ? 1 - c.facing : c.facing) << c.program->program << " x " << c.x;
    }
}

TEST_F(CreatureHelpersAreasTest, JumpAcrossLandsOnTheFarSideOfTheHeroAtOnce) {
    struct Case {
        const char* what;
        const Variant* program;
        int32_t px, facing;
        int32_t lo, hi; // range in pixels
        int32_t landPx;
        bool can;
    };
    // The hero stands at x 2000 px.
    const Case cases[] = {
        {"from the right", &vgaVariant(), 2100, 1, 1000, 3000, 1480, true},
        {"from the left", &vgaVariant(), 1900, 0, 1000, 3000, 2520, true},
        {"level with the hero counts as left", &vgaVariant(), 2000, 0, 1000, 2520, 2520, true},
        {"far side past the range end", &vgaVariant(), 1900, 0, 1000, 2519, 2520, false},
        {"kelvra_qvga, from the right", &qvgaVariant(), 2100, 1, 1740, 3000, 1740, true},
    };
    for (const Case& c : cases) {
        selectVariant(*c.program);
        makeHero(2000, 700);
        cEntity* e = walker(c.px, 900, {c.lo << 8, c.hi << 8}, c.facing);
        e->prevX = e->prevY = 0;
        EXPECT_EQ(EntityCanJumpAcrossHero(e), c.can) << c.what;
        EntityJumpAcrossHero(e);
        EXPECT_EQ(e->x, c.landPx << 8) << c.what;
        EXPECT_EQ(e->y, (900 - 480) << 8) << c.what << ": one canvas height higher";
        EXPECT_EQ(e->prevX, e->x) << c.what;
        EXPECT_EQ(e->prevY, e->y) << c.what;
        EXPECT_EQ(e->facing, 1 - c.facing) << c.what;
    }
}

TEST_F(CreatureHelpersAreasTest, ReactionsSplitAtOneHundredPixels) {
    struct Case {
        int32_t type, distance, a, b; // -1: no request
    };
    const Case cases[] = {
        {40, 100, 8, 8},  {40, 101, 12, 11}, {41, 100, 8, 8},   {41, 101, 12, 10},
        {42, 100, 12, 9}, {42, 101, 12, 9},  {26, 100, -1, -1},
    };
    for (const Case& c : cases) {
        makeHero(2000, 700);
        cEntity* e = walker(2000 - c.distance, 700, {});
        e->type = c.type;
        Type40To42ReactionA(e);
        EXPECT_EQ(e->requestedState, c.a) << "A: type " << c.type << " at " << c.distance;
        e->requestedState = -1;
        e->stateChangeRequested = 0;
        Type40To42ReactionB(e);
        EXPECT_EQ(e->requestedState, c.b) << "B: type " << c.type << " at " << c.distance;
    }
    selectVariant(qvgaVariant());
    cEntity* e = walker(1949, 700, {});
    e->type = 40;
    Type40To42ReactionA(e);
    EXPECT_EQ(e->requestedState, 12) << "kelvra_qvga reaches 50 px";
    e = walker(1950, 700, {});
    e->type = 40;
    Type40To42ReactionA(e);
    EXPECT_EQ(e->requestedState, 8);
}

TEST_F(CreatureHelpersAreasTest, AttackChoiceReadsTheTableAndFallsBackOnTheHerosHeight) {
    // Table: 0 0 0 0 0 1 1 2 1 1 2 0 0 1 2.
    struct Case {
        const char* what;
        int32_t r6, r7, heroTop;
        int32_t choice;
    };
    const Case cases[] = {
        {"a value", 3, 4, 100, 2},
        {"a 1", 5, 0, 300, 1},
        {"0, hero lower", 0, 0, 201, 1},
        {"0, hero level", 0, 0, 200, 0},
        {"0, hero higher", 11, 1, 150, 0},
        {"past the end reads 0, hero lower", 10, 5, 250, 1},
        {"past the end reads 0, hero higher", 10, 5, 150, 0},
        {"below 0 reads 0", -1, 0, 250, 1},
    };
    for (const Case& c : cases) {
        heroBox(0, c.heroTop, 10, c.heroTop + 10);
        cEntity* e = walker(100, 200, {0, 0, 0, 0, 0, 0, c.r6, c.r7});
        e->boxTop = 200;
        EXPECT_EQ(EntityAttackChoice(e), c.choice) << c.what;
    }
}

} // namespace
} // namespace kelvra::test
