/*
 * Exercises the runtime's typed arrays: how they are created, where their elements live, how they
 * are copied and how they let go of memory. An array object and its element block are separate,
 * and the block sits in the data pool, where compaction may move it. Tests therefore keep the
 * array pointer and ask data() again after such a move. Diagnostics go to standard output, so
 * error cases are checked by capturing it around a single call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>

#include "runtime/lang/String.h"
#include "runtime/lang/System.h"
#include "runtime/vm/Array.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/VirtualMemoryManager.h"
#include "tests/runtime/support/RuntimeFixture.h"

namespace kelvra {
namespace {

class ArrayTest : public test::RuntimeFixture {};

// Holds for arrays made with length 5 only, as the length check and the loop both use that number.
// A failed ASSERT leaves just this helper, so the caller goes on to the next element type, and the
// trace tells which class failed.
template <class A> void expectFreshArray(A* array, Cls cls, int32_t elementSize) {
    SCOPED_TRACE(clsName(cls));
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->classId(), classTable().idOf(cls));
    EXPECT_EQ(array->length(), 5);
    EXPECT_EQ(array->elementSize(), elementSize);
    ASSERT_NE(array->data(), nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ((*array)[i], typename A::Element{});
}

TEST_F(ArrayTest, EveryElementTypeStartsZeroed) {
    expectFreshArray(newObjectArray(nullptr, 5), Cls::ObjectArray, int32_t(sizeof(void*)));
    expectFreshArray(newBooleanArray(5), Cls::BoolArray, 1);
    expectFreshArray(newByteArray(5), Cls::ByteArray, 1);
    expectFreshArray(newCharArray(5), Cls::CharArray, 2);
    expectFreshArray(newShortArray(5), Cls::ShortArray, 2);
    expectFreshArray(newIntArray(5), Cls::IntArray, 4);
    expectFreshArray(newLongArray(5), Cls::Long64Array, 8);
    expectFreshArray(newFloatArray(5), Cls::FloatArray, 4);
    expectFreshArray(newDoubleArray(5), Cls::DoubleArray, 8);
}

// Zero is a legal length and prints nothing, while a negative one prints a message and a stack
// trace. Both still return an array object, with a null data pointer.
TEST_F(ArrayTest, LengthsBelowOneHaveNoElementBlock) {
    testing::internal::CaptureStdout();
    IntArray* empty = newIntArray(0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(empty->length(), 0);
    EXPECT_EQ(empty->data(), nullptr);

    testing::internal::CaptureStdout();
    IntArray* negative = newIntArray(-1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "length of array should be >= 0\nstacktrace:\n");
    // An array of none: nothing later sizes or walks by the negative length.
    EXPECT_EQ(negative->length(), 0);
    EXPECT_EQ(negative->data(), nullptr);
    // Asking for a block again still gives null, because the stored length is already 0 and not
    // -1.
    EXPECT_EQ(allocArrayData(negative), nullptr);
    negative->destroy(); // frees nothing
}

TEST_F(ArrayTest, ElementBlocksFollowCompactionAndGoBackWhenDestroyed) {
    VirtualMemoryManager* dataPool = memoryManagers().dataPool;
    int32_t usedBefore = dataPool->heapUsed();
    // The 300 KB block is allocated first so that freeing it later leaves a hole for the arrays'
    // blocks to move into.
    void* gap = allocDataBlock(300 * 1024);
    IntArray* ints = newIntArray(1000);
    ObjectArray* refs = newObjectArray(nullptr, 3);
    std::iota(ints->data(), ints->data() + 1000, 0);
    (*refs)[1] = ints;
    // A raw element pointer goes stale once the block moves. It is kept here for comparison and is
    // not read through.
    int32_t* oldPlace = ints->data();
    freeDataBlock(gap);

    // Only moving the arrays' blocks down frees a run this large.
    ASSERT_NE(dataPool->DefragmentGrow(dataPool->heapSize() - 64 * 1024), nullptr);
    EXPECT_NE(ints->data(), oldPlace);
    EXPECT_TRUE(dataPool->contains(ints->data()));
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ((*ints)[i], i);
    // The stored reference still matches because compaction moved the element block of ints and
    // not the array object itself.
    EXPECT_EQ((*refs)[1], ints);
    EXPECT_TRUE(dataPool->checkIntegrity());

    ints->destroy();
    refs->destroy();
    EXPECT_EQ(ints->data(), nullptr);
    // The array objects can still be queried after destroy(), yet pool usage is back at its
    // starting value, so this pool counts their element blocks and not the objects.
    EXPECT_EQ(dataPool->heapUsed(), usedBefore);
}

TEST_F(ArrayTest, ArraycopyUsesTheSourceElementSizeAndHandlesOverlap) {
    DoubleArray* d = newDoubleArray(4);
    DoubleArray* e = newDoubleArray(4);
    for (int i = 0; i < 4; ++i)
        (*d)[i] = 1.5 * i;
    // Positions and length count elements, not bytes: d holds 0, 1.5, 3, 4.5, so slots 1 to 3 land
    // in e[0] to e[2] and e[3] keeps its zero.
    java_lang_System::arraycopy(d, 1, e, 0, 3);
    EXPECT_EQ((*e)[0], 1.5);
    EXPECT_EQ((*e)[2], 4.5);
    EXPECT_EQ((*e)[3], 0.0);

    CharArray* c = newCharArray(3);
    CharArray* f = newCharArray(3);
    (*c)[0] = u'x';
    (*c)[1] = u'y';
    java_lang_System::arraycopy(c, 0, f, 1, 2);
    EXPECT_EQ((*f)[0], 0);
    EXPECT_EQ((*f)[1], u'x');
    EXPECT_EQ((*f)[2], u'y');

    IntArray* a = newIntArray(11);
    std::iota(a->data(), a->data() + 11, 0);
    // Source and target overlap by nine elements. A plain front-to-back copy would spread a[0]
    // through the whole array, and the copy back below would go wrong in the same way if done from
    // the end.
    java_lang_System::arraycopy(a, 0, a, 1, 10);
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ((*a)[i], i - 1);
    EXPECT_EQ((*a)[0], 0);
    java_lang_System::arraycopy(a, 1, a, 0, 10); // and back the other way
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ((*a)[i], i);
}

TEST_F(ArrayTest, ArraycopyRefusesRangesOutsideEitherArray) {
    IntArray* a = newIntArray(4);
    ByteArray* small = newByteArray(4);
    (*a)[3] = 7;
    struct Case {
        Array* src;
        int32_t srcPos;
        Array* dst;
        int32_t dstPos;
        int32_t length;
    } cases[] = {
        {a, 2, a, 0, 3},       {a, 0, a, 2, 3},       {a, -1, a, 0, 1},
        {a, 0, a, 0, -1},      {a, 0, small, 0, 2}, // 8 bytes of ints into a 4-byte block
        {nullptr, 0, a, 0, 1}, {a, 0, nullptr, 0, 1},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        // Each case must be refused as a whole. In the first, source slots 2 to 4 run past a
        // length of 4; in the second, the target slots do.
        java_lang_System::arraycopy(c.src, c.srcPos, c.dst, c.dstPos, c.length);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "arraycopy: bad arguments\n");
    }
    // The second case would have written a[1], which is 0, into a[3] if the copy had been
    // shortened to fit.
    EXPECT_EQ((*a)[3], 7);
}

TEST_F(ArrayTest, BorrowedArraysLeaveTheirMemoryAlone) {
    // The elements live on the test's own stack, so destroy() may only forget the pointer; handing
    // this address to an allocator would be an error.
    int16_t pixels[4] = {1, 2, 3, 4};
    BorrowedShortArray* view = newBorrowedShortArray(pixels, 4);
    // A borrowed array reports the same class id as an owned one, so the id cannot tell who owns
    // the memory.
    EXPECT_EQ(view->classId(), classTable().idOf(Cls::ShortArray));
    EXPECT_EQ((*view)[2], 3);
    view->destroy();
    EXPECT_EQ(view->data(), nullptr);
    EXPECT_EQ(pixels[3], 4);

    int8_t bytes[2] = {5, 6};
    BorrowedByteArray* b = newBorrowedByteArray(bytes, 2);
    b->destroy();
    EXPECT_EQ(b->data(), nullptr);
    EXPECT_EQ(bytes[1], 6);
}

TEST_F(ArrayTest, CharArrayTextStopsAtTheFirstZero) {
    // Slot 2 is left at its initial zero, which ends the text at "ab" although 'c' follows in slot
    // 3.
    CharArray* c = newCharArray(4);
    (*c)[0] = u'a';
    (*c)[1] = u'b';
    (*c)[3] = u'c';
    String* s = c->toString();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::u16string(s->chars(), size_t(s->length())), u"ab");
}

} // namespace
} // namespace kelvra
