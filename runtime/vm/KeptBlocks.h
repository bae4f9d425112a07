#pragma once
// A pool's kept blocks: freed blocks held whole in a list per exact size, in front of the pool's free
// blocks. Each thread keeps what it frees in a slot of its own, guarded by the slot's lock rather than
// the pool's, so that a request or free a kept block serves takes no lock another thread is likely to
// want.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "runtime/vm/PoolBlockWords.h"
#include "runtime/vm/VirtualMemoryManager.h"

namespace kelvra::pool {

// Blocks freed recently, kept whole and marked (see kCachedMark) in a list per exact size, so that a
// request of a size just freed takes one back without the size index, the start map or a merge. They
// count as neither used nor free; every walk, compaction and count merges them back into the pool
// first, and so does a request the lists and the pool's free blocks cannot meet.
//
// Changed only under its slot's lock; bytes() and count() may be read without it, for a bound or a
// total that need not be exact while other threads run.
class KeptBlocks {
  public:
    static constexpr size_t kBins = kCacheSizeLimit / kUnit;
    static_assert(kBins % 64 == 0, "the lists' bitmap has whole words");

    KeptBlocks() : m_heads(kBins, nullptr) {}

    // A block of exactly size bytes off its list, unmarked (still headed as used), or null.
    char* take(size_t size) {
        if (size >= kCacheSizeLimit) return nullptr;
        char*& head = m_heads[size / kUnit];
        char* block = head;
        if (!block) return nullptr;
        head = pointerWord(block, 1);
        if (!head) m_nonEmpty[size / kUnit / 64] &= ~(uint64_t{1} << (size / kUnit % 64));
        setSizeWord(block, -static_cast<int64_t>(size));
        add(m_bytes, -static_cast<int64_t>(size));
        add(m_count, -1);
        return block;
    }
    void keep(char* block, size_t size) {
        char*& head = m_heads[size / kUnit];
        setSizeWord(block, -static_cast<int64_t>(size | kCachedMark));
        setPointerWord(block, 1, head);
        head = block;
        m_nonEmpty[size / kUnit / 64] |= uint64_t{1} << (size / kUnit % 64);
        add(m_bytes, static_cast<int64_t>(size));
        add(m_count, 1);
    }
    // Takes the newest block of the next list after the last one evicted from (round the lists, so
    // that no one size stays for good while others are freed); null when none is kept.
    char* evict(size_t* size) {
        if (count() == 0) return nullptr;
        size_t bin = nextList(m_cursor);
        if (bin == kBins) bin = nextList(0);
        m_cursor = bin + 1;
        *size = bin * kUnit;
        return take(*size);
    }
    // Hands every kept block to release(block, size), emptying the lists.
    template <class Release> void drain(Release release) {
        for (size_t bin = nextList(0); bin < kBins; bin = nextList(bin + 1)) {
            while (char* block = take(bin * kUnit))
                release(block, bin * kUnit);
        }
    }
    // Calls visit(block, size) for the kept blocks, list by list, while it answers true.
    template <class Visit> void forEach(Visit visit) const {
        for (size_t bin = 0; bin < kBins && count(); ++bin)
            for (char* block = m_heads[bin]; block; block = pointerWord(block, 1))
                if (!visit(block, bin * kUnit)) return;
    }
    size_t bytes() const { return static_cast<size_t>(m_bytes.load(std::memory_order_relaxed)); }
    int32_t count() const { return static_cast<int32_t>(m_count.load(std::memory_order_relaxed)); }

  private:
    // Only the lock holder writes, so a plain load and store do: no read-modify-write on the hot path.
    static void add(std::atomic<int64_t>& counter, int64_t delta) {
        counter.store(counter.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
    }

    // The first non-empty list at or after bin, or kBins.
    size_t nextList(size_t bin) const {
        for (size_t word = bin / 64; word < kBins / 64; ++word) {
            uint64_t bits = m_nonEmpty[word] & (word == bin / 64 ? ~uint64_t{0} << (bin % 64) : ~uint64_t{0});
            if (bits) return word * 64 + static_cast<size_t>(__builtin_ctzll(bits));
        }
        return kBins;
    }

    std::atomic<int64_t> m_bytes{0};
    std::atomic<int64_t> m_count{0};
    size_t m_cursor = 0;
    std::vector<char*> m_heads;
    uint64_t m_nonEmpty[kBins / 64] = {};
};

// A lock for one slot: taken with one exchange and given back with one store; a waiter spins briefly
// and then yields. Not recursive.
class SlotLock {
  public:
    void lock() {
        if (!m_held.exchange(true, std::memory_order_acquire)) return;
        for (int spins = 0;; ++spins) {
            if (!m_held.load(std::memory_order_relaxed) && !m_held.exchange(true, std::memory_order_acquire))
                return;
            if (spins < 64)
                __builtin_ia32_pause();
            else
                std::this_thread::yield();
        }
    }
    void unlock() { m_held.store(false, std::memory_order_release); }

  private:
    std::atomic<bool> m_held{false};
};

// One thread's kept blocks and the share of the pool's used bytes that moved through them: a block
// taken from the slot counts as used here, one kept here stops counting, so neither touches the pool's
// own counter. A slot is made on its first free; threads past kKeptSlots share slots.
struct alignas(64) KeptSlot {
    SlotLock lock;
    std::atomic<int64_t> usedDelta{0};
    // The lists once made, for readers of their totals that do not take the lock.
    std::atomic<KeptBlocks*> blocks{nullptr};
    std::unique_ptr<KeptBlocks> owned;
};
constexpr size_t kKeptSlots = 8;
static_assert(kKeptSlots <= 32, "a pool marks its made slots in one 32-bit word");

// The slot the calling thread uses in every pool: threads are dealt slots in turn as they first ask.
inline size_t threadSlot() {
    static std::atomic<size_t> next{0};
    static thread_local const size_t slot = next.fetch_add(1, std::memory_order_relaxed) % kKeptSlots;
    return slot;
}

} // namespace kelvra::pool
