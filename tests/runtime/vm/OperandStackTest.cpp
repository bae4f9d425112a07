/*
 * Tests the operand stack by pushing operands, running one operation and comparing the slots, tags
 * and depth it leaves. Positions count from the top, so slot 0 is the value pushed last, and a
 * 64-bit value takes two positions. A failing operation prints a diagnostic and goes on with a
 * default result, which is why these tests check the captured output together with what remains on
 * the stack. Most tests use a plain runtime fixture; those about class ids run once for each
 * program variant.
 */
#include <gtest/gtest.h>

#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

#include "runtime/vm/Array.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/OperandStack.h"
#include "tests/runtime/support/RuntimeFixture.h"

namespace kelvra {
namespace {

class OperandStackTest : public test::RuntimeFixture {
  protected:
    // The pending exception and the object factory belong to the runtime and not to the stack, so
    // they are cleared before the base fixture is torn down.
    void TearDown() override {
        clearPendingException();
        setObjectFactory(nullptr);
        RuntimeFixture::TearDown();
    }
    // gtest builds a new fixture object for each test, so every test starts with an empty stack of
    // 16 slots.
    OperandStackN<16> stack;
};

// The one diagnostic a test expects, followed by the (empty) stack trace.
std::string diagnostic(const char* line) {
    // Tests that expect several failures join several of these texts, which checks their number
    // and order as well.
    return std::string(line) + "\nstacktrace:\n";
}

TEST_F(OperandStackTest, ReferenceTagsFollowNullness) {
    Object* object = newObject<Object>(Cls::cEntity);
    stack.pushRef(nullptr);
    EXPECT_EQ(stack.tagAt(0), tag::kValue);
    stack.pushRef(object);
    EXPECT_EQ(stack.tagAt(0), tag::kReference);
    // References are stored whole, so a conservative scan of the frame finds them.
    EXPECT_EQ(stack.slot(0), reinterpret_cast<uintptr_t>(object));

    // Element 0 stays null, so the two loads below show that aaload picks the tag from the value
    // it loads and not from the array's type.
    ObjectArray* array = newObjectArray(nullptr, 2);
    (*array)[1] = object;
    stack.pushRef(array);
    stack.pushInt(0);
    stack.aaload();
    EXPECT_EQ(stack.tagAt(0), tag::kValue);
    EXPECT_EQ(stack.slot(0), 0u);
    stack.pushRef(array);
    stack.pushInt(1);
    stack.aaload();
    EXPECT_EQ(stack.tagAt(0), tag::kReference);
    EXPECT_EQ(stack.popRef(), object);

    stack.pushRefDup(object);
    // Three slots were left over, namely null, the object and the null from the first load, and
    // pushRefDup adds two copies.
    EXPECT_EQ(stack.depth(), 5);
    EXPECT_EQ(stack.popRef(), object);
    EXPECT_EQ(stack.tagAt(0), tag::kReference);
}

TEST_F(OperandStackTest, WideValuesTakeTwoSlotsLowWordFirst) {
    // The halves differ, 1 in the high word and 2 in the low word, so swapped words would be
    // noticed.
    const int64_t value = (int64_t(1) << 32) | 2;
    stack.pushLong(value);
    EXPECT_EQ(stack.depth(), 2);
    EXPECT_EQ(stack.slot(1), 2u); // low word in the lower slot
    EXPECT_EQ(stack.slot(0), 1u);
    EXPECT_EQ(stack.tagAt(0), tag::kWide);
    EXPECT_EQ(stack.tagAt(1), tag::kWide);
    EXPECT_EQ(stack.peek(0), value);

    stack.pushInt(-5);
    EXPECT_EQ(stack.peek(0), -5);
    EXPECT_EQ(stack.slot(0), 0xFFFFFFFBu); // ints are zero-extended in the slot
    // The index of peek counts slots: with the int on top, the long's upper slot is at position 1,
    // and its tag makes peek read both halves.
    EXPECT_EQ(stack.peek(1), value);
    EXPECT_EQ(stack.popInt(), -5);
    EXPECT_EQ(stack.popLong(), value);

    // Two wide values of different types lie on each other, so a pop that took one slot too few or
    // too many would spoil the next. The number -2.5 is exact in binary and can be compared for
    // equality.
    stack.pushDouble(-2.5);
    stack.pushLong(INT64_MIN);
    EXPECT_EQ(stack.popLong(), INT64_MIN);
    EXPECT_EQ(stack.popDouble(), -2.5);
    stack.pushFloat(1.25f);
    EXPECT_EQ(stack.popFloat(), 1.25f);
    EXPECT_EQ(stack.depth(), 0);
}

TEST_F(OperandStackTest, DuplicatesMoveTagsWithTheirValues) {
    Object* object = newObject<Object>(Cls::cEntity);
    // This value lies below the three operands and must stay where it is, at the bottom of the
    // result.
    stack.pushInt(99);
    stack.pushInt(1);          // x
    stack.pushRef(object);     // a
    // The tag does not fit a plain 3; it is chosen so that both copies of b can be told apart from
    // x by tag.
    stack.push(3, tag::kWide); // b
    stack.dupX();              // ..., b, x, a, b
    ASSERT_EQ(stack.depth(), 5);
    // Both tables list the slots from the top down, the reverse of the order in the comment on
    // dupX.
    const uintptr_t values[] = {3, reinterpret_cast<uintptr_t>(object), 1, 3, 99};
    const uint8_t tags[] = {tag::kWide, tag::kReference, tag::kValue, tag::kWide, tag::kValue};
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(stack.slot(n), values[n]);
        EXPECT_EQ(stack.tagAt(n), tags[n]);
    }

    // Drops all five slots before pushing 7, which leaves a depth of 1 for the next part.
    stack.dropPushInt(7, 5);
    stack.pushRef(object);
    stack.dup2(); // 7, obj, 7, obj
    ASSERT_EQ(stack.depth(), 4);
    EXPECT_EQ(stack.popRef(), object);
    // The tags alternate between value and reference, so this shows that dup2 copied the pair in
    // its order, tags included.
    EXPECT_EQ(stack.tagAt(0), tag::kValue);
    EXPECT_EQ(stack.popInt(), 7);
    EXPECT_EQ(stack.tagAt(0), tag::kReference);

    stack.pushIntDup(-4);
    EXPECT_EQ(stack.popInt(), -4);
    EXPECT_EQ(stack.popInt(), -4);
}

TEST_F(OperandStackTest, IntComparisonsAndDivision) {
    struct Case {
        int32_t a, b;
        int32_t eq, ne, lt, le, gt, ge;
    };
    // The last row guards against comparing by subtraction: INT_MAX - INT_MIN wraps to -1 in 32
    // bits and would make the larger number look smaller.
    const Case cases[] = {
        {-1, 0, 0, 1, 1, 1, 0, 0},
        {5, 5, 1, 0, 0, 1, 0, 1},
        {INT_MAX, INT_MIN, 0, 1, 0, 0, 1, 1},
    };
    using Compare = int32_t (OperandStack::*)();
    // The order must match that of the expected array below, since one index selects from both.
    const Compare ops[] = {&OperandStack::popIntsEq, &OperandStack::popIntsNe, &OperandStack::popIntsLt,
                           &OperandStack::popIntsLe, &OperandStack::popIntsGt, &OperandStack::popIntsGe};
    for (const Case& c : cases) {
        const int32_t expected[] = {c.eq, c.ne, c.lt, c.le, c.gt, c.ge};
        for (int op = 0; op < 6; ++op) {
            SCOPED_TRACE(testing::Message() << c.a << " op" << op << " " << c.b);
            // The operand pushed first is the left one, so {-1, 0} asks whether -1 is less than 0.
            stack.pushInt(c.a);
            stack.pushInt(c.b);
            EXPECT_EQ((stack.*ops[op])(), expected[op]);
            EXPECT_EQ(stack.depth(), 0);
        }
    }

    // Pushed raw with an unusual tag, because pushInt would give no way to see which operand the
    // result's tag comes from.
    stack.push(static_cast<uint32_t>(-7), tag::kWide); // a's tag stays on the result
    stack.pushInt(2);
    stack.idiv();
    EXPECT_EQ(stack.tagAt(0), tag::kWide);
    EXPECT_EQ(stack.popInt(), -3); // truncated toward zero

    stack.pushInt(INT_MIN);
    stack.pushInt(-1);
    // The true quotient, 2147483648, does not fit, and the plain C++ division is undefined here.
    // The expected result is the wrapped one, INT_MIN.
    stack.idiv();
    EXPECT_EQ(stack.popInt(), INT_MIN);

    testing::internal::CaptureStdout();
    stack.pushInt(5);
    stack.pushInt(0);
    stack.idiv();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), diagnostic("idiv: division by zero"));
    // After the report a 0 stands in for the quotient, so code that pops a result still finds one.
    EXPECT_EQ(stack.popInt(), 0);
}

TEST_F(OperandStackTest, FloatCompareTreatsNaNAsLess) {
    // NaN on either side gives -1, so swapping the operands does not change the sign as it does
    // for 1 and 2. Negative and positive zero compare as equal.
    const float nan = std::nanf("");
    const struct {
        float a, b;
        int32_t expected;
    } cases[] = {{1.5f, 1.5f, 0}, {2.0f, 1.0f, 1}, {1.0f, 2.0f, -1},
                 {0.0f, nan, -1}, {nan, 0.0f, -1}, {-0.0f, 0.0f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        stack.pushFloat(c.a);
        stack.pushFloat(c.b);
        // Unlike the int comparisons above, which return their result, this one leaves it on the
        // stack, where it is popped as an int.
        stack.popFloatCompare();
        EXPECT_EQ(stack.tagAt(0), tag::kValue);
        EXPECT_EQ(stack.popInt(), c.expected);
    }
}

TEST_F(OperandStackTest, ElementLoadsExtendByElementType) {
    ShortArray* shorts = newShortArray(2);
    CharArray* chars = newCharArray(1);
    ByteArray* bytes = newByteArray(1);
    BoolArray* bools = newBooleanArray(1);
    IntArray* ints = newIntArray(3);
    (*shorts)[1] = -2;
    (*chars)[0] = 0xFFFE;
    (*bytes)[0] = -1;
    (*bools)[0] = 1;

    stack.pushRef(shorts);
    stack.pushInt(1);
    // Shorts are sign-extended, so the stored -2 comes back as -2; the char with the same bits is
    // zero-extended and comes back as 65534.
    stack.saload();
    EXPECT_EQ(stack.popInt(), -2);
    stack.pushRef(chars);
    stack.pushInt(0);
    stack.caload();
    EXPECT_EQ(stack.popInt(), 0xFFFE);
    stack.pushRef(bytes);
    stack.pushInt(0);
    stack.baload();
    EXPECT_EQ(stack.popInt(), -1);
    stack.pushRef(bools);
    stack.pushInt(0);
    // The same instruction serves boolean and byte arrays, so baload has to work for both array
    // classes.
    stack.baload();
    EXPECT_EQ(stack.popInt(), 1);

    // A store takes array, index and value in this order and pushes nothing back.
    stack.pushRef(ints);
    stack.pushInt(2);
    stack.pushInt(-9);
    stack.iastore();
    stack.pushRef(shorts);
    stack.pushInt(0);
    // Only the low 16 bits are stored: 0x12345 becomes 0x2345.
    stack.pushInt(0x12345);
    stack.sastore();
    EXPECT_EQ(stack.depth(), 0);
    EXPECT_EQ((*ints)[2], -9);
    EXPECT_EQ((*shorts)[0], 0x2345);
    stack.pushRef(ints);
    stack.pushInt(2);
    stack.iaload();
    EXPECT_EQ(stack.popInt(), -9);
    stack.pushRef(ints);
    stack.arraylength();
    EXPECT_EQ(stack.tagAt(0), tag::kValue);
    EXPECT_EQ(stack.popInt(), 3);
}

TEST_F(OperandStackTest, BadArrayAccessIsReportedAndHarmless) {
    IntArray* ints = newIntArray(2);
    (*ints)[0] = 5;

    testing::internal::CaptureStdout();
    stack.pushRef(nullptr);
    stack.pushInt(0);
    stack.iaload();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), diagnostic("NullPointer"));
    // A failed load still pushes 0, which keeps the depth the same as after a successful one.
    EXPECT_EQ(stack.popInt(), 0);

    testing::internal::CaptureStdout();
    stack.pushRef(nullptr);
    stack.arraylength();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), diagnostic("NullPointer"));
    EXPECT_EQ(stack.popInt(), 0);

    // The two edges of the valid range 0 to 1: the first index past the end and the last one
    // before the start.
    for (int32_t index : {2, -1}) {
        SCOPED_TRACE(index);
        testing::internal::CaptureStdout();
        stack.pushRef(ints);
        stack.pushInt(index);
        stack.pushInt(77);
        stack.iastore();
        stack.pushRef(ints);
        stack.pushInt(index);
        stack.iaload();
        std::string line = "array index " + std::to_string(index) + " out of bounds (length 2)";
        // The store and the load each report once, hence the same text twice.
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  diagnostic(line.c_str()) + diagnostic(line.c_str()));
        EXPECT_EQ(stack.popInt(), 0);
        EXPECT_EQ(stack.depth(), 0);
    }
    // Neither rejected store changed an element: 77 appears nowhere, and element 1 still has its
    // initial 0.
    EXPECT_EQ((*ints)[0], 5);
    EXPECT_EQ((*ints)[1], 0);
}

// Members of different widths and types, so that the pointer passed to popToField selects a
// different store each time.
struct Fields {
    int32_t count = 0;
    Object* ref = nullptr;
    int16_t small = 0;
    int64_t wide = 0;
    double real = 0;
    int32_t flag = 0;
    uint8_t byte = 0;
};

TEST_F(OperandStackTest, PopToFieldStoresByFieldWidthUnlessTheObjectIsNull) {
    Object* owner = newObject<Object>(Cls::cEntity);
    // These fields are not part of owner. The object reference on the stack only decides whether
    // the store happens; the address comes from the argument.
    Fields f;
    stack.pushRef(owner);
    stack.pushInt(-3);
    stack.popToField(&f.count);
    stack.pushRef(owner);
    stack.pushRef(owner);
    stack.popToField(&f.ref);
    stack.pushRef(owner);
    // Cut to 16 bits this is 0x8001, which reads as -32767 in a signed field.
    stack.pushInt(0x18001);
    stack.popToField(&f.small);
    stack.pushRef(owner);
    // The value needs both words. Its two slots must be popped before the owner below them is
    // reached.
    stack.pushLong(-(int64_t(1) << 40));
    stack.popToField(&f.wide);
    stack.pushRef(owner);
    stack.pushDouble(0.5);
    stack.popToField(&f.real);
    stack.pushRef(owner);
    // Any nonzero int is stored as 1, so 42 does not reach the field unchanged.
    stack.pushInt(42);
    stack.popBoolToField(&f.flag);
    stack.pushInt(0);
    // This form takes no object from the stack, so just the value is pushed for it.
    stack.popBool(&f.byte);
    EXPECT_EQ(stack.depth(), 0);
    EXPECT_EQ(f.count, -3);
    EXPECT_EQ(f.ref, owner);
    EXPECT_EQ(f.small, int16_t(0x8001));
    EXPECT_EQ(f.wide, -(int64_t(1) << 40));
    EXPECT_EQ(f.real, 0.5);
    EXPECT_EQ(f.flag, 1);
    EXPECT_EQ(f.byte, 0);

    testing::internal::CaptureStdout();
    stack.pushRef(nullptr);
    stack.pushInt(8);
    stack.popToField(&f.count);
    stack.pushRef(nullptr);
    stack.pushInt(0);
    stack.popBoolToField(&f.flag);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), diagnostic("NullPointer") + diagnostic("NullPointer"));
    // With a null object, both operands are still popped and the fields keep their earlier values,
    // -3 and 1.
    EXPECT_EQ(stack.depth(), 0);
    EXPECT_EQ(f.count, -3);
    EXPECT_EQ(f.flag, 1);
}

TEST_F(OperandStackTest, MultiANewArrayBuildsEveryGivenDimension) {
    // Lengths are pushed from the outermost dimension inwards, and the last argument says how many
    // there are: this builds new int[2][3].
    stack.pushInt(2);
    stack.pushInt(3);
    stack.multiANewArray("[[I", 2);
    ASSERT_EQ(stack.depth(), 1);
    EXPECT_EQ(stack.tagAt(0), tag::kReference);
    auto* outer = stack.popRef<ObjectArray>();
    ASSERT_EQ(outer->classId(), classTable().idOf(Cls::ObjectArray));
    ASSERT_EQ(outer->length(), 2);
    // Each row must be an array of its own; one shared row would pass the length checks below.
    EXPECT_NE((*outer)[0], (*outer)[1]);
    for (int i = 0; i < 2; ++i) {
        auto* inner = static_cast<IntArray*>((*outer)[i]);
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->classId(), classTable().idOf(Cls::IntArray));
        EXPECT_EQ(inner->length(), 3);
    }

    // new int[4][]: the missing dimension stays null.
    stack.pushInt(4);
    stack.multiANewArray("[[I", 1);
    outer = stack.popRef<ObjectArray>();
    ASSERT_EQ(outer->length(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ((*outer)[i], nullptr);

    // Three levels, with a leaf of another type and a reference leaf.
    stack.pushInt(2);
    stack.pushInt(1);
    stack.pushInt(5);
    stack.multiANewArray("[[[J", 3);
    outer = stack.popRef<ObjectArray>();
    auto* middle = static_cast<ObjectArray*>((*outer)[1]);
    ASSERT_EQ(middle->length(), 1);
    auto* leaf = static_cast<Array*>((*middle)[0]);
    EXPECT_EQ(leaf->classId(), classTable().idOf(Cls::Long64Array));
    EXPECT_EQ(leaf->length(), 5);
    stack.pushInt(1);
    stack.pushInt(2);
    stack.multiANewArray("[[Ljava/lang/String;", 2);
    outer = stack.popRef<ObjectArray>();
    EXPECT_EQ(static_cast<Array*>((*outer)[0])->classId(), classTable().idOf(Cls::ObjectArray));
}

TEST_F(OperandStackTest, MultiANewArrayRejectsADescriptorShorterThanItsLengths) {
    testing::internal::CaptureStdout();
    stack.pushInt(1);
    stack.pushInt(1);
    // Two lengths are given for a descriptor with one dimension. Both are popped and a single null
    // takes the place of the array.
    stack.multiANewArray("[I", 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              diagnostic("multianewarray: descriptor [I has fewer than 2 dimensions"));
    ASSERT_EQ(stack.depth(), 1);
    EXPECT_EQ(stack.popRef(), nullptr);

    // A negative length is reported by the array itself; nothing below it is built.
    testing::internal::CaptureStdout();
    stack.pushInt(-1);
    stack.pushInt(3);
    stack.multiANewArray("[[I", 2);
    // Exactly one report is expected. The outer array is still pushed, with length 0 and no
    // storage.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), diagnostic("length of array should be >= 0"));
    auto* outer = stack.popRef<ObjectArray>();
    EXPECT_EQ(outer->length(), 0);
    EXPECT_EQ(outer->data(), nullptr);
}

TEST_F(OperandStackTest, DumpListsSlotsFromTheTop) {
    Object* vector = newObject<Object>(Cls::java_util_Vector);
    stack.pushInt(-1);
    stack.pushRef(nullptr);
    stack.pushRef(vector);
    // The high word, 1, ends up on top, so the dump shows 0x1 at -1 and 0x0 at -2.
    stack.pushLong(int64_t(1) << 32);
    testing::internal::CaptureStdout();
    stack.dump();
    // The object's address is known only at run time, so its line is formatted here. It alone
    // names a class; slots without a reference show a question mark.
    char ref[96];
    snprintf(ref, sizeof ref, "\t-3 value=0x%" PRIxPTR " class=java_util_Vector\n",
             reinterpret_cast<uintptr_t>(vector));
    const std::string expected = std::string("OperandStack dump:\n"
                                             "\t-1 value=0x1 class=?\n"
                                             "\t-2 value=0x0 class=?\n") +
                                 ref + "\t-4 value=0x0 class=?\n\t-5 value=0xffffffff class=?\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
    // Two slots for the long and one for each of the other three values: dumping removes nothing.
    EXPECT_EQ(stack.depth(), 5);
}

TEST_F(OperandStackTest, ArrayHelpersTruncateToTheElementWidth) {
    IntArray* ints = newIntArray(3);
    ByteArray* bytes = newByteArray(3);
    ShortArray* shorts = newShortArray(2);
    Long64Array* longs = newLongArray(1);
    fillIntArray(ints, 3, 1, -2, INT_MAX);
    fillByteArray(bytes, 3, 300, -1, 0x7F);
    fillShortArray(shorts, 2, 70000, -32768);
    EXPECT_EQ(intArrayGet(ints, 1), -2);
    EXPECT_EQ(intArrayGet(ints, 2), INT_MAX);
    EXPECT_EQ(byteArrayGet(bytes, 0), 44);
    EXPECT_EQ(byteArrayGet(bytes, 1), -1);
    EXPECT_EQ(shortArrayGet(shorts, 0), 4464);
    EXPECT_EQ(shortArrayGet(shorts, 1), -32768);

    // The low byte is 0x80, which reads as -128; the short set next keeps 0xFFFF, which is -1.
    byteArraySet(bytes, 2, 0x180);
    shortArraySet(shorts, 1, 0x1FFFF);
    intArraySet(ints, 0, -7);
    // The low word comes first and the high word second.
    longArraySet(longs, 0, 0x89ABCDEFu, 0x01234567u);
    EXPECT_EQ(byteArrayGet(bytes, 2), -128);
    EXPECT_EQ(shortArrayGet(shorts, 1), -1);
    EXPECT_EQ(intArrayGet(ints, 0), -7);
    EXPECT_EQ((*longs)[0], 0x0123456789ABCDEFll);

    // Too many values for the array, a null array, an index past the end: reported, nothing written.
    testing::internal::CaptureStdout();
    // One value too many rejects the whole fill: element 0 still holds -7 at the end, so not even
    // the values that fit are written.
    fillIntArray(ints, 4, 9, 9, 9, 9);
    fillByteArray(nullptr, 1, 1);
    intArraySet(ints, 3, 9);
    EXPECT_EQ(intArrayGet(ints, 3), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              diagnostic("array index 3 out of bounds (length 3)") + diagnostic("NullPointer") +
                  diagnostic("array index 3 out of bounds (length 3)") +
                  diagnostic("array index 3 out of bounds (length 3)"));
    EXPECT_EQ(intArrayGet(ints, 0), -7);
}

// Type tests read class ids, which differ between the two programs.
class OperandStackTypeTest : public test::BothVariantsFixture {
  protected:
    void TearDown() override {
        setObjectFactory(nullptr);
        BothVariantsFixture::TearDown();
    }
    // Room for four slots is enough, since none of the tests below holds more than two at a time.
    OperandStackN<4> stack;
};

TEST_P(OperandStackTypeTest, InstanceOfAndCheckcast) {
    Object* stackObject = newObject<Object>(Cls::java_util_Stack);
    const int32_t vectorId = classTable().idOf(Cls::java_util_Vector);
    stack.pushRef(stackObject);
    // The target class may be given as a numeric id, as here, or as a Cls value. Vector accepts a
    // Stack object because Stack extends it.
    stack.instanceOf(vectorId);
    EXPECT_EQ(stack.popInt(), 1);
    stack.pushRef(stackObject);
    stack.instanceOf(Cls::java_util_Hashtable);
    EXPECT_EQ(stack.popInt(), 0);
    stack.pushRef(nullptr);
    stack.instanceOf(Cls::Object);
    // Null is an instance of nothing, not even of Object, although checkcast below lets null pass.
    EXPECT_EQ(stack.popInt(), 0);

    testing::internal::CaptureStdout();
    stack.pushRef(stackObject);
    stack.checkcast(Cls::java_util_Vector);
    stack.checkcast(Cls::java_util_Hashtable);
    stack.pushRef(nullptr);
    stack.checkcast(Cls::java_util_Hashtable);
    // Of the three casts only the one from Stack to Hashtable is reported; the cast to the
    // superclass and the cast of null print nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), diagnostic("check cast"));
    EXPECT_EQ(stack.depth(), 2); // checkcast pops nothing
}

TEST_P(OperandStackTypeTest, NewByClassIdUsesTheInstalledFactory) {
    stack.newByClassId(Cls::java_util_Vector);
    // With no factory installed the result is null, which carries the value tag like any other
    // null pushed.
    EXPECT_EQ(stack.tagAt(0), tag::kValue);
    EXPECT_EQ(stack.popRef(), nullptr);

    setObjectFactory([](int32_t id) -> Object* {
        // The factory receives a numeric id, and since ids vary with the program, it is translated
        // back to a Cls before the comparison.
        Cls cls = classTable().clsOf(id);
        return cls == Cls::java_util_Vector ? newObject<Object>(cls) : nullptr;
    });
    stack.newByClassId(Cls::java_util_Vector);
    EXPECT_EQ(stack.tagAt(0), tag::kReference);
    EXPECT_EQ(stack.popRef()->classId(), classTable().idOf(Cls::java_util_Vector));
    // The factory returns null for this class, so a refusal looks the same on the stack as a
    // missing factory.
    stack.newByClassId(Cls::Class);
    EXPECT_EQ(stack.tagAt(0), tag::kValue);
}

KELVRA_BOTH_VARIANTS(OperandStackTypeTest);

} // namespace
} // namespace kelvra
