// The movers' records, their resets and the screen clear.
#include <string>
#include <vector>

#include "classlib/vm/StaticClass.h"
#include "tests/game/entities/movers/MoverFixture.h"

namespace kelvra::test {
namespace {

// Checks how the level's byte records become the words a mover runs on, how the resets undo what
// play did to them, and which movers the screen clear harms. Each record goes as a byte array
// through its type's init, and the words and entity fields are read back. The sequences have to be
// installed before a record is read, because a record names its sequence by id while word 0 keeps
// the index in that table. The train's reset looks up sequence 31 there again, so one test swaps
// the table to take that sequence away.
class MoverRecordsTest : public MoverFixture {
  protected:
    void SetUp() override {
        MoverFixture::SetUp();
        // Sequence ids 31 and 44 at indices 0 and 1; their first keys at byte 6.
        installSequences({31, 44}, {{trackBytes(2, {{5, {}}})}, {trackBytes(2, {{5, {}}})}});
    }
    // Values above 127 wrap in the signed array: 253 is stored as -3 and 200 as -56, so a reader
    // that wants 200 has to widen the byte without its sign.
    static ByteArray* bytes(std::vector<int32_t> b) {
        ByteArray* a = newByteArray(int32_t(b.size()));
        for (size_t i = 0; i < b.size(); ++i)
            (*a)[int32_t(i)] = int8_t(b[i]);
        return a;
    }
};

TEST_F(MoverRecordsTest, RecordsReadTheirBytes) {
    // Type 46: value A 300, value B -2, sequence 44, origin (200, -3), sprite 2, drop 1, health 15,
    // palette 2.
    cEntity* a = creature(1, 46);
    // Words come low byte first: 44, 1 is 44 + 256 = 300 and 254, 255 is -2. The answer equals the
    // record's 17 bytes.
    EXPECT_EQ(Type46RecordInit(a, bytes({46, 1, 0, 44, 1, 254, 255, 0, 0, 44, 200, 253, 0, 2, 1, 15, 2}), 0),
              17);
    // Word 0 is 1 because id 44 sits at index 1, and word 2 is -1 because the mover starts idle.
    // The record's health 15 goes to word 8, apart from the entity's own health.
    const std::vector<int32_t> want46 = {1, -1, -1, kFirstKey, -1, 200, -3, 1, 15, 2, 300, -2};
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(word(a, i), want46[i]) << "type 46 word " << i;
    EXPECT_EQ(a->palette, 2);
    EXPECT_EQ(a->timer, -1);
    EXPECT_EQ(a->health, 10) << "ten times the difficulty's factor";
    EXPECT_EQ(a->sprite, sprite);

    // The same origin byte in a type-75 record reads -56; an unknown sequence id gives index -1 and no
    // track start.
    cEntity* b = creature(2, 75);
    EXPECT_EQ(Type75to85RecordInit(b, bytes({75, 2, 0, 0, 0, 0, 0, 9, 0, 99, 200, 4, 0, 3}), 0), 14);
    const std::vector<int32_t> want75 = {-1, -1, -1, -1, 9, -56, 4, 3, 0, 0, 0, 0};
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(word(b, i), want75[i]) << "type 75 word " << i;
    EXPECT_EQ(b->health, 100);

    // Type 48: origin (-20, 600), sequence 31, sprite 1, byte 10 = 7, health 40; it starts its script.
    cEntity* c = creature(3, 48);
    // The pair 236, 255 is -20 and 88, 2 is 88 + 512 = 600. Word 1, the clock, is 0 at once, where
    // type 46 waits at -1.
    EXPECT_EQ(Type48RecordInit(c, bytes({48, 3, 0, 236, 255, 88, 2, 31, 0, 1, 7, 40}), 0), 12);
    const std::vector<int32_t> want48 = {0, 0, kFirstKey, -20, 600, 7, 40};
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(word(c, i), want48[i]) << "type 48 word " << i;
    EXPECT_EQ(c->health, 40);

    // Type 57 at map (100, 50): animation 2, destruction animation 4, health 20.
    cEntity* d = creature(4, 57);
    EXPECT_EQ(Type57RecordInit(d, bytes({57, 4, 0, 100, 0, 50, 0, 2, 0, 1, 4, 20}), 0), 12);
    EXPECT_EQ(d->x, 100 * 256);
    EXPECT_EQ(d->y, 50 * 256);
    EXPECT_EQ(d->player->m_animation, 2);
    EXPECT_EQ(d->health, 20);
    EXPECT_EQ(word(d, 1), 4);
}

TEST_F(MoverRecordsTest, ResetsPutMoversBackToTheirStart) {
    cEntity* train = creature(1, 80);
    Type75to85RecordInit(train, bytes({80, 1, 0, 0, 0, 0, 0, 0, 0, 44, 10, 10, 0, -1}), 0);
    train->eventMode = 2;
    train->health = 3;
    train->state = 4;
    MoverReset(train);
    EXPECT_EQ(word(train, 0), 0) << "sequence 31, whatever the record said";
    EXPECT_EQ(word(train, 2), -1);
    EXPECT_EQ(word(train, 3), kFirstKey);
    EXPECT_EQ(train->x, -640 * 256);
    EXPECT_EQ(train->y, -480 * 256);
    EXPECT_EQ(train->eventMode, 0);
    EXPECT_EQ(train->health, 100);
    EXPECT_EQ(train->state, 0);
    EXPECT_EQ(train->requestedState, -1);

    // Without sequence 31 the train runs nothing: index -1, cursor -1.
    installSequences({44}, {{trackBytes(2, {{5, {}}})}});
    MoverReset(train);
    EXPECT_EQ(word(train, 0), -1);
    EXPECT_EQ(word(train, 3), -1);

    cEntity* a = creature(2, 46);
    Type46RecordInit(a, bytes({46, 1, 0, 0, 0, 0, 0, 0, 0, 44, 0, 0, 0, 0, -1, 15, 0}), 0);
    // Health 15 can only come back from the record's word, since the init gave the entity a
    // different value.
    a->health = 0;
    MovingEntitiesReset();
    EXPECT_EQ(a->health, 15) << "word 8";
    EXPECT_EQ(a->startHealth, 15);
}

TEST_F(MoverRecordsTest, TheScreenClearHarmsOnlyMoversOnScreen) {
    struct Case {
        int32_t screenX;
        bool harmed;
    };
    const int32_t w = getStaticClass().screen.viewWidth;
    // Both ends of the range are tested from each side: 1 and the view width itself still count as
    // on screen, 0 and the width plus one do not.
    const Case cases[] = {{0, false}, {1, true}, {w, true}, {w + 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("screen x " + std::to_string(c.screenX));
        cEntity* a = mover(1, 46);
        // Type 46 is placed by its record's origin in whole pixels, the crate by its entity
        // position in 256ths, so the same screen x is written in two ways.
        word(a, 5, c.screenX);
        word(a, 6, 100);
        cEntity* crate = mover(2, 57, 3);
        crate->x = c.screenX * 256;
        crate->y = 100 * 256;
        word(crate, 1, 4);
        cEntity* other = mover(3, 26);
        other->x = 100 * 256;
        other->y = 100 * 256;
        for (cEntity* e : {a, crate, other})
            e->setFlag(kFlagFrozen);
        OnScreenMoversDestroy();
        EXPECT_EQ(a->health, c.harmed ? 100 - 9999 : 100);
        EXPECT_EQ(crate->state, c.harmed ? 4 : 0);
        EXPECT_EQ(crate->player->m_animation, c.harmed ? 4 : 0) << "the destruction animation";
        EXPECT_EQ(other->health, 100) << "other types are not harmed";
        for (cEntity* e : {a, crate, other})
            EXPECT_FALSE(e->hasFlag(kFlagFrozen));
    }
    // A mover already destroyed is left alone.
    cEntity* dead = mover(1, 46);
    word(dead, 5, 100);
    word(dead, 6, 100);
    dead->state = 4;
    OnScreenMoversDestroy();
    EXPECT_EQ(dead->health, 100);
}

} // namespace
} // namespace kelvra::test
