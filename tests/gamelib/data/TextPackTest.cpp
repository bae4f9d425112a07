/*
 * Checks the loading of text packs and the string helpers that work on their texts. A load opens a
 * pack, takes one entry, cuts its data into strings at a table of end offsets and leaves just
 * those strings in shared statics, where getString finds them by number until the next load or
 * freeTextPack. The remaining tests cover placeholders, token replacement, pooled strings and
 * UTF-8 decoding. Some of them first put a visible mark into a string pool entry, which shows
 * whether a result was newly built or is a fallback.
 */
#include "gamelib/data/TextPack.h"

#include "runtime/StringPool.h"
#include "tests/gamelib/data/PackFixture.h"
#include "tools/lib/DataSet.h"

namespace kelvra::test {
namespace {

using tools::PackWriter;

class TextPackTest : public PackFixture {
  protected:
    void afterSetUp() override {
        PackFixture::afterSetUp();
        // Tests read the pooled strings and the encoding with no other preparation, so this has to
        // run before each of them.
        TextStaticInit();
    }
    // Pool entry 44 is empty in the real pool; a visible stand-in shows where built texts start.
    void markEmptyEntry() { (*stringPool())[pool::kEmpty] = javaString("<44>"); }

    static std::u16string text(int32_t n) { return units(zrtext::getString(n)); }

    ObjectArray* params(std::initializer_list<const char*> texts) {
        ObjectArray* array = newObjectArray(nullptr, int32_t(texts.size()));
        int32_t i = 0;
        for (const char* t : texts)
            (*array)[i++] = javaString(t);
        return array;
    }
    std::u16string format(const char* text, std::initializer_list<const char*> texts) {
        return units(zrtext::formatText(javaString(text), params(texts)));
    }
};

// An end offset counts from the start of the data and is also where the next text begins: {3, 3,
// 7} over abcdefg cuts 0 to 3, 3 to 3 and 3 to 7, giving abc, an empty text and defg.
Bytes rawTextPack(int32_t count, std::vector<int64_t> ends, const std::string& data) {
    Bytes out;
    le32(out, count);
    for (int64_t e : ends)
        le32(out, e);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

TEST_F(TextPackTest, EndOffsetsCutTheDataAndEmptyTextsAreNull) {
    PackWriter writer;
    writer.addStored(rawTextPack(3, {3, 3, 7}, "abcdefg"));
    // The accented letter takes two bytes, so the end offset is 6 for a text of 5 characters.
    writer.addCompressed(rawTextPack(1, {6}, "h\xC3\xA9llo")); // compressed, UTF-8
    serve(writer, "/en");
    PackLoadTextPack(javaString("/en"), 0);
    EXPECT_EQ(textStatics().textCount, 3);
    EXPECT_EQ(text(0), u"abc");
    EXPECT_EQ(zrtext::getString(1), nullptr);
    EXPECT_EQ(text(2), u"defg");
    // Out of the pack: null, not a read outside the table.
    EXPECT_EQ(zrtext::getString(3), nullptr);
    EXPECT_EQ(zrtext::getString(-1), nullptr);
    // Only the decoded texts remain; the pack stays current with its stream closed.
    EXPECT_EQ(textStatics().textData, nullptr);
    EXPECT_EQ(textStatics().textOffsets, nullptr);
    EXPECT_EQ(packStatics().packStream, nullptr);
    EXPECT_EQ(narrowName(packStatics().packName), "/en");

    // A second load replaces the texts of the first: the count goes from 3 to 1.
    PackLoadTextPack(javaString("/en"), 1);
    EXPECT_EQ(textStatics().textCount, 1);
    EXPECT_EQ(text(0), u"h\u00E9llo");
    EXPECT_EQ(opens(), 2u); // the compressed entry is read where it was positioned, not reopened

    zrtext::freeTextPack();
    EXPECT_EQ(zrtext::getString(0), nullptr);
}

TEST_F(TextPackTest, DamagedTextPacksLoadEmpty) {
    // A count of 0x40000000 times 4 bytes per offset is 2 to the power 32, which wraps to 0 in 32
    // bits, so a size check of that width would accept it. In the cut case a count of 2 needs 8
    // bytes of offsets and finds 2.
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"negative count", rawTextPack(-1, {}, "")},
        {"huge count", rawTextPack(0x40000000, {1}, "a")},
        {"falling offsets", rawTextPack(2, {3, 2}, "abc")},
        {"offset past the entry", rawTextPack(2, {1, 9}, "abc")},
        {"cut inside the offsets", Bytes{2, 0, 0, 0, 1, 0}},
        {"no count", Bytes{1}},
    };
    for (const Case& c : cases) {
        PackWriter writer;
        // A good text is loaded first, so the later count of 0 shows that a failed load also
        // removes the texts already there.
        writer.addStored(rawTextPack(1, {2}, "ok"));
        writer.addStored(c.bytes);
        serve(writer, "/xx");
        PackLoadTextPack(javaString("/xx"), 0);
        ASSERT_EQ(text(0), u"ok");
        testing::internal::CaptureStdout();
        PackLoadTextPack(javaString("/xx"), 1);
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(textStatics().textCount, 0) << c.what;
        EXPECT_EQ(zrtext::getString(0), nullptr) << c.what;
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << c.what << ": " << printed;
        // The cases share one name, and opening the current name again does nothing, so without
        // the clear the next case would keep this pack's table.
        clearPackStatics();
        setPackStreamOpener(openFromMemory);
    }
}

TEST_F(TextPackTest, TheSampleDataSetHoldsTheEnglishTextPack) {
    setPackStreamOpener(nullptr);
    installArchiveBytes(tools::buildSampleDataSet(KELVRA_SOURCE_DIR).archiveBytes());
    // The game names the pack by pool entry 57 and a pooled language code.
    String* name = javaString(units(StringLiteralPool(pool::kSlash)) + units(zrtext::getPooledString(0)));
    PackLoadTextPack(name, 0);
    EXPECT_EQ(text(0), u"Kelvra");
    EXPECT_EQ(text(6), u"Yes");
    // Text 157 exists, so 100 lies inside the pack: null here means an empty text, not a number
    // out of range.
    EXPECT_EQ(zrtext::getString(100), nullptr);
    EXPECT_EQ(units(formatTextWithNumber(zrtext::getString(157), javaString("1.2"))),
              u"Kelvra, version 1.2. A Quellmar Games production.");
}

TEST_F(TextPackTest, FormatTextReplacesPlaceholders) {
    markEmptyEntry();
    // A placeholder is a percent sign, one character and a digit that picks the parameter: %x2
    // works like %s2 and gives z. Other percent signs are copied. In %%s0 the first has s, not a
    // digit, two places on, so it stays, and the %s0 after it becomes a.
    struct Case {
        const char* text;
        std::initializer_list<const char*> params;
        const char16_t* result;
    } cases[] = {
        {"Score %s0 of %s1", {"5", "9"}, u"<44>Score 5 of 9"},
        {"%s1%s0", {"a", "b"}, u"<44>ba"},
        {"%x2", {"a", "b", "z"}, u"<44>z"},
        {"%s0%s0", {"r"}, u"<44>rr"},
        {"100%", {"a"}, u"<44>100%"},
        {"50% off", {"a"}, u"<44>50% off"},
        {"%%s0", {"a"}, u"<44>%a"},
        // A digit that names no parameter leaves the placeholder as text; the rest is formatted.
        {"%s3 and %s0", {"a"}, u"<44>%s3 and a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format(c.text, c.params), c.result) << c.text;

    // Without a percent sign the same object comes back, not a copy, and so without the mark.
    String* plain = javaString("no placeholder");
    EXPECT_EQ(zrtext::formatText(plain, params({"a"})), plain);
    // With no parameters the placeholder stays as text, but the result is still built anew, as the
    // mark shows.
    EXPECT_EQ(units(zrtext::formatText(javaString("%s0"), nullptr)), u"<44>%s0");
}

TEST_F(TextPackTest, BuildPopupTextReplacesEveryOccurrence) {
    auto popup = [&](const std::u16string& text, const char* token, const char* with) {
        return units(buildPopupText(javaString(text), javaString(token), javaString(with)));
    };
    EXPECT_EQ(popup(u"a#b#c", "#", "--"), u"a--b--c");
    EXPECT_EQ(popup(u"a##b", "#", "xy"), u"axyxyb");
    // Beyond the 14 a fixed table would hold.
    std::u16string many;
    std::u16string expected;
    // The replacement is longer than the token, so 80 characters grow to 120.
    for (int i = 0; i < 40; ++i) {
        many += u"w#";
        expected += u"w[]";
    }
    EXPECT_EQ(popup(many, "#", "[]"), expected);

    String* text = javaString("nothing here");
    EXPECT_EQ(buildPopupText(text, javaString("#"), javaString("x")), text);
    EXPECT_EQ(buildPopupText(text, javaString(""), javaString("x")), text);
}

TEST_F(TextPackTest, PooledStrings) {
    // Valid numbers run from 0 to 14; those on either side give null.
    EXPECT_EQ(units(zrtext::getPooledString(0)), u"en");
    EXPECT_EQ(units(zrtext::getPooledString(14)), u"tr");
    EXPECT_EQ(zrtext::getPooledString(15), nullptr);
    EXPECT_EQ(zrtext::getPooledString(-1), nullptr);
    EXPECT_EQ(units(textStatics().textEncoding), u"UTF-8");
}

TEST_F(TextPackTest, Utf8ToCharsByTheLibrarysRules) {
    markEmptyEntry();
    // Lead bits are shifted up and six bits added per following byte: C3 A9 is 3 * 64 + 0x29 =
    // 0xE9. Cut to E2 82, the euro sign becomes 2 * 64 + 2 = 0x82. A stray or unfinished byte
    // discards the whole text, even the x before it, and yields the marked pool entry.
    struct Case {
        Bytes bytes;
        const char16_t* result;
    } cases[] = {
        {{'a', 'b'}, u"ab"},
        {{0xC3, 0xA9}, u"\u00E9"},
        {{0xE2, 0x82, 0xAC}, u"\u20AC"},
        {{0x80}, u"<44>"},
        {{'x', 0xC3}, u"<44>"},
        {{0xE2, 0x82}, u"\u0082"},           // at the end of the range: a two-byte form
        {{0xF0, 0x9F, 0x98, 0x80}, u"<44>"}, // four-byte lead read as a three-byte one, then a lone 0x80
        {{}, u""},
    };
    // The last argument is a length, not an end index: the call below with 1 and 2 covers the
    // bytes E2 82.
    for (const Case& c : cases)
        EXPECT_EQ(units(zrtext::utf8ToChars(byteArray(c.bytes), 0, int32_t(c.bytes.size()))), c.result);
    // Only the range counts.
    EXPECT_EQ(units(zrtext::utf8ToChars(byteArray({'a', 0xE2, 0x82, 0xAC, 'b'}), 1, 2)), u"\u0082");
}

} // namespace
} // namespace kelvra::test
