// Fuzz target: arbitrary bytes as the game data archive "data.bar", read from its file in the data
// folder. Loading the index (counts, modified UTF-8 names, offsets and sizes) must never crash or read
// outside its buffers, and what it accepts must hold: an entry that opens gives exactly the bytes its
// record names, and an archive the data builder's strict reader accepts is indexed record for record as
// that reader sees it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "classlib/io/FileNatives.h"
#include "classlib/io/ResourceArchive.h"
#include "classlib/io/ResourceInputStream.h"
#include "classlib/vm/StaticClass.h"
#include "runtime/lang/String.h"
#include "runtime/vm/Exceptions.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/lib/Archive.h"

namespace {

using namespace kelvra;
using fuzz::unitsOf;

ObjectManager* g_manager = nullptr;

// The entry's whole content through the game's stream, or nothing when it does not open.
bool readEntry(String* name, std::vector<uint8_t>& out) {
    javax_microedition_io_ResourceInputStream* in = ResourceArchiveOpenEntry(name);
    if (!in) return false;
    ByteArray* bytes = readAllBytes(in);
    in->close();
    clearPendingException();
    out.clear();
    for (int32_t i = 0; bytes && i < bytes->length(); ++i)
        out.push_back(uint8_t((*bytes)[i]));
    return bytes != nullptr;
}

char16_t foldAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

bool sameName(const String* a, const String* b) {
    const std::u16string x = unitsOf(a), y = unitsOf(b);
    return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](char16_t p, char16_t q) {
               return foldAscii(p) == foldAscii(q);
           });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Damaged input prints a diagnostic line each, which goes to /dev/null.
    g_manager = fuzz::startFileRuntime(8u << 20, 64u << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    fuzz::writeDataArchive(std::vector<uint8_t>(data, data + size));
    // The index is read before the string pool exists, so there is none here either.
    fuzz::resetStaticBlock(false);

    ResourceArchiveLoadIndex();
    clearPendingException();
    fuzz::collectNowAndThen(g_manager);

    ArchiveStatics& archive = getStaticClass().archive;
    ObjectArray* names = archive.archiveNames;
    const int32_t count = names ? names->length() : 0;
    if (names && (archive.archiveOffsets->length() != count || archive.archiveSizes->length() != count))
        __builtin_trap();

    // Every whole record: its entry opens to exactly the bytes it names, or is refused as outside the file.
    std::vector<uint8_t> content;
    for (int32_t i = 0; i < std::min(count, 16); ++i) {
        auto* name = static_cast<String*>((*names)[i]);
        if (!name) continue;
        const int32_t offset = (*archive.archiveOffsets)[i];
        const int32_t entrySize = (*archive.archiveSizes)[i];
        const bool inside = offset >= 0 && entrySize >= 0 && uint64_t(offset) + uint64_t(entrySize) <= size;
        // The first record of that name answers the lookup.
        int32_t first = 0;
        while (first < i) {
            auto* other = static_cast<String*>((*names)[first]);
            if (other && sameName(other, name)) break;
            ++first;
        }
        if (first != i) continue;
        // Asked for with the leading '/' the lookup drops, so a name that itself starts with '/' is found.
        const std::u16string key = u"/" + unitsOf(name);
        const bool opened = readEntry(fuzz::stringOf(key), content);
        if (opened != inside) __builtin_trap();
        if (opened && (content.size() != size_t(entrySize) ||
                       !std::equal(content.begin(), content.end(), data + offset)))
            __builtin_trap();
    }
    readEntry(String::initFromCString("/no such entry"), content);

    // What the strict reader makes of the archive, when it takes it.
    if (const auto records = fuzz::strictRead<tools::ArchiveError>([&] {
            return tools::parseArchiveIndex({data, size});
        })) {
        if (size_t(count) != records->size()) __builtin_trap();
        for (size_t i = 0; i < records->size(); ++i) {
            const tools::ArchiveRecord& record = (*records)[i];
            if (unitsOf(static_cast<String*>((*names)[int32_t(i)])) != record.name ||
                (*archive.archiveOffsets)[int32_t(i)] != record.offset ||
                (*archive.archiveSizes)[int32_t(i)] != record.size)
                __builtin_trap();
        }
    }

    clearStaticClass();
    fuzz::collectInput(g_manager);
    return 0;
}
