/*
 * Checks how runtime Strings store, create, compare, search, convert and decode their text. S
 * builds a String from UTF-16 text and units reads it back, while bytesOf and bytesIn do the same
 * for ByteArray, so expected values are plain standard containers. Calls that report an error
 * print a line, which the tests catch with printed and compare word for word; some also check
 * g_traces, the running number of such reports. Where cases sit in a table, the String calls
 * written in it run while the table is built, before the loop compares anything.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "runtime/lang/String.h"
#include "runtime/lang/StringBuffer.h"
#include "runtime/lang/StringDecoders.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/VirtualMemoryManager.h"
#include "tests/runtime/support/StringHelpers.h"

namespace kelvra {
namespace {

using test::g_traces;
using test::S;
using test::units;

// The tests expect exact g_traces totals such as 0, 3 or 4, which hold only if the count starts
// from zero for each test.
class StringTest : public test::TraceCountingFixture {};

// The copy is skipped for an empty vector, whose data() may be null and must not be passed to
// memcpy.
ByteArray* bytesOf(const std::vector<uint8_t>& bytes) {
    ByteArray* array = newByteArray(static_cast<int32_t>(bytes.size()));
    if (!bytes.empty()) std::memcpy(array->data(), bytes.data(), bytes.size());
    return array;
}

// A null array and an empty one both give an empty vector, so a test that expects null has to
// compare the pointer itself.
std::vector<uint8_t> bytesIn(ByteArray* array) {
    if (!array) return {};
    auto* data = reinterpret_cast<const uint8_t*>(array->data());
    return std::vector<uint8_t>(data, data + array->m_length);
}

// Runs an operation and answers what it printed.
template <class F> std::string printed(F&& operation) {
    // Only one stdout capture can be active at a time, so printed must not be nested. A failed
    // expectation inside the operation also writes to stdout and then shows up in the returned
    // text.
    testing::internal::CaptureStdout();
    operation();
    return testing::internal::GetCapturedStdout();
}

TEST_F(StringTest, ShortTextIsInlineLongerTextHasItsOwnBlock) {
    VirtualMemoryManager* dataPool = memoryManagers().dataPool;
    struct Case {
        int32_t length;
        bool inlineUnits;
    };
    // Lengths 14 and 15 sit on either side of the limit: 14 characters and the closing zero make
    // 15 units and stay inline, while 15 characters make 16 units and need a block.
    for (Case c : {Case{0, true}, Case{1, true}, Case{14, true}, Case{15, false}, Case{40, false}}) {
        SCOPED_TRACE(c.length);
        std::u16string text(static_cast<size_t>(c.length), u'x');
        String* s = S(text);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->classId(), classTable().idOf(Cls::String));
        // count() includes the closing zero, so it is one more than the number of characters.
        EXPECT_EQ(s->count(), c.length + 1);
        EXPECT_EQ(s->isInline(), c.inlineUnits);
        EXPECT_EQ(s->chars()[c.length], 0);
        EXPECT_EQ(units(s), text);
        if (!c.inlineUnits) {
            EXPECT_TRUE(dataPool->contains(s->chars()));
            EXPECT_GE(dataPool->payloadSize(s->chars()), (c.length + 1) * sizeof(char16_t));
        }
        // Blocks in use are total minus free. Destroying an inline string must leave this number
        // alone; destroying a longer one must lower it by exactly one.
        int32_t usedBlocks = dataPool->blockCount() - dataPool->freeCount();
        s->destroy();
        EXPECT_EQ(s->chars(), nullptr);
        EXPECT_EQ(dataPool->blockCount() - dataPool->freeCount(), usedBlocks - (c.inlineUnits ? 0 : 1));
    }
    // A copy of another string always takes a block of its own.
    String* copy = String::_init_(S(u"abc"));
    EXPECT_FALSE(copy->isInline());
    EXPECT_EQ(units(copy), u"abc");
    EXPECT_TRUE(dataPool->checkIntegrity());
}

TEST_F(StringTest, LongTextSurvivesCompactionOfTheDataPool) {
    VirtualMemoryManager* dataPool = memoryManagers().dataPool;
    // The string's block is placed between two large ones, so freeing the first leaves a 600 KiB
    // hole in front of it. Its 15 characters are the shortest text that is not inline.
    void* before = allocDataBlock(600 * 1024);
    String* s = S(u"fifteen units!!");
    void* after = allocDataBlock(200 * 1024);
    ASSERT_FALSE(s->isInline());
    // Kept only to compare addresses. After the compaction it must not be read through, because
    // the text has moved.
    const char16_t* oldPlace = s->chars();
    freeDataBlock(before);

    // The request of 700 KiB is larger than the 600 KiB hole, so that hole alone cannot serve it.
    ASSERT_NE(dataPool->DefragmentGrow(700 * 1024), nullptr);
    EXPECT_NE(s->chars(), oldPlace);
    EXPECT_TRUE(dataPool->contains(s->chars()));
    EXPECT_EQ(units(s), u"fifteen units!!");
    EXPECT_EQ(units(s->substring(8)), u"units!!");
    (void)after;
    s->destroy();
    EXPECT_TRUE(dataPool->checkIntegrity());
}

TEST_F(StringTest, CreatorsFromArraysAndText) {
    CharArray* chars = newCharArray(4);
    for (int i = 0; i < 4; ++i)
        (*chars)[i] = static_cast<char16_t>(u'a' + i);
    // The zero in the middle separates creators that take a given number of bytes from those that
    // stop at the first zero.
    ByteArray* bytes = bytesOf({'h', 'i', 0, 0xE9, 'x'});
    StringBuffer* buffer = StringBuffer::create(S(u"buffered"));
    const char16_t wide[] = u"wide\0tail";

    EXPECT_EQ(units(String::create()), u"");
    // Three zero units are real content here, so the text has length 3 and is not empty.
    EXPECT_EQ(units(String::create(3)), std::u16string(3, u'\0'));
    EXPECT_EQ(units(String::create(chars)), u"abcd");
    // The arguments are start and number of units, not start and end: 1 and 2 pick "bc".
    EXPECT_EQ(units(String::init(chars, 1, 2)), u"bc");
    EXPECT_EQ(units(String::initFromChars(chars, 3, 1)), u"d");
    EXPECT_EQ(units(String::_init_(buffer)), u"buffered");
    EXPECT_EQ(units(String::initFromWide(wide)), u"wide");
    EXPECT_EQ(units(String::initFromBytes(bytes, 3, 2)), u"\u00E9x");
    // The whole array is taken, zero included. The expected text needs its explicit length 5,
    // since a u16string built from the bare literal would end at "hi".
    EXPECT_EQ(units(String::create(bytes)), std::u16string(u"hi\0\u00E9x", 5));
    // The range covers all five bytes, yet the text ends before the zero at index 2.
    EXPECT_EQ(units(String::initFromByteRange(bytes, 0, 5)), u"hi");
    EXPECT_EQ(units(String::initFromCString("caf\xE9")), u"caf\u00E9");
    // Units held by a char array lie in the data pool and are copied safely.
    EXPECT_EQ(units(chars->toString()), u"abcd");
    EXPECT_EQ(g_traces, 0);

    std::string out = printed([&] {
        EXPECT_EQ(String::create(static_cast<CharArray*>(nullptr)), nullptr);
        EXPECT_EQ(String::initFromBytes(nullptr, 0, 1), nullptr);
        // Start 2 plus 3 units would end at 5, past the array's 4.
        EXPECT_EQ(String::init(chars, 2, 3), nullptr);
    });
    EXPECT_EQ(out, "NullPointer\nNullPointer\nStringIndexOutOfBounds\n");
    EXPECT_EQ(g_traces, 3);
}

TEST_F(StringTest, HashCodeCountsTheTerminatingZero) {
    struct Case {
        std::u16string text;
        int32_t hash;
    };
    // The closing zero adds one more round of h = 31 * h + 0. For "a" that gives 97 * 31 = 3007;
    // for "ab", 31 * 97 + 98 = 3105, then times 31.
    for (const Case& c : {Case{u"", 0}, Case{u"a", 3007}, Case{u"ab", 3105 * 31}}) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(S(c.text)->hashCode(), c.hash);
    }
    // 32-bit wrap-around.
    String* longText = S(u"a long text that overflows the hash");
    // Unsigned, because overflow of a signed int is undefined while unsigned arithmetic wraps
    // modulo 2^32.
    uint32_t h = 0;
    for (int32_t i = 0; i < longText->count(); ++i)
        h = 31 * h + longText->chars()[i];
    EXPECT_EQ(longText->hashCode(), static_cast<int32_t>(h));
}

TEST_F(StringTest, Comparisons) {
    String* abc = S(u"abc");
    EXPECT_EQ(abc->compareTo(S(u"abc")), 0);
    // The result is the difference in length, 2 - 3. Comparing the closing zero with 'c' would
    // give -99 instead.
    EXPECT_EQ(S(u"ab")->compareTo(abc), -1);
    EXPECT_EQ(S(u"abd")->compareTo(abc), 1);
    EXPECT_EQ(S(u"\uFFFF")->compareTo(S(u"a")), 0xFFFF - 'a'); // units compare unsigned

    EXPECT_EQ(abc->equals(abc), 1);
    EXPECT_EQ(abc->equals(S(u"abc")), 1);
    EXPECT_EQ(abc->equals(S(u"abC")), 0);
    EXPECT_EQ(abc->equals(nullptr), 0);
    EXPECT_EQ(abc->equals(StringBuffer::create(abc)), 0); // not a String

    EXPECT_EQ(S(u"AbC")->equalsIgnoreCase(abc), 1);
    EXPECT_EQ(S(u"\u00C9")->equalsIgnoreCase(S(u"\u00E9")), 0); // only ASCII letters fold
    EXPECT_EQ(abc->equalsIgnoreCase(nullptr), 0);

    EXPECT_EQ(S(u"java_util_Vector")->equalsC("java_util_Vector"), 1);
    // Both directions are tried, since a comparison that stops at the end of the shorter text
    // would accept a mere prefix.
    EXPECT_EQ(S(u"java_util_Vector")->equalsC("java_util_Vector2"), 0);
    EXPECT_EQ(S(u"java_util_Vector2")->equalsC("java_util_Vector"), 0);
    EXPECT_EQ(S(u"")->equalsC("x"), 0);
    EXPECT_EQ(S(u"")->equalsC(""), 1);
    EXPECT_EQ(S(u"\u00E9")->equalsC("\xE9"), 0); // the byte is sign-extended
    // As a signed char the byte 0xE9 is -23, which widens to the unit 0xFFE9. initFromCString
    // differs: it turns the same byte into U+00E9.
    EXPECT_EQ(S(u"\uFFE9")->equalsC("\xE9"), 1);
    EXPECT_EQ(S(u"utf-8")->equalsIgnoreCaseC("UTF-8"), 1);
    EXPECT_EQ(S(u"utf-8")->equalsIgnoreCaseC("UTF-"), 0);
}

TEST_F(StringTest, SearchesAndPrefixes) {
    String* s = S(u"abcabc");
    struct Case {
        int32_t found;
        int32_t expected;
    };
    for (Case c : {
             // A negative start for indexOf counts as 0, but a negative offset makes startsWith
             // and regionMatches fail. An empty text is found at any tested position up to the
             // length, 6, and no longer at 7. lastIndexOf searches backwards from its start, so
             // 100 behaves like the end. A nonzero first argument of regionMatches ignores case.
             Case{s->indexOf(u'b'), 1},
             Case{s->indexOf(u'b', 2), 4},
             Case{s->indexOf(u'b', -5), 1},
             Case{s->indexOf(u'b', 6), -1},
             Case{s->indexOf(u'z', 0), -1},
             Case{s->indexOf(S(u"ca")), 2},
             Case{s->indexOf(S(u"bc"), 2), 4},
             Case{s->indexOf(S(u"bc"), -3), 1},
             Case{s->indexOf(S(u"abcd")), -1},
             Case{s->indexOf(S(u""), 4), 4},
             Case{s->indexOf(S(u""), 6), 6},
             Case{s->indexOf(S(u""), 7), -1},
             Case{s->lastIndexOf(u'a'), 3},
             Case{s->lastIndexOf(u'a', 2), 0},
             Case{s->lastIndexOf(u'a', 100), 3},
             Case{s->lastIndexOf(u'a', -1), -1},
             Case{s->startsWith(S(u"abc")), 1},
             Case{s->startsWith(S(u"")), 1},
             Case{s->startsWith(nullptr), 0},
             Case{s->startsWith(S(u"bc"), 1), 1},
             Case{s->startsWith(S(u""), 6), 1},
             Case{s->startsWith(S(u""), 7), 0},
             Case{s->startsWith(S(u"a"), -1), 0},
             Case{s->startsWith(S(u"abcd"), 3), 0},
             Case{s->endsWith(S(u"cabc")), 1},
             Case{s->endsWith(S(u"")), 1},
             Case{s->endsWith(S(u"xabcabc")), 0},
             Case{s->regionMatches(0, 1, S(u"xbc"), 1, 2), 1},
             Case{s->regionMatches(0, 1, S(u"xBC"), 1, 2), 0},
             Case{s->regionMatches(1, 1, S(u"xBC"), 1, 2), 1},
             Case{s->regionMatches(0, 5, S(u"cx"), 0, 2), 0},
             Case{s->regionMatches(0, -1, S(u"a"), 0, 1), 0},
         }) {
        EXPECT_EQ(c.found, c.expected);
    }
}

TEST_F(StringTest, ProducersMakeNewTextOrAnswerThisString) {
    String* s = S(u"Hello, World");
    struct Case {
        String* produced;
        std::u16string expected;
    };
    for (const Case& c : {
             // trim also removes control units below the space, such as U+0001, tab and newline,
             // but keeps U+007F.
             Case{s->substring(7), u"World"},
             Case{s->substring(0, 5), u"Hello"},
             Case{s->substring(5, 5), u""},
             Case{s->concat(S(u"!")), u"Hello, World!"},
             Case{S(u"")->concat(S(u"x")), u"x"},
             Case{s->replace(u'o', u'0'), u"Hell0, W0rld"},
             Case{s->toLowerCase(), u"hello, world"},
             Case{s->toUpperCase(), u"HELLO, WORLD"},
             Case{S(u"\u00C9a")->toUpperCase(), u"\u00C9A"},
             Case{S(u"   ")->trim(), u""},
             Case{S(u"\tx\n")->trim(), u"x"},
             Case{S(u"\u0001 a b\u007F ")->trim(), u"a b\u007F"},
         }) {
        EXPECT_EQ(units(c.produced), c.expected);
    }
    // These compare pointers: when nothing changes, the same object comes back, not an equal copy.
    EXPECT_EQ(s->concat(S(u"")), s);
    EXPECT_EQ(s->replace(u'z', u'y'), s);
    EXPECT_EQ(s->replace(u'o', u'o'), s);
    EXPECT_NE(s->toLowerCase(), s->toLowerCase()); // always a new copy
    EXPECT_EQ(s->toString(), s);

    std::string out = printed([&] {
        // The text has 12 units, so an end of 13 is out of range, as are an end before the start
        // and a negative start.
        EXPECT_EQ(s->substring(5, 4), nullptr);
        EXPECT_EQ(s->substring(0, 13), nullptr);
        EXPECT_EQ(s->substring(-1), nullptr);
        EXPECT_EQ(s->concat(nullptr), nullptr);
    });
    EXPECT_EQ(out, "StringIndexOutOfBounds\nStringIndexOutOfBounds\nStringIndexOutOfBounds\nNullPointer\n");
    EXPECT_EQ(g_traces, 4);
}

TEST_F(StringTest, UnitsToArrays) {
    String* s = S(u"A\u00E9\u20AC");
    // Without an encoding name each unit keeps only its low byte, so U+20AC becomes 0xAC and
    // cannot be restored.
    EXPECT_EQ(bytesIn(s->getBytes()), (std::vector<uint8_t>{0x41, 0xE9, 0xAC}));
    CharArray* chars = s->toCharArray();
    ASSERT_EQ(chars->m_length, 3);
    EXPECT_EQ(std::u16string(chars->data(), 3), u"A\u00E9\u20AC");

    CharArray* target = newCharArray(5);
    // Units 1 and 2 go to target places 2 and 3; the end index 3 is not included.
    s->getChars(1, 3, target, 2);
    EXPECT_EQ(std::u16string(target->data(), 5), std::u16string(u"\0\0\u00E9\u20AC\0", 5));
    std::string out = printed([&] {
        s->getChars(0, 1, nullptr, 0);
        s->getChars(0, 3, target, 3); // would run past the array
    });
    EXPECT_EQ(out, "NullPointer\nStringIndexOutOfBounds\n");
    // The range is checked before anything is copied. A copy that ran until the array was full
    // would have left U+00E9 here.
    EXPECT_EQ((*target)[4], 0);

    EXPECT_EQ(s->charAt(2), u'\u20AC');
    EXPECT_EQ(printed([&] { EXPECT_EQ(s->charAt(3), 0); }), "charAt OOB\n");
    EXPECT_EQ(g_traces, 3);
}

TEST_F(StringTest, ValueOfTexts) {
    struct Case {
        String* produced;
        std::u16string expected;
    };
    // The minimum values matter because their positive counterparts do not fit the same type. For
    // valueOfBoolean only 1 is expected to read as true; 2 gives "false".
    for (const Case& c : {
             Case{String::valueOf(int32_t{-42}), u"-42"},
             Case{String::valueOf(INT32_MIN), u"-2147483648"},
             Case{String::valueOf(int64_t{1} << 40), u"1099511627776"},
             Case{String::valueOf(INT64_MIN), u"-9223372036854775808"},
             Case{String::valueOf(u'\u4E2D'), u"\u4E2D"},
             Case{String::valueOf(u'\0'), std::u16string(1, u'\0')},
             Case{String::valueOf(true), u"true"},
             Case{String::valueOf(false), u"false"},
             Case{String::valueOfBoolean(1), u"true"},
             Case{String::valueOfBoolean(2), u"false"},
             Case{callToString(S(u"same")), u"same"},
         }) {
        EXPECT_EQ(units(c.produced), c.expected);
    }
    EXPECT_EQ(printed([] { EXPECT_EQ(callToString(nullptr), nullptr); }), "NullPointer\n");
}

TEST_F(StringTest, NumberTextHelpers) {
    char text[kNumberTextSize];
    EXPECT_EQ(formatFloatText(1.5f, text, sizeof text), 8);
    EXPECT_STREQ(text, "1.500000");
    formatDoubleText(-0.25, text, sizeof text);
    EXPECT_STREQ(text, "-0.250000");
    // The widest text there is still fits.
    EXPECT_LT(formatDoubleText(-1.7976931348623157e308, text, sizeof text), int32_t(kNumberTextSize));
    formatLongText(-(int64_t{1} << 33), text, sizeof text);
    EXPECT_STREQ(text, "-8589934592");
    // A short buffer cuts the text and reports what it holds.
    char small[4];
    // The return value is what was stored, 3 digits beside the closing zero, not the 6 digits of
    // the full number as snprintf would report.
    EXPECT_EQ(formatIntText(123456, small, sizeof small), 3);
    EXPECT_STREQ(small, "123");
}

TEST_F(StringTest, DecodingByEncodingName) {
    // One array tells the decoders apart: UTF-8 joins 0xC3 0xA9 into U+00E9, while Latin-1 makes
    // one unit of each byte.
    ByteArray* bytes = bytesOf({0x41, 0xC3, 0xA9});
    const std::u16string utf8 = u"A\u00E9";
    const std::u16string latin1 = u"A\u00C3\u00A9";
    struct Case {
        const char* name; // null: no name
        std::u16string expected;
    };
    for (const Case& c : {
             Case{"UTF-8", utf8}, Case{"utf-8", utf8}, Case{"Utf-8", utf8}, Case{"UTF8", utf8},
             Case{"utf8", utf8}, Case{"ISO-8859-1", latin1}, Case{nullptr, latin1},
             Case{"SJIS", latin1}, // neither byte leads a two-byte code
         }) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        String* name = c.name ? String::initFromCString(c.name) : nullptr;
        EXPECT_EQ(units(String::create(bytes, name)), c.expected);
        EXPECT_EQ(units(String::create(bytes, 0, 3, name)), c.expected);
    }
    // The Latin-1 name is only known exactly as written; an unknown name gives no text.
    std::string out = printed([&] {
        // An unknown encoding gives an empty String, whereas a bad range gives null.
        EXPECT_EQ(units(String::create(bytes, S(u"iso-8859-1"))), u"");
        EXPECT_EQ(units(String::create(bytes, S(u"sjis"))), u"");
    });
    EXPECT_EQ(out, "unsupported encoding\nunsupported encoding\n");
    EXPECT_EQ(units(String::create(bytes, 1, 2, S(u"UTF-8"))), u"\u00E9");
    EXPECT_EQ(printed([&] { EXPECT_EQ(String::create(bytes, 2, 2, S(u"UTF-8")), nullptr); }),
              "StringIndexOutOfBounds\n");
}

TEST_F(StringTest, LenientUtf8AndSjisWalks) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::u16string utf8;
    };
    // This decoder never rejects its input here: a bad lead byte becomes one U+FFFD and decoding
    // goes on with the next byte. The cut-off pair 0xE2 0x82 gives a single U+FFFD, not two.
    for (const Case& c : {
             Case{{0xE2, 0x82, 0xAC, 0x7F}, u"\u20AC\u007F"},
             Case{{0xC0, 0x80}, std::u16string(1, u'\0')},
             Case{{0x80, 0x41},
                  u"\uFFFD"
                  u"A"},
             Case{{0xF0, 0x41},
                  u"\uFFFD"
                  u"A"},
             Case{{0x41, 0xE2, 0x82}, u"A\uFFFD"}, // cut off: nothing past the range is read
             Case{{0xC3}, u"\uFFFD"},
         }) {
        EXPECT_EQ(units(String::decodeUTF8(bytesOf(c.bytes), 0, int32_t(c.bytes.size()))), c.utf8);
    }
    ByteArray* sjis = bytesOf({0x82, 0xA0, 0x41, 0xE0, 0x40, 0xA5, 0x9F});
    EXPECT_EQ(units(String::decodeSJIS(sjis, 0, 7)), u"\u82A0A\uE040\u00A5\u009F");
    EXPECT_EQ(units(String::decodeSJIS(sjis, 0, 1)), u"\u0082"); // a lead byte without follower
}

TEST_F(StringTest, ModifiedUtf8) {
    String* s = S(std::u16string(u"A\u00E9\u20AC\0", 4));
    // Zero is written as 0xC0 0x80, so the encoded text holds no zero byte. U+00E9 splits into
    // 0xC0 | 3 and 0x80 | 0x29, that is 0xC3 0xA9.
    const std::vector<uint8_t> encoded{0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xC0, 0x80};
    EXPECT_EQ(bytesIn(s->encodeUTF8()), encoded);
    EXPECT_EQ(bytesIn(s->getBytes(S(u"utf-8"))), encoded);
    EXPECT_EQ(bytesIn(s->getBytes(S(u"UTF8"))), encoded);
    EXPECT_EQ(s->getBytes(S(u"ISO-8859-1")), nullptr);
    EXPECT_EQ(s->getBytes(static_cast<String*>(nullptr)), nullptr);
    // U+07FF is the last unit that fits two bytes and U+0800 the first that needs three.
    EXPECT_EQ(bytesIn(S(u"\u07FF\u0800\u0001")->encodeUTF8()),
              (std::vector<uint8_t>{0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0x01}));

    // Starts as an error so that Ok afterwards shows the decoder really set it.
    Utf8Status status = Utf8Status::BadLeadByte;
    String* back = String::decodeModifiedUTF8(bytesOf(encoded), 0, 8, &status);
    EXPECT_EQ(status, Utf8Status::Ok);
    EXPECT_EQ(units(back), units(s));
    EXPECT_EQ(units(String::decodeModifiedUTF8(bytesOf(encoded), 1, 2, &status)), u"\u00E9");

    struct Bad {
        std::vector<uint8_t> bytes;
        Utf8Status status;
        int32_t at;
    };
    // The position is that of the sequence's first byte, not of the offending one: in 41 E2 82 41
    // the wrong byte is at 3, but 1 is reported.
    for (const Bad& c : {
             Bad{{0x41, 0x80}, Utf8Status::BadLeadByte, 1},
             Bad{{0xF0, 0x80, 0x80, 0x80}, Utf8Status::BadLeadByte, 0},
             Bad{{0xC3, 0x41}, Utf8Status::BadContinuation, 0},
             Bad{{0x41, 0xE2, 0x82, 0x41}, Utf8Status::BadContinuation, 1},
             Bad{{0x41, 0xE2, 0x82}, Utf8Status::Truncated, 1},
             Bad{{0xC3}, Utf8Status::Truncated, 0},
         }) {
        int32_t n = static_cast<int32_t>(c.bytes.size());
        EXPECT_EQ(String::decodeModifiedUTF8(bytesOf(c.bytes), 0, n, &status), nullptr);
        EXPECT_EQ(status, c.status);
        int32_t at = -1;
        // With no output buffer and capacity 0 the function still checks the bytes and reports
        // status and position.
        EXPECT_EQ(decodeModifiedUtf8(c.bytes.data(), n, nullptr, 0, &at), c.status);
        EXPECT_EQ(at, c.at);
    }
}

// Each decoder call owns its scratch space, so threads decoding at once cannot see each other's text.
TEST_F(StringTest, ThreadsDecodeAtTheSameTime) {
    // Each thread counts into its own int, which is read only after join, so no atomic is needed.
    auto worker = [](std::u16string expected, std::vector<uint8_t> encoded, int* failures) {
        ByteArray* bytes = bytesOf(encoded);
        String* name = S(u"UTF-8");
        for (int i = 0; i < 300; ++i) {
            String* s = String::create(bytes, name);
            if (units(s) != expected) ++*failures;
        }
    };
    int failuresA = 0;
    int failuresB = 0;
    // The texts differ in length and content, 16 units against 2, so any mixing of the two would
    // show.
    std::thread a(worker, u"\u00E9t\u00E9 \u20AC 1234567890",
                  std::vector<uint8_t>{0xC3, 0xA9, 't', 0xC3, 0xA9, ' ', 0xE2, 0x82, 0xAC, ' ',
                                       '1',  '2',  '3', '4',  '5',  '6', '7',  '8',  '9',  '0'},
                  &failuresA);
    std::thread b(worker, u"zz", std::vector<uint8_t>{'z', 'z'}, &failuresB);
    a.join();
    b.join();
    EXPECT_EQ(failuresA, 0);
    EXPECT_EQ(failuresB, 0);
}

} // namespace
} // namespace kelvra
