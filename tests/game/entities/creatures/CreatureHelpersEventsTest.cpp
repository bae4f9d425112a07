// Level events bound to movers, movers started by triggers and the movers against the play-mode-1 hero.
#include "game/entities/creatures/CreatureHelpers.h"

#include <string>
#include <vector>

#include "classlib/io/ByteArrayOutputStream.h"
#include "classlib/io/PrintStream.h"
#include "classlib/vm/StaticClass.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/script/LevelEvents.h"
#include "game/levels/script/TriggerDetect.h"
#include "game/world/camera/CameraState.h"
#include "runtime/StringPool.h"
#include "runtime/lang/String.h"
#include "runtime/vm/StringLiteralPool.h"
#include "tests/game/entities/core/EntityFixture.h"

namespace kelvra::test {
namespace {

// Sequence ids 31 and 44 at indices 0 and 1; their first tracks end with the start offsets 12 and 40.
constexpr int16_t kIds[] = {31, 44};
// Both offsets fit in one signed byte, so SetUp writes only the low byte of each.
constexpr int32_t kTrackEnds[] = {12, 40};

// Each test gets a small event table with two sequences and a captured game output. A test can
// therefore check the mover's record and the logged line after the same call.
class CreatureEventsTest : public EntityFixture {
  protected:
    void SetUp() override {
        EntityFixture::SetUp();
        LevelEventServicesReset();
        EventTables& ev = levelLoad().events;
        ev.eventIds = newShortArray(2);
        ev.eventTracks = newObjectArray(nullptr, 2);
        // A sequence's index in eventIds is also its index in eventTracks, so the two tables must
        // be filled in step. A mover stores that index, not the id: id 44 becomes 1.
        for (int32_t s = 0; s < 2; ++s) {
            (*ev.eventIds)[s] = kIds[s];
            ObjectArray* tracks = newObjectArray(nullptr, 1);
            // The last two of the four bytes hold the start offset, low byte first. Only byte 2 is
            // set; byte 3 stays 0, so the offset reads back as 12 or 40.
            ByteArray* track = newByteArray(4);
            (*track)[2] = static_cast<int8_t>(kTrackEnds[s]);
            (*tracks)[0] = track;
            (*ev.eventTracks)[s] = tracks;
        }
        // Every slot gets a placeholder first, so a lookup in these ten never meets a null string.
        // The four pieces of the event log line then replace theirs.
        ObjectArray* strings = newObjectArray(nullptr, 10);
        for (int32_t i = 0; i < strings->length(); ++i)
            (*strings)[i] = String::initFromCString("?");
        (*strings)[pool::kEventDebugId] = String::initFromCString("event ");
        (*strings)[pool::kEventDebugValue] = String::initFromCString(" v ");
        (*strings)[pool::kEventDebugMode] = String::initFromCString(" m ");
        (*strings)[pool::kEventDebugOption] = String::initFromCString(" o ");
        setStringPool(strings);
        output = java_io_ByteArrayOutputStream::create();
        getStaticClass().system.out = java_io_PrintStream::create(output);
    }
    // The output stream and the string pool are global, so they are cleared here to keep them from
    // reaching the next test. The base fixture goes down last, as it came up first.
    void TearDown() override {
        getStaticClass().system.out = nullptr;
        setStringPool(nullptr);
        LevelEventServicesReset();
        EntityFixture::TearDown();
    }

    // What the game printed since the last call.
    std::string printed() {
        ByteArray* bytes = output->toByteArray();
        // The length is passed explicitly because the byte array has no terminating zero. The
        // reset has to follow this copy, or the text would be lost.
        std::string s(reinterpret_cast<const char*>(bytes->data()), bytes->length());
        output->reset();
        return s;
    }

    // A mover of `type` with record {sequence, a, track, end, b}.
    cEntity* mover(int32_t slot, int32_t type, int32_t a, int32_t b, int32_t track = -1) {
        cEntity* m = creature(slot, type);
        m->params = newIntArray(8);
        IntArray& r = *m->params;
        // Sequence 5 lies outside the two-entry table and end 77 matches neither 12 nor 40, so a
        // test can tell an untouched record from a bound one.
        r[0] = 5, r[1] = a, r[2] = track, r[3] = 77, r[4] = b;
        return m;
    }
    // The position on the track: -1 is a stopped mover, 0 one that has just been started.
    static int32_t track(const cEntity* m) { return (*m->params)[2]; }

    java_io_ByteArrayOutputStream* output = nullptr;
};

TEST_F(CreatureEventsTest, LevelEvent113BindsTheSequenceInItsArgumentOrder) {
    // Event 113's words: id 44, value 3, mode 2, option 0.
    ByteArray* t = newByteArray(8);
    const int16_t words[] = {44, 3, 2, 0};
    // Words are stored low byte first, so 44 becomes the bytes 0x2C and 0x00.
    for (int32_t i = 0; i < 4; ++i) {
        (*t)[2 * i] = static_cast<int8_t>(words[i] & 0xFF);
        (*t)[2 * i + 1] = static_cast<int8_t>(words[i] >> 8);
    }
    cEntity* m = mover(1, 82, 0, 0, 9);
    m->setFlag(kFlagNotHit);
    // The result is the number of argument bytes used: four words of two bytes each.
    EXPECT_EQ(LevelEventHandle(113, t, 0, 5, 5, m), 8);
    EXPECT_EQ((*m->params)[0], 1);
    EXPECT_EQ(track(m), 0) << "the track starts";
    EXPECT_EQ((*m->params)[3], 40);
    EXPECT_EQ(m->palette, 3);
    EXPECT_EQ(m->eventMode, 2);
    EXPECT_FALSE(m->hasFlag(kFlagNotHit)) << "mode 2 makes types 80-85 hittable";
    EXPECT_EQ(camera().hazardImmune, 0);
    // Only the first 20 characters, the exact length of the expected text, are compared, so
    // whatever ends the line doesn't matter.
    EXPECT_EQ(printed().substr(0, 20), "event 44 v 3 m 2 o 0");
}

// An argument of -1 leaves its field alone. An id found in the table rewrites sequence, track and
// end together; an unknown id such as 99 rewrites none of them, yet its value and mode still
// apply. Mode 1 makes types below 80 hittable and mode 2 types 80 to 85, so 79 and 80 test both
// sides of the border.
TEST_F(CreatureEventsTest, AssignEventChangesOnlyWhatIsNotMinusOne) {
    struct Case {
        const char* what;
        int32_t type, id, value, mode, option;
        int32_t sequence, track, end, palette, eventMode;
        bool hittable;
    };
    // The mover starts with sequence 5, track 9, end 77, palette 6, mode 0 and flag 6 (not hittable).
    const Case cases[] = {
        {"all -1 only logs", 76, -1, -1, -1, -1, 5, 9, 77, 6, 0, false},
        {"the id alone", 76, 31, -1, -1, -1, 0, 0, 12, 6, 0, false},
        {"an id that names no sequence", 76, 99, 2, 1, -1, 5, 9, 77, 2, 1, true},
        {"mode 1 on type 79", 79, -1, -1, 1, -1, 5, 9, 77, 6, 1, true},
        {"mode 1 on type 80", 80, -1, -1, 1, -1, 5, 9, 77, 6, 1, false},
        {"mode 2 on type 79", 79, -1, -1, 2, -1, 5, 9, 77, 6, 2, false},
        {"mode 2 on type 85", 85, -1, -1, 2, -1, 5, 9, 77, 6, 2, true},
        {"mode 3", 85, -1, -1, 3, -1, 5, 9, 77, 6, 3, false},
    };
    for (const Case& c : cases) {
        cEntity* m = mover(1, c.type, 0, 0, 9);
        // Palette, mode and flag are set again for each row, so no row depends on what the one
        // before it left behind.
        m->palette = 6;
        m->eventMode = 0;
        m->setFlag(kFlagNotHit);
        EntityAssignEvent(m, c.id, c.value, c.mode, c.option);
        EXPECT_EQ((*m->params)[0], c.sequence) << c.what;
        EXPECT_EQ(track(m), c.track) << c.what;
        EXPECT_EQ((*m->params)[3], c.end) << c.what;
        EXPECT_EQ(m->palette, c.palette) << c.what;
        EXPECT_EQ(m->eventMode, c.eventMode) << c.what;
        EXPECT_EQ(!m->hasFlag(kFlagNotHit), c.hittable) << c.what;
        // The expected line is built from the arguments, not from the mover's fields: a -1 is
        // logged as -1 even though the field keeps its old value.
        const std::string line = "event " + std::to_string(c.id) + " v " + std::to_string(c.value) + " m " +
                                 std::to_string(c.mode) + " o " + std::to_string(c.option);
        EXPECT_EQ(printed().substr(0, line.size()), line) << c.what;
    }
}

TEST_F(CreatureEventsTest, OptionOneOpensTheExitForTheHero) {
    cEntity* h = makeHero();
    h->timer = 500;
    levels().play.heroBaseAnim = 2;
    cEntity* m = mover(1, 76, 0, 0);
    // Option 2 goes first because option 1 changes the hero and the camera, and nothing in this
    // test would undo that.
    EntityAssignEvent(m, -1, -1, -1, 2);
    EXPECT_EQ(camera().hazardImmune, 0) << "only option 1";
    EntityAssignEvent(m, -1, -1, -1, 1);
    EXPECT_EQ(h->timer, 0);
    // The base animation has to be saved before it is cleared; in the other order the saved value
    // would be 0 instead of 2.
    EXPECT_EQ(levels().play.savedHeroBaseAnim, 2);
    EXPECT_EQ(levels().play.heroBaseAnim, 0);
    EXPECT_TRUE(h->hasFlag(kFlagNotHit));
    EXPECT_EQ(camera().hazardImmune, 1);
}

TEST_F(CreatureEventsTest, TrackResetStopsAtTheTrackStart) {
    cEntity* m = mover(1, 76, 0, 0, 30);
    (*m->params)[0] = 1;
    // Sequence 1 gives back its start offset 40, which also replaces the 77 in the record, while
    // the track drops from 30 to the stopped value -1.
    EXPECT_EQ(MoverTrackReset(m), 40);
    EXPECT_EQ(track(m), -1);
    EXPECT_EQ((*m->params)[3], 40);
    // A mover bound to no sequence.
    (*m->params)[0] = -1;
    (*m->params)[2] = 30;
    // Without a sequence there is no offset to look up, so both the result and the stored end
    // become -1 and the 40 from the first reset doesn't linger.
    EXPECT_EQ(MoverTrackReset(m), -1);
    EXPECT_EQ(track(m), -1);
    EXPECT_EQ((*m->params)[3], -1);
}

// Movers share moverTrainStart. A matching type 75 sets it, the stopped movers called after it
// then start whatever their own values are, and a type 85 that starts clears it again.
TEST_F(CreatureEventsTest, TriggerStartsStoppedMoversAndWholeTrains) {
    struct Row {
        int32_t type, a, b, track; // track at the start of the pass
    };
    struct Case {
        const char* what;
        std::vector<Row> table;
        int32_t a, b;
        std::vector<int32_t> tracks; // after the pass
        int8_t trainAfter;
    };
    // In the first case the leader matches 5 and 9, the 76, 80 and 85 follow with values that
    // don't match, and the last 76 stays at -1 because the 85 closed the train. In the last case
    // the 85 is already at 4, so it closes nothing: the 77 starts too and the train state stays 1.
    const Case cases[] = {
        {"a leader and its train start in one pass; the mover after the train waits",
         {{75, 5, 9, -1}, {76, 0, 0, -1}, {80, 1, 1, -1}, {85, 0, 0, -1}, {76, 0, 0, -1}},
         5,
         9,
         {0, 0, 0, 0, -1},
         0},
        {"a leader also answers the value just below its own",
         {{75, 6, 9, -1}, {77, 0, 0, -1}, {85, 0, 0, -1}},
         5,
         9,
         {0, 0, 0},
         0},
        {"no match starts nothing", {{75, 7, 9, -1}, {76, 5, 10, -1}, {85, 0, 0, -1}}, 5, 9, {-1, -1, -1}, 0},
        {"a mover of the train answers its own values", {{46, 5, 9, -1}, {78, 5, 9, -1}}, 5, 9, {0, 0}, 0},
        {"a running mover ignores a match", {{46, 5, 9, 3}, {76, 5, 9, 7}}, 5, 9, {3, 7}, 0},
        {"a running type 85 keeps the train going",
         {{75, 5, 9, -1}, {76, 0, 0, -1}, {85, 0, 0, 4}, {77, 0, 0, -1}},
         5,
         9,
         {0, 0, 4, 0},
         1},
    };
    for (const Case& c : cases) {
        // A case can end with the train still open, as the running type 85 does, so the state is
        // cleared before each one.
        entityTable().moverTrainStart = 0;
        std::vector<cEntity*> movers;
        for (size_t i = 0; i < c.table.size(); ++i) {
            const Row& r = c.table[i];
            movers.push_back(mover(static_cast<int32_t>(i) + 1, r.type, r.a, r.b, r.track));
        }
        // The calls must go in table order, since the train state passes from one mover to the
        // next.
        for (cEntity* m : movers)
            MoverTriggerStart(m, c.a, c.b);
        for (size_t i = 0; i < movers.size(); ++i)
            EXPECT_EQ(track(movers[i]), c.tracks[i]) << c.what << ", mover " << i;
        EXPECT_EQ(entityTable().moverTrainStart, c.trainAfter) << c.what;
    }
}

TEST_F(CreatureEventsTest, TheTriggerRunnerStartsTheTrain) {
    LevelEventServicesReset();
    ShortArray* triggers = newShortArray(trigger::kWords);
    (*triggers)[trigger::kParam] = 5;
    (*triggers)[trigger::kAux] = 9;
    levelLoad().triggers.triggerTable = triggers;
    // Only the leader carries the trigger's values 5 and 9. The other two hold zeros, so they can
    // start only through the train, which needs the runner to reach the leader first.
    cEntity* leader = mover(1, 75, 5, 9);
    cEntity* follower = mover(2, 76, 0, 0);
    cEntity* last = mover(3, 85, 0, 0);
    TriggerMovingObjectsAct(0);
    EXPECT_EQ(track(leader), 0);
    EXPECT_EQ(track(follower), 0);
    EXPECT_EQ(track(last), 0);
}

class AttackHeroTest : public CreatureEventsTest {
  protected:
    // The type-47 hero's box is on the screen (the view is at 640, 480); a mover's box is on the map.
    void SetUp() override {
        CreatureEventsTest::SetUp();
        hero = creature(0, 47);
        entityTable().heroEntity = hero;
        hero->boxLeft = 100, hero->boxTop = 100, hero->boxRight = 120, hero->boxBottom = 120;
        hero->health = 1;
        giveSprite(hero, 1);
    }
    cEntity* moverAt(int32_t type, int32_t mode, int32_t screenLeft) {
        cEntity* m = mover(1, type, 0, 0, 0);
        m->eventMode = mode;
        m->health = 5;
        // The view offset is added to put the box on the map. Vertically it spans 105 to 115 on
        // the screen, inside the hero's 100 to 120, so screenLeft alone decides contact.
        m->boxLeft = 640 + screenLeft, m->boxTop = 480 + 105;
        m->boxRight = m->boxLeft + 10, m->boxBottom = m->boxTop + 10;
        return m;
    }
    cEntity* hero = nullptr;
};

TEST_F(AttackHeroTest, OnlyArmedMoversInContactHit) {
    struct Case {
        const char* what;
        int32_t type, mode, state, screenLeft, invulnerable;
        bool hits;
    };
    // The hero's right edge is at 120. A mover starting at 120 only shares that edge and misses,
    // while one starting at 119 overlaps and hits.
    const Case cases[] = {
        {"mode 1, type 79", 79, 1, 0, 105, 0, true},
        {"mode 2, type 85", 85, 2, 0, 105, 0, true},
        {"mode 0", 79, 0, 0, 105, 0, false},
        {"mode 3", 79, 3, 0, 105, 0, false},
        {"mode 1, type 80", 80, 1, 0, 105, 0, false},
        {"destroyed", 79, 1, 4, 105, 0, false},
        {"touching edges only", 79, 1, 0, 120, 0, false},
        {"overlapping by a pixel", 79, 1, 0, 119, 0, true},
        {"the hero is invulnerable", 79, 1, 0, 105, 1, false},
    };
    for (const Case& c : cases) {
        hero->health = 1;
        entityTable().invulnerableTime = c.invulnerable;
        cEntity* m = moverAt(c.type, c.mode, c.screenLeft);
        m->state = c.state;
        EntityAttackHero(m);
        // The damage of 9999 isn't clamped at zero, so a hit leaves the hero at -9998. The mover
        // pays one point for it, going from 5 to 4.
        EXPECT_EQ(hero->health, c.hits ? 1 - 9999 : 1) << c.what;
        EXPECT_EQ(m->health, c.hits ? 4 : 5) << c.what;
        EXPECT_EQ(m->state, c.hits ? 2 : c.state) << c.what;
        EXPECT_EQ(m->requestedState, -1) << c.what << ": set, not requested";
    }
}

TEST_F(AttackHeroTest, TheFlashTakesTheMoverAlong) {
    levels().play.screenClearStock = 3;
    hero->player->m_animation = 7;
    cEntity* m = moverAt(79, 1, 105);
    EntityAttackHero(m);
    EXPECT_EQ(hero->health, 1 - 9999);
    // Here the mover loses 9999 as well, ending at -9994, where a plain hit would cost it a single
    // point.
    EXPECT_EQ(m->health, 5 - 9999);
    EXPECT_EQ(levels().play.screenClearStock, 1);
    EXPECT_EQ(m->state, 2);
}

TEST_F(AttackHeroTest, TheHeroRestartsFromItsStatics) {
    // Each field starts with a value the restart must replace, so one that was skipped would show
    // up below.
    hero->state = 5;
    hero->health = -3;
    hero->timer = 70;
    levels().play.actionKeyLatch = 1;
    entityTable().invulnerableTime = 900;
    EntityInitFromStatics(hero);
    Type47Reset(hero);
    const EntityConstants& k = entityConstants();
    EXPECT_EQ(hero->x, k.mode1PlayerStartX);
    EXPECT_EQ(hero->prevX, k.mode1PlayerStartX);
    // Three quarters of the 480-pixel screen height is 360 pixels, stored with 8 fraction bits as
    // 92160. The previous position equals the new one, so the restart doesn't look like a move.
    EXPECT_EQ(hero->y, (480 * 3 / 4) << 8);
    EXPECT_EQ(hero->prevY, hero->y);
    EXPECT_EQ(hero->state, 0);
    EXPECT_EQ(hero->health, 1);
    EXPECT_EQ(hero->startHealth, 1);
    EXPECT_EQ(hero->timer, 0);
    EXPECT_EQ(hero->typeCounter, 3);
    EXPECT_EQ(levels().play.screenClearStock, 3);
    EXPECT_EQ(levels().play.actionKeyLatch, 0);
    EXPECT_EQ(levels().play.heroBaseAnim, 1);
    EXPECT_EQ(entityTable().invulnerableTime, 0);
}

} // namespace
} // namespace kelvra::test
