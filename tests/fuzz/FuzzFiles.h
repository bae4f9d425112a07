#pragma once
// What the targets that read through the game's file layer share: a private root R (KELVRA_HOME) for the
// whole run, files written into its data folder (the data archive among them), the static block reset
// between inputs, and the program's own string pool (file names and messages come from it).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "classlib/vm/StaticClass.h"
#include "host/Files.h"
#include "runtime/lang/String.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/StringLiteralPool.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/lib/Archive.h"
#include "tools/lib/StringPoolTable.h"

#ifndef KELVRA_SOURCE_DIR
#define KELVRA_SOURCE_DIR "."
#endif

namespace kelvra::fuzz {

namespace detail {
inline std::filesystem::path& homeFolder() {
    static std::filesystem::path folder;
    return folder;
}
inline void removeHome() {
    std::error_code ignored;
    std::filesystem::remove_all(homeFolder(), ignored);
}
} // namespace detail

// Makes a fresh root, points KELVRA_HOME at it and removes it at exit. It lies in memory (/dev/shm) where
// there is such a folder, since the record store syncs every file it writes.
inline bool useFuzzHome() {
    std::error_code ignored;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ignored)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "kelvra-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return false;
    }
    detail::homeFolder() = pattern;
    std::atexit(detail::removeHome);
    ::setenv("KELVRA_HOME", pattern.c_str(), 1);
    host::reloadFileEnvironment();
    return true;
}

// startRuntime, in a root of its own.
inline ObjectManager* startFileRuntime(size_t objectPool, size_t dataPool) {
    ObjectManager* manager = startRuntime(objectPool, dataPool);
    if (!useFuzzHome()) std::abort();
    return manager;
}

// R/quellmar/kelvra, made by the host on first use.
inline std::filesystem::path dataFolder() {
    return host::dataFolderOnDisk();
}

// Empties the data folder, so no file of an earlier input is seen.
inline void clearDataFolder() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(dataFolder(), ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

inline bool writeDiskFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f && std::fclose(f) != 0) ok = false;
    return ok;
}

// The bytes as the game data archive "data.bar"; a file that cannot be written ends the run.
inline void writeDataArchive(const std::vector<uint8_t>& bytes) {
    if (!writeDiskFile(dataFolder() / "data.bar", bytes)) std::abort();
}

// A data archive of the one entry holding the bytes.
inline void writeDataArchiveOf(std::string_view entry, const uint8_t* data, size_t size) {
    tools::ArchiveWriter archive;
    archive.add(entry, std::vector<uint8_t>(data, data + size));
    writeDataArchive(archive.bytes());
}

// The program's pool, made once from the repository's table and kept for the whole run: a target that
// needs it puts it back after each reset, so the strings are not made again for every input.
inline ObjectArray* programPool() {
    static ObjectArray* pool = [] {
        auto entries = tools::loadStringPoolTable(KELVRA_SOURCE_DIR "/data/string_pool.tsv");
        ObjectArray* strings = newObjectArray(nullptr, int32_t(entries.size()));
        for (auto& entry : entries) {
            String* text = String::initFromUnits(entry.text.data(), 0, int32_t(entry.text.size()));
            // Kept past every collection, as the program's own pool is.
            text->setCollectable(false);
            (*strings)[entry.number] = text;
        }
        strings->setCollectable(false);
        return strings;
    }();
    return pool;
}

// The static block as start-up leaves it before game code runs: cleared, its roots registered, and the
// program's string pool in place when asked for.
inline void resetStaticBlock(bool withPool) {
    clearStaticClass();
    fillStaticRootTable();
    if (withPool) setStringPool(programPool());
}

} // namespace kelvra::fuzz
