// Types 22 and 91: type 22 keeps a state it has no handler for, untouched and unmoved; type 91 is read
// from its record, only animated, and never hit.
#include "game/entities/core/EntityBoxes.h"
#include "game/entities/core/EntityDamage.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/levels/LevelsState.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "tests/game/entities/creatures/CreatureFixture.h"

namespace kelvra::test {
namespace {

using Type22And91Test = CreatureFixture;

TEST_F(Type22And91Test, Type22AskedForAStateWithoutHandlerStaysThere) {
    for (int32_t asked : {1, 3}) {
        SCOPED_TRACE(asked);
        cEntity* e = walker(22, 100);
        // This bit serves as a marker: a state that clears the status word would wipe it.
        e->statusFlags = 1 << 4;
        // With 25600, or 100 pixels in 8-bit fixed point, on both axes, even a single velocity
        // step in the five frames would shift the position visibly.
        e->vx = 25600;
        e->vy = 25600;
        // The creature is marked as falling so that gravity, if it were applied, would change vy.
        e->setFlag(kFlagFalls);
        const int32_t x0 = e->x, y0 = e->y;
        e->requestState(asked);
        for (int32_t i = 0; i < 5; ++i)
            frame(e);
        EXPECT_EQ(e->state, asked);
        EXPECT_EQ(e->requestedState, -1) << "nothing brings it back to 0";
        EXPECT_EQ(e->statusFlags, 1 << 4) << "no hold state clears the status word";
        EXPECT_EQ(e->x, x0) << "no velocity step";
        EXPECT_EQ(e->y, y0);
        EXPECT_EQ(e->vy, 25600) << "no gravity";
    }
}

TEST_F(Type22And91Test, Type91RecordsMakeIndependentWheelsTurningInAnimationTwo) {
    ASprite* wheel = loadSprite(tools::rectangleSprite(frames()));
    (*world().level.featureSprites)[38] = wheel;
    ByteArray* r = newByteArray(7);
    // The last four bytes are the position, low byte first: 0x012C is x 300 and 0x00C8 is y 200.
    // Reading the record must return 7, its full length.
    const int32_t bytes[] = {91, 3, 0, 0x2C, 0x01, 0xC8, 0x00};
    for (int32_t i = 0; i < 7; ++i)
        (*r)[i] = int8_t(bytes[i]);
    cEntity* a = entityWithBox(1, 0, 0, 0, 0);
    cEntity* b = entityWithBox(2, 0, 0, 0, 0);
    // Both creatures read the same record, so they share the sprite but each must get a player of
    // its own; with a common one, animating either would turn both.
    for (cEntity* e : {a, b}) {
        e->type = 91;
        EXPECT_EQ(Type91RecordInit(e, r, 0), 7);
        EXPECT_EQ(e->x, 300 << 8);
        EXPECT_EQ(e->y, 200 << 8);
        EXPECT_EQ(e->prevX, e->x);
        EXPECT_EQ(e->sprite, wheel);
        ASSERT_NE(e->player, nullptr);
        EXPECT_EQ(e->player->m_animation, 2);
        EXPECT_EQ(e->player->m_aframe, 0);
        EXPECT_LT(e->player->m_loops, 0) << "looping";
        EXPECT_EQ(e->requestedState, 0);
        EXPECT_EQ(e->flags, (1 << kFlagOnGround) | (1 << kFlagSolid) | (1 << kFlagTargetable));
        EXPECT_EQ(e->moveMode, 3);
        EXPECT_EQ(EntityLayerOf(e), 3);
    }
    EXPECT_NE(a->player, b->player);
}

TEST_F(Type22And91Test, Type91IsNeverHitWhereAType26Would) {
    // An attacking hero whose attack rectangle (300, 300)-(340, 320) covers both creatures.
    tools::RectangleFrame attack;
    attack.width = attack.height = 16;
    attack.rects = {{0, 0, 40, 20}};
    ASprite* heroSprite = loadSprite(tools::rectangleSprite({attack}));
    hero->x = 300 << 8;
    hero->y = 300 << 8;
    hero->sprite = heroSprite;
    hero->player = newObject<ZRLibPlayer>();
    hero->player->setSprite(heroSprite);
    hero->player->m_animation = 0;
    // State 23, the combo count and the base animation together put the hero in an attack.
    hero->state = 23;
    entityTable().attackCombo = 1;
    levels().play.heroBaseAnim = 4;
    // Type 26 is the control: its hit proves that the attack really lands, so an unhurt type 91
    // can't be the result of a bad setup.
    for (int32_t type : {26, 91}) {
        SCOPED_TRACE(type);
        cEntity* e = creature(1, type, 310, 302);
        giveSprite(e);
        e->health = 100;
        EntityUpdateByType(e);
        EXPECT_EQ(e->health < 100, type == 26);
        // The hit may still be a pending request or already be the current state after the update,
        // so either one counts.
        EXPECT_EQ(e->requestedState == 2 || e->state == 2, type == 26);
        // Cleared so that the hit on type 26 doesn't carry over into the pass for type 91.
        entityTable().comboHitType26 = 0;
    }
}

} // namespace
} // namespace kelvra::test
