#pragma once
// Arrays: an object holding a length and a pointer to its elements, which live in a block of the
// data pool. The array is that block's owner, so compaction can move the block and rewrite m_data.
#include <cstdint>

#include "runtime/vm/Object.h"

namespace kelvra {

struct Class;

class Array : public Object {
  public:
    // The seventh table entry: the size of one element in bytes.
    virtual int32_t elementSize() = 0;

    // Frees the element block (and the monitor slot, if the array was ever locked).
    void destroy() override;

    int32_t length() const { return m_length; }
    void* rawData() const { return m_data; }

    int32_t m_length = 0;
    void* m_data = nullptr;

  protected:
    struct Borrow {};
    // Creates the element block: length x element size bytes, zeroed.
    Array(Cls cls, int32_t length, int32_t elementSize);
    // Wraps memory the array does not own.
    Array(Cls cls, int32_t length, void* memory, Borrow);
};

template <class E, Cls C> class TypedArray : public Array {
  public:
    using Element = E;
    explicit TypedArray(int32_t length) : Array(C, length, static_cast<int32_t>(sizeof(E))) {}
    int32_t elementSize() override { return static_cast<int32_t>(sizeof(E)); }
    E* data() const { return static_cast<E*>(m_data); }
    E& operator[](int32_t i) const { return data()[i]; }

  protected:
    TypedArray(int32_t length, E* memory, Borrow b) : Array(C, length, memory, b) {}
};

// References are pointer-sized on this host.
using ObjectArray = TypedArray<Object*, Cls::ObjectArray>;
using BoolArray = TypedArray<uint8_t, Cls::BoolArray>;
using ByteArray = TypedArray<int8_t, Cls::ByteArray>;
using ShortArray = TypedArray<int16_t, Cls::ShortArray>;
using IntArray = TypedArray<int32_t, Cls::IntArray>;
using Long64Array = TypedArray<int64_t, Cls::Long64Array>;
using FloatArray = TypedArray<float, Cls::FloatArray>;
using DoubleArray = TypedArray<double, Cls::DoubleArray>;

class CharArray : public TypedArray<char16_t, Cls::CharArray> {
  public:
    using TypedArray::TypedArray;
    // A String of the characters up to the first zero unit or the end.
    String* toString() override;
};

// A byte array over a native buffer: destroying it forgets the buffer and frees nothing.
class BorrowedByteArray : public ByteArray {
  public:
    BorrowedByteArray(int8_t* memory, int32_t length) : ByteArray(length, memory, Borrow{}) {}
    void destroy() override;
};

// A short array over memory such as the display back buffer.
class BorrowedShortArray : public ShortArray {
  public:
    BorrowedShortArray(int16_t* memory, int32_t length) : ShortArray(length, memory, Borrow{}) {}
    void destroy() override;
};

// newarray for each element type; null when the object pool cannot supply the array object.
// The element class of an object array is not used.
ObjectArray* newObjectArray(const Class* elementClass, int32_t length);
BoolArray* newBooleanArray(int32_t length);
ByteArray* newByteArray(int32_t length);
CharArray* newCharArray(int32_t length);
ShortArray* newShortArray(int32_t length);
IntArray* newIntArray(int32_t length);
Long64Array* newLongArray(int32_t length);
FloatArray* newFloatArray(int32_t length);
DoubleArray* newDoubleArray(int32_t length);
BorrowedByteArray* newBorrowedByteArray(int8_t* memory, int32_t length);
BorrowedShortArray* newBorrowedShortArray(int16_t* memory, int32_t length);

// A zeroed element block for the array's length (null below 1), from the data pool or the heap.
void* allocArrayData(Array* array);
// Records the array's data field as the owner of its block when the block lies in the data pool.
void setArrayDataOwner(Array* array, void** dataField);

} // namespace kelvra
