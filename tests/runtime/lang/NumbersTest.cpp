/*
 * Checks the conversions between numbers and runtime strings in both directions, and the 8-bit
 * copy of a string that parsing is built on. Odd digits are no error and simply yield a value,
 * whereas a null text or a foreign radix prints one line and counts one trace. The tests therefore
 * look at the result, the printed text and the trace count together.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/lang/Numbers.h"
#include "runtime/lang/String.h"
#include "runtime/lang/StringCText.h"
#include "runtime/vm/RuntimeHooks.h"
#include "tests/runtime/support/StringHelpers.h"

namespace kelvra {
namespace {

using test::g_traces;
using test::S;
using test::units;

// The tests compare g_traces with absolute counts, which relies on the count being 0 when a test
// begins.
class NumbersTest : public test::TraceCountingFixture {};

// A null string becomes a visible marker, so a failed conversion shows up as a mismatch instead of
// a crash. Cutting units to 8 bits is harmless for number texts.
std::string text(String* s) {
    if (!s) return "<null>";
    std::string out;
    for (int32_t i = 0; i < s->length(); ++i)
        out += static_cast<char>(s->chars()[i]);
    return out;
}

// Captures cannot be nested, so an operation must not capture stdout itself. A failed expectation
// inside it prints there too and ends up in the result.
template <class F> std::string printed(F&& operation) {
    testing::internal::CaptureStdout();
    operation();
    return testing::internal::GetCapturedStdout();
}

TEST_F(NumbersTest, ParsesByTheAtoiRuleAndWrapsBeyond32Bits) {
    struct Case {
        std::u16string text;
        int32_t value;
    };
    // Parsing skips leading white space, takes one sign and stops at the first unit that is no
    // digit. 99999999999 less 23 times 2^32 leaves 1215752191. The digits of -4294967295 wrap to
    // -1, and the sign then turns that into 1.
    const Case cases[] = {
        {u"42", 42},
        {u" -12ab", -12},
        {u"\t\n\v\f\r+7", 7},
        {u"abc", 0},
        {u"", 0},
        {u"-", 0},
        {u"+-3", 0},
        {u"- 3", 0},
        {u"12 34", 12},
        {u"007", 7},
        {u"2147483647", 2147483647},
        {u"-2147483648", INT32_MIN},
        // Beyond 32 bits the digits wrap modulo 2^32 before the sign is applied.
        {u"2147483648", INT32_MIN},
        {u"4294967297", 1},
        {u"-4294967295", 1},
        {u"99999999999", 1215752191},
        // A non-breaking space (0xA0) is no white space for atoi.
        {u"\u00A05", 0},
        // Units are seen through their low 8 bits, as in the C text: 0x0131 reads as '1', and a
        // unit whose low byte is 0 ends the text.
        {u"2\u01313", 213},
        {u"4\u01009", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(IntegerNatives::parseInt(S(c.text)), c.value);
        // The long variant widens the 32-bit result, so 2147483648 comes out negative here too,
        // although it would fit into 64 bits.
        EXPECT_EQ(LongNatives::parseLong(S(c.text)), static_cast<int64_t>(c.value));
    }
    // Texts without digits count as 0 and not as errors, so the whole table leaves no trace.
    EXPECT_EQ(g_traces, 0);
    EXPECT_EQ(parseIntText(nullptr), 0);
}

TEST_F(NumbersTest, AnotherRadixIsReportedAndParsedInBase10) {
    // The radix is reported and then ignored: "10" gives 10 and not 16, and "-ff" gives 0 because
    // no decimal digit follows the sign.
    EXPECT_EQ(printed([] { EXPECT_EQ(IntegerNatives::parseInt(S(u"10"), 16), 10); }), "base == 10\n");
    EXPECT_EQ(g_traces, 1);
    EXPECT_EQ(printed([] { EXPECT_EQ(LongNatives::parseLong(S(u"-ff"), 16), 0); }), "base == 10\n");
    EXPECT_EQ(g_traces, 2);
    EXPECT_EQ(printed([] { EXPECT_EQ(IntegerNatives::parseInt(S(u"10"), 10), 10); }), "");
    EXPECT_EQ(g_traces, 2);
}

TEST_F(NumbersTest, NullTextIsReportedAndParsesAsZero) {
    EXPECT_EQ(printed([] { EXPECT_EQ(IntegerNatives::parseInt(nullptr), 0); }), "NullPointer\n");
    EXPECT_EQ(printed([] { EXPECT_EQ(LongNatives::parseLong(nullptr, 10), 0); }), "NullPointer\n");
    EXPECT_EQ(g_traces, 2);
}

TEST_F(NumbersTest, FormatsIntAndLongTexts) {
    struct Case {
        String* s;
        const char* expected;
    };
    // Hexadecimal and binary texts show the two's complement bits without a sign or leading zeros,
    // so -1 becomes eight f digits or 32 ones. Floats have six decimals.
    const Case cases[] = {
        {IntegerNatives::toString(0), "0"},
        {IntegerNatives::toString(-123), "-123"},
        {IntegerNatives::toString(INT32_MIN), "-2147483648"},
        {IntegerNatives::toHexString(255), "ff"},
        {IntegerNatives::toHexString(0), "0"},
        {IntegerNatives::toHexString(-1), "ffffffff"},
        {IntegerNatives::toHexString(INT32_MIN), "80000000"},
        {IntegerNatives::toBinaryString(5), "101"},
        {IntegerNatives::toBinaryString(0), "0"},
        {IntegerNatives::toBinaryString(-1), "11111111111111111111111111111111"},
        {IntegerNatives::toBinaryString(INT32_MIN), "10000000000000000000000000000000"},
        {LongNatives::toString(-(int64_t{1} << 33)), "-8589934592"},
        {LongNatives::toString(INT64_MIN), "-9223372036854775808"},
        {floatToString(1.5f), "1.500000"},
        {floatToString(-0.25f), "-0.250000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(c.s), c.expected);
}

TEST_F(NumbersTest, CTextHoldsTheLowBytesOfTheUnitsAndOutlivesTheString) {
    // Each unit is cut to its low byte: U+20AC becomes AC and U+00FF becomes FF.
    std::string c = toCText(S(u"a\u20ACb\u00FFc"));
    // The literal is split because a hexadecimal escape takes every hex digit that follows: the b
    // and c would otherwise become part of the numbers.
    EXPECT_EQ(c, std::string("a\xAC"
                             "b\xFF"
                             "c"));
    EXPECT_EQ(c.c_str()[c.size()], '\0');

    // A text long enough for a data-pool block: the copy is the caller's, not a view of that block.
    String* longText = S(u"a long path with more than fourteen units");
    std::string path = toCText(longText);
    // Destroying the string before the comparison makes a result that still pointed into it fail.
    longText->destroy();
    EXPECT_EQ(path, "a long path with more than fourteen units");

    EXPECT_EQ(toCText(S(u"")), "");
    EXPECT_EQ(printed([] { EXPECT_EQ(toCText(nullptr), ""); }), "NullPointer\n");
}

} // namespace
} // namespace kelvra
