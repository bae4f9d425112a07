/*
 * Carries out the larger operations of a translated method's operand stack: slot shuffles, int
 * division, comparisons, array access, object and array creation, and type checks. Array loads and
 * stores meet in popElementAccess, which pops the index and array and has checkAccess judge them;
 * the free array helpers at the end use checkAccess or checkFill without a stack. A bad access is
 * reported and the operation then finishes with 0, null or no store, leaving the stack at its
 * usual depth. The object factory is a single global shared by every stack, so it must be set
 * before newByClassId can give an object.
 */
#include "runtime/vm/OperandStack.h"

#include <cinttypes>
#include <cstdarg>

#include "runtime/lang/Throwable.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/ClassTable.h"

namespace kelvra {

namespace {

ObjectFactoryFunction g_objectFactory = nullptr;

// The deepest array a descriptor can name.
constexpr int32_t kMaxDimensions = 255;

void reportBadIndex(int32_t index, int32_t length) {
    DebugPrintf("array index %d out of bounds (length %d)\n", index, length);
    printStackTrace();
}

// True when the array can be accessed at index; reports why not otherwise.
bool checkAccess(const Array* array, int32_t index) {
    if (!array) {
        reportNullPointer();
        return false;
    }
    // An array without a data block fails here even when the index is below its length, so callers
    // can use m_data unchecked after a true result.
    if (index < 0 || index >= array->m_length || !array->m_data) {
        reportBadIndex(index, array->m_length);
        return false;
    }
    return true;
}

// True when the first n elements exist.
bool checkFill(const Array* array, int32_t n) {
    if (!array) {
        reportNullPointer();
        return false;
    }
    // A count of 0 passes even without data, since nothing will be written. The report names the
    // last element asked for: filling 5 elements of a 3-element array reports index 4.
    if (n < 0 || n > array->m_length || (n > 0 && !array->m_data)) {
        reportBadIndex(n - 1, array->m_length);
        return false;
    }
    return true;
}

// Takes the descriptor character that follows a '['. Anything but a primitive letter, such as 'L'
// or a further '[', gives an array of references.
Array* newLeafArray(char type, int32_t length) {
    switch (type) {
    case 'B':
        return newByteArray(length);
    case 'C':
        return newCharArray(length);
    case 'D':
        return newDoubleArray(length);
    case 'F':
        return newFloatArray(length);
    case 'I':
        return newIntArray(length);
    case 'J':
        return newLongArray(length);
    case 'S':
        return newShortArray(length);
    case 'Z':
        return newBooleanArray(length);
    default:
        return newObjectArray(nullptr, length);
    }
}

// Fills each element of array with the next dimension. descriptor is already past the array's own
// '[', and lengths[0] is the next dimension's length.
void fillDimensions(ObjectArray* array, const char* descriptor, const int32_t* lengths, int32_t left) {
    // Recurses one '[' per level. For "[[I" with lengths 2 and 3, the outer array has 2 elements
    // and this receives "[I", lengths {3} and left 1, so each element becomes an int array of 3.
    // For "[[[I" with the same lengths, descriptor[1] is '[' and each element is a reference array
    // of 3 nulls.
    if (!array || left == 0) return;
    for (int32_t i = 0; i < array->m_length; ++i) {
        Object* element;
        if (left == 1) {
            element = newLeafArray(descriptor[1], lengths[0]);
        } else {
            ObjectArray* sub = newObjectArray(nullptr, lengths[0]);
            fillDimensions(sub, descriptor + 1, lengths + 1, left - 1);
            element = sub;
        }
        // Creating the element may move the outer array's block, so its address is read afterwards.
        if (array->data()) (*array)[i] = element;
    }
}

} // namespace

void setObjectFactory(ObjectFactoryFunction factory) {
    g_objectFactory = factory;
}

void OperandStack::pushRefDup(const Object* ref) {
    pushRef(ref);
    pushRef(ref);
}

void OperandStack::pushIntDup(int32_t value) {
    pushInt(value);
    pushInt(value);
}

// Both slots and tags are read before the first push, because slot and tagAt count from the top
// and a push shifts them. Copying the tags makes this work for one long or double as well as for
// two single values.
void OperandStack::dup2() {
    uintptr_t a = slot(1), b = slot(0);
    uint8_t ta = tagAt(1), tb = tagAt(0);
    push(a, ta);
    push(b, tb);
}

// The depth grows by one. All three values must be in locals first, since the first push
// overwrites the slot that held x.
void OperandStack::dupX() {
    uintptr_t x = slot(2), a = slot(1), b = slot(0);
    uint8_t tx = tagAt(2), ta = tagAt(1), tb = tagAt(0);
    m_valueTop -= 3;
    m_tagTop -= 3;
    push(b, tb);
    push(x, tx);
    push(a, ta);
    push(b, tb);
}

int64_t OperandStack::peek(int32_t n) const {
    switch (tagAt(n)) {
    case tag::kWide: {
        // n must be the position of the high half. After pushLong(0x100000002), slot(0) is 1 and
        // slot(1) is 2, so peek(0) rebuilds the value; both halves carry the same tag, so the tag
        // can't tell them apart.
        uint64_t high = static_cast<uint32_t>(slot(n));
        uint64_t low = static_cast<uint32_t>(slot(n + 1));
        return static_cast<int64_t>(high << 32 | low);
    }
    case tag::kReference:
        return static_cast<int64_t>(slot(n));
    default:
        return static_cast<int32_t>(static_cast<uint32_t>(slot(n)));
    }
}

// n counts slots, so dropping a long or double takes 2.
void OperandStack::dropPushInt(int32_t value, int32_t n) {
    m_valueTop -= n;
    m_tagTop -= n;
    pushInt(value);
}

void OperandStack::idiv() {
    int32_t b = popInt();
    // With b popped, a is the top slot. It is read and later overwritten in place, so the tag top
    // needs no change.
    int32_t a = static_cast<int32_t>(static_cast<uint32_t>(m_valueTop[-1]));
    int32_t quotient;
    if (b == 0) {
        DebugPrintf("idiv: division by zero\n");
        printStackTrace();
        quotient = 0;
    } else if (b == -1) {
        // Negating the most negative int wraps to itself instead of trapping.
        quotient = static_cast<int32_t>(0u - static_cast<uint32_t>(a));
    } else {
        quotient = a / b;
    }
    // The unsigned cast keeps the upper half of a 64-bit slot zero, as pushInt does: -3 is stored
    // as 0xFFFFFFFD.
    m_valueTop[-1] = static_cast<uint32_t>(quotient);
}

// This and the five comparisons below return their result to the C++ caller instead of pushing it.
// The top is popped first as the right operand: after pushing 3 and then 5, popIntsLt tests 3 < 5
// and gives 1.
int32_t OperandStack::popIntsEq() {
    int32_t b = popInt(), a = popInt();
    return a == b;
}
int32_t OperandStack::popIntsNe() {
    int32_t b = popInt(), a = popInt();
    return a != b;
}
int32_t OperandStack::popIntsLt() {
    int32_t b = popInt(), a = popInt();
    return a < b;
}
int32_t OperandStack::popIntsLe() {
    int32_t b = popInt(), a = popInt();
    return a <= b;
}
int32_t OperandStack::popIntsGt() {
    int32_t b = popInt(), a = popInt();
    return a > b;
}
int32_t OperandStack::popIntsGe() {
    int32_t b = popInt(), a = popInt();
    return a >= b;
}

void OperandStack::popFloatCompare() {
    float b = popFloat(), a = popFloat();
    float difference = a - b;
    // A NaN difference fails both tests and so ends at -1.
    pushInt(difference == 0.0f ? 0 : difference > 0.0f ? 1 : -1);
}

// Both slots are popped before the check, so the depth is the same whether or not the access is
// good. The index is written even when null is returned.
Array* OperandStack::popElementAccess(int32_t* index) {
    *index = popInt();
    Array* array = popRef<Array>();
    return checkAccess(array, *index) ? array : nullptr;
}

void OperandStack::iaload() {
    int32_t i;
    Array* array = popElementAccess(&i);
    pushInt(array ? static_cast<int32_t*>(array->m_data)[i] : 0);
}

void OperandStack::saload() {
    int32_t i;
    Array* array = popElementAccess(&i);
    pushInt(array ? static_cast<int16_t*>(array->m_data)[i] : 0);
}

void OperandStack::caload() {
    int32_t i;
    Array* array = popElementAccess(&i);
    // char16_t is unsigned, so 0xFFFF loads as 65535, while the same bits in saload give -1.
    pushInt(array ? static_cast<char16_t*>(array->m_data)[i] : 0);
}

void OperandStack::baload() {
    int32_t i;
    Array* array = popElementAccess(&i);
    pushInt(array ? static_cast<int8_t*>(array->m_data)[i] : 0);
}

void OperandStack::aaload() {
    int32_t i;
    Array* array = popElementAccess(&i);
    // pushRef picks the tag from the element itself, so a null element is tagged as a plain value.
    pushRef(array ? static_cast<Object**>(array->m_data)[i] : nullptr);
}

void OperandStack::iastore() {
    // The value lies above the index and array, so it must come off before popElementAccess.
    int32_t value = popInt();
    int32_t i;
    if (Array* array = popElementAccess(&i)) static_cast<int32_t*>(array->m_data)[i] = value;
}

void OperandStack::sastore() {
    int32_t value = popInt();
    int32_t i;
    // Only the low 16 bits are kept: 70000 is stored as 4464.
    if (Array* array = popElementAccess(&i))
        static_cast<int16_t*>(array->m_data)[i] = static_cast<int16_t>(value);
}

void OperandStack::arraylength() {
    Array* array = popRef<Array>();
    if (!array) {
        reportNullPointer();
        // The 0 stands in for the length, so the caller finds one result on the stack in either
        // case.
        pushInt(0);
        return;
    }
    pushInt(array->m_length);
}

void OperandStack::multiANewArray(const char* descriptor, int32_t dimensions) {
    int32_t lengths[kMaxDimensions];
    if (dimensions < 1 || dimensions > kMaxDimensions) {
        DebugPrintf("multianewarray: %d dimensions\n", dimensions);
        printStackTrace();
        pushRef(nullptr);
        return;
    }
    // The last dimension's length is on top, so filling backwards restores source order: pushing 2
    // and then 3 gives lengths {2, 3}.
    for (int32_t i = dimensions - 1; i >= 0; --i)
        lengths[i] = popInt();
    // The descriptor must name at least as many dimensions as there are lengths.
    int32_t named = 0;
    // A null descriptor counts as 0 dimensions and is turned away by the next test.
    while (descriptor && descriptor[named] == '[')
        ++named;
    if (named < dimensions) {
        DebugPrintf("multianewarray: descriptor %s has fewer than %d dimensions\n",
                    descriptor ? descriptor : "(null)", dimensions);
        printStackTrace();
        pushRef(nullptr);
        return;
    }
    // One length with a deeper descriptor, such as "[[I", skips this branch: the outer array holds
    // references, and fillDimensions returns at once because left is 0.
    if (dimensions == 1 && named == 1) {
        // A single dimension of a primitive type is that type's array.
        pushRef(newLeafArray(descriptor[1], lengths[0]));
        return;
    }
    // While its elements are created, outer is held only in C++ locals, so the collector finds it
    // through the conservative scan of the thread's stack. If it is null, fillDimensions does
    // nothing and null is pushed.
    ObjectArray* outer = newObjectArray(nullptr, lengths[0]);
    fillDimensions(outer, descriptor + 1, lengths + 1, dimensions - 1);
    pushRef(outer);
}

void OperandStack::newByClassId(int32_t classId) {
    pushRef(g_objectFactory ? g_objectFactory(classId) : nullptr);
}

void OperandStack::newByClassId(Cls cls) {
    newByClassId(classTable().idOf(cls));
}

void OperandStack::instanceOf(int32_t classId) {
    // The kelvra:: prefix is needed because the member functions of the same name hide the free
    // one.
    pushInt(kelvra::instanceOf(popRef(), classId));
}

void OperandStack::instanceOf(Cls cls) {
    instanceOf(classTable().idOf(cls));
}

void OperandStack::checkcast(int32_t classId) {
    // The slot is read in place, so the method goes on with the same reference whatever the check
    // finds.
    Object* ref = reinterpret_cast<Object*>(slot(0));
    if (ref && !kelvra::instanceOf(ref, classId)) {
        DebugPrintf("check cast\n");
        printStackTrace();
    }
}

void OperandStack::checkcast(Cls cls) {
    checkcast(classTable().idOf(cls));
}

void OperandStack::athrow() {
    Object* ref = popRef();
    if (ref && !kelvra::instanceOf(ref, Cls::java_lang_Throwable)) {
        // Only throwables can be pending; anything else is thrown as a null reference would be.
        DebugPrintf("check cast\n");
        printStackTrace();
        ref = nullptr;
    }
    // The downcast relies on the check above: ref is null or a Throwable by now.
    kelvra::athrow(static_cast<java_lang_Throwable*>(ref));
}

void OperandStack::dump() const {
    DebugPrintf("OperandStack dump:\n");
    for (int32_t n = 0; n < depth(); ++n) {
        uintptr_t value = slot(n);
        const char* name = "?";
        // The class is looked up only for slots tagged as references, since an int or half a long
        // may hold bits that are no object address. Positions print as -1 for the top, -2 for the
        // slot below, and so on.
        if (tagAt(n) == tag::kReference && value) {
            if (const Class* record = classTable().classOf(reinterpret_cast<Object*>(value)))
                name = record->name;
        }
        DebugPrintf("\t%d value=0x%" PRIxPTR " class=%s\n", -1 - n, value, name);
    }
}

// n must not exceed the number of int arguments passed, because va_arg can't detect the end of the
// list. Elements from n onwards keep their values.
void fillIntArray(IntArray* array, int32_t n, ...) {
    if (!checkFill(array, n)) return;
    va_list values;
    va_start(values, n);
    for (int32_t i = 0; i < n; ++i)
        (*array)[i] = va_arg(values, int32_t);
    va_end(values);
}

void fillByteArray(ByteArray* array, int32_t n, ...) {
    if (!checkFill(array, n)) return;
    va_list values;
    va_start(values, n);
    // Arguments narrower than int are promoted when passed through "...", so each is read as an
    // int and then cut to a byte: 200 becomes -56.
    for (int32_t i = 0; i < n; ++i)
        (*array)[i] = static_cast<int8_t>(va_arg(values, int32_t));
    va_end(values);
}

void fillShortArray(ShortArray* array, int32_t n, ...) {
    if (!checkFill(array, n)) return;
    va_list values;
    va_start(values, n);
    for (int32_t i = 0; i < n; ++i)
        (*array)[i] = static_cast<int16_t>(va_arg(values, int32_t));
    va_end(values);
}

int32_t byteArrayGet(ByteArray* array, int32_t index) {
    return checkAccess(array, index) ? (*array)[index] : 0;
}

int32_t shortArrayGet(ShortArray* array, int32_t index) {
    return checkAccess(array, index) ? (*array)[index] : 0;
}

int32_t intArrayGet(IntArray* array, int32_t index) {
    return checkAccess(array, index) ? (*array)[index] : 0;
}

void byteArraySet(ByteArray* array, int32_t index, int32_t value) {
    if (checkAccess(array, index)) (*array)[index] = static_cast<int8_t>(value);
}

void shortArraySet(ShortArray* array, int32_t index, int32_t value) {
    if (checkAccess(array, index)) (*array)[index] = static_cast<int16_t>(value);
}

void intArraySet(IntArray* array, int32_t index, int32_t value) {
    if (checkAccess(array, index)) (*array)[index] = value;
}

// high is widened before the shift, as shifting a 32-bit value by 32 is undefined. low is
// unsigned, so its top bit doesn't spread into the high word: low 2 and high 1 store 4294967298.
void longArraySet(Long64Array* array, int32_t index, uint32_t low, uint32_t high) {
    if (checkAccess(array, index))
        (*array)[index] = static_cast<int64_t>(static_cast<uint64_t>(high) << 32 | low);
}

} // namespace kelvra
