#pragma once
// The indexes beside a pool that find its free blocks without walking them: the start map (where free
// blocks start, in address order) and the size index (best fit).
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "runtime/vm/PoolBlockWords.h"
#include "runtime/vm/VirtualMemoryManager.h"

namespace kelvra::pool {

namespace detail {

// Fixed-size slots for the size index's tree nodes, so that keeping the index up to date costs no
// trip to the process heap on the allocation path.
class NodeArena {
  public:
    static constexpr size_t kSlotSize = 48;
    static constexpr size_t kSlotsPerChunk = 512;

    NodeArena() = default;
    NodeArena(const NodeArena&) = delete;
    NodeArena& operator=(const NodeArena&) = delete;
    ~NodeArena() {
        for (void* chunk : m_chunks)
            ::operator delete(chunk);
    }

    void* take() {
        if (!m_free) refill();
        void* slot = m_free;
        std::memcpy(&m_free, slot, sizeof m_free);
        return slot;
    }
    void give(void* slot) {
        std::memcpy(slot, &m_free, sizeof m_free);
        m_free = slot;
    }

  private:
    void refill() {
        char* chunk = static_cast<char*>(::operator new(kSlotSize* kSlotsPerChunk));
        m_chunks.push_back(chunk);
        for (size_t i = kSlotsPerChunk; i-- > 0;)
            give(chunk + i * kSlotSize);
    }

    void* m_free = nullptr;
    std::vector<void*> m_chunks;
};

template <class T> struct ArenaAllocator {
    using value_type = T;
    NodeArena* arena;

    explicit ArenaAllocator(NodeArena* owner) : arena(owner) {}
    template <class U> ArenaAllocator(const ArenaAllocator<U>& other) : arena(other.arena) {}

    static constexpr bool fitsSlot(size_t n) {
        return n * sizeof(T) <= NodeArena::kSlotSize && alignof(T) <= alignof(std::max_align_t);
    }
    T* allocate(size_t n) {
        if (fitsSlot(n)) return static_cast<T*>(arena->take());
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) {
        if (fitsSlot(n))
            arena->give(p);
        else
            ::operator delete(p);
    }
    template <class U> bool operator==(const ArenaAllocator<U>& other) const { return arena == other.arena; }
};

} // namespace detail

// One bit per unit of the pool, set where a free block starts, with summary levels above it (a bit
// per non-empty word of the level below). Finding the free block below or above an address takes a
// few word reads; the bits in address order are the free list.
class StartMap {
  public:
    static constexpr size_t kNone = SIZE_MAX;

    explicit StartMap(size_t bits) {
        size_t words = bits;
        size_t offsets[kMaxLevels] = {};
        size_t total = 0;
        do {
            words = (words + 63) / 64;
            offsets[m_levelCount] = total;
            m_words[m_levelCount] = words;
            total += words;
            ++m_levelCount;
        } while (words > 1);
        m_storage.assign(total, 0);
        for (size_t level = 0; level < m_levelCount; ++level)
            m_level[level] = m_storage.data() + offsets[level];
    }

    void set(size_t index) {
        for (size_t level = 0; level < m_levelCount; ++level) {
            uint64_t& word = m_level[level][index / 64];
            bool wasEmpty = word == 0;
            word |= bit(index % 64);
            if (!wasEmpty) break;
            index /= 64;
        }
    }
    void clear(size_t index) {
        for (size_t level = 0; level < m_levelCount; ++level) {
            uint64_t& word = m_level[level][index / 64];
            word &= ~bit(index % 64);
            if (word != 0) break;
            index /= 64;
        }
    }
    // Moves a set bit to a clear one; within one word the word stays non-empty, so the summaries
    // above it stand as they are.
    void move(size_t from, size_t to) {
        if (from / 64 == to / 64) {
            m_level[0][from / 64] ^= bit(from % 64) | bit(to % 64);
            return;
        }
        set(to);
        clear(from);
    }
    bool test(size_t index) const { return (m_level[0][index / 64] & bit(index % 64)) != 0; }
    // The 64 bits from index 64 * wordIndex up.
    uint64_t word(size_t wordIndex) const { return m_level[0][wordIndex]; }
    size_t count() const {
        size_t total = 0;
        for (size_t w = 0; w < m_words[0]; ++w)
            total += static_cast<size_t>(__builtin_popcountll(m_level[0][w]));
        return total;
    }

    // The highest set index strictly below index, or kNone.
    size_t findBefore(size_t index) const {
        for (size_t level = 0; level < m_levelCount; ++level) {
            size_t wordIndex = index / 64;
            uint64_t word = m_level[level][wordIndex] & (bit(index % 64) - 1);
            if (word) {
                size_t found = wordIndex * 64 + highest(word);
                for (size_t down = level; down-- > 0;)
                    found = found * 64 + highest(m_level[down][found]);
                return found;
            }
            index = wordIndex;
        }
        return kNone;
    }
    // The lowest set index at or above index, or kNone.
    size_t findFrom(size_t index) const {
        for (size_t level = 0; level < m_levelCount; ++level) {
            size_t wordIndex = index / 64;
            if (wordIndex >= m_words[level]) return kNone;
            uint64_t word = m_level[level][wordIndex] & (~uint64_t{0} << (index % 64));
            if (word) {
                size_t found = wordIndex * 64 + lowest(word);
                for (size_t down = level; down-- > 0;)
                    found = found * 64 + lowest(m_level[down][found]);
                return found;
            }
            // Nothing left in this word: continue with the next word's summary bit.
            index = wordIndex + 1;
        }
        return kNone;
    }

  private:
    // Pools stay below 2 GiB: 2^28 units need five levels.
    static constexpr size_t kMaxLevels = 6;
    static uint64_t bit(size_t n) { return uint64_t{1} << n; }
    static size_t highest(uint64_t word) { return 63 - static_cast<size_t>(__builtin_clzll(word)); }
    static size_t lowest(uint64_t word) { return static_cast<size_t>(__builtin_ctzll(word)); }

    std::vector<uint64_t> m_storage;
    uint64_t* m_level[kMaxLevels] = {};
    size_t m_words[kMaxLevels] = {};
    size_t m_levelCount = 0;
};

// Free blocks by size, answering best fit exactly as the address-ordered walk of the free list would
// (the smallest block that fits, the lowest address among equal sizes) without walking it.
//
// Sizes below kExactLimit have a bin each, with a bitmap of the bins that hold blocks. A bin keeps one
// bit per chunk of the pool (the 64 units one word of the start map covers) that may hold a free block
// of its size: the lowest such chunk is a few word reads away, and the start map word of the chunk
// names the candidates in address order. A block leaving a bin leaves its chunk's bit set (another
// block of the size may start there); a search that finds a chunk without one clears the bit. A bin of
// a few blocks lists their offsets instead. Larger blocks, few in number, sit in an ordered set keyed
// by (size, offset).
class SizeIndex {
  public:
    static constexpr size_t kExactLimit = 8192;
    static constexpr size_t kBins = kExactLimit / kUnit;
    static_assert(kBins <= 64 * 64, "one summary word covers the bin bitmap");
    static constexpr size_t kChunkUnits = 64;

    SizeIndex(const char* base, size_t poolSize, const StartMap& starts)
        : m_base(base), m_starts(starts), m_chunkCount((poolSize / kUnit + kChunkUnits - 1) / kChunkUnits),
          m_bins(kBins), m_large(std::less<uint64_t>(), Allocator(&m_arena)) {}

    void insert(const char* block, size_t size) {
        if (size >= kExactLimit) {
            m_large.insert(largeKey(block, size));
            return;
        }
        size_t index = size / kUnit;
        Bin& bin = m_bins[index];
        // Marking is idempotent and cheaper than a branch on the count.
        ++bin.count;
        markBin(index);
        ++m_exactCount;
        if (!bin.mapped) {
            if (bin.count <= kListed) {
                bin.listed[bin.count - 1] = offsetOf(block);
                return;
            }
            // The chunk bits are made on first need: most sizes never hold more than a few blocks.
            if (!bin.chunks) bin.chunks = std::make_unique<StartMap>(m_chunkCount);
            for (uint32_t offset : bin.listed)
                bin.chunks->set(offset / kUnit / kChunkUnits);
            bin.mapped = true;
        }
        bin.chunks->set(chunkOf(block));
    }

    void erase(const char* block, size_t size) {
        if (size >= kExactLimit) {
            m_large.erase(largeKey(block, size));
            m_lastFound = m_large.end();
            return;
        }
        size_t index = size / kUnit;
        Bin& bin = m_bins[index];
        --m_exactCount;
        if (--bin.count == 0) unmarkBin(index);
        if (!bin.mapped) {
            uint32_t* listed = std::find(bin.listed, bin.listed + bin.count, offsetOf(block));
            *listed = bin.listed[bin.count];
            return;
        }
        // The chunk's bit stays: another block of the size may start there, and finding out would
        // read the chunk's blocks on every release. A search that finds the chunk empty clears it.
        if (bin.count == 0) {
            bin.chunks->clear(chunkOf(block));
            bin.mapped = false;
        }
    }

    // A block that shrinks from the front (the rest of a split): in the large set the entry keeps its
    // tree node and, usually, its place.
    [[gnu::always_inline]] void replace(const char* block, size_t size, const char* rest, size_t restSize) {
        if (size < kExactLimit || restSize < kExactLimit) {
            erase(block, size);
            insert(rest, restSize);
            return;
        }
        // A split almost always follows the search that found the block.
        auto it = m_lastFound != m_large.end() && *m_lastFound == largeKey(block, size)
                      ? m_lastFound
                      : m_large.find(largeKey(block, size));
        const uint64_t key = largeKey(rest, restSize);
        // The key only gets smaller; while it stays above its predecessor the node keeps its place
        // and the key is rewritten where it stands.
        if (it == m_large.begin() || *std::prev(it) < key) {
            const_cast<uint64_t&>(*it) = key;
            return;
        }
        auto hint = std::next(it);
        m_lastFound = m_large.end();
        auto node = m_large.extract(it);
        node.value() = key;
        m_large.insert(hint, std::move(node));
    }

    size_t count() const { return m_exactCount + m_large.size(); }

    bool holds(const char* block, size_t size) const {
        if (size >= kExactLimit) return m_large.count(largeKey(block, size)) != 0;
        const Bin& bin = m_bins[size / kUnit];
        if (bin.count == 0 || !m_starts.test(unitOf(block)) || sizeWord(block) != static_cast<int64_t>(size))
            return false;
        if (bin.mapped) return bin.chunks->test(chunkOf(block));
        return std::find(bin.listed, bin.listed + bin.count, offsetOf(block)) != bin.listed + bin.count;
    }

    // The best fit for need that is neither first nor second (either may be null).
    [[gnu::always_inline]] char* find(size_t need, const char* first = nullptr,
                                      const char* second = nullptr) {
        if (need < kExactLimit) {
            for (size_t index = nextBin((need + kUnit - 1) / kUnit); index < kBins;
                 index = nextBin(index + 1))
                if (char* block = lowestIn(index, first, second)) return block;
        }
        auto it =
            need < kExactLimit ? m_large.begin() : m_large.lower_bound(static_cast<uint64_t>(need) << 32);
        for (; it != m_large.end(); ++it) {
            const char* block = m_base + (*it & 0xFFFFFFFFu);
            if (block != first && block != second) {
                m_lastFound = it;
                return const_cast<char*>(block);
            }
        }
        return nullptr;
    }

  private:
    using Allocator = detail::ArenaAllocator<uint64_t>;

    // A bin of at most this many blocks lists their offsets instead of marking chunks.
    static constexpr uint32_t kListed = 4;

    struct Bin {
        uint32_t count = 0;  // free blocks of this size
        bool mapped = false; // found through the chunk bits rather than the list
        uint32_t listed[kListed] = {};
        std::unique_ptr<StartMap> chunks; // chunks that may hold one
    };

    uint32_t offsetOf(const char* block) const { return static_cast<uint32_t>(block - m_base); }
    size_t unitOf(const char* block) const { return offsetOf(block) / kUnit; }
    size_t chunkOf(const char* block) const { return unitOf(block) / kChunkUnits; }
    uint64_t largeKey(const char* block, size_t size) const {
        return (static_cast<uint64_t>(size) << 32) | offsetOf(block);
    }
    // Calls visit(block) for each free block starting in the chunk whose size word is size, in address
    // order, until it answers true.
    template <class Visit> bool anyInChunk(size_t chunk, size_t size, Visit visit) const {
        for (uint64_t bits = m_starts.word(chunk); bits; bits &= bits - 1) {
            const char* block =
                m_base + (chunk * kChunkUnits + static_cast<size_t>(__builtin_ctzll(bits))) * kUnit;
            if (sizeWord(block) == static_cast<int64_t>(size) && visit(block)) return true;
        }
        return false;
    }

    // The lowest block of a bin other than the excluded ones, clearing the chunk bits that lead nowhere.
    char* lowestIn(size_t index, const char* first, const char* second) {
        Bin& bin = m_bins[index];
        const size_t size = index * kUnit;
        if (!bin.mapped) {
            const char* found = nullptr;
            for (uint32_t i = 0; i < bin.count; ++i) {
                const char* block = m_base + bin.listed[i];
                if (block != first && block != second && (!found || block < found)) found = block;
            }
            return const_cast<char*>(found);
        }
        for (size_t chunk = bin.chunks->findFrom(0); chunk != StartMap::kNone;
             chunk = bin.chunks->findFrom(chunk + 1)) {
            const char* found = nullptr;
            bool excluded = false;
            anyInChunk(chunk, size, [&](const char* block) {
                if (block == first || block == second) {
                    excluded = true;
                    return false;
                }
                found = block;
                return true;
            });
            if (found) return const_cast<char*>(found);
            if (!excluded) bin.chunks->clear(chunk);
        }
        return nullptr;
    }

    void markBin(size_t index) {
        m_binBits[index / 64] |= uint64_t{1} << (index % 64);
        m_binSummary |= uint64_t{1} << (index / 64);
    }
    void unmarkBin(size_t index) {
        uint64_t& word = m_binBits[index / 64];
        word &= ~(uint64_t{1} << (index % 64));
        if (word == 0) m_binSummary &= ~(uint64_t{1} << (index / 64));
    }
    // The first bin at or after index that holds blocks, or kBins.
    size_t nextBin(size_t index) const {
        if (index >= kBins) return kBins;
        size_t wordIndex = index / 64;
        uint64_t word = m_binBits[wordIndex] & (~uint64_t{0} << (index % 64));
        if (word) return wordIndex * 64 + static_cast<size_t>(__builtin_ctzll(word));
        uint64_t summary = wordIndex + 1 < 64 ? m_binSummary & (~uint64_t{0} << (wordIndex + 1)) : 0;
        if (!summary) return kBins;
        wordIndex = static_cast<size_t>(__builtin_ctzll(summary));
        return wordIndex * 64 + static_cast<size_t>(__builtin_ctzll(m_binBits[wordIndex]));
    }

    const char* m_base;
    const StartMap& m_starts;
    size_t m_chunkCount;
    std::vector<Bin> m_bins;
    uint64_t m_binBits[kBins / 64] = {};
    uint64_t m_binSummary = 0;
    size_t m_exactCount = 0;
    detail::NodeArena m_arena; // declared before the set: the set's nodes go back to it first
    std::set<uint64_t, std::less<uint64_t>, Allocator> m_large;
    // The large entry the last search handed out, or end(): any erase from the set resets it.
    std::set<uint64_t, std::less<uint64_t>, Allocator>::iterator m_lastFound = m_large.end();
};

} // namespace kelvra::pool
