// The sample data set's level 3, a play-mode-1 shaft, loaded by kind 5 from the packs the data builder
// writes: its step count, the map and collision codes assembled from its chunk maps (read here from their
// text art), and the objects of each chunk filed once per section that uses it.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "game/entities/core/Entity.h"
#include "game/flow/FlowState.h"
#include "game/flow/loading/Transition.h"
#include "game/levels/loading/LevelLoad.h"
#include "game/levels/loading/Mode1Load.h"
#include "game/levels/loading/Mode1LoadState.h"
#include "game/world/map/PlayMap.h"
#include "game/world/pickups/Pickups.h"
#include "gamelib/tile/TileLayers.h"
#include "tests/game/levels/loading/SampleLevelFixture.h"

namespace kelvra::test {
namespace {

constexpr int kColumns = 32, kRows = 24;
const std::vector<int> kSections{2, 1, 1, 1, 0, 1, 1, 1};

// A chunk's text art, row after row.
std::string chunkArt(int k) {
    std::ifstream in(std::filesystem::path(KELVRA_SOURCE_DIR) / "data/levels/level3" /
                     ("chunk" + std::to_string(k) + ".txt"));
    std::string all, line;
    while (std::getline(in, line))
        all += line;
    return all;
}

// The level's chunk legend: collision code, tile and flip of each character.
struct Cell {
    int code, tile, flip;
};
const std::map<char, Cell> kLegend{
    {'.', {255, -1, 0}}, {'#', {25, 0, 0}}, {'[', {24, 1, 0}}, {']', {24, 1, 1}}, {'=', {0, 2, 0}}};

class SampleLevel3Test : public SampleLevelFixture {
  protected:
    void SetUp() override {
        SampleLevelFixture::SetUp();
        mode1LevelState(3);
        // The screen buffers are as large as the view: a small view keeps them inside the test pools.
        zrlib().screenWidth = 64;
        zrlib().screenHeight = 48;
    }

    static Bytes layerMap(int layer, int which) {
        auto* maps = static_cast<ObjectArray*>((*tileLayers().layerMaps)[layer]);
        return bytesOf((*maps)[which]);
    }
};

TEST_F(SampleLevel3Test, LoadsIn35StepsWithTheChunksOfItsSectionsConcatenated) {
    ASSERT_EQ(loadMode1(), 35);
    ASSERT_EQ(flow().transition.loadFailed, 0);
    EXPECT_EQ(flow().transition.loadStepCount, 35);
    EXPECT_EQ(Mode1ChunkCount(), 3);
    EXPECT_EQ(Mode1SectionCount(), 8);

    Bytes codes, cells, flags;
    for (int k : kSections) {
        const std::string art = chunkArt(k);
        ASSERT_EQ(art.size(), size_t(kColumns * kRows)) << "chunk " << k;
        for (char c : art) {
            const Cell& cell = kLegend.at(c);
            codes.push_back(uint8_t(cell.code));
            cells.push_back(uint8_t(cell.tile & 0xFF));
            cells.push_back(uint8_t((cell.tile >> 8) & 0xFF));
            flags.push_back(uint8_t(cell.flip));
        }
    }
    EXPECT_EQ(bytesOf(world().map.collisionCodes), codes);
    EXPECT_EQ(layerMap(3, 0), cells);
    EXPECT_EQ(layerMap(3, 1), flags);
    EXPECT_EQ(layerWord(3, kTileColumns), kColumns);
    EXPECT_EQ(layerWord(3, kTileRows), 8 * kRows);
    EXPECT_EQ(layerWord(1, kTileRows), 8 * kRows) << "the background repeats behind every section";
    EXPECT_EQ(PlayMapWidth(), kColumns * 20);
    EXPECT_NE(layerSprite(1), nullptr);
    EXPECT_NE(layerSprite(3), nullptr);
    EXPECT_NE(layerSprite(1), layerSprite(3));
    EXPECT_NE(mode1Load().mode1Sprite, nullptr);
}

TEST_F(SampleLevel3Test, EachChunksObjectsAreFiledOncePerSectionUsingIt) {
    ASSERT_EQ(loadMode1(), 35);
    // Chunk 0's held zone, echo and speed-up in section 4, chunk 2's end in section 0; chunk 1 has no
    // trigger.
    ShortArray* triggers = levelLoad().triggers.triggerTable;
    ASSERT_NE(triggers, nullptr);
    ASSERT_EQ(triggers->length(), 4 * 10);
    const int top = kRows * 20;
    const struct { int y, kind; } filed[] = {{4 * top, 26}, {4 * top + 400, 3}, {4 * top + 100, 12}, {0, 3}};
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(trig(n, 4), filed[n].y) << "trigger " << n;
        EXPECT_EQ(trig(n, 7), filed[n].kind) << "trigger " << n;
        // The view starts on the last section and every trigger on screen runs: one there would fire on
        // the first frame, and the echo would end the intro's sequence before it asks its question.
        EXPECT_LT(trig(n, 4) + trig(n, 6), 7 * top) << "trigger " << n << " lies in the first screen";
    }
    // The movers their section filters keep: a drone and a crate in section 4, drones in 5 and 6, the
    // crates and turrets of the top section.
    std::vector<int> types;
    for (int i = 0; i < entityTable().entityCount; ++i)
        types.push_back(entityAt(i)->type);
    EXPECT_EQ(types, (std::vector<int>{46, 57, 46, 46, 57, 57, 48, 48}));
    EXPECT_EQ(entityAt(1)->y, (420 + 4 * top) << 8);
    EXPECT_EQ((*entityAt(0)->params)[0], 2) << "the drone flies the sequence 'sweep'";
    EXPECT_EQ((*entityAt(6)->params)[0], -1) << "the turrets have no sequence";
    // Two pick-ups of chunk 0 (one section) and one of chunk 1 (six).
    int placed = 0;
    ShortArray* pickups = world().level.pickups;
    for (int p = 0; p + kPickupWords <= pickups->length(); p += kPickupWords)
        placed += at(pickups, p + pickup::kKind) == pickup::kPlaced;
    EXPECT_EQ(placed, 8);
}

} // namespace
} // namespace kelvra::test
