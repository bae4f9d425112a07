// Reads the saved game that a run of kelvra_vga left in KELVRA_HOME, through the program's own record
// store (record 1 of the store named by the string pool), and prints what a whole-program check needs:
//
//   save_record_check LEVEL
//       "unlocked <count> difficulty <d> points <best points of LEVEL at d> time <best time of LEVEL>
//        upgrades <the six upgrade values>"
//   save_record_check --seed UNLOCKED
//       writes a saved game of start-up values but UNLOCKED levels open, for a run that starts there
//
// Exit code 1 when the store or its record cannot be read or the record is not the 147-byte layout,
// 2 for bad usage.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "classlib/rms/RecordStore.h"
#include "game/levels/progress/SaveGame.h"
#include "gamelib/data/LittleEndian.h"
#include "runtime/StringPool.h"
#include "runtime/lang/StringCText.h"
#include "runtime/platform/Variant.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/ObjectManager.h"
#include "runtime/vm/StringLiteralPool.h"
#include "runtime/vm/VmContext.h"
#include "tests/runtime/support/SampleStringPool.h"

using namespace kelvra;

namespace {

// The record's fields besides the best points: the upgrade values (a 32-bit word each, read as the game
// does by its low half), the unlocked count, the difficulty and the best times.
constexpr int kUpgradesAt = 2, kUpgradeCount = 6, kUnlockedAt = 30, kDifficultyAt = 32, kBestTimesAt = 35;

} // namespace

// Record 1 of a fresh store: zeros (language 0, no upgrades, difficulty 0, no best times or points) but
// the unlocked count.
int seed(int unlocked) {
    auto* store =
        javax_microedition_rms_RecordStore::openRecordStore(StringLiteralPool(pool::kSaveStoreName), true);
    ByteArray* record = newByteArray(kSaveRecordLength);
    if (!store || !record) {
        std::fprintf(stderr, "the saved game could not be written\n");
        clearPendingException();
        return 1;
    }
    (*record)[kUnlockedAt] = static_cast<int8_t>(unlocked);
    const int id = store->addRecord(record, 0, kSaveRecordLength);
    store->closeRecordStore();
    dropPendingException();
    if (id != 1) {
        std::fprintf(stderr, "the saved game could not be written as record 1\n");
        return 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    const bool seeding = argc == 3 && std::string(argv[1]) == "--seed";
    const int level = seeding ? 0 : argc == 2 ? std::atoi(argv[1]) : -1;
    if (level < 0 || level >= kSavedLevelCount) {
        std::fprintf(stderr, "usage: save_record_check LEVEL (0 to %d) | --seed UNLOCKED\n",
                     kSavedLevelCount - 1);
        return 2;
    }
    selectVariant(vgaVariant());
    createMemoryManagers();
    ObjectManager manager;
    registerCurrentThread();
    test::installSampleStringPool();
    if (seeding) return seed(std::atoi(argv[2]));
    auto* store =
        javax_microedition_rms_RecordStore::openRecordStore(StringLiteralPool(pool::kSaveStoreName), false);
    ByteArray* record = store ? store->getRecord(1) : nullptr;
    if (!record || record->length() != kSaveRecordLength) {
        std::fprintf(stderr, "no saved game of %d bytes could be read\n", kSaveRecordLength);
        clearPendingException();
        return 1;
    }
    const auto* b = reinterpret_cast<const uint8_t*>(record->data());
    const int difficulty = b[kDifficultyAt];
    const int points = difficulty < kDifficultyCount
                           ? le::s32(b + kSaveStatsOffset + 4 * (kSavedLevelCount * difficulty + level))
                           : -1;
    std::printf("unlocked %d difficulty %d points %d time %d upgrades", static_cast<int8_t>(b[kUnlockedAt]),
                difficulty, points, le::s32(b + kBestTimesAt + 4 * level));
    for (int i = 0; i < kUpgradeCount; ++i)
        std::printf(" %d", le::s16(b + kUpgradesAt + 4 * i));
    std::printf("\n");
    return 0;
}
