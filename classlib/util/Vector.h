#pragma once
// java.util.Vector, the growable object array, and java.util.Stack on top of it.
//
// Mutators and element reads hold the Vector's own monitor, so one Vector may be shared between
// threads; they call each other freely because the monitor is re-entrant. size, isEmpty, capacity
// and Stack.empty read without the lock. Errors leave an exception pending (the Vector unchanged)
// and the operation answers 0 or null; the caller checks with exceptionPending.
//
// Slots from elementCount up to the capacity hold null after every removal.
#include <cstdint>

#include "runtime/vm/Array.h"
#include "runtime/vm/Object.h"

namespace kelvra {

class java_util_Vector : public Object {
  public:
    static constexpr int32_t kDefaultCapacity = 10;

    // The header constructor: no element array yet; registers elementData with the collector.
    explicit java_util_Vector(Cls cls = Cls::java_util_Vector);

    // ---- Creators: allocation and constructor body; null when the body threw or no memory ----
    static java_util_Vector* create(); // capacity 10, doubling
    static java_util_Vector* create(int32_t initialCapacity);
    static java_util_Vector* create(int32_t initialCapacity, int32_t capacityIncrement);
    // A copy holding the other's elements in index order, capacity exactly the other's size.
    static java_util_Vector* create(java_util_Vector* other);

    // ---- Constructor bodies ----
    // A negative capacity throws IllegalArgumentException (pool text 145) and creates no array; an
    // increment of 0 or less means doubling.
    void init(int32_t initialCapacity, int32_t capacityIncrement);
    void init(java_util_Vector* other);

    // ---- The table entries after the six of Object, in this order ----
    virtual int32_t size();
    virtual int32_t isEmpty();
    virtual int32_t contains(Object* element);
    virtual void removeAllElements();

    // ---- Synchronized ----
    void addElement(Object* element);
    // index 0..elementCount; elementCount appends.
    void insertElementAt(Object* element, int32_t index);
    void removeElementAt(int32_t index);
    void setElementAt(Object* element, int32_t index);
    Object* elementAt(int32_t index);
    // Removes the first element equal to the argument; answers whether there was one.
    int32_t removeElement(Object* element);
    // The first index from start whose element matches (null finds a null slot, otherwise the
    // argument's equals decides); -1 when none.
    int32_t indexOf(Object* element, int32_t start);
    // The same searching down from start; a start at or past elementCount throws
    // IndexOutOfBoundsException with the start in decimal as its message.
    int32_t lastIndexOf(Object* element, int32_t start);
    // Slot 0 and the last slot; null on an empty Vector.
    Object* firstElement();
    Object* lastElement();
    // Copies the elements into the same positions of the array.
    void copyInto(ObjectArray* array);
    void ensureCapacity(int32_t minimum);
    void setSize(int32_t n);
    void trimToSize();
    // Entry points with the collection-style names.
    void add(Object* element);
    void set(int32_t index, Object* element);
    Object* get(int32_t index);
    int32_t remove(Object* element);

    // ---- Without a lock of their own ----
    int32_t capacity();
    int32_t indexOf(Object* element);
    int32_t lastIndexOf(Object* element);

    ObjectArray* elementData = nullptr;
    int32_t elementCount = 0;
    int32_t capacityIncrement = 0;

  private:
    // Grows the array to at least minimum slots (called with the monitor held); false when no memory.
    bool ensureCapacityHelper(int32_t minimum);
    // Whether an index lies in 0..elementCount-1; throws ArrayIndexOutOfBoundsException otherwise.
    bool checkIndex(int32_t index);
    Object** slots() const { return elementData->data(); }
};

class java_util_Stack : public java_util_Vector {
  public:
    // The header constructor.
    java_util_Stack() : java_util_Vector(Cls::java_util_Stack) {}
    // A new empty Stack of capacity 10; null when no memory.
    static java_util_Stack* create();

    // addElement, then the item.
    Object* push(Object* item);
    // The top element; an empty Stack throws EmptyStackException.
    Object* pop();
    Object* peek();
    // The distance of the topmost equal element from the top (the top is 1), or -1.
    int32_t search(Object* element);
    int32_t empty();
};

} // namespace kelvra
