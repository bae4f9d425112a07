// Level events and objectives: starting and ending sequences (level 1's index-11 rule, the question
// after level 3's intro), the level event codes by their arguments in a track, the scripted event
// actions, the HUD slots closing, and the level end of event 108 against a real saved game.
#include "game/levels/script/LevelEvents.h"

#include "game/ConstantTables.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/GameCanvas.h"
#include "game/levels/LevelsState.h"
#include "game/levels/progress/SaveGame.h"
#include "game/levels/script/DialogueBox.h"
#include "game/world/WorldState.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/platform/Variant.h"
#include "runtime/vm/Allocation.h"
#include "tests/classlib/rms/RecordStoreFixture.h"
#include "tests/game/levels/script/ScriptFixture.h"

namespace kelvra::test {
namespace {

using LevelEventsTest = ScriptFixture;

TEST_F(LevelEventsTest, ObjectiveFlagSetStartsASequenceAndHoldsTheLevel) {
    sequenceTable({7, 19});
    cEntity* creature = entityWithBox(1, 0, 0, 10, 10);
    creature->type = 9;
    creature->requestedState = -1;
    hero->vx = hero->vy = hero->speed = 300;
    ObjectiveFlagSet(1);
    EXPECT_EQ(sequenceState(1), 0);
    EXPECT_EQ(sequenceState(0), -1);
    EXPECT_EQ(levels().play.sequenceActive, 1);
    EXPECT_EQ(sequences().sequenceSkippable, 1);
    EXPECT_EQ(hero->vx | hero->vy | hero->speed, 0);
    EXPECT_EQ(creature->requestedState, 1) << "creatures are held";
    EXPECT_EQ(flow().softkeys.softkeyLeft, 5);
    EXPECT_EQ(flow().softkeys.softkeyRight, -1);

    sequences().unskippableSequences = 1;
    ObjectiveFlagSet(0);
    EXPECT_EQ(sequences().sequenceSkippable, 0);

    // Ids that no sequence carries, and indexes the table does not have, start nothing.
    levels().play.sequenceActive = 0;
    ObjectiveStartById(99);
    ObjectiveFlagSet(-1);
    ObjectiveFlagSet(2);
    EXPECT_EQ(levels().play.sequenceActive, 0);
    EXPECT_EQ(EventIdFind(99), -1);
}

// Index 11 of level 1 starts once per load, whatever its id; the id 11 elsewhere and other levels' index
// 11 start every time.
TEST_F(LevelEventsTest, Level1Sequence11StartsOnlyOnce) {
    sequenceTable({11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12});
    struct Case {
        int level, s;
        std::vector<int> starts; // the sequence's state after each of three starts
    };
    const Case cases[] = {
        {1, 11, {0, -1, -1}},
        {1, 0, {0, 0, 0}},
        {2, 11, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level * 100 + c.s);
        SequencesReset();
        levels().play.currentLevel = c.level;
        std::vector<int> states;
        for (int i = 0; i < 3; ++i) {
            (*levelLoad().events.eventStates)[c.s] = -1;
            ObjectiveFlagSet(c.s);
            states.push_back(sequenceState(c.s));
        }
        EXPECT_EQ(states, c.starts);
    }
}

TEST_F(LevelEventsTest, EndingLevel3sIntroRaisesTheQuestion) {
    sequenceTable({7, 19});
    for (int level : {2, 3}) {
        SCOPED_TRACE(level);
        levels().play.currentLevel = level;
        flow().popup.popupTextId = -1;
        levels().play.transitionStepPending = 0;
        ObjectiveFlagSet(1);
        dialogueBox().textBoxShown = 1;
        sequences().sequenceSkip = 1;
        ObjectiveReached(1);
        EXPECT_EQ(levels().play.sequenceActive, 0);
        EXPECT_EQ(sequences().sequenceSkip, 0);
        EXPECT_EQ(sequences().sequenceSkippable, 1);
        EXPECT_EQ(dialogueBox().textBoxShown, 0);
        EXPECT_EQ(flow().softkeys.softkeyLeft, -1);
        EXPECT_EQ(flow().popup.popupTextId, level == 3 ? 219 : -1);
        EXPECT_EQ(levels().play.transitionStepPending, level == 3 ? 1 : 0);
    }
    // Another sequence of level 3 asks nothing.
    flow().popup.popupTextId = -1;
    ObjectiveReached(0);
    EXPECT_EQ(flow().popup.popupTextId, -1);
}

TEST_F(LevelEventsTest, EventLastByteIsTheLowByteOfTrack0sFirstStep) {
    EventTables& e = levelLoad().events;
    e.eventTracks = newObjectArray(nullptr, 2);
    ObjectArray* tracks = newObjectArray(nullptr, 1);
    (*e.eventTracks)[0] = tracks;
    (*tracks)[0] = byteArray({2, 0, 5, 0, 1, 0, 0x2C, 0x01});
    EXPECT_EQ(EventLastByte(0), 0x2C) << "read unsigned";
    EXPECT_EQ(EventLastByte(1), -1) << "a sequence without tracks";
    EXPECT_EQ(EventLastByte(2), -1);
}

// Each code with its arguments in a track at byte 3; the track's entity is a type-9 creature.
TEST_F(LevelEventsTest, LevelEventCodes) {
    struct Case {
        int code;
        Bytes args;
        bool withEntity;
        std::vector<std::string> calls;
        std::function<void(cEntity*)> check = nullptr;
    };
    const Case cases[] = {
        {101, {5, 0, 0xFE, 0xFF}, true, {"effect 9 5 -2"}},
        {101, {5, 0, 0xFE, 0xFF}, false, {}},
        {102, {1, 2}, true, {}},
        {103, {1, 2, 3, 4}, true, {}},
        {104,
         {2, 10, 1},
         false,
         {},
         [](cEntity*) {
             EXPECT_EQ(dialogueBox().textBoxShown, 1);
             EXPECT_EQ(dialogueBox().textBoxTextId, 322);
             EXPECT_EQ(dialogueBox().textBoxSpeaker, 10);
             EXPECT_EQ(dialogueBox().textBoxSide, 1);
         }},
        {106, {1}, true, {}},
        {107,
         {4},
         false,
         {},
         [](cEntity*) {
             EXPECT_EQ(levels().play.sceneFadeState, 3);
             EXPECT_EQ(levels().play.sceneFadeAlpha, 0);
             EXPECT_EQ(levelLoad().levelStartPending, 1);
         }},
        {107,
         {2},
         false,
         {},
         [](cEntity*) {
             EXPECT_EQ(levels().play.sceneFadeState, 2);
             EXPECT_EQ(levels().play.sceneFadeAlpha, 255);
             EXPECT_EQ(levelLoad().levelStartPending, 0);
         }},
        {109,
         {},
         true,
         {},
         [](cEntity* e) {
             EXPECT_EQ(e->health, 0);
             EXPECT_EQ(e->requestedState, 4);
         }},
        {110,
         {33},
         false,
         {},
         [](cEntity*) {
             EXPECT_EQ(word(0, 7), 4);
             EXPECT_EQ(word(1, 7), 0) << "the barrier with record id 33 is lifted";
         }},
        {111, {3}, false, {"random 3"}},
        {112, {0x2C, 0x01, 60, 0, 0, 1, 7, 0xFF}, false, {"pin+ 300 60 0 1 7"}},
        {113, {25, 0, 1, 0, 0xFF, 0xFF, 2, 0}, true, {"assign 9 25 1 -1 2"}},
        {113, {25, 0, 1, 0, 0xFF, 0xFF, 2, 0}, false, {}},
        {100, {}, true, {}},
        {114, {}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + (c.withEntity ? " with an entity" : ""));
        load(join({trig(1, 100, 80, 40, 40, 4, 0), trig(33, 300, 80, 40, 40, 4, 0)}));
        levels().play.sceneFadeState = levels().play.sceneFadeAlpha = 0;
        levelLoad().levelStartPending = 0;
        cEntity* entity = entityWithBox(1, 0, 0, 10, 10);
        entity->type = 9;
        entity->requestedState = -1;
        entity->health = 5;
        ByteArray* track = byteArray(join({Bytes{0, 0, 0}, c.args, Bytes{0, 0}}));
        cEntity* passed = c.withEntity ? entity : nullptr;

        // Before its key tick an event only passes over its arguments.
        serviceCalls().clear();
        EXPECT_EQ(LevelEventHandle(c.code, track, 3, 4, 5, passed), static_cast<int>(c.args.size()));
        EXPECT_EQ(serviceCalls(), std::vector<std::string>{});
        EXPECT_EQ(entity->health, 5);

        EXPECT_EQ(LevelEventHandle(c.code, track, 3, 5, 5, passed), static_cast<int>(c.args.size()));
        EXPECT_EQ(serviceCalls(), c.calls);
        if (c.check) c.check(entity);
    }
}

// The events and the chunk loader must agree on every code's arguments, or the steps after an event
// would be read from the wrong place.
TEST_F(LevelEventsTest, ArgumentCountsMatchTheChunkLoader) {
    for (int code = 95; code < 120; ++code)
        EXPECT_EQ(LevelEventArgCount(code), code >= 101 ? ChunkOperandLength(code) : 0) << code;
}

TEST_F(LevelEventsTest, ScriptedEventActions) {
    load(join({scriptedEvent(1, 300, 60, 0, 1, 2, -1), scriptedEvent(2, 400, 70, 2, 0, 0, 0),
               scriptedEvent(3, 0, 0, -1, 0, 2, -1), scriptedEvent(4, 0, 0, 5, 1, 1, 1)}));
    struct Case {
        int event;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {0, {"pin+ 300 60 0 1 2"}}, {6, {"slot 6"}}, {12, {"pin- 2"}}, {18, {}}, {24, {}},
    };
    for (const Case& c : cases) {
        serviceCalls().clear();
        ScriptedEventRun(c.event);
        EXPECT_EQ(serviceCalls(), c.calls) << c.event;
    }
    // A world animation to stop comes before a pin to remove.
    serviceCalls().clear();
    EventActionRun(0, 0, 0, -1, 0, 2, 3);
    EXPECT_EQ(serviceCalls(), std::vector<std::string>{});

    levelLoad().triggers.scriptedEventTable = nullptr;
    ScriptedEventRun(0);
    EXPECT_EQ(serviceCalls(), std::vector<std::string>{});
}

// Scripted event -1 (a kind-17 trigger whose record was missing) closes the open HUD slots: each plays
// its closing animation (its shown animation + 1) once.
TEST_F(LevelEventsTest, HudSlotsCloseWithTheirClosingAnimation) {
    load(scriptedEvent(1, 300, 60, 2, 0, 0, 0));
    HudTables& h = levelLoad().hud;
    h.hudSlotPlayers = newObjectArray(nullptr, 5);
    h.hudSlotEntries = newIntArray(5);
    h.hudSlotStates = newIntArray(5);
    h.hudSlotAnims = newIntArray(5);
    for (int i = 0; i < 5; ++i) {
        auto* player = newObject<ZRLibPlayer>();
        player->initDefault();
        (*h.hudSlotPlayers)[i] = player;
        (*h.hudSlotEntries)[i] = i < 2 ? 6 * i : -1;
        (*h.hudSlotStates)[i] = i < 2 ? i : -1;
        (*h.hudSlotAnims)[i] = 4 + 3 * i;
    }
    ScriptedEventRun(-1);
    std::vector<int> states, anims;
    for (int i = 0; i < 5; ++i) {
        states.push_back((*h.hudSlotStates)[i]);
        anims.push_back(static_cast<ZRLibPlayer*>((*h.hudSlotPlayers)[i])->m_animation);
    }
    EXPECT_EQ(states, (std::vector<int>{2, 2, -1, -1, -1}));
    EXPECT_EQ(anims, (std::vector<int>{5, 8, -1, -1, -1}));
    auto* first = static_cast<ZRLibPlayer*>((*h.hudSlotPlayers)[0]);
    EXPECT_EQ(first->m_loops, 0) << "played once";
    EXPECT_EQ(first->m_finished, 0);
}

// Through the HUD itself: a pin added and removed by its label id, a slot opened for its event and then
// sent into its closing animation.
TEST_F(LevelEventsTest, ScriptedEventsDriveTheHud) {
    LevelEventServicesReset();
    load(join({scriptedEvent(1, 300, 60, 0, 1, 2, -1), scriptedEvent(2, 400, 70, 2, 1, 0, 0),
               scriptedEvent(3, 0, 0, -1, 0, 2, -1)}));
    HudPinTableCreate();
    HudTables& h = levelLoad().hud;
    h.hudSlotPlayers = newObjectArray(nullptr, 5);
    for (int i = 0; i < 5; ++i) {
        auto* player = newObject<ZRLibPlayer>();
        player->initDefault();
        (*h.hudSlotPlayers)[i] = player;
    }
    h.hudSlotEntries = newIntArray(5);
    h.hudSlotStates = newIntArray(5);
    h.hudSlotAnims = newIntArray(5);
    for (int i = 0; i < 5; ++i)
        (*h.hudSlotEntries)[i] = (*h.hudSlotStates)[i] = -1;

    ScriptedEventRun(0);
    EXPECT_EQ((std::vector<int>(h.hudPinTable->data(), h.hudPinTable->data() + 5)),
              (std::vector<int>{300, 60, 0, 1, 2}));
    ScriptedEventRun(12);
    EXPECT_EQ((*h.hudPinTable)[0], -1) << "removed by its label id";

    ScriptedEventRun(6);
    EXPECT_EQ((*h.hudSlotEntries)[0], 6);
    EXPECT_EQ((*h.hudSlotStates)[0], 0);
    ScriptedEventRun(-1);
    EXPECT_EQ((*h.hudSlotStates)[0], 2);
    EXPECT_EQ(static_cast<ZRLibPlayer*>((*h.hudSlotPlayers)[0])->m_animation, 1 * 3 + 4 + 1) << "closing";
}

// The whole path through the real interpreter: a kind-3 trigger starts sequence 40, whose type-0 track
// lifts barrier 33 on tick 0 and ends the level on tick 2; then the sequence ends and releases the level.
TEST_F(LevelEventsTest, ASequenceStartedByATriggerLiftsABarrierAndEndsTheLevel) {
    load(join({trig(1, 100, 80, 40, 40, 3, 40), trig(33, 300, 80, 40, 40, 4, 0)}));
    const Bytes track = join({record({{0, 1}, {0, 1}, {2}}), record({{0}, {1, 1}, {110, 1}, {33, 1}}),
                              record({{2}, {1, 1}, {108, 1}, {0, 1}})});
    LevelChunkLoader(byteArray(join({Bytes{1}, record({{40}, {1, 1}, {0}}), track})));
    ASSERT_EQ(pendingException(), nullptr);
    ObjectiveAnimPlayersSetup();
    moveHero(110, 110, 100);
    TriggersFindTouched();
    EXPECT_EQ(word(0, 7), 0) << "the sequence trigger is used up";
    ASSERT_EQ(levels().play.sequenceActive, 1);

    std::vector<std::string> frames;
    for (int frame = 0; frame < 4; ++frame) {
        CutsceneStep();
        frames.push_back(std::to_string(word(1, 7)) + " " + std::to_string(flow().machine.pendingState) +
                         " " + std::to_string(levels().play.sequenceActive));
    }
    EXPECT_EQ(frames, (std::vector<std::string>{"0 -1 1", "0 -1 1", "0 23 0", "0 23 0"}));
    EXPECT_EQ(sequenceState(0), -1) << "idle again";
}

// Event 108 over a real saved game: the level list's lock bits, the state requested, and what a reload
// of the saved game (the first step of every level load) finds.
class LevelEndTest : public RecordStoreFixture {
  protected:
    void afterSetUp() override {
        RecordStoreFixture::afterSetUp();
        installConstantTables();
        installGameLevels();
        freshStart();
        game = newObject<cGame>();
        FlowStaticsReset();
        flow().canvas.gameInstance = game;
        SaveGameLoad(game); // the first start writes the record: level 1 open
    }
    void TearDown() override {
        game = nullptr;
        flow().canvas.gameInstance = nullptr;
        FlowStaticsReset();
        ConstantTablesReset();
        LevelsStaticsReset();
        WorldStaticsReset();
        RecordStoreFixture::TearDown();
    }
    static void freshStart() {
        LevelsStaticsReset();
        ASSERT_TRUE(cGameConstantTablesInit());
    }
    // Locked entries of the level list as 'o' (open) and 'x' (locked).
    static std::string locks() {
        std::string out;
        const IntArray* list = constantTables().levelList;
        for (int32_t i = 0; i < list->length(); ++i)
            out += ((*list)[i] & kEntryHidden) ? 'x' : 'o';
        return out;
    }
    static void unlockUpTo(int32_t level) {
        for (int32_t i = 0; i <= level; ++i)
            (*constantTables().levelList)[i] &= ~kEntryHidden;
    }
    // What the next start finds.
    std::string locksAfterReload() {
        freshStart();
        SaveGameLoad(game);
        return locks();
    }

    cGame* game = nullptr;
};

TEST_P(LevelEndTest, Mode0GoesToTheResults) {
    levels().play.currentLevel = 1;
    LevelEventEnd(0);
    EXPECT_EQ(flow().machine.pendingState, 23);
    EXPECT_EQ(levels().play.currentLevel, 1);
    EXPECT_EQ(locks(), "oxxxxxxx");
}

TEST_P(LevelEndTest, Mode1SavesAndReleasesToTheMenu) {
    levels().play.currentLevel = 1;
    LevelEventEnd(1);
    EXPECT_EQ(locks(), "ooxxxxxx");
    EXPECT_EQ((*constantTables().menuUnlockList)[0] & kEntryHidden, 0) << "progress exists";
    EXPECT_EQ(levels().play.currentLevel, 2);
    EXPECT_EQ(flow().machine.pendingState, 4);
    EXPECT_EQ(flow().transition.nextLoadKind, 4);
    EXPECT_EQ(flow().transition.stateAfterLoad, 6);
    EXPECT_EQ(flow().layout.menuReturnPage, 1);
    EXPECT_EQ(flow().layout.menuReturnToScreen7, 0);
    EXPECT_EQ(locksAfterReload(), "ooxxxxxx");
}

// Straight into the next level: the reload's first step reads the saved game back, so the unlock must be
// saved before it. Into a play-mode-0 level kelvra_vga restarts (kind 7, then play); kelvra_qvga, which
// has no kind 7, releases towards the loading state, which then loads the level.
TEST_P(LevelEndTest, Mode2SavesSoTheReloadKeepsTheUnlock) {
    struct Case {
        int level;
        int stateAfter, kind, playMode;
    };
    const bool qvga = currentVariant().id == ProgramId::qvga;
    for (const Case& c : {qvga ? Case{1, 4, 4, 0} : Case{1, 19, 7, 0}, Case{2, 21, 5, 1}}) {
        SCOPED_TRACE(c.level);
        unlockUpTo(c.level);
        levels().play.currentLevel = c.level;
        LevelEventEnd(2);
        EXPECT_EQ(levels().play.currentLevel, c.level + 1);
        EXPECT_EQ(flow().machine.pendingState, 4);
        EXPECT_EQ(flow().transition.nextLoadKind, c.kind);
        EXPECT_EQ(flow().transition.stateAfterLoad, c.stateAfter);
        EXPECT_EQ(world().map.playMode, c.playMode);
        const std::string open = locks();
        EXPECT_EQ(open[c.level], 'o');
        EXPECT_EQ(locksAfterReload(), open);
    }
}

TEST_P(LevelEndTest, TheLastLevelReturnsToTheMenuAndSaves) {
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        unlockUpTo(6);
        levels().play.currentLevel = 7;
        LevelEventEnd(mode);
        EXPECT_EQ(levels().play.currentLevel, 7);
        EXPECT_EQ(flow().transition.stateAfterLoad, 6);
        EXPECT_EQ(flow().transition.nextLoadKind, 4);
        EXPECT_EQ(flow().layout.menuReturnToScreen7, 1);
        EXPECT_EQ(locks(), "oooooooo");
        EXPECT_EQ(locksAfterReload(), "oooooooo");
    }
}

KELVRA_BOTH_VARIANTS(LevelEndTest);

} // namespace
} // namespace kelvra::test
