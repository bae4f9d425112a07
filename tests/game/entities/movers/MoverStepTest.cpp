// The sequence step of the movers: glides, keyframes, events and the end of a sequence; tracks that run
// past their end.
#include <string>
#include <vector>

#include "tests/game/entities/movers/MoverFixture.h"

namespace kelvra::test {
namespace {

// Drives MoverStep by hand over short sequences and checks the position, animation, events and
// cursor that each step leaves. The caller owns the cursor: a step takes a byte offset into the
// tracks and answers the offset for the next step, which the tests feed back in. The clock word in
// the mover's record tells whether the sequence still runs, and -1 there means idle. Event
// commands leave through a level service, replaced here by a handler that writes to this log. The
// log is a function static that outlives a test, so the set-up has to empty it.
std::vector<std::string>& events() {
    static std::vector<std::string> log;
    return log;
}

class MoverStepTest : public MoverFixture {
  protected:
    void SetUp() override {
        MoverFixture::SetUp();
        events().clear();
        // Installed after the base set-up, which resets the level services and would drop the
        // handler.
        levelEventServices().entityAssignEvent = [](cEntity*, int32_t id, int32_t value, int32_t mode,
                                                    int32_t option) {
            events().push_back("113 " + std::to_string(id) + " " + std::to_string(value) + " " +
                               std::to_string(mode) + " " + std::to_string(option));
        };
        m = mover(1, kMoverType46);
    }
    cEntity* m = nullptr;
};

TEST_F(MoverStepTest, GlidesLandsOnItsKeysAndEndsIdle) {
    // Key 4 to (40, 80); key 6 with two moves (the second counts) and animation 3; key 8 an event.
    const std::vector<Key> keys = {{4, moveTo(40, 80)},
                                   {6, join({moveTo(50, 80), moveTo(60, 100), animation(3)})},
                                   {8, event113(-1, 2, -1, 0)}};
    // Each step covers the way left divided by the ticks left, the current one included. At tick 0
    // that is 40 / 5 = 8 and 80 / 5 = 16; at tick 5, with key 6 ahead, 20 / 2 = 10 both ways.
    // Aiming at the first of that key's two moves would give x 45 instead of 50.
    installSequences({31}, {{trackBytes(2, keys)}});
    word(m, 0, 0);
    word(m, 2, 0);
    struct Tick {
        int32_t x, y, anim, events;
        bool next; // the cursor has moved to the next key
    };
    const Tick expected[] = {{8, 16, 0, 0, false},  {16, 32, 0, 0, false},  {24, 48, 0, 0, false},
                             {32, 64, 0, 0, false}, {40, 80, 0, 0, true},   {50, 90, 0, 0, false},
                             {60, 100, 3, 0, true}, {60, 100, 3, 0, false}, {60, 100, 3, 1, true}};
    int32_t cursor = kFirstKey;
    for (int32_t now = 0; now < 9; ++now) {
        SCOPED_TRACE("tick " + std::to_string(now));
        const int32_t next = MoverStep(0, now, m, cursor);
        const Tick& t = expected[now];
        EXPECT_EQ(m->x, t.x * 256);
        EXPECT_EQ(m->y, t.y * 256);
        EXPECT_EQ(m->prevX, m->x) << "no velocity is left behind";
        EXPECT_EQ(m->player->m_animation, t.anim);
        EXPECT_EQ(int32_t(events().size()), t.events);
        // The last tick is left out because the cursor then goes back to the start instead of on
        // to a further key; the checks after the loop cover it.
        if (now < 8) {
            EXPECT_EQ(next != cursor, t.next);
        }
        cursor = next;
    }
    EXPECT_EQ(events(), std::vector<std::string>{"113 -1 2 -1 0"}) << "the event fires once, at its tick";
    EXPECT_EQ(word(m, 2), -1) << "the end leaves the mover idle";
    EXPECT_EQ(cursor, kFirstKey) << "with its cursor back at the first key";
    EXPECT_EQ(word(m, 3), kFirstKey);
}

TEST_F(MoverStepTest, APassedKeyIsConsumedWithoutMoveOrEvent) {
    // The second key's target is where the mover already stands, so a change of position could
    // only come from the passed key.
    installSequences({31}, {{trackBytes(2, {{4, join({moveTo(40, 80), animation(5), event113(1, 1, 1, 1)})},
                                            {9, moveTo(0, 0)}})}});
    const int32_t next = MoverStep(0, 6, m, kFirstKey);
    EXPECT_GT(next, kFirstKey);
    EXPECT_EQ(m->x, 0);
    EXPECT_EQ(m->y, 0);
    EXPECT_EQ(m->player->m_animation, 5) << "its animation command still runs";
    EXPECT_TRUE(events().empty());
}

TEST_F(MoverStepTest, OneCursorForEveryTrackAndAnUnboundTrackActsOnNothing) {
    // Track 0 is bound to no entity; track 1 ends one key early.
    installSequences({31}, {{trackBytes(0, {{0, moveTo(10, 10)}, {2, moveTo(20, 20)}}),
                             trackBytes(2, {{0, moveTo(5, 5)}})}});
    // Each key here is 3 header bytes and a 5-byte move, so the cursor goes from 6 to 14. That is
    // the second key of track 0 but the end of track 1: one offset serves both tracks, whatever
    // their lengths.
    EXPECT_EQ(MoverStep(0, 0, m, kFirstKey), kFirstKey + 8) << "the last track's cursor";
    EXPECT_EQ(m->x, 5 * 256);
    EXPECT_EQ(word(m, 2), 0) << "track 0 still runs";
    EXPECT_EQ(MoverStep(0, 1, m, kFirstKey + 8), kFirstKey + 8) << "track 1 has run out and is skipped";
    EXPECT_EQ(m->x, 5 * 256);
}

TEST_F(MoverStepTest, ATurretsEndOnlyStopsItsClock) {
    cEntity* t = mover(2, kTurretType, 7);
    word(t, 1, 3);
    word(t, 2, 77);
    installSequences({31}, {{trackBytes(2, {{0, {}}})}});
    // The empty key is 3 bytes long, so the answer is the offset just past it. A type-46 mover
    // would get the first key's offset back at this point.
    EXPECT_EQ(MoverStep(0, 0, t, kFirstKey), kFirstKey + 3);
    EXPECT_EQ(word(t, 1), -1);
    EXPECT_EQ(word(t, 2), 77) << "the turret's cursor word is the caller's";
}

TEST_F(MoverStepTest, TracksRunningPastTheirEndStopCleanly) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Cutting 7 of the key's 8 bytes leaves one byte of its header; cutting 2 leaves the move
    // without its y. The two offset bytes still follow the cut and must not be read as commands or
    // arguments.
    const Case cases[] = {
        {"a keyframe header cut short", trackBytes(2, {{0, moveTo(40, 80)}}, 7)},
        {"a move's arguments cut short", trackBytes(2, {{0, moveTo(40, 80)}}, 2)},
        {"a count beyond the commands", trackBytes(2, {{0, moveTo(40, 80), 3}})},
        {"an event longer than the track", trackBytes(2, {{0, {113, 1, 0, 2, 0}, 1}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that the 1 expected below comes from this track and not from
        // the one before.
        moverStatics().badTrackReported = 0;
        m->x = m->y = 0;
        word(m, 2, 0);
        installSequences({31}, {{c.bytes}});
        EXPECT_EQ(MoverStep(0, 0, m, kFirstKey), kFirstKey) << "every track ran out: back to the start";
        EXPECT_EQ(word(m, 2), -1);
        EXPECT_EQ(m->x, 0) << "no move from a broken keyframe";
        EXPECT_TRUE(events().empty());
        EXPECT_EQ(moverStatics().badTrackReported, 1);
    }
    // A negative count runs no command; the keyframe is consumed.
    installSequences({31}, {{trackBytes(2, {{0, moveTo(40, 80), -1}, {5, moveTo(9, 9)}})}});
    // Only the 3 header bytes are passed, 6 + 3 = 9, although the move's 5 bytes follow them.
    EXPECT_EQ(MoverStep(0, 0, m, kFirstKey), kFirstKey + 3);
    EXPECT_EQ(m->x, 0);
}

TEST_F(MoverStepTest, ScriptsOutsideTheTableAndNegativeTimesStepNothing) {
    installSequences({31}, {{trackBytes(2, {{0, moveTo(40, 80)}})}});
    word(m, 2, 0);
    // With one sequence installed only index 0 is valid. The cursor 17 is no key's offset, so
    // getting it back shows that it was passed through untouched.
    EXPECT_EQ(MoverStep(-1, 0, m, 17), 17);
    EXPECT_EQ(MoverStep(1, 0, m, 17), 17);
    EXPECT_EQ(MoverStep(0, -1, m, 17), 0) << "a negative time answers 0";
    EXPECT_EQ(m->x, 0);
    EXPECT_EQ(word(m, 2), 0);
}

} // namespace
} // namespace kelvra::test
