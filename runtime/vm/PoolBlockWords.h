#pragma once
// The words of a pool block, read and written as relaxed atomics (plain moves on x86_64): the same
// bytes are payload of any type while the block is used, and a thread freeing a block into its own
// kept slot rewrites the size word while another, under the pool's lock, may read it as a neighbour.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runtime/vm/VirtualMemoryManager.h"

namespace kelvra::pool {

// Block words are unit-aligned.
static_assert(kUnit % alignof(int64_t) == 0 && kUnit % alignof(void*) == 0);

inline int64_t sizeWord(const char* block) {
    return __atomic_load_n(reinterpret_cast<const int64_t*>(block), __ATOMIC_RELAXED);
}
inline void setSizeWord(char* block, int64_t value) {
    __atomic_store_n(reinterpret_cast<int64_t*>(block), value, __ATOMIC_RELAXED);
}
inline char* pointerWord(const char* block, size_t index) {
    return __atomic_load_n(reinterpret_cast<char* const*>(block + index * kWordSize), __ATOMIC_RELAXED);
}
inline void setPointerWord(char* block, size_t index, const void* value) {
    __atomic_store_n(reinterpret_cast<char**>(block + index * kWordSize),
                     const_cast<char*>(static_cast<const char*>(value)), __ATOMIC_RELAXED);
}

} // namespace kelvra::pool
