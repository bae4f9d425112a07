#pragma once
// The words of a pool block, read and written through memcpy: the same bytes are payload of any type
// while the block is used.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runtime/vm/VirtualMemoryManager.h"

namespace kelvra::pool {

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

} // namespace kelvra::pool
