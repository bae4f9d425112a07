// Fuzz target: arbitrary bytes as a pack's main file and sub-files, served from memory. The reader,
// the typed-array reader, the byte-string table and the text pack must never crash or read outside
// their buffers, whatever the headers, tables and entries say.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "classlib/io/ByteArrayInputStream.h"
#include "gamelib/data/Pack.h"
#include "gamelib/data/TextPack.h"
#include "runtime/StringPool.h"
#include "runtime/lang/String.h"
#include "runtime/platform/Variant.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/ObjectManager.h"
#include "runtime/vm/StringLiteralPool.h"
#include "runtime/vm/VmContext.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/PackFuzzFormat.h"

namespace {

using namespace kelvra;

std::map<std::string, std::vector<uint8_t>> g_files;
ObjectManager* g_manager = nullptr;

java_io_InputStream* openFromInput(String* name) {
    std::string key;
    for (int32_t i = 0; name && i < name->length(); ++i)
        key.push_back(char(name->chars()[i]));
    auto it = g_files.find(key);
    if (it == g_files.end()) return nullptr;
    ByteArray* bytes = fuzz::byteArrayOf(it->second.data(), it->second.size());
    return bytes ? java_io_ByteArrayInputStream::create(bytes) : nullptr;
}

String* ascii(const char* text) {
    return String::initFromCString(text);
}

// The pool entries the reader and the text pack use; every other entry is empty.
void installPool() {
    ObjectArray* pool = newObjectArray(nullptr, pool::kLanguageTr + 1);
    for (int32_t i = 0; i < pool->length(); ++i)
        (*pool)[i] = ascii("");
    (*pool)[pool::kSubFileSeparator] = ascii(".");
    (*pool)[pool::kTextEncoding] = ascii("UTF-8");
    setStringPool(pool);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Damaged input prints a diagnostic line each, which goes to /dev/null.
    g_manager = fuzz::startRuntime(8u << 20, 96u << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_files.clear();
    auto files = fuzz::splitPackFiles(data, size);
    for (size_t k = 0; k < files.size(); ++k)
        g_files[fuzz::packFileName(k)] = std::move(files[k]);

    installPool();
    clearPackStatics();
    clearTextStatics();
    TextStaticInit();
    setPackStreamOpener(openFromInput);

    PackOpen(ascii("f"));
    const int32_t count = std::min(PackEntryCount(), 24);
    for (int32_t i = 0; i < count; ++i) {
        PackReadEntry(i);
        clearPendingException();
        PackReadEntryArray(count - 1 - i);
        clearPendingException();
    }
    PackReadEntry(-1);
    PackReadEntry(count);
    PackReopenStream(ascii("f.1"));
    clearPendingException();
    PackLoadTextPack(ascii("f"), 0);
    for (int32_t i = -1; i <= textStatics().textCount && i < 32; ++i)
        zrtext::formatText(zrtext::getString(i) ? zrtext::getString(i) : ascii("%s0%"), nullptr);
    clearPendingException();

    clearPackStatics();
    clearTextStatics();
    setStringPool(nullptr);
    g_manager->gc(gcflags::kFreeAll);
    return 0;
}
