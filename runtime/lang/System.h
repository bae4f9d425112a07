#pragma once
// Natives of java.lang.System.
#include <cstdint>

namespace kelvra {

class Array;

class java_lang_System {
public:
    // Copies length elements (of the source's element size) from src[srcPos] to dst[dstPos];
    // overlapping ranges of one array copy as if through a temporary.
    static void arraycopy(Array* src, int32_t srcPos, Array* dst, int32_t dstPos, int32_t length);
};

} // namespace kelvra
