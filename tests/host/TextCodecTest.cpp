/*
 * Checks UTF-16 to UTF-8, where a flag reports whether the input was well formed, and UTF-8 to
 * code points. Damaged text does not stop either conversion: U+FFFD takes the place of the bad
 * part and the text around it survives.
 */
#include <gtest/gtest.h>

#include "host/TextCodec.h"

namespace kelvra::host {
namespace {

TEST(TextCodecTest, Utf16BecomesUtf8AndUnpairedSurrogatesAreMarked) {
    bool valid = false;
    EXPECT_EQ(utf8FromUtf16(u"Bitte warten", &valid), "Bitte warten");
    EXPECT_TRUE(valid);
    EXPECT_EQ(utf8FromUtf16(u"P\u0159\u00EDli\u0161 \U0001F600", &valid),
              "P\xC5\x99\xC3\xADli\xC5\xA1 \xF0\x9F\x98\x80");
    EXPECT_TRUE(valid);
    std::u16string lone = u"a";
    lone += char16_t(0xD800);
    lone += u"b";
    // EF BF BD is U+FFFD in UTF-8. The literal is split so that the b is not read as another hex
    // digit.
    EXPECT_EQ(utf8FromUtf16(lone, &valid), "a\xEF\xBF\xBD"
                                           "b");
    EXPECT_FALSE(valid);
    std::u16string trailing = u"x";
    trailing += char16_t(0xDC00);
    utf8FromUtf16(trailing, &valid);
    EXPECT_FALSE(valid);
}

TEST(TextCodecTest, MalformedUtf8BecomesReplacementCharacters) {
    EXPECT_EQ(codePointsFromUtf8("Aguarde"), U"Aguarde");
    EXPECT_EQ(codePointsFromUtf8("\xC3\xA7\xE2\x82\xAC\xF0\x9F\x98\x80"), U"\u00E7\u20AC\U0001F600");
    struct Case {
        const char* bytes;
        std::u32string expected;
    };
    // A valid but unfinished start, such as E2 82, gives one mark in all. In ED A0 80 the second
    // byte may not follow ED, so each byte gets its own.
    const Case cases[] = {
        {"\xC3", U"\uFFFD"},                               // cut short
        {"\xC0\xAF", U"\uFFFD\uFFFD"},                     // overlong
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},           // a surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"}, // past U+10FFFF
        {"a\x80"
         "b",
         U"a\uFFFDb"}, // a stray continuation byte
        {"\xE2\x82"
         "A",
         U"\uFFFDA"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codePointsFromUtf8(c.bytes), c.expected) << c.bytes;
}

} // namespace
} // namespace kelvra::host
