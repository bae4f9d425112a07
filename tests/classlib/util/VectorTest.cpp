/*
 * Checks the growth, indexing, searching, copying and locking of java_util_Vector and
 * java_util_Stack, with the suite set up for both program variants. Library calls report failure
 * by returning normally with an exception left pending. The tests therefore run a call, read its
 * result and then use takePending to turn that exception into text and clear it, "none" meaning
 * there was none. Besides the public results, many tests look at the raw element array, because
 * stale pointers in unused slots don't show through size and elementAt. The last test uses real
 * threads to see whether a failed call still holds the object's monitor.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "classlib/lang/Integer.h"
#include "classlib/util/Vector.h"
#include "tests/classlib/util/CollectionsFixture.h"

namespace kelvra {
namespace {

using test::str;
using test::takePending;
using test::text;

class VectorTest : public test::CollectionsFixture {
  protected:
    // A Vector of capacity 10 holding the Integers 0 to n-1.
    static java_util_Vector* numbers(int32_t n) {
        // The default capacity is 10 with increment 0, so the stated capacity holds for n up to
        // 10. An eleventh element would double the array to 20.
        java_util_Vector* v = java_util_Vector::create();
        for (int32_t i = 0; i < n; ++i)
            v->addElement(java_lang_Integer::create(i));
        return v;
    }
    // Every slot of the element array, the unused ones included.
    static std::vector<Object*> slots(java_util_Vector* v) {
        // The result is a copy of the pointers, so a snapshot taken before a call can still be
        // compared afterwards, even if the Vector has replaced its array. The range runs to
        // capacity(), not size(), to take in the slots behind the last element.
        return std::vector<Object*>(v->elementData->data(), v->elementData->data() + v->capacity());
    }
    // The cast is unchecked and its result is dereferenced, so use this only on Vectors whose
    // elements are non-null Integers.
    static std::vector<int32_t> values(java_util_Vector* v) {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < v->size(); ++i)
            out.push_back(static_cast<java_lang_Integer*>(v->elementAt(i))->value);
        return out;
    }
};
// Bodies written with TEST_P run once their suite is instantiated with parameters, which this line
// provides for the whole file.
KELVRA_BOTH_VARIANTS(VectorTest);

// Runs body on a thread of its own and answers whether it finished. A thread that blocks on a monitor
// nobody will leave is left behind, so the test fails instead of hanging.
bool finishesOnOwnThread(std::function<void()> body) {
    // The promise is shared with the thread because a blocked thread can outlive this function. If
    // it wakes after the timeout, set_value still has a live promise to act on.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread thread([body, done] {
        body();
        done->set_value();
    });
    // The ten seconds are an upper bound for the failing case. A body that finishes ends the wait
    // at once.
    if (finished.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Destroying a joinable std::thread terminates the process, so the stuck thread has to be
        // detached. Whatever body captured must then stay valid after the return, which is why
        // callers should capture by value.
        thread.detach();
        return false;
    }
    thread.join();
    return true;
}

TEST_P(VectorTest, ObjectsCarryTheirClassesAndRegisterTheElementArray) {
    java_util_Vector* v = java_util_Vector::create();
    java_util_Stack* s = java_util_Stack::create();
    ClassTable& classes = classTable();
    EXPECT_EQ(v->classId(), classes.idOf(Cls::java_util_Vector));
    EXPECT_EQ(s->classId(), classes.idOf(Cls::java_util_Stack));
    EXPECT_EQ(instanceOf(s, Cls::java_util_Vector), 1);
    EXPECT_EQ(instanceOf(v, Cls::java_util_Stack), 0);
    // The Stack is cast to its base so that both objects go through the same checks: it has no
    // reference field of its own and inherits the default capacity.
    for (java_util_Vector* each : {v, static_cast<java_util_Vector*>(s)}) {
        const Class* record = classes.classOf(each);
        // An assertion rather than an expectation, since refOffsets[0] is read next.
        ASSERT_EQ(record->refCount, 1);
        // The registered offset has to be the place where the C++ compiler really put elementData.
        // It is measured on a live object because it depends on the size of the object's header
        // and base.
        EXPECT_EQ(record->refOffsets[0],
                  int32_t(reinterpret_cast<char*>(&each->elementData) - reinterpret_cast<char*>(each)));
        EXPECT_EQ(each->capacity(), 10);
        EXPECT_EQ(each->capacityIncrement, 0);
    }
}

TEST_P(VectorTest, GrowsByItsIncrementOrByDoubling) {
    struct Case {
        int32_t capacity, increment;
        std::vector<int32_t> capacities; // after each addElement
    };
    // In the row {5, 3} five elements fit, the sixth grows the array to 5 + 3 = 8 and the ninth to
    // 11. In the row {0, 0} doubling 0 would stay at 0, so the first element takes the minimum of
    // 1, and after that it goes 2, 4, 8.
    const Case cases[] = {
        {0, 0, {1, 2, 4, 4, 8}},
        {5, 3, {5, 5, 5, 5, 5, 8, 8, 8, 11}},
        {1, -4, {1, 2, 4}}, // a negative increment doubles too
        {2, 1, {2, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.capacity << " by " << c.increment);
        java_util_Vector* v = java_util_Vector::create(c.capacity, c.increment);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->capacity(), c.capacity);
        EXPECT_EQ(v->capacityIncrement, c.increment);
        std::vector<int32_t> seen;
        for (size_t i = 0; i < c.capacities.size(); ++i) {
            v->addElement(java_lang_Integer::create(int32_t(i)));
            seen.push_back(v->capacity());
        }
        EXPECT_EQ(seen, c.capacities);
        std::vector<int32_t> expected;
        for (size_t i = 0; i < c.capacities.size(); ++i)
            expected.push_back(int32_t(i));
        EXPECT_EQ(values(v), expected);
        // Growing must leave the new, unused slots null as well.
        for (int32_t i = v->size(); i < v->capacity(); ++i)
            EXPECT_EQ(slots(v)[size_t(i)], nullptr);
    }

    // ensureCapacity and setSize grow by the same rule, but never below what they ask for.
    java_util_Vector* v = java_util_Vector::create(4, 0);
    // Doubling 4 gives 8, which covers the 5 asked for. For 30, doubling 8 gives just 16, so the
    // request itself becomes the capacity. The smaller request for 2 then leaves the array alone.
    v->ensureCapacity(5);
    EXPECT_EQ(v->capacity(), 8);
    v->ensureCapacity(30);
    EXPECT_EQ(v->capacity(), 30);
    v->ensureCapacity(2);
    EXPECT_EQ(v->capacity(), 30);
    java_util_Vector* ten = numbers(0);
    ten->setSize(20);
    EXPECT_EQ(ten->capacity(), 20);
    EXPECT_EQ(ten->size(), 20);
}

TEST_P(VectorTest, ConstructorsCheckAndCopy) {
    // A constructor that fails gives null from create, with the exception pending. The second form
    // checks the capacity too, whatever the increment.
    EXPECT_EQ(java_util_Vector::create(-1), nullptr);
    EXPECT_EQ(takePending(), "java_lang_IllegalArgumentException: Illegal capacity");
    EXPECT_EQ(java_util_Vector::create(-5, 3), nullptr);
    EXPECT_EQ(takePending(), "java_lang_IllegalArgumentException: Illegal capacity");

    java_util_Vector* source = numbers(3);
    java_util_Vector* copy = java_util_Vector::create(source);
    ASSERT_NE(copy, nullptr);
    // The copy is sized by the 3 elements of the source, not by its capacity of 10.
    EXPECT_EQ(copy->capacity(), 3);
    EXPECT_EQ(copy->capacityIncrement, 0);
    EXPECT_EQ(values(copy), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(copy->elementAt(1), source->elementAt(1)); // the same objects
    // The elements are shared but the arrays are not, so adding to or removing from one Vector
    // leaves the other as it was.
    EXPECT_NE(copy->elementData, source->elementData);
    EXPECT_EQ(takePending(), "none");
}

// Every bad index is refused with an exception that names it, and the Vector stays as it was. Negative
// indexes of setElementAt, insertElementAt, indexOf and setSize, and an array too short for copyInto,
// are refused the same way, so nothing is read or written outside an element array.
TEST_P(VectorTest, BadIndexesThrowAndChangeNothing) {
    struct Case {
        const char* name;
        std::function<void(java_util_Vector*)> call;
        std::string exception;
    };
    const std::string aioobe = "java_lang_ArrayIndexOutOfBoundsException: Array index out of range: ";
    Object* x = java_lang_Integer::create(99);
    // The Vector under test holds 3 elements in 10 slots, so index 3 lies inside the array and
    // must be refused by the count, not by the array's length. Inserting at 3 is a legal append,
    // which makes 4 the first bad index there. copyInto names 2, the first index its two-element
    // target lacks. lastIndexOf differs from the rest: it raises the plain
    // IndexOutOfBoundsException with just the number as its message.
    const Case cases[] = {
        {"elementAt(count)", [](java_util_Vector* v) { EXPECT_EQ(v->elementAt(3), nullptr); }, aioobe + "3"},
        {"elementAt(-1)", [](java_util_Vector* v) { v->elementAt(-1); }, aioobe + "-1"},
        {"get(7)", [](java_util_Vector* v) { v->get(7); }, aioobe + "7"},
        {"setElementAt(count)", [x](java_util_Vector* v) { v->setElementAt(x, 3); }, aioobe + "3"},
        {"setElementAt(-1)", [x](java_util_Vector* v) { v->setElementAt(x, -1); }, aioobe + "-1"},
        {"set(-2)", [x](java_util_Vector* v) { v->set(-2, x); }, aioobe + "-2"},
        {"insertElementAt(count+1)", [x](java_util_Vector* v) { v->insertElementAt(x, 4); }, aioobe + "4"},
        {"insertElementAt(-1)", [x](java_util_Vector* v) { v->insertElementAt(x, -1); }, aioobe + "-1"},
        {"removeElementAt(count)", [](java_util_Vector* v) { v->removeElementAt(3); }, aioobe + "3"},
        {"removeElementAt(-1)", [](java_util_Vector* v) { v->removeElementAt(-1); }, aioobe + "-1"},
        {"indexOf from -1", [x](java_util_Vector* v) { EXPECT_EQ(v->indexOf(x, -1), -1); }, aioobe + "-1"},
        {"setSize(-1)", [](java_util_Vector* v) { v->setSize(-1); }, aioobe + "-1"},
        {"copyInto a short array", [](java_util_Vector* v) { v->copyInto(newObjectArray(nullptr, 2)); },
         aioobe + "2"},
        {"lastIndexOf from count", [x](java_util_Vector* v) { EXPECT_EQ(v->lastIndexOf(x, 3), -1); },
         "java_lang_IndexOutOfBoundsException: 3"},
        {"lastIndexOf from 12", [x](java_util_Vector* v) { v->lastIndexOf(x, 12); },
         "java_lang_IndexOutOfBoundsException: 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        java_util_Vector* v = numbers(3);
        // Taken after the Vector is filled and before the call, to be compared pointer by pointer,
        // unused slots included.
        std::vector<Object*> before = slots(v);
        c.call(v);
        // Taking the exception also clears it, so the next case starts with none pending.
        EXPECT_EQ(takePending(), c.exception);
        EXPECT_EQ(v->size(), 3);
        EXPECT_EQ(slots(v), before);
    }
}

TEST_P(VectorTest, ElementOperationsMoveSlotsAndClearWhatTheyVacate) {
    java_util_Vector* v = numbers(3);
    v->insertElementAt(java_lang_Integer::create(9), 3); // at count: appends
    // From 0 1 2 9, inserting 7 at 0 gives 7 0 1 2 9, and inserting 8 at 2 then gives 7 0 8 1 2 9.
    v->insertElementAt(java_lang_Integer::create(7), 0);
    v->insertElementAt(java_lang_Integer::create(8), 2);
    EXPECT_EQ(values(v), (std::vector<int32_t>{7, 0, 8, 1, 2, 9}));

    v->removeElementAt(5); // the last: its slot is cleared, the capacity stays
    EXPECT_EQ(slots(v)[5], nullptr);
    // The four elements behind the first move down by one, which leaves slot 4 as the vacated one
    // that must read null.
    v->removeElementAt(0);
    EXPECT_EQ(values(v), (std::vector<int32_t>{0, 8, 1, 2}));
    EXPECT_EQ(slots(v)[4], nullptr);
    EXPECT_EQ(v->capacity(), 10);

    v->setElementAt(java_lang_Integer::create(5), 1);
    EXPECT_EQ(static_cast<java_lang_Integer*>(v->firstElement())->value, 0);
    EXPECT_EQ(static_cast<java_lang_Integer*>(v->lastElement())->value, 2);
    // The argument is a new Integer, a different object from the stored 5. Once that one is gone
    // the second removal answers 0 and raises nothing.
    EXPECT_EQ(v->removeElement(java_lang_Integer::create(5)), 1); // by equals, not identity
    EXPECT_EQ(v->remove(java_lang_Integer::create(5)), 0);
    EXPECT_EQ(values(v), (std::vector<int32_t>{0, 1, 2}));

    // One slot longer than the Vector, to show that copyInto fills the first three and leaves the
    // rest alone.
    ObjectArray* copy = newObjectArray(nullptr, 4);
    v->copyInto(copy);
    EXPECT_EQ((*copy)[2], v->elementAt(2));
    EXPECT_EQ((*copy)[3], nullptr);

    v->trimToSize();
    EXPECT_EQ(v->capacity(), 3);
    EXPECT_EQ(values(v), (std::vector<int32_t>{0, 1, 2}));

    // Emptying keeps the trimmed array of 3 but nulls its slots, so the Vector no longer refers to
    // the removed objects.
    v->removeAllElements();
    EXPECT_EQ(v->isEmpty(), 1);
    EXPECT_EQ(v->capacity(), 3);
    EXPECT_EQ(slots(v), (std::vector<Object*>(3, nullptr)));
    // An empty Vector has no first or last element, and says so without an exception.
    EXPECT_EQ(v->firstElement(), nullptr);
    EXPECT_EQ(v->lastElement(), nullptr);

    java_util_Vector* five = numbers(5);
    // Shrinking has to null slots 2 to 4 straight away. Otherwise growing back to 4 would bring
    // the old 2 and 3 into view again.
    five->setSize(2);
    EXPECT_EQ(five->size(), 2);
    EXPECT_EQ(slots(five)[2], nullptr);
    EXPECT_EQ(slots(five)[4], nullptr);
    five->setSize(4); // within the capacity: the new slots read null
    EXPECT_EQ(five->elementAt(3), nullptr);
    EXPECT_EQ(takePending(), "none");
}

TEST_P(VectorTest, SearchesMatchNullByIdentityAndOthersByTheirEquals) {
    java_util_Vector* v = java_util_Vector::create();
    v->addElement(str("alpha"));
    v->addElement(nullptr);
    v->addElement(str("beta"));
    v->addElement(str("alpha"));
    EXPECT_EQ(v->indexOf(nullptr), 1);
    EXPECT_EQ(v->indexOf(str("alpha")), 0);
    // The start index is included in the search: from 1 the match at 0 is passed over and the one
    // at 3 is found.
    EXPECT_EQ(v->indexOf(str("alpha"), 1), 3);
    EXPECT_EQ(v->indexOf(str("alpha"), 4), -1); // a start at the count finds nothing
    EXPECT_EQ(v->indexOf(str("gamma")), -1);
    EXPECT_EQ(v->lastIndexOf(str("alpha")), 3);
    // Going back from 2 the search passes "beta" and then the null at 1 before it reaches 0, so a
    // null element must not break the comparison.
    EXPECT_EQ(v->lastIndexOf(str("alpha"), 2), 0);
    EXPECT_EQ(v->lastIndexOf(nullptr, 0), -1);
    // A start of -1 is legal when searching backwards and finds nothing, whereas indexOf refuses
    // it with an exception. An empty Vector, whose last index is -1, likewise answers without one.
    EXPECT_EQ(v->lastIndexOf(str("alpha"), -1), -1);
    EXPECT_EQ(v->contains(str("beta")), 1);
    EXPECT_EQ(v->contains(str("gamma")), 0);
    EXPECT_EQ(java_util_Vector::create()->lastIndexOf(nullptr), -1);
    EXPECT_EQ(takePending(), "none");
}

TEST_P(VectorTest, StackIsLastInFirstOut) {
    java_util_Stack* s = java_util_Stack::create();
    String* a = str("a");
    String* b = str("b");
    EXPECT_EQ(s->empty(), 1);
    EXPECT_EQ(s->push(a), a);
    EXPECT_EQ(s->push(b), b);
    // Positions count from 1 at the top: of two items, b at index 1 is 2 - 1 = 1 and a at index 0
    // is 2 - 0 = 2.
    EXPECT_EQ(s->search(b), 1);
    EXPECT_EQ(s->search(str("a")), 2);
    EXPECT_EQ(s->search(str("c")), -1);
    EXPECT_EQ(s->peek(), b);
    EXPECT_EQ(s->pop(), b);
    EXPECT_EQ(s->pop(), a);
    EXPECT_EQ(s->empty(), 1);
    EXPECT_EQ(s->search(a), -1);
    EXPECT_EQ(takePending(), "none");

    // On an empty Stack null comes with an exception, which tells it apart from a null that was
    // pushed. The exception has no message, so its text ends after the colon.
    EXPECT_EQ(s->peek(), nullptr);
    EXPECT_EQ(takePending(), "java_util_EmptyStackException: ");
    EXPECT_EQ(s->pop(), nullptr);
    EXPECT_EQ(takePending(), "java_util_EmptyStackException: ");
    EXPECT_EQ(s->size(), 0);
}

// A thread that leaves an exception pending out of a synchronized operation, nested ones included,
// has left the monitor: another thread gets in at once.
TEST_P(VectorTest, AThrowingThreadLeavesTheMonitor) {
    struct Case {
        const char* name;
        std::function<void(java_util_Stack*)> fail;
    };
    // The Stack is still empty in each case, so size() is itself a bad index. pop goes through
    // peek and enters the monitor twice, so both entries have to be undone.
    const Case cases[] = {
        {"elementAt", [](java_util_Stack* s) { s->elementAt(s->size()); }},
        {"removeElementAt", [](java_util_Stack* s) { s->removeElementAt(-1); }},
        {"lastIndexOf", [](java_util_Stack* s) { s->lastIndexOf(nullptr, 5); }},
        {"pop through peek", [](java_util_Stack* s) { s->pop(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        java_util_Stack* s = java_util_Stack::create();
        // The failing thread stays alive until the other has tried, so the other cannot pass for it
        // by inheriting its thread id.
        std::promise<bool> failed;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        // c and failed are captured by reference, which works because this thread is joined before
        // the loop body ends. Nothing between here and the join may return early.
        std::thread failing([&c, s, &failed, released] {
            c.fail(s);
            failed.set_value(pendingException() != nullptr); // the exception stays pending
            released.wait();
        });
        // get() waits until the operation has returned, so the second thread doesn't start while
        // the monitor is rightly held.
        EXPECT_TRUE(failed.get_future().get());
        Object* item = java_lang_Integer::create(1);
        EXPECT_TRUE(finishesOnOwnThread([s, item] { s->addElement(item); }));
        // This has to come before join, since the failing thread waits for it and would otherwise
        // never end.
        release.set_value();
        failing.join();
        EXPECT_EQ(s->size(), 1);
    }
}

} // namespace
} // namespace kelvra
