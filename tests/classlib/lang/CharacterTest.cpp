/*
 * Pins down classification, case mapping and radix digits for 16-bit units, with rules that reach
 * no further than Latin-1. The static functions are checked through tables of boundary values and
 * a sweep over the units above 255. The boxed object comes last and needs a runtime fixture.
 */
#include <gtest/gtest.h>

#include <string>

#include "classlib/lang/Character.h"
#include "classlib/lang/DefaultCaseConverter.h"
#include "classlib/lang/Integer.h"
#include "runtime/lang/String.h"
#include "tests/runtime/support/RuntimeFixture.h"

namespace kelvra {
namespace {

using C = java_lang_Character;

TEST(CharacterTest, CaseRangesEndExactlyAtTheirBounds) {
    struct Case {
        char16_t c;
        bool lower, upper;
    };
    // Each range is probed on both sides of its ends, such as 64 and 65 or 122 and 123. The signs
    // 215 and 247 are holes: the first lies inside the upper case run 192 to 222, the second
    // inside the lower case run 223 to 255.
    const Case cases[] = {
        {64, false, false}, {65, false, true},   {90, false, true},   {91, false, false},  {96, false, false},
        {97, true, false},  {122, true, false},  {123, false, false}, {191, false, false}, {192, false, true},
        {214, false, true}, {215, false, false}, {216, false, true},  {222, false, true},  {223, true, false},
        {246, true, false}, {247, false, false}, {248, true, false},  {255, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.c));
        EXPECT_EQ(C::isLowerCase(c.c), c.lower);
        EXPECT_EQ(C::isUpperCase(c.c), c.upper);
    }
    EXPECT_FALSE(C::isDigit(47));
    EXPECT_TRUE(C::isDigit(48));
    EXPECT_TRUE(C::isDigit(57));
    EXPECT_FALSE(C::isDigit(58));
    // Beyond Latin-1 nothing has a case or is a digit, and nothing is mapped.
    for (int c = 256; c < 0x10000; ++c) {
        auto u = static_cast<char16_t>(c);
        ASSERT_FALSE(C::isLowerCase(u) || C::isUpperCase(u) || C::isDigit(u)) << c;
        ASSERT_EQ(C::toUpperCase(u), u) << c;
        ASSERT_EQ(C::toLowerCase(u), u) << c;
    }
}

TEST(CharacterTest, CaseMappingsOfNamedUnits) {
    struct Case {
        char16_t c, upper, lower;
    };
    // The partners lie 32 apart: 233 - 32 = 201 and 222 + 32 = 254. Mapping up need not lead to an
    // upper case letter, since 255 gives 223, which is lower case itself.
    const Case cases[] = {
        {97, 65, 97},    // a
        {65, 65, 97},    // A
        {233, 201, 233}, // e acute
        {222, 222, 254}, // thorn
        {215, 215, 215}, // multiplication sign: no case
        {247, 247, 247}, // division sign: no case
        {223, 191, 223}, // sharp s has no partner and still moves down by 32
        {255, 223, 255}, // y diaeresis likewise
        {0x0100, 0x0100, 0x0100},
        {0x0661, 0x0661, 0x0661},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.c));
        EXPECT_EQ(C::toUpperCase(c.c), c.upper);
        EXPECT_EQ(C::toLowerCase(c.c), c.lower);
    }
    EXPECT_FALSE(C::isDigit(0x0661)); // another script's digit
    EXPECT_FALSE(C::isDigit(0xFF11)); // full-width digit
}

TEST(CharacterTest, DigitValuesDependOnTheRadix) {
    struct Case {
        char16_t c;
        int32_t radix, value;
    };
    // A digit counts only when its value is below the radix, and the radix must lie between 2 and
    // 36. For letters the value is the low five bits plus 9: 'f' is 102, its low bits are 6, so it
    // is 15. In the same way 193 gives 1 + 9 = 10, which fits radix 11 but not radix 10. 215 would
    // give 32 but is no letter, so it is refused.
    const Case cases[] = {
        {u'7', 10, 7},
        {u'7', 8, 7},
        {u'8', 8, -1},
        {u'f', 16, 15},
        {u'F', 16, 15},
        {u'g', 16, -1},
        {u'Z', 36, 35},
        {u'z', 36, 35},
        {u'a', 10, -1},
        {u'0', 2, 0},
        {u'1', 2, 1},
        {u'2', 2, -1},
        {u'5', 1, -1},
        {u'5', 37, -1},
        {u'0', 0, -1},
        {u' ', 36, -1},
        {0x0661, 36, -1},
        // Latin-1 letters count by their low five bits.
        {192, 10, 9},
        {193, 11, 10},
        {193, 10, -1},
        {215, 36, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.c) << " radix " << c.radix);
        EXPECT_EQ(C::digit(c.c, c.radix), c.value);
        // The converter has to agree with Character::digit on each row, so a change to one must be
        // made in both.
        EXPECT_EQ(com_sun_cldc_i18n_uclc_DefaultCaseConverter::digit(c.c, c.radix), c.value);
    }
}

class CharacterObjectTest : public test::RuntimeFixture {};

TEST_F(CharacterObjectTest, EqualsHashAndText) {
    java_lang_Character* a = C::create(u'\u00E9');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->charValue(), u'\u00E9');
    EXPECT_EQ(a->hashCode(), 0xE9);
    EXPECT_EQ(a->equals(C::create(u'\u00E9')), 1);
    EXPECT_EQ(a->equals(C::create(u'e')), 0);
    EXPECT_EQ(a->equals(java_lang_Integer::create(0xE9)), 0);
    EXPECT_EQ(a->equals(nullptr), 0);
    String* s = a->toString();
    ASSERT_NE(s, nullptr);
    // The comparison stays in 16-bit units and takes the length from the String, so nothing is
    // narrowed to char.
    EXPECT_EQ(std::u16string(s->chars(), static_cast<size_t>(s->length())), u"\u00E9");
}

} // namespace
} // namespace kelvra
