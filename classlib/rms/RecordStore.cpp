/*
 * Stores records as device files: one index file holding the last id given out and the list of
 * live ids, and one file per record named after the index path. Opening builds the path and loads
 * the index into ids and lastId, which the other methods then work from. Changes reach the files
 * before the list in memory, and an index should never name a record whose bytes are not there.
 * Errors travel as a pending exception, so callers test for one before going on.
 */
#include "classlib/rms/RecordStore.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "classlib/io/FileNatives.h"
#include "classlib/lang/Integer.h"
#include "classlib/rms/RecordEnumeration.h"
#include "classlib/util/Vector.h"
#include "classlib/vm/ObjectFactory.h"
#include "runtime/StringPool.h"
#include "runtime/lang/String.h"
#include "runtime/lang/StringCText.h"
#include "runtime/lang/Throwable.h"
#include "runtime/platform/Debug.h"
#include "runtime/platform/DeviceFiles.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/SafeRegion.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

using RecordStore = javax_microedition_rms_RecordStore;

// Works on a copy of the units, so no pointer into the String is kept across later calls that may
// allocate.
std::u16string unitsOf(String* s) {
    if (!s) return {};
    return std::u16string(s->chars(), static_cast<size_t>(s->length()));
}

std::u16string poolText(int32_t n) {
    return unitsOf(StringLiteralPool(n));
}

String* stringOf(const std::u16string& units) {
    return String::initFromUnits(units.data(), 0, static_cast<int32_t>(units.size()));
}

bool isReplacedInPaths(char16_t unit) {
    // The backslash is not in this list because RecordStoreOpen runs the finished path through the
    // same test and must keep its backslashes; mappedName tests for it separately.
    switch (unit) {
    case u'/':
    case u':':
    case u'*':
    case u'?':
    case u'<':
    case u'>':
    case u'|':
        return true;
    default:
        return false;
    }
}

// A store, vendor or suite name as it goes into a path. The file natives keep only each unit's low
// byte, so a unit is judged by that byte: no name can then bring a separator into the path.
std::u16string mappedName(String* name) {
    // A null name becomes the four letters "null". As an example of the low-byte rule, U+012F ends
    // in 0x2F, the code of '/', and is replaced by '_'.
    std::u16string units = name ? unitsOf(name) : std::u16string(u"null");
    for (char16_t& unit : units) {
        const auto low = static_cast<char16_t>(unit & 0xFF);
        if (low == u'\\' || isReplacedInPaths(low)) unit = u'_';
    }
    return units;
}

// As folder names these mean the folder itself and its parent, so a vendor or suite so named would
// lead out of its own place.
bool isDotName(const std::u16string& name) {
    return name == u"." || name == u"..";
}

// The file natives' 8-bit form of a path.
std::string narrowed(std::u16string_view units) {
    std::string out(units.size(), '\0');
    // The high byte is dropped: U+0141 becomes 0x41, the letter A.
    for (size_t i = 0; i < units.size(); ++i)
        out[i] = static_cast<char>(units[i] & 0xFF);
    return out;
}

void putInt(std::string& out, int32_t value) {
    // Written high byte first, so 258 becomes the bytes 0, 0, 1, 2. The shifts are done unsigned
    // to keep negative values well defined.
    const auto bits = static_cast<uint32_t>(value);
    out += static_cast<char>(bits >> 24);
    out += static_cast<char>(bits >> 16);
    out += static_cast<char>(bits >> 8);
    out += static_cast<char>(bits);
}

int32_t intAt(const std::string& bytes, size_t at) {
    // Read as unsigned char, since a signed byte above 0x7F would spread its sign over the higher
    // bytes. The caller makes sure that four bytes exist from this position.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return static_cast<int32_t>((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) |
                                uint32_t{p[3]});
}

std::string indexFileBytes(int32_t lastId, const std::vector<int32_t>& list) {
    std::string out;
    // Two 4-byte numbers and then one per id: lastId 5 with ids 1, 2, 5 makes 8 + 12 = 20 bytes.
    out.reserve(8 + 4 * list.size());
    putInt(out, lastId);
    putInt(out, static_cast<int32_t>(list.size()));
    for (int32_t id : list)
        putInt(out, id);
    return out;
}

// A 0-byte index is a deleted store: empty, lastId 0. Anything else must be exactly what a store writes.
bool parseIndex(const std::string& bytes, int32_t& lastId, std::vector<int32_t>& list) {
    lastId = 0;
    list.clear();
    if (bytes.empty()) return true;
    if (bytes.size() < 8) return false;
    lastId = intAt(bytes, 0);
    const int32_t n = intAt(bytes, 4);
    // The size test above keeps the subtraction from wrapping, and the product is 64-bit so that a
    // huge count cannot wrap to a matching size. A count of 3 needs exactly 12 bytes after the
    // header.
    if (lastId < 0 || n < 0 || bytes.size() - 8 != 4 * static_cast<uint64_t>(n)) return false;
    std::unordered_set<int32_t> seen;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t id = intAt(bytes, 8 + 4 * static_cast<size_t>(i));
        // New ids are made as lastId + 1, so an id above lastId could be given out a second time.
        // A repeated id would put two entries on one record file.
        if (id < 1 || id > lastId || !seen.insert(id).second) return false;
        list.push_back(id);
    }
    return true;
}

bool rangeInside(const ByteArray* array, int32_t offset, int32_t count) {
    // The 64-bit sum cannot overflow. A range may end exactly at the array's end, and an empty
    // range at that point passes too. The array must not be null.
    return offset >= 0 && count >= 0 && int64_t{offset} + count <= array->length();
}

// The first index of the range that lies outside the array.
int32_t firstIndexOutside(const ByteArray* array, int32_t offset) {
    // With 10 elements, offset 4 and a count of 20 give 10, offset 12 gives 12 and offset -3 gives
    // -3.
    return offset < 0 ? offset : std::max(offset, array->length());
}

void throwStoreException(Cls cls, String* message) {
    throwNew(cls, message);
}

void throwWriteFailed() {
    throwNew(Cls::javax_microedition_rms_RecordStoreException,
             StringLiteralPool(pool::kRecordStoreWriteFailed));
}

void throwInvalidId(int32_t id) {
    throwNew(Cls::javax_microedition_rms_InvalidRecordIDException, String::valueOf(id));
}

} // namespace

javax_microedition_rms_RecordStore::javax_microedition_rms_RecordStore()
    : Object(Cls::javax_microedition_rms_RecordStore) {
    // Only the two references are registered; the count passed below must match this list.
    void* const fields[] = {&path, &ids};
    registerReferenceFields(this, fields, 2);
}

// ---- Opening ----

RecordStore* RecordStore::RecordStoreOpen(String* name, String* vendor, String* suite, bool create,
                                          bool forDelete) {
    const std::u16string separator = poolText(pool::kPathSeparator);
    const std::u16string fileName =
        poolText(pool::kRecordStorePrefix) + mappedName(name) + poolText(pool::kRecordStoreSuffix);
    // Both names must be present and non-empty to choose the vendor and suite folders. The openers
    // without a vendor pass empty Strings and so land directly in the data folder.
    const bool vendorForm = vendor && suite && vendor->length() > 0 && suite->length() > 0;
    std::u16string units;
    bool refused = false;
    if (vendorForm) {
        const std::u16string vendorName = mappedName(vendor);
        const std::u16string suiteName = mappedName(suite);
        // Only noted here, because the exception carries the full path as its message and that is
        // built further down. It is thrown before the device is touched.
        refused = isDotName(vendorName) || isDotName(suiteName);
        units = unitsOf(dataFolderString()) + separator + vendorName + separator + suiteName + separator +
                fileName;
    } else {
        units = unitsOf(dataFolderPath()) + separator + fileName;
    }
    // The pass covers the whole path, including the data folder part and the pooled texts.
    for (char16_t& unit : units)
        if (isReplacedInPaths(unit)) unit = u'_';

    String* indexPath = stringOf(units);
    if (!indexPath) return nullptr;
    if (refused) {
        throwStoreException(Cls::javax_microedition_rms_RecordStoreException, indexPath);
        return nullptr;
    }
    bool exists;
    {
        // The path is converted before the region begins, so just the device call runs inside it,
        // and the region has ended before anything is thrown or allocated.
        const std::string devicePath = narrowed(units);
        SafeRegion blocking;
        exists = deviceFileExists(devicePath);
    }
    if (!exists && !create) {
        throwStoreException(Cls::javax_microedition_rms_RecordStoreNotFoundException, indexPath);
        return nullptr;
    }

    RecordStore* store = newObject<RecordStore>();
    if (!store) return nullptr;
    store->path = indexPath;
    store->ids = java_util_Vector::create(10, 0);
    if (!store->ids || exceptionPending(0)) return nullptr;
    // A new store writes nothing yet: its index file appears with the first change or the close.
    if (exists && !store->readIndex()) {
        java_lang_Throwable* thrown = pendingException();
        // Only a delete may go on, and only after the exception readIndex raises for an unreadable
        // or malformed index, whose file is about to be overwritten anyway. Running out of memory
        // or any other exception still ends the opening.
        if (!forDelete || !thrown || !instanceOf(thrown, Cls::javax_microedition_rms_RecordStoreException))
            return nullptr;
        DebugPrintf("RecordStore: the damaged index %s is deleted\n", toCText(indexPath).c_str());
        clearPendingException();
        store->ids->removeAllElements();
    }
    return store;
}

RecordStore* RecordStore::openRecordStore(String* name, bool createIfNecessary) {
    return openRecordStore(name, createIfNecessary, 0, true);
}

RecordStore* RecordStore::openRecordStore(String* name, bool createIfNecessary, int32_t, bool) {
    // The empty vendor and suite select the data folder form of the path. The last two arguments
    // have no effect.
    String* empty = StringLiteralPool(pool::kEmpty);
    return RecordStoreOpen(name, empty, empty, createIfNecessary);
}

RecordStore* RecordStore::openRecordStore(String* name, String* vendorName, String* suiteName) {
    return RecordStoreOpen(name, vendorName, suiteName, false);
}

bool RecordStore::readIndex() {
    std::string bytes;
    // The index is parsed into locals first, so a malformed file leaves ids and lastId untouched.
    int32_t readLastId = 0;
    std::vector<int32_t> list;
    if (readDeviceFile(indexDevicePath(), bytes) != DeviceReadResult::Read ||
        !parseIndex(bytes, readLastId, list)) {
        throwStoreException(Cls::javax_microedition_rms_RecordStoreException, path);
        return false;
    }
    for (int32_t id : list) {
        java_lang_Integer* boxed = java_lang_Integer::create(id);
        // False can come without a RecordStoreException when a box cannot be made; RecordStoreOpen
        // therefore looks at the pending exception and not at the result alone.
        if (!boxed) return false;
        ids->addElement(boxed);
        if (exceptionPending(0)) return false;
    }
    lastId = readLastId;
    return true;
}

void RecordStore::closeRecordStore() {
    // Closing only writes the index. The object keeps its path and ids, and no file stays open
    // between calls.
    RecordStoreWriteIndex(this);
}

void RecordStore::deleteRecordStore(String* name) {
    String* empty = StringLiteralPool(pool::kEmpty);
    // The store is not created when it is missing, so that case throws
    // RecordStoreNotFoundException; the last argument lets a damaged index through.
    RecordStore* store = RecordStoreOpen(name, empty, empty, false, true);
    if (!store) return;
    store->deleteRecordStore();
}

// The empty index goes first: once it is in place no record is named any more, and the record files
// are emptied after it.
void RecordStore::deleteRecordStore() {
    if (!ids) {
        reportNullPointer();
        return;
    }
    if (!replaceDeviceFile(indexDevicePath(), std::string())) {
        throwWriteFailed();
        return;
    }
    std::vector<int32_t> list;
    // The ids are copied out because the list is cleared before the record files are emptied.
    for (int32_t i = 0; i < ids->elementCount; ++i)
        list.push_back(static_cast<java_lang_Integer*>((*ids->elementData)[i])->intValue());
    ids->removeAllElements();
    bool emptied = true;
    int32_t failedId = 0;
    // Runs from the last id to the first and tries every file even after a failure, but reports
    // only the first one met. If the files of 5 and 1 both fail in the list 1, 2, 5, the exception
    // names the file of 5.
    for (auto id = list.rbegin(); id != list.rend(); ++id) {
        if (!emptyRecordFile(*id) && emptied) {
            emptied = false;
            failedId = *id;
        }
    }
    if (!emptied)
        throwStoreException(Cls::javax_microedition_rms_RecordStoreException, RecordFilePath(failedId));
}

ObjectArray* RecordStore::listRecordStores() {
    // The listing native gives no names, so nothing passes the prefix and suffix filter.
    java_util_Vector* names = newVector();
    const int32_t count = names ? names->size() : 0;
    // Nothing was added to names, so the answer is a String array of length 0.
    ObjectArray* result = newObjectArray(classTable().classById(classTable().idOf(Cls::String)), count);
    if (result && names) names->copyInto(result);
    return result;
}

// ---- Records ----

int32_t RecordStore::addRecord(ByteArray* data, int32_t offset, int32_t numBytes) {
    if (!ids) {
        reportNullPointer();
        return 0;
    }
    // Space is checked before the range, so a request that fails both gives
    // RecordStoreFullException. The second test keeps lastId + 1 from overflowing.
    if (getSizeAvailable() < numBytes || lastId == INT32_MAX) {
        throwNew(Cls::javax_microedition_rms_RecordStoreFullException,
                 StringLiteralPool(pool::kRecordStoreFull));
        return 0;
    }
    // Null data is accepted and makes an empty record; offset and numBytes then play no part in
    // what is written.
    if (data && !rangeInside(data, offset, numBytes)) {
        athrow(newArrayIndexOutOfBoundsException(firstIndexOutside(data, offset)));
        return 0;
    }
    const int32_t id = lastId + 1;
    // Boxed before any file is written, so a lack of memory here leaves the device unchanged.
    java_lang_Integer* boxed = java_lang_Integer::create(id);
    if (!boxed) return 0;
    // The files first, the object after: a failure leaves the list and lastId as they were, so no later
    // index names a record that was never written.
    if (!writeRecord(id, data, offset, numBytes)) return 0;
    std::vector<int32_t> list;
    for (int32_t i = 0; i < ids->elementCount; ++i)
        list.push_back(static_cast<java_lang_Integer*>((*ids->elementData)[i])->intValue());
    // The new index is built from a copy, and the real list grows only once the file has been
    // replaced.
    list.push_back(id);
    if (!replaceDeviceFile(indexDevicePath(), indexFileBytes(id, list))) {
        throwWriteFailed();
        return 0;
    }
    ids->addElement(boxed);
    if (exceptionPending(0)) return 0;
    lastId = id;
    return id;
}

void RecordStore::setRecord(int32_t id, ByteArray* newData, int32_t offset, int32_t numBytes) {
    if (!checkKnown(id)) return;
    const int32_t old = getRecordSize(id);
    if (exceptionPending(0)) return;
    // Only the growth needs room: going from 100 to 130 bytes asks for 30, and a shrinking record
    // gives a negative need. The subtraction is done in 64 bits so it cannot wrap.
    if (int64_t{getSizeAvailable()} < int64_t{numBytes} - old) {
        throwNew(Cls::javax_microedition_rms_RecordStoreFullException,
                 StringLiteralPool(pool::kRecordStoreFull));
        return;
    }
    if (newData && !rangeInside(newData, offset, numBytes)) {
        athrow(newArrayIndexOutOfBoundsException(firstIndexOutside(newData, offset)));
        return;
    }
    if (!writeRecord(id, newData, offset, numBytes)) return;
    RecordStoreWriteIndex(this);
}

// The index without the id goes first, then the record file is emptied: a crash between the two leaves
// an unnamed file, never a named record that lost its bytes.
void RecordStore::deleteRecord(int32_t id) {
    // The position is -1 both for a missing list, already reported, and for an unknown id, which
    // ends here with nothing raised.
    const int32_t position = positionOf(id);
    if (position < 0) return;
    std::vector<int32_t> list;
    for (int32_t i = 0; i < ids->elementCount; ++i)
        if (i != position)
            list.push_back(static_cast<java_lang_Integer*>((*ids->elementData)[i])->intValue());
    // lastId is written unchanged even when the newest record goes, so ids are not reused: after
    // deleting 5 from 1, 2, 5 the next record gets 6.
    if (!replaceDeviceFile(indexDevicePath(), indexFileBytes(lastId, list))) {
        throwWriteFailed();
        return;
    }
    ids->removeElementAt(position);
    if (exceptionPending(0)) return;
    // By now the record is gone from the index and the list; the exception tells only that its
    // file could not be emptied.
    if (!emptyRecordFile(id))
        throwStoreException(Cls::javax_microedition_rms_RecordStoreException, RecordFilePath(id));
}

ByteArray* RecordStore::getRecord(int32_t id) {
    if (!checkKnown(id)) return nullptr;
    std::string bytes;
    // A file that cannot be read gives null with no exception raised here, whereas an empty record
    // gives an array of length 0.
    if (readDeviceFile(recordDevicePath(id), bytes) != DeviceReadResult::Read) return nullptr;
    if (bytes.size() > INT32_MAX) return nullptr;
    ByteArray* record = newByteArray(static_cast<int32_t>(bytes.size()));
    if (!record) return nullptr;
    if (!bytes.empty()) std::memcpy(record->data(), bytes.data(), bytes.size());
    return record;
}

int32_t RecordStore::getRecord(int32_t id, ByteArray* buffer, int32_t offset) {
    if (!checkKnown(id)) return 0;
    if (!buffer) {
        reportNullPointer();
        return 0;
    }
    std::string bytes;
    if (readDeviceFile(recordDevicePath(id), bytes) != DeviceReadResult::Read) return 0;
    if (bytes.size() > INT32_MAX) return 0;
    const auto size = static_cast<int32_t>(bytes.size());
    // The whole record must fit or nothing is copied. A 7-byte record at offset 10 of a 16-byte
    // buffer would end at 17, so the exception names index 16.
    if (!rangeInside(buffer, offset, size)) {
        athrow(newArrayIndexOutOfBoundsException(firstIndexOutside(buffer, offset)));
        return 0;
    }
    if (size > 0) std::memcpy(buffer->data() + offset, bytes.data(), bytes.size());
    return size;
}

int32_t RecordStore::getRecordSize(int32_t id) {
    if (!checkKnown(id)) return 0;
    const std::string devicePath = recordDevicePath(id);
    int64_t size;
    {
        SafeRegion blocking;
        size = deviceFileSize(devicePath);
    }
    // A negative size counts as 0 bytes; a size beyond int32 is capped below, not wrapped.
    if (size < 0) return 0;
    return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}

int32_t RecordStore::getNumRecords() {
    if (!ids) {
        reportNullPointer();
        return 0;
    }
    return ids->size();
}

int32_t RecordStore::getSize() {
    if (!ids) {
        reportNullPointer();
        return 0;
    }
    // Summed in 64 bits and capped at the end, because many records together may pass the int32
    // range. The index file is not counted.
    int64_t total = 0;
    for (int32_t i = 0; i < ids->elementCount; ++i) {
        const int32_t id = static_cast<java_lang_Integer*>((*ids->elementData)[i])->intValue();
        const std::string devicePath = recordDevicePath(id);
        SafeRegion blocking;
        // The floor of 0 stops a negative size from lowering the total.
        total += std::max<int64_t>(0, deviceFileSize(devicePath));
    }
    return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

javax_microedition_rms_RecordEnumerationImpl* RecordStore::enumerateRecords(Object*, Object*, bool) {
    // Every call gives a separate cursor over this same store; the three arguments have no effect.
    return javax_microedition_rms_RecordEnumerationImpl::create(this);
}

void RecordStore::RecordStoreWriteIndex(RecordStore* store) {
    if (!store || !store->ids) {
        reportNullPointer();
        return;
    }
    std::vector<int32_t> list;
    // The elements are read straight from the Vector's array up to elementCount; slots beyond that
    // are not ids.
    for (int32_t i = 0; i < store->ids->elementCount; ++i)
        list.push_back(static_cast<java_lang_Integer*>((*store->ids->elementData)[i])->intValue());
    if (!replaceDeviceFile(store->indexDevicePath(), indexFileBytes(store->lastId, list))) throwWriteFailed();
}

String* RecordStore::RecordFilePath(int32_t id) {
    // Serves as the text of exceptions. recordDevicePath builds the same name for the file calls,
    // so a change to the pattern has to be made in both.
    return stringOf(unitsOf(path) + poolText(pool::kRecordNumberSeparator) + unitsOf(String::valueOf(id)) +
                    poolText(pool::kRecordStoreSuffix));
}

// ---- Helpers ----

int32_t RecordStore::positionOf(int32_t id) {
    if (!ids) {
        reportNullPointer();
        return -1;
    }
    // Searches from the newest id back. Ids are unique in the list, so the direction does not
    // change the answer.
    for (int32_t i = ids->elementCount - 1; i >= 0; --i)
        if (static_cast<java_lang_Integer*>((*ids->elementData)[i])->intValue() == id) return i;
    return -1;
}

bool RecordStore::checkKnown(int32_t id) {
    if (!ids) {
        reportNullPointer();
        return false;
    }
    if (positionOf(id) >= 0) return true;
    throwInvalidId(id);
    return false;
}

std::string RecordStore::indexDevicePath() {
    return narrowed(unitsOf(path));
}

std::string RecordStore::recordDevicePath(int32_t id) {
    // The digits come from std::to_string, so no String object is needed for the number, unlike in
    // RecordFilePath.
    std::u16string units = unitsOf(path) + poolText(pool::kRecordNumberSeparator);
    for (char c : std::to_string(id))
        units += static_cast<char16_t>(c);
    units += poolText(pool::kRecordStoreSuffix);
    return narrowed(units);
}

bool RecordStore::writeRecord(int32_t id, ByteArray* data, int32_t offset, int32_t numBytes) {
    std::string bytes;
    // The offset is used unchecked: addRecord and setRecord have already tested the range of
    // non-null data. Null data or a length of 0 leaves bytes empty and writes an empty file.
    if (data && numBytes > 0)
        bytes.assign(reinterpret_cast<const char*>(data->data() + offset), static_cast<size_t>(numBytes));
    if (replaceDeviceFile(recordDevicePath(id), bytes)) return true;
    throwStoreException(Cls::javax_microedition_rms_RecordStoreException, RecordFilePath(id));
    return false;
}

// Only a file nothing names any more is emptied, so a plain truncation is safe here.
bool RecordStore::emptyRecordFile(int32_t id) {
    const std::string devicePath = recordDevicePath(id);
    SafeRegion blocking;
    // Opening in Create mode does the emptying. The close is tested as well, since a failure may
    // show up only there.
    std::FILE* file = openDeviceFile(devicePath, DeviceFileMode::Create);
    return file && std::fclose(file) == 0;
}

// ---- The object factory ----

void registerRecordStoreCreators() {
    // These creators run only the plain constructors: a store made here has read no index, and an
    // enumeration has no store until one is set.
    registerObjectCreator(Cls::javax_microedition_rms_RecordStore,
                          [] { return static_cast<Object*>(newObject<RecordStore>()); });
    registerObjectCreator(Cls::javax_microedition_rms_RecordEnumerationImpl, [] {
        return static_cast<Object*>(newObject<javax_microedition_rms_RecordEnumerationImpl>());
    });
}

} // namespace kelvra
