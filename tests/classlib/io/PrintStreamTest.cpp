/*
 * Checks the byte output and the error handling of java_io_PrintStream by running small printing
 * lambdas against it. For output, a lambda prints into a byte array stream and the bytes that
 * arrive there are compared. For errors, the lower stream is one that counts its calls and throws
 * a chosen class from each operation. The trace count and the pending exception are shared by a
 * whole test, so checks within a test build on the steps before them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "classlib/io/ByteArrayOutputStream.h"
#include "classlib/io/PrintStream.h"
#include "tests/classlib/io/StreamFixture.h"

namespace kelvra {
namespace {

using test::byteArray;
using test::Bytes;
using test::bytesOf;
using test::javaString;
using test::nothingPending;
using test::pending;

using Printing = std::function<void(java_io_PrintStream*)>;

class PrintStreamTest : public test::StreamFixture {
  protected:
    // The bytes the printing sends through a print stream over a byte stream.
    static Bytes printed(const Printing& printing) {
        // The sink is read without a flush or close, so the result holds only what the print
        // stream has already passed on.
        auto* sink = java_io_ByteArrayOutputStream::create();
        printing(java_io_PrintStream::create(sink));
        return bytesOf(sink);
    }
};

// Copies each UTF-16 unit unchanged and adds no terminator; an empty text gives an array of length
// 0.
CharArray* chars(const std::u16string& text) {
    CharArray* array = newCharArray(static_cast<int32_t>(text.size()));
    for (size_t i = 0; i < text.size(); ++i)
        (*array)[static_cast<int32_t>(i)] = text[i];
    return array;
}

TEST_F(PrintStreamTest, PrintsTextAsLowBytes) {
    struct Case {
        const char* name;
        Printing print;
        std::string bytes;
    };
    // Argument types and casts pick the overload under test. Characters keep only their low 8
    // bits: U+0141 becomes 0x41, 'A', and U+0142 becomes 0x42. Expected texts are built from C
    // strings, so a row cannot expect a 0 byte this way.
    const Case cases[] = {
        {"zero", [](auto* p) { p->print(0); }, "0"},
        {"negative int", [](auto* p) { p->print(-123); }, "-123"},
        {"smallest int", [](auto* p) { p->print(INT_MIN); }, "-2147483648"},
        {"long", [](auto* p) { p->print(int64_t{-9000000000}); }, "-9000000000"},
        {"true", [](auto* p) { p->print(true); }, "true"},
        {"false", [](auto* p) { p->print(false); }, "false"},
        {"char", [](auto* p) { p->print(u'a'); }, "a"},
        {"char beyond 8 bits", [](auto* p) { p->print(u'\u0141'); }, "A"},
        {"string", [](auto* p) { p->print(javaString(u"h\u00E9\u0142")); }, "h\xE9\x42"},
        {"char array", [](auto* p) { p->print(chars(u"x\u0179y")); }, "x\x79y"},
        {"object", [](auto* p) { p->print(static_cast<Object*>(javaString(u"obj"))); }, "obj"},
        {"line feed only", [](auto* p) { p->println(); }, "\n"},
        {"line of a string", [](auto* p) { p->println(javaString(u"a")); }, "a\n"},
        {"line of a boolean", [](auto* p) { p->println(true); }, "true\n"},
        {"line of an int", [](auto* p) { p->println(7); }, "7\n"},
        {"line of a char", [](auto* p) { p->println(u'z'); }, "z\n"},
        {"line of an object", [](auto* p) { p->println(static_cast<Object*>(javaString(u"o"))); }, "o\n"},
        {"raw bytes",
         [](auto* p) {
             // Offset 1 and length 2 select the bytes 2 and 3.
             p->write(byteArray({1, 2, 3}), 1, 2);
         },
         "\x02\x03"},
        {"whole array",
         [](auto* p) {
             p->write(byteArray({4, 5}));
         },
         "\x04\x05"},
        {"byte", [](auto* p) { p->write(0x141); }, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(printed(c.print), test::bytesOf(c.bytes));
        EXPECT_TRUE(nothingPending());
        // The count is reset per test, not per row, so one stray trace also fails every later row.
        EXPECT_EQ(traces(), 0);
    }
}

TEST_F(PrintStreamTest, NullArgumentsAreReportedAndPrintNothing) {
    // A bare nullptr would not say which pointer overload is meant, hence the casts.
    EXPECT_TRUE(printed([](auto* p) {
                    p->print(static_cast<String*>(nullptr));
                    p->print(static_cast<Object*>(nullptr));
                    p->print(static_cast<CharArray*>(nullptr));
                }).empty());
    EXPECT_EQ(traces(), 3);
    // The null text adds one trace, taking the count from 3 to 4, and the line feed is still
    // written.
    EXPECT_EQ(printed([](auto* p) { p->println(static_cast<String*>(nullptr)); }), Bytes{'\n'});
    EXPECT_EQ(traces(), 4);
    EXPECT_TRUE(nothingPending());
}

// Every operation over a stream that throws IOException returns normally; another exception class
// stays pending and ends the operation.
TEST_F(PrintStreamTest, DropsIOExceptionsOnly) {
    const Printing operations[] = {
        [](auto* p) { p->print(javaString(u"text")); },
        [](auto* p) { p->print(42); },
        [](auto* p) { p->print(int64_t{42}); },
        [](auto* p) { p->print(false); },
        [](auto* p) { p->print(u'c'); },
        [](auto* p) { p->print(chars(u"ab")); },
        [](auto* p) { p->print(static_cast<Object*>(javaString(u"o"))); },
        [](auto* p) { p->println(); },
        [](auto* p) { p->println(javaString(u"line")); },
        [](auto* p) { p->println(true); },
        [](auto* p) { p->println(3); },
        [](auto* p) { p->println(u'c'); },
        [](auto* p) { p->println(static_cast<Object*>(javaString(u"o"))); },
        [](auto* p) { p->write(1); },
        [](auto* p) {
            p->write(byteArray({1, 2}), 0, 2);
        },
        [](auto* p) {
            p->write(byteArray({1, 2}));
        },
        [](auto* p) { p->flush(); },
        [](auto* p) { p->close(); },
    };
    // EOFException is a subclass of IOException, so the second round shows that subclasses are
    // dropped too.
    for (Cls dropped : {Cls::java_io_IOException, Cls::java_io_EOFException}) {
        auto* failing = test::FailingOutputStream::create(dropped);
        auto* stream = java_io_PrintStream::create(failing);
        int i = 0;
        for (const Printing& operation : operations) {
            SCOPED_TRACE(i++);
            operation(stream);
            EXPECT_TRUE(nothingPending());
        }
        // A lower bound, because one operation may call the failing stream more than once.
        EXPECT_GE(failing->calls, static_cast<int32_t>(std::size(operations)));
        // Dropped failures are not recorded as an error either.
        EXPECT_EQ(stream->checkError(), 0);
    }

    auto* failing = test::FailingOutputStream::create(Cls::java_lang_IllegalStateException);
    auto* stream = java_io_PrintStream::create(failing);
    stream->println(javaString(u"x"));
    EXPECT_TRUE(pending(Cls::java_lang_IllegalStateException));
    EXPECT_EQ(failing->calls, 1) << "no line feed after the failed print";
    // Without this the old exception would satisfy the next pending check.
    clearPendingException();
    stream->print(chars(u"abc"));
    EXPECT_TRUE(pending(Cls::java_lang_IllegalStateException));
    // Three characters add just one call, so nothing more is sent once the failure is pending.
    EXPECT_EQ(failing->calls, 2);
}

} // namespace
} // namespace kelvra
