/*
 * Feeds hand-made hero records to HeroRecordInit and checks the hero, the checkpoint and the level
 * globals it leaves behind. A record read without a stored respawn point resets the hero, requests
 * state 10 and stores the start as the checkpoint; with one stored, the call stops after the
 * percent counter and the time limit. The checkpoint is shared by successive calls, so a test that
 * wants the full reset twice must clear it in between. Further cases cover the form and switches
 * by level, the choice of time limit, and a record that ends too early.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/entities/core/EntityConstants.h"
#include "game/world/camera/CameraState.h"
#include "gamelib/data/Pack.h"
#include "runtime/vm/Exceptions.h"
#include "tests/game/entities/hero/HeroFrameFixture.h"

namespace kelvra::test {

class HeroRecordTest : public HeroFrameFixture {
  protected:
    // The hero's 7-byte record at offset 2 of an entry.
    static ByteArray* record(int32_t x, int32_t y) {
        // The record fills bytes 2 to 8: the type at 2, x at 5 and y at 7, both little-endian
        // shorts in whole pixels. Callers therefore pass 2 as the offset and expect 7 back.
        ByteArray* data = newByteArray(9);
        (*data)[2] = kHeroType;
        zrpack::putShortLE(data, 5, x);
        zrpack::putShortLE(data, 7, y);
        return data;
    }
};

TEST_F(HeroRecordTest, ReadsThePositionAndResetsTheHero) {
    ASprite* hook = loadSprite(tools::rectangleSprite({tools::RectangleFrame{}}));
    (*world().level.featureSprites)[13] = hook;
    cEntity* hero = makeHero();
    HeroStatics& s = heroStatics();
    // These fields get values unlike the ones expected later, so each check proves a reset and not
    // a lucky default.
    s.doubleTapKey = 3;
    s.doubleTapTime = 90;
    s.fallDistance = 5000;
    s.heroBaseAnimForce = 1;
    s.heroKeyPressed = 4;
    s.heroAnchor = 2;
    s.specialPercent = 30;
    camera().heldTarget = hero;
    // With every bit set beforehand, the later check shows that the flags are replaced and not
    // merely added to.
    hero->flags = -1;
    hero->onLevelObject = 1;

    EXPECT_EQ(HeroRecordInit(hero, record(123, 456), 2), 7);
    EXPECT_EQ(hero->x, 123 << 8);
    EXPECT_EQ(hero->y, 456 << 8);
    EXPECT_EQ(hero->prevX, hero->x);
    EXPECT_EQ(hero->prevY, hero->y);
    EXPECT_EQ(entityTable().checkpointX, 123 << 8);
    EXPECT_EQ(entityTable().checkpointY, 456 << 8);
    // The hero is in no state yet: 10 is only requested, and the frames at the end of the test
    // carry the request out.
    EXPECT_EQ(hero->state, -1);
    EXPECT_EQ(hero->prevState, -1);
    EXPECT_EQ(hero->requestedState, 10);
    EXPECT_EQ(hero->stateChangeRequested, 1);
    EXPECT_EQ(hero->stateJustEntered, 1);
    EXPECT_EQ(hero->flags, (1 << kFlagFalls) | (1 << kFlagSolid));
    EXPECT_EQ(hero->facing, 0);
    EXPECT_EQ(hero->onLevelObject, 0);
    EXPECT_EQ(hero->heldSegment, -1);
    EXPECT_EQ(hero->heldObject, -1);
    EXPECT_EQ(hero->pathIndex, -1);
    EXPECT_EQ(hero->recordParam, -1);
    EXPECT_EQ(hero->moveMode, 3);
    EXPECT_EQ(hero->speed, entityConstants().heroWalkSpeed);
    EXPECT_GT(hero->health, 0);
    EXPECT_EQ(hero->health, hero->startHealth);
    ASSERT_NE(hero->params, nullptr);
    EXPECT_EQ(hero->params->length(), 2);
    EXPECT_EQ(hero->sprite, sprite);
    ASSERT_NE(hero->player, nullptr);
    EXPECT_EQ(hero->player->m_sprite, sprite);
    ASSERT_NE(s.heroExtraAnim, nullptr);
    EXPECT_EQ(s.heroExtraAnim->m_sprite, hook);
    ASSERT_NE(s.heroTrail, nullptr);
    ASSERT_EQ(s.heroTrail->length(), 25);
    for (int32_t i = 0; i < 25; ++i)
        EXPECT_EQ((*s.heroTrail)[i], -1) << i;
    EXPECT_EQ(s.doubleTapKey, -1);
    EXPECT_EQ(s.doubleTapTime, 0);
    EXPECT_EQ(s.fallDistance, 0);
    EXPECT_EQ(s.heroBaseAnimForce, 0);
    EXPECT_EQ(s.heroKeyPressed, -1);
    EXPECT_EQ(s.heroAnchor, -1);
    EXPECT_EQ(s.specialPercent, 100);
    EXPECT_EQ(camera().heldTarget, nullptr);

    // The first frame applies the request for 10; the second enters it.
    recordHero();
    frame(hero, 40, false);
    // The log grows over both frames. In the first one the state becomes 10 but its enter and
    // update handlers do not run; they follow the second frame's input.
    EXPECT_EQ(messageTrace().log, (std::vector<std::string>{"input"}));
    EXPECT_EQ(hero->state, 10);
    frame(hero, 40, false);
    EXPECT_EQ(messageTrace().log, (std::vector<std::string>{"input", "input", "enter 10", "update 10"}));
}

// With a respawn point stored the record changes nothing but the percent counter and the time limit.
TEST_F(HeroRecordTest, StoredRespawnPointReturnsAfterTheTimeReset) {
    cEntity* hero = makeHero(300, 300);
    // The stored point differs from both the hero's place and the record's, so the checks below
    // can tell which of the three was used.
    CheckpointSet(50, 60, 0);
    heroStatics().specialPercent = 40;
    entityStandIn().heroTimeLeft = 999;
    levels().play.heroBaseAnim = 0;
    // The full length is returned on this early path too, as for a record that is read completely.
    EXPECT_EQ(HeroRecordInit(hero, record(123, 456), 2), 7);
    EXPECT_EQ(heroStatics().specialPercent, 100);
    EXPECT_EQ(entityStandIn().heroTimeLeft, -1);
    EXPECT_EQ(hero->x, 300 << 8);
    EXPECT_EQ(hero->state, 0);
    EXPECT_EQ(hero->requestedState, -1);
    EXPECT_EQ(entityTable().checkpointX, 50 << 8);
    EXPECT_EQ(levels().play.heroBaseAnim, 0);
    // The trail is made only by the full reset, so it is still null here.
    EXPECT_EQ(heroStatics().heroTrail, nullptr);
}

TEST_F(HeroRecordTest, FormCarryAndSwitchByLevel) {
    struct Case {
        int32_t level, formBefore;
        int8_t carryBefore;
        int32_t form;
        int8_t carry, levelTwoSwitch;
    };
    // Level 1 turns form 0 into 2 and sets the carry mode, but leaves form 4 and the carry mode as
    // it finds them. The other levels here end in form 4 with the carry mode kept, and of all
    // those listed only 3 and 7 set the switch.
    for (const Case& c :
         {Case{1, 0, 0, 2, 1, 0}, Case{1, 4, 0, 4, 0, 0}, Case{1, 4, 1, 4, 1, 0}, Case{0, 2, 1, 4, 1, 0},
          Case{2, 0, 0, 4, 0, 0}, Case{3, 0, 0, 4, 0, 1}, Case{7, 2, 0, 4, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " form " << c.formBefore);
        // The call in the pass before stored a checkpoint. Without this reset the next call would
        // take the early path and leave the form alone.
        entityTable().checkpointX = entityTable().checkpointY = -256;
        levels().play.currentLevel = c.level;
        levels().play.heroBaseAnim = c.formBefore;
        world().tables.carryMode = c.carryBefore;
        world().tables.levelTwoSwitch = 0;
        HeroRecordInit(makeHero(), record(10, 10), 2);
        EXPECT_EQ(levels().play.heroBaseAnim, c.form);
        EXPECT_EQ(world().tables.carryMode, c.carry);
        EXPECT_EQ(world().tables.levelTwoSwitch, c.levelTwoSwitch);
    }
}

TEST_F(HeroRecordTest, TimeLimitComesFromTheLevelRowAtTheCheckpoint) {
    IntArray* row = newIntArray(2);
    (*row)[0] = 5000;
    (*row)[1] = 3000;
    (*entityConstants().levelTimeLimits)[2] = row;
    levels().play.currentLevel = 2;
    // The stage index picks the entry within the level's row, so the limit is 3000 and not the
    // first entry's 5000.
    entityStandIn().stageIndex = 1;
    HeroRecordInit(makeHero(), record(10, 10), 2);
    EXPECT_EQ(entityStandIn().heroTimeLeft, 3000);

    levels().play.currentLevel = 3; // every other row is {-1}
    // A checkpoint is stored by now, so this call takes the early path, which still sets the time
    // limit.
    HeroRecordInit(makeHero(), record(10, 10), 2);
    EXPECT_EQ(entityStandIn().heroTimeLeft, -1);
}

// A record cut short reads 0 and leaves the exception for the entity layer's step to report.
TEST_F(HeroRecordTest, ShortRecordLeavesAnExceptionPending) {
    cEntity* hero = makeHero();
    // From offset 0 the x field is bytes 3 and 4 of a four-byte array, so the read runs past the
    // end. The return value stays 7, and the request for state 10 below shows that the reset still
    // goes on.
    EXPECT_EQ(HeroRecordInit(hero, newByteArray(4), 0), 7);
    EXPECT_TRUE(exceptionPending(0));
    // The exception is global state and must not stay pending after this test.
    dropPendingException();
    EXPECT_EQ(hero->requestedState, 10);
}

} // namespace kelvra::test
