#pragma once
// The level loaders' tests under kelvra_qvga: the loader fixture with that program's variant and string
// pool, and a sound pack whose entry n is the bytes {n, n + 100}.
#include <map>

#include "runtime/platform/Variant.h"
#include "tests/game/levels/loading/LevelLoadFixture.h"

namespace kelvra::test {

inline constexpr int kQvgaSoundEntries = 40;

inline Bytes soundEntryBytes(int n) {
    return {uint8_t(n), uint8_t(n + 100)};
}

inline void serveSoundPack(void (*serve)(const std::string&, const std::map<int, Bytes>&)) {
    std::map<int, Bytes> sounds;
    for (int n = 0; n < kQvgaSoundEntries; ++n)
        sounds[n] = soundEntryBytes(n);
    serve("/sounds", sounds);
}

// The sound entries the game sound data holds, by the entry each slot's bytes name; -1 for a slot
// whose bytes are not that entry's.
inline std::vector<int> heldSoundEntries() {
    std::vector<int> held;
    ObjectArray* table = gameSound().gameSoundData;
    for (int32_t n = 0; table && n < table->length(); ++n)
        if (Object* data = (*table)[n]) held.push_back(bytesOf(data) == soundEntryBytes(n) ? n : -1);
    return held;
}

class QvgaLoadFixture : public LevelLoadFixture {
  protected:
    void SetUp() override {
        LevelLoadFixture::SetUp();
        // The runtime fixture puts kelvra_vga back when the test ends.
        selectVariant(qvgaVariant());
        installSampleStringPool();
    }
};

} // namespace kelvra::test
