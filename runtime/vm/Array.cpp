/*
 * Builds and tears down array objects whose elements live in a separate block. The factories take
 * the object from the object pool, then its constructor gets the block and records m_data as the
 * block's owner. Destruction runs the other way, block first and object state last, except that
 * borrowed arrays only drop their pointer.
 */
#include "runtime/vm/Array.h"

#include "runtime/platform/Debug.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ArgumentChecks.h"
#include "runtime/vm/RuntimeHooks.h"

namespace kelvra {

namespace {
// Element blocks come from the data pool (or the process heap), whose payloads are aligned only to
// the pool unit.
template <class... Arrays> constexpr bool elementsFitThePoolUnit() {
    return ((alignof(typename Arrays::Element) <= pool::kUnit) && ...);
}
static_assert(elementsFitThePoolUnit<ObjectArray, BoolArray, ByteArray, CharArray, ShortArray, IntArray,
                                     Long64Array, FloatArray, DoubleArray>());
static_assert(alignof(char16_t) <= pool::kUnit, "String and StringBuffer text blocks");
} // namespace

// A negative length is reported and gives an array of none: no later step sizes or walks by it.
Array::Array(Cls cls, int32_t length, int32_t elementSize) : Object(cls), m_length(length < 0 ? 0 : length) {
    if (length < 0) {
        DebugPrintf("length of array should be >= 0\n");
        printStackTrace();
    }
    if (length >= 1) {
        // The size is multiplied as size_t: 300,000,000 doubles need 2,400,000,000 bytes, more
        // than int32_t holds. The element size comes in as a parameter because the virtual
        // elementSize() cannot be called while this base class is being constructed.
        m_data = allocDataBlock(static_cast<size_t>(length) * static_cast<size_t>(elementSize));
        if (!m_data) reportCheck("allocBuffer=null");
        // This must follow the assignment above, since setArrayDataOwner looks at m_data and does
        // nothing while it is null.
        setArrayDataOwner(this, &m_data);
    }
}

// No owner is recorded for borrowed memory, so compaction has no field here to rewrite. The length
// is taken as given, without the check for negative values.
Array::Array(Cls cls, int32_t length, void* memory, Borrow) : Object(cls), m_length(length), m_data(memory) {}

void Array::destroy() {
    // An array of length 0 has a null block, which freeDataBlock ignores.
    freeDataBlock(m_data);
    m_data = nullptr;
    Object::destroy();
}

void BorrowedByteArray::destroy() {
    // Array::destroy is bypassed on purpose: it would hand the foreign buffer to freeDataBlock,
    // which ends in std::free for memory outside the pools.
    m_data = nullptr;
    Object::destroy();
}

void BorrowedShortArray::destroy() {
    m_data = nullptr;
    Object::destroy();
}

String* CharArray::toString() {
    int32_t n = 0;
    // The length is tested first, so an empty array's null data is not read. For the units 'a',
    // 'b', 0, 'c' the loop stops at n = 2.
    while (n < m_length && data()[n] != 0)
        ++n;
    return newStringFromChars(data(), n);
}

void* allocArrayData(Array* array) {
    if (array->m_length < 1) return nullptr;
    // The block is returned without being stored: the caller sets m_data and then calls
    // setArrayDataOwner.
    return allocDataBlock(static_cast<size_t>(array->m_length) * static_cast<size_t>(array->elementSize()));
}

void setArrayDataOwner(Array* array, void** dataField) {
    if (array->m_data) setDataBlockOwner(array->m_data, dataField);
}

ObjectArray* newObjectArray(const Class*, int32_t length) {
    return newObject<ObjectArray>(length);
}
BoolArray* newBooleanArray(int32_t length) {
    return newObject<BoolArray>(length);
}
ByteArray* newByteArray(int32_t length) {
    return newObject<ByteArray>(length);
}
CharArray* newCharArray(int32_t length) {
    return newObject<CharArray>(length);
}
ShortArray* newShortArray(int32_t length) {
    return newObject<ShortArray>(length);
}
IntArray* newIntArray(int32_t length) {
    return newObject<IntArray>(length);
}
Long64Array* newLongArray(int32_t length) {
    return newObject<Long64Array>(length);
}
FloatArray* newFloatArray(int32_t length) {
    return newObject<FloatArray>(length);
}
DoubleArray* newDoubleArray(int32_t length) {
    return newObject<DoubleArray>(length);
}

BorrowedByteArray* newBorrowedByteArray(int8_t* memory, int32_t length) {
    // The memory must stay valid for as long as the array's elements are used.
    return newObject<BorrowedByteArray>(memory, length);
}

BorrowedShortArray* newBorrowedShortArray(int16_t* memory, int32_t length) {
    return newObject<BorrowedShortArray>(memory, length);
}

} // namespace kelvra
