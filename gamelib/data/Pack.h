#pragma once
// The resource-pack reader: numbered entries of a pack resource, read as raw bytes, as LZMA-compressed
// bytes expanded on reading, or as trees of typed arrays. Exactly one pack is current for the whole
// program, and all reader state lives in one static struct (PackStatics) whose references are roots.
//
// A pack named N is the resource N (header, offset table of sub-file 0, its entries) and optionally
// sub-files N + pool entry 61 + k (offset table, entries). All numbers are little-endian.
//
// Entries are reached by reading forward only: a forward move skips through a 256-byte scratch buffer,
// a backward move closes the file, opens it again and skips from its start.
//
// Damage is contained. A pack or sub-file that is missing or whose header or offset table is
// inconsistent prints one diagnostic and leaves no pack current (the next PackOpen of the name tries
// again; reads give null, the entry count is 0). Reads stop at the end of a file and report a short
// read; every failed read closes the pack stream, so the next read reopens at a known position.
//
// Only the game thread reads packs; nothing here is locked.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class Object;
class String;
class java_io_InputStream;

inline constexpr int32_t kPackSkipBufferSize = 256;
// Method bytes from this one on mark a compressed entry.
inline constexpr int32_t kPackFirstCompressedMethod = 127;
// Object[] nesting deeper than this is refused: a damaged entry could otherwise recurse without end.
inline constexpr int32_t kPackMaxArrayDepth = 32;
// What PackPositionAtEntry answers for an entry that cannot be reached.
inline constexpr int32_t kPackNoEntry = -1;

// Opens a resource by name; null when there is none. The seam through which tests count opens.
using PackStreamOpener = java_io_InputStream* (*)(String* name);

struct PackStatics {
    String* packName = nullptr;                // the current pack; null when none
    java_io_InputStream* packStream = nullptr; // the file being read; null while closed
    int32_t packPosition = 0;                  // bytes consumed from packStream since it was opened
    int32_t packFileSize = 0;                  // size of the open file, measured when it was opened
    int16_t packEntryCount = 0;                // E, over all sub-files
    int16_t packSubFileCount = 0;              // S
    ShortArray* packFirstEntry = nullptr;      // first entry number of each sub-file
    int32_t packSubFile = 0;                   // sub-file whose offset table is loaded
    IntArray* packOffsets = nullptr;           // offset table of packSubFile
    bool packCompressed = false;               // the last positioned entry is compressed
    ByteArray* packSkipBuffer = nullptr;       // scratch for skipping, made on first use
    int32_t arrayBytesRead = 0;                // bytes consumed by the zrpack stream readers
    ObjectArray* byteStringTable = nullptr;    // Object[] of byte[]; null until loaded
    PackStreamOpener opener = nullptr;         // null: getResourceAsStream
};

// The reader's statics; the first call makes their references collector roots.
PackStatics& packStatics();
// Forgets everything (the stream is dropped, not closed): start of a run and tests.
void clearPackStatics();
// Null restores the resource lookup.
void setPackStreamOpener(PackStreamOpener opener);

// Makes pack `name` current; nothing when it already is (even with its stream closed).
void PackOpen(String* name);
// The entry's data, expanded when compressed; an empty array for an empty entry; null when the entry
// cannot be read (no pack, a number outside 0..E-1, a short file, a damaged compressed stream).
ByteArray* PackReadEntry(int32_t entry);
// The entry's typed array (byte[], short[], int[] or Object[]); null when it cannot be read, also for
// an empty entry (it holds no type byte). A stored array is read no further than its entry.
Object* PackReadEntryArray(int32_t entry);
// Closes packStream (an Exception from the close is swallowed); the pack stays current by name.
void PackStreamClose();
int32_t PackEntryCount();
// The data of the entry PackPositionAtEntry has just positioned (size as it answered), expanded when
// compressed; null when it cannot be read. Saves the second positioning (a reopen) of PackReadEntry.
ByteArray* PackReadPositionedEntry(int32_t size);
// Positions packStream at the entry's data and sets packCompressed; the data size (the entry size less
// the method byte, or 0 for an empty entry), or kPackNoEntry.
int32_t PackPositionAtEntry(int32_t entry);
// The next byte of packStream as 0..255; -1 at the end or after a failed read.
int32_t PackReadByte();
// Two or four bytes, low byte first (the 16-bit value unsigned); false at the end or on failure.
bool PackReadShortLE(int32_t& value);
bool PackReadIntLE(int32_t& value);
// Reads up to len bytes into b at off; the count read, short at the end of the file or on failure.
// A range outside b throws IndexOutOfBoundsException and reads nothing.
int32_t PackReadFully(ByteArray* b, int32_t off, int32_t len);
// Reads and discards n bytes; false when the file ends first.
bool PackSkip(int32_t n);
// Moves to an absolute position of the current file: forward by skipping, backward by reopening.
bool PackSkipTo(int32_t position);
// Reads and checks the offset table of packSubFile from packStream.
bool PackReadOffsetTable();
// The resource through the opener; null when there is none.
java_io_InputStream* PackStreamOpen(String* name);
// Name of sub-file k of the current pack: N, pool entry 61, k in decimal.
String* PackSubFileName(int32_t k);
// One typed array from `in`, consuming at most `limit` bytes; null after a failure anywhere in it.
Object* PackReadTypedArray(java_io_InputStream* in, int32_t limit = INT32_MAX);
// Loads the byte-string table from resource `name`, once; the reader is left as it was found, also
// in the middle of a read.
void PackReopenStream(String* name);

// The game library's stream and byte-array helpers (methods of ZRLib, which forwards to them).
namespace zrpack {

// The stream's next byte; 0 or more adds 1 to arrayBytesRead. -1 at the end, and -1 with the
// exception left pending when the stream threw.
int32_t readByte(java_io_InputStream* in);
// 16-bit (unsigned) or 32-bit value, low byte first; false when a byte is missing.
bool readShortLE(java_io_InputStream* in, int32_t& value);
bool readIntLE(java_io_InputStream* in, int32_t& value);
// Like PackReadFully on `in`; adds the count read to arrayBytesRead.
int32_t readFully(java_io_InputStream* in, ByteArray* b, int32_t off, int32_t len);
// Numbers in byte arrays. A null array is reported and gives 0; an index that leaves the array throws
// ArrayIndexOutOfBoundsException and gives 0 (the put forms write nothing and return i).
int32_t getShortLE(ByteArray* b, int32_t i);
int32_t getIntLE(ByteArray* b, int32_t i);
int32_t putShortLE(ByteArray* b, int32_t i, int32_t v);
int32_t putIntLE(ByteArray* b, int32_t i, int32_t v);

} // namespace zrpack

// After a stream call: true when it threw. An Exception (or subclass) is caught, any other throwable
// stays pending for the caller.
bool packStreamThrew();

} // namespace kelvra
