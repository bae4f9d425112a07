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
#include "runtime/vm/RuntimeHooks.h"

namespace kelvra {

namespace {

using pool::kMinBlockSize;
using pool::kUnit;
using pool::kWordSize;

// Block words are read and written through memcpy: the same bytes are payload of any type while the
// block is used.
inline int64_t sizeWord(const char* block) {
    int64_t value;
    std::memcpy(&value, block, sizeof value);
    return value;
}
inline void setSizeWord(char* block, int64_t value) {
    std::memcpy(block, &value, sizeof value);
}
inline char* pointerWord(const char* block, size_t index) {
    char* value;
    std::memcpy(&value, block + index * kWordSize, sizeof value);
    return value;
}
inline void setPointerWord(char* block, size_t index, const void* value) {
    std::memcpy(block + index * kWordSize, &value, sizeof value);
}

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

} // namespace

// One bit per unit of the pool, set where a free block starts, with summary levels above it (a bit
// per non-empty word of the level below). Finding the free block below or above an address takes a
// few word reads; the bits in address order are the free list.
class VirtualMemoryManager::StartMap {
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
class VirtualMemoryManager::SizeIndex {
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
    void replace(const char* block, size_t size, const char* rest, size_t restSize) {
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
    char* find(size_t need, const char* first = nullptr, const char* second = nullptr) {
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
    using Allocator = ArenaAllocator<uint64_t>;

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
    NodeArena m_arena; // declared before the set: the set's nodes go back to it first
    std::set<uint64_t, std::less<uint64_t>, Allocator> m_large;
    // The large entry the last search handed out, or end(): any erase from the set resets it.
    std::set<uint64_t, std::less<uint64_t>, Allocator>::iterator m_lastFound = m_large.end();
};

// Blocks freed recently, kept whole and marked (see kCachedMark) in a list per exact size, so that a
// request of a size just freed takes one back without the size index, the start map or a merge. They
// count as neither used nor free; every walk, compaction and count merges them back into the pool
// first, and so does a request the lists and the pool's free blocks cannot meet.
class VirtualMemoryManager::FreedCache {
  public:
    static constexpr size_t kBins = pool::kCacheSizeLimit / kUnit;
    static_assert(kBins % 64 == 0, "the lists' bitmap has whole words");

    explicit FreedCache(size_t limitBytes) : m_limitBytes(limitBytes), m_heads(kBins, nullptr) {}

    // A block of exactly size bytes off its list, unmarked (still headed as used), or null.
    char* take(size_t size) {
        if (size >= pool::kCacheSizeLimit) return nullptr;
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
    bool fits(size_t size) const { return size < pool::kCacheSizeLimit && m_bytes + size <= m_limitBytes; }
    void keep(char* block, size_t size) {
        char*& head = m_heads[size / kUnit];
        setSizeWord(block, -static_cast<int64_t>(size | pool::kCachedMark));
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
    m_startMap = std::make_unique<StartMap>(size / kUnit);
    m_sizeIndex = std::make_unique<SizeIndex>(m_base, size, *m_startMap);
    m_cache = std::make_unique<FreedCache>(size >> pool::kCacheShareShift);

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

char* VirtualMemoryManager::bestFit(size_t need) {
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
    return index == StartMap::kNone ? nullptr : m_base + index * kUnit;
}

char* VirtualMemoryManager::nextFree(const char* block) const {
    size_t index = m_startMap->findFrom(static_cast<size_t>(block - m_base) / kUnit + 1);
    return index == StartMap::kNone ? nullptr : m_base + index * kUnit;
}

// Hands need bytes of free block F out as a used block: F whole when the leftover is small,
// otherwise its front, the rest staying free.
void VirtualMemoryManager::carve(char* block, size_t need) {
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
    m_heapUsed += static_cast<int32_t>(taken);
    trackPeak();
}

// Returns a block of size bytes, no longer counted as used, to the free blocks and merges it with free
// neighbours. The freed bytes are not cleared.
void VirtualMemoryManager::release(char* block, size_t size) {
    size_t unitIndex = static_cast<size_t>(block - m_base) / kUnit;
    size_t prevIndex = m_startMap->findBefore(unitIndex);
    char* prev = prevIndex == StartMap::kNone ? nullptr : m_base + prevIndex * kUnit;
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

void VirtualMemoryManager::mergeKept() {
    m_cache->drain([this](char* block, size_t size) { release(block, size); });
}

void VirtualMemoryManager::reportFailure(size_t need) const {
    int needed = need > INT_MAX ? INT_MAX : static_cast<int>(need);
    DebugPrintf("totalFragmentSizeNeeded=%d m_heapUsed=%d m_heapSize=%d\n", needed, m_heapUsed,
                static_cast<int>(m_heapSize));
    reportCheck("Malloc failed");
}

void* VirtualMemoryManager::Alloc(size_t request) {
    size_t need = blockSizeFor(request);
    std::unique_lock guard(m_lock);
    if (m_backOff.active) m_backOff.allocated += need;
    if (char* block = m_cache->take(need)) {
        if (m_relocatable) setOwner(block, nullptr);
        m_heapUsed += static_cast<int32_t>(need);
        trackPeak();
        return block + m_headerSize;
    }
    char* block = bestFit(need);
    if (!block && m_cache->count() != 0) {
        mergeKept();
        block = bestFit(need);
    }
    if (block) {
        carve(block, need);
        return block + m_headerSize;
    }
    // The data pool's caller falls back to the process heap. After a collection that made no room,
    // more collections would only stop the world again for nothing until enough has been allocated
    // (and so may have died) or enough time has passed.
    if (m_relocatable && m_backOff.active) {
        const bool over = m_backOff.allocated >= pool::kBackOffBytes ||
                          std::chrono::steady_clock::now() - m_backOff.since >= pool::kBackOffTime;
        if (!over) return nullptr;
        m_backOff.active = false;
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
        m_backOff = {true, 0, std::chrono::steady_clock::now()};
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
    if (!block && self.m_relocatable && static_cast<size_t>(self.m_heapUsed) + retry.need < self.m_heapSize) {
        block = static_cast<char*>(self.Defragment(retry.need));
        if (!block) block = static_cast<char*>(self.DefragmentGrow(retry.need));
    }
    if (!block) {
        self.reportFailure(retry.need);
        return;
    }
    self.carve(block, retry.need);
    retry.payload = block + self.m_headerSize;
}

int VirtualMemoryManager::FreeFragment(void* payload) {
    if (!contains(payload)) return 0;
    std::lock_guard guard(m_lock);
    char* block = usedBlockOf(payload);
    if (!block) {
        DebugPrintf("FreeFragment: %p is not a used block of the pool\n", payload);
        return -1;
    }
    const size_t size = usedSize(block);
    m_heapUsed -= static_cast<int32_t>(size);
    if (size < pool::kCacheSizeLimit) {
        // Past the bound a few kept blocks merge back to make room, so that the lists follow what is
        // being freed now and no free holds the lock for long.
        size_t evictedSize = 0;
        for (int i = 0; i < pool::kEvictionsPerFree && !m_cache->fits(size); ++i)
            if (char* evicted = m_cache->evict(&evictedSize)) release(evicted, evictedSize);
        if (m_cache->fits(size)) {
            m_cache->keep(block, size);
            return 1;
        }
    }
    release(block, size);
    return 1;
}

// A block outside the arena has no header to write the owner into: it is reported and left alone.
void VirtualMemoryManager::setFragmentRelocPointer(void* payload, void* ownerAddress) {
    if (!m_relocatable) return;
    if (!contains(payload)) {
        if (payload) reportCheck("setFragmentRelocPointer");
        return;
    }
    std::lock_guard guard(m_lock);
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
    m_heapUsed -= static_cast<int32_t>(length);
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
    mergeKept();
    for (char* block = m_base; block < end();) {
        int64_t size = sizeWord(block);
        visit(block, size, block + m_headerSize);
        block += size < 0 ? -size : size;
    }
}

void VirtualMemoryManager::forEachFreeBlock(const std::function<void(void*, size_t)>& visit) {
    std::lock_guard guard(m_lock);
    mergeKept();
    for (char* block = firstFree(); block; block = nextFree(block))
        visit(block, freeSize(block));
}

bool VirtualMemoryManager::checkIntegrity(std::string* fault) {
    std::lock_guard guard(m_lock);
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
    if (used != m_heapUsed) return fail("m_heapUsed " + std::to_string(m_heapUsed), m_base);
    if (m_sizeIndex->count() != static_cast<size_t>(frees)) return fail("stale size index entries", m_base);
    if (m_startMap->count() != static_cast<size_t>(frees)) return fail("stale start map bits", m_base);
    if (m_peakUsed < m_heapUsed) return fail("peak below used", m_base);
    if (kept != m_cache->count() || keptBytes != m_cache->bytes())
        return fail("kept blocks " + std::to_string(m_cache->count()), m_base);
    // Every listed block is a kept block of its list's size; a list that loops would list too many.
    int32_t listed = 0;
    const char* misfiled = nullptr;
    m_cache->forEach([&](const char* entry, size_t length) {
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
