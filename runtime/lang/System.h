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

    // The millisecond tick count widened to 64 bits: the high word is always 0, and the value wraps
    // with the 32-bit tick. Frame timing, timers and random seeds all run on this base; under a fixed
    // frame clock (host/Clock.h) it moves only as frames are presented.
    static int64_t currentTimeMillis();

    // Asks the object manager for a collection with flags 0, which it skips within its minimum
    // interval of the previous one. Does nothing before the object manager is installed.
    static void gc();
};

} // namespace kelvra
