// kelvra_qvga's sound entries: where kelvra_vga loads a Player per sound at start-up, this program keeps
// the raw data of the sounds the next screens play and builds a Player when one starts (GameSound.h).
// The load and release steps fill the table from fixed lists.
#include <initializer_list>

#include "game/GameValues.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/QvgaLoad.h"
#include "gamelib/data/Pack.h"
#include "gamelib/sound/GameSound.h"
#include "runtime/StringPool.h"
#include "runtime/lang/Throwable.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

constexpr int32_t kGameDelayMs = 500;

// Reads the list in order and stops at the first pending throwable. An Exception ends the list as a
// normal end does; anything else (an Error) is left for the caller and the delay is not set.
void preloadList(std::initializer_list<int32_t> entries) {
    String* pack = StringLiteralPool(pool::kPackSounds);
    for (int32_t entry : entries) {
        PackEntryPreloadQvga(pack, entry);
        java_lang_Throwable* thrown = pendingException();
        if (!thrown) continue;
        if (!instanceOf(thrown, Cls::java_lang_Exception)) return;
        clearPendingException();
        break;
    }
    gameSound().gameDelay = kGameDelayMs;
}

} // namespace

void PackEntryPreloadQvga(String* packName, int32_t entry) {
    if (entry < 0) return;
    PackOpen(packName);
    if (pendingException()) return;
    GameSoundStatics& s = gameSound();
    if (!s.gameSoundData) s.gameSoundData = newObjectArray(nullptr, kGameSoundCount);
    if (!s.gameSoundData || entry >= s.gameSoundData->length()) return;
    ByteArray* data = PackReadEntry(entry);
    if (pendingException()) return;
    (*gameSound().gameSoundData)[entry] = data;
}

void PackEntriesPreloadQvga() {
    const int32_t level = levels().play.currentLevel;
    const auto& extra = gameValues().levelSoundEntry;
    const int32_t levelEntry = level >= 0 && level < int32_t(extra.size()) ? extra[size_t(level)] : -1;
    preloadList({4, 6, 7, 13, 20, 23, levelEntry});
}

void Mode1SoundEntriesPreloadQvga() {
    preloadList({6, 7, 20, 23, 24});
}

void MenuSoundEntriesPreloadQvga() {
    preloadList({kGameSoundConfirm, kGameSoundMenuMusic});
}

void GameSoundStopCurrentQvga() {
    GameSoundRelease();
}

} // namespace kelvra
