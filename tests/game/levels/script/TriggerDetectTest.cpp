// The play-mode-0 trigger pass: the swept test along the hero's move, the touch counters (held at 127),
// every kind by its table, the falling and sinking platforms' timelines, the goal, the spawner's limits
// and the barrier objective.
#include "game/levels/script/TriggerDetect.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/levels/script/WorldAnims.h"
#include "game/world/camera/Camera.h"
#include "game/world/camera/CameraState.h"
#include "game/world/map/SpatialGrid.h"
#include "gamelib/sprite/ASprite.h"
#include "tests/game/levels/script/ScriptFixture.h"
#include "tools/lib/SpriteWriter.h"

namespace kelvra::test {
namespace {

using TriggerDetectTest = ScriptFixture;

TEST_F(TriggerDetectTest, AFastMoveIsSweptInStepsOfTheBoxWidth) {
    // A 2-pixel trigger between the old and the new position, and one the box never reaches.
    load(join({trig(1, 150, 0, 2, 200, 19, 0), trig(2, 230, 0, 2, 200, 19, 0)}));
    // The move covers 100 pixels at once and the trigger at 150 is overlapped by neither end
    // position, so a test of the final box alone would miss it. Kind 19 has no action of its own,
    // which leaves the touch counters as the only result to look at.
    moveHero(100, 200, 100);
    TriggersFindTouched();
    EXPECT_EQ(count(0), 1) << "touched at one of the steps between";
    EXPECT_EQ(count(1), 0);
    EXPECT_EQ(hero->x, 200 * 256) << "the hero ends at its new whole-pixel position";
    EXPECT_EQ(hero->boxLeft, 200);
}

TEST_F(TriggerDetectTest, CountsRiseWhileInContactThenGoNegativeThenZero) {
    // Both entries cover the same rectangle, 100 to 140 across and 80 to 120 down, so a single
    // hero position touches both. Kind 19 keeps its entry for the whole run, which lets its
    // counter be followed; kind 18 is cleared by its first touch.
    load(join({trig(1, 100, 80, 40, 40, 19, 0), trig(2, 100, 80, 40, 40, 18, 0)}));
    std::vector<int> counts;
    for (int frame = 0; frame < 300; ++frame) {
        moveHero(110, 110, 100);
        TriggersFindTouched();
        counts.push_back(count(0));
    }
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 2);
    // Index n holds the result of pass n + 1, so index 126 is the 127th contact and the first to
    // reach the limit. Index 255 is the 256th, where a byte left to run would have come round to 0
    // and the following pass would look like a new touch.
    EXPECT_EQ(counts[126], 127);
    EXPECT_EQ(counts[255], 127) << "held at the top, never wrapped back to a first touch";
    EXPECT_EQ(counts[299], 127);
    EXPECT_EQ(word(1, 7), 0) << "the one-shot was used up by its first touch";

    // Leaving: negated in the first pass that lists it without contact, then 0.
    moveHero(160, 160, 100);
    // At x = 160 the hero is 20 pixels past the right edge at 140. The negative value marks the
    // pass in which contact ended and still carries the count reached, here -127; one more pass
    // without contact clears it.
    TriggersFindTouched();
    EXPECT_EQ(count(0), -127);
    moveHero(160, 160, 100);
    TriggersFindTouched();
    EXPECT_EQ(count(0), 0);
}

// The barrier pushes the hero out on the side it came from.
// Kind 11 selects its bounds and drops them again at once unless a creature found near the hero stands
// inside them.
TEST_F(TriggerDetectTest, CameraBoundsStayOnlyWithACreatureInside) {
    CameraState& cam = camera();
    for (const bool creature : {false, true}) {
        SCOPED_TRACE(creature ? "a type-40 creature inside" : "nobody inside");
        load(trig(1, 100, 80, 40, 40, 11, 0));
        (*levelLoad().triggers.triggerTable)[trigger::kParam] = 0; // the first bounds entry
        CameraBoundsReset();
        cam.cameraBoundsTable = newShortArray(kCameraBoundsShorts);
        // The loop below copies kCameraBoundsShorts values from this array, so it must hold at
        // least that many. The third value, 640, is the right bound checked at the end.
        const int16_t bounds[] = {0, 0, 640, 480};
        for (int32_t i = 0; i < kCameraBoundsShorts; ++i)
            (*cam.cameraBoundsTable)[i] = bounds[i];
        ShortArray* grid = world().grid.entityGrid = GridCreate(2, 2, 640, 480);
        moveHero(110, 110, 100);
        GridInsertEntity(grid, hero, GridCellAt(grid, 110, 100));
        if (creature) {
            // The creature's box and position lie well outside the trigger's rectangle but inside
            // the 640 by 480 bounds. It is the bounds, not the trigger, that it has to stand in.
            // It must also be filed in the entity grid, since the search for creatures goes
            // through that grid.
            cEntity* e = entityWithBox(1, 290, 280, 310, 300);
            e->type = 40;
            e->x = 300 << 8;
            e->y = 300 << 8;
            GridInsertEntity(grid, e, GridCellAt(grid, 300, 300));
        }
        (*levelLoad().triggers.triggerTouchCount)[0] = 1;
        // The touch pass is skipped here, so the counter is set to 1 by hand to stand for a first
        // touch before the entry is run.
        LevelTriggerRun(0);
        // The trigger is used up in both cases. Only the selection differs: index 0 stays selected
        // with a creature inside, and -1 means that no bounds are in force.
        EXPECT_EQ(word(0, 7), 0);
        EXPECT_EQ(cam.currentCameraBounds, creature ? 0 : -1);
        EXPECT_EQ(cam.cameraBoundsRight, creature ? 640 : -1);
    }
}

TEST_F(TriggerDetectTest, ABarrierPushesTheHeroOutOnItsSide) {
    load(trig(1, 100, 80, 40, 40, 4, 0));
    // The trigger spans 100 to 140 with its centre at 120. From 130 the hero ends 28 pixels beyond
    // the right edge, 140 + 28 = 168; from 110 he ends 28 pixels before the left edge, 100 - 28 =
    // 72.
    for (auto [fromX, toX] : {std::pair{130, 168}, std::pair{110, 72}}) {
        hero->x = fromX * 256;
        LevelTriggerRun(0);
        EXPECT_EQ(hero->x, toX * 256) << fromX;
    }
}

TEST_F(TriggerDetectTest, AFallingPlatformFallsIsAwayAndComesBack) {
    load(trig(1, 96, 400, 64, 16, 5, -1, -1));
    IntArray& s = *levelLoad().triggers.fallingPlatformStates;
    // Speed is in 1/256 pixel a second. At 40 ms a frame that makes 25600 * 40 / 1000 = 1024, or 4
    // whole pixels, so the expected heights involve no rounding.
    triggerRun().fallingPlatformSpeed = 256 * 100; // 100 pixels a second
    s[falling::kPhase] = 1;                        // landed on
    zrlib().frameDelta = 40;
    std::vector<int> phaseAt;
    for (int ms = 40; ms <= 4000; ms += 40) {
        FallingPlatformsUpdate();
        // Each pair of samples is the frame before a phase change and the frame of the change. The
        // platform waits 1200 ms in phase 1, falls for 800 ms in phase 2, is away for 2000 ms in
        // phase 3, and then enters phase 4.
        if (ms == 1160 || ms == 1200 || ms == 1960 || ms == 2000 || ms == 3960 || ms == 4000)
            phaseAt.push_back(s[falling::kPhase]);
        if (ms == 2000) {
            EXPECT_EQ(word(0, 4), 480) << "fallen 800 ms at 100 pixels a second";
        }
    }
    EXPECT_EQ(phaseAt, (std::vector<int>{1, 2, 2, 3, 3, 4}));
    EXPECT_EQ(word(0, 4), 400) << "back at its home height";
}

TEST_F(TriggerDetectTest, ASinkingPlatformWaitsSinksAndRisesBackToItsRest) {
    load(trig(1, 100, 300, 64, 16, 8, 0));
    // Loading leaves the platform's rest height, its starting y of 300, in the param word,
    // although the entry was built with 0 there. The rise at the end of the test stops at this
    // height.
    ASSERT_EQ(word(0, 8), 300);
    zrlib().frameDelta = 40;
    hero->triggerIndex = 0;
    moveHero(110, 110, 300);
    triggerRun().sinkingPlatformDelay = 1000;
    // 25 frames of 40 ms use up exactly the 1000 ms delay, so the platform has not moved yet. The
    // next five frames sink it by 2 pixels each, from 300 to 310.
    for (int frame = 0; frame < 25; ++frame)
        TriggerHeroCrossing(0);
    EXPECT_EQ(word(0, 4), 300) << "still for 1000 ms";
    for (int frame = 0; frame < 5; ++frame)
        TriggerHeroCrossing(0);
    EXPECT_EQ(word(0, 4), 310) << "2 pixels a 40 ms frame";
    hero->triggerIndex = -1;
    TriggerHeroCrossing(0);
    EXPECT_EQ(word(0, 4), 308);
    // Four frames are enough to climb from 308 to 300. The other six would carry it on to 288 if
    // the rise were not stopped at the rest height.
    for (int frame = 0; frame < 10; ++frame)
        TriggerHeroCrossing(0);
    EXPECT_EQ(word(0, 4), 300) << "exactly at its rest height";

    // Stepping off sideways leaves the platform.
    hero->triggerIndex = 0;
    // The new x of 300 is far past the platform's right edge at 164, and the crossing check itself
    // has to drop the hero's link to the platform.
    moveHero(110, 300, 300);
    TriggerHeroCrossing(0);
    EXPECT_EQ(hero->triggerIndex, -1);
}

// Every kind on its first touch: what it does and what its kind word becomes. The trigger is 40 x 40 at
// (100, 80); sequences 7 and 19 sit at indexes 0 and 1.
TEST_F(TriggerDetectTest, EveryKindByItsTable) {
    struct Case {
        const char* what;
        int kind, param;
        // The kind word after one run tells what became of the entry: unchanged means it stays
        // active, 0 means it is used up, and the negated kind marks it as taken while keeping what
        // it was.
        int kindAfter;
        std::function<void()> check;
        Bytes extra = {};
    };
    // Takes the index in the sequence table, not the id an entry carries: id 19 is found at index
    // 1. State 0 together with the active flag shows that the sequence has begun.
    const auto started = [](int s) {
        return [s] {
            EXPECT_EQ(sequenceState(s), 0);
            EXPECT_EQ(levels().play.sequenceActive, 1);
        };
    };
    const auto none = [] { EXPECT_EQ(levels().play.sequenceActive, 0); };
    const auto nothing = [] {};
    const Case cases[] = {
        {"a barrier stays", 4, 0, 4, nothing},
        {"fade and restart", 9, 0, 0,
         [] {
             EXPECT_EQ(levelLoad().levelStartPending, 1);
             EXPECT_EQ(levels().play.sceneFadeState, 3);
         }},
        {"scroll speed", 12, 50, -12, [] { EXPECT_EQ(triggerRun().scrollSpeedTarget, 50 * 25600 / 100); }},
        {"mover effect", 13, 7, -13, [] { EXPECT_EQ(triggerRun().moverEffectLevel, 7); }},
        {"follow animation", 15, 3, 15, [] { EXPECT_EQ(levelLoad().hud.followAnimId, 3); }},
        {"one-shot on its first touch", 18, 0, 0, nothing},
        {"camera zone stays", 2, 0, 2, nothing},
        {"camera bounds are used up", 11, 0, 0, nothing},
        {"base animation reset stays", 23, 0, 23, [] { EXPECT_EQ(levels().play.heroBaseAnim, 0); }},
        {"held camera zone stays", 26, 0, 26, nothing},
        {"kind 19 does nothing", 19, 4, 19, nothing},
        {"an unlisted kind does nothing", 27, 4, 27,
         [] { EXPECT_EQ(serviceCalls(), std::vector<std::string>{}); }},
        {"checkpoint: respawn at the bottom centre, taken in the copy too", 1, 1, -1,
         [] {
             // The centre is 100 + 40 / 2 = 120 and the bottom is 80 + 40 = 120, both stored in
             // 1/256 pixel.
             EXPECT_EQ(entityTable().checkpointX, 120 << 8);
             EXPECT_EQ(entityTable().checkpointY, 120 << 8);
             EXPECT_EQ(entityTable().checkpointFacing, 1);
             EXPECT_EQ((*levelLoad().triggers.triggerTableCopy)[7], -1);
         }},
        {"sequence by id", 3, 19, 0, started(1)},
        {"sequence with an id no sequence carries", 3, 55, 0, none},
        {"falling platform: the hero lands and arms it", 5, -1, 5,
         [this] {
             EXPECT_EQ(hero->triggerIndex, 0);
             EXPECT_EQ((*levelLoad().triggers.fallingPlatformStates)[falling::kPhase], 1);
             // The hero's feet were at 90 and are lifted to one pixel below the platform's top
             // edge at 80.
             EXPECT_EQ(hero->y, 81 << 8);
         }},
        {"sinking platform: the hero stands on it", 8, 0, 8,
         [this] {
             EXPECT_EQ(hero->triggerIndex, 0);
             EXPECT_EQ(triggerRun().sinkingPlatformDelay, 1000);
         }},
        {"movers with the entry's param and aux", 10, 4, -10,
         [] {
             // One call each for the type 46 and the type 80 entity placed below. The type 86
             // entity adds none.
             EXPECT_EQ(serviceCalls(), (std::vector<std::string>{"match 46 4 0", "match 80 4 0"}));
         }},
        {"locked sequence without a sequence", 14, 0, 14,
         [] {
             // Param 0 matches neither 7 nor 19, so nothing is locked and the entry stays. This
             // differs from kind 3, which is used up even when its id is not found.
             EXPECT_EQ(sequences().unskippableSequences, 0);
             EXPECT_EQ(levels().play.sequenceActive, 0);
         }},
        {"locked sequence", 14, 7, 0,
         [] {
             EXPECT_EQ(sequences().unskippableSequences, 1);
             EXPECT_EQ(sequences().sequenceSkippable, 0);
             EXPECT_EQ(sequenceState(0), 0);
         }},
        {"scripted event, then off the grid", 17, 5, 17,
         [] {
             EXPECT_EQ(serviceCalls(), (std::vector<std::string>{"pin+ 300 60 0 1 2"}));
             TriggerTables& t = levelLoad().triggers;
             // The kind word stays 17, so it cannot show that the event is spent. What keeps it
             // from being touched again is its removal from the trigger grid: a query over its own
             // rectangle finds nothing.
             EXPECT_EQ(GridQueryRect(t.triggerGrid, 100, 80, 140, 120, t.triggerTable), 0);
         },
         scriptedEvent(5, 300, 60, 0, 1, 2, -1)},
        {"sequence, then hero state 49", 22, 19, 0,
         [started] {
             EXPECT_EQ(triggerRun().heroState49AfterSequence, 1);
             started(1)();
         }},
        {"base animation", 24, 0, 24,
         [] { EXPECT_EQ(serviceCalls(), (std::vector<std::string>{"baseAnim 1"})); }},
        {"stage time", 28, 0, 0,
         [] {
             // The stage moves from 0 to 1, so the time comes from the second limit, 20000, and
             // the stages left drop from 3 to 2.
             EXPECT_EQ(entityStandIn().stageIndex, 1);
             EXPECT_EQ(entityStandIn().heroTimeLeft, 20000);
             EXPECT_EQ(levelLoad().hud.hudStagesLeft, 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Running an entry rewrites its kind word and may take it off the grid, so each case loads
        // a level of its own and resets the shared state that the checks read.
        load(join({trig(1, 100, 80, 40, 40, c.kind, c.param, -1), c.extra}));
        sequenceTable({7, 19});
        levels().play.sequenceActive = 0;
        // Any value but 0 would do: it makes the reset to 0 by kind 23 visible.
        levels().play.heroBaseAnim = 5;
        SequencesReset();
        TriggerRunReset();
        serviceCalls().clear();
        hero->triggerIndex = -1;
        // Feet at 90 are inside the trigger and also within the 10 pixels below its top that a
        // landing on the falling platform allows.
        moveHero(110, 110, 90);
        entityWithBox(1, 0, 0, 1, 1)->type = 46;
        entityWithBox(2, 0, 0, 1, 1)->type = 80;
        entityWithBox(3, 0, 0, 1, 1)->type = 86;
        entityStandIn().stageIndex = 0;
        IntArray* times = newIntArray(3);
        (*times)[0] = 30000, (*times)[1] = 20000, (*times)[2] = 10000;
        (*entityConstants().levelTimeLimits)[1] = times;
        levelLoad().hud.hudStagesLeft = 3;
        (*levelLoad().triggers.triggerTouchCount)[0] = 1;
        LevelTriggerRun(0);
        EXPECT_EQ(word(0, 7), c.kindAfter);
        c.check();
    }
}

TEST_F(TriggerDetectTest, ACheckpointRestoredAfterARestartStaysTaken) {
    load(trig(1, 100, 80, 40, 40, 1, 0));
    LevelTriggerRun(0);
    // Cleared so that taking the checkpoint a second time would show as a nonzero x. The restore
    // brings back the table from its copy, and the entry stays taken because the first run wrote
    // -1 there as well.
    entityTable().checkpointX = 0;
    TriggerTableRestore();
    EXPECT_EQ(word(0, 7), -1);
    LevelTriggerRun(0);
    EXPECT_EQ(entityTable().checkpointX, 0) << "a taken checkpoint sets nothing again";
}

// Landing on a falling platform (top edge at y = 80): only from above, not rising, and not on a fallen
// one; an idle platform is armed, a falling one is not rearmed.
TEST_F(TriggerDetectTest, TheHeroLandsOnAFallingPlatformOnlyFromAbove) {
    struct Case {
        const char* what;
        int boxBottom, vy, phase;
        bool lands;
        int phaseAfter;
    };
    // The landing limit is 10 pixels below the top: feet at 90 land and feet at 91 do not. A
    // negative vy is upward movement. Phase 2 still carries the hero but keeps its phase, while
    // phase 3 refuses him.
    const Case cases[] = {
        {"standing on its top", 80, 0, 0, true, 1}, {"feet half a box below the top", 90, 0, 0, true, 1},
        {"feet further down", 91, 0, 0, false, 0},  {"rising", 90, -256, 0, false, 0},
        {"already falling", 90, 0, 2, true, 2},     {"fallen", 90, 0, 3, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(trig(1, 100, 80, 40, 16, 5, -1, -1));
        IntArray& state = *levelLoad().triggers.fallingPlatformStates;
        state[falling::kPhase] = c.phase;
        hero->triggerIndex = -1;
        // Flag 1 is set by a landing, so it is cleared first; otherwise a landing in an earlier
        // case could pass for one in this case.
        hero->flags = 0;
        hero->vy = c.vy;
        moveHero(110, 110, c.boxBottom);
        LevelTriggerRun(0);
        EXPECT_EQ(hero->triggerIndex, c.lands ? 0 : -1);
        EXPECT_EQ(hero->hasFlag(1), c.lands);
        EXPECT_EQ(state[falling::kPhase], c.phaseAfter);
    }
}

// The goal counts the aframes of animation 2 of feature sprite 12: three here. What it collects are the
// hold action's steps, the counter hero state 48 raises.
TEST_F(TriggerDetectTest, AGoalIsReachedOnceEnoughIsCollectedAndStaysReached) {
    tools::SpriteSource source;
    tools::SpriteModule square;
    square.kind = 2;
    square.width = square.height = 4;
    square.colour = 0xFF00FF00;
    source.modules = {square};
    source.fmodules = {{0, 0, 0, 0}};
    source.frames = {{1, 0, 0, {0, 0, 4, 4}}};
    source.aframes = {{0, 1, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 1, 0, 0, 0}};
    // Each pair is an aframe count and the first aframe. Only animation 2 has three, so a goal
    // that counted another animation would ask for one and be reached too early in the first case.
    source.anims = {{1, 0}, {1, 0}, {3, 0}};
    const Bytes bytes = tools::encodeSprite(source);
    auto* sprite = newObject<ASprite>();
    ASSERT_TRUE(sprite->load(byteArray(bytes), 0, 0xFFFFFF, true));
    world().level.featureSprites = newObjectArray(nullptr, kFeatureSlotCount);
    (*world().level.featureSprites)[12] = sprite;

    ASSERT_TRUE(UpgradeConstantsInit());
    load(trig(1, 100, 80, 40, 40, 20, 19));
    sequenceTable({7, 19});
    struct Case {
        int upgrade, collected;
        int kindAfter;
        std::vector<std::string> calls;
        int health;
    };
    // With three needed, a count of 2 changes nothing and 3 is just enough. The last three cases
    // vary the upgrade value, which decides the random call made and whether health is refilled.
    const Case cases[] = {
        {20, 2, 20, {}, 1},
        {20, 3, -20, {"random 10"}, 1},
        {100, 5, -20, {"random 15"}, 1},
        {300, 3, -20, {"random 15"}, 8},
    };
    for (const Case& c : cases) {
        // Packs both inputs into one number for the failure message: upgrade 20 with 2 collected
        // reads 2002.
        SCOPED_TRACE(c.upgrade * 100 + c.collected);
        (*levelLoad().triggers.triggerTable)[7] = (*levelLoad().triggers.triggerTableCopy)[7] = 20;
        (*levels().upgrades.upgradeValues)[1] = c.upgrade;
        (*levels().upgrades.upgradeValues)[5] = 300;
        levels().play.sequenceActive = 0;
        hero->health = 1;
        hero->flags = 0;
        serviceCalls().clear();
        world().tables.holdActionCount = c.collected;
        LevelTriggerRun(0);
        EXPECT_TRUE(hero->hasFlag(25)) << "inside the goal";
        EXPECT_EQ(word(0, 7), c.kindAfter);
        EXPECT_EQ((*levelLoad().triggers.triggerTableCopy)[7], c.kindAfter) << "kept across restarts";
        EXPECT_EQ(serviceCalls(), c.calls);
        EXPECT_EQ(hero->health, c.health) << "points refilled only at the top upgrade";
        if (c.kindAfter == -20) {
            // Reaching the goal does not subtract the three needed: starting from 3 and from 5,
            // the counter ends at 2 both times, one short of the goal.
            EXPECT_EQ(world().tables.holdActionCount, 2);
            EXPECT_EQ(world().tables.sceneFadeWhite, 1);
            EXPECT_EQ(levels().play.sceneFadeState, 3);
            EXPECT_EQ(sequenceState(1), 0) << "the goal's sequence starts";
        }
    }
}

// Creatures of type 90 wait on screen for their spawner (record word 0 = its entry); a spawner releases
// one per touch while fewer than two released ones are active and it has releases left.
TEST_F(TriggerDetectTest, ASpawnerReleasesAtMostTwoActiveCreatures) {
    load(trig(1, 100, 80, 40, 40, 21, 3));
    ASSERT_TRUE(EntityTableInit());
    entityTable().heroEntity = hero;
    std::vector<cEntity*> waiting;
    for (int i = 0; i < 4; ++i) {
        cEntity* e = entityWithBox(1 + i, 200, 200, 220, 220);
        e->type = 90;
        e->x = e->y = 210 << 8;
        e->requestedState = -1;
        // Word 0 holds the offset of the spawner's entry in the trigger table, at 10 words an
        // entry. The first creature therefore belongs to the second entry and the other three to
        // the spawner at offset 0.
        EntityRecordWordSet(e, 0, i == 0 ? 10 : 0);
        GridInsertEntity(world().grid.entityGrid, e, GridCellAt(world().grid.entityGrid, 210, 210));
        waiting.push_back(e);
    }
    (*levelLoad().triggers.triggerTable)[9] = 2; // releases available, as the spawner set-up leaves it
    // Gives one letter for each creature in the order they were made, r once state 10 has been
    // requested.
    auto released = [&] {
        std::string out;
        for (cEntity* e : waiting)
            out += e->requestedState == 10 ? 'r' : '.';
        return out;
    };
    // The grid lists the last filed first.
    TriggerHeroContact(0);
    EXPECT_EQ(released(), "...r");
    TriggerHeroContact(0);
    EXPECT_EQ(released(), "..rr") << "one that was already asked is passed over";
    EXPECT_EQ(entityStandIn().spawnerReleased, 2);
    // Each release takes one from both words: param goes from 3 to 1 and the releases available
    // from 2 to 0.
    EXPECT_EQ(word(0, 8), 1);
    EXPECT_EQ(word(0, 9), 0);

    // With one active creature there is room for another, so only the empty release count can hold
    // the spawner back. The next step turns this round: one release is available, but two
    // creatures are active.
    entityStandIn().spawnerReleased = 1; // one of them was retired
    TriggerHeroContact(0);
    EXPECT_EQ(released(), "..rr") << "no releases left";
    (*levelLoad().triggers.triggerTable)[9] = 1;
    entityStandIn().spawnerReleased = 2;
    TriggerHeroContact(0);
    EXPECT_EQ(released(), "..rr") << "two released ones are active";
    entityStandIn().spawnerReleased = 1;
    TriggerHeroContact(0);
    EXPECT_EQ(released(), ".rrr") << "the creature of another spawner stays";
}

TEST_F(TriggerDetectTest, ABarrierObjectiveStartsItsSequenceOnce) {
    // Both entries name sequence 19, so only their kind can explain why one starts it and the
    // other does not.
    load(join({trig(1, 100, 80, 40, 40, 4, 19), trig(2, 300, 80, 40, 40, 3, 19)}));
    sequenceTable({7, 19});
    // The argument is a word offset into the trigger table, so 10 is the second entry, of kind 3.
    TriggerObjectiveCheck(10);
    EXPECT_EQ(levels().play.sequenceActive, 0) << "not a barrier";
    EXPECT_EQ(word(1, 7), 3);
    TriggerObjectiveCheck(0);
    EXPECT_EQ(sequenceState(1), 0);
    // A kind word of 0 means the entry is no longer a barrier, so a later check of it cannot start
    // the sequence again.
    EXPECT_EQ(word(0, 7), 0);
}

} // namespace
} // namespace kelvra::test
