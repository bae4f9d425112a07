#pragma once
// javax.microedition.rms.RecordStore: named stores of numbered byte records, kept in plain files under
// the data folder. A store is one index file plus one file per record, and every change rewrites what
// it touches at once, so the files are always the store's whole state: nothing is cached between runs
// and two opened store objects share nothing.
//
// Files (device paths; the host lower-cases them):
//   index   <folder>\<pool 53><name><pool 54>, where <folder> is the data folder, or
//           "\Program Files\<vendor>\<suite>" when a non-empty vendor and suite are given;
//   record  <index path><pool 56><id in decimal><pool 54>.
// In store, vendor and suite names '/', ':', '*', '?', '<', '>', '|' and '\' become '_' (also a unit
// whose low byte, which is all the file natives keep, is one of those); then the seven characters
// without the backslash become '_' in the whole path. "." and ".." are refused as vendor or suite.
//
// Index file, big-endian: lastId (s32), n (s32), then n ids (s32 each) in list order. A record file
// holds exactly the record's bytes. A deleted record's file stays, emptied to 0 bytes; a deleted store
// keeps a 0-byte index file and reopens empty.
//
// Saved progress must survive a crash or a full disk at any moment:
//   - every new index or record is written to "<file>.tmp" in the same folder, synced, renamed over the
//     old file, and the folder synced; no index or record name ends in ".tmp", so a temporary file is
//     never read as either;
//   - deleteRecord and deleteRecordStore write the index first and empty the record files after, so no
//     index ever names a record that is half gone;
//   - a failed change throws RecordStoreException and leaves the object as it was before the call (a
//     failed addRecord takes back its id), so no later index names an unwritten record;
//   - an index file that is short, too long, or holds impossible values (a negative count, an id below
//     1, above lastId or twice) makes the open throw RecordStoreException, so a store is never written
//     over with less than it held.
//
// Used from one thread (the game thread); no lock is taken.
#include <cstdint>
#include <string>

#include "runtime/vm/Array.h"
#include "runtime/vm/Object.h"

namespace kelvra {

class String;
class java_util_Vector;
class javax_microedition_rms_RecordEnumerationImpl;

class javax_microedition_rms_RecordStore : public Object {
  public:
    // What getSizeAvailable answers: storage counts as unlimited.
    static constexpr int32_t kSizeAvailable = 0x7FFFFFFF;

    // The header constructor: no path, no list; registers path and ids with the collector.
    javax_microedition_rms_RecordStore();

    // ---- Opening (each answers the new store, or null with an exception pending) ----
    // The one opener behind the public forms. The vendor-and-suite form of the path is used only when
    // both are non-null and non-empty. A missing index file without create throws
    // RecordStoreNotFoundException with the index path as message; an unreadable or damaged one throws
    // RecordStoreException with the index path as message. No file is written by opening.
    // With forDelete a damaged index does not stop the open: the store comes back empty, so that
    // deleting it can reset a save that could no longer be opened.
    static javax_microedition_rms_RecordStore* RecordStoreOpen(String* name, String* vendor, String* suite,
                                                               bool create, bool forDelete = false);
    // Pool 44 (empty) as vendor and suite, so the store lies in the data folder.
    static javax_microedition_rms_RecordStore* openRecordStore(String* name, bool createIfNecessary);
    // authmode and writable are ignored.
    static javax_microedition_rms_RecordStore* openRecordStore(String* name, bool createIfNecessary,
                                                               int32_t authmode, bool writable);
    // Never creates.
    static javax_microedition_rms_RecordStore* openRecordStore(String* name, String* vendorName,
                                                               String* suiteName);

    // Rewrites the index file. The store stays usable: there is no open count.
    void closeRecordStore();
    // Opens the store without creating it, empties its index file to 0 bytes, then empties its record
    // files from the last id in the list to the first. A store whose index is damaged is deleted too:
    // its index is emptied (its record files, which no index names any more, are left).
    static void deleteRecordStore(String* name);
    // The same on this store; its list ends empty (lastId stays).
    void deleteRecordStore();
    // Always a String[] of length 0: listing a folder is not supported.
    static ObjectArray* listRecordStores();

    // ---- Records ----
    // A null data array makes an empty record; a range outside a non-null array throws
    // ArrayIndexOutOfBoundsException before anything changes. Once lastId is the largest int no id is
    // left: RecordStoreFullException.
    int32_t addRecord(ByteArray* data, int32_t offset, int32_t numBytes);
    // An unknown id throws InvalidRecordIDException (message: the id in decimal).
    void setRecord(int32_t id, ByteArray* newData, int32_t offset, int32_t numBytes);
    // An unknown id does nothing.
    void deleteRecord(int32_t id);
    // A new array of the record's bytes (length 0 for an empty record); null when the record file is
    // missing or cannot be read. An unknown id throws InvalidRecordIDException.
    ByteArray* getRecord(int32_t id);
    // Copies the record into buffer from offset and answers its size; 0 when the record file is missing
    // or cannot be read. A buffer that cannot hold the record there throws
    // ArrayIndexOutOfBoundsException before anything is copied.
    int32_t getRecord(int32_t id, ByteArray* buffer, int32_t offset);
    // The size of the record file (0 when it is missing); an unknown id throws InvalidRecordIDException.
    int32_t getRecordSize(int32_t id);
    int32_t getNumRecords();
    int32_t getSizeAvailable() { return kSizeAvailable; }
    // A new enumeration at index 0; the three arguments are ignored.
    javax_microedition_rms_RecordEnumerationImpl* enumerateRecords(Object* filter, Object* comparator,
                                                                   bool keepUpdated);

    // ---- The table entry after the six of Object ----
    // The sum of the record files' sizes (the index file not counted).
    virtual int32_t getSize();

    // Rewrites the store's index file from its list; a failure throws RecordStoreException (pool 55).
    static void RecordStoreWriteIndex(javax_microedition_rms_RecordStore* store);
    // The record file's path for an id.
    String* RecordFilePath(int32_t id);

    String* path = nullptr;          // the index file, before lower-casing
    java_util_Vector* ids = nullptr; // Integers, in index-file order
    int32_t lastId = 0;              // the highest id ever handed out; the next is lastId + 1

  private:
    // The list position of the id, searching from the end; -1 when absent.
    int32_t positionOf(int32_t id);
    // Throws InvalidRecordIDException unless the id is in the list.
    bool checkKnown(int32_t id);
    std::string indexDevicePath();
    std::string recordDevicePath(int32_t id);
    // Writes the record file crash-safely; a failure throws RecordStoreException.
    bool writeRecord(int32_t id, ByteArray* data, int32_t offset, int32_t numBytes);
    // Empties a record file to 0 bytes; a failure throws RecordStoreException.
    bool emptyRecordFile(int32_t id);
    // Reads the list from the index file; false with RecordStoreException pending when it is damaged.
    bool readIndex();
};

// Gives the object factory the creators of RecordStore and RecordEnumerationImpl; start-up calls it
// once, before game code runs.
void registerRecordStoreCreators();

} // namespace kelvra
