#pragma once
// A pool's kept blocks: freed blocks held whole in a list per exact size, in front of the pool's free
// blocks. The pool's lock guards them like the rest of the pool.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/vm/PoolBlockWords.h"
#include "runtime/vm/VirtualMemoryManager.h"

namespace kelvra::pool {

// Blocks freed recently, kept whole and marked (see kCachedMark) in a list per exact size, so that a
// request of a size just freed takes one back without the size index, the start map or a merge. They
// count as neither used nor free; every walk, compaction and count merges them back into the pool
// first, and so does a request the lists and the pool's free blocks cannot meet.
class KeptBlocks {
  public:
    static constexpr size_t kBins = kCacheSizeLimit / kUnit;
    static_assert(kBins % 64 == 0, "the lists' bitmap has whole words");

    explicit KeptBlocks(size_t limitBytes) : m_limitBytes(limitBytes), m_heads(kBins, nullptr) {}

    // A block of exactly size bytes off its list, unmarked (still headed as used), or null.
    char* take(size_t size) {
        if (size >= kCacheSizeLimit) return nullptr;
        char*& head = m_heads[size / kUnit];
        char* block = head;
        if (!block) return nullptr;
        head = pointerWord(block, 1);
        if (!head) m_nonEmpty[size / kUnit / 64] &= ~(uint64_t{1} << (size / kUnit % 64));
        setSizeWord(block, -static_cast<int64_t>(size));
        m_bytes -= size;
        --m_count;
        return block;
    }
    // False when the block is too large to keep or keeping it would pass the bound.
    bool fits(size_t size) const { return size < kCacheSizeLimit && m_bytes + size <= m_limitBytes; }
    void keep(char* block, size_t size) {
        char*& head = m_heads[size / kUnit];
        setSizeWord(block, -static_cast<int64_t>(size | kCachedMark));
        setPointerWord(block, 1, head);
        head = block;
        m_nonEmpty[size / kUnit / 64] |= uint64_t{1} << (size / kUnit % 64);
        m_bytes += size;
        ++m_count;
    }
    // Takes the newest block of the next list after the last one evicted from (round the lists, so
    // that no one size stays for good while others are freed); null when none is kept.
    char* evict(size_t* size) {
        if (m_count == 0) return nullptr;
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
        for (size_t bin = 0; bin < kBins && m_count; ++bin)
            for (char* block = m_heads[bin]; block; block = pointerWord(block, 1))
                if (!visit(block, bin * kUnit)) return;
    }
    size_t bytes() const { return m_bytes; }
    int32_t count() const { return m_count; }

  private:
    // The first non-empty list at or after bin, or kBins.
    size_t nextList(size_t bin) const {
        for (size_t word = bin / 64; word < kBins / 64; ++word) {
            uint64_t bits = m_nonEmpty[word] & (word == bin / 64 ? ~uint64_t{0} << (bin % 64) : ~uint64_t{0});
            if (bits) return word * 64 + static_cast<size_t>(__builtin_ctzll(bits));
        }
        return kBins;
    }

    size_t m_limitBytes;
    size_t m_bytes = 0;
    int32_t m_count = 0;
    size_t m_cursor = 0;
    std::vector<char*> m_heads;
    uint64_t m_nonEmpty[kBins / 64] = {};
};

} // namespace kelvra::pool
