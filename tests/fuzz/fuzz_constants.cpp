// Fuzz target: arbitrary bytes as the string pool "/constants.bin", read from the archive in the data
// folder by LoadStringConstants. Loading must never crash or read outside its buffers; it fails with a
// reason and leaves no pool, or leaves a pool of exactly the count's strings, none null. A file the data
// builder's strict reader accepts must load, to the same strings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "classlib/vm/StaticInitialiser.h"
#include "runtime/lang/String.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/StringLiteralPool.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/lib/StringPoolTable.h"

namespace {

using namespace kelvra;

ObjectManager* g_manager = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_manager = fuzz::startFileRuntime(8u << 20, 64u << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    fuzz::writeDataArchiveOf("constants.bin", data, size);
    // As at start-up: no pool yet.
    fuzz::resetStaticBlock(false);

    std::string why;
    const bool loaded = LoadStringConstants(&why);
    if (exceptionPending(0)) __builtin_trap();
    fuzz::collectNowAndThen(g_manager);
    ObjectArray* pool = stringPool();
    if (loaded != why.empty() || loaded != (pool != nullptr)) __builtin_trap();
    const int32_t count =
        size >= 4
            ? int32_t(uint32_t(data[0]) << 24 | uint32_t(data[1]) << 16 | uint32_t(data[2]) << 8 | data[3])
            : -1;
    if (pool && pool->length() != count) __builtin_trap();
    for (int32_t i = 0; pool && i < pool->length(); ++i)
        if (!(*pool)[i]) __builtin_trap();

    if (const auto strict = fuzz::strictRead<tools::StringPoolError>([&] {
            return tools::readConstantsBin({data, size});
        })) {
        if (!pool || size_t(pool->length()) != strict->size()) __builtin_trap();
        for (size_t i = 0; i < strict->size(); ++i)
            if (fuzz::unitsOf(static_cast<String*>((*pool)[int32_t(i)])) != (*strict)[i]) __builtin_trap();
    }

    clearStaticClass();
    // The pooled strings are made never collectable, as the program's are: only freeing everything
    // takes them.
    clearPendingException();
    g_manager->gc(gcflags::kFreeAll);
    return 0;
}
