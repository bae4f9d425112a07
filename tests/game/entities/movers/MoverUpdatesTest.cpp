// The movers' updates: the type-46 contact and its kill against a shot-down mover, the escalation and
// death burst of types 75-85, the turret's fire and its wrecks that end the fight.
#include <string>
#include <vector>

#include "game/entities/core/EntityBoxes.h"
#include "game/levels/LevelsState.h"
#include "tests/game/entities/movers/MoverFixture.h"

namespace kelvra::test {
namespace {

// Runs the movers' per-frame updates against a craft in slot 0 and checks the damage, bursts,
// drops and counters that follow. A test sets the frame time and the tick flag first, then calls
// one type's update directly, so nothing moves unless the test asks for it. Movers sit in slots
// from 1 up and most point at sequence 31, whose only key lies at 100, to keep them running. The
// count of destroyed movers is shared through the camera state: the train's escalation and the end
// of the turret fight both hang on it, so tests set it or read it around their updates.
class MoverUpdatesTest : public MoverFixture {
  protected:
    void SetUp() override {
        MoverFixture::SetUp();
        // Sequence 31 keeps a mover running for 100 ticks; 16, 17 and 20 are there too.
        installSequences({31, 16, 17, 20}, {{trackBytes(2, {{100, {}}})},
                                            {trackBytes(2, {{100, {}}})},
                                            {trackBytes(2, {{100, {}}})},
                                            {trackBytes(0, {{100, {}}})}});
        craft = makeCraft();
    }
    // One frame of `ms` on the mover clock (a mover tick when it restarts).
    void tick(int32_t ms, bool moverTick) {
        stepFrame(ms);
        // Zero marks a mover tick, on which scripts may step; with 20 an update still handles
        // contact and fire but leaves the script where it is.
        entityTable().frameCycleTime = moverTick ? 0 : 20;
    }
    // A running type-46 mover whose box lies on the craft's.
    cEntity* onCraft(int32_t slot, int32_t health) {
        cEntity* m = mover(slot, kMoverType46);
        word(m, 0, 0);
        word(m, 2, 0);
        word(m, 3, kFirstKey);
        // The origin words are whole pixels and the craft's position is in 256ths, hence the
        // shift.
        word(m, 5, (craft->x >> 8));
        word(m, 6, (craft->y >> 8));
        word(m, 7, 0);
        word(m, 8, 15);
        m->health = health;
        // Contact is judged by the boxes, so both are rebuilt once the origin words are in place.
        EntityRectUpdate(m);
        EntityRectUpdate(craft);
        return m;
    }
    cEntity* craft = nullptr;
};

TEST_F(MoverUpdatesTest, Type46ContactKillsTheCraftUnlessItFlashes) {
    struct Case {
        const char* what;
        int32_t craftAnim, moverAnim, immunity;
        bool craftHurt, moverHurt;
    };
    // A plain contact takes 9999 from the craft and 30 from the mover. The flash spares the craft
    // alone, while immunity or the mover's animation 5 spares both.
    const Case cases[] = {
        {"plain contact", 1, 0, 0, true, true},
        {"the craft's flash", 7, 0, 0, false, true},
        {"immune craft", 1, 0, 1, false, false},
        {"mover on animation 5", 1, 5, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tick(40, false);
        craft->health = 1;
        AnimPlayerSetAnim(craft->player, c.craftAnim, -1);
        levels().play.screenClearStock = 3;
        entityTable().invulnerableTime = c.immunity;
        cEntity* m = onCraft(1, 100);
        AnimPlayerSetAnim(m->player, c.moverAnim, -1);
        Type46Update(m);
        EXPECT_EQ(craft->health, c.craftHurt ? 1 - 9999 : 1);
        EXPECT_EQ(levels().play.screenClearStock, c.craftHurt ? 1 : 3)
            << "the death that follows ends the game";
        EXPECT_EQ(m->health, c.moverHurt ? 70 : 100);
        EXPECT_EQ(word(m, 2), 0) << "not a tick: the mover is not stepped";
    }
}

TEST_F(MoverUpdatesTest, AContactKillLeavesTheMoverIdleWhileAShotDownOneBurstsDropsAndCounts) {
    const int32_t defeats = entityTable().defeatCount;
    tick(40, true);
    // Health 20 is less than the 30 a contact costs, so this touch kills the mover. It is refilled
    // from word 8 and left in state 0, ready to be started again.
    cEntity* touched = onCraft(1, 20);
    Type46Update(touched);
    EXPECT_EQ(word(touched, 2), -1) << "idle, not stepped even on a tick";
    EXPECT_EQ(touched->health, 15);
    EXPECT_EQ(touched->startHealth, 15);
    EXPECT_EQ(touched->state, 0);
    EXPECT_EQ(touched->player->m_animation, -1);
    EXPECT_EQ(emittersStarted(), 2) << "the burst";
    EXPECT_EQ(entityTable().defeatCount, defeats);
    EXPECT_EQ(droppedPickups(), 0);

    // Starts the emitter count afresh; otherwise the first burst's two emitters would be added to
    // those of the second.
    PoolPlayersCreate();
    // This mover arrives with health 0 already, which is what leads to state 4, a drop and a
    // counted defeat instead of the quiet refill.
    cEntity* shot = onCraft(2, 0);
    word(shot, 5, 600);
    craft->health = 1;
    Type46Update(shot);
    EXPECT_EQ(shot->state, 4);
    EXPECT_EQ(word(shot, 2), -1);
    EXPECT_EQ(emittersStarted(), 2);
    EXPECT_EQ(entityTable().defeatCount, defeats + 1);
    EXPECT_EQ(droppedPickups(), 1);
    Type46Update(shot);
    EXPECT_EQ(entityTable().defeatCount, defeats + 1) << "an idle mover is not updated";
}

TEST_F(MoverUpdatesTest, TrainMoversBurstOnceAndEscalateAtFourAndTen) {
    tick(40, true);
    cEntity* m = mover(1, 77);
    word(m, 0, 0);
    word(m, 2, 0);
    word(m, 3, kFirstKey);
    word(m, 7, -1);
    m->eventMode = 1;
    m->health = 0;
    camera().moversDestroyed = 3;
    Type75to85Update(m);
    EXPECT_EQ(m->state, 4);
    EXPECT_EQ(camera().moversDestroyed, 4);
    EXPECT_EQ(emittersStarted(), 2);
    EXPECT_EQ(m->counted, 0);
    EXPECT_EQ(moverStatics().moverKillFrame, zrlib().frameCount);
    EXPECT_EQ(droppedPickups(), 1) << "a drop of any kind, -1 included";
    EXPECT_EQ(m->player->m_animation, 2 * 77 - 150) << "the dying animation";
    tick(40, true);
    Type75to85Update(m);
    EXPECT_EQ(emittersStarted(), 2) << "one burst";

    // The sequence ends on a tick after the kill frame: mode 2 on sequence 16; at 10, mode 3 on 17.
    struct Case {
        int32_t destroyed, mode, wantMode, wantSequence, defeats;
    };
    // The counts have to match exactly: 5 in mode 1 changes nothing. At 4 a mover already in mode
    // 2 just restarts its own sequence, and only the step to mode 3 counts a defeat.
    const Case cases[] = {{4, 1, 2, 1, 0}, {4, 2, 2, 0, 0}, {10, 2, 3, 2, 1}, {5, 1, 1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("destroyed " + std::to_string(c.destroyed) + " mode " + std::to_string(c.mode));
        // One key at time 0 makes the sequence end on its first step, which is where the
        // escalation is decided. Ids 16 and 17 sit at indices 1 and 2, the values expected in word
        // 0.
        installSequences(
            {31, 16, 17},
            {{trackBytes(2, {{0, {}}})}, {trackBytes(2, {{0, {}}})}, {trackBytes(2, {{0, {}}})}});
        cEntity* t = mover(2, 76);
        word(t, 0, 0);
        word(t, 2, 0);
        word(t, 3, kFirstKey);
        t->eventMode = c.mode;
        camera().moversDestroyed = c.destroyed;
        // Dates the last kill before the frame about to be updated, since the escalation waits for
        // a later frame than the kill's.
        moverStatics().moverKillFrame = zrlib().frameCount - 1;
        const int32_t defeats = entityTable().defeatCount;
        tick(40, true);
        Type75to85Update(t);
        EXPECT_EQ(t->eventMode, c.wantMode);
        EXPECT_EQ(word(t, 0), c.wantSequence);
        EXPECT_EQ(word(t, 2), 0) << "restarted in the same update";
        EXPECT_EQ(entityTable().defeatCount, defeats + c.defeats);
    }
}

TEST_F(MoverUpdatesTest, TheTurretFiresEvery1300MsOnScreenWithoutAScript) {
    cEntity* t = mover(1, kTurretType, 7);
    word(t, 0, -1);
    word(t, 3, 300);
    word(t, 4, 100);
    int32_t shots = 0, frames = 0;
    std::vector<int32_t> fired;
    for (frames = 1; frames <= 70; ++frames) {
        tick(40, false);
        Type48Update(t);
        if (liveRecords(7) > shots) fired.push_back(frames);
        shots = liveRecords(7);
    }
    // After 32 frames the clock is at 1280; frame 33 brings 1320, fires and keeps the 20 left
    // over. Another 32 frames make exactly 1300, so the second salvo comes at 65; a clock set back
    // to 0 would fire at 66.
    EXPECT_EQ(fired, (std::vector<int32_t>{33, 65})) << "1300 ms of 40 ms frames";
    EXPECT_EQ(shots, 6) << "one shot per anchor pair";

    // Off screen its clock stands still.
    const int32_t timer = t->timer;
    // Forty frames are 1600 ms, more than a full period, so a clock that still ran off screen
    // would show up as another salvo.
    word(t, 3, 2000);
    for (int32_t i = 0; i < 40; ++i) {
        tick(40, false);
        Type48Update(t);
    }
    EXPECT_EQ(t->timer, timer);
    EXPECT_EQ(liveRecords(7), 6);

    // A turret with a script never fires.
    cEntity* scripted = mover(2, kTurretType, 7);
    word(scripted, 0, 0);
    word(scripted, 1, 0);
    word(scripted, 2, kFirstKey);
    word(scripted, 3, 300);
    // The 70 frames last 2800 ms, time for two salvos, but hold only 35 mover ticks, so the script
    // with its key at 100 does not end meanwhile.
    for (int32_t i = 0; i < 70; ++i) {
        tick(40, i % 2 == 0);
        Type48Update(scripted);
    }
    EXPECT_EQ(liveRecords(7), 6);
}

TEST_F(MoverUpdatesTest, FourWrecksAtTheTopEndTheFightOnce) {
    levels().play.heroBaseAnim = 3;
    std::vector<cEntity*> wrecks;
    for (int32_t i = 0; i < 4; ++i) {
        cEntity* t = mover(1 + i, kTurretType, 7);
        word(t, 0, -1);
        word(t, 3, 100 + 40 * i);
        word(t, 4, 100);
        t->health = 0;
        wrecks.push_back(t);
    }
    camera().cameraY = 256;
    tick(40, false);
    for (cEntity* t : wrecks)
        Type48Update(t);
    EXPECT_EQ(camera().moversDestroyed, 0) << "below the top nothing is counted";
    EXPECT_EQ(wrecks[0]->player->m_animation, 16) << "the wreck";

    camera().cameraY = 0;
    // A wreck counts on every update at the top, not once: two rounds of four make 8. The fight
    // ends when the count reaches 4, in the first round.
    for (int32_t round = 0; round < 2; ++round)
        for (cEntity* t : wrecks) {
            Type48Update(t);
            if (camera().moversDestroyed == 3) {
                EXPECT_EQ(camera().hazardImmune, 0);
            }
        }
    EXPECT_EQ(camera().moversDestroyed, 8);
    EXPECT_EQ(camera().hazardImmune, 1);
    EXPECT_EQ(levels().play.heroBaseAnim, 0) << "the craft's guns go";
    // Still 3 after four more wreck updates. Ending the fight a second time would have saved the 0
    // that had replaced it.
    EXPECT_EQ(levels().play.savedHeroBaseAnim, 3);
    EXPECT_TRUE(craft->hasFlag(kFlagNotHit));
    EXPECT_EQ(levels().play.sequenceActive, 1) << "sequence 20, the objective";
}

TEST_F(MoverUpdatesTest, AFightWithoutItsObjectiveSequenceStillEnds) {
    // Sequence 20 is left out of the table, so the objective cannot start; the immunity and the
    // loss of the guns must not depend on it.
    installSequences({31}, {{trackBytes(2, {{100, {}}})}});
    levels().play.heroBaseAnim = 2;
    // One wreck brings the count from 3 to 4, and since the view is at the top, the update that
    // wrecks the turret also counts it.
    camera().moversDestroyed = 3;
    cEntity* t = mover(1, kTurretType, 7);
    word(t, 0, -1);
    word(t, 3, 100);
    word(t, 4, 100);
    t->health = 0;
    tick(40, false);
    Type48Update(t);
    EXPECT_EQ(camera().hazardImmune, 1);
    EXPECT_EQ(levels().play.heroBaseAnim, 0);
    EXPECT_EQ(levels().play.sequenceActive, 0);
}

} // namespace
} // namespace kelvra::test
