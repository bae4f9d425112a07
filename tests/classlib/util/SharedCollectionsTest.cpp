// Collections shared between threads: every operation holds the object's monitor, so concurrent
// writers lose nothing.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "classlib/lang/Integer.h"
#include "classlib/util/Hashtable.h"
#include "classlib/util/Random.h"
#include "classlib/util/Vector.h"
#include "tests/classlib/util/CollectionsFixture.h"

namespace kelvra {
namespace {

// Two threads work on one shared Vector, Hashtable, Stack or Random, and the end state must match
// 2 * kPerThread separate operations. Each test joins both threads before it checks anything, so
// the checks run on one thread and a failed assertion cannot return while a writer still uses the
// test's locals. A lost update shows as a wrong size, a repeated number or a different seed.
class SharedCollectionsTest : public test::CollectionsFixture {};
// Only the threaded program shares objects between threads: in kelvra_qvga no second thread runs
// class-model code, and its synchronized code takes no lock.
INSTANTIATE_TEST_SUITE_P(Programs, SharedCollectionsTest, ::testing::Values(&vgaVariant()),
                         test::variantName);

constexpr int32_t kPerThread = 2000;

TEST_P(SharedCollectionsTest, TwoWritersLoseNoElement) {
    // Small starting sizes, so both grow (and the table rehashes) many times under contention.
    java_util_Vector* vector = java_util_Vector::create(1, 0);
    java_util_Hashtable* table = java_util_Hashtable::create(1);
    // The two writers get separate ranges, 0 to 1999 and 2000 to 3999, so a repeated or absent
    // number can only come from the collections.
    auto writer = [&](int32_t first) {
        for (int32_t i = first; i < first + kPerThread; ++i) {
            java_lang_Integer* n = java_lang_Integer::create(i);
            vector->addElement(n);
            table->put(n, n);
        }
    };
    std::thread a(writer, 0);
    std::thread b(writer, kPerThread);
    a.join();
    b.join();

    ASSERT_EQ(vector->size(), 2 * kPerThread);
    ASSERT_EQ(table->size(), 2 * kPerThread);
    // 4000 elements without a repeat within 0 to 3999 mean that every number is there.
    std::vector<bool> seen(2 * kPerThread, false);
    for (int32_t i = 0; i < vector->size(); ++i) {
        int32_t n = static_cast<java_lang_Integer*>(vector->elementAt(i))->value;
        ASSERT_FALSE(seen[size_t(n)]) << n;
        seen[size_t(n)] = true;
    }
    for (int32_t n = 0; n < 2 * kPerThread; ++n) {
        // The key is made anew for the lookup, so it must be found by its value and not as the
        // object that was put.
        auto* value = static_cast<java_lang_Integer*>(table->get(java_lang_Integer::create(n)));
        ASSERT_NE(value, nullptr) << n;
        EXPECT_EQ(value->value, n);
    }
    EXPECT_EQ(pendingException(), nullptr);
}

TEST_P(SharedCollectionsTest, TwoPoppersTakeEveryElementOnce) {
    java_util_Stack* stack = java_util_Stack::create();
    for (int32_t i = 0; i < 2 * kPerThread; ++i)
        stack->push(java_lang_Integer::create(i));
    // Each thread fills a vector of its own, so the test needs no lock. The pops add up to exactly
    // the 4000 pushed elements, so none should meet an empty stack.
    std::vector<int32_t> popped[2];
    auto reader = [&](int which) {
        for (int32_t i = 0; i < kPerThread; ++i)
            popped[which].push_back(static_cast<java_lang_Integer*>(stack->pop())->value);
    };
    std::thread a(reader, 0);
    std::thread b(reader, 1);
    a.join();
    b.join();
    EXPECT_EQ(stack->size(), 0);
    std::vector<bool> seen(2 * kPerThread, false);
    for (const std::vector<int32_t>& each : popped)
        for (int32_t n : each) {
            ASSERT_FALSE(seen[size_t(n)]) << n;
            seen[size_t(n)] = true;
        }
}

TEST_P(SharedCollectionsTest, ASharedGeneratorLosesNoStep) {
    java_util_Random* shared = java_util_Random::create(99);
    auto drawer = [&] {
        for (int32_t i = 0; i < kPerThread; ++i)
            shared->nextInt();
    };
    std::thread a(drawer);
    std::thread b(drawer);
    a.join();
    b.join();
    // The end seed depends on the number of steps, not on which thread took them. Had both threads
    // stepped from the same seed, one step would be lost and the seeds would differ.
    java_util_Random* alone = java_util_Random::create(99);
    for (int32_t i = 0; i < 2 * kPerThread; ++i)
        alone->nextInt();
    EXPECT_EQ(shared->seed(), alone->seed());
}

} // namespace
} // namespace kelvra
