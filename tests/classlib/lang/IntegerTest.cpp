/*
 * Checks the boxed numbers, Integer above all, with Long, Float and Boolean beside it: equality
 * across classes, narrowing and widening getters, and the way to and from text. SetUp installs a
 * hook that counts stack trace requests in g_traces, which lets the parsing test tell a quiet
 * valueOf from one that reports itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "classlib/lang/Boolean.h"
#include "classlib/lang/Float.h"
#include "classlib/lang/Integer.h"
#include "classlib/lang/Long.h"
#include "runtime/lang/String.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/RuntimeHooks.h"
#include "tests/runtime/support/RuntimeFixture.h"

namespace kelvra {
namespace {

int g_traces = 0;

class IntegerTest : public test::BothVariantsFixture {
  protected:
    void SetUp() override {
        BothVariantsFixture::SetUp();
        // The counter is a global because the lambda captures nothing. It outlives the fixture, so
        // it has to go back to zero before each test.
        g_traces = 0;
        runtimeHooks().printStackTrace = [] { ++g_traces; };
    }
};
KELVRA_BOTH_VARIANTS(IntegerTest);

// Narrows each 16-bit unit to char, which is enough for the ASCII texts compared here. A null
// String becomes "<null>", so a failed conversion shows as a mismatch and not as a crash.
std::string text(String* s) {
    if (!s) return "<null>";
    std::string out;
    for (int32_t i = 0; i < s->length(); ++i)
        out += static_cast<char>(s->chars()[i]);
    return out;
}

TEST_P(IntegerTest, EqualityGoesByClassAndValue) {
    java_lang_Integer* five = java_lang_Integer::create(5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->classId(), classTable().idOf(Cls::java_lang_Integer));
    EXPECT_EQ(five->equals(java_lang_Integer::create(5)), 1);
    EXPECT_EQ(five->hashCode(), 5);
    EXPECT_EQ(five->equals(java_lang_Integer::create(6)), 0);
    EXPECT_EQ(five->equals(nullptr), 0);
    EXPECT_EQ(five->equals(java_lang_Long::create(5)), 0);
    EXPECT_EQ(five->equals(java_lang_Boolean::create(true)), 0);

    java_lang_Long* longFive = java_lang_Long::create(5);
    EXPECT_EQ(longFive->equals(java_lang_Long::create(5)), 1);
    EXPECT_EQ(longFive->equals(five), 0);
    // The low 32 bits of 1 << 32 are zero, so a comparison cut down to int would wrongly find it
    // equal to 0.
    EXPECT_EQ(java_lang_Long::create(int64_t{1} << 32)->equals(java_lang_Long::create(0)), 0);

    // Floats compare by bit pattern, every NaN as one: equals and hashCode agree.
    const float nan = std::nanf("");
    EXPECT_EQ(java_lang_Float::create(nan)->equals(java_lang_Float::create(-nan)), 1);
    EXPECT_EQ(java_lang_Float::create(nan)->hashCode(), java_lang_Float::create(-nan)->hashCode());
    EXPECT_EQ(java_lang_Float::create(0.0f)->equals(java_lang_Float::create(-0.0f)), 0);
    EXPECT_EQ(java_lang_Float::create(1.5f)->equals(java_lang_Float::create(1.5f)), 1);
}

TEST_P(IntegerTest, ValueGettersTruncateAndExtend) {
    java_lang_Integer* minusOne = java_lang_Integer::create(-1);
    EXPECT_EQ(minusOne->byteValue(), -1);
    EXPECT_EQ(minusOne->shortValue(), -1);
    EXPECT_EQ(minusOne->longValue(), -1);

    // The low byte 0x80 is 128 unsigned and -128 once its sign bit counts, while the low half
    // 0x5680 has a clear sign bit and stays positive. Below, 0x18000 loses its top bit and leaves
    // 0x8000, which is -32768.
    java_lang_Integer* wide = java_lang_Integer::create(0x12345680);
    EXPECT_EQ(wide->byteValue(), -128);
    EXPECT_EQ(wide->shortValue(), 0x5680);
    EXPECT_EQ(java_lang_Integer::create(0x18000)->shortValue(), -32768);

    // These conversions follow Java. In C++ a plain cast of NaN or 1e30f to int is undefined, so
    // the getter has to handle both itself: NaN gives 0 and too large a value stops at INT32_MAX.
    // A fraction is cut towards zero, so -2.75 gives -2.
    EXPECT_EQ(java_lang_Float::create(std::nanf(""))->intValue(), 0);
    EXPECT_EQ(java_lang_Float::create(1e30f)->intValue(), INT32_MAX);
    EXPECT_EQ(java_lang_Float::create(-2.75f)->longValue(), -2);
}

TEST_P(IntegerTest, TextsAndParsingGoThroughTheNumberNatives) {
    EXPECT_EQ(text(java_lang_Integer::create(-42)->toString()), "-42");
    EXPECT_EQ(text(java_lang_Integer::toString(INT32_MIN)), "-2147483648");
    EXPECT_EQ(text(java_lang_Integer::toHexString(-1)), "ffffffff");
    EXPECT_EQ(text(java_lang_Integer::toBinaryString(5)), "101");
    EXPECT_EQ(text(java_lang_Long::create(-(int64_t{1} << 33))->toString()), "-8589934592");
    EXPECT_EQ(text(java_lang_Float::create(1.5f)->toString()), "1.500000");

    // Parsing skips the leading space, takes the sign and the digits and stops at the first other
    // character. A text without digits gives 0.
    EXPECT_EQ(java_lang_Integer::parseInt(String::initFromCString(" -12ab")), -12);
    EXPECT_EQ(java_lang_Integer::parseInt(String::initFromCString("abc")), 0);
    EXPECT_EQ(java_lang_Long::parseLong(String::initFromCString("-2147483648")), INT32_MIN);

    java_lang_Integer* parsed = java_lang_Integer::valueOf(String::initFromCString("77"));
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->intValue(), 77);
    EXPECT_EQ(g_traces, 0);

    // Stdout is captured around the two-argument valueOf alone, because this overload prints a
    // line and asks for one stack trace, while the one-argument form above left g_traces at 0. The
    // text is read as decimal: "10" with radix 16 gives 10.
    testing::internal::CaptureStdout();
    java_lang_Integer* hex = java_lang_Integer::valueOf(String::initFromCString("10"), 16);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "base == 10\n");
    EXPECT_EQ(g_traces, 1);
    ASSERT_NE(hex, nullptr);
    EXPECT_EQ(hex->intValue(), 10);
}

} // namespace
} // namespace kelvra
