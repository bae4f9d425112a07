/*
 * Checks how tile map JSON becomes pack entries, and that the sample scene keeps the shape its
 * tests describe. A map source passes through a manifest, an archive and the pack reader before
 * its bytes are compared; error cases call the parser or the encoders directly. Each layer gives
 * three entries in the order header, cells, flags, with 16-bit numbers stored low byte first. The
 * scene tests share one archive, built before the first of them runs, and also read sprite
 * descriptions and PNG sheets from the source tree.
 */
#include "tools/lib/TileMapWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "tests/tools/support/PackEntries.h"
#include "tests/tools/support/TempFolder.h"
#include "tools/lib/PngSheet.h"
#include "tools/lib/SpriteWriter.h"

#ifndef KELVRA_SOURCE_DIR
#define KELVRA_SOURCE_DIR "."
#endif

namespace kelvra::tools {
namespace {

using ::testing::HasSubstr;
using ::testing::ThrowsMessage;
using Bytes = std::vector<uint8_t>;

// Takes the source through a one-entry manifest in a temporary folder to archive bytes and back to
// pack entries. The manifest says /map and the lookup says map; both work because the archive
// drops one leading slash. The returned entries own their bytes, so they outlive the folder.
std::vector<testing::PackEntry> buildMap(const std::string& source) {
    testing::TempFolder temp;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before addManifest reads the folder.
    std::ofstream(temp.path() / "map.json", std::ios::binary) << source;
    std::ofstream(temp.path() / "dataset.json", std::ios::binary)
        << R"({ "entries": [ { "name": "/map", "kind": "tile-map", "source": "map.json" } ] })";
    DataSet dataSet;
    dataSet.addManifest(temp.path() / "dataset.json");
    return testing::readSingleFilePack(ArchiveReader(dataSet.archiveBytes()).entry("map"));
}

TEST(TileMapWriterTest, LayersBecomeHeaderCellAndFlagEntries) {
    const auto entries = buildMap(R"({ "layers": [
        // numbers, with a flag map
        { "columns": 3, "rows": 2, "cells": [[0, -1, 65534], [258, 7, -1]],
          "flags": [[0, 1, 2], [3, 0, 1]] },
        // legend rows, digit flags
        { "columns": 2, "legend": { ".": -1, "#": 300 }, "rows": ["#.", ".#"], "flags": ["1.", "32"] },
        // no flag map
        { "columns": 1, "rows": 1, "cells": [[5]] } ] })");
    // Three layers of three entries each, so layer n starts at entry 3n.
    ASSERT_EQ(entries.size(), 9u);
    for (size_t i : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u})
        EXPECT_EQ(entries[i].method, 0) << "entry " << i << " is stored";

    EXPECT_EQ(entries[0].data, (Bytes{3, 0, 2, 0}));
    // 258 is 0x0102 and is stored as 02 01. -1 becomes FF FF, which leaves 65534, stored as FE FF,
    // as the highest cell number that can be told from it.
    EXPECT_EQ(entries[1].data, (Bytes{0, 0, 0xFF, 0xFF, 0xFE, 0xFF, 0x02, 0x01, 7, 0, 0xFF, 0xFF}));
    EXPECT_EQ(entries[2].data, (Bytes{0, 1, 2, 3, 0, 1}));

    EXPECT_EQ(entries[3].data, (Bytes{2, 0, 2, 0}));
    // The legend turns # into 300, which is 0x012C and is stored as 2C 01. Rows drawn as text also
    // supply the row count, 2 in the header above.
    EXPECT_EQ(entries[4].data, (Bytes{0x2C, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x2C, 0x01}));
    EXPECT_EQ(entries[5].data, (Bytes{1, 0, 3, 2}));

    EXPECT_EQ(entries[6].data, (Bytes{1, 0, 1, 0}));
    EXPECT_EQ(entries[7].data, (Bytes{5, 0}));
    EXPECT_FALSE(entries[8].method.has_value()) << "a layer without flags has an empty flag entry";

    // The largest side the game's signed header byte carries.
    TileLayerSource wide{kTileMaxSide, 1, std::vector<int>(kTileMaxSide, -1), {}};
    // FF 7F is 32767. One more would set the top bit of the second byte, and a signed read would
    // then give a negative side.
    EXPECT_EQ(encodeTileLayerHeader(wide), (Bytes{0xFF, 0x7F, 1, 0}));
}

TEST(TileMapWriterTest, SourcesTheGameWouldMisreadAreRefused) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Rows and columns in the messages count from 0. Cell 65535 is refused because its two bytes
    // would read back as -1. Flags go up to 3, so 4 fails both as a number and as a digit.
    const Case cases[] = {
        {R"({ "layers": [] })", "at least one layer"},
        {R"({ "layer": [] })", "\"layers\" array"},
        {R"({ "layers": [ { "columns": 2, "rows": 1, "cells": [[1, 2]], "extra": 1 } ] })",
         "unknown key \"extra\""},
        {R"({ "layers": [ { "columns": 2, "rows": 2, "cells": [[1, 2]] } ] })",
         "1 rows of cells, but \"rows\" is 2"},
        {R"({ "layers": [ { "columns": 2, "rows": 2, "cells": [[1, 2], [3]] } ] })",
         "row 1 holds 1 cells, but \"columns\" is 2"},
        {R"({ "layers": [ { "columns": 1, "rows": 1, "cells": [[65535]] } ] })", "cell 65535"},
        {R"({ "layers": [ { "columns": 1, "rows": 1, "cells": [[-2]] } ] })", "cell -2"},
        {R"({ "layers": [ { "columns": 1, "rows": 1, "cells": [[1.5]] } ] })", "cell 1.5"},
        {R"({ "layers": [ { "columns": 0, "rows": 1, "cells": [[]] } ] })",
         "\"columns\" must be an integer 1..32767"},
        {R"({ "layers": [ { "columns": 32768, "rows": 1, "cells": [[]] } ] })", "\"columns\" must be"},
        {R"({ "layers": [ { "columns": 1, "rows": 32768, "cells": [] } ] })", "\"rows\" must be"},
        {R"({ "layers": [ { "columns": 1, "rows": [], "legend": {} } ] })", "\"rows\" must be"},
        {R"({ "layers": [ { "columns": 1, "rows": 1 } ] })", "needs \"cells\""},
        {R"({ "layers": [ { "columns": 2, "rows": ["ab"] } ] })", "need a \"legend\""},
        {R"({ "layers": [ { "columns": 2, "rows": ["ab"], "legend": { "a": 1 } } ] })",
         "row 0, column 1: 'b' is not in the legend"},
        {R"({ "layers": [ { "columns": 3, "rows": ["aa"], "legend": { "a": 1 } } ] })",
         "row 0 holds 2 cells, but \"columns\" is 3"},
        {R"({ "layers": [ { "columns": 1, "rows": ["a"], "legend": { "a": 70000 } } ] })", "cell 70000"},
        {R"({ "layers": [ { "columns": 1, "rows": ["a"], "legend": { "ab": 1 } } ] })",
         "legend key \"ab\" must be one"},
        {R"({ "layers": [ { "columns": 1, "rows": 1, "cells": [[1]], "flags": [[4]] } ] })", "flag 4"},
        {R"({ "layers": [ { "columns": 1, "rows": 1, "cells": [[1]], "flags": ["4"] } ] })",
         "'4' is not a flag digit"},
        {R"({ "layers": [ { "columns": 1, "rows": 1, "cells": [[1]], "flags": [] } ] })", "0 rows of flags"},
        {R"({ "layers": [ { "columns": 2, "rows": 1, "cells": [[1, 1]], "flags": ["1"] } ] })",
         "holds 1 flags, but \"columns\" is 2"},
    };
    // The JSON text is parsed inside the lambda as well, so a typing error in a case throws
    // another exception type and fails the expectation instead of passing for a refusal.
    for (const Case& c : cases)
        EXPECT_THAT([&] { parseTileMap(nlohmann::json::parse(c.json), "map"); },
                    ThrowsMessage<TileMapError>(HasSubstr(c.message)))
            << c.json;

    // Layers made in code are checked as well.
    EXPECT_THROW(encodeTileCells(TileLayerSource{2, 2, {1, 2, 3}, {}}), TileMapError);
    // Two flags for a layer of one cell: when there are flags, their number must agree with the
    // layer's size.
    EXPECT_THROW(encodeTileFlags(TileLayerSource{1, 1, {1}, {0, 0}}), TileMapError);
    // 0x10000 needs a third byte; cut to two bytes it would be stored as cell 0.
    EXPECT_THROW(encodeTileCells(TileLayerSource{1, 1, {0x10000}, {}}), TileMapError);
}

// The sample scene is a contract with the code that draws it.
class SampleSceneTest : public ::testing::Test {
  protected:
    // Runs once for the suite. The tests share this reader and must leave it as it is. The reader
    // owns its bytes, so the data set can be dropped at the end of the statement.
    static void SetUpTestSuite() {
        archive_ = new ArchiveReader(buildSampleDataSet(KELVRA_SOURCE_DIR).archiveBytes());
    }
    static void TearDownTestSuite() {
        delete archive_;
        archive_ = nullptr;
    }
    // i counts cells, not bytes. The cast restores the sign: FF FF joins to 65535 and comes out as
    // -1. Callers check the size of the entry first, as there is no bounds check here.
    static int cell(const Bytes& cells, size_t i) { return int16_t(cells[2 * i] | cells[2 * i + 1] << 8); }
    static ArchiveReader* archive_;
};

ArchiveReader* SampleSceneTest::archive_ = nullptr;

TEST_F(SampleSceneTest, MapHasABackgroundAndAPlayLayer) {
    const auto entries = testing::readSingleFilePack(archive_->entry("/scene"));
    // Entries 0 to 2 are the background layer, 3 to 5 the play layer.
    ASSERT_EQ(entries.size(), 6u);

    EXPECT_EQ(entries[0].data, (Bytes{24, 0, 18, 0}));
    ASSERT_EQ(entries[1].data.size(), 24u * 18 * 2);
    std::set<int> background;
    for (size_t i = 0; i < 24 * 18; ++i)
        background.insert(cell(entries[1].data, i));
    // Equal sets mean that all four tiles occur and that no background cell is empty, since -1
    // would add a fifth value.
    EXPECT_EQ(background, (std::set<int>{0, 1, 2, 3}));
    EXPECT_FALSE(entries[2].method.has_value());

    EXPECT_EQ(entries[3].data, (Bytes{40, 0, 15, 0}));
    ASSERT_EQ(entries[4].data.size(), 40u * 15 * 2);
    ASSERT_EQ(entries[5].data.size(), 40u * 15);
    int empty = 0;
    std::set<int> used;
    // Cells run row by row, 40 to a row, so index 520 begins row 13. The last two rows must be
    // unbroken ground made of tiles 4 to 7.
    for (size_t i = 0; i < 40 * 15; ++i) {
        const int c = cell(entries[4].data, i);
        empty += c == -1;
        if (c != -1) used.insert(c);
        if (i >= 40 * 13) {
            EXPECT_TRUE(c >= 4 && c <= 7) << "ground cell " << i;
        }
    }
    // More than 300 of the 600 cells must be empty, and the ground alone already fills 80.
    EXPECT_GT(empty, 40 * 15 / 2);
    EXPECT_TRUE(std::all_of(used.begin(), used.end(), [](int c) { return c >= 4 && c <= 7; }));
    // Counts tiles in rows 0 to 11. Row 12, directly above the ground, is left out, so a tile
    // standing there is no proof of a platform.
    int platforms = 0;
    for (size_t i = 0; i < 40 * 12; ++i)
        platforms += cell(entries[4].data, i) != -1;
    EXPECT_GT(platforms, 0);
    const std::set<uint8_t> flags(entries[5].data.begin(), entries[5].data.end());
    // Each flag value from 0 to 3 must occur somewhere in the layer.
    EXPECT_EQ(flags, (std::set<uint8_t>{0, 1, 2, 3}));
}

// Tests blue, green and red, and leaves alpha to the caller. One channel off the five levels is
// enough to fail: 0xFF408000 passes, 0xFF408010 does not, and neither does full white, because the
// top level is F8.
bool inChannelSet(uint32_t argb) {
    for (int shift : {0, 8, 16}) {
        const uint32_t v = (argb >> shift) & 0xFF;
        if (v != 0x00 && v != 0x40 && v != 0x80 && v != 0xC0 && v != 0xF8) return false;
    }
    return true;
}

TEST_F(SampleSceneTest, TilesAreEightOpaqueFramelessModulesWithBorderAndMarker) {
    const std::filesystem::path sprites = std::filesystem::path(KELVRA_SOURCE_DIR) / "data/sprites";
    const SpriteSource tiles = loadSpriteDescription(sprites / "tiles.json");
    ASSERT_EQ(tiles.modules.size(), 8u);
    EXPECT_TRUE(tiles.frames.empty());
    const SheetImage sheet = readPngSheet(sprites / "tiles.png");
    std::vector<uint32_t> bodies;
    for (int t = 0; t < 8; ++t) {
        EXPECT_EQ(tiles.modules[size_t(t)].width, 32);
        EXPECT_EQ(tiles.modules[size_t(t)].height, 32);
        // Coordinates are relative to tile t. The module's x is added and its y is not, so the
        // lookup relies on the tiles standing in one row at the top of the sheet.
        auto at = [&](int x, int y) {
            return sheet.argb[size_t(y) * size_t(sheet.width) + size_t(tiles.modules[size_t(t)].x + x)];
        };
        // One sample from each region: (2, 2) is the first pixel inside the border, and (16, 16)
        // lies well past the marker. The scan below then holds all 1024 pixels to these three
        // colours.
        const uint32_t border = at(0, 0), marker = at(2, 2), body = at(16, 16);
        EXPECT_TRUE(border != marker && border != body && marker != body) << "tile " << t;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // The order of the choices matters: the border wins at the edges, so the marker
                // covers 2 to 7 in both directions and the body takes the rest.
                const uint32_t want = x < 2 || y < 2 || x >= 30 || y >= 30 ? border
                                      : x < 8 && y < 8                     ? marker
                                                                           : body;
                ASSERT_EQ(at(x, y), want) << "tile " << t << " at " << x << "," << y;
                ASSERT_EQ(at(x, y) >> 24, 0xFFu);
                ASSERT_TRUE(inChannelSet(at(x, y)));
            }
        // Sums the channel differences to each earlier body. A step from 80 to C0 in one channel
        // gives 0x40 and passes; C0 to F8 alone gives 0x38 and fails.
        for (uint32_t other : bodies) {
            int distance = 0;
            for (int shift : {0, 8, 16})
                distance += std::abs(int((body >> shift) & 0xFF) - int((other >> shift) & 0xFF));
            EXPECT_GE(distance, 0x40) << "tile " << t << " looks like an earlier one";
        }
        bodies.push_back(body);
    }
    // The pixels above came from the source tree; this line checks that the sprite also reached
    // the archive.
    EXPECT_NE(archive_->find("/tiles"), nullptr);
}

TEST_F(SampleSceneTest, HeroHasTwoPosesAnchoredAtTheBottomCentre) {
    const std::filesystem::path sprites = std::filesystem::path(KELVRA_SOURCE_DIR) / "data/sprites";
    const SpriteSource hero = loadSpriteDescription(sprites / "hero.json");
    ASSERT_EQ(hero.modules.size(), 2u);
    ASSERT_EQ(hero.frames.size(), 2u);
    ASSERT_EQ(hero.fmodules.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(hero.modules[size_t(i)].width, 24);
        EXPECT_EQ(hero.modules[size_t(i)].height, 32);
        EXPECT_EQ(hero.frames[size_t(i)].count, 1);
        // A frame refers to its placed modules by first index and count. With a count of 1, this
        // single one is the whole pose.
        const SpriteFModule& fm = hero.fmodules[size_t(hero.frames[size_t(i)].first)];
        EXPECT_EQ(fm.index, i);
        // Placed at -12, -32, a module of 24 by 32 covers x from -12 to 11 and y from -32 to -1,
        // which puts the origin at the middle of its bottom edge.
        EXPECT_EQ(fm.x, -12);
        EXPECT_EQ(fm.y, -32);
        EXPECT_EQ(fm.flags, 0);
        EXPECT_EQ(hero.frames[size_t(i)].rect, (std::array<int, 4>{-12, -32, 24, 32}));
    }
    const SheetImage sheet = readPngSheet(sprites / "hero.png");
    int transparent = 0, opaque = 0;
    for (uint32_t p : sheet.argb) {
        // Colour is checked for opaque pixels alone, so a transparent one may hold any value.
        ASSERT_TRUE(p >> 24 == 0 || p >> 24 == 0xFF) << "no partial alpha";
        if (p >> 24 == 0) ++transparent;
        if (p >> 24 == 0xFF) {
            ++opaque;
            ASSERT_TRUE(inChannelSet(p));
        }
    }
    EXPECT_GT(transparent, 0);
    EXPECT_GT(opaque, 0);
    EXPECT_NE(sheet.argb[0] >> 24, 0xFFu) << "the corners are background";
    EXPECT_NE(archive_->find("/hero"), nullptr);
}

} // namespace
} // namespace kelvra::tools
