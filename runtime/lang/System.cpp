/*
 * Copies ranges between arrays after staged argument checks, and passes time and collection
 * requests on to the host and the runtime hooks. For a copy, the arrays and their kind are checked
 * before the positions, because the range checks read both arrays' lengths.
 */
#include "runtime/lang/System.h"

#include <cstring>

#include "host/Clock.h"
#include "runtime/platform/Debug.h"
#include "runtime/platform/Variant.h"
#include "runtime/vm/ArgumentChecks.h"
#include "runtime/vm/Array.h"
#include "runtime/vm/RuntimeHooks.h"

namespace kelvra {

namespace {

struct CopyArgs {
    Array* src;
    int32_t srcPos;
    Array* dst;
    int32_t dstPos;
    int32_t length;
};

// Adds in 64 bits, so position 5 with length 2147483647 gives 2147483652 instead of wrapping to a
// negative end that would pass the range check.
int64_t end(int32_t pos, int32_t length) {
    return static_cast<int64_t>(pos) + length;
}

// Both arrays and the kind, before a length of 0 returns.
constexpr ArgumentCheck<CopyArgs> kCopyKindChecks[] = {
    {"NullPointerException", [](const CopyArgs& a) { return !a.src || !a.dst; }, CheckEnd::Here},
    {"ArrayStoreException", [](const CopyArgs& a) { return a.src->classId() != a.dst->classId(); }},
    {"arraycopy length", [](const CopyArgs& a) { return a.length < 0; }, CheckEnd::Here},
};
// The range inside each array.
constexpr ArgumentCheck<CopyArgs> kCopyRangeChecks[] = {
    {"src_position", [](const CopyArgs& a) { return a.srcPos < 0; }},
    {"dst_position", [](const CopyArgs& a) { return a.dstPos < 0; }},
    {"src_position", [](const CopyArgs& a) { return a.srcPos >= a.src->length(); }},
    {"dst_position", [](const CopyArgs& a) { return a.dstPos >= a.dst->length(); }},
    {"src_position", [](const CopyArgs& a) { return end(a.srcPos, a.length) > a.src->length(); }},
    {"dst_position", [](const CopyArgs& a) { return end(a.dstPos, a.length) > a.dst->length(); }},
};

// kelvra_vga's own diagnostic for a refused copy (kelvra_qvga has reported each failed check).
void refused() {
    if (!currentVariant().runtimeArgumentChecks) DebugPrintf("arraycopy: bad arguments\n");
}

} // namespace

// A failed check copies nothing, so no copy reaches outside either element block.
void java_lang_System::arraycopy(Array* src, int32_t srcPos, Array* dst, int32_t dstPos, int32_t length) {
    const bool checking = currentVariant().runtimeArgumentChecks;
    // Without runtime checks an empty copy returns before the arrays are looked at, so even null
    // arrays go unreported.
    if (length == 0 && !checking) return;
    const CopyArgs args{src, srcPos, dst, dstPos, length};
    if (!passesChecks(kCopyKindChecks, args)) return refused();
    // This return must precede the range checks: they refuse a position equal to the array's
    // length, which an empty copy may have.
    if (length == 0) return;
    if (!passesChecks(kCopyRangeChecks, args)) return refused();
    // The source's element size serves both arrays because their class ids were found equal.
    const size_t size = static_cast<size_t>(src->elementSize());
    auto* from = static_cast<char*>(src->m_data) + static_cast<size_t>(srcPos) * size;
    auto* to = static_cast<char*>(dst->m_data) + static_cast<size_t>(dstPos) * size;
    const size_t bytes = static_cast<size_t>(length) * size;
    // Within one array the ranges may overlap, which memcpy does not allow.
    if (src == dst)
        memmove(to, from, bytes);
    else
        memcpy(to, from, bytes);
}

int64_t java_lang_System::currentTimeMillis() {
    return static_cast<int64_t>(host::tickCount());
}

void java_lang_System::gc() {
    // With no collect hook set, the request does nothing.
    if (auto collect = runtimeHooks().collect) collect(0);
}

} // namespace kelvra
