#pragma once
// The operand stack of a translated method: value slots with a parallel array of tag bytes, both in the
// method's own frame, so the collector's conservative scan of the thread's stack sees every reference
// the method holds. Slots are pointer-sized and a reference is always stored whole; ints and the
// halves of longs and doubles are stored zero-extended from 32 bits.
//
// Declare an OperandStackN<depth> as a local; it is ready to use. Nothing checks overflow in release
// builds: each method sizes its stack for its deepest evaluation.
#include <cassert>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "runtime/vm/Array.h"
#include "runtime/vm/ClassId.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {

class Object;

namespace tag {
constexpr uint8_t kValue = 0;     // int, char, short, byte, boolean, float, or a null reference
constexpr uint8_t kReference = 1; // a non-null reference
constexpr uint8_t kWide = 2;      // one half of a long or double
} // namespace tag

class OperandStack {
  public:
    OperandStack() = default;
    OperandStack(const OperandStack&) = delete;
    OperandStack& operator=(const OperandStack&) = delete;

    // Empties the stack over a value area and a tag area of capacity entries each.
    void init(uintptr_t* valueArea, uint8_t* tagArea, int32_t capacity) {
        m_base = m_valueTop = valueArea;
        m_tagBase = m_tagTop = tagArea;
        m_capacity = capacity;
    }

    // ---- Pushes and pops (inline pointer bumps) ----
    void push(uintptr_t value, uint8_t tagValue) {
        assert(depth() < m_capacity && "operand stack overflow");
        *m_tagTop++ = tagValue;
        *m_valueTop++ = value;
    }
    uintptr_t popSlot() {
        assert(depth() > 0 && "operand stack underflow");
        --m_tagTop;
        return *--m_valueTop;
    }
    void pushInt(int32_t value) { push(static_cast<uint32_t>(value), tag::kValue); }
    void pushFloat(float value) {
        uint32_t bits;
        memcpy(&bits, &value, sizeof bits);
        push(bits, tag::kValue);
    }
    // Low word in the lower slot, both halves tagged wide.
    void pushLong(int64_t value) {
        push(static_cast<uint32_t>(value), tag::kWide);
        push(static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32), tag::kWide);
    }
    void pushDouble(double value) {
        int64_t bits;
        memcpy(&bits, &value, sizeof bits);
        pushLong(bits);
    }
    // Tag 1 for a non-null reference, 0 for null.
    void pushRef(const Object* ref) {
        push(reinterpret_cast<uintptr_t>(ref), ref ? tag::kReference : tag::kValue);
    }
    int32_t popInt() { return static_cast<int32_t>(static_cast<uint32_t>(popSlot())); }
    float popFloat() {
        uint32_t bits = static_cast<uint32_t>(popSlot());
        float value;
        memcpy(&value, &bits, sizeof value);
        return value;
    }
    int64_t popLong() {
        uint64_t high = static_cast<uint32_t>(popSlot());
        uint64_t low = static_cast<uint32_t>(popSlot());
        return static_cast<int64_t>(high << 32 | low);
    }
    double popDouble() {
        int64_t bits = popLong();
        double value;
        memcpy(&value, &bits, sizeof value);
        return value;
    }
    Object* popRef() { return reinterpret_cast<Object*>(popSlot()); }
    template <class T> T* popRef() { return static_cast<T*>(popRef()); }

    // Slots in use.
    int32_t depth() const { return static_cast<int32_t>(m_valueTop - m_base); }
    // The raw slot and its tag n slots below the top (0 is the top).
    uintptr_t slot(int32_t n) const { return m_valueTop[-1 - n]; }
    uint8_t tagAt(int32_t n) const { return m_tagTop[-1 - n]; }

    // ---- Runtime operations (a is the value below the top, b the top) ----
    void pushRefDup(const Object* ref);
    void pushIntDup(int32_t value);
    void dup2();
    // ..., x, a, b becomes ..., b, x, a, b; every tag moves with its value.
    void dupX();
    // The value n slots below the top without popping: a wide slot gives the 64-bit value made of it
    // (high word) and the slot below (low word); an int or float slot its 32 bits sign-extended; a
    // reference its address.
    int64_t peek(int32_t n) const;
    void dropPushInt(int32_t value, int32_t n);
    // Pops b and a, pushes a / b truncated toward zero; a's slot keeps its tag. A zero divisor is
    // reported and gives 0; the most negative int divided by -1 gives itself.
    void idiv();
    int32_t popIntsEq();
    int32_t popIntsNe();
    int32_t popIntsLt();
    int32_t popIntsLe();
    int32_t popIntsGt();
    int32_t popIntsGe();
    // Pops b and a, pushes 0 when a - b is 0, 1 when positive, -1 otherwise (NaN included).
    void popFloatCompare();

    // Array elements: pop index and array (and the value first for stores). A null array prints
    // "NullPointer" and the stack trace; an index outside the array is reported too. Either way a load
    // pushes 0 and a store changes nothing.
    void iaload();
    void saload();
    void caload();
    void baload(); // byte and boolean arrays
    void aaload();
    void iastore();
    void sastore();
    void arraylength();

    // Pops the value into the field of the object under it, then pops the object. The field's type
    // decides the width: 8, 16 and 32-bit integers, float, long, double or a reference (bool stores 1
    // for a non-zero value). A null object is reported and nothing is stored.
    template <class T> void popToField(T* field);
    // The same for a boolean field: 1 for a non-zero value, else 0.
    template <class T> void popBoolToField(T* field);
    // Pops a value and stores 1 or 0 into the byte.
    void popBool(uint8_t* byte) { *byte = popInt() != 0 ? 1 : 0; }

    // new T[l1][l2]...: pops dimensions lengths (the last dimension's length first) and pushes the outer
    // array. Dimensions the descriptor has beyond the lengths are left null.
    void multiANewArray(const char* descriptor, int32_t dimensions);
    // Pushes the object the object factory makes for the class id (null when it knows none).
    void newByClassId(int32_t classId);
    void newByClassId(Cls cls);
    // Pops a reference and pushes 1 when it is an instance of the class, else 0 (null gives 0).
    void instanceOf(int32_t classId);
    void instanceOf(Cls cls);
    // Looks at the top reference; a non-null one that is not an instance prints "check cast" and the
    // stack trace. Nothing is thrown and nothing is popped.
    void checkcast(int32_t classId);
    void checkcast(Cls cls);
    // Pops a reference and throws it.
    void athrow();
    // Prints every slot from the top down: position, value and, for a reference, its class name.
    void dump() const;

  private:
    // The array under an index popped by an element operation, or null after reporting a bad access.
    Array* popElementAccess(int32_t* index);

    uintptr_t* m_base = nullptr;
    uintptr_t* m_valueTop = nullptr;
    uint8_t* m_tagBase = nullptr;
    uint8_t* m_tagTop = nullptr;
    int32_t m_capacity = 0;
};

// An operand stack with room for N slots, ready to use. Its areas are not cleared: stale words in them
// only make the conservative scan keep an object a little longer.
template <int32_t N> class OperandStackN : public OperandStack {
  public:
    OperandStackN() { init(m_values, m_tags, N); }

  private:
    uintptr_t m_values[N];
    uint8_t m_tags[N];
};

// The object factory: a header-initialised object for a class id, or null. Installed by the static
// initialiser; until then newByClassId pushes null.
using ObjectFactoryFunction = Object* (*)(int32_t classId);
void setObjectFactory(ObjectFactoryFunction factory);

// ---- Array helpers that translated code calls directly (array first, then index) ----
// A null array, or an index or count outside the array, is reported; loads then answer 0 and stores
// change nothing.
// Stores the n int arguments as the first n elements; used by static initialisers of constant tables.
void fillIntArray(IntArray* array, int32_t n, ...);
// The same for byte and short arrays, each value truncated to the element width.
void fillByteArray(ByteArray* array, int32_t n, ...);
void fillShortArray(ShortArray* array, int32_t n, ...);
int32_t byteArrayGet(ByteArray* array, int32_t index);
int32_t shortArrayGet(ShortArray* array, int32_t index);
int32_t intArrayGet(IntArray* array, int32_t index);
void byteArraySet(ByteArray* array, int32_t index, int32_t value);
void shortArraySet(ShortArray* array, int32_t index, int32_t value);
void intArraySet(IntArray* array, int32_t index, int32_t value);
void longArraySet(Long64Array* array, int32_t index, uint32_t low, uint32_t high);

template <class T> void OperandStack::popToField(T* field) {
    T value;
    if constexpr (std::is_pointer_v<T>) {
        value = reinterpret_cast<T>(popSlot());
    } else if constexpr (std::is_same_v<T, bool>) {
        value = popInt() != 0;
    } else if constexpr (std::is_same_v<T, float>) {
        value = popFloat();
    } else if constexpr (std::is_same_v<T, double>) {
        value = popDouble();
    } else {
        static_assert(std::is_integral_v<T> && sizeof(T) <= 8, "unsupported field type");
        if constexpr (sizeof(T) == 8)
            value = static_cast<T>(popLong());
        else
            value = static_cast<T>(popInt());
    }
    if (!popRef()) {
        reportNullPointer();
        return;
    }
    *field = value;
}

template <class T> void OperandStack::popBoolToField(T* field) {
    static_assert(std::is_integral_v<T>, "a boolean field is an integer");
    T value = static_cast<T>(popInt() != 0 ? 1 : 0);
    if (!popRef()) {
        reportNullPointer();
        return;
    }
    *field = value;
}

} // namespace kelvra
