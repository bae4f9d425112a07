/*
 * Checks the writer that turns JSON level sources and text maps into the binary packs, by
 * comparing the packs read back with expected bytes. One group builds the sample set from the
 * source tree once, keeps the result in a static pointer and walks the records as a reader would.
 * Another writes small sources into a temporary folder, builds them and compares whole entries or
 * the text of the LevelSetError. In that second group the sources must be written before build()
 * is called, since it takes the files as they stand at that moment. A few tests call the encoders
 * directly, without a folder.
 */
#include "tools/lib/LevelSetWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "tests/tools/support/LevelSetPacks.h"
#include "tests/tools/support/TempFolder.h"
#include "tools/lib/CameraFixtures.h"
#include "tools/lib/StringPoolTable.h"

#ifndef KELVRA_SOURCE_DIR
// With the fallback, the data paths start at the working directory, so the tests then have to be
// run from the root of the source tree.
#define KELVRA_SOURCE_DIR "."
#endif

namespace kelvra::tools {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using Bytes = std::vector<uint8_t>;
using Packs = testing::LevelPacks;

using testing::le16;
using testing::readPacks;
using testing::samplePool;

// A small level set in a temporary folder: one level 1 whose files the test gives; the set and a
// 4 x 2 play map unless replaced.
class LevelSetFixture : public ::testing::Test {
  protected:
    // Replaces a file of the same name, which lets a test rewrite a source and build again. The
    // stream is a temporary, so the file is flushed and closed when the statement ends, before a
    // later build() reads it. Binary mode keeps "\n" a single byte on each platform.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(temp_.path() / name, std::ios::binary) << text;
    }
    // Runs before each test of the fixture. The set names one tile sprite, so slot 0 is the only
    // one a layer can use; a test that needs more levels overwrites levelset.json.
    void SetUp() override {
        write("levelset.json", R"({ "tileSprites": [ ")" KELVRA_SOURCE_DIR R"(/data/sprites/tiles.json" ],
                                     "levels": [ "level.json" ] })");
        // Row 0 is four empty cells and row 1 four ground cells. With the legend in level(), the
        // collision codes become 255 four times, then 25 four times.
        write("play.txt", "....\nGGGG\n");
    }
    // The level source: the play map layer and the given further keys.
    void level(const std::string& more) {
        // The argument is a piece of JSON without outer braces, such as "events": "events.json".
        // The comma is added only when there is something to join, because a trailing comma would
        // make the file invalid JSON.
        write("level.json", R"({ "level": 1, "spriteSlots": 1,
            "layers": [ { "layer": 3, "slot": 0, "map": "play.txt",
                          "legend": { ".": { "tile": -1, "collision": 255 }, "G": { "tile": 4, "collision": 25 } } } ])" +
                                (more.empty() ? "" : ", " + more) + " }");
    }
    // Can be called repeatedly in one test, with the current files read anew. A LevelSetError from
    // the writer passes through to the caller, which the refusal tests rely on.
    Packs build() {
        return readPacks(buildLevelSet(temp_.path() / "levelset.json", "kelvra_vga", samplePool()));
    }

    // GoogleTest makes a new fixture object for each test, so files written by one test are not
    // seen by another.
    testing::TempFolder temp_;
};

TEST(LevelSetWriterTest, LevelBitsSkipThePlayModeOneGaps) {
    // Bits 2, 5 and 9 belong to no level in this table. Level 1 therefore has mask 1 << 1 = 2, but
    // level 2 has 1 << 3 = 8; the mask tests below depend on this shift.
    const int bits[kLevelCount] = {0, 1, 3, 4, 6, 7, 8, 10};
    for (int level = 0; level < kLevelCount; ++level)
        EXPECT_EQ(levelBit(level), bits[level]) << "level " << level;
}

// The sample's level 1, read back through the record formats the loaders take.
class SampleLevelOneTest : public ::testing::Test {
  protected:
    // Runs once for the whole suite, so the sample is not rebuilt for each test. The tests share
    // the result and must only read it.
    static void SetUpTestSuite() {
        packs_ = new Packs(readPacks(
            buildLevelSet(KELVRA_SOURCE_DIR "/data/levels/levelset.json", "kelvra_vga", samplePool())));
    }
    static void TearDownTestSuite() {
        delete packs_;
        packs_ = nullptr;
    }
    // A wrong index first reports the pack's name through EXPECT_LT, then at() throws and ends the
    // test. ASSERT_LT would not compile here, since it returns void from a function that returns a
    // reference. The reference is valid until TearDownTestSuite.
    static const Bytes& entry(const std::string& pack, size_t n) {
        const auto& entries = packs_->at(pack);
        EXPECT_LT(n, entries.size()) << pack;
        return entries.at(n).data;
    }
    // Owned by the suite: set in SetUpTestSuite, deleted and nulled in TearDownTestSuite. It is
    // static because those two functions run without a fixture object.
    static Packs* packs_;
};
Packs* SampleLevelOneTest::packs_ = nullptr;

TEST_F(SampleLevelOneTest, EveryPackHoldsTheEntriesUpToItsHighestUsedOne) {
    // The counts include empty entries, which keep later ones at their index: "/tilelayers" has 42
    // although its first 21 hold nothing for this sample.
    const std::map<std::string, size_t> counts = {
        {"/entities", 3},
        {"/sprites", 43},
        {"/objects", 3},
        {"/collision", 4},
        {"/decorations", 2},
        {"/zones", 3},
        {"/triggers", 3},
        {"/linkpoints", 2},
        {"/anchors", 3},
        {"/launchers", 2},
        {"/attachzones", 3},
        {"/levels", 5},
        {"/decosprites", 5},
        {"/tilelayers", 42},
        {"/events", 3},
        {"/pendulums", 3},
        // Level 3, the play-mode-1 shaft, and the packs the play-mode-1 levels share.
        {"/m1chunks1", 16},
        {"/m1objects1", 4},
        {"/m1sprites", 11},
        {"/m1background", 1},
        {"/m1aim", 6},
    };
    // The equal count here and the lookup of each name below together prove that the two sets of
    // names are the same, so an extra pack fails as well as a lacking one.
    ASSERT_EQ(packs_->size(), counts.size());
    for (const auto& [name, count] : counts) {
        ASSERT_TRUE(packs_->count(name)) << name;
        const auto& entries = packs_->at(name);
        EXPECT_EQ(entries.size(), count) << name;
        for (size_t e = 0; e < entries.size(); ++e)
            if (entries[e].method) {
                // The method is optional. An entry that has none is passed over; one that has it
                // must give 0.
                EXPECT_EQ(*entries[e].method, 0) << name << " entry " << e << " is stored";
            }
    }
    EXPECT_EQ(packs_->at("/attachzones")[1].data.size(), 2u * 16 + 6u * 10) << "two platforms, six points";
    EXPECT_EQ(packs_->at("/anchors")[1].data.size(), 2u * 8) << "a ready and an active anchor";
    EXPECT_EQ(packs_->at("/launchers")[1].data.size(), 2u * 13) << "two launchers";
    EXPECT_EQ(packs_->at("/objects")[1].data.size(), 5u * 14) << "five chain records";
    // The basin's bounds zone, then its water (code 13 with kind 2 in the byte the loader shifts up),
    // the framed area (kind 0), the column (kind 6) and the kill zone at the gap's bottom.
    const Bytes& zones = packs_->at("/zones")[1].data;
    ASSERT_EQ(zones.size(), 5u * 12) << "five zone records";
    // Records are 12 bytes long and start at 0, 12, 24, 36 and 48. The kind is byte 10 of its
    // record, so the three code 13 zones have theirs at 12 + 10 = 22, 24 + 10 = 34 and 36 + 10 =
    // 46.
    EXPECT_EQ((std::array<int, 8>{zones[0], zones[12], zones[22], zones[24], zones[34], zones[36], zones[46],
                                  zones[48]}),
              (std::array<int, 8>{11, 13, 2, 13, 0, 13, 6, 10}));
}

TEST_F(SampleLevelOneTest, EachProgramGetsThePresetOfItsPicture) {
    // Builds the same sources for the second program. This copy is local to the test, while the
    // shared packs serve as the other side of the comparison.
    Packs qvga =
        readPacks(buildLevelSet(KELVRA_SOURCE_DIR "/data/levels/levelset.json", "kelvra_qvga", samplePool()));
    // Frame 0 the default band, frame 1 the middle quarter of the picture, 2 to 9 the band again.
    using Presets = std::vector<std::array<int, 4>>;
    // Each number of the small preset is half of its counterpart: 240, 0, 160, 480 becomes 120, 0,
    // 80, 240. Frame 1 is replaced below in both lists.
    Presets vga(10, {240, 0, 160, 480}), small(10, {120, 0, 80, 240});
    vga[1] = {160, 120, 320, 240};
    small[1] = {80, 60, 160, 120};
    EXPECT_EQ(entry("/sprites", kCameraPresetEntry), encodeSprite(presetRectSprite(vga)));
    EXPECT_EQ(qvga.at("/sprites")[kCameraPresetEntry].data, encodeSprite(presetRectSprite(small)));
    // The same entries in every pack but the play-mode-1 sprites (kelvra_qvga's slot n reads entry n, up to
    // 11); those without lengths or art (the play-mode-0 maps, the collision codes, the aim tables) hold
    // the same bytes.
    for (const auto& [name, entries] : qvga) {
        // "/m1sprites" is left out because its length differs between the programs: 11 entries in
        // the shared build, 12 here. For the other packs the equal length also makes the
        // entry-by-entry comparison below stay within both lists.
        if (name != "/m1sprites") {
            ASSERT_EQ(entries.size(), packs_->at(name).size()) << name;
        }
    }
    EXPECT_EQ(qvga.at("/m1sprites").size(), 12u);
    for (const char* name : {"/tilelayers", "/collision", "/m1aim"})
        for (size_t e = 0; e < qvga.at(name).size(); ++e)
            EXPECT_EQ(qvga.at(name)[e].data, packs_->at(name)[e].data) << name << " entry " << e;
}

TEST_F(SampleLevelOneTest, InfoRowLayersAndCollisionAgree) {
    const Bytes& info = entry("/levels", 0);
    ASSERT_EQ(info.size(), 2u + 128u) << "a byte[] of 128: type byte, length byte, the rows";
    EXPECT_EQ(info[0], 0) << "byte[]";
    // Each level has a row of 16 bytes after the two header bytes, so level 1 covers bytes 18 to
    // 33. The first byte of a row is the number of sprite slots, which the next checks read for
    // the other levels: level 2's is at 2 + 32 = 34.
    const Bytes row(info.begin() + 2 + 16, info.begin() + 2 + 32);
    EXPECT_EQ(row, (Bytes{2, 255, 255, 1, 0, 255, 0, 0, 0, 0, 2, 1, 0, 0, 0, 0}));
    for (int level : {0, 3, 4, 5, 6, 7})
        EXPECT_EQ(info[size_t(2 + 16 * level)], 0) << "level " << level << " has no slots";
    EXPECT_EQ(info[size_t(2 + 16 * 2)], 2) << "level 2 uses both tile sprites";
    EXPECT_FALSE(entry("/levels", 1).empty());
    EXPECT_FALSE(entry("/levels", 2).empty());

    // A layer takes three consecutive entries: a header with width and height as little-endian
    // words, the cells, and the flip flags. This one sits at 21 to 23, so {20, 0, 15, 0} means 20
    // x 15 cells and entry 23 holds 300 flag bytes.
    const Bytes& background = entry("/tilelayers", size_t(tileLayerEntry(1, 2)));
    EXPECT_EQ(background, (Bytes{20, 0, 15, 0}));
    const Bytes& play = entry("/tilelayers", size_t(tileLayerEntry(1, 3)));
    ASSERT_EQ(play, (Bytes{60, 0, 15, 0}));
    // The play layer follows at 24 to 26, so 25 holds its cells at two bytes each: 60 x 15 cells
    // make 1800 bytes. The collision entry has one byte for each cell, 900 in all, which lets one
    // index serve both.
    const Bytes& cells = entry("/tilelayers", 25);
    const Bytes& codes = entry("/collision", 2);
    ASSERT_EQ(cells.size(), 2u * 60 * 15);
    ASSERT_EQ(codes.size(), 60u * 15);
    // Every empty cell of the play map is empty and every drawn one holds a code of the legend.
    const std::set<int> drawnCodes = {0, 2, 4, 6, 7, 24, 25, 67, 68};
    // Gathers the codes that really occur. The loop proves that no foreign code is present, and
    // the comparison after it that no code of the legend goes unused.
    std::set<int> used;
    for (size_t i = 0; i < codes.size(); ++i) {
        // The tile is a signed word, with -1 for an empty cell. Such a cell must carry code 255,
        // and 255 is not among the drawn codes, so the two kinds of cell cannot be confused.
        if (le16(cells, 2 * i) == -1) {
            ASSERT_EQ(codes[i], 255) << "cell " << i;
        } else {
            ASSERT_TRUE(drawnCodes.count(codes[i])) << "cell " << i << " code " << int(codes[i]);
            used.insert(codes[i]);
        }
    }
    EXPECT_EQ(used, drawnCodes);
    // Entries before level 1's first layer are present but empty. They have to stay, or
    // tileLayerEntry would point at the wrong data.
    for (size_t e = 0; e < 21; ++e)
        EXPECT_TRUE(entry("/tilelayers", e).empty()) << "entry " << e;
    EXPECT_EQ(entry("/tilelayers", 23), Bytes(20 * 15, 0)) << "flags, none flipped";
    EXPECT_EQ(entry("/tilelayers", 26), Bytes(60 * 15, 0));
}

TEST_F(SampleLevelOneTest, MasksGiveLevelOneItsSlots) {
    const Bytes& features = entry("/sprites", 0);
    // The array starts with two bytes: the element type in the low four bits of the first, then
    // the number of elements. The values begin at offset 2.
    ASSERT_EQ(features[0] & 0x0F, 1) << "short[]";
    ASSERT_EQ(features[1], kFeatureSlotCount);
    const std::set<int> drawn = {0,  1,  3,  4,  6,  7,  10, 12, 13, 14, 15, 16, 18, 20, 22,
                                 23, 24, 25, 27, 28, 29, 30, 32, 33, 34, 35, 36, 37, 38, 40};
    const std::set<int> levelTwo = {0, 3, 10, 12, 20, 22, 28, 30, 31, 32};
    // The high four bits of the first byte tell the stored width, with 0 for one byte per element.
    // The test accepts either width, so it does not break when larger masks need words.
    const int elementBytes = (features[0] >> 4) == 0 ? 1 : 2;
    for (int slot = 0; slot < kFeatureSlotCount; ++slot) {
        const int v =
            elementBytes == 1 ? int8_t(features[size_t(2 + slot)]) : le16(features, size_t(2 + 2 * slot));
        // Slot 0 is in both sets and must hold 2 | 8 = 10, slot 1 only in level 1's and holds 2,
        // slot 31 only in level 2's and holds 8. Slot 2 is in neither and must be 0.
        EXPECT_EQ(v,
                  (drawn.count(slot) ? 1 << levelBit(1) : 0) | (levelTwo.count(slot) ? 1 << levelBit(2) : 0))
            << "slot " << slot;
        // Entry 0 is the mask array itself, so the sprite of slot n is entry n + 1.
        EXPECT_FALSE(entry("/sprites", size_t(slot + 1)).empty()) << "every slot has a sprite";
    }
    EXPECT_FALSE(entry("/sprites", kCameraPresetEntry).empty());
    // This table is turned round compared with the feature masks: it is indexed by level bit and
    // the value is the mask of slots. Level 1 has 15, the four lowest bits; level 2's bit 3 must
    // be 0.
    const Bytes& decorations = entry("/decosprites", 0);
    ASSERT_EQ(decorations[0] & 0x0F, 2) << "int[]";
    ASSERT_EQ(decorations[1], kLevelBitCount);
    for (int bit = 0; bit < kLevelBitCount; ++bit)
        EXPECT_EQ(int8_t(decorations[size_t(2 + bit)]), bit == levelBit(1) ? 15 : 0) << "bit " << bit;
}

TEST_F(SampleLevelOneTest, TriggersNameRecordsOfTheirKind) {
    // Records follow each other without a count or a length field, so the walk takes each length
    // from the type. A record starts with its type and its id as words. References are checked
    // only after the walk, because a trigger may name a record that comes later.
    const Bytes& data = entry("/triggers", 1);
    std::map<int, int> typeOfId;
    std::vector<std::array<int, 3>> triggers; // kind, param, extra
    for (size_t at = 0; at < data.size();) {
        const int type = le16(data, at);
        // Types 31 and 33 take 18 bytes and type 70 takes 8; the remaining ones are read as 12. A
        // wrong length would make the next type be read from the middle of a record.
        const int length = type == 31 || type == 33 ? 18 : type == 70 ? 8 : 12;
        ASSERT_TRUE(typeOfId.emplace(le16(data, at + 2), type).second) << "record ids are unique";
        if (type == 31) triggers.push_back({le16(data, at + 12), le16(data, at + 14), le16(data, at + 16)});
        at += size_t(length);
        ASSERT_LE(at, data.size()) << "the last record is whole";
    }
    // For these trigger kinds the parameter is a record id, and the value is the type that record
    // must have. Kind 2 must name type 33, a camera zone, and kind 6 another trigger, type 31. An
    // id that no record has makes at() throw.
    const std::map<int, int> namedType = {{2, 33}, {6, 31}, {11, 52}, {17, 69}};
    std::multiset<int> kinds;
    std::vector<int> started;
    for (const auto& [kind, param, extra] : triggers) {
        kinds.insert(kind);
        if (namedType.count(kind)) {
            EXPECT_EQ(typeOfId.at(param), namedType.at(kind)) << "kind " << kind;
        }
        if (kind == 4) {
            EXPECT_EQ(param, 8) << "the barrier's sequence";
        }
        // Kept in file order, so the later comparison also fixes the order in which these triggers
        // stand. The ids are those of event sequences, not of trigger records.
        if (kind == 3) started.push_back(param);
        if (kind == 21) {
            EXPECT_EQ(param, 2) << "two creatures";
        }
        if (kind == 5) {
            EXPECT_EQ((std::array<int, 2>{param, extra}), (std::array<int, 2>{-1, -1})) << "defaults";
        }
    }
    EXPECT_EQ(kinds,
              (std::multiset<int>{1, 2, 3, 3, 3, 4, 5, 6, 6, 8, 9, 11, 15, 15, 17, 17, 17, 17, 20, 21, 23}));
    EXPECT_EQ(started, (std::vector<int>{20, 8, 9})) << "the end, the gate, the imp";
}

TEST_F(SampleLevelOneTest, EventsAndEntitiesWalkToTheirEnds) {
    // The chunk holds counts but no byte lengths, so it can only be read from front to back. One
    // misread size shifts whatever follows, which is why ending exactly at chunk.size() is a
    // strong check of the whole layout.
    const Bytes& chunk = entry("/events", 1);
    ASSERT_FALSE(chunk.empty());
    EXPECT_EQ(chunk[0], 5);
    size_t p = 1;
    std::vector<int> ids, headers;
    for (int s = 0; s < chunk[0]; ++s) {
        ids.push_back(le16(chunk, p));
        const int tracks = int8_t(chunk.at(p + 2));
        // The sequence header is five bytes: the id word, the number of tracks and two further
        // bytes that this walk skips.
        p += 5;
        for (int t = 0; t < tracks; ++t) {
            const size_t start = p;
            const int type = int8_t(chunk.at(p));
            // A track header is a type byte, one more byte and the step count as a word. Types 2
            // and 3 put a target word before the count, which makes their header 6 bytes instead
            // of 4.
            size_t q = p + 2 + (type == 2 || type == 3 ? 2 : 0);
            const int steps = le16(chunk, q);
            p = q + 2;
            headers.push_back(int(p - start));
            for (int st = 0; st < steps; ++st) {
                const int commands = int8_t(chunk.at(p + 2));
                // A step begins with a word for its time and the number of its commands.
                p += 3;
                // A command is its code byte and as many operand bytes as commandOperandCount
                // gives for that code, so the writer and a reader must agree on that table.
                for (int c = 0; c < commands; ++c)
                    p += 1 + size_t(commandOperandCount(int8_t(chunk.at(p))));
            }
        }
    }
    EXPECT_EQ(p, chunk.size());
    EXPECT_EQ(ids, (std::vector<int>{7, 8, 20, 145, 9}));
    EXPECT_EQ(headers, (std::vector<int>{4, 4, 6, 4, 4, 4, 4, 4, 6}))
        << "the intro's bird track is of type 3, the imp's of type 2";

    const Bytes& layer = entry("/entities", 1);
    // Entity records differ in length by their first byte, and the walk steps by this map. A type
    // that is not listed makes at() throw instead of letting the walk go astray.
    const std::map<int, size_t> lengths = {{7, 7}, {26, 10}, {40, 10}, {30, 6}, {91, 7}};
    std::vector<int> types;
    for (size_t at = 0; at < layer.size(); at += lengths.at(layer[at]))
        types.push_back(layer.at(at));
    EXPECT_EQ(types, (std::vector<int>{7, 26, 40, 30, 30, 30, 30, 30, 30, 30, 30, 91, 26, 26}));
    // After the type come the id as a word, then the words 64 and 160 + 1 * 256 = 416.
    EXPECT_EQ((Bytes(layer.begin(), layer.begin() + 7)), (Bytes{7, 0, 0, 64, 0, 160, 1})) << "the hero, id 0";
}

TEST_F(LevelSetFixture, RecordsAndChunksAreWrittenAsTheLoadersWalkThem) {
    // Records are numbered from 1 in file order whether or not they have a name. "zone" becomes 1,
    // so the trigger's parameter is written as 1, 0; the two nameless records are 2 and 3.
    write("triggers.json", R"([ { "id": "zone", "type": "camera-zone", "presetFrame": 3 },
        { "type": "trigger", "kind": 26, "param": "zone", "x": -5, "width": 300 },
        { "type": "auxiliary", "value1": -1, "value4": 9 } ])");
    // "bytes" gives raw values for header fields: two in the sequence, three after the track's
    // type and two in place of the step's time. They must come out unchanged and in the same
    // positions.
    write("events.json", R"({ "sequences": [ { "id": 300, "bytes": [1, 2], "tracks": [
        { "type": 3, "bytes": [5, 6, 7], "steps": [ { "bytes": [8, 9], "commands": [
          { "code": 36, "operands": [1, 2, 3, 4, 5, 6, 7, 8] }, { "code": 109 } ] } ] } ] } ] })");
    write("entities.json",
          R"([ { "type": 30, "x": 1, "y": 2, "kind": 3 }, { "type": 91, "x": 258, "y": -1 } ])");
    // "a" names "b" before that record appears, so the names have to be collected before the
    // partners are written. Slot 38 is listed because an entity is refused when the level does not
    // load the feature slot it is drawn from.
    level(
        R"("triggers": "triggers.json", "events": "events.json", "entities": "entities.json", "featureSlots": [38],
             "linkPoints": [ { "id": "a", "x": 1, "partner": "b" }, { "id": "b", "partner": "a" }, { "x": 7 } ])");
    const Packs packs = build();
    // Words are little-endian and negative ones in two's complement: -5 is 0xFB, 0xFF and 300 is
    // 0x2C, 1, since 44 + 256 = 300. Fields the source leaves out are written as 0.
    EXPECT_EQ(packs.at("/triggers")[1].data,
              (Bytes{33, 0, 1, 0, 0,    0,    0, 0, 0,    0, 0, 0, 0,  0, 0, 0, 3, 0, //
                     31, 0, 2, 0, 0xFB, 0xFF, 0, 0, 0x2C, 1, 0, 0, 26, 0, 1, 0, 0, 0, //
                     70, 0, 3, 0, 0xFF, 0,    0, 9}));
    EXPECT_EQ(packs.at("/events")[1].data,
              (Bytes{1, 0x2C, 1, 1, 1, 2, 3, 5, 6, 7, 1, 0, 8, 9, 2, 36, 1, 2, 3, 4, 5, 6, 7, 8, 109}));
    // The type 30 record has no id field and is 6 bytes long. The type 91 record does have one,
    // and holds -1 as it is given no id.
    EXPECT_EQ(packs.at("/entities")[1].data, (Bytes{30, 1, 0, 2, 0, 3, 91, 0xFF, 0xFF, 2, 1, 0xFF, 0xFF}));
    // Each record is its own number, x, y and the partner's number. The third one has no partner
    // and gets -1 rather than 0.
    EXPECT_EQ(packs.at("/linkpoints")[1].data,
              (Bytes{1, 0, 1, 0, 0, 0, 2, 0, 2, 0, 0, 0, 0, 0, 1, 0, 3, 0, 7, 0, 0, 0, 0xFF, 0xFF}));
    EXPECT_EQ(packs.at("/collision")[2].data, (Bytes{255, 255, 255, 255, 25, 25, 25, 25}));
    // Entry 0 and level 1's entry, with nothing added for higher levels.
    EXPECT_EQ(packs.at("/events").size(), 2u);
}

TEST_F(LevelSetFixture, StepTimesTrackTargetsAndWordOperandsAreWrittenLittleEndian) {
    write("triggers.json", R"([ { "id": "gate", "type": "trigger", "kind": 4 } ])");
    write("events.json", R"({ "sequences": [ { "id": 8, "tracks": [
        { "type": 2, "target": 300, "steps": [ { "time": 513, "commands": [
          { "code": 11, "operands": [ { "word": 1856 }, { "word": -2 } ] }, { "code": 110, "operands": ["gate"] },
          { "code": 101, "operands": [ 5, { "word": 258 }, 6 ] } ] } ] } ] } ] })");
    level(R"("triggers": "triggers.json", "events": "events.json")");
    // Time 513 is 2 * 256 + 1 and becomes 1, 2. The words 1856 and -2 become 0x40, 7 and 0xFE,
    // 0xFF, and 258 becomes 2, 1 between the plain bytes 5 and 6. "gate" is the first record, so
    // it is written as the single byte 1.
    EXPECT_EQ(build().at("/events")[1].data, (Bytes{1, 8,  0,    1, 0,    0,    2,   0, 0x2C, 1, 1, 0, 1, 2,
                                                    3, 11, 0x40, 7, 0xFE, 0xFF, 110, 1, 101,  5, 2, 1, 6}));
}

TEST_F(LevelSetFixture, AnEntityTrackNamesItsEntityByTheIdOfItsRecord) {
    // Pick-ups take no number; ids count the other records in order, id-less ones not at all.
    write("entities.json", R"([ { "type": 7, "id": "hero" }, { "type": 30, "kind": 1 }, { "type": 91 },
        { "type": 91, "id": "wheel" } ])");
    // Writes the events with one track and a level that names both files, so each call leaves a
    // complete source for the next build().
    const auto events = [this](const char* track) {
        write("events.json", std::string(R"({ "sequences": [ { "id": 9, "tracks": [ )") + track + " ] } ] }");
        level(R"("events": "events.json", "entities": "entities.json", "featureSlots": [38])");
    };
    events(
        R"({ "type": 2, "target": "wheel", "steps": [ { "time": 1, "commands": [ { "code": 109 } ] } ] })");
    // The hero is 0 and the wheel 1, because neither the pick-up nor the type 91 record without an
    // id is counted. The target is therefore the word 1, 0 after the track's first two bytes.
    EXPECT_EQ(build().at("/events")[1].data, (Bytes{1, 9, 0, 1, 0, 0, 2, 0, 1, 0, 1, 0, 1, 0, 1, 109}));
    // "crate" is no record's id. "wheel" is one, but a track of type 3 does not accept an entity's
    // name. The steps are empty, so no command can be the cause of the refusal.
    for (const char* refused : {R"({ "type": 2, "target": "crate", "steps": [] })",
                                R"({ "type": 3, "target": "wheel", "steps": [] })"}) {
        events(refused);
        EXPECT_THROW(build(), LevelSetError) << refused;
    }
}

TEST(LevelRecordsTest, FeatureRecordsTakeTheLoadersLayouts) {
    struct Case {
        const char* feature;
        const char* records;
        Bytes bytes;
    };
    // The values show the width and sign of the fields: a launcher's speed 300 takes two bytes,
    // its direction 200 one, and a pendulum's length 500 becomes 0xF4, 1. In the attach zones the
    // zone record counts as number 1, so "p1" is 2 and "p2" is 3.
    const Case cases[] = {
        {"decorations",
         R"([ { "type": "animated", "x": 1, "y": 2, "slot": 3, "animation": 4, "set": 4 } ])",
         {20, 1, 0, 2, 0, 3, 4, 4}},
        {"zones",
         R"([ { "code": 13, "x": 100, "y": 200, "width": 300, "height": 40, "parameter": 250 } ])",
         {13, 0, 100, 0, 200, 0, 0x2C, 1, 40, 0, 250, 0}},
        {"anchors", R"([ { "x": -2, "y": 3, "parameter": 4, "state": 5 } ])", {0xFE, 0xFF, 3, 0, 4, 0, 5, 0}},
        {"launchers",
         R"([ { "x": 1, "y": 2, "appearance": -1, "speed": 300, "firstDuration": 10, "secondDuration": 20,
                "direction": 200, "reach": 7 } ])",
         {1, 0, 2, 0, 0xFF, 0x2C, 1, 10, 0, 20, 0, 200, 7}},
        {"pendulums",
         R"([ { "x": 1, "y": 2, "word7": 3, "mirror": 1, "phase": -4, "amplitude": 5, "speed": 6, "word12": 7,
                "length": 500 } ])",
         {1, 0, 2, 0, 3, 1, 0xFC, 5, 6, 7, 0xF4, 1}},
        // A zone names its first path point, a point the next one; -1, -2 and -3 stand for themselves.
        {"attachZones",
         R"([ { "record": "zone", "first": "p1", "firstDuration": 2, "secondDuration": 3, "word6": 1, "word7": 2,
                "word8": 3, "word9": 4, "word18": -1 },
              { "id": "p1", "x": 10, "y": 20, "next": "p2" },
              { "id": "p2", "kind": 1, "x": 30, "y": 40, "next": -3 } ])",
         {43, 0, 1, 2, 0,  3, 0,  4, 0,    2,   0, 2, 0, 3, 0, 0xFF, //
          0,  0, 2, 0, 10, 0, 20, 0, 3,    0,                        //
          1,  0, 3, 0, 30, 0, 40, 0, 0xFD, 0xFF}},
        {"objects",
         R"([ { "x": 5, "y": 6, "kind": 2, "count": 3, "halfSpacing": 4, "paramA": -1, "paramB": 9, "paramC": 10,
                "attachIndex": -1, "value": 7 } ])",
         {5, 0, 6, 0, 2, 3, 4, 0xFF, 0xFF, 9, 5, 0xFF, 7, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(featureRecordBytes(c.feature, nlohmann::json::parse(c.records), "level.json"), c.bytes)
            << c.feature;
    // A zone record starts with 43 where a path point has its kind. A point of kind 43 would look
    // like the start of a zone, so it has to be refused. The file name passed in must head the
    // message.
    EXPECT_THAT(
        [] { featureRecordBytes("attachZones", nlohmann::json::parse(R"([ { "kind": 43 } ])"), "l.json"); },
        ::testing::ThrowsMessage<LevelSetError>(HasSubstr("l.json: record 0: a path point's kind")));
}

TEST_F(LevelSetFixture, LevelsShareThePacksAtTheirOwnEntries) {
    write("levelset.json", R"({ "tileSprites": [ ")" KELVRA_SOURCE_DIR R"(/data/sprites/tiles.json" ],
                                 "levels": [ "level.json", "level2.json" ] })");
    level(R"("featureSlots": [0, 40], "decorationSlots": [])");
    // Same map as level 1 but other tiles, code 0 and flip 3, so bytes that end up in the wrong
    // level's entry would show.
    write("level2.json", R"({ "level": 2, "spriteSlots": 1, "featureSlots": [40],
        "layers": [ { "layer": 3, "slot": 0, "map": "play.txt",
                      "legend": { ".": { "tile": -1, "collision": 255 }, "G": { "tile": 7, "collision": 0, "flip": 3 } } } ],
        "pendulums": [ { "length": 1 } ] })");
    const Packs packs = build();
    // Level 2's play layer is the highest one used, and its flags are the last of its three
    // entries, so the pack ends there.
    EXPECT_EQ(packs.at("/tilelayers").size(), size_t(tileLayerEntry(2, 3) + 3));
    EXPECT_EQ(packs.at("/tilelayers")[size_t(tileLayerEntry(2, 3) + 2)].data,
              (Bytes{0, 0, 0, 0, 3, 3, 3, 3}));
    EXPECT_EQ(packs.at("/tilelayers")[size_t(tileLayerEntry(1, 3) + 2)].data, Bytes(8, 0))
        << "no cell flipped";
    EXPECT_EQ(packs.at("/collision")[3].data, (Bytes{255, 255, 255, 255, 0, 0, 0, 0}));
    // Level 2's pendulums are entry 2; the lower two entries are there to keep that index. The
    // single record gives only its length and still takes the full 12 bytes.
    EXPECT_EQ(packs.at("/pendulums").size(), 3u);
    EXPECT_EQ(packs.at("/pendulums")[2].data.size(), 12u);
    EXPECT_TRUE(packs.at("/linkpoints")[1].data.empty()) << "level 1 has an entry, even without records";
    EXPECT_EQ(packs.at("/linkpoints").size(), 2u) << "level 2 has none";
    const Bytes& masks = packs.at("/sprites")[0].data;
    EXPECT_EQ(masks[2 + 0], 1 << levelBit(1));
    // Both levels list slot 40, so their bits are joined: 2 | 8 = 10. Slot 0 is listed by level 1
    // alone and holds 2.
    EXPECT_EQ(masks[2 + 40], (1 << levelBit(1)) | (1 << levelBit(2)));

    // Naming one file twice is enough to repeat a level number, which would put two levels at the
    // same entries.
    write("levelset.json", R"({ "tileSprites": [ ")" KELVRA_SOURCE_DIR R"(/data/sprites/tiles.json" ],
                                 "levels": [ "level.json", "level.json" ] })");
    EXPECT_THAT([&] { build(); },
                ::testing::ThrowsMessage<LevelSetError>(HasSubstr("level.json: level 1 is given twice")));
}

TEST_F(LevelSetFixture, RefusalsNameTheFileAndTheRecord) {
    // An empty file name means that the case needs no further source. All parts of the message
    // must occur in the error text, in any order.
    struct Case {
        const char* label;
        std::string file, text; // a further source file
        std::string more;       // further keys of the level
        std::vector<std::string> message;
    };
    const std::string triggers = R"("triggers": "t.json")";
    // Each source should break just one rule, so that the expected message is the one that
    // appears. Coordinates are signed words, so 40000 is past 32767; an entity's layer of 200 is
    // past a signed byte's 127. A word operand counts as two bytes: 1, a word and 3 make 4 where
    // code 104 takes 3, while the single word for code 102 has the right size and fails only by
    // its value.
    const std::vector<Case> cases = {
        {"value too wide",
         "t.json",
         R"([ { "id": "big", "type": "trigger", "kind": 1, "x": 40000 } ])",
         triggers,
         {"t.json: record 0 ('big')", "\"x\" 40000 does not fit"}},
        {"unresolved id",
         "t.json",
         R"([ { "id": "cam", "type": "trigger", "kind": 2, "param": "nowhere" } ])",
         triggers,
         {"t.json: record 0 ('cam')", "'nowhere' names no record"}},
        {"id of the wrong kind",
         "t.json",
         R"([ { "id": "b", "type": "camera-bounds" }, { "id": "cam", "type": "trigger", "kind": 2, "param": "b" } ])",
         triggers,
         {"record 1 ('cam')", "'b' is a camera-bounds, not a camera-zone"}},
        {"unknown sequence",
         "t.json",
         R"([ { "id": "end", "type": "trigger", "kind": 3, "param": "ending" } ])",
         triggers,
         {"record 0 ('end')", "'ending' names no record"}},
        {"operand count",
         "e.json",
         R"({ "sequences": [ { "id": 1, "tracks": [ { "type": 0, "steps": [ { "commands": [
             { "code": 102, "operands": [1] } ] } ] } ] } ] })",
         R"("events": "e.json")",
         {"e.json: sequence 0 track 0 step 0 command 0", "takes 2 operand bytes, not 1"}},
        {"word operand too wide",
         "e.json",
         R"({ "sequences": [ { "id": 1, "tracks": [ { "type": 0, "steps": [ { "commands": [
             { "code": 102, "operands": [ { "word": 40000 } ] } ] } ] } ] } ] })",
         R"("events": "e.json")",
         {"e.json: sequence 0 track 0 step 0 command 0", "a word operand is"}},
        {"words overrunning the count",
         "e.json",
         R"({ "sequences": [ { "id": 1, "tracks": [ { "type": 0, "steps": [ { "commands": [
             { "code": 104, "operands": [ 1, { "word": 2 }, 3 ] } ] } ] } ] } ] })",
         R"("events": "e.json")",
         {"command 0", "takes 3 operand bytes, not 4"}},
        {"time and bytes both",
         "e.json",
         R"({ "sequences": [ { "id": 1, "tracks": [ { "type": 0, "steps": [ { "time": 3, "bytes": [3, 0] } ] } ] } ] })",
         R"("events": "e.json")",
         {"e.json: sequence 0 track 0 step 0", "\"time\" or \"bytes\", not both"}},
        {"entity field",
         "n.json",
         R"([ { "type": 26, "id": "w", "layer": 200 } ])",
         R"("entities": "n.json")",
         {"n.json: record 0 ('w')", "\"layer\" 200 does not fit"}},
        {"unknown entity type",
         "n.json",
         R"([ { "type": 5 } ])",
         R"("entities": "n.json")",
         {"n.json: record 0", "no entity record of type 5"}},
        {"collision size",
         "c.txt",
         "...\n...\n",
         R"("collision": { "map": "c.txt", "legend": { ".": 255 } })",
         {"c.txt", "the collision map is 3 x 2 cells, tile layer 3 4 x 2"}},
        {"feature the level lacks",
         "",
         "",
         R"("pendulums": [])",
         {"level.json", "no entry for \"pendulums\""}},
        {"unknown field",
         "",
         "",
         R"("decorations": [ { "type": "static", "frame": 0, "colour": 1 } ])",
         {"\"decorations\": record 0", "unknown field \"colour\""}},
        {"unknown link point",
         "",
         "",
         R"("linkPoints": [ { "id": "a", "partner": "z" } ])",
         {"\"linkPoints\": record 0 ('a')", "'z' names no record"}},
        {"decoration from a slot the level does not load",
         "",
         "",
         R"("decorations": [ { "type": "animated", "slot": 1 } ])",
         {"\"decorations\": record 0", "decoration slot 1 is not one of the level's \"decorationSlots\""}},
        {"creature from a slot the level does not load",
         "n.json",
         R"([ { "type": 26, "id": "w" } ])",
         R"("entities": "n.json", "featureSlots": [25])",
         {"n.json: record 0 ('w')",
          "drawn from feature slot 3, which the level's \"featureSlots\" do not load"}},
        {"spawner without its creatures' slot",
         "t.json",
         R"([ { "id": "s", "type": "trigger", "kind": 21 } ])",
         triggers,
         {"t.json: record 0 ('s')", "feature slot 29"}},
        {"repeated id",
         "t.json",
         R"([ { "id": "a", "type": "trigger" }, { "id": "a", "type": "auxiliary" } ])",
         triggers,
         {"record 1 ('a')", "already taken"}},
    };
    for (const Case& c : cases) {
        // Files of earlier cases stay in the folder, but the rewritten level names only the source
        // of the current case.
        if (!c.file.empty()) write(c.file, c.text);
        level(c.more);
        // Caught by hand because several parts of one message are checked. A build that succeeds
        // is recorded as a failure and the loop goes on; an exception of another type leaves the
        // test.
        try {
            build();
            ADD_FAILURE() << c.label << ": accepted";
        } catch (const LevelSetError& error) {
            for (const std::string& part : c.message)
                EXPECT_THAT(error.what(), HasSubstr(part)) << c.label;
        }
    }
}

TEST_F(LevelSetFixture, SetAndLevelMistakesAreRefused) {
    struct Case {
        const char* label;
        // The whole text of level.json. These cases leave out or change parts that level() writes
        // itself, so they cannot go through it.
        std::string level;
        const char* message;
    };
    // The limits are exclusive: the tile sprite has 8 tiles, so 7 is the last one and 8 is
    // refused. Slot 1 is refused although the level asks for two sprite slots, because the set
    // names a single tile sprite. Rows count from 0, so the 'G' on the second line of play.txt is
    // reported in row 1. A legend entry that is a bare number gives a tile but no collision code,
    // which the play map needs.
    const std::vector<Case> cases = {
        {"play-mode-1 level", R"({ "level": 3, "spriteSlots": 1 })", "level 3 is not a play-mode-0 level"},
        {"no play map", R"({ "level": 1, "spriteSlots": 1 })", "needs tile layer 3"},
        {"layer the table lacks",
         R"({ "level": 1, "spriteSlots": 1, "layers": [ { "layer": 1, "slot": 0, "map": "play.txt", "legend": {} } ] })",
         "level 1 has no tile layer 1"},
        {"slot past the set",
         R"({ "level": 1, "spriteSlots": 2, "layers": [ { "layer": 3, "slot": 1, "map": "play.txt", "legend": {} } ] })",
         "sprite slot 1 is not below"},
        {"character outside the legend",
         R"({ "level": 1, "spriteSlots": 1, "layers": [ { "layer": 3, "slot": 0, "map": "play.txt",
              "legend": { ".": { "tile": -1, "collision": 255 } } } ] })",
         "play.txt: the legend has no 'G' (row 1)"},
        {"tile past the tile sprite",
         R"({ "level": 1, "spriteSlots": 1, "layers": [ { "layer": 3, "slot": 0, "map": "play.txt",
              "legend": { ".": { "tile": -1, "collision": 255 }, "G": { "tile": 8, "collision": 25 } } } ] })",
         "legend 'G' names tile 8, but the tile sprite of slot 0 has 8"},
        {"play map without codes",
         R"({ "level": 1, "spriteSlots": 1, "layers": [ { "layer": 3, "slot": 0, "map": "play.txt",
              "legend": { ".": -1, "G": 4 } } ] })",
         "no collision code"},
    };
    for (const Case& c : cases) {
        write("level.json", c.level);
        EXPECT_THAT([&] { build(); }, ::testing::ThrowsMessage<LevelSetError>(HasSubstr(c.message)))
            << c.label;
    }
}

} // namespace
} // namespace kelvra::tools
