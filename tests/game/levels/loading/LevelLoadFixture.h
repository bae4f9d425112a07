#pragma once
// The level loaders' tests: the world fixture's map and tables, the real string pool, and level packs
// served from memory (each entry written by the data builder's pack writer). Level 1 is current.
#include <cstdint>
#include <map>
#include <vector>

#include "game/entities/standin/EntityStandIn.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/loading/LevelLoaders.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/pool/PoolState.h"
#include "gamelib/sound/GameSound.h"
#include "gamelib/sound/SoundChannels.h"
#include "tests/game/world/WorldFixture.h"
#include "tests/gamelib/data/PackFixture.h"

namespace kelvra::test {

// Little-endian record bytes: push(b, {value, width}...) with widths 1 or 2.
struct Field {
    int32_t value;
    int width = 2;
};
inline Bytes record(std::initializer_list<Field> fields) {
    Bytes out;
    for (const Field& f : fields) {
        out.push_back(static_cast<uint8_t>(f.value & 0xFF));
        if (f.width == 2) out.push_back(static_cast<uint8_t>((f.value >> 8) & 0xFF));
    }
    return out;
}
inline Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

class LevelLoadFixture : public WorldFixture {
  protected:
    void SetUp() override {
        WorldFixture::SetUp();
        installSampleStringPool();
        clearPackStatics();
        g_packFiles().clear();
        setPackStreamOpener(openFromMemory);
        LevelLoadStaticsReset();
        FeatureTablesReset();
        EntityStandInReset();
        PoolStaticsReset();
        // The release steps stop and reload sounds: they start from none.
        SoundChannelDefaults();
        GameSoundDefaults();
        // Sprites decode through the library's work buffers: none from an earlier test.
        zrlib().workBuffer1 = zrlib().workBuffer2 = nullptr;
        levels().play.currentLevel = 1;
    }
    void TearDown() override {
        clearPackStatics();
        g_packFiles().clear();
        setPackStreamOpener(nullptr);
        LevelLoadStaticsReset();
        FeatureTablesReset();
        EntityStandInReset();
        PoolStaticsReset();
        SoundChannelDefaults();
        GameSoundDefaults();
        zrlib().workBuffer1 = zrlib().workBuffer2 = nullptr;
        setStringPool(nullptr);
        WorldFixture::TearDown();
    }

    // No pack current, and the packs served from memory.
    static void resetPacks() {
        clearPackStatics();
        setPackStreamOpener(openFromMemory);
    }
    // Pack `name` with the given entries; the entries between them are empty.
    static void servePack(const std::string& name, const std::map<int, Bytes>& entries) {
        for (auto& file : tools::PackWriter::storedEntries(entries).build(name, u"."))
            g_packFiles()[file.name] = file.data;
    }

    static int16_t at(ShortArray* a, int32_t i) { return (*a)[i]; }
    static int32_t at(IntArray* a, int32_t i) { return (*a)[i]; }
};

} // namespace kelvra::test
