#include "runtime/vm/StringLiteralPool.h"

#include "runtime/lang/String.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {

namespace {
ObjectArray* g_stringPool = nullptr;
} // namespace

// Callers assume a valid number; a bad one answers null rather than reading outside the array.
String* StringLiteralPool(int32_t n) {
    ObjectArray* pool = g_stringPool;
    if (!pool) {
        reportNullPointer();
        return nullptr;
    }
    if (n < 0 || n >= pool->length() || !pool->data()) {
        DebugPrintf("StringLiteralPool: %d outside the pool of %d\n", n, pool->length());
        printStackTrace();
        return nullptr;
    }
    return static_cast<String*>((*pool)[n]);
}

void setStringPool(ObjectArray* pool) {
    g_stringPool = pool;
}
ObjectArray* stringPool() {
    return g_stringPool;
}
ObjectArray** stringPoolField() {
    return &g_stringPool;
}

} // namespace kelvra
