#include "runtime/lang/System.h"

#include <cstring>

#include "host/Clock.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/Array.h"
#include "runtime/vm/RuntimeHooks.h"

namespace kelvra {

namespace {
// The copy works in the source's element size; the range must lie inside the block of each array.
bool rangeFits(Array* array, int32_t pos, int32_t length, int64_t elementSize) {
    int64_t capacity = static_cast<int64_t>(array->m_length > 0 ? array->m_length : 0) * array->elementSize();
    return pos >= 0 && (static_cast<int64_t>(pos) + length) * elementSize <= capacity;
}
} // namespace

void java_lang_System::arraycopy(Array* src, int32_t srcPos, Array* dst, int32_t dstPos, int32_t length) {
    if (length == 0) return;
    // Callers pass valid arguments; a bad one is reported and copies nothing rather than writing
    // outside an element block.
    int64_t elementSize = src ? src->elementSize() : 0;
    if (!src || !dst || length < 0 || !rangeFits(src, srcPos, length, elementSize) ||
        !rangeFits(dst, dstPos, length, elementSize)) {
        DebugPrintf("arraycopy: bad arguments\n");
        return;
    }
    size_t size = static_cast<size_t>(elementSize);
    auto* from = static_cast<char*>(src->m_data) + static_cast<size_t>(srcPos) * size;
    auto* to = static_cast<char*>(dst->m_data) + static_cast<size_t>(dstPos) * size;
    size_t bytes = static_cast<size_t>(length) * size;
    if (src == dst)
        memmove(to, from, bytes);
    else
        memcpy(to, from, bytes);
}

int64_t java_lang_System::currentTimeMillis() {
    return static_cast<int64_t>(host::tickCount());
}

void java_lang_System::gc() {
    if (auto collect = runtimeHooks().collect) collect(0);
}

} // namespace kelvra
