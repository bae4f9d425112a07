/*
 * Checks that string constants known by name resolve to the right pool entries in both program
 * variants. A PoolConstant holds one number per variant and converts to the number of the variant
 * that selectVariant chose last, so that shared selection must be set before a conversion is read.
 * One test writes each variant's constants file from the text table, reads it back and looks up
 * every named constant; another compares the number pairs with literals; the last checks the
 * conversion alone. Tests that change the selection end by choosing the VGA variant again.
 */
#include "runtime/vm/PoolConstant.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "runtime/StringPool.h"
#include "runtime/platform/Variant.h"
#include "tools/lib/StringPoolTable.h"

#ifndef KELVRA_SOURCE_DIR
// Without a directory from the build, the table's path is relative to the working directory, so
// the test must then be started from the source root.
#define KELVRA_SOURCE_DIR "."
#endif

namespace kelvra {
namespace {

// Every name the code uses reaches, in each program's own "/constants.bin", the text the table gives it:
// a name missing from a program's pool, or numbered apart from the builder, fails here.
TEST(PoolConstantTest, EveryNamedConstantFindsItsTextInEachProgramsPool) {
    const auto table = tools::loadStringPoolTable(KELVRA_SOURCE_DIR "/data/string_pool.tsv");
    std::map<std::string, std::u16string> textOf;
    for (const auto& entry : table)
        textOf[entry.name] = entry.text;
    // Variant and numbering must be paired correctly: the variant decides which number a constant
    // converts to, the numbering decides where the builder puts each text.
    const std::pair<const Variant*, tools::PoolNumbering> programs[] = {
        {&vgaVariant(), tools::PoolNumbering::vga}, {&qvgaVariant(), tools::PoolNumbering::qvga}};
    for (const auto& [variant, numbering] : programs) {
        SCOPED_TRACE(variant->program);
        // Has to come before the int32_t conversions below, which answer for the selected variant.
        selectVariant(*variant);
        // Going through the written bytes makes the index into strings the entry's place in the
        // file, not its row in the table.
        const auto strings = tools::readConstantsBin(tools::writeConstantsBin(table, numbering));
        EXPECT_EQ(int32_t(strings.size()), int32_t(pool::kEntryCount));
        for (const auto& named : pool::kNamedConstants) {
            const int32_t n = named.constant;
            // ASSERT leaves the test here, before the next line could index outside strings.
            ASSERT_TRUE(n >= 0 && n < int32_t(strings.size())) << named.name << " is absent from the pool";
            // at() throws for a constant whose name has no row in the table, where operator[]
            // would insert an empty text and compare with that.
            EXPECT_EQ(strings[size_t(n)], textOf.at(named.name)) << named.name;
        }
    }
    selectVariant(vgaVariant());
}

// The numbers the game's data and the other program's code agree on: the packs it opens by number, the
// sound types, the control name and the pieces the game builds its texts from. The builder's free
// numbers go elsewhere.
TEST(PoolConstantTest, TheFixedNumbersOfBothPrograms) {
    // The use text only labels a failure. The numbers are the expected pair, so the volume control
    // is entry 210 in one program and entry 0 in the other.
    struct Row {
        const char* use;
        PoolConstant constant;
        int32_t vga, qvga;
    };
    using namespace pool;
    const Row rows[] = {
        {"volume control", kVolumeControl, 210, 0},
        {"sound debug line", kSoundDebugPlay, 97, 67},
        {"MIDI", kContentTypeMidi, 99, 68},
        {"RIFF", kContentTypeWav, 100, 69},
        {"OggS", kContentTypeOgg, 101, 70},
        {"sound pack", kPackSounds, 98, 71},
        {"entity layer", kPackEntities, 9, 6},
        {"feature sprites", kPackFeatureSprites, 102, 72},
        {"anchors", kPackAnchors, 119, 87},
        {"attach zones", kPackAttachZones, 121, 89},
        {"level info", kPackLevelInfo, 125, 90},
        {"decoration sprites", kPackDecorationSprites, 126, 91},
        {"tile layers", kPackTileLayers, 127, 92},
        {"events", kPackEvents, 128, 93},
        {"level objects", kPackLevelObjects, 111, 81},
        {"collision", kPackCollision, 112, 82},
        {"decorations", kPackDecorations, 115, 83},
        {"zones", kPackZones, 116, 84},
        {"triggers", kPackTriggers, 117, 85},
        {"link points", kPackLinkPoints, 118, 86},
        {"launchers", kPackLaunchers, 120, 88},
        {"pendulums", kPackPendulums, 130, 94},
        {"mode-1 sprites", kPackMode1Sprites, 137, 102},
        {"mode-1 objects, level 6", kPackMode1ObjectsB, 139, 103},
        {"mode-1 objects", kPackMode1ObjectsA, 140, 104},
        {"mode-1 aim tables", kPackMode1AimTables, 141, 105},
        {"boot pack", kPackBoot, 106, 76},
        {"math pack", kPackMath, 107, 77},
        {"text encoding", kTextEncoding, 62, 78},
        {"splash pack", kPackSplash, 108, 79},
        {"title pack", kPackTitle, 85, 60},
        {"font pack", kPackFonts, 84, 59},
        {"text pack prefix", kSlash, 57, 58},
        {"version property", kVersionProperty, 110, 80},
        {"interface pack", kPackInterface, 109, 99},
        {"layout pack", kPackLayouts, 135, 100},
        {"save store", kSaveStoreName, 94, 66},
        {"failed save read", kSaveReadFailed, 64, 129},
        {"label joint", kSpace, 87, 62},
        {"pooled string", kEmpty, 44, 41},
        {"slot label", kLabelPadding, 103, 73},
        {"result value", kLabelSuffix, 104, 74},
        {"summed counter", kTotalPrefix, 105, 75},
        {"timer banner", kCounterPrefix, 131, 95},
        {"level timer", kColon, 132, 96},
        {"upgrade number, open", kOpenParen, 133, 97},
        {"upgrade number, close", kCloseParen, 134, 98},
    };
    // Reads both fields directly instead of converting, so no variant has to be selected and one
    // pass covers both columns.
    for (const Row& r : rows) {
        EXPECT_EQ(r.constant.vga, r.vga) << r.use;
        EXPECT_EQ(r.constant.qvga, r.qvga) << r.use;
    }
}

TEST(PoolConstantTest, AnswersWithTheRunningProgramsNumber) {
    // The two numbers differ, so a conversion that ignored the selection would fail one of the
    // checks below.
    constexpr PoolConstant constant{97, 67};
    selectVariant(qvgaVariant());
    EXPECT_EQ(int32_t(constant), 67);
    selectVariant(vgaVariant());
    EXPECT_EQ(int32_t(constant), 97);
}

} // namespace
} // namespace kelvra
