// Fuzz target: arbitrary bytes as a record store's index file and record files, in the data folder,
// read through the same file layer the game uses. A store either opens and reads back exactly the
// records its index names (each record file's bytes, null for a missing file) or refuses with
// RecordStoreException; a changed store, with any one of its file writes failing, reopens holding what
// the store object holds, every record the old bytes or the new.
//
// Input: byte 0 picks the failing file call of the change round (0: none, k: the k-th); the rest is split
// as fuzz_pack's input is (PackFuzzFormat.h): file 0 is the index, files 1 to 3 the record files of the
// index's first three ids (or of ids 1 to 3 when the index names fewer).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "classlib/lang/Integer.h"
#include "classlib/rms/RecordEnumeration.h"
#include "classlib/rms/RecordStore.h"
#include "classlib/util/Vector.h"
#include "host/Files.h"
#include "runtime/lang/String.h"
#include "runtime/lang/StringCText.h"
#include "runtime/lang/Throwable.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/PackFuzzFormat.h"

namespace {

using namespace kelvra;
using RecordStore = javax_microedition_rms_RecordStore;
using Bytes = std::vector<uint8_t>;

ObjectManager* g_manager = nullptr;
int g_fileCalls = 0;
int g_failingCall = 0;

int32_t intAt(const Bytes& b, size_t at) {
    return int32_t(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]);
}

// The index as the store's contract describes a sound one: empty (a deleted store), or lastId, n and n
// distinct ids in 1..lastId, nothing more.
bool soundIndex(const Bytes& index, int32_t& lastId, std::vector<int32_t>& ids) {
    lastId = 0;
    ids.clear();
    if (index.empty()) return true;
    if (index.size() < 8) return false;
    lastId = intAt(index, 0);
    const int32_t n = intAt(index, 4);
    if (lastId < 0 || n < 0 || index.size() != 8 + 4 * uint64_t(n)) return false;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t id = intAt(index, 8 + 4 * size_t(i));
        if (id < 1 || id > lastId || std::count(ids.begin(), ids.end(), id)) return false;
        ids.push_back(id);
    }
    return true;
}

std::string diskPath(String* devicePath) {
    return host::diskPathOf(toCText(devicePath)).value_or("");
}

std::optional<Bytes> bytesOf(ByteArray* a) {
    if (!a) return std::nullopt;
    return Bytes(reinterpret_cast<const uint8_t*>(a->data()),
                 reinterpret_cast<const uint8_t*>(a->data()) + a->length());
}

std::vector<int32_t> idsOf(RecordStore* store) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < store->getNumRecords(); ++i)
        out.push_back(static_cast<java_lang_Integer*>(store->ids->elementAt(i))->intValue());
    return out;
}

bool pendingIs(Cls cls) {
    java_lang_Throwable* thrown = pendingException();
    return thrown && instanceOf(thrown, cls);
}

String* storeName() {
    return String::initFromCString("fuzz");
}

// Record contents a reopened store may show: one of the listed byte strings (none: the file is missing).
using Allowed = std::map<int32_t, std::vector<std::optional<Bytes>>>;

bool allowed(const Allowed& table, int32_t id, const std::optional<Bytes>& content) {
    auto it = table.find(id);
    if (it == table.end()) return true;
    return std::find(it->second.begin(), it->second.end(), content) != it->second.end();
}

// Adds, rewrites and deletes a record, walks an enumeration and closes, with the chosen file call
// failing; then checks a reopened store against the object.
void changeAndReopen(RecordStore* store, Allowed& contents, const Bytes& payload) {
    g_fileCalls = 0;
    host::setFileFaultInjector([](host::FileOp) { return ++g_fileCalls == g_failingCall; });

    ByteArray* data = fuzz::byteArrayOf(payload.data(), payload.size());
    const int32_t lastBefore = store->lastId;
    const int32_t added = store->addRecord(data, 0, data ? data->length() : 0);
    if (added) {
        if (added != lastBefore + 1 || store->lastId != added) __builtin_trap();
        contents[added] = {payload};
    } else if (store->lastId != lastBefore) {
        __builtin_trap();
    }
    clearPendingException();

    std::vector<int32_t> ids = idsOf(store);
    if (!ids.empty()) {
        const Bytes rewritten = {'s', 'e', 't'};
        auto& choices = contents[ids.front()];
        store->setRecord(ids.front(), fuzz::byteArrayOf(rewritten.data(), rewritten.size()), 0, 3);
        if (exceptionPending(0))
            choices.push_back(rewritten);
        else
            choices = {rewritten};
        clearPendingException();
    }
    if (ids.size() >= 2) {
        store->deleteRecord(ids.back());
        const std::vector<int32_t> after = idsOf(store);
        if (after.size() != ids.size() - (std::count(after.begin(), after.end(), ids.back()) ? 0 : 1))
            __builtin_trap();
        clearPendingException();
    }
    if (javax_microedition_rms_RecordEnumerationImpl* walk =
            store->enumerateRecords(nullptr, nullptr, false)) {
        if (walk->numRecords() != store->getNumRecords()) __builtin_trap();
        for (int32_t i = 0; i < walk->numRecords() && walk->hasNextElement(); ++i) {
            walk->nextRecord();
            clearPendingException();
        }
    }
    store->closeRecordStore();
    clearPendingException();
    host::setFileFaultInjector({});
    fuzz::collectNowAndThen(g_manager);

    RecordStore* reopened = RecordStore::openRecordStore(storeName(), false);
    // Its index file was there from the start, and no failed write may leave it damaged.
    if (!reopened) __builtin_trap();
    if (reopened->lastId != store->lastId || idsOf(reopened) != idsOf(store)) __builtin_trap();
    for (int32_t id : idsOf(reopened)) {
        if (!allowed(contents, id, bytesOf(reopened->getRecord(id)))) __builtin_trap();
        clearPendingException();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_manager = fuzz::startFileRuntime(8u << 20, 64u << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 16)) return 0;
    g_failingCall = data[0] % 16;
    std::vector<Bytes> files = fuzz::splitPackFiles(data + 1, size - 1);
    if (files.empty()) files.emplace_back();
    const Bytes& index = files[0];

    fuzz::clearDataFolder();
    fuzz::resetStaticBlock(true);

    // A store that does not exist yet tells the paths of its files.
    RecordStore* paths = RecordStore::openRecordStore(storeName(), true);
    if (!paths) __builtin_trap();
    int32_t lastId;
    std::vector<int32_t> namedIds;
    const bool sound = soundIndex(index, lastId, namedIds);
    Allowed contents;
    if (!fuzz::writeDiskFile(diskPath(paths->path), index)) std::abort();
    for (size_t k = 1; k < files.size(); ++k) {
        int32_t id = int32_t(k);
        if (index.size() >= 8 + 4 * k) id = intAt(index, 4 + 4 * k);
        String* recordPath = paths->RecordFilePath(id);
        if (recordPath && !contents.count(id)) {
            if (!fuzz::writeDiskFile(diskPath(recordPath), files[k]))
                continue; // an id no file can be named by
            contents[id] = {files[k]};
        }
    }
    for (int32_t id : namedIds)
        if (!contents.count(id)) contents[id] = {std::nullopt};

    RecordStore* store = RecordStore::openRecordStore(storeName(), false);
    if (!store) {
        // Refused with the diagnostic, and only a damaged index is refused.
        if (!pendingIs(Cls::javax_microedition_rms_RecordStoreException) || sound) __builtin_trap();
    } else {
        if (!sound || store->lastId != lastId || idsOf(store) != namedIds) __builtin_trap();
        for (int32_t id : namedIds) {
            const std::optional<Bytes> record = bytesOf(store->getRecord(id));
            if (exceptionPending(0) || !allowed(contents, id, record)) __builtin_trap();
            if (store->getRecordSize(id) != (record ? int32_t(record->size()) : 0)) __builtin_trap();
        }
        if (lastId < INT32_MAX) {
            store->getRecord(lastId + 1);
            if (!pendingIs(Cls::javax_microedition_rms_InvalidRecordIDException)) __builtin_trap();
        }
        clearPendingException();
        changeAndReopen(store, contents,
                        Bytes(index.begin(), index.begin() + std::min<size_t>(index.size(), 16)));
    }

    clearPendingException();
    clearStaticClass();
    fuzz::collectInput(g_manager);
    return 0;
}
