#include "runtime/vm/VirtualMemoryManager.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <vector>

#include "runtime/platform/Debug.h"
#include "runtime/vm/ArgumentChecks.h"
#include "runtime/vm/KeptBlocks.h"
#include "runtime/vm/PoolBlockWords.h"
#include "runtime/vm/PoolIndexes.h"
#include "runtime/vm/RuntimeHooks.h"

namespace kelvra {

namespace {

using pool::kMinBlockSize;
using pool::kUnit;
using pool::kWordSize;
using pool::pointerWord;
using pool::setPointerWord;
using pool::setSizeWord;
using pool::sizeWord;

// Used relocatable block word 1.
inline char* ownerOf(const char* block) {
    return pointerWord(block, 1);
}
inline void setOwner(char* block, const void* owner) {
    setPointerWord(block, 1, owner);
}

inline size_t freeSize(const char* block) {
    return static_cast<size_t>(sizeWord(block));
}
inline size_t usedSize(const char* block) {
    return static_cast<size_t>(-sizeWord(block));
}

inline size_t roundUp(size_t value, size_t unit) {
    return (value + unit - 1) & ~(unit - 1);
}

} // namespace

void PoolLock::lockContended(uintptr_t self) {
    for (int spins = 0;; ++spins) {
        uintptr_t expected = 0;
        if (m_owner.load(std::memory_order_relaxed) == 0 &&
            m_owner.compare_exchange_weak(expected, self, std::memory_order_acquire,
                                          std::memory_order_relaxed))
            return;
        if (spins < 64)
            __builtin_ia32_pause();
        else
            std::this_thread::yield();
    }
}

VirtualMemoryManager::VirtualMemoryManager(size_t size, bool relocatable)
    : m_relocatable(relocatable),
      m_headerSize(relocatable ? pool::kRelocatableHeaderSize : pool::kObjectHeaderSize) {
    size = std::min(size, pool::kMaxPoolSize) & ~(kUnit - 1);
    size = std::max(size, kMinBlockSize);
    // The runtime's own allocation: a failure goes through the out-of-memory handler.
    m_base = static_cast<char*>(::operator new(size));
    m_heapSize = size;
    m_startMap = std::make_unique<pool::StartMap>(size / kUnit);
    m_sizeIndex = std::make_unique<pool::SizeIndex>(m_base, size, *m_startMap);
    m_slots = std::make_unique<pool::KeptSlot[]>(pool::kKeptSlots);
    m_keptLimit = size >> pool::kCacheShareShift;

    setSizeWord(m_base, static_cast<int64_t>(size));
    m_blockCount = 1;
    m_freeCount = 1;
    m_startMap->set(0);
    indexInsert(m_base, size);
}

VirtualMemoryManager::~VirtualMemoryManager() {
    m_sizeIndex.reset();
    ::operator delete(m_base);
}

size_t VirtualMemoryManager::blockSizeFor(size_t request) const {
    // Anything beyond the largest pool can never fit; keep the arithmetic from wrapping.
    if (request > pool::kMaxPoolSize) return pool::kMaxPoolSize + kUnit;
    return std::max(roundUp(request, kUnit) + m_headerSize, kMinBlockSize);
}

bool VirtualMemoryManager::contains(const void* pointer) const {
    auto address = reinterpret_cast<uintptr_t>(pointer);
    auto start = reinterpret_cast<uintptr_t>(m_base);
    return address >= start && address - start < m_heapSize;
}

// The block whose payload this is, when it plausibly is one: inside the pool, aligned, and headed by
// a used size word that stays inside the pool. Cheap checks that catch double frees and stray
// pointers before they corrupt the lists.
char* VirtualMemoryManager::usedBlockOf(const void* payload) const {
    if (!contains(payload)) return nullptr;
    size_t offset = static_cast<size_t>(static_cast<const char*>(payload) - m_base);
    if (offset < m_headerSize || offset % kUnit != 0) return nullptr;
    char* block = m_base + offset - m_headerSize;
    int64_t size = sizeWord(block);
    if (size >= 0) return nullptr;
    size_t length = static_cast<size_t>(-size);
    if (length < kMinBlockSize || length % kUnit != 0 || length > m_heapSize - (offset - m_headerSize))
        return nullptr;
    return block;
}

void VirtualMemoryManager::indexInsert(char* block, size_t size) {
    m_sizeIndex->insert(block, size);
}

void VirtualMemoryManager::indexErase(char* block, size_t size) {
    m_sizeIndex->erase(block, size);
}

[[gnu::always_inline]] inline char* VirtualMemoryManager::bestFit(size_t need) {
    if (need > m_heapSize) return nullptr;
    return m_sizeIndex->find(need);
}

char* VirtualMemoryManager::bestFitExcluding(size_t need, const char* first, const char* second) {
    if (need > m_heapSize) return nullptr;
    return m_sizeIndex->find(need, first, second);
}

void VirtualMemoryManager::unlinkFree(char* block) {
    m_startMap->clear(static_cast<size_t>(block - m_base) / kUnit);
}

char* VirtualMemoryManager::firstFree() const {
    size_t index = m_startMap->findFrom(0);
    return index == pool::StartMap::kNone ? nullptr : m_base + index * kUnit;
}

char* VirtualMemoryManager::nextFree(const char* block) const {
    size_t index = m_startMap->findFrom(static_cast<size_t>(block - m_base) / kUnit + 1);
    return index == pool::StartMap::kNone ? nullptr : m_base + index * kUnit;
}

// Hands need bytes of free block F out as a used block: F whole when the leftover is small,
// otherwise its front, the rest staying free. The caller tracks the peak, after giving the lock back.
[[gnu::always_inline]] inline void VirtualMemoryManager::carve(char* block, size_t need) {
    size_t size = freeSize(block);
    size_t taken;
    if (size - need <= m_headerSize + pool::kUnsplitSlack) {
        indexErase(block, size);
        unlinkFree(block);
        taken = size;
        --m_freeCount;
    } else {
        char* rest = block + need;
        size_t restSize = size - need;
        setSizeWord(rest, static_cast<int64_t>(restSize));
        m_startMap->move(static_cast<size_t>(block - m_base) / kUnit,
                         static_cast<size_t>(rest - m_base) / kUnit);
        m_sizeIndex->replace(block, size, rest, restSize);
        taken = need;
        ++m_blockCount;
    }
    setSizeWord(block, -static_cast<int64_t>(taken));
    // Whatever the bytes held before, a fresh block has no owner yet: compaction must not write
    // through a stale one.
    if (m_relocatable) setOwner(block, nullptr);
    addUsed(static_cast<int64_t>(taken));
}

// Returns a block of size bytes, no longer counted as used, to the free blocks and merges it with free
// neighbours. The freed bytes are not cleared.
void VirtualMemoryManager::release(char* block, size_t size) {
    size_t unitIndex = static_cast<size_t>(block - m_base) / kUnit;
    size_t prevIndex = m_startMap->findBefore(unitIndex);
    char* prev = prevIndex == pool::StartMap::kNone ? nullptr : m_base + prevIndex * kUnit;
    char* next = block + size < end() && sizeWord(block + size) > 0 ? block + size : nullptr;

    ++m_freeCount;

    char* merged = block;
    size_t mergedSize = size;
    if (prev && prev + freeSize(prev) == block) {
        indexErase(prev, freeSize(prev));
        merged = prev;
        mergedSize += freeSize(prev);
        --m_blockCount;
        --m_freeCount;
    } else {
        m_startMap->set(unitIndex);
    }
    if (next && merged + mergedSize == next) {
        indexErase(next, freeSize(next));
        mergedSize += freeSize(next);
        unlinkFree(next);
        --m_blockCount;
        --m_freeCount;
    }
    setSizeWord(merged, static_cast<int64_t>(mergedSize));
    indexInsert(merged, mergedSize);
}

pool::KeptSlot& VirtualMemoryManager::ownSlot() {
    return m_slots[pool::threadSlot()];
}

// Every slot, made or not, so that no thread makes one and keeps a block in it meanwhile. The pool's
// lock comes first; a slot's holder never waits for the pool's lock or another slot.
void VirtualMemoryManager::lockSlots() {
    for (size_t i = 0; i < pool::kKeptSlots; ++i)
        m_slots[i].lock.lock();
}

void VirtualMemoryManager::unlockSlots() {
    for (size_t i = pool::kKeptSlots; i-- > 0;)
        m_slots[i].lock.unlock();
}

// With the pool's lock and every slot's held.
void VirtualMemoryManager::mergeKeptHeld() {
    for (uint32_t made = m_slotsMade.load(std::memory_order_relaxed); made; made &= made - 1)
        m_slots[__builtin_ctz(made)].owned->drain([this](char* block, size_t size) { release(block, size); });
}

void VirtualMemoryManager::mergeKept() {
    if (keptCount() == 0) return;
    lockSlots();
    mergeKeptHeld();
    unlockSlots();
}

size_t VirtualMemoryManager::keptBytes() const {
    size_t bytes = 0;
    for (uint32_t made = m_slotsMade.load(std::memory_order_acquire); made; made &= made - 1)
        bytes += m_slots[__builtin_ctz(made)].blocks.load(std::memory_order_acquire)->bytes();
    return bytes;
}

int32_t VirtualMemoryManager::keptCount() const {
    int32_t count = 0;
    for (uint32_t made = m_slotsMade.load(std::memory_order_acquire); made; made &= made - 1)
        count += m_slots[__builtin_ctz(made)].blocks.load(std::memory_order_acquire)->count();
    return count;
}

// Whether a freed block of size bytes may be kept: small, and the kept blocks of all threads stay
// within their share of the pool.
bool VirtualMemoryManager::keepable(size_t size) const {
    return size < pool::kCacheSizeLimit && keptBytes() + size <= m_keptLimit;
}

int32_t VirtualMemoryManager::heapUsed() const {
    int64_t used = m_heapUsed.load(std::memory_order_relaxed);
    for (uint32_t made = m_slotsMade.load(std::memory_order_acquire); made; made &= made - 1)
        used += m_slots[__builtin_ctz(made)].usedDelta.load(std::memory_order_relaxed);
    return static_cast<int32_t>(used);
}

void VirtualMemoryManager::trackPeak() {
    const int32_t used = heapUsed();
    int32_t peak = m_peakUsed.load(std::memory_order_relaxed);
    while (used > peak && !m_peakUsed.compare_exchange_weak(peak, used, std::memory_order_relaxed)) {
    }
}

void VirtualMemoryManager::reportFailure(size_t need) const {
    int needed = need > INT_MAX ? INT_MAX : static_cast<int>(need);
    DebugPrintf("totalFragmentSizeNeeded=%d m_heapUsed=%d m_heapSize=%d\n", needed, heapUsed(),
                static_cast<int>(m_heapSize));
    reportCheck("Malloc failed");
}

void* VirtualMemoryManager::Alloc(size_t request) {
    size_t need = blockSizeFor(request);
    if (m_backOff.active.load(std::memory_order_relaxed))
        m_backOff.allocated.fetch_add(need, std::memory_order_relaxed);
    if (need < pool::kCacheSizeLimit) {
        pool::KeptSlot& slot = ownSlot();
        slot.lock.lock();
        char* block = slot.owned ? slot.owned->take(need) : nullptr;
        if (block) {
            if (m_relocatable) setOwner(block, nullptr);
            slot.usedDelta.store(slot.usedDelta.load(std::memory_order_relaxed) + static_cast<int64_t>(need),
                                 std::memory_order_relaxed);
        }
        slot.lock.unlock();
        if (block) {
            trackPeak();
            return block + m_headerSize;
        }
    }
    std::unique_lock guard(m_lock);
    char* block = bestFit(need);
    if (!block && keptCount() != 0) {
        mergeKept();
        block = bestFit(need);
    }
    if (block) {
        carve(block, need);
        guard.unlock();
        trackPeak();
        return block + m_headerSize;
    }
    // The data pool's caller falls back to the process heap. After a collection that made no room,
    // more collections would only stop the world again for nothing until enough has been allocated
    // (and so may have died) or enough time has passed.
    if (m_relocatable && m_backOff.active.load(std::memory_order_relaxed)) {
        const bool over = m_backOff.allocated.load(std::memory_order_relaxed) >= pool::kBackOffBytes ||
                          std::chrono::steady_clock::now() - m_backOff.since >= pool::kBackOffTime;
        if (!over) return nullptr;
        m_backOff.active.store(false, std::memory_order_relaxed);
    }
    // The collector frees blocks under this same lock from its own thread of control; a pool held
    // across it would stall every other thread that allocates meanwhile.
    guard.unlock();
    Retry retry{this, need, nullptr};
    if (auto collectThen = runtimeHooks().collectThen) {
        // The retry, and with it any compaction, runs before the other threads resume: blocks move
        // only while no thread can hold a raw pointer into them.
        collectThen(pool::kCollectFlagsWhenFull, &VirtualMemoryManager::retryAfterCollection, &retry);
    } else {
        // No object manager: the caller is alone with the pool (tools, tests of the pool itself).
        if (auto collect = runtimeHooks().collect) collect(pool::kCollectFlagsWhenFull);
        retryAfterCollection(&retry);
    }
    if (!retry.payload && m_relocatable) {
        guard.lock();
        m_backOff.allocated.store(0, std::memory_order_relaxed);
        m_backOff.since = std::chrono::steady_clock::now();
        m_backOff.active.store(true, std::memory_order_relaxed);
    }
    return retry.payload;
}

// Best fit again, then for the relocatable pool compaction, unless the pool is too full for any
// arrangement of its blocks to help; carves the block found or reports the failure.
void VirtualMemoryManager::retryAfterCollection(void* context) {
    auto& retry = *static_cast<Retry*>(context);
    VirtualMemoryManager& self = *retry.pool;
    std::lock_guard guard(self.m_lock);
    // The collection has kept what it freed.
    self.mergeKept();
    char* block = self.bestFit(retry.need);
    if (!block && self.m_relocatable && static_cast<size_t>(self.heapUsed()) + retry.need < self.m_heapSize) {
        block = static_cast<char*>(self.Defragment(retry.need));
        if (!block) block = static_cast<char*>(self.DefragmentGrow(retry.need));
    }
    if (!block) {
        self.reportFailure(retry.need);
        return;
    }
    self.carve(block, retry.need);
    self.trackPeak();
    retry.payload = block + self.m_headerSize;
}

int VirtualMemoryManager::FreeFragment(void* payload) {
    if (!contains(payload)) return 0;
    // Only the caller may free its block, so its size word holds still without the pool's lock.
    char* block = usedBlockOf(payload);
    if (!block) {
        DebugPrintf("FreeFragment: %p is not a used block of the pool\n", payload);
        return -1;
    }
    const size_t size = usedSize(block);
    if (size < pool::kCacheSizeLimit) {
        // Past the bound a few kept blocks merge back to make room, so that the lists follow what is
        // being freed now and no free holds a lock for long. They merge after the slot is given back:
        // a slot's holder never waits for the pool's lock.
        char* evicted[pool::kEvictionsPerFree];
        size_t evictedSizes[pool::kEvictionsPerFree];
        int evictions = 0;
        pool::KeptSlot& slot = ownSlot();
        // The slot's first lists are made before its lock is taken: a failing allocation throws.
        std::unique_ptr<pool::KeptBlocks> lists;
        if (!slot.blocks.load(std::memory_order_acquire)) lists = std::make_unique<pool::KeptBlocks>();
        slot.lock.lock();
        if (!slot.owned && lists) {
            slot.owned = std::move(lists);
            slot.blocks.store(slot.owned.get(), std::memory_order_release);
            m_slotsMade.fetch_or(1u << (&slot - m_slots.get()), std::memory_order_release);
        }
        for (int i = 0; i < pool::kEvictionsPerFree && !keepable(size); ++i)
            if (char* old = slot.owned->evict(&evictedSizes[evictions])) evicted[evictions++] = old;
        const bool kept = keepable(size);
        if (kept) {
            slot.owned->keep(block, size);
            slot.usedDelta.store(slot.usedDelta.load(std::memory_order_relaxed) - static_cast<int64_t>(size),
                                 std::memory_order_relaxed);
        }
        slot.lock.unlock();
        if (kept && evictions == 0) return 1;
        std::lock_guard guard(m_lock);
        for (int i = 0; i < evictions; ++i)
            release(evicted[i], evictedSizes[i]);
        if (kept) return 1;
    }
    std::lock_guard guard(m_lock);
    addUsed(-static_cast<int64_t>(size));
    release(block, size);
    return 1;
}

// A block outside the arena has no header to write the owner into: it is reported and left alone.
// The pool's lock is not needed: only the block's holder writes its owner, and only compaction reads
// it, with the world stopped.
void VirtualMemoryManager::setFragmentRelocPointer(void* payload, void* ownerAddress) {
    if (!m_relocatable) return;
    if (!contains(payload)) {
        if (payload) reportCheck("setFragmentRelocPointer");
        return;
    }
    if (char* block = usedBlockOf(payload)) setOwner(block, ownerAddress);
}

size_t VirtualMemoryManager::payloadSize(const void* payload) {
    if (!contains(payload)) return 0;
    std::lock_guard guard(m_lock);
    char* block = usedBlockOf(payload);
    return block ? usedSize(block) - m_headerSize : 0;
}

// Moves the used blocks of [source, source + length) into free block destination, rewrites each moved
// block's owner, and frees the source as one block so it merges with its free neighbours.
void VirtualMemoryManager::moveRun(char* source, size_t length, char* destination) {
    carve(destination, length);
    trackPeak();
    size_t slack = usedSize(destination) - length;
    std::memcpy(destination, source, length);
    char* last = destination;
    for (char* block = destination; block < destination + length; block += usedSize(block)) {
        last = block;
        char* owner = ownerOf(block);
        if (!owner) continue;
        // An owner that itself lived in the moved bytes has moved along with them.
        if (owner >= source && owner < source + length) {
            owner = destination + (owner - source);
            setOwner(block, owner);
        }
        setPointerWord(owner, 0, block + m_headerSize);
    }
    if (slack) setSizeWord(last, sizeWord(last) - static_cast<int64_t>(slack));
    setSizeWord(source, -static_cast<int64_t>(length));
    setOwner(source, nullptr);
    addUsed(-static_cast<int64_t>(length));
    release(source, length);
}

void* VirtualMemoryManager::Defragment(size_t need) {
    std::lock_guard guard(m_lock);
    if (!m_relocatable) return nullptr;
    mergeKept();
    int32_t visits = pool::kCompactionVisits;
    size_t moved = 0;
    for (int attempt = 0; attempt < pool::kMaxCompactionAttempts && moved < pool::kCompactionBytes;
         ++attempt) {
        int64_t bestScore = -static_cast<int64_t>(m_heapSize);
        char* bestFirst = nullptr;
        char* bestDestination = nullptr;
        char* first = firstFree();
        for (char* second = first ? nextFree(first) : nullptr; second && visits > 0;
             first = second, second = nextFree(second), --visits) {
            size_t gap = static_cast<size_t>(second - (first + freeSize(first)));
            int64_t score =
                static_cast<int64_t>(freeSize(first) + freeSize(second)) - static_cast<int64_t>(gap);
            // Only a better pair needs its destination looked up; the first of equal scores stays.
            if (score <= bestScore) continue;
            char* destination = bestFitExcluding(gap, first, second);
            if (!destination) continue;
            bestScore = score;
            bestFirst = first;
            bestDestination = destination;
        }
        if (!bestFirst) return nullptr;
        char* gapStart = bestFirst + freeSize(bestFirst);
        const size_t length = static_cast<size_t>(nextFree(bestFirst) - gapStart);
        moveRun(gapStart, length, bestDestination);
        moved += length;
        // The first block has absorbed the gap and its neighbour.
        if (freeSize(bestFirst) >= need) return bestFirst;
    }
    return nullptr;
}

void* VirtualMemoryManager::DefragmentGrow(size_t need) {
    std::lock_guard guard(m_lock);
    if (!m_relocatable) return nullptr;
    mergeKept();
    int32_t visits = pool::kCompactionVisits;
    size_t movedBytes = 0;
    for (int attempt = 0; attempt < pool::kMaxCompactionAttempts; ++attempt) {
        char* grown = nullptr;
        for (char* block = firstFree(); block && visits > 0; block = nextFree(block), --visits) {
            if (static_cast<size_t>(end() - block) < need) break;
            if (!grown || freeSize(block) > freeSize(grown)) grown = block;
        }
        if (!grown) return nullptr;
        bool moved = false;
        for (char* follower = grown + freeSize(grown); follower < end(); follower = grown + freeSize(grown)) {
            size_t length = usedSize(follower);
            if (movedBytes + length > pool::kCompactionBytes) return nullptr;
            char* destination = bestFitExcluding(length, grown, follower);
            if (!destination) break;
            moveRun(follower, length, destination);
            movedBytes += length;
            moved = true;
            if (freeSize(grown) >= need) return grown;
        }
        // Nothing moved, so another attempt would make the same choices.
        if (!moved) return nullptr;
    }
    return nullptr;
}

int32_t VirtualMemoryManager::blockCount() {
    std::lock_guard guard(m_lock);
    mergeKept();
    return m_blockCount;
}

int32_t VirtualMemoryManager::freeCount() {
    std::lock_guard guard(m_lock);
    mergeKept();
    return m_freeCount;
}

void VirtualMemoryManager::forEachBlock(const std::function<void(void*, int64_t, void*)>& visit) {
    std::lock_guard guard(m_lock);
    // No thread may keep a block, and so rewrite its size word, during the walk.
    lockSlots();
    mergeKeptHeld();
    for (char* block = m_base; block < end();) {
        int64_t size = sizeWord(block);
        visit(block, size, block + m_headerSize);
        block += size < 0 ? -size : size;
    }
    unlockSlots();
}

void VirtualMemoryManager::forEachFreeBlock(const std::function<void(void*, size_t)>& visit) {
    std::lock_guard guard(m_lock);
    mergeKept();
    for (char* block = firstFree(); block; block = nextFree(block))
        visit(block, freeSize(block));
}

bool VirtualMemoryManager::checkIntegrity(std::string* fault) {
    std::lock_guard guard(m_lock);
    lockSlots();
    const bool intact = checkIntegrityHeld(fault);
    unlockSlots();
    return intact;
}

bool VirtualMemoryManager::checkIntegrityHeld(std::string* fault) {
    auto fail = [&](const std::string& text, const char* block) {
        if (fault) *fault = text + " at offset " + std::to_string(block - m_base);
        return false;
    };
    int32_t blocks = 0, frees = 0, used = 0, kept = 0;
    size_t keptBytes = 0;
    bool previousWasFree = false;
    char* block = m_base;
    while (block < end()) {
        int64_t size = sizeWord(block);
        size_t length = static_cast<size_t>(size < 0 ? -size : size);
        const bool isKept = size < 0 && (length & pool::kCachedMark) != 0;
        if (isKept) {
            length &= ~pool::kCachedMark;
            ++kept;
            keptBytes += length;
        }
        if (length < kMinBlockSize || length % kUnit != 0 || length > static_cast<size_t>(end() - block))
            return fail("bad block size " + std::to_string(size), block);
        ++blocks;
        size_t unitIndex = static_cast<size_t>(block - m_base) / kUnit;
        if (size > 0) {
            ++frees;
            if (previousWasFree) return fail("two free neighbours", block);
            if (!m_sizeIndex->holds(block, length))
                return fail("free block missing from the size index", block);
            if (!m_startMap->test(unitIndex)) return fail("free block missing from the start map", block);
        } else {
            if (!isKept) used += static_cast<int32_t>(length);
            if (m_startMap->test(unitIndex)) return fail("used block in the start map", block);
        }
        previousWasFree = size > 0;
        block += length;
    }
    if (blocks != m_blockCount) return fail("block count " + std::to_string(m_blockCount), m_base);
    if (frees != m_freeCount) return fail("free count " + std::to_string(m_freeCount), m_base);
    if (used != heapUsed()) return fail("m_heapUsed " + std::to_string(heapUsed()), m_base);
    if (m_sizeIndex->count() != static_cast<size_t>(frees)) return fail("stale size index entries", m_base);
    if (m_startMap->count() != static_cast<size_t>(frees)) return fail("stale start map bits", m_base);
    if (peakUsed() < heapUsed()) return fail("peak below used", m_base);
    if (kept != keptCount() || keptBytes != this->keptBytes())
        return fail("kept blocks " + std::to_string(keptCount()), m_base);
    // Every listed block is a kept block of its list's size; a list that loops would list too many.
    int32_t listed = 0;
    const char* misfiled = nullptr;
    for (uint32_t made = m_slotsMade.load(std::memory_order_relaxed); made && !misfiled; made &= made - 1)
        m_slots[__builtin_ctz(made)].owned->forEach([&](const char* entry, size_t length) {
            ++listed;
            if (!contains(entry) || (entry - m_base) % kUnit != 0 ||
                sizeWord(entry) != -static_cast<int64_t>(length | pool::kCachedMark))
                misfiled = entry;
            return listed <= kept && !misfiled;
        });
    if (misfiled) return fail("kept block in the wrong list", misfiled);
    if (listed != kept) return fail("kept lists hold " + std::to_string(listed), m_base);
    return true;
}

} // namespace kelvra
