#pragma once
// What the collector tests share: a node class that counts its destructor runs, a task with a
// Runnable sub-object, a fixture with an installed object manager, and stack clearing, so that
// stale words of returned frames do not keep garbage alive in a conservative scan.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "runtime/lang/Runnable.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/ObjectManager.h"
#include "runtime/vm/SafeRegion.h"
#include "runtime/vm/VmContext.h"
#include "tests/runtime/support/RuntimeFixture.h"

namespace kelvra::test {

// A collectable node with two references; borrows the Vector class id and registers its own fields.
class GcNode : public Object {
  public:
    explicit GcNode(int32_t value = 0) : Object(Cls::java_util_Vector), value(value) {
        void* const fields[] = {&next, &other};
        registerReferenceFields(this, fields, 2);
    }
    void destroy() override {
        destroyed.fetch_add(1, std::memory_order_relaxed);
        Object::destroy();
    }

    GcNode* next = nullptr;
    Object* other = nullptr;
    int32_t value;

    static inline std::atomic<int64_t> destroyed{0};
};

inline GcNode* newNode(int32_t value) {
    return newObject<GcNode>(value);
}

// A list of count nodes holding first, first + 1, ...; null when the pool runs out.
inline GcNode* newChain(int32_t count, int32_t first = 0) {
    GcNode* head = nullptr;
    for (int32_t i = count - 1; i >= 0; --i) {
        GcNode* node = newNode(first + i);
        if (!node) return nullptr;
        node->next = head;
        head = node;
    }
    return head;
}

// Sum of the values along next, with the length in the high half: a changed or freed node shows.
inline int64_t checksum(const GcNode* node) {
    int64_t sum = 0, length = 0;
    for (; node; node = node->next) {
        sum += node->value;
        ++length;
    }
    return (length << 32) + sum;
}

// An object implementing Runnable: its Runnable sub-object lies inside it, after the header.
class GcTask : public Object, public java_lang_Runnable {
  public:
    GcTask() : Object(Cls::java_util_Random) {}
    void* getInterface(int32_t id) override {
        if (id == classTable().idOf(Cls::java_lang_Runnable)) return static_cast<java_lang_Runnable*>(this);
        return Object::getInterface(id);
    }
    void run() override { runs.fetch_add(1); }
    void destroy() override {
        destroyed.fetch_add(1);
        Object::destroy();
    }
    std::atomic<int32_t> runs{0};
    static inline std::atomic<int64_t> destroyed{0};
};

// Zeroes a stretch of the stack below the caller, where returned frames left their words.
[[gnu::noinline]] __attribute__((no_sanitize("address"))) inline void clearStackBelow() {
    volatile uintptr_t area[8192];
    for (auto& word : area)
        word = 0;
}

// An address kept in a form the conservative scan does not take for a reference.
struct HiddenAddress {
    explicit HiddenAddress(const void* address = nullptr)
        : masked(reinterpret_cast<uintptr_t>(address) ^ kMask) {}
    const void* get() const { return reinterpret_cast<const void*>(masked ^ kMask); }
    static constexpr uintptr_t kMask = 0x5A5A5A5A5A5A5A5A;
    uintptr_t masked;
};

// Joins from a registered thread: blocking outside a safe region would hold up a collection.
inline void joinParked(std::thread& thread) {
    SafeRegion joining;
    thread.join();
}

// Fresh pools, an installed object manager and the test thread registered with the runtime.
class GcFixture : public RuntimeFixture {
  protected:
    // The test body's frame will take the place of this one: zeroing it first keeps words that
    // earlier tests left there (perhaps addresses in pools at the same place) out of the scan.
    [[gnu::noinline]] __attribute__((no_sanitize("address"))) void SetUp() override {
        volatile uintptr_t area[1024];
        for (auto& word : area)
            word = 0;
        clearStackBelow();
        setUpRuntime();
    }
    void setUpRuntime() {
        RuntimeFixture::SetUp();
        GcNode::destroyed = 0;
        GcTask::destroyed = 0;
        manager_ = std::make_unique<ObjectManager>();
        // A class record takes its reference fields from the first object built, which is not safe
        // for several threads at once: build one here, off the pools, before any test thread runs.
        GcNode registersItsFields;
        ASSERT_GE(registerCurrentThread(), 0);
        afterSetUp();
    }
    // For derived fixtures: their own set-up, run from SetUp's zeroed frame.
    virtual void afterSetUp() {}
    void TearDown() override {
        for (int32_t handle : roots_)
            ObjectManager::removeRootProvider(handle);
        roots_.clear();
        unregisterCurrentThread();
        manager_.reset();
        ObjectManager::setTickSource(nullptr);
        RuntimeFixture::TearDown();
    }
    // Replaces the pools (and the manager bound to them).
    void usePools(size_t objectPool, size_t dataPool) {
        manager_.reset();
        createMemoryManagers(objectPool, dataPool);
        manager_ = std::make_unique<ObjectManager>();
    }
    // Makes *slot a root for the rest of the test.
    void addRootSlot(Object* const* slot) {
        roots_.push_back(
            ObjectManager::addRootProvider([slot](RootVisitor& roots) { roots.visitSlot(slot); }));
    }
    // A full collection with this stack cleared below the caller first. The zeroed area fills this
    // frame (kept free of red zones), which lies where the caller's previous callees left their words.
    [[gnu::noinline]] __attribute__((no_sanitize("address"))) void collect(int32_t flags = gcflags::kForced) {
        volatile uintptr_t area[512];
        for (auto& word : area)
            word = 0;
        clearStackBelow();
        manager_->gc(flags);
    }
    bool registered(const HiddenAddress& address) { return manager_->isRegisteredObject(address.get()); }

    ObjectManager& manager() { return *manager_; }

  private:
    std::unique_ptr<ObjectManager> manager_;
    std::vector<int32_t> roots_;
};

} // namespace kelvra::test
