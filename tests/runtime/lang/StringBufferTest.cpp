/*
 * Exercises the growing text buffer: its capacity rule, appending, inserting and deleting, its
 * checks on arguments, and its place in the data pool. Content is compared by length and not up to
 * a terminator, since a buffer may hold zero units and may be full to its last unit. The units
 * live in a pool block that can move, so a pointer to them holds only until the next growth or
 * compaction.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/lang/String.h"
#include "runtime/lang/StringBuffer.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/VirtualMemoryManager.h"
#include "tests/runtime/support/StringHelpers.h"

namespace kelvra {
namespace {

using test::g_traces;
using test::S;
using test::units;

class StringBufferTest : public test::TraceCountingFixture {};

// The length is passed explicitly, as setLength can leave zero units inside the text.
std::u16string text(StringBuffer* b) {
    return std::u16string(b->units(), static_cast<size_t>(b->length()));
}

// The buffer's invariant: the unit at length is 0 whenever there is room for it.
void expectTerminated(StringBuffer* b) {
    // A full buffer has no terminator, and reading the unit at length would then go past its end.
    if (b->length() < b->capacity()) {
        EXPECT_EQ(b->units()[b->length()], 0);
    }
}

template <class F> std::string printed(F&& operation) {
    testing::internal::CaptureStdout();
    operation();
    return testing::internal::GetCapturedStdout();
}

TEST_F(StringBufferTest, CapacityGrowsToTheNeedOrTwiceTheOld) {
    // A capacity of 0 takes no block at all, so growth has to work from a null pointer.
    StringBuffer* empty = StringBuffer::create(0);
    EXPECT_EQ(empty->units(), nullptr);
    EXPECT_EQ(empty->capacity(), 0);
    empty->append(S(u"ab"));
    EXPECT_EQ(empty->capacity(), 3); // needed 3, twice 0 is 0
    EXPECT_EQ(text(empty), u"ab");

    StringBuffer* b = StringBuffer::create();
    EXPECT_EQ(b->capacity(), 16);
    // Fifteen units and the terminator fill the 16 exactly, so this append must not grow the
    // buffer yet.
    b->append(S(u"fifteen units!!"));
    EXPECT_EQ(b->capacity(), 16);
    b->append(u'.');
    EXPECT_EQ(b->capacity(), 32); // needed 17, twice 16 is 32
    EXPECT_EQ(text(b), u"fifteen units!!.");
    expectTerminated(b);

    StringBuffer* fromString = StringBuffer::create(S(u"abc"));
    // Three units and the terminator.
    EXPECT_EQ(fromString->capacity(), 4);
    EXPECT_EQ(text(fromString), u"abc");
    // Asking for 5 doubles the 4 to 8. Asking for 20 exceeds twice 8, so the request itself is
    // taken.
    fromString->ensureCapacity(5);
    EXPECT_EQ(fromString->capacity(), 8);
    fromString->ensureCapacity(20);
    EXPECT_EQ(fromString->capacity(), 20);
    EXPECT_EQ(text(fromString), u"abc");

    VirtualMemoryManager* dataPool = memoryManagers().dataPool;
    EXPECT_TRUE(dataPool->contains(fromString->units()));
    // Blocks in use are the total less the free ones; destroying the buffer has to give back
    // exactly one.
    int32_t usedBlocks = dataPool->blockCount() - dataPool->freeCount();
    fromString->destroy();
    EXPECT_EQ(fromString->units(), nullptr);
    EXPECT_EQ(dataPool->blockCount() - dataPool->freeCount(), usedBlocks - 1);
    EXPECT_TRUE(dataPool->checkIntegrity());
}

TEST_F(StringBufferTest, AppendTexts) {
    StringBuffer* inner = StringBuffer::create(S(u"inner"));
    // The lambdas capture nothing and so convert to plain function pointers. The second parameter
    // passes in the inner buffer, which they could not reach otherwise.
    struct Case {
        const char* what;
        StringBuffer* (*append)(StringBuffer*, StringBuffer*);
        std::u16string expected;
    };
    // The casts on nullptr choose the overload. A boolean of 2 reads "false", so a value other
    // than 0 is not enough for "true". The byte E9 has to arrive as U+00E9, without its sign being
    // extended.
    for (const Case& c : {
             Case{"null String",
                  [](StringBuffer*b, StringBuffer*) { return b->append(static_cast<String*>(nullptr)); },
                  u"null"},
             Case{"null Object",
                  [](StringBuffer*b, StringBuffer*) { return b->append(static_cast<Object*>(nullptr)); },
                  u"null"},
             Case{"Object", [](StringBuffer*b, StringBuffer*o) { return b->append(static_cast<Object*>(o)); },
                  u"inner"},
             Case{"true", [](StringBuffer*b, StringBuffer*) { return b->append(true); }, u"true"},
             Case{"false", [](StringBuffer*b, StringBuffer*) { return b->append(false); }, u"false"},
             Case{"boolean 2", [](StringBuffer*b, StringBuffer*) { return b->appendBoolean(2); }, u"false"},
             Case{"int", [](StringBuffer*b, StringBuffer*) { return b->append(int32_t{-7}); }, u"-7"},
             Case{"long", [](StringBuffer*b, StringBuffer*) { return b->append(int64_t{1} << 40); },
                  u"1099511627776"},
             Case{"float", [](StringBuffer*b, StringBuffer*) { return b->append(1.5f); }, u"1.500000"},
             Case{"double", [](StringBuffer*b, StringBuffer*) { return b->append(-0.125); }, u"-0.125000"},
             Case{"char", [](StringBuffer*b, StringBuffer*) { return b->append(u'\u4E2D'); }, u"\u4E2D"},
             Case{"8-bit text", [](StringBuffer*b, StringBuffer*) { return b->append("caf\xE9"); },
                  u"caf\u00E9"},
         }) {
        SCOPED_TRACE(c.what);
        // The buffer starts with a character of its own, so an append that overwrote existing text
        // would show.
        StringBuffer* b = StringBuffer::create(S(u"<"));
        EXPECT_EQ(c.append(b, inner), b);
        EXPECT_EQ(text(b), u"<" + c.expected);
        expectTerminated(b);
    }
    // Null arguments are appended as the word "null" and are not reported.
    EXPECT_EQ(g_traces, 0);
}

TEST_F(StringBufferTest, InsertDeleteReverse) {
    StringBuffer* b = StringBuffer::create(S(u"ad"));
    b->insert(1, S(u"bc"));
    EXPECT_EQ(text(b), u"abcd");
    // Since C++17 the first insert is finished before b->length() is read for the second. The
    // position is thus 6 and the mark goes to the end; a length of 4 would put it inside the text.
    b->insert(0, int32_t{12})->insert(b->length(), u'!');
    EXPECT_EQ(text(b), u"12abcd!");
    b->delete_(0, 2);
    EXPECT_EQ(text(b), u"abcd!");
    // Index 4 removes the mark. Index 10 lies past the end and is ignored without a report.
    b->deleteCharAt(4)->deleteCharAt(10);
    EXPECT_EQ(text(b), u"abcd");
    // An end past the text is cut to the length, so everything from index 1 on goes.
    b->delete_(1, 100);
    EXPECT_EQ(text(b), u"a");
    b->delete_(3, 1); // start beyond end: nothing
    EXPECT_EQ(text(b), u"a");
    expectTerminated(b);

    StringBuffer* r = StringBuffer::create(S(u"A\u4E2DB"));
    EXPECT_EQ(text(r->reverse()), u"B\u4E2DA");
    r->setCharAt(1, u'x');
    EXPECT_EQ(r->charAt(1), u'x');

    // Inserting the buffer's own units, with and without growth.
    StringBuffer* self = StringBuffer::create(S(u"xyz"));
    // The result needs 7 places and the capacity is 4, so the units move to a larger block while
    // the source still points into the old one.
    self->insertUnits(1, self->units(), self->length());
    EXPECT_EQ(text(self), u"xxyzyz");
    self->ensureCapacity(20);
    // With enough capacity the text shifts in place. The source "yz" at index 4 moves by two along
    // with it, so copying from the old address afterwards would take the wrong units.
    self->insertUnits(0, self->units() + 4, 2);
    EXPECT_EQ(text(self), u"yzxxyzyz");

    CharArray* chars = newCharArray(3);
    // The end index is exclusive: positions 1 to 3 are copied.
    self->getChars(1, 4, chars, 0);
    EXPECT_EQ(std::u16string(chars->data(), 3), u"zxx");
    EXPECT_EQ(units(self->toString()), u"yzxxyzyz");
}

TEST_F(StringBufferTest, SetLengthPadsWithZeroUnits) {
    StringBuffer* b = StringBuffer::create(S(u"abcd"));
    // Setting the length to 0 can leave the old units in the block, so growing again has to clear
    // them.
    b->setLength(0);
    b->setLength(3);
    EXPECT_EQ(text(b), std::u16string(3, u'\0'));

    // Regrowing to exactly the capacity must not bring removed text back.
    StringBuffer* c = StringBuffer::create(S(u"abcd")); // capacity 5
    c->setLength(1);
    c->setLength(5);
    // The explicit count is needed because the literal contains zeros and would otherwise end
    // after the first unit.
    EXPECT_EQ(text(c), std::u16string(u"a\0\0\0\0", 5));

    // Beyond the capacity: the larger of twice the capacity and the length.
    c->setLength(7);
    EXPECT_EQ(c->capacity(), 10);
    c->setLength(25);
    EXPECT_EQ(c->capacity(), 25);
    EXPECT_EQ(text(c), std::u16string(u"a") + std::u16string(24, u'\0'));
}

TEST_F(StringBufferTest, BadArgumentsAreReportedAndChangeNothing) {
    StringBuffer* b = StringBuffer::create(S(u"ab"));
    // The output lists the reports in the order of the calls. Inserting is allowed up to the
    // length itself, hence 3 for a text of two, while reading or setting a unit fails from index 2
    // on and uses a message of its own.
    std::string out = printed([&] {
        b->insert(3, S(u"x"));
        b->insert(-1, u'x');
        b->delete_(-1, 1);
        b->deleteCharAt(-2);
        b->setLength(-1);
        b->setCharAt(2, u'x');
        EXPECT_EQ(b->charAt(2), 0);
        b->getChars(0, 1, nullptr, 0);
        b->getChars(0, 3, newCharArray(3), 0);
        // A null source yields no buffer at all, not an empty one.
        EXPECT_EQ(StringBuffer::create(static_cast<String*>(nullptr)), nullptr);
    });
    EXPECT_EQ(out, "StringIndexOutOfBounds\nStringIndexOutOfBounds\nStringIndexOutOfBounds\n"
                   "StringIndexOutOfBounds\nStringIndexOutOfBounds\ncharAt OOB\ncharAt OOB\n"
                   "NullPointer\nStringIndexOutOfBounds\nNullPointer\n");
    // One trace for each of the ten reports.
    EXPECT_EQ(g_traces, 10);
    EXPECT_EQ(text(b), u"ab");
}

TEST_F(StringBufferTest, BufferAndAppendedTextSurviveCompaction) {
    VirtualMemoryManager* dataPool = memoryManagers().dataPool;
    // This block is taken before the buffer's and freed later, which leaves a 600 KB hole. The
    // hole is too small for the 700 KB asked for below, so blocks have to be moved together.
    void* before = allocDataBlock(600 * 1024);
    StringBuffer* b = StringBuffer::create(S(u"kept"));
    String* tail = S(u" and a tail long enough");
    void* after = allocDataBlock(200 * 1024);
    // Kept for comparing addresses; after the compaction it must not be read through.
    const char16_t* oldPlace = b->units();
    freeDataBlock(before);
    ASSERT_NE(dataPool->DefragmentGrow(700 * 1024), nullptr);
    // The block has moved and the buffer's own pointer has followed it.
    EXPECT_NE(b->units(), oldPlace);
    EXPECT_EQ(text(b), u"kept");
    // The appended string was in the pool during the move as well, so its text must be found at
    // its new place.
    b->append(tail);
    EXPECT_EQ(text(b), u"kept and a tail long enough");
    (void)after;
    EXPECT_TRUE(dataPool->checkIntegrity());
}

} // namespace
} // namespace kelvra
