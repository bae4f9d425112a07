#include "runtime/vm/PoolConstant.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "runtime/StringPool.h"
#include "runtime/platform/Variant.h"
#include "tools/lib/StringPoolTable.h"

#ifndef KELVRA_SOURCE_DIR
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
    const std::pair<const Variant*, tools::PoolNumbering> programs[] = {
        {&vgaVariant(), tools::PoolNumbering::vga}, {&qvgaVariant(), tools::PoolNumbering::qvga}};
    for (const auto& [variant, numbering] : programs) {
        SCOPED_TRACE(variant->program);
        selectVariant(*variant);
        const auto strings = tools::readConstantsBin(tools::writeConstantsBin(table, numbering));
        EXPECT_EQ(int32_t(strings.size()), int32_t(pool::kEntryCount));
        for (const auto& named : pool::kNamedConstants) {
            const int32_t n = named.constant;
            ASSERT_TRUE(n >= 0 && n < int32_t(strings.size())) << named.name << " is absent from the pool";
            EXPECT_EQ(strings[size_t(n)], textOf.at(named.name)) << named.name;
        }
    }
    selectVariant(vgaVariant());
}

TEST(PoolConstantTest, AnswersWithTheRunningProgramsNumber) {
    constexpr PoolConstant constant{97, 67};
    selectVariant(qvgaVariant());
    EXPECT_EQ(int32_t(constant), 67);
    selectVariant(vgaVariant());
    EXPECT_EQ(int32_t(constant), 97);
}

} // namespace
} // namespace kelvra
