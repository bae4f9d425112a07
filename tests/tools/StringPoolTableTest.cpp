/*
 * Checks the string pool converter in both directions: a tab-separated table is parsed into
 * entries, the entries are encoded to the binary pool, and the binary is read back as UTF-16
 * texts. One test runs this path over the real data table and pins the numbers of particular
 * texts; the others use small tables or hand-written bytes. Error tests compare just a part of the
 * StringPoolError message. The tests share no state, so their order does not matter.
 */
#include "tools/lib/StringPoolTable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef KELVRA_SOURCE_DIR
#define KELVRA_SOURCE_DIR "."
#endif

namespace kelvra::tools {
namespace {

using ::testing::HasSubstr;

std::string table(const std::vector<std::string>& rows, const char* eol = "\n") {
    std::string text = std::string("number\tqvga\tname\ttext\tuses") + eol;
    for (const auto& row : rows)
        text += row + eol;
    return text;
}

TEST(StringPoolTableTest, RealTableRoundTripsThroughConstantsBin) {
    const auto entries = loadStringPoolTable(KELVRA_SOURCE_DIR "/data/string_pool.tsv");
    // An assertion, not an expectation: the fixed indexes below, up to 204, would read past the
    // end of a shorter table.
    ASSERT_GT(entries.size(), 209u);

    std::vector<std::u16string> texts;
    for (const auto& entry : entries)
        texts.push_back(entry.text);
    EXPECT_EQ(readConstantsBin(writeConstantsBin(entries)), texts);

    // Texts the runtime relies on beyond "whatever the data says".
    EXPECT_EQ(texts[44], u"");
    EXPECT_EQ(texts[52], u"\\");
    // The data may reword these three texts, so just their form is held: not empty, and free of
    // both kinds of slash.
    for (int n : {53, 54, 56}) {
        EXPECT_EQ(texts[n].find_first_of(u"\\/"), std::u16string::npos) << "entry " << n;
        EXPECT_FALSE(texts[n].empty()) << "entry " << n;
    }
    EXPECT_EQ(texts[99], u"audio/midi");
    EXPECT_EQ(texts[100], u"audio/x-wav");
    EXPECT_EQ(texts[101], u"audio/ogg");
    EXPECT_EQ(texts[203], u"true");
    EXPECT_EQ(texts[204], u"false");
    EXPECT_EQ(entries[44].name, "kEmpty");
    EXPECT_EQ(entries[52].name, "kPathSeparator");

    // kelvra_qvga's pool: the numbers its code fixes, and the MIDI type it gives unknown sound data.
    const auto qvga = readConstantsBin(writeConstantsBin(entries, PoolNumbering::qvga));
    // The length of this pool follows from its highest qvga number, not from the row count, so it
    // needs its own bound before the fixed indexes are read.
    ASSERT_GT(qvga.size(), 105u);
    EXPECT_EQ(qvga[0], u"VolumeControl");
    // The same text has a different number in each pool, here 67 against 97, so a number means
    // something only together with its numbering.
    EXPECT_EQ(qvga[67], texts[97]);
    EXPECT_EQ(qvga[68], u"audio/midi");
    EXPECT_EQ(qvga[69], u"audio/x-wav");
    EXPECT_EQ(qvga[70], u"audio/ogg");
    EXPECT_EQ(qvga[71], texts[98]);
    EXPECT_EQ(qvga[62], texts[87]);
}

// The second column places a text: c takes 0 and a takes 3, so slots 1 and 2 are written as empty
// strings to keep the positions. b has a blank column, parses as -1 and is left out of this pool,
// while the default numbering carries all three in row order.
TEST(StringPoolTableTest, QvgaNumberingPlacesEntriesAndLeavesGapsEmpty) {
    const auto entries = parseStringPoolTable(table(
        {"0	3	kA	a	x", "1		kB	b	x", "2	0	-	c	x"}));
    EXPECT_EQ(entries[1].qvgaNumber, -1);
    EXPECT_EQ(readConstantsBin(writeConstantsBin(entries, PoolNumbering::qvga)),
              (std::vector<std::u16string>{u"c", u"", u"", u"a"}));
    EXPECT_EQ(readConstantsBin(writeConstantsBin(entries)), (std::vector<std::u16string>{u"a", u"b", u"c"}));
}

TEST(StringPoolTableTest, EncodesModifiedUtf8ByteForByte) {
    const std::vector<std::string> rows = {
        "0\t\tkNul\t\\u0000\tU+0000 takes two bytes",
        "1\t\tkEdges\t\\u007f\\u0080\\u07FF\\u0800\tlast one-byte, first and last two-byte, first three-byte",
        "2\t\t-\tA\\u00e9\\u20ac\tmixed",
        "3\t\tkEscapes\t\\\\\\t\\n\\r\tsimple escapes",
        "4\t\tkEmpty\t\tempty",
    };
    // Numbers are big-endian, and a string's length counts encoded bytes, not characters: the
    // edges text has four characters but takes 1 + 2 + 2 + 3 = 8 bytes. The bytes are spelled out
    // because a mistake shared by writer and reader would still survive a round trip.
    const std::vector<uint8_t> expected = {
        0x00, 0x00, 0x00, 0x05,                                     // count
        0x00, 0x02, 0xC0, 0x80,                                     // U+0000
        0x00, 0x08, 0x7F, 0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, // edges
        0x00, 0x06, 0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC,             // A é €
        0x00, 0x04, 0x5C, 0x09, 0x0A, 0x0D,                         // \ TAB LF CR
        0x00, 0x00,                                                 // ""
    };

    // Both line endings must give the same entries. A carriage return left on a row would end up
    // in its last column, where the check of uses would show it.
    for (const char* eol : {"\n", "\r\n"}) {
        SCOPED_TRACE(eol[0] == '\r' ? "CRLF" : "LF");
        const auto entries = parseStringPoolTable(table(rows, eol));
        ASSERT_EQ(entries.size(), 5u);
        EXPECT_EQ(entries[1].name, "kEdges");
        EXPECT_EQ(entries[2].name, "-");
        EXPECT_EQ(entries[2].uses, "mixed");
        const auto bytes = writeConstantsBin(entries);
        EXPECT_EQ(bytes, expected);
        // The first text is built by count, since a literal holding just a NUL would convert to an
        // empty string.
        EXPECT_EQ(readConstantsBin(bytes),
                  (std::vector<std::u16string>{std::u16string(1, u'\0'), u"\u007F\u0080\u07FF\u0800",
                                               u"A\u00E9\u20AC", u"\\\t\n\r", u""}));
    }
}

TEST(StringPoolTableTest, MalformedTablesNameTheLine) {
    struct Case {
        std::string tsv;
        std::string message;
    };
    // A valid first row that also takes the name kA and qvga number 0, so that a second row can
    // clash with either.
    const std::string ok = "0\t0\tkA\ta\tx";
    const std::vector<Case> cases = {
        {"number\tname\ttext\tuses\n" + ok + "\n", "t.tsv:1: the header"},
        {"", "t.tsv:1: the table is empty"},
        {table({ok, "1\t\tkB\tb"}), "t.tsv:3: a row needs 5 tab-separated fields"},
        {table({ok, "1\t\tkB\tb\tx\textra"}), "t.tsv:3: a row needs 5"},
        {table({ok, "", "1\t\tkB\tb\tx"}), "t.tsv:3: a row needs 5"},
        {table({ok, "2\t\tkB\tb\tx"}), "t.tsv:3: expected entry number 1, found 2"},
        {table({"1\t\tkA\ta\tx"}), "t.tsv:2: expected entry number 0, found 1"},
        {table({ok, "01\t\tkB\tb\tx"}), "t.tsv:3: entry number '01'"},
        {table({ok, "-1\t\tkB\tb\tx"}), "t.tsv:3: entry number '-1'"},
        {table({ok, "1\t\t2B\tb\tx"}), "t.tsv:3: name '2B' is not a C++ identifier"},
        {table({ok, "1\t\tkA\tb\tx"}), "t.tsv:3: name 'kA' is used twice"},
        {table({ok, "1\t\tkB\tb\\q\tx"}), "t.tsv:3: unknown escape \\q"},
        {table({ok, "1\t\tkB\tb\\u12\tx"}), "t.tsv:3: \\u needs four hex digits"},
        {table({ok, "1\t\tkB\t\\u12g4\tx"}), "t.tsv:3: \\u needs four hex digits"},
        {table({ok, "1\t\tkB\tb\\\tx"}), "t.tsv:3: text ends in a lone backslash"},
        {table({ok, "1\t\tkB\t\xC3\xA9\tx"}), "t.tsv:3: text holds the byte 0xc3"},
        {table({ok, "1\t\tkB\tb\t"}), "t.tsv:3: uses is empty"},
        {table({ok, "1\t0\tkB\tb\tx"}), "t.tsv:3: qvga number 0 is used twice"},
        {table({ok, "1\t-2\tkB\tb\tx"}), "t.tsv:3: entry number '-2'"},
        {table({ok, "1\t65536\tkB\tb\tx"}), "t.tsv:3: qvga number 65536 is above 65535"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tsv);
        try {
            parseStringPoolTable(c.tsv, "t.tsv");
            ADD_FAILURE() << "no error";
        } catch (const StringPoolError& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.message));
        }
    }
}

// The length field has two bytes. U+0800 encodes to three, so 21845 of them fill it exactly with
// 65535, and one more ASCII character makes 65536.
TEST(StringPoolTableTest, RefusesStringsBeyond65535EncodedBytes) {
    const std::u16string fits(21845, u'\u0800'); // 65535 bytes
    const auto bytes = writeConstantsBin({u"a", fits});
    // The second string's length starts at byte 7, after 4 bytes of count, 2 of length and 1 for
    // the text a.
    EXPECT_EQ(bytes[7], 0xFF);
    EXPECT_EQ(bytes[8], 0xFF);
    EXPECT_EQ(readConstantsBin(bytes)[1], fits);

    try {
        writeConstantsBin({u"a", fits + u'x'});
        ADD_FAILURE() << "no error";
    } catch (const StringPoolError& error) {
        EXPECT_THAT(error.what(), HasSubstr("string 1 encodes to 65536 bytes"));
    }
}

TEST(StringPoolTableTest, ReaderRefusesMalformedBytes) {
    // The cases break the layout from front to back: count, length, string bytes, end of data. 80
    // continues a character that was not begun, C3 and E2 82 stop too early, C3 41 lacks its
    // second byte, and F0 begins a four-byte form that modified UTF-8 does not have.
    const std::vector<std::pair<std::vector<uint8_t>, std::string>> cases = {
        {{0x00, 0x00, 0x00}, "truncated count"},
        {{0xFF, 0xFF, 0xFF, 0xFF}, "negative count"},
        {{0x00, 0x00, 0x00, 0x01, 0x00}, "truncated string length"},
        {{0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x41}, "truncated string"},
        {{0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x80}, "string 0 is not modified UTF-8"},
        {{0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0xC3}, "string 0 is not modified UTF-8"},
        {{0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0xE2, 0x82}, "string 0 is not modified UTF-8"},
        {{0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0xC3, 0x41}, "string 0 is not modified UTF-8"},
        {{0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0xF0}, "string 0 is not modified UTF-8"},
        {{0x00, 0x00, 0x00, 0x00, 0x00}, "bytes after the last string"},
    };
    for (const auto& [bytes, message] : cases) {
        SCOPED_TRACE(message);
        try {
            readConstantsBin(bytes);
            ADD_FAILURE() << "no error";
        } catch (const StringPoolError& error) {
            EXPECT_THAT(error.what(), HasSubstr(message));
        }
    }
}

} // namespace
} // namespace kelvra::tools
