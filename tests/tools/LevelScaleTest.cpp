// kelvra_qvga's half-scale level set: the per-field rules, the records written by them, the sprites at
// half size and the sample set built both ways.
#include "tools/lib/LevelScale.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "tests/tools/support/LevelSetPacks.h"
#include "tests/tools/support/TempFolder.h"
#include "tools/lib/CameraFixtures.h"
#include "tools/lib/LevelRecords.h"
#include "tools/lib/LevelSetWriter.h"
#include "tools/lib/PngSheet.h"
#include "tools/lib/SpriteHalfScale.h"
#include "tools/lib/StringPoolTable.h"

#ifndef KELVRA_SOURCE_DIR
// Without a definition from the build, the data paths are relative to the folder the tests are
// started in.
#define KELVRA_SOURCE_DIR "."
#endif

namespace kelvra::tools {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using Bytes = std::vector<uint8_t>;
using Json = nlohmann::json;
using Packs = testing::LevelPacks;

using testing::le16;
using testing::readPacks;
using testing::samplePool;

// Every entity type the entity layer takes, found by asking it (so a type added later is covered too).
std::vector<int> entityTypes() {
    // Each number from 0 to 127 is tried with a record that holds nothing but its type. A
    // LevelSetError counts as "not a type" and is skipped; any other exception leaves the function
    // and fails the calling test. A type numbered 128 or above would need a wider loop.
    std::vector<int> types;
    for (int type = 0; type < 128; ++type) {
        try {
            entityLayerBytes(Json::array({{{"type", type}}}), "probe", IdTable{});
            types.push_back(type);
        } catch (const LevelSetError&) {
        }
    }
    return types;
}

TEST(LevelScaleTest, AFieldOrKindWithoutARuleIsRefusedWhileHalving) {
    EXPECT_EQ(scaledLevelValue("zones", "depth", 7, "here"), 7) << "nothing is looked up at full size";
    // Halving lasts as long as this object lives. The same lookup that returned 7 above now
    // throws, since a field without a rule could be either a length or a plain number.
    const ScopedLevelScale half;
    EXPECT_THAT([] { scaledLevelValue("zones", "depth", 7, "zones.json: record 0"); },
                ::testing::ThrowsMessage<LevelSetError>(AllOf(
                    HasSubstr("zones.json: record 0"), HasSubstr("\"depth\""), HasSubstr("\"zones\""))));
    EXPECT_THROW(scaledLevelValue("entity 200", "x", 7, "e"), LevelSetError);
    {
        // A nested guard can switch halving off for its own block. When it ends, the outer setting
        // is back, which the loop below relies on: 1001 gives 500 there, and -3 gives -1, where
        // rounding down would give -2.
        const ScopedLevelScale off(false);
        EXPECT_EQ(scaledLevelValue("zones", "x", 7, "here"), 7);
    }
    // Truncated toward zero, as the game halves.
    for (auto [full, halved] : {std::pair{1001, 500}, {-3, -1}, {-32768, -16384}, {1, 0}})
        EXPECT_EQ(scaledLevelValue("zones", "x", full, "here"), halved) << full;
}

// A small level 1 written for both programs.
class HalfScaleLevelTest : public ::testing::Test {
  protected:
    // The stream is a temporary, so the file is flushed and closed when the statement ends and a
    // build right after it reads the full text. Binary mode keeps the line ends of the maps as
    // given.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(temp_.path() / name, std::ios::binary) << text;
    }
    // Runs before each test of the fixture. Many of the numbers are odd or negative so that
    // truncation shows (1001, -3, 161, 33, -241), and fields that must stay as they are hold
    // values that halving would visibly change, such as a preset frame of 1, which would become 0.
    void SetUp() override {
        // The raw strings break off around KELVRA_SOURCE_DIR so that the macro is joined into the
        // path. The tile sprite comes from the source tree, while the level is named relative to
        // the temporary folder.
        write("levelset.json", R"({ "tileSprites": [ ")" KELVRA_SOURCE_DIR R"(/data/sprites/tiles.json" ],
                                     "cameraPresets": [ [241, -1, 160, 480] ], "levels": [ "level.json" ] })");
        write("play.txt", "....\nGGGG\n");
        write("level.json", R"({ "level": 1, "spriteSlots": 1, "featureSlots": [0, 3],
            "layers": [ { "layer": 3, "slot": 0, "map": "play.txt",
                          "legend": { ".": { "tile": -1, "collision": 255 }, "G": { "tile": 4, "collision": 25 } } } ],
            "zones": [ { "code": 13, "parameter": 2, "x": 1001, "y": -3, "width": 96, "height": 40 } ],
            "launchers": [ { "x": 64, "y": 32, "appearance": 1, "speed": 96, "firstDuration": 25,
                             "secondDuration": 10, "direction": 3, "reach": 4 } ],
            "objects": [ { "kind": 6, "x": 576, "y": 161, "count": 9, "halfSpacing": 9, "paramC": 8, "value": 10 } ],
            "triggers": "triggers.json", "events": "events.json", "entities": "entities.json" })");
        // The trigger refers to the camera zone by its id "zone". The writer turns that into a
        // number, which is a reference and must be the same in both sets, although it lies among
        // words that are halved.
        write("triggers.json", R"([
            { "id": "zone", "type": "camera-zone", "x": 896, "y": 0, "xValue": 900, "xSpeed": 4, "yValue": 10,
              "ySpeed": 4, "presetFrame": 1 },
            { "type": "trigger", "kind": 2, "param": "zone", "x": 1088, "y": 2, "width": 33, "height": 416,
              "extra": 7 },
            { "type": "camera-bounds", "left": 1280, "top": 0, "width": 640, "height": 480 } ])");
        // Both operands are camera coordinates and are halved (1856 to 928, -241 to -120), while
        // the step's time of 30 in the same chunk is kept.
        write("events.json", R"({ "sequences": [ { "id": 7, "tracks": [ { "type": 1, "steps": [
            { "time": 30, "commands": [ { "code": 12, "operands": [ { "word": 1856 }, { "word": -241 } ] } ] } ] } ] } ] })");
        write("entities.json", R"([ { "type": 7, "id": "hero", "x": 64, "y": 416 },
            { "type": 26, "id": "imp", "x": 300, "y": 417, "patrol": 150, "layer": 3 } ])");
    }
    // The description is read anew on each call, so a test may rewrite the files between two
    // builds. The program name alone selects the scale; no ScopedLevelScale is needed around it.
    Packs build(const char* program) {
        return readPacks(buildLevelSet(temp_.path() / "levelset.json", program, samplePool()));
    }
    // A set with a shaft level of play mode 1 on tile sprite `tiles` (a path, or one per program) beside
    // `levels`: its chunk of two rows holds a trigger; `own` gives its kelvra_qvga maps (empty: none).
    void shaft(const std::string& tiles, const std::string& own,
               const std::string& levels = R"("level.json", "shaft.json")") {
        // Replaces the levelset.json written by SetUp, so its camera presets are gone too. `tiles`
        // and `levels` are pasted in as raw JSON: the caller supplies the quotes, or the braces
        // for one path per program.
        write("levelset.json", R"({ "tileSprites": [ )" + tiles + R"( ],
            "mode1Background": ")" KELVRA_SOURCE_DIR R"(/data/levels/level3/light_band.json",
            "mode1AimTables": [ { "bytes": [1] }, { "bytes": [2] }, { "bytes": [3] }, { "bytes": [4] },
                                { "bytes": [5] }, { "bytes": [6] } ],
            "levels": [ )" + levels +
                                   " ] }");
        write("shaft.txt", "..\n");
        write("chunk.txt", "##\n##\n");
        // Mostly odd lengths again: 61, 3, 37 and 20 are to become 30, 1, 18 and 10.
        write("objects.json",
              R"([ { "type": "trigger", "kind": 3, "x": 61, "y": 3, "width": 37, "height": 20 } ])");
        // `own` lands right behind the sections array, before the closing brace, so a text that is
        // not empty has to begin with a comma.
        write("shaft.json", R"({ "level": 3, "playMode": 1, "spriteSlots": 1,
            "background": { "slot": 0, "map": "shaft.txt", "legend": { ".": 0 } },
            "chunks": { "slot": 0, "legend": { "#": { "tile": 0, "collision": 25 }, ".": { "tile": -1, "collision": 255 } },
                        "list": [ { "map": "chunk.txt", "objects": "objects.json" } ] },
            "sections": [ 0 ])" +
                                own + " }");
    }

    // GoogleTest makes a new fixture object for each test, so files rewritten by one test do not
    // reach the next.
    testing::TempFolder temp_;
};

TEST_F(HalfScaleLevelTest, LengthsAreHalvedAndEverythingElseKept) {
    const Packs vga = build("kelvra_vga"), qvga = build("kelvra_qvga");
    // One row is one value: `at` is its byte offset within the entry, and `word` tells a two-byte
    // value from a single byte. Offsets written as a sum start with the record's own position: the
    // trigger begins at byte 18, behind the camera zone, and the camera bounds at 36. The creature
    // begins at 7, behind the hero.
    struct Case {
        const char* what;
        const char* pack;
        size_t entry, at;
        bool word;
        int vga, qvga;
    } cases[] = {
        {"zone code", "/zones", 1, 0, false, 13, 13},
        {"zone x, truncated", "/zones", 1, 2, true, 1001, 500},
        {"zone y, toward zero", "/zones", 1, 4, true, -3, -1},
        {"zone height", "/zones", 1, 8, true, 40, 20},
        {"zone parameter", "/zones", 1, 10, false, 2, 2},
        {"launcher y", "/launchers", 1, 2, true, 32, 16},
        {"launcher speed in pixels a second", "/launchers", 1, 5, true, 96, 48},
        {"launcher first duration", "/launchers", 1, 7, true, 25, 25},
        {"launcher reach in tiles", "/launchers", 1, 12, false, 4, 4},
        {"chain y", "/objects", 1, 2, true, 161, 80},
        {"chain point count", "/objects", 1, 5, false, 9, 9},
        {"chain half spacing", "/objects", 1, 6, false, 9, 4},
        {"chain motion mode (stored minus 5)", "/objects", 1, 10, false, 3, 3},
        {"camera zone x", "/triggers", 1, 4, true, 896, 448},
        {"camera zone x value", "/triggers", 1, 8, true, 900, 450},
        {"camera zone x speed", "/triggers", 1, 10, true, 4, 4},
        {"camera zone preset frame", "/triggers", 1, 16, true, 1, 1},
        {"trigger width", "/triggers", 1, 18 + 8, true, 33, 16},
        {"trigger kind", "/triggers", 1, 18 + 12, true, 2, 2},
        {"trigger param, a record id", "/triggers", 1, 18 + 14, true, 1, 1},
        {"trigger extra", "/triggers", 1, 18 + 16, true, 7, 7},
        {"camera bounds width", "/triggers", 1, 36 + 8, true, 640, 320},
        {"camera bounds height", "/triggers", 1, 36 + 10, true, 480, 240},
        {"sequence id", "/events", 1, 1, true, 7, 7},
        {"step key tick", "/events", 1, 10, true, 30, 30},
        {"camera command x", "/events", 1, 14, true, 1856, 928},
        {"camera command y", "/events", 1, 16, true, -241, -120},
        {"hero x", "/entities", 1, 3, true, 64, 32},
        {"hero y", "/entities", 1, 5, true, 416, 208},
        {"creature id", "/entities", 1, 8, true, 1, 1},
        {"creature patrol", "/entities", 1, 7 + 7, true, 150, 75},
        {"creature layer", "/entities", 1, 7 + 9, false, 3, 3},
    };
    EXPECT_EQ(vga.at("/sprites").at(kCameraPresetEntry).data,
              encodeSprite(presetRectSprite({{241, -1, 160, 480}})));
    // The preset [241, -1, 160, 480] by the same truncation: 241 / 2 is 120 and -1 / 2 is 0, not
    // -1.
    EXPECT_EQ(qvga.at("/sprites").at(kCameraPresetEntry).data,
              encodeSprite(presetRectSprite({{120, 0, 80, 240}})));
    for (const Case& c : cases) {
        const Bytes& full = vga.at(c.pack).at(c.entry).data;
        const Bytes& half = qvga.at(c.pack).at(c.entry).data;
        // Halving changes values and not the layout, so one offset serves both packs. Different
        // sizes would make the comparisons below meaningless, hence the assertion.
        ASSERT_EQ(full.size(), half.size()) << c.what;
        EXPECT_EQ(c.word ? le16(full, c.at) : full.at(c.at), c.vga) << c.what;
        // Kept values are checked as strictly as halved ones: the zone code must still be 13, not
        // 6.
        EXPECT_EQ(c.word ? le16(half, c.at) : half.at(c.at), c.qvga) << c.what;
    }
}

TEST_F(HalfScaleLevelTest, APlayModeOneTileSpriteIsEachProgramsOwnAndServesNoPlayModeZeroLevel) {
    // The path with its JSON quotes, so it can stand alone in the tileSprites array or as a value
    // of the per-program object.
    const std::string tiles = R"(")" KELVRA_SOURCE_DIR R"(/data/sprites/tiles.json")";
    const std::string own = R"(, "kelvra_qvga": { "background": "shaft.txt", "chunks": [ "chunk.txt" ] })";
    // One description for both programs: kelvra_qvga's play mode 1 would get 10-pixel tiles.
    shaft(tiles, own);
    EXPECT_NO_THROW(build("kelvra_vga"));
    // Slot 0 serves the shaft, and a single description would be halved for kelvra_qvga like other
    // art. The other program draws at full size, so the same set has just been accepted for it.
    EXPECT_THAT([&] { build("kelvra_qvga"); },
                ::testing::ThrowsMessage<LevelSetError>(AllOf(HasSubstr("levelset.json"), HasSubstr("slot 0"),
                                                              HasSubstr("one description per program"))));
    // Each program's own, but play mode 0's level 1 draws the slot at half size too.
    shaft(R"({ "kelvra_vga": )" + tiles + R"(, "kelvra_qvga": )" + tiles + " }", own);
    EXPECT_NO_THROW(build("kelvra_vga"));
    // Level 1's layer and the shaft's chunks both use slot 0. With a description per program the
    // first refusal no longer applies, and the error now names the play mode 0 level that shares
    // the slot.
    EXPECT_THAT([&] { build("kelvra_qvga"); },
                ::testing::ThrowsMessage<LevelSetError>(AllOf(HasSubstr("level.json"), HasSubstr("slot 0"))));
}

TEST_F(HalfScaleLevelTest, APlayModeOneLevelPlaysItsOwnMapsThereWithItsRecordsHalved) {
    // Both programs name the same file. That is enough here, since what counts is that kelvra_qvga
    // has an entry of its own.
    const std::string tiles = R"({ "kelvra_vga": ")" KELVRA_SOURCE_DIR R"(/data/sprites/tiles.json", )"
                              R"("kelvra_qvga": ")" KELVRA_SOURCE_DIR R"(/data/sprites/tiles.json" })";
    // Four columns by three rows against the two by two of chunk.txt, so the layer header shows
    // which map was used.
    write("own_chunk.txt", "#..#\n#..#\n#..#\n");
    // Only the shaft is listed, so no play mode 0 level shares its slot. Without maps of its own
    // it still builds for kelvra_vga, while kelvra_qvga refuses it by name.
    shaft(tiles, "", R"("shaft.json")");
    EXPECT_NO_THROW(build("kelvra_vga"));
    EXPECT_THAT([&] { build("kelvra_qvga"); }, ::testing::ThrowsMessage<LevelSetError>(
                                                   AllOf(HasSubstr("shaft.json"), HasSubstr("kelvra_qvga"))));
    // "x" is not among the files written here, yet the error expected is the one about the count:
    // two maps for one chunk.
    shaft(tiles, R"(, "kelvra_qvga": { "background": "shaft.txt", "chunks": [ "own_chunk.txt", "x" ] })",
          R"("shaft.json")");
    EXPECT_THAT([&] { build("kelvra_qvga"); },
                ::testing::ThrowsMessage<LevelSetError>(HasSubstr("2 chunk maps for the 1 chunks")));

    shaft(tiles, R"(, "kelvra_qvga": { "background": "shaft.txt", "chunks": [ "own_chunk.txt" ] })",
          R"("shaft.json")");
    const Packs vga = build("kelvra_vga"), qvga = build("kelvra_qvga");
    // Chunk 0's layer header (entry 5: columns, rows) and its collision codes (entry 1); its trigger
    // (the first record of object entry 1: x, y, width, height after its code and id).
    const Bytes& vgaHeader = vga.at("/m1chunks1").at(5).data;
    const Bytes& qvgaHeader = qvga.at("/m1chunks1").at(5).data;
    // kelvra_vga ignores the other program's maps and keeps chunk.txt at 2 by 2.
    EXPECT_EQ((std::array<int, 2>{le16(vgaHeader, 0), le16(vgaHeader, 2)}), (std::array<int, 2>{2, 2}));
    EXPECT_EQ((std::array<int, 2>{le16(qvgaHeader, 0), le16(qvgaHeader, 2)}), (std::array<int, 2>{4, 3}));
    // Codes go row by row: "#..#" gives 25, 255, 255, 25, three times over. They come from the
    // legend shared by both programs; only the map differs.
    EXPECT_EQ(qvga.at("/m1chunks1").at(1).data,
              (Bytes{25, 255, 255, 25, 25, 255, 255, 25, 25, 255, 255, 25}));
    const Bytes& vgaTrigger = vga.at("/m1objects1").at(1).data;
    const Bytes& qvgaTrigger = qvga.at("/m1objects1").at(1).data;
    // Confirms that byte 4 really is x before the loop takes the four words from there as lengths.
    // Unlike the maps, the records have no version of their own and are halved from the shared
    // objects.json.
    ASSERT_EQ(le16(vgaTrigger, 4), 61);
    for (size_t w = 4; w < 12; w += 2)
        EXPECT_EQ(le16(qvgaTrigger, w), le16(vgaTrigger, w) / 2) << "trigger word at byte " << w;
}

TEST_F(HalfScaleLevelTest, EveryFieldOfEveryRecordKindHasARuleAndEveryRuleIsAField) {
    // Created before the first build, because it can only report fields read while it exists. It
    // gathers pairs of record kind and field from all the writers called below.
    const LevelScaleAudit audit;
    build("kelvra_qvga"); // the set's own camera presets
    // The writers called directly from here on take no program name, so halving has to be switched
    // on around them. The build above chose it by itself.
    const ScopedLevelScale half;
    // One record of each kind with no field given: the writers still read every field of its layout.
    triggerDataBytes(Json::parse(R"([ { "type": "trigger", "kind": 1 }, { "type": "camera-zone" },
        { "type": "camera-bounds" }, { "type": "scripted-event" }, { "type": "auxiliary" } ])"),
                     "triggers", IdTable{});
    const std::vector<int> types = entityTypes();
    // Guards the loop below: if the probe found hardly any types, few entity fields would be read.
    ASSERT_GE(types.size(), 20u);
    for (int type : types)
        entityLayerBytes(Json::array({{{"type", type}}}), "entities", IdTable{});
    // A feature whose records come in several forms needs one of each, since each form reads its
    // own fields. A new form has to be added here for its rules to count as used.
    for (const auto& [feature, records] : std::map<std::string, Json>{
             {"decorations", Json::parse(R"([ { "type": "static" }, { "type": "animated" } ])")},
             {"zones", Json::parse("[ {} ]")},
             {"linkPoints", Json::parse("[ {} ]")},
             {"anchors", Json::parse("[ {} ]")},
             {"launchers", Json::parse("[ {} ]")},
             {"attachZones", Json::parse(R"([ { "record": "zone" }, { "record": "point" } ])")},
             {"pendulums", Json::parse("[ {} ]")},
             {"objects", Json::parse("[ {} ]")}})
        featureRecordBytes(feature, records, feature);
    // The command codes are found by asking as well: each one below 128 that takes four operands
    // goes into a single step, with four plain numbers as its operands.
    Json commands = Json::array();
    for (int code = 0; code < 128; ++code)
        if (commandOperandCount(code) == 4) commands.push_back({{"code", code}, {"operands", {1, 2, 3, 4}}});
    eventChunkBytes(
        {{"sequences", {{{"id", 1}, {"tracks", {{{"type", 1}, {"steps", {{{"commands", commands}}}}}}}}}}},
        "events", IdTable{});

    // The rules flattened to the same pairs the audit holds. Comparing whole sets also catches a
    // rule left behind after its field was removed or renamed, which no refusal while halving
    // would reveal.
    std::set<std::pair<std::string, std::string>> ruled;
    for (const auto& [kind, fields] : levelScaleRules())
        for (const auto& [field, rule] : fields)
            ruled.emplace(kind, field);
    EXPECT_EQ(audit.seen(), ruled);
}

TEST(SpriteHalfScaleTest, HalvesEveryLengthOfADescription) {
    // One module for each way of halving: an image with odd edges, an image one pixel wide, a
    // triangle whose params are points and an arc whose params are angles.
    SpriteSource d;
    SpriteModule image;
    image.x = 5;
    image.y = 2;
    image.width = 3;
    image.height = 6;
    SpriteModule thin = image;
    thin.x = 4;
    thin.width = 1;
    SpriteModule triangle;
    triangle.kind = 6;
    triangle.width = 9;
    triangle.height = 1;
    triangle.params = {2, -5, 7, 8};
    SpriteModule arc;
    arc.kind = 3;
    arc.width = 10;
    arc.height = 10;
    arc.params = {64, 128};
    d.modules = {image, thin, triangle, arc};
    d.fmodules = {{0, -5, 7, 1}};
    d.frames = {{1, 0, 0, {-6, -15, 33, 16}}};
    d.rectTable = {{3, 4, 10, 11}};
    d.aframes = {{0, 2, 3, -3, 0}};
    halveSpriteDescription(d);
    // An image module spans the half cells its edges fall in: 5..8 becomes 2..4, 2..8 becomes 1..4.
    EXPECT_EQ((std::array{d.modules[0].x, d.modules[0].y, d.modules[0].width, d.modules[0].height}),
              (std::array{2, 1, 2, 3}));
    // Its edges 4 and 5 both fall in half cell 2, which would leave a width of 0 and no pixels to
    // draw.
    EXPECT_EQ(d.modules[1].width, 1) << "a module with pixels keeps one column";
    // The triangle's width is simply halved, 9 to 4, and its height of 1 does not drop to 0.
    EXPECT_EQ((std::array{d.modules[2].width, d.modules[2].height}), (std::array{4, 1}));
    EXPECT_EQ(d.modules[2].params, (std::vector<int>{1, -2, 3, 4})) << "a triangle's points";
    EXPECT_EQ(d.modules[3].params, (std::vector<int>{64, 128})) << "an arc's angles";
    // Only the offsets are lengths: -5 becomes -2 and 7 becomes 3, while the flags stay 1.
    EXPECT_EQ((std::array{d.fmodules[0].x, d.fmodules[0].y, d.fmodules[0].flags}), (std::array{-2, 3, 1}));
    // A frame's rectangle has each number halved by itself, unlike an image module: top -15
    // becomes -7 and height 16 becomes 8, whatever cells the edges fall in.
    EXPECT_EQ(d.frames[0].rect, (std::array{-3, -7, 16, 8}));
    EXPECT_EQ(d.rectTable[0], (std::array{1, 2, 5, 5}));
    // The time of 2 counts no pixels and is kept, so the animation runs at the same pace.
    EXPECT_EQ((std::array{d.aframes[0].x, d.aframes[0].y, d.aframes[0].time}), (std::array{1, -1, 2}));
}

TEST(SpriteHalfScaleTest, TheHalfSheetSamplesEveryOtherPixelAndKeepsTheFullPalette) {
    testing::TempFolder temp;
    // 4 x 2: red and clear on the sampled pixels, green and blue only on the dropped ones.
    constexpr uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, T = 0x00000000;
    // Pixels are listed row by row. Columns 0 and 2 of row 0 are sampled, giving red and clear;
    // row 1, with the only blue pixel, is dropped whole.
    SheetImage sheet{4, 2, {R, G, T, G, B, G, G, G}};
    const SheetImage half = halveSheet(sheet);
    EXPECT_EQ(half.width, 2);
    EXPECT_EQ(half.height, 1);
    EXPECT_EQ(half.argb, (std::vector<uint32_t>{R, T}));
    // The loader works from files, so the same sheet is written out as a PNG beside a description
    // that refers to it.
    const Bytes png = encodePng(sheet);
    std::ofstream(temp.path() / "sheet.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // A further palette that recolours green, which the half sheet no longer draws.
    std::ofstream(temp.path() / "sprite.json") << R"({ "sheet": "sheet.png",
        "modules": [ { "x": 0, "y": 0, "width": 4, "height": 2 } ],
        "frames": [ { "modules": [ { "module": 0, "x": -2, "y": -2 } ], "rect": [-2, -2, 4, 2] } ],
        "palettes": [ { "0xFF00FF00": "0xFFFFFFFF" } ] })";
    const SpriteSource full = loadSpriteDescription(temp.path() / "sprite.json");
    const SpriteSource small = loadSpriteDescription(temp.path() / "sprite.json", true);
    // The palette has to come from the full sheet. Taken from the half sheet it would lack green
    // and blue, colour indices could shift, and the further palette would recolour a colour that
    // is not there.
    EXPECT_EQ(small.palettes, full.palettes) << "the same colours at the same indices";
    EXPECT_EQ((std::array{small.modules[0].width, small.modules[0].height}), (std::array{2, 1}));
    EXPECT_EQ(small.frames[0].rect, (std::array{-1, -1, 2, 1}));
    EXPECT_EQ((std::array{small.fmodules[0].x, small.fmodules[0].y}), (std::array{-1, -1}));
}

// The sample set, both ways.
class SampleHalfScaleTest : public ::testing::Test {
  protected:
    // The whole sample set is built once per program and shared, which is why the packs are
    // static. The tests only read them, so their order does not matter.
    static void SetUpTestSuite() {
        vga_ = new Packs(readPacks(buildLevelSet(kSet, "kelvra_vga", samplePool())));
        qvga_ = new Packs(readPacks(buildLevelSet(kSet, "kelvra_qvga", samplePool())));
    }
    static void TearDownTestSuite() {
        delete vga_;
        delete qvga_;
    }
    static constexpr const char* kSet = KELVRA_SOURCE_DIR "/data/levels/levelset.json";
    static Packs *vga_, *qvga_;
};
Packs *SampleHalfScaleTest::vga_ = nullptr, *SampleHalfScaleTest::qvga_ = nullptr;

TEST_F(SampleHalfScaleTest, TheFullSizeSetChangesNoValueAndTheHalfSizeSetFollowsEveryRule) {
    {
        // The set is built again here because the shared packs were made before this audit
        // existed. The block ends the first audit before the second begins, which keeps the two
        // counts apart.
        const LevelScaleAudit audit;
        buildLevelSet(kSet, "kelvra_vga", samplePool());
        EXPECT_EQ(audit.changed(), 0);
        EXPECT_FALSE(audit.seen().empty()) << "every field read still has a rule";
    }
    const LevelScaleAudit audit;
    buildLevelSet(kSet, "kelvra_qvga", samplePool());
    // A build that finishes has found a rule for each field it read. The count adds that values
    // really changed, so a set left at full size would fail here.
    EXPECT_GT(audit.changed(), 100);
}

TEST_F(SampleHalfScaleTest, EveryLevelOneTriggerAndEntityPositionIsHalved) {
    const Bytes& full = vga_->at("/triggers").at(1).data;
    const Bytes& half = qvga_->at("/triggers").at(1).data;
    ASSERT_EQ(full.size(), half.size());
    // Records follow one another without a length field, so the walk works out each size from the
    // code in the first word: 18 bytes for codes 31 and 33, 8 for code 70 and 12 for the rest. A
    // record kind of another length has to be added here, or the walk falls out of step.
    size_t at = 0, triggers = 0;
    while (at < full.size()) {
        const int code = le16(full, at);
        // Stops at the first difference, since the size taken from the full record is used to step
        // through both packs.
        ASSERT_EQ(le16(half, at), code);
        const size_t size = code == 31 || code == 33 ? 18 : code == 70 ? 8 : 12;
        if (code == 31) {
            ++triggers;
            for (size_t w = 4; w < 12; w += 2)
                EXPECT_EQ(le16(half, at + w), le16(full, at + w) / 2) << "trigger at byte " << at;
            for (size_t w = 12; w < 18; w += 2)
                EXPECT_EQ(le16(half, at + w), le16(full, at + w)) << "kind, param, extra at byte " << at;
        }
        at += size;
    }
    // Without this, a pack holding no records of code 31 would pass without a single position
    // being compared.
    EXPECT_GT(triggers, 10u);
    const Bytes& heroFull = vga_->at("/entities").at(1).data;
    const Bytes& heroHalf = qvga_->at("/entities").at(1).data;
    // Byte 0 is the entity's type. The offsets 3 and 5 for x and y below hold for the hero's
    // record, so it has to come first.
    ASSERT_EQ(heroFull.at(0), 7) << "the hero first";
    EXPECT_EQ(le16(heroHalf, 3), le16(heroFull, 3) / 2);
    EXPECT_EQ(le16(heroHalf, 5), le16(heroFull, 5) / 2);
}

TEST_F(SampleHalfScaleTest, ArtIsHalvedThePlayModeOneTilesAreItsOwnAndTheSlotLoadsEntriesStay) {
    // Tile sprite 0 (32-pixel tiles) at half size.
    EXPECT_EQ(qvga_->at("/levels").at(1).data,
              encodeSprite(loadSpriteDescription(KELVRA_SOURCE_DIR "/data/sprites/tiles.json", true)));
    // Entry 1 belongs to tile sprite 0: entries lie one above their slot. Comparing encoded bytes
    // alone would not show the size, so the module is checked too, 32 pixels down to 16.
    const SpriteSource tiles = loadSpriteDescription(KELVRA_SOURCE_DIR "/data/sprites/tiles.json", true);
    ASSERT_FALSE(tiles.modules.empty());
    EXPECT_EQ(tiles.modules[0].width, 16);
    EXPECT_EQ(tiles.modules[0].height, 16);
    // The play-mode-1 shaft's (slots 2 and 3) are kelvra_qvga's own, 16-pixel tiles, as they stand.
    const struct {
        size_t entry;
        const char* file;
    } own[] = {{3, "shaft_tiles.json"}, {4, "shaft_walls.json"}};
    for (const auto& o : own) {
        // Loaded without the halving argument, as these sheets are already drawn at 16 pixels.
        // Halving them again would give 8, and the bytes would no longer match the pack.
        const SpriteSource shaft =
            loadSpriteDescription(std::string(KELVRA_SOURCE_DIR "/data/levels/level3/qvga/") + o.file);
        ASSERT_FALSE(shaft.modules.empty());
        EXPECT_EQ(shaft.modules[0].width, 16);
        EXPECT_EQ(qvga_->at("/levels").at(o.entry).data, encodeSprite(shaft)) << o.file;
    }
    // The hero (slot 0, entry 1) and a placeholder (slot 2, entry 3) are smaller.
    for (size_t e : {1, 3}) {
        // Checked first because an empty entry would also count as smaller.
        EXPECT_FALSE(qvga_->at("/sprites").at(e).data.empty());
        EXPECT_LT(qvga_->at("/sprites").at(e).data.size(), vga_->at("/sprites").at(e).data.size()) << e;
    }
    // kelvra_qvga's slot loader reads entry 23 into slot 22, and entry 39 into slots 4 and 30 on levels 4
    // and 5.
    for (size_t e : {23, 39})
        EXPECT_FALSE(qvga_->at("/sprites").at(e).data.empty()) << "entry " << e;
}

} // namespace
} // namespace kelvra::tools
