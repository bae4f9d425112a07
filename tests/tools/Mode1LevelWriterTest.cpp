// The play-mode-1 levels of the level-set kind, on a small level in a temporary folder: the packs in the
// layouts the game's chunked load reads, and the sources it would misread refused with a message.
#include "tools/lib/Mode1LevelWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "tests/tools/support/PackEntries.h"
#include "tests/tools/support/TempFolder.h"
#include "tools/lib/LevelSetWriter.h"
#include "tools/lib/PackWriter.h"
#include "tools/lib/StringPoolTable.h"

#ifndef KELVRA_SOURCE_DIR
// Has to be a string literal, not a variable: set() joins it to the raw strings around it at
// compile time. With "." the sample data is found only when the test runs from the source root.
#define KELVRA_SOURCE_DIR "."
#endif

namespace kelvra::tools {
namespace {

using ::testing::HasSubstr;
using Bytes = std::vector<uint8_t>;
using Packs = std::map<std::string, std::vector<testing::PackEntry>>;

// The texts keep the order of the table's rows, so a text's index here is its row's position.
std::vector<std::u16string> samplePool() {
    std::vector<std::u16string> texts;
    for (auto& row : loadStringPoolTable(KELVRA_SOURCE_DIR "/data/string_pool.tsv"))
        texts.push_back(row.text);
    return texts;
}

// Low byte first, two bytes a value: 300 gives 2C 01 and -1 gives FF FF. Bits above the 16th are
// dropped, so expected values must fit 16 bits.
Bytes le16s(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) {
        out.push_back(uint8_t(v & 0xFF));
        out.push_back(uint8_t((v >> 8) & 0xFF));
    }
    return out;
}

// Level 3 of two chunks (4 x 2 and 4 x 3 cells) in sections 1, 0, 1 over a 3 x 2 background; tile sprite
// slot 0 the sample's sky tiles (6 tiles), slot 1 the sample's scene tiles (8).
class Mode1LevelFixture : public ::testing::Test {
  protected:
    // Replaces a file that is already there. The stream is a temporary, closed at the end of the
    // statement, so a build() that follows reads the whole text.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(temp_.path() / name, std::ios::binary) << text;
    }
    // Writes a level that builds as it stands; a test then overwrites the one source it is about
    // and calls build(). The section filters fit the section list: object 57 in chunk 0 names
    // section 1, which uses chunk 0, and object 48 in chunk 1 names section 2, which uses chunk 1.
    // Changing "sections" alone can therefore make an object list invalid.
    void SetUp() override {
        set("");
        write("back.txt", "abb\nbba\n");
        write("c0.txt", "#..#\n#==#\n");
        write("c1.txt", "#..#\n#..#\n####\n");
        write("events.json", R"({ "sequences": [ { "id": 19, "name": "intro", "tracks": [
            { "type": 0, "steps": [ { "time": 0, "commands": [] } ] } ] } ] })");
        write("o0.json", R"([
            { "type": "trigger", "kind": 26, "param": 0, "x": 1, "y": 2, "width": 30, "height": 4 },
            { "type": 57, "x": 5, "y": 6, "section": 1, "sprite": 7 },
            { "type": 30, "x": 7, "y": 8, "kind": 2 } ])");
        write("o1.json", R"([
            { "type": 46, "x": 1, "y": 2, "sprite": 3 },
            { "type": "trigger", "kind": 3, "param": "intro", "x": 3, "y": 4, "width": 5, "height": 6 },
            { "type": 48, "word3": 9, "word4": 10, "section": 2, "sprite": 4 } ])");
        level(3, "");
    }
    // Both arguments are raw JSON: `more` is further top-level keys, put after a comma, and
    // `levels` the inside of the level list, with its quotes. The aim tables mix element types, an
    // empty table and a negative byte on purpose.
    void set(const std::string& more, const std::string& levels = R"("level.json")") {
        write("levelset.json", R"({ "tileSprites": [ ")" KELVRA_SOURCE_DIR
                               R"(/data/levels/sky_tiles.json", ")" KELVRA_SOURCE_DIR
                               R"(/data/sprites/tiles.json" ],
              "mode1Background": ")" KELVRA_SOURCE_DIR R"(/data/levels/level3/light_band.json",
              "mode1AimTables": [ { "bytes": [1] }, { "bytes": [2] }, { "shorts": [300] }, { "bytes": [] },
                                  { "ints": [70000] }, { "bytes": [-1, 2] } ],
              "levels": [ )" + levels +
                                   "]" + (more.empty() ? "" : ", " + more) + " }");
    }
    // The level source with `replace` put over its keys.
    void level(int number, const std::string& replace, const std::string& file = "level.json") {
        // The patch follows JSON merge rules: objects merge key by key, an array is replaced
        // whole, and null removes a key. So { "chunks": { "slot": 2 } } keeps the legend and the
        // list, while a new "list" drops both old chunks.
        nlohmann::json source = nlohmann::json::parse(R"({ "level": 3, "playMode": 1, "spriteSlots": 2,
            "background": { "slot": 0, "map": "back.txt", "legend": { "a": 0, "b": { "tile": 5, "flip": 2 } } },
            "chunks": { "slot": 1, "legend": { ".": { "tile": -1, "collision": 255 },
                                               "#": { "tile": 4, "collision": 25 },
                                               "=": { "tile": 7, "flip": 1, "collision": 0 } },
                        "list": [ { "map": "c0.txt", "objects": "o0.json" }, { "map": "c1.txt", "objects": "o1.json" } ] },
            "sections": [1, 0, 1], "events": "events.json" })");
        // Set before the patch, so a "level" key in `replace` wins over `number`.
        source["level"] = number;
        if (!replace.empty()) source.merge_patch(nlohmann::json::parse(replace));
        write(file, source.dump());
    }
    // Builds from whatever the folder holds now and keys the parsed packs by name. A LevelSetError
    // passes straight through, which the refusal tests rely on.
    Packs build() {
        Packs packs;
        for (const BuiltEntry& file :
             buildLevelSet(temp_.path() / "levelset.json", "kelvra_vga", samplePool()))
            packs[file.name] = testing::readSingleFilePack(file.data);
        return packs;
    }

    testing::TempFolder temp_;
};

// at() throws on a missing pack or entry number, so a wrong layout fails the test instead of
// reading out of bounds. The bytes are returned as a copy.
Bytes entry(const Packs& packs, const std::string& pack, size_t n) {
    return packs.at(pack).at(n).data;
}

TEST_F(Mode1LevelFixture, ThePacksTakeTheLayoutsTheChunkedLoadReads) {
    const Packs packs = build();
    TypedArraySource header;
    // The last three values equal the section list 1, 0, 1. The comparison goes through
    // encodeTypedArray, so the element width is the one the encoder picks.
    header.values = {2, 2, 0, 0, 1, 0, 1, 0, 1};
    EXPECT_EQ(entry(packs, "/m1chunks1", 0), encodeTypedArray(header));
    // The background once, at entries 2 to 4: cells and flip flags a byte each.
    EXPECT_EQ(entry(packs, "/m1chunks1", 2), le16s({3, 2}));
    // Cells run row by row: "abb" then "bba", with a as tile 0 and b as tile 5. The flip flags of
    // the next entry follow the same order, 2 for each b.
    EXPECT_EQ(entry(packs, "/m1chunks1", 3), le16s({0, 5, 5, 5, 5, 0}));
    EXPECT_EQ(entry(packs, "/m1chunks1", 4), (Bytes{0, 2, 2, 2, 2, 0}));
    // Chunk 0 at entries 1 and 5 to 7, chunk 1 at 8 to 11; every cell has a flag byte, flipped or not.
    EXPECT_EQ(entry(packs, "/m1chunks1", 1), (Bytes{25, 255, 255, 25, 25, 0, 0, 25}));
    // Chunk 0 is "#..#" over "#==#". The empty cell's tile -1 takes 16 bits as FF FF, and only the
    // two "=" cells carry flip 1. The same walk over the legend gives the collision codes 25, 255
    // and 0 of entry 1.
    EXPECT_EQ(entry(packs, "/m1chunks1", 5), le16s({4, 2}));
    EXPECT_EQ(entry(packs, "/m1chunks1", 6), le16s({4, -1, -1, 4, 4, 7, 7, 4}));
    EXPECT_EQ(entry(packs, "/m1chunks1", 7), (Bytes{0, 0, 0, 0, 0, 1, 1, 0}));
    EXPECT_EQ(entry(packs, "/m1chunks1", 8), (Bytes{25, 255, 255, 25, 25, 255, 255, 25, 25, 25, 25, 25}));
    EXPECT_EQ(entry(packs, "/m1chunks1", 9), le16s({4, 3}));
    // Twelve cells: two bytes each for the tiles, one each for the flags.
    EXPECT_EQ(entry(packs, "/m1chunks1", 10).size(), 24u);
    EXPECT_EQ(entry(packs, "/m1chunks1", 11).size(), 12u);
    // Header, collision codes of chunk 0, three background entries, three more for chunk 0 and
    // four for chunk 1.
    EXPECT_EQ(packs.at("/m1chunks1").size(), 12u);

    // The objects in source order, each the size the object walk steps by; a left-out filter is -1.
    const Bytes o0 = entry(packs, "/m1objects1", 1);
    // A trigger takes 18 bytes, type 57 takes 12 and type 30 takes 6, so the objects start at 0,
    // 18 and 30. The offsets below are built from these sizes; a changed size moves every object
    // after it.
    ASSERT_EQ(o0.size(), 18u + 12 + 6);
    EXPECT_EQ(Bytes(o0.begin(), o0.begin() + 18), le16s({31, 1, 1, 2, 30, 4, 26, 0, 0}));
    EXPECT_EQ(o0[18], 57);
    EXPECT_EQ(o0[18 + 8], 1) << "the section filter";
    EXPECT_EQ(o0[18 + 9], 7) << "the sprite slot";
    // Type, x and y as 16-bit values, then the kind in one byte.
    EXPECT_EQ(Bytes(o0.begin() + 30, o0.end()), (Bytes{30, 7, 0, 8, 0, 2}));
    const Bytes o1 = entry(packs, "/m1objects1", 2);
    ASSERT_EQ(o1.size(), 17u + 18 + 12);
    EXPECT_EQ(o1[0], 46);
    // The bytes are unsigned, so the cast is needed to see 255 as -1. The filter's place depends
    // on the type: byte 12 for type 46, byte 8 for types 57 and 48.
    EXPECT_EQ(int8_t(o1[12]), -1) << "every section";
    // The trigger's "intro" has become 19, the id that events.json gives the sequence of that
    // name.
    EXPECT_EQ(Bytes(o1.begin() + 17, o1.begin() + 35), le16s({31, 1, 3, 4, 5, 6, 3, 19, 0}));
    EXPECT_EQ(o1[35], 48);
    EXPECT_EQ(o1[35 + 8], 2);
    EXPECT_FALSE(entry(packs, "/m1objects1", 0).empty()) << "the event chunk";

    // The shared packs: the sprite entries the load reads (no level 6 here, so not 9), the band, the
    // six aim tables.
    const auto& sprites = packs.at("/m1sprites");
    // Checks both ways: the listed entries must hold data and the others must be empty.
    for (size_t e = 0; e < sprites.size(); ++e)
        EXPECT_EQ(!sprites[e].data.empty(), e == 1 || e == 3 || e == 6 || e == 7 || e == 10) << "entry " << e;
    EXPECT_FALSE(entry(packs, "/m1background", 0).empty());
    ASSERT_EQ(packs.at("/m1aim").size(), 6u);
    // 70000 needs 32 bits, so this table shows that an "ints" source keeps its kind and its full
    // value.
    TypedArraySource ints;
    ints.kind = 2;
    ints.values = {70000};
    EXPECT_EQ(entry(packs, "/m1aim", 4), encodeTypedArray(ints));
    EXPECT_EQ(packs.count("/m1chunks2"), 0u);
}

TEST_F(Mode1LevelFixture, Level6WritesItsOwnPacksAndTheSlot6Sprite) {
    // Path movers of types 75 to 85 are drawn from slot 6, which only level 6 loads.
    write("o1.json", R"([ { "type": 80, "section": 0 }, { "type": 30, "x": 1, "y": 1 } ])");
    // The number alone moves the level from the packs ending in 1 to those ending in 2.
    level(6, "");
    const Packs packs = build();
    EXPECT_EQ(packs.count("/m1chunks1"), 0u);
    EXPECT_EQ(packs.count("/m1objects1"), 0u);
    EXPECT_EQ(packs.at("/m1chunks2").size(), 12u);
    const Bytes o1 = entry(packs, "/m1objects2", 2);
    // Type 80 takes 14 bytes here, so the type 30 object starts at 14. Its filter is given as 0 to
    // tell it from the -1 of a left-out one; section 0 uses chunk 1, so the filter is valid.
    ASSERT_EQ(o1.size(), 14u + 6);
    EXPECT_EQ(o1[0], 80);
    EXPECT_EQ(o1[12], 0) << "the section filter";
    EXPECT_EQ(o1[14], 30);
    EXPECT_FALSE(entry(packs, "/m1sprites", 9).empty());
    // The same kind of mover in level 3 has no sprite to be drawn from, as slot 6 stays empty
    // there.
    level(3, "");
    write("o1.json", R"([ { "type": 80 } ])");
    EXPECT_THAT([&] { build(); }, ::testing::ThrowsMessage<LevelSetError>(HasSubstr("feature slot 6")));
}

TEST_F(Mode1LevelFixture, WhatTheGameWouldMisreadIsRefused) {
    // Each patch goes over a fresh copy of the good level. The cases with a one-chunk list also
    // set "sections" to [0]: the default list names chunk 1, which would then be gone and be a
    // second fault. In the filter case, section 1 moves to chunk 1 while chunk 0's object still
    // names it. Tile 6 is one past the six tiles of slot 0, and slot 2 one past a count of two.
    const struct {
        const char* what;
        std::string replace;
        const char* message;
    } cases[] = {
        {"a play-mode-0 level", R"({ "level": 1 })", "level 1 plays in mode 0"},
        {"a section naming no chunk", R"({ "sections": [0, 2] })",
         "section 1 names chunk 2, but the level has 2"},
        {"no section", R"({ "sections": [] })", "\"sections\" must be a non-empty array"},
        {"a slot outside the header's count", R"({ "chunks": { "slot": 2 } })", "\"slot\" 2 does not fit"},
        {"a cell past the tile sprite", R"({ "background": { "legend": { "a": 6 } } })", "names tile 6"},
        {"a cell without a collision code", R"({ "chunks": { "legend": { "=": { "collision": null } } } })",
         "legend '=' gives no collision code"},
        {"a record the walk stops at",
         R"({ "chunks": { "list": [ { "map": "c0.txt", "objects": "bad.json" } ] }, "sections": [0] })",
         "object walk stops at a record of type 8"},
        {"a camera zone record",
         R"({ "chunks": { "list": [ { "map": "c0.txt", "objects": "zone.json" } ] }, "sections": [0] })",
         "a chunk holds no \"camera-zone\" record"},
        {"a filter naming a section of another chunk", R"({ "sections": [0, 1] })",
         "section filter 1 names a section that does not use chunk 0"},
        {"a mover drawn from a slot this mode leaves empty",
         R"({ "chunks": { "list": [ { "map": "c0.txt", "objects": "slot.json" } ] }, "sections": [0] })",
         "feature slot 2, which the level's \"featureSlots\" do not load"},
    };
    // These object lists are named only by the patches above, so they must exist before the loop
    // builds.
    write("bad.json", R"([ { "type": 8, "x": 0, "y": 0 } ])");
    write("zone.json", R"([ { "type": "camera-zone", "x": 0, "y": 0 } ])");
    write("slot.json", R"([ { "type": 57, "x": 0, "y": 0, "sprite": 2 } ])");
    for (const auto& c : cases) {
        // Rewrites the whole level, so no patch carries over into the next case.
        level(3, c.replace);
        EXPECT_THAT([&] { build(); }, ::testing::ThrowsMessage<LevelSetError>(HasSubstr(c.message)))
            << c.what;
    }
}

TEST_F(Mode1LevelFixture, ChunksThatDoNotStackAreRefused) {
    write("c1.txt", "#...#\n#...#\n");
    EXPECT_THAT([&] { build(); }, ::testing::ThrowsMessage<LevelSetError>(
                                      HasSubstr("c1.txt: the chunk is 5 cells wide, chunk 0 4")));
    // Sections whose rows add up past the map's 16-bit row count.
    write("c1.txt", "#..#\n#..#\n#..#\n");
    // Chunk 0 is two rows high; 16384 sections of it make 32768 rows, one more than a signed
    // 16-bit count holds. The first section is in the opening text, hence the loop from 1.
    std::string sections = "[0";
    for (int s = 1; s < 16384; ++s)
        sections += ",0";
    level(3, R"({ "sections": )" + sections + "] }");
    EXPECT_THAT([&] { build(); }, ::testing::ThrowsMessage<LevelSetError>(HasSubstr("32768 rows")));
}

TEST_F(Mode1LevelFixture, TheSetsSharedPacksAndLevelsSharingPacksAreChecked) {
    // A second valid level, whose only fault is that it would use the same packs as level 3.
    level(0, "", "zero.json");
    set("", R"("level.json", "zero.json")");
    EXPECT_THAT([&] { build(); },
                ::testing::ThrowsMessage<LevelSetError>(HasSubstr("levels 0 and 3 read the same")));
    // Written out by hand because set() always puts "mode1Background" in.
    write("levelset.json",
          R"({ "tileSprites": [ ")" KELVRA_SOURCE_DIR R"(/data/levels/sky_tiles.json", ")" KELVRA_SOURCE_DIR
          R"(/data/sprites/tiles.json" ], "levels": [ "level.json" ] })");
    EXPECT_THAT([&] { build(); },
                ::testing::ThrowsMessage<LevelSetError>(HasSubstr("needs \"mode1Background\"")));
    set(R"("mode1Sprites": { "2": "x.json" })");
    // Back to the single level and the full set of shared keys, so the sprite entry is the only
    // thing left to refuse. Entry 2 is not among the sprite entries the layout test finds filled.
    EXPECT_THAT([&] { build(); }, ::testing::ThrowsMessage<LevelSetError>(HasSubstr(
                                      "\"mode1Sprites\" entry 2: the play-mode-1 load reads no such entry")));
}

} // namespace
} // namespace kelvra::tools
