/*
 * Keeps object references in one array, with elementCount marking how many slots are in use, and
 * swaps in a larger copy when an addition finds the array full. Additions secure capacity before
 * they write, and removals null the slots they free. The collection-style names and the stack
 * operations are thin layers over the same methods and re-enter a monitor they may already hold.
 * Code goes on running after a throw, so a method that builds on another tests exceptionPending
 * before it uses the answer.
 */
#include "classlib/util/Vector.h"

#include <limits>

#include "runtime/StringPool.h"
#include "runtime/lang/String.h"
#include "runtime/lang/System.h"
#include "runtime/lang/Throwable.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/Monitors.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

// athrow returns here with the exception pending, so each caller must leave by its own return
// before it touches a slot.
void throwIndex(int32_t index) {
    athrow(newArrayIndexOutOfBoundsException(index));
}

// A new array of length slots, or null when either the object or its element block is missing.
ObjectArray* newSlots(int32_t length) {
    // A zero-length array may come without an element block, so a missing block counts as failure
    // only above length 0.
    ObjectArray* array = newObjectArray(nullptr, length);
    if (array && length > 0 && !array->m_data) return nullptr;
    return array;
}

// The matching rule of the searches: null finds a null slot, anything else asks its own equals.
bool matches(Object* wanted, Object* element) {
    // equals runs on the wanted object, so an empty slot reaches it as a null argument. It runs
    // while the search holds the Vector's monitor.
    return wanted ? wanted->equals(element) != 0 : element == nullptr;
}

} // namespace

java_util_Vector::java_util_Vector(Cls cls) : Object(cls) {
    // The field's address is registered, not its value, so arrays swapped in later by growing or
    // trimming need no registration of their own.
    void* const fields[] = {&elementData};
    registerReferenceFields(this, fields, 1);
}

java_util_Vector* java_util_Vector::create() {
    return create(kDefaultCapacity, 0);
}

java_util_Vector* java_util_Vector::create(int32_t initialCapacity) {
    return create(initialCapacity, 0);
}

java_util_Vector* java_util_Vector::create(int32_t initialCapacity, int32_t capacityIncrement) {
    java_util_Vector* vector = newObject<java_util_Vector>();
    if (!vector) return nullptr;
    vector->init(initialCapacity, capacityIncrement);
    // A capacity of -1, for example, leaves init's exception pending; the Vector without an array
    // is then dropped.
    if (exceptionPending(0)) return nullptr;
    return vector;
}

java_util_Vector* java_util_Vector::create(java_util_Vector* other) {
    java_util_Vector* vector = newObject<java_util_Vector>();
    if (!vector) return nullptr;
    vector->init(other);
    if (exceptionPending(0)) return nullptr;
    return vector;
}

void java_util_Vector::init(int32_t initialCapacity, int32_t capacityIncrement) {
    if (initialCapacity < 0) {
        throwNew(Cls::java_lang_IllegalArgumentException, StringLiteralPool(pool::kIllegalCapacity));
        return;
    }
    // If this yields null, capacity answers 0 and the first addition tries to allocate again.
    elementData = newSlots(initialCapacity);
    elementCount = 0;
    this->capacityIncrement = capacityIncrement;
}

void java_util_Vector::init(java_util_Vector* other) {
    if (!other) {
        reportNullPointer();
        init(0, 0);
        return;
    }
    // The size is read once and each element is fetched under its own lock, so the copy is no
    // atomic snapshot: elements appended to the other Vector beyond n are left out.
    int32_t n = other->size();
    init(n, 0);
    if (exceptionPending(0)) return;
    for (int32_t i = 0; i < n; ++i) {
        Object* element = other->elementAt(i);
        // The other Vector may have shrunk meanwhile: its index exception stays pending.
        if (exceptionPending(0)) return;
        addElement(element);
    }
}

int32_t java_util_Vector::size() {
    return elementCount;
}

int32_t java_util_Vector::isEmpty() {
    return elementCount == 0 ? 1 : 0;
}

int32_t java_util_Vector::contains(Object* element) {
    int32_t index = indexOf(element, 0);
    if (exceptionPending(0)) return 0;
    return index >= 0 ? 1 : 0;
}

int32_t java_util_Vector::capacity() {
    return elementData ? elementData->m_length : 0;
}

int32_t java_util_Vector::indexOf(Object* element) {
    return indexOf(element, 0);
}

int32_t java_util_Vector::lastIndexOf(Object* element) {
    // On an empty Vector the start is -1, which passes the bound check and skips the loop, so the
    // answer is -1 without an exception.
    return lastIndexOf(element, elementCount - 1);
}

// New capacity: the old one plus the increment, or twice the old one, but never below minimum.
bool java_util_Vector::ensureCapacityHelper(int32_t minimum) {
    int64_t old = capacity();
    // Worked out in 64 bits so that doubling cannot overflow before the clamp. From 10 slots, a
    // minimum of 11 gives 20 when doubling and 13 with an increment of 3; from 0 slots doubling
    // stays at 0 and the minimum decides.
    int64_t grown = capacityIncrement > 0 ? old + capacityIncrement : old * 2;
    if (grown < minimum) grown = minimum;
    if (grown > std::numeric_limits<int32_t>::max()) grown = std::numeric_limits<int32_t>::max();
    ObjectArray* grownData = newSlots(static_cast<int32_t>(grown));
    if (!grownData) return false;
    // elementData is replaced only after the copy, so a failed allocation leaves the old array in
    // use.
    if (elementData) java_lang_System::arraycopy(elementData, 0, grownData, 0, elementCount);
    elementData = grownData;
    return true;
}

bool java_util_Vector::checkIndex(int32_t index) {
    if (index >= 0 && index < elementCount) return true;
    throwIndex(index);
    return false;
}

void java_util_Vector::addElement(Object* element) {
    Synchronized lock(this);
    // Growth replaces elementData, so slots() may be taken only after this step.
    if (elementCount + 1 > capacity() && !ensureCapacityHelper(elementCount + 1)) return;
    slots()[elementCount] = element;
    ++elementCount;
}

void java_util_Vector::insertElementAt(Object* element, int32_t index) {
    Synchronized lock(this);
    // A negative index would move slots below the element block: it is refused like one past the end.
    if (index < 0 || index > elementCount) {
        throwIndex(index);
        return;
    }
    if (elementCount + 1 > capacity() && !ensureCapacityHelper(elementCount + 1)) return;
    // Shifts the tail up by one; arraycopy copes with the overlap. With 5 elements and index 2,
    // slots 2..4 move to 3..5; with index 5 nothing moves.
    java_lang_System::arraycopy(elementData, index, elementData, index + 1, elementCount - index);
    slots()[index] = element;
    ++elementCount;
}

void java_util_Vector::removeElementAt(int32_t index) {
    Synchronized lock(this);
    if (!checkIndex(index)) return;
    // With 5 elements and index 1, following is 3: slots 2..4 move to 1..3, and slot 4 is left as
    // a duplicate.
    int32_t following = elementCount - index - 1;
    if (following > 0) java_lang_System::arraycopy(elementData, index + 1, elementData, index, following);
    --elementCount;
    // A stale reference here would keep the object reachable, and setSize counts on spare slots
    // being null when it grows within the capacity.
    slots()[elementCount] = nullptr;
}

void java_util_Vector::setElementAt(Object* element, int32_t index) {
    Synchronized lock(this);
    if (!checkIndex(index)) return;
    slots()[index] = element;
}

Object* java_util_Vector::elementAt(int32_t index) {
    Synchronized lock(this);
    if (!checkIndex(index)) return nullptr;
    return slots()[index];
}

int32_t java_util_Vector::removeElement(Object* element) {
    // One lock spans search and removal, so the index found still names the same element when it
    // is removed.
    Synchronized lock(this);
    int32_t index = indexOf(element, 0);
    if (exceptionPending(0) || index < 0) return 0;
    removeElementAt(index);
    if (exceptionPending(0)) return 0;
    return 1;
}

void java_util_Vector::removeAllElements() {
    Synchronized lock(this);
    for (int32_t i = 0; i < elementCount; ++i)
        slots()[i] = nullptr;
    elementCount = 0;
}

int32_t java_util_Vector::indexOf(Object* element, int32_t start) {
    Synchronized lock(this);
    // A start of 0 on an empty Vector ends here with -1; only a negative start is an error.
    if (start >= elementCount) return -1;
    if (start < 0) {
        throwIndex(start);
        return -1;
    }
    for (int32_t i = start; i < elementCount; ++i)
        if (matches(element, slots()[i])) return i;
    return -1;
}

int32_t java_util_Vector::lastIndexOf(Object* element, int32_t start) {
    Synchronized lock(this);
    // Stricter than indexOf, which answers -1 for a start past the end. A negative start is no
    // error here and finds nothing.
    if (start >= elementCount) {
        throwNew(Cls::java_lang_IndexOutOfBoundsException, String::valueOf(start));
        return -1;
    }
    for (int32_t i = start; i >= 0; --i)
        if (matches(element, slots()[i])) return i;
    return -1;
}

Object* java_util_Vector::firstElement() {
    Synchronized lock(this);
    return elementCount > 0 ? slots()[0] : nullptr;
}

Object* java_util_Vector::lastElement() {
    Synchronized lock(this);
    return elementCount > 0 ? slots()[elementCount - 1] : nullptr;
}

void java_util_Vector::copyInto(ObjectArray* array) {
    Synchronized lock(this);
    if (!array) {
        reportNullPointer();
        return;
    }
    // The copy runs from the last slot down, so a short array fails at the first slot it would write,
    // before anything is copied.
    if (array->m_length < elementCount) {
        throwIndex(elementCount - 1);
        return;
    }
    // Slots of the array beyond elementCount keep what they held.
    for (int32_t i = elementCount - 1; i >= 0; --i)
        (*array)[i] = slots()[i];
}

void java_util_Vector::ensureCapacity(int32_t minimum) {
    Synchronized lock(this);
    // The helper grows whenever it is called, hence the test. From capacity 10 with doubling, a
    // minimum of 15 gives 20 slots and 25 gives 25.
    if (minimum > capacity()) ensureCapacityHelper(minimum);
}

void java_util_Vector::setSize(int32_t n) {
    Synchronized lock(this);
    // A negative size would clear slots below the element block.
    if (n < 0) {
        throwIndex(n);
        return;
    }
    // Growing within the capacity takes the other branch, where the loop does nothing and the new
    // elements are the nulls already in the spare slots. Shrinking from 5 to 3 nulls slots 3 and
    // 4.
    if (n > elementCount && n > capacity()) {
        if (!ensureCapacityHelper(n)) return;
    } else {
        for (int32_t i = n; i < elementCount; ++i)
            slots()[i] = nullptr;
    }
    elementCount = n;
}

void java_util_Vector::trimToSize() {
    Synchronized lock(this);
    if (elementCount >= capacity()) return;
    ObjectArray* trimmed = newSlots(elementCount);
    // Without memory the larger array simply stays in use.
    if (!trimmed) return;
    java_lang_System::arraycopy(elementData, 0, trimmed, 0, elementCount);
    elementData = trimmed;
}

void java_util_Vector::add(Object* element) {
    Synchronized lock(this);
    addElement(element);
}

void java_util_Vector::set(int32_t index, Object* element) {
    Synchronized lock(this);
    setElementAt(element, index);
}

Object* java_util_Vector::get(int32_t index) {
    Synchronized lock(this);
    return elementAt(index);
}

int32_t java_util_Vector::remove(Object* element) {
    Synchronized lock(this);
    return removeElement(element);
}

// ---- Stack ----

java_util_Stack* java_util_Stack::create() {
    java_util_Stack* stack = newObject<java_util_Stack>();
    if (!stack) return nullptr;
    stack->init(kDefaultCapacity, 0);
    if (exceptionPending(0)) return nullptr;
    return stack;
}

Object* java_util_Stack::push(Object* item) {
    addElement(item);
    return item;
}

Object* java_util_Stack::pop() {
    Synchronized lock(this);
    int32_t n = size();
    Object* top = peek();
    // On an empty Stack peek has thrown, and n - 1 would be -1. The lock held since size was read
    // keeps n valid for the removal.
    if (exceptionPending(0)) return nullptr;
    removeElementAt(n - 1);
    if (exceptionPending(0)) return nullptr;
    return top;
}

Object* java_util_Stack::peek() {
    Synchronized lock(this);
    int32_t n = size();
    if (n == 0) {
        throwNew(Cls::java_util_EmptyStackException);
        return nullptr;
    }
    return elementAt(n - 1);
}

int32_t java_util_Stack::search(Object* element) {
    Synchronized lock(this);
    int32_t index = lastIndexOf(element, elementCount - 1);
    if (exceptionPending(0)) return 0;
    // With 5 elements, a match at index 4 gives 1 and one at index 2 gives 3.
    return index >= 0 ? size() - index : -1;
}

int32_t java_util_Stack::empty() {
    return size() == 0 ? 1 : 0;
}

} // namespace kelvra
