#pragma once
// What the fuzz targets and their seed programs share: the runtime a target runs in, texts in and out of
// it, and writing a seed corpus.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/lang/String.h"
#include "runtime/platform/Variant.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/Array.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/ObjectManager.h"
#include "runtime/vm/VmContext.h"

namespace kelvra::fuzz {

using Seeds = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// Writes each seed as folder/name; prints what could not be written and answers false.
inline bool writeSeeds(const std::string& folder, const Seeds& seeds) {
    for (const auto& [name, bytes] : seeds) {
        const std::string path = folder + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (f && std::fclose(f) != 0) ok = false;
        if (!ok) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

// A seed program's main: its one argument is the corpus folder, and the seeds are made only once that is
// given.
inline int seedProgram(int argc, char** argv, Seeds (*makeSeeds)()) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    return writeSeeds(argv[1], makeSeeds()) ? 0 : 1;
}

// The text's characters as bytes, one each (a literal with NULs goes in as a sized string_view).
inline std::vector<uint8_t> textBytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// An input that starts with a control byte the target reads first, then the bytes it feeds on.
inline std::vector<uint8_t> withControl(uint8_t control, const std::vector<uint8_t>& rest) {
    std::vector<uint8_t> out{control};
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// A target's runtime: kelvra_vga's class tables, pools of the given sizes and an object manager, with
// this thread registered. Diagnostics go to /dev/null; the fuzzer's own report is on stderr.
inline ObjectManager* startRuntime(size_t objectPool, size_t dataPool) {
    if (!std::freopen("/dev/null", "w", stdout)) std::fprintf(stderr, "diagnostics stay on stdout\n");
    selectVariant(vgaVariant());
    createMemoryManagers(objectPool, dataPool);
    auto* manager = new ObjectManager();
    registerCurrentThread();
    return manager;
}

// Every kCollectEvery inputs a target forces a collection while its input's objects are held only where
// the code under test keeps them: an object behind a reference the collector cannot see is then freed,
// and its next use is a reported fault rather than a silent one.
constexpr uint64_t kCollectEvery = 256;
inline void collectNowAndThen(ObjectManager* manager) {
    static uint64_t inputs = 0;
    if (++inputs % kCollectEvery == 0) manager->gc(gcflags::kForced);
}

// The end of an input whose statics are already cleared: a marking collection frees what the input
// made. Unlike freeing everything, it keeps what the target holds for the whole run (a string pool made
// never collectable), so that is not made again for every input.
inline void collectInput(ObjectManager* manager) {
    clearPendingException();
    manager->gc(gcflags::kForced);
}

// A new byte array holding the bytes; null when the pool cannot supply it.
inline ByteArray* byteArrayOf(const uint8_t* data, size_t size) {
    ByteArray* array = newByteArray(int32_t(size));
    if (!array) return nullptr;
    for (size_t i = 0; i < size; ++i)
        (*array)[int32_t(i)] = int8_t(data[i]);
    return array;
}

// A string's UTF-16 units; none for null.
inline std::u16string unitsOf(const String* s) {
    return s ? std::u16string(s->chars(), size_t(s->length())) : std::u16string();
}

inline String* stringOf(const std::u16string& units) {
    return String::initFromUnits(units.data(), 0, int32_t(units.size()));
}

// What a strict reader (the data builder's) makes of an input; nothing when it refuses it with an Error.
template <class Error, class Read> auto strictRead(Read read) -> std::optional<decltype(read())> {
    try {
        return read();
    } catch (const Error&) {
        return std::nullopt;
    }
}

} // namespace kelvra::fuzz
