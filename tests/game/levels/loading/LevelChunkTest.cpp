// The level chunk: tracks split out with their header lengths as trailing bytes, the operand lengths of
// the command codes, and the empty event tables.
#include "game/levels/script/LevelEvents.h"
#include "tests/game/levels/loading/LevelLoadFixture.h"

namespace kelvra::test {
namespace {

class LevelChunkTest : public LevelLoadFixture {};

Bytes bytesOfTrack(ObjectArray* tracks, int j) {
    return bytesOf((*tracks)[j]);
}

TEST_F(LevelChunkTest, OperandLengthsByCode) {
    const std::map<int, std::vector<int>> lengths{
        {4, {11, 12, 21, 23, 24, 31, 41, 43, 44, 34, 101, 103, 105, 38}},
        {1, {22, 32, 42, 106, 107, 108, 110, 111}},
        {6, {35, 39}},
        {8, {36, 112, 113}},
        {2, {37, 102}},
        {3, {104}},
        {0, {109, 0, 10, 13, 33, 40, 45, 100, 114, 127, -1}},
    };
    for (const auto& [length, codes] : lengths)
        for (int code : codes)
            EXPECT_EQ(ChunkOperandLength(code), length) << "code " << code;
}

TEST_F(LevelChunkTest, TracksKeepTheirBytesAndEndWithTheirHeaderLength) {
    // Sequence 7: a type-1 track with one step of commands 11 (4 operands), 109 (none) and 36 (8), then a
    // type-2 track with two steps (39 with 6 operands; no commands). Sequence -300: one type-3 track with
    // no steps.
    const Bytes track1 = join({record({{1, 1}, {0, 1}, {1}}), record({{9}, {3, 1}}),
                               record({{11, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}), record({{109, 1}}),
                               record({{36, 1}}), Bytes(8, 0xAB)});
    const Bytes track2 = join({record({{2, 1}, {0, 1}, {0x55}, {2}}), record({{0}, {1, 1}, {39, 1}}),
                               Bytes(6, 7), record({{0}, {0, 1}})});
    const Bytes track3 = record({{3, 1}, {0, 1}, {0}, {0}});
    const Bytes chunk = join({record({{2, 1}}), record({{7}, {2, 1}, {0}}), track1, track2,
                              record({{-300}, {1, 1}, {0}}), track3});
    ByteArray* array = byteArray(chunk);
    LevelChunkLoader(array);
    ASSERT_EQ(pendingException(), nullptr);
    EventTables& e = levelLoad().events;
    ASSERT_EQ(e.eventIds->length(), 2);
    EXPECT_EQ(at(e.eventIds, 0), 7);
    EXPECT_EQ(at(e.eventIds, 1), -300);
    auto* tracks0 = static_cast<ObjectArray*>((*e.eventTracks)[0]);
    auto* tracks1 = static_cast<ObjectArray*>((*e.eventTracks)[1]);
    ASSERT_EQ(tracks0->length(), 2);
    ASSERT_EQ(tracks1->length(), 1);
    EXPECT_EQ(bytesOfTrack(tracks0, 0), join({track1, Bytes{4, 0}}));
    EXPECT_EQ(bytesOfTrack(tracks0, 1), join({track2, Bytes{6, 0}}));
    EXPECT_EQ(bytesOfTrack(tracks1, 0), join({track3, Bytes{6, 0}}));
    auto* positions0 = static_cast<IntArray*>((*e.eventTrackPositions)[0]);
    EXPECT_EQ(at(positions0, 0), 4);
    EXPECT_EQ(at(positions0, 1), 6);
    EXPECT_EQ(EventIdFind(-300), 1);
    EXPECT_EQ(EventIdFind(8), -1);
    EXPECT_EQ(EventLastByte(0), 4);
    ASSERT_EQ(e.eventStates->length(), 2);
    EXPECT_EQ(e.eventPlayers->length(), 10);
    EXPECT_EQ(e.eventPlayerIds->length(), 10);
    EXPECT_EQ(e.eventPlayerFlags->length(), 10);
    EXPECT_EQ(e.eventValuePairs->length(), 20);
}

TEST_F(LevelChunkTest, AChunkOfOnlyAZeroGivesEmptyTables) {
    LevelChunkLoader(byteArray({0}));
    EventTables& e = levelLoad().events;
    ASSERT_NE(e.eventTracks, nullptr);
    EXPECT_EQ(e.eventTracks->length(), 0);
    EXPECT_EQ(e.eventIds->length(), 0);
    EXPECT_EQ(e.eventStates->length(), 0);
    EXPECT_EQ(e.eventPlayers->length(), 10);
}

TEST_F(LevelChunkTest, CountsThatRunPastTheChunkLeaveAnExceptionAndReadNothingOutside) {
    // One sequence, one track claiming 3 steps, but the chunk ends inside the first.
    LevelChunkLoader(
        byteArray(join({record({{1, 1}, {5}, {1, 1}, {0}}), record({{1, 1}, {0, 1}, {3}, {0}})})));
    EXPECT_NE(pendingException(), nullptr);
    clearPendingException();
    EXPECT_EQ(levelLoad().events.eventStates, nullptr) << "the tables are left unfinished";
}

} // namespace
} // namespace kelvra::test
