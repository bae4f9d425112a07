// The level chunk: one byte array per command track of every scripted sequence, with the header length
// of each track, and the empty event tables the sequence runner fills while playing.
#include "game/levels/loading/LevelBytes.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/loading/LevelLoaders.h"
#include "game/levels/script/Sequences.h"
#include "runtime/lang/System.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {

namespace {

constexpr int32_t kEventPlayerCount = 10;
constexpr int32_t kEventValuePairInts = 20;

} // namespace

// Counts the bytes after the code byte, which the caller adds itself. A code not listed has no
// operands and takes one byte in the chunk.
int32_t ChunkOperandLength(int32_t code) {
    switch (code) {
    case 11:
    case 12:
    case 21:
    case 23:
    case 24:
    case 31:
    case 41:
    case 43:
    case 44:
    case 101:
    case 103:
    case 105:
        return 4;
    case 22:
    case 32:
    case 42:
    case 106:
    case 107:
    case 108:
    case 110:
    case 111:
        return 1;
    case 34:
    case 35:
    case 36:
        // Codes 34, 35 and 36 take 4, 6 and 8 bytes; 37, 38 and 39 below take 2, 4 and 6.
        return 4 + 2 * (code - 34);
    case 37:
    case 38:
    case 39:
        return 2 + 2 * (code - 37);
    case 102:
        return 2;
    case 104:
        return 3;
    case 112:
    case 113:
        return 8;
    default:
        return 0;
    }
}

// Walks the chunk once, sequence by sequence, track by track. The format stores no track length,
// so steps and commands are measured to find where a track ends, and the bytes passed over are
// then copied into an array of their own.
void LevelChunkLoader(ByteArray* chunk) {
    EventTables& e = levelLoad().events;
    e.cutsceneFlag = 0;
    const int32_t n = s8At(chunk, 0);
    // The count is a signed byte; a negative one is taken as no sequences.
    const int32_t count = n > 0 ? n : 0;
    e.eventTracks = newObjectArray(nullptr, count);
    e.eventIds = newShortArray(count);
    e.eventTrackPositions = newObjectArray(nullptr, count);
    e.eventPlayers = newObjectArray(nullptr, kEventPlayerCount);
    e.eventPlayerIds = newIntArray(kEventPlayerCount);
    e.eventPlayerFlags = newIntArray(kEventPlayerCount);
    e.eventValuePairs = newIntArray(kEventValuePairInts);
    if (!e.eventTracks || !e.eventIds || !e.eventTrackPositions || !e.eventPlayers || !e.eventPlayerIds ||
        !e.eventPlayerFlags || !e.eventValuePairs)
        return;
    int32_t p = 1;
    // Reads past the end give 0 and leave an exception pending, so the loops test for it to stop
    // early in a damaged chunk.
    for (int32_t i = 0; i < count && !exceptionPending(0); ++i) {
        (*e.eventIds)[i] = static_cast<int16_t>(le16At(chunk, p));
        const int32_t r = s8At(chunk, p + 2), tracks = r > 0 ? r : 0;
        // A sequence header is 5 bytes: id in two, track count in one, and two that are not used
        // here.
        p += 5;
        ObjectArray* trackArrays = newObjectArray(nullptr, tracks);
        IntArray* positions = newIntArray(tracks);
        if (!trackArrays || !positions) return;
        (*levelLoad().events.eventTracks)[i] = trackArrays;
        (*levelLoad().events.eventTrackPositions)[i] = positions;
        for (int32_t j = 0; j < tracks && !exceptionPending(0); ++j) {
            const int32_t start = p, type = s8At(chunk, p);
            // Tracks of type 2 or 3 carry two more bytes before the step count, which makes their
            // header 6 bytes long instead of 4.
            const int32_t q = p + 2 + (type == 2 || type == 3 ? 2 : 0);
            const int32_t steps = le16At(chunk, q);
            p = q + 2;
            const int32_t header = p - start;
            for (int32_t s = 0; s < steps && !exceptionPending(0); ++s) {
                // A step is 3 bytes, the last of them its command count, followed by the commands.
                // With commands 11 and 22 it takes 3 + 5 + 2 = 10 bytes.
                const int32_t commands = s8At(chunk, p + 2);
                p += 3;
                for (int32_t k = 0; k < commands && !exceptionPending(0); ++k)
                    p += 1 + ChunkOperandLength(s8At(chunk, p));
            }
            // A chunk whose counts run past its end leaves the exception pending for the load step.
            if (exceptionPending(0)) return;
            const int32_t length = p - start;
            // Two extra bytes at the end keep the header length: a 4-byte header and one 10-byte
            // step give an array of 16, with the 4 in bytes 14 and 15.
            ByteArray* track = newByteArray(length + 2);
            if (!track) return;
            java_lang_System::arraycopy(chunk, start, track, 0, length);
            if (exceptionPending(0)) {
                DebugPrintf("%s\n", "the level chunk's track copy failed");
                dropPendingException();
            }
            zrpack::putShortLE(track, length, header);
            (*trackArrays)[j] = track;
            (*positions)[j] = header;
        }
    }
    // The states and the animation players are set up only after the whole chunk has been read.
    if (exceptionPending(0)) return;
    e.eventStates = newShortArray(count);
    ObjectiveAnimPlayersSetup();
}

// Answers the sequence's index, which also fits eventTracks and eventTrackPositions. The first
// match wins; -1 when the id is unknown or nothing is loaded.
int32_t EventIdFind(int32_t id) {
    ShortArray* ids = levelLoad().events.eventIds;
    for (int32_t i = 0; ids && i < ids->length(); ++i)
        if ((*ids)[i] == id) return i;
    return -1;
}

} // namespace kelvra
