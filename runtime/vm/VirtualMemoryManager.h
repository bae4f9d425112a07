#pragma once
// A pool of blocks carved out of one large allocation of the process heap. The object pool hands out
// the memory of collectable objects; the relocatable data pool holds element blocks and character
// buffers, and each of its blocks records the one pointer that refers to it so the pool can compact
// itself by moving blocks and rewriting those pointers.
//
// Blocks tile the pool from its base to its end. Word 0 of a block is its size in bytes, header
// included: positive for a free block, negated for a used one. The free blocks are found through
// bitmaps and indexes beside the pool, so their other words are left as they were. A used block of
// the relocatable pool holds its owner (the address of the pointer that refers to its payload) in
// word 1; the object pool's payload starts right after the size word.
//
// A freed small block is first kept whole, in a list of its exact size, and handed to the next
// request of that size; kept blocks merge back into the free blocks a few at a time past a bound, and
// all at once when a request finds no free block, before compaction, and before anything walks or
// counts the blocks. Each thread keeps its blocks in a slot of its own with a lock of its own: a
// request or free that a kept block serves does not take the pool's lock.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kelvra {

namespace pool {
class KeptBlocks;
struct KeptSlot;
class SizeIndex;
class StartMap;

// Every block size is a multiple of this, and payloads are aligned to it.
constexpr size_t kUnit = 8;
constexpr size_t kWordSize = sizeof(uint64_t);
// The object pool's header is the size word alone.
constexpr size_t kObjectHeaderSize = kWordSize;
// The relocatable pool's header adds the owner pointer.
constexpr size_t kRelocatableHeaderSize = 2 * kWordSize;
// A free block must hold its own size, previous and next words.
constexpr size_t kMinBlockSize = 3 * kWordSize;
// A leftover of at most header size + this many bytes is handed out with the block rather than
// split off: it keeps the free list short.
constexpr size_t kUnsplitSlack = 32;
// Collector flags used when a pool is full: forced, and the newest object is kept.
constexpr int kCollectFlagsWhenFull = 9;
// Each compaction pass gives up after this many attempts.
constexpr int kMaxCompactionAttempts = 20;
// Compaction runs with the world stopped, so each pass also stops after looking at this many free
// blocks or moving this many bytes (a walk over ~100k fragments took tens of milliseconds).
constexpr int32_t kCompactionVisits = 8192;
constexpr size_t kCompactionBytes = size_t{1} << 20;
// After a collection left the data pool unable to serve a request, failed requests go straight to the
// process heap until this many bytes have been asked of the pool or this much time has passed.
constexpr size_t kBackOffBytes = size_t{1} << 20;
constexpr std::chrono::milliseconds kBackOffTime{1000};
// A freed block smaller than this is kept whole, for the next request of exactly its size, while the
// kept blocks stay within 1/2^kCacheShareShift of the pool; past that, each free first merges back up
// to kEvictionsPerFree kept blocks to make room, or else merges its own block.
constexpr size_t kCacheSizeLimit = 8192;
constexpr unsigned kCacheShareShift = 3;
constexpr int kEvictionsPerFree = 4;
// Set in the negated size word of a kept block: it reads as no used block, so freeing it again is
// refused like any double free.
constexpr size_t kCachedMark = 1;
// Counters and messages are 32-bit, so a pool stays below 2 GiB.
constexpr size_t kMaxPoolSize = 0x7FFFFFF8;

static_assert(kUnit >= alignof(void*) && (kUnit & (kUnit - 1)) == 0);
static_assert(kCachedMark < kUnit && kCacheSizeLimit % kUnit == 0);
static_assert(kMinBlockSize % kUnit == 0 && kObjectHeaderSize % kUnit == 0 &&
              kRelocatableHeaderSize % kUnit == 0);
} // namespace pool

// The pools' lock: recursive, and taken uncontended with one compare-and-swap and given back with one
// store. A request or free that a kept block serves does not take it; any other holds it for a few
// hundred instructions; only merging all kept blocks back and compacting take longer. A waiter spins
// briefly and then yields.
class PoolLock {
  public:
    void lock() {
        const uintptr_t self = selfToken();
        if (m_owner.load(std::memory_order_relaxed) == self) {
            ++m_depth;
            return;
        }
        uintptr_t expected = 0;
        if (!m_owner.compare_exchange_strong(expected, self, std::memory_order_acquire,
                                             std::memory_order_relaxed))
            lockContended(self);
        m_depth = 1;
    }
    bool try_lock() {
        const uintptr_t self = selfToken();
        if (m_owner.load(std::memory_order_relaxed) == self) {
            ++m_depth;
            return true;
        }
        uintptr_t expected = 0;
        if (!m_owner.compare_exchange_strong(expected, self, std::memory_order_acquire,
                                             std::memory_order_relaxed))
            return false;
        m_depth = 1;
        return true;
    }
    void unlock() {
        if (--m_depth == 0) m_owner.store(0, std::memory_order_release);
    }

  private:
    // Any address unique to the calling thread.
    static uintptr_t selfToken() {
        static thread_local char token;
        return reinterpret_cast<uintptr_t>(&token);
    }
    void lockContended(uintptr_t self);

    std::atomic<uintptr_t> m_owner{0};
    uint32_t m_depth = 0;
};

class VirtualMemoryManager {
  public:
    // Takes size bytes (rounded down to the unit) from the process heap; the whole pool is one free
    // block. A relocatable pool keeps owners and can compact.
    VirtualMemoryManager(size_t size, bool relocatable);
    ~VirtualMemoryManager();
    VirtualMemoryManager(const VirtualMemoryManager&) = delete;
    VirtualMemoryManager& operator=(const VirtualMemoryManager&) = delete;

    // A payload of at least request bytes, not zeroed, aligned to the unit; null when the pool cannot
    // supply it even after a collection (and, for the relocatable pool, compaction). The relocatable
    // pool answers null without collecting while it backs off (see kBackOffBytes). The block is the
    // latest kept block of exactly the size the request takes, else the best fit among the free blocks:
    // the smallest that fits, the lowest of equal sizes.
    void* Alloc(size_t request);
    // 1 when the payload's block was freed, 0 when the pointer does not lie in the pool. A pointer
    // inside the pool that is not the payload of a used block (a double free, an interior pointer)
    // is refused with a diagnostic and answers -1: it must not go on to the process heap either.
    int FreeFragment(void* payload);
    // Records the owner of a used block of the relocatable pool; does nothing elsewhere.
    void setFragmentRelocPointer(void* payload, void* ownerAddress);

    bool contains(const void* pointer) const;
    // The bytes a used block offers after its header; 0 for anything that is not a used payload.
    size_t payloadSize(const void* payload);
    // The block size a request takes: rounded up, plus the header, and at least the smallest block.
    size_t blockSizeFor(size_t request) const;

    // Compaction of the relocatable pool, both bounded to kMaxCompactionAttempts moves, and within a
    // call to kCompactionVisits free blocks looked at and kCompactionBytes moved. Each returns
    // a free block (its start, not a payload) of at least need bytes, header included, or null. The
    // object pool never compacts and answers null. Blocks move, so callers hold no raw pointers into
    // the pool except through registered owners: the world is stopped or the test is alone.
    //
    // Pass 1: closes the gap of used blocks between the two neighbouring free blocks that gain most.
    void* Defragment(size_t need);
    // Pass 2: grows the largest free block by moving out the used blocks that follow it.
    void* DefragmentGrow(size_t need);

    size_t heapSize() const { return m_heapSize; }
    size_t headerSize() const { return m_headerSize; }
    bool isRelocatable() const { return m_relocatable; }
    const void* base() const { return m_base; }
    // Blocks and free blocks with the kept ones merged back.
    int32_t blockCount();
    int32_t freeCount();
    // Bytes in blocks handed out and not freed (kept blocks are not counted). While other threads
    // allocate, a total as of some moment close to the call.
    int32_t heapUsed() const;
    int32_t peakUsed() const { return m_peakUsed.load(std::memory_order_relaxed); }

    // Visits every block in address order: its start, its size word (negative when used) and its
    // payload, the kept blocks merged back first. Holds the pool's lock and every kept slot's
    // throughout; the visitor must not change the pool.
    void forEachBlock(const std::function<void(void* block, int64_t size, void* payload)>& visit);
    // Visits the free blocks in address order: block start and size.
    void forEachFreeBlock(const std::function<void(void* block, size_t size)>& visit);
    // Walks the whole pool and checks every invariant (tiling, no two free neighbours, counters,
    // indexes, the kept blocks' lists) as it stands, without merging. Describes the first fault found.
    bool checkIntegrity(std::string* fault = nullptr);

    // The pool's recursive lock, for a caller that walks several pools consistently (memory dump).
    // Holding it keeps the free blocks as they are; kept blocks may still come and go.
    PoolLock& mutex() { return m_lock; }

  private:
    struct Retry {
        VirtualMemoryManager* pool;
        size_t need;
        void* payload;
    };
    static void retryAfterCollection(void* retry);

    char* end() const { return m_base + m_heapSize; }
    char* usedBlockOf(const void* payload) const;
    char* bestFit(size_t need);
    char* bestFitExcluding(size_t need, const char* first, const char* second);
    void carve(char* block, size_t need);
    void release(char* block, size_t size);
    void mergeKept();
    void mergeKeptHeld();
    void lockSlots();
    void unlockSlots();
    pool::KeptSlot& ownSlot();
    // Kept bytes and blocks of every slot, read without their locks.
    size_t keptBytes() const;
    int32_t keptCount() const;
    bool keepable(size_t size) const;
    void addUsed(int64_t delta) {
        m_heapUsed.store(m_heapUsed.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
    }
    void trackPeak();
    void moveRun(char* source, size_t length, char* destination);
    void unlinkFree(char* block);
    char* firstFree() const;
    char* nextFree(const char* block) const;
    void indexInsert(char* block, size_t size);
    void indexErase(char* block, size_t size);
    void reportFailure(size_t need) const;
    bool checkIntegrityHeld(std::string* fault);

    char* m_base = nullptr;
    size_t m_heapSize = 0;
    int32_t m_blockCount = 0;
    int32_t m_freeCount = 0;
    // Written under the lock, read by heapUsed() without it; the slots carry the rest of the total.
    std::atomic<int64_t> m_heapUsed{0};
    std::atomic<int32_t> m_peakUsed{0};
    bool m_relocatable = false;
    size_t m_headerSize = 0;
    PoolLock m_lock;
    // Requests a kept block serves count towards the back-off without the lock.
    struct BackOff {
        std::atomic<bool> active{false};
        std::atomic<size_t> allocated{0}; // bytes asked of the pool since it began
        std::chrono::steady_clock::time_point since;
    };
    BackOff m_backOff;
    // Free blocks by (size, address): best fit without walking the free list.
    std::unique_ptr<pool::SizeIndex> m_sizeIndex;
    // One bit per unit where a free block starts: finds a freed block's place in the free list.
    std::unique_ptr<pool::StartMap> m_startMap;
    // The kept blocks, one slot per thread (see pool::threadSlot); a bit per slot that has lists.
    std::unique_ptr<pool::KeptSlot[]> m_slots;
    std::atomic<uint32_t> m_slotsMade{0};
    size_t m_keptLimit = 0;
};

} // namespace kelvra
