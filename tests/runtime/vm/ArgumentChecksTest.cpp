// The runtime's argument checks: kelvra_qvga reports each failed check with its message and the
// method-name stack and then takes the safe fall-back; kelvra_vga takes the same fall-back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/lang/String.h"
#include "runtime/lang/StringBuffer.h"
#include "runtime/lang/System.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/Array.h"
#include "runtime/vm/Exceptions.h"
#include "tests/runtime/support/StringHelpers.h"
#include "tests/runtime/vm/GcTestSupport.h"

namespace kelvra::test {
namespace {

// Pushed with MethodNameScope, and so expected as the last line of the stack traces below.
constexpr const char* kCaller = "ChecksTest::run()";

// One call with a bad or borderline argument. The text in what is also a key: the kelvra_vga test
// compares it to leave one case out, so a renamed case must be renamed there too.
struct Case {
    const char* what;
    // Runs the call and answers whether its result is the fall-back (or, for a silent case, the
    // ordinary result).
    std::function<bool()> call;
    // In the order printed, with repeats listed as often as they appear. An empty list means the
    // call must print nothing. Compared under kelvra_qvga only.
    std::vector<const char*> messages;
};

IntArray* ints(std::initializer_list<int32_t> values) {
    IntArray* array = newIntArray(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (int32_t v : values)
        (*array)[i++] = v;
    return array;
}

// Takes int32_t so that bytes above 0x7F can be written plainly; 0x80 is stored as -128.
ByteArray* bytes(std::initializer_list<int32_t> values) {
    ByteArray* array = newByteArray(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (int32_t v : values)
        (*array)[i++] = static_cast<int8_t>(v);
    return array;
}

// The final length comparison makes a longer array differ: {1, 1} is not the same as {1}.
bool same(IntArray* array, std::initializer_list<int32_t> values) {
    int32_t i = 0;
    for (int32_t v : values)
        if ((*array)[i++] != v) return false;
    return i == array->length();
}

StringBuffer* buffer(const std::u16string& text) {
    StringBuffer* b = StringBuffer::create();
    b->append(S(text));
    return b;
}

std::u16string text(StringBuffer* b) {
    return units(b->toString());
}

// The objects are made inside the lambdas, so building the table takes nothing from the pools and
// each run works in the pools of the current test.
std::vector<Case> cases() {
    return {
        {"arraycopy from null",
         [] {
             IntArray* d = ints({1});
             java_lang_System::arraycopy(nullptr, 0, d, 0, 1);
             return same(d, {1});
         },
         {"NullPointerException"}},
        {"arraycopy into null",
         [] {
             // There is no destination to look at, so this case rests on the call returning and on
             // its message.
             java_lang_System::arraycopy(ints({1}), 0, nullptr, 0, 1);
             return true;
         },
         {"NullPointerException"}},
        {"arraycopy of ints into bytes",
         [] {
             // Two ints are eight bytes, the size of the destination. A raw copy of -1, -1 would
             // turn all eight to 0xFF, so looking at the first and the last is enough.
             ByteArray* d = newByteArray(8);
             java_lang_System::arraycopy(ints({-1, -1}), 0, d, 0, 2);
             return (*d)[0] == 0 && (*d)[7] == 0;
         },
         {"ArrayStoreException"}},
        {"arraycopy of a negative length",
         [] {
             IntArray* d = ints({1});
             java_lang_System::arraycopy(ints({2}), 0, d, 0, -1);
             return same(d, {1});
         },
         {"arraycopy length"}},
        {"arraycopy of nothing",
         [] {
             // Length 0 is a valid request, unlike -1 above: nothing is copied and nothing
             // reported.
             IntArray* d = ints({1});
             java_lang_System::arraycopy(ints({2}), 0, d, 0, 0);
             return same(d, {1});
         },
         {}},
        {"arraycopy from before the source",
         [] {
             IntArray* d = ints({1, 1});
             java_lang_System::arraycopy(ints({2, 3}), -1, d, 0, 1);
             return same(d, {1, 1});
         },
         {"src_position"}},
        {"arraycopy to before the destination",
         [] {
             IntArray* d = ints({1, 1});
             java_lang_System::arraycopy(ints({2, 3}), 0, d, -1, 1);
             return same(d, {1, 1});
         },
         {"dst_position"}},
        {"arraycopy from the source's end",
         [] {
             // Position 2 equals the source's length, and the message comes twice. In the next
             // case the start lies inside the array and just the end is beyond it, which gives one
             // message.
             IntArray* d = ints({1, 1});
             java_lang_System::arraycopy(ints({2, 3}), 2, d, 0, 1);
             return same(d, {1, 1});
         },
         {"src_position", "src_position"}},
        {"arraycopy past the destination's end",
         [] {
             // Element 1 would still fit, but the range 1 to 3 passes the length of 2, so the
             // whole copy is refused and nothing is written.
             IntArray* d = ints({1, 1});
             java_lang_System::arraycopy(ints({2, 3}), 0, d, 1, 2);
             return same(d, {1, 1});
         },
         {"dst_position"}},
        {"arraycopy inside one array",
         [] {
             // Source and destination overlap. Copying front to back in place would read the
             // already overwritten element and give 1, 1, 1.
             IntArray* a = ints({1, 2, 3});
             java_lang_System::arraycopy(a, 0, a, 1, 2);
             return same(a, {1, 1, 2});
         },
         {}},
        {"getChars from before the text",
         [] {
             CharArray* d = newCharArray(4);
             S(u"abc")->getChars(-1, 2, d, 0);
             return (*d)[0] == 0;
         },
         {"getChars srcBegin >= 0"}},
        {"getChars past the count",
         [] {
             // The destination has room for five, so the end beyond the three characters is the
             // one thing wrong here.
             CharArray* d = newCharArray(8);
             S(u"abc")->getChars(0, 5, d, 0);
             return (*d)[0] == 0;
         },
         {"getChars srcEnd <= m_count"}},
        {"getChars with begin after end",
         [] {
             CharArray* d = newCharArray(4);
             S(u"abc")->getChars(2, 1, d, 0);
             return (*d)[0] == 0;
         },
         {"srcBegin <= srcEnd"}},
        {"getChars into a short array",
         [] {
             // 0 + 3 is more than 2. The two characters that would fit are not written either.
             CharArray* d = newCharArray(2);
             S(u"abc")->getChars(0, 3, d, 0);
             return (*d)[0] == 0;
         },
         {"dstBegin + count <= dst->length"}},
        {"StringBuffer.getChars into null",
         [] {
             buffer(u"abc")->getChars(0, 1, nullptr, 0);
             return true;
         },
         {"dst"}},
        {"StringBuffer.getChars to before the array",
         [] {
             CharArray* d = newCharArray(4);
             buffer(u"abc")->getChars(0, 1, d, -1);
             return (*d)[0] == 0;
         },
         {"dstBegin >= 0"}},
        {"StringBuffer.getChars past the text",
         [] {
             CharArray* d = newCharArray(8);
             buffer(u"abc")->getChars(0, 4, d, 0);
             return (*d)[0] == 0;
         },
         {"srcEnd <= currentLength"}},
        {"StringBuffer.insert past the end",
         [] {
             StringBuffer* b = buffer(u"abc");
             b->insert(4, S(u"x"));
             return text(b) == u"abc";
         },
         {"StringBuffer insert offset"}},
        {"StringBuffer.delete with end before start",
         [] {
             StringBuffer* b = buffer(u"abc");
             b->delete_(2, 1);
             return text(b) == u"abc";
         },
         {"StringBuffer::delete end >= start"}},
        {"StringBuffer.deleteCharAt before the text",
         [] {
             // The message names delete, because that is where the position is checked.
             StringBuffer* b = buffer(u"abc");
             b->deleteCharAt(-1);
             return text(b) == u"abc";
         },
         {"StringBuffer::delete start >= 0 && start <= currentLength"}},
        {"substring with begin after end",
         [] { return units(S(u"abc")->substring(2, 1)) == u""; },
         {"substring index"}},
        {"String from a null String",
         [] { return String::_init_(static_cast<String*>(nullptr)) == nullptr; },
         {"String::_init_ s=null"}},
        {"String from a null StringBuffer",
         [] { return String::_init_(static_cast<StringBuffer*>(nullptr)) == nullptr; },
         {"String::_init_ sb=null"}},
        {"String from a null char array",
         [] { return String::init(nullptr, 0, 1) == nullptr; },
         {"String::init ca=null"}},
        {"an empty copy says nothing",
         [] {
             // Begin equals end, and dstBegin equals the array's length. 1 + 0 is still within 1,
             // so an empty copy at the very end passes the checks.
             CharArray* d = newCharArray(1);
             S(u"abc")->getChars(1, 1, d, 1);
             return true;
         },
         {}},
        {"utf-8 in lower case encodes",
         [] {
             ByteArray* b = S(u"ab")->getBytes(S(u"utf-8"));
             return b && b->length() == 2 && (*b)[1] == 'b';
         },
         {}},
        {"ISO-8859-1 does not encode",
         [] { return S(u"ab")->getBytes(S(u"ISO-8859-1")) == nullptr; },
         {"encoding not supported"}},
        {"ISO-8859-1 decodes",
         [] {
             // In ISO-8859-1 the byte value is the code unit, so 0xE9 becomes U+00E9. Decoding
             // works although the case above shows encoding refused.
             ByteArray* b = newByteArray(1);
             (*b)[0] = static_cast<int8_t>(0xE9);
             return units(String::create(b, S(u"ISO-8859-1"))) == u"\u00E9";
         },
         {}},
        {"UTF-8 with a stray continuation byte",
         [] {
             // 0x80 continues a sequence that never began. It becomes one U+FFFD with one report,
             // and decoding goes on to the B.
             return units(String::create(bytes({0x41, 0x80, 0x42}), S(u"UTF-8"))) == u"A\uFFFDB";
         },
         {"UTFDataFormatException"}},
        {"UTF-8 cut inside a sequence, then a bad continuation",
         [] {
             // 0xC3 needs a continuation byte but 0x41 is none; 0xE2 0x82 needs one more byte but
             // the array ends. That makes two reports. Only the number of resulting units is
             // checked, not which they are.
             return units(String::create(bytes({0xC3, 0x41, 0xE2, 0x82}), S(u"UTF8"))).size() == 2;
         },
         {"UTFDataFormatException", "UTFDataFormatException"}},
        {"SJIS cut inside a character",
         [] {
             // 0x81 starts a two-byte character in SJIS. With no second byte it is reported and
             // passed through as U+0081.
             return units(String::create(bytes({0x41, 0x81}), S(u"SJIS"))) == u"A\u0081";
         },
         {"SJISDataFormatException"}},
        {"an array of length -1",
         [] {
             // The fall-back is an empty array, not null, so callers can still ask for its length.
             IntArray* a = newIntArray(-1);
             return a && a->length() == 0;
         },
         {"length of array should be >= 0"}},
    };
}

// Each message is followed by a stack holding just kCaller; two src_position entries give the
// whole block twice. No messages give an empty text, which is how silent cases are held to
// silence.
std::string expectedOutput(const std::vector<const char*>& messages) {
    std::string out;
    for (const char* message : messages)
        out += std::string(message) + "\nstacktrace:\n" + kCaller + "\n";
    return out;
}

class ArgumentChecksTest : public RuntimeFixture {};

TEST_F(ArgumentChecksTest, EachFailedCheckIsItsMessageAndTheStackThenTheFallBack) {
    selectVariant(qvgaVariant());
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        // Entered anew for each case, so that the printed stack has this single name.
        MethodNameScope name(kCaller);
        testing::internal::CaptureStdout();
        const bool fellBack = c.call();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(fellBack);
        EXPECT_EQ(out, expectedOutput(c.messages));
        // Some messages are named after exceptions, but a failed check only prints them and leaves
        // none pending.
        EXPECT_EQ(pendingException(), nullptr);
    }
}

// kelvra_vga reports in its own words (mostly not at all) but takes the same safe paths.
TEST_F(ArgumentChecksTest, TheOtherProgramTakesTheSameFallBacks) {
    // No variant is selected here, since the fixture's SetUp has already chosen kelvra_vga.
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStdout();
        const bool fellBack = c.call();
        // Captured to keep the log quiet; the wording is not compared for this program.
        testing::internal::GetCapturedStdout();
        // kelvra_vga answers null where kelvra_qvga goes on with an empty text.
        if (std::string(c.what) != "substring with begin after end") {
            EXPECT_TRUE(fellBack);
        }
        EXPECT_EQ(pendingException(), nullptr);
    }
}

TEST_F(ArgumentChecksTest, AFullObjectPoolAnswersNullAfterItsReport) {
    selectVariant(qvgaVariant());
    // An object pool of 4096 bytes in place of the fixture's 1 << 20, small enough for the loop to
    // fill.
    createMemoryManagers(4096, 1 << 16);
    MethodNameScope name(kCaller);
    testing::internal::CaptureStdout();
    IntArray* last = nullptr;
    // The bound ends the loop if null never comes; last is then not null and the check below
    // fails.
    for (int i = 0; i < 1000; ++i) {
        last = newIntArray(1);
        if (!last) break;
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(last, nullptr);
    // Searched for rather than compared whole, as other text may be printed around it. The first
    // search stops before the names on the stack; the second requires kCaller directly after the
    // heading.
    EXPECT_NE(out.find("Malloc failed\nstacktrace:\n"), std::string::npos) << out;
    EXPECT_NE(out.find(std::string("Malloc returned null\nstacktrace:\n") + kCaller + "\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(pendingException(), nullptr);
}

class MarkStackReportTest : public GcFixture {};

// The device's mark stack held 499 entries; ours grows, and past that depth the one-thread program
// reports once per collection, keeping every object.
TEST_F(MarkStackReportTest, DeepMarkingIsReportedOncePerCollectionAndKeepsEverything) {
    selectVariant(qvgaVariant());
    // The nodes hang side by side from one array, so marking it puts 600 entries on the stack at
    // once, past the 499.
    ObjectArray* wide = newObjectArray(nullptr, 600);
    ASSERT_NE(wide, nullptr);
    for (int32_t i = 0; i < 600; ++i)
        (*wide)[i] = newNode(i);
    // The slot is the address of this local variable, so the array and its nodes are reachable for
    // as long as the variable stays in scope.
    addRootSlot(reinterpret_cast<Object* const*>(&wide));
    MethodNameScope name(kCaller);
    // The second round shows that the limit of one report starts again with each collection.
    for (int round = 0; round < 2; ++round) {
        testing::internal::CaptureStdout();
        collect();
        const std::string out = testing::internal::GetCapturedStdout();
        // The message itself is empty, hence the leading line break. The collector's own name
        // comes before the caller's, innermost first.
        EXPECT_EQ(out, std::string("\nstacktrace:\nObjectManager::gc()\nChecksTest::run()\n")) << round;
    }
    EXPECT_EQ(GcNode::destroyed, 0);
    selectVariant(vgaVariant());
}

} // namespace
} // namespace kelvra::test
