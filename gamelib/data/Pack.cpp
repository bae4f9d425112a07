/*
 * Reads numbered entries out of pack resources through one shared stream, with PackStatics
 * recording which file is open, how far it has been read and which offset table is loaded.
 * PackOpen has to come first; a read then goes through PackPositionAtEntry, which picks the
 * sub-file, moves the stream and consumes the method byte, and on to PackReadPositionedEntry or
 * PackReadTypedArray for the data. packPosition must match the bytes taken from packStream,
 * because moves are computed from it. The zrpack readers leave it alone and count in
 * arrayBytesRead, so PackReadEntryArray adds that count afterwards.
 */
#include "gamelib/data/Pack.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "classlib/io/ByteArrayInputStream.h"
#include "classlib/io/FileNatives.h"
#include "classlib/io/InputStream.h"
#include "classlib/io/StreamChecks.h"
#include "gamelib/data/LittleEndian.h"
#include "gamelib/data/Lzma.h"
#include "runtime/StringPool.h"
#include "runtime/lang/String.h"
#include "runtime/lang/Throwable.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/ObjectManager.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

// For diagnostics: the pack's name narrowed to 8 bits.
std::string narrow(String* s) {
    if (!s) return "(none)";
    std::string out;
    for (int32_t i = 0; i < s->length(); ++i)
        out.push_back(char(s->chars()[i]));
    return out;
}

std::string currentFileName() {
    PackStatics& s = packStatics();
    std::string name = narrow(s.packName);
    if (s.packSubFile > 0) name += " sub-file " + std::to_string(s.packSubFile);
    return name;
}

// No pack current: the state a failed open leaves.
void forgetPack() {
    PackStatics& s = packStatics();
    // The skip buffer, byteStringTable and opener are kept, since they do not belong to one pack;
    // packFileSize is measured again by the next open.
    PackStreamClose();
    s.packName = nullptr;
    s.packEntryCount = 0;
    s.packSubFileCount = 0;
    s.packFirstEntry = nullptr;
    s.packSubFile = 0;
    s.packOffsets = nullptr;
    s.packCompressed = false;
}

// Opens the file of packSubFile from its start.
bool openCurrentFile() {
    PackStatics& s = packStatics();
    PackStreamClose();
    // The file is chosen by packSubFile alone, so callers set that field before they call.
    String* name = s.packSubFile == 0 ? s.packName : PackSubFileName(s.packSubFile);
    java_io_InputStream* in = name ? PackStreamOpen(name) : nullptr;
    if (!in) {
        DebugPrintf("Pack: cannot open %s\n", narrow(name).c_str());
        return false;
    }
    s.packStream = in;
    s.packPosition = 0;
    // On a fresh stream the answer is taken as the size of the whole file, which later bounds the
    // offset table. A failure counts as 0, and as a table takes at least 4 bytes,
    // PackReadOffsetTable then refuses the file.
    int32_t available = in->available();
    if (packStreamThrew()) available = 0;
    s.packFileSize = std::max(available, 0);
    return true;
}

// Header and sub-file 0's offset table of packName, from a fresh stream.
bool loadHeader() {
    PackStatics& s = packStatics();
    // Set before the open, which would otherwise pick the file of the sub-file used last.
    s.packSubFile = 0;
    if (!openCurrentFile()) return false;
    int32_t entries = 0;
    int32_t subFiles = 0;
    if (!PackReadShortLE(entries) || !PackReadShortLE(subFiles)) return false;
    // PackReadShortLE gives 0..65535, but the counts are signed 16-bit: the bytes FF FF become -1
    // here and are refused below.
    entries = int16_t(entries);
    subFiles = int16_t(subFiles);
    if (entries < 0 || subFiles < 1) {
        DebugPrintf("Pack %s: header gives %d entries in %d sub-files\n", currentFileName().c_str(), entries,
                    subFiles);
        return false;
    }
    ShortArray* first = newShortArray(subFiles);
    if (!first) return false;
    // Stored before it is filled, so that the array is reachable from a root while the stream
    // calls below run. A failure further down leaves it half filled, and PackOpen then drops it
    // through forgetPack.
    s.packFirstEntry = first;
    for (int32_t k = 0; k < subFiles; ++k) {
        int32_t value = 0;
        if (!PackReadShortLE(value)) return false;
        value = int16_t(value);
        // Sub-file 0 starts at entry 0; each later one starts after the one before and within E.
        int32_t lowest = k == 0 ? 0 : (*first)[k - 1] + 1;
        // With 30 entries the starts 0, 10, 25 pass, while 0, 10, 10 fail at k = 2 because 10 is
        // below 11. A start equal to the entry count passes and makes the last sub-file an empty
        // one.
        if ((k == 0 && value != 0) || value < lowest || value > entries) {
            DebugPrintf("Pack %s: sub-file %d starts at entry %d\n", currentFileName().c_str(), k, value);
            return false;
        }
        (*first)[k] = int16_t(value);
    }
    // Both counts must be in place before the table is read: PackReadOffsetTable checks
    // packSubFile against one and takes the end of the last sub-file from the other.
    s.packEntryCount = int16_t(entries);
    s.packSubFileCount = int16_t(subFiles);
    return PackReadOffsetTable();
}

bool failRead(const char* what, int32_t done, int32_t wanted) {
    DebugPrintf("Pack %s: %s ended after %d of %d bytes\n", currentFileName().c_str(), what, done, wanted);
    PackStreamClose();
    return false;
}

} // namespace

ByteArray* PackReadPositionedEntry(int32_t size) {
    PackStatics& s = packStatics();
    // Accepts the kPackNoEntry of a failed positioning as well, so a caller may pass that answer
    // on unchecked.
    if (size < 0 || !s.packStream) return nullptr;
    if (!s.packCompressed) {
        ByteArray* data = newByteArray(size);
        if (!data || PackReadFully(data, 0, size) != size) return nullptr;
        return data;
    }
    // The stored bytes are read whole before decoding, which leaves the stream at the end of the
    // entry whether or not the LZMA data turns out to be good.
    ByteArray* input = newByteArray(size);
    if (!input || PackReadFully(input, 0, size) != size) return nullptr;
    LzmaHeader header;
    if (!lzmaParseHeader(reinterpret_cast<const uint8_t*>(input->data()), size_t(size), header))
        return nullptr;
    ByteArray* output = newByteArray(int32_t(header.unpackedSize));
    if (!output) return nullptr;
    // Element pointers are taken after the last allocation: an allocation may move data blocks.
    const auto* in = reinterpret_cast<const uint8_t*>(input->data());
    auto* out = reinterpret_cast<uint8_t*>(output->data());
    LzmaDecoder decoder;
    // The coded data starts behind the LZMA header, and the output array was made with exactly the
    // unpacked size that this header names.
    if (!decoder.lzmaDecode(header.lc, header.lp, header.pb, in + kLzmaHeaderSize,
                            size_t(size) - kLzmaHeaderSize, out, header.unpackedSize)) {
        DebugPrintf("Pack %s: compressed entry is damaged\n", currentFileName().c_str());
        return nullptr;
    }
    return output;
}

namespace {

// Reads one typed array within a byte budget.
class TypedArrayReader {
  public:
    TypedArrayReader(java_io_InputStream* in, int64_t limit) : m_in(in), m_remaining(limit) {}

    // The type byte holds the kind in bits 0-2 (0 byte[], 1 short[], 2 int[], others Object[]), a
    // flag for a two-byte length in bit 3 and the stored element width from bit 4 up. So 1A 03 00
    // announces an int[] of 3 elements stored in 2 bytes each: 0x1A & 7 = 2, bit 3 is set, 0x1A >>
    // 4 = 1. Elements of an Object[] are complete typed arrays and are read by recursion.
    Object* read(int32_t depth) {
        int32_t type = byte();
        if (type < 0) return nullptr;
        const int32_t width = type >> 4;
        const int32_t kind = type & 7;
        int32_t length = 0;
        if (type & 8) {
            int32_t low = byte();
            int32_t high = low < 0 ? -1 : byte();
            if (high < 0) return nullptr;
            length = low | (high << 8);
        } else {
            length = byte();
            if (length < 0) return nullptr;
        }
        // What the elements take at least; refused before allocating when the input cannot hold it.
        int64_t elementBytes = kind == 0   ? 1
                               : kind == 1 ? (width == 0 ? 1 : 2)
                               : kind == 2 ? (width == 0   ? 1
                                              : width == 1 ? 2
                                                           : 4)
                                           : 2;
        // The 2 bytes counted for an Object[] element are the type and length bytes that even an
        // empty nested array takes. An Object[] of 300 elements with 500 bytes left is refused,
        // since it needs at least 600.
        if (elementBytes * length > m_remaining) return fail();
        switch (kind) {
        case 0: {
            ByteArray* a = newByteArray(length);
            for (int32_t j = 0; a && j < length; ++j) {
                int32_t b = byte();
                if (b < 0) return nullptr;
                (*a)[j] = int8_t(uint8_t(b));
            }
            return a;
        }
        case 1: {
            ShortArray* a = newShortArray(length);
            for (int32_t j = 0; a && j < length; ++j) {
                int32_t v = value(width == 0 ? 1 : 2);
                // value answers 0 for a missing byte, which is also a valid element, so the flag
                // is what tells the two apart.
                if (m_failed) return nullptr;
                (*a)[j] = width == 0 ? int16_t(int8_t(uint8_t(v))) : int16_t(uint16_t(v));
            }
            return a;
        }
        case 2: {
            IntArray* a = newIntArray(length);
            for (int32_t j = 0; a && j < length; ++j) {
                int32_t v = value(width == 0 ? 1 : width == 1 ? 2 : 4);
                if (m_failed) return nullptr;
                (*a)[j] = width == 0   ? int32_t(int8_t(uint8_t(v)))
                          : width == 1 ? int32_t(int16_t(uint16_t(v)))
                                       : v;
            }
            return a;
        }
        default: {
            // The depth is 0 for the outermost array, so arrays at depths 0 to 31 may hold others
            // and an Object[] at depth 32 is refused, even an empty one.
            if (depth >= kPackMaxArrayDepth) {
                DebugPrintf("Pack: typed arrays nest deeper than %d\n", kPackMaxArrayDepth);
                return fail();
            }
            ObjectArray* a = newObjectArray(nullptr, length);
            for (int32_t j = 0; a && j < length; ++j) {
                // One unreadable element gives up the whole tree; a partly filled array is not
                // handed out.
                Object* element = read(depth + 1);
                if (!element) return nullptr;
                (*a)[j] = element;
            }
            return a;
        }
        }
    }

    bool failed() const { return m_failed; }

  private:
    Object* fail() {
        m_failed = true;
        return nullptr;
    }
    int32_t byte() {
        if (m_failed) return -1;
        // The budget is shared by all nesting levels, so a nested array cannot read past the entry
        // into the next one.
        if (m_remaining <= 0) {
            fail();
            return -1;
        }
        int32_t b = zrpack::readByte(m_in);
        if (b < 0) {
            // zrpack::readByte leaves the exception of a failed read pending; this call clears it
            // if it is an Exception, so that the caller just sees null.
            packStreamThrew();
            fail();
            return -1;
        }
        --m_remaining;
        return b;
    }
    // count bytes, low byte first, assembled unsigned.
    int32_t value(int count) {
        uint32_t v = 0;
        for (int i = 0; i < count; ++i) {
            int32_t b = byte();
            if (b < 0) return 0;
            // The bytes 34 12 give 0x34 | 0x12 << 8 = 0x1234. The sum is kept unsigned, so that a
            // high fourth byte can be shifted into the top bits.
            v |= uint32_t(b) << (8 * i);
        }
        return int32_t(v);
    }

    java_io_InputStream* m_in;
    int64_t m_remaining;
    bool m_failed = false;
};

} // namespace

bool packStreamThrew() {
    java_lang_Throwable* thrown = pendingException();
    if (!thrown) return false;
    if (instanceOf(thrown, Cls::java_lang_Exception)) clearPendingException();
    return true;
}

PackStatics& packStatics() {
    static PackStatics statics;
    static std::once_flag rooted;
    // Registered once for the life of the program. The provider visits the fields themselves, so
    // it sees whatever they hold at the time; a reference field added to PackStatics needs its own
    // visit here.
    std::call_once(rooted, [] {
        ObjectManager::addRootProvider([](RootVisitor& roots) {
            roots.visit(statics.packName);
            roots.visit(statics.packStream);
            roots.visit(statics.packFirstEntry);
            roots.visit(statics.packOffsets);
            roots.visit(statics.packSkipBuffer);
            roots.visit(statics.byteStringTable);
        });
    });
    return statics;
}

void clearPackStatics() {
    // Assigns into the same object, so the root provider stays valid. The opener is reset too,
    // which means a test has to set its own again afterwards.
    packStatics() = PackStatics{};
}

void setPackStreamOpener(PackStreamOpener opener) {
    packStatics().opener = opener;
}

java_io_InputStream* PackStreamOpen(String* name) {
    PackStreamOpener opener = packStatics().opener;
    return opener ? opener(name) : getResourceAsStream(name);
}

String* PackSubFileName(int32_t k) {
    PackStatics& s = packStatics();
    if (!s.packName) return nullptr;
    std::u16string name(s.packName->chars(), size_t(s.packName->length()));
    if (String* separator = StringLiteralPool(pool::kSubFileSeparator))
        name.append(separator->chars(), size_t(separator->length()));
    // For k = 12 the digits 1 and 2 are appended after the separator, without padding.
    for (char c : std::to_string(k))
        name.push_back(char16_t(c));
    return String::initFromUnits(name.data(), 0, int32_t(name.size()));
}

void PackOpen(String* name) {
    if (!name) {
        reportNullPointer();
        return;
    }
    PackStatics& s = packStatics();
    // Names are compared by content, so an equal name in another String object also keeps the
    // loaded tables. A closed stream is left closed here; PackPositionAtEntry reopens it when
    // needed.
    if (s.packName && s.packName->equals(name)) return;
    forgetPack();
    // loadHeader opens the file through this field, so it is set before the header has proved good
    // and taken back on failure.
    s.packName = name;
    if (!loadHeader()) forgetPack();
}

void PackStreamClose() {
    PackStatics& s = packStatics();
    java_io_InputStream* in = s.packStream;
    // The fields show a closed stream before close() runs, so they stay consistent even if the
    // close throws.
    s.packStream = nullptr;
    s.packPosition = 0;
    if (in) {
        in->close();
        packStreamThrew();
    }
}

int32_t PackEntryCount() {
    return packStatics().packEntryCount;
}

bool PackReadOffsetTable() {
    PackStatics& s = packStatics();
    const int32_t k = s.packSubFile;
    if (!s.packFirstEntry || k < 0 || k >= s.packSubFileCount) return false;
    const int32_t first = (*s.packFirstEntry)[k];
    const int32_t end = k == s.packSubFileCount - 1 ? s.packEntryCount : (*s.packFirstEntry)[k + 1];
    // One offset more than there are entries, so that the last entry has an end too. A sub-file
    // holding entries 10 to 24 has 25 - 10 + 1 = 16 offsets.
    const int32_t count = end - first + 1;
    // The table must fit in the file before anything is allocated for it.
    if (int64_t{count} * 4 > int64_t{s.packFileSize} - s.packPosition) {
        DebugPrintf("Pack %s: offset table of %d entries does not fit in the file\n",
                    currentFileName().c_str(), count - 1);
        return false;
    }
    IntArray* offsets = newIntArray(count);
    if (!offsets) return false;
    for (int32_t i = 0; i < count; ++i) {
        int32_t value = 0;
        if (!PackReadIntLE(value)) return false;
        (*offsets)[i] = value;
    }
    // Entries lie between the end of the table and the end of the file, one after another.
    int32_t previous = s.packPosition;
    for (int32_t i = 0; i < count; ++i) {
        int32_t offset = (*offsets)[i];
        if (offset < previous || offset > s.packFileSize) {
            DebugPrintf("Pack %s: offset %d of entry %d lies outside %d..%d\n", currentFileName().c_str(),
                        offset, first + i, previous, s.packFileSize);
            return false;
        }
        previous = offset;
    }
    // Published after the checks, so PackPositionAtEntry can subtract neighbouring offsets without
    // getting a negative size.
    s.packOffsets = offsets;
    return true;
}

int32_t PackPositionAtEntry(int32_t entry) {
    PackStatics& s = packStatics();
    // Cleared before the early returns, so a failed or empty entry does not keep the flag of the
    // one before it.
    s.packCompressed = false;
    if (!s.packName || !s.packFirstEntry || !s.packOffsets) return kPackNoEntry;
    if (entry < 0 || entry >= s.packEntryCount) {
        DebugPrintf("Pack %s: entry %d is outside 0..%d\n", narrow(s.packName).c_str(), entry,
                    s.packEntryCount - 1);
        return kPackNoEntry;
    }
    // Takes the last sub-file that starts at or before the entry. With starts 0, 10, 25 entry 12
    // passes over k = 2 because 25 > 12 and stops at k = 1, where it has index 12 - 10 = 2.
    int32_t k = s.packSubFileCount - 1;
    while (k > 0 && (*s.packFirstEntry)[k] > entry)
        --k;

    if (k != s.packSubFile || !s.packStream) {
        // True when just the stream was closed, for example after a failed read. The table in
        // memory still fits then, so the sub-file is reopened without parsing it again.
        const bool tableLoaded = k == s.packSubFile;
        PackStreamClose();
        if (k == 0) {
            // Back to the main file: its header is read again.
            String* name = s.packName;
            // PackOpen returns at once for the name that is already current, so the field is
            // emptied to force a full load.
            s.packName = nullptr;
            PackOpen(name);
            if (!s.packName) return kPackNoEntry;
        } else {
            s.packSubFile = k;
            if (!openCurrentFile() || (!tableLoaded && !PackReadOffsetTable())) {
                forgetPack();
                return kPackNoEntry;
            }
        }
    }

    const int32_t i = entry - (*s.packFirstEntry)[k];
    const int32_t start = (*s.packOffsets)[i];
    // Offsets count from the start of the file and include the method byte: offsets 100 and 106
    // mean 1 method byte and 5 bytes of data, and the answer is 5.
    const int32_t size = (*s.packOffsets)[i + 1] - start;
    if (!PackSkipTo(start)) return kPackNoEntry;
    // An empty entry has no method byte, and reading one would take the first byte of the next
    // entry.
    if (size < 1) return size;
    int32_t method = PackReadByte();
    if (method < 0) return kPackNoEntry;
    s.packCompressed = method >= kPackFirstCompressedMethod;
    return size - 1;
}

int32_t PackReadByte() {
    PackStatics& s = packStatics();
    if (!s.packStream) return -1;
    int32_t b = s.packStream->read();
    // The exception is checked first, because after a throw the returned value says nothing.
    // failRead closes the stream, so the position starts again from 0 at the next open.
    if (packStreamThrew() || b < 0) {
        failRead("byte read", 0, 1);
        return -1;
    }
    ++s.packPosition;
    return b & 0xFF;
}

bool PackReadShortLE(int32_t& value) {
    uint8_t b[2];
    for (uint8_t& x : b) {
        int32_t r = PackReadByte();
        if (r < 0) return false;
        x = uint8_t(r);
    }
    value = int32_t(le::u16(b));
    return true;
}

bool PackReadIntLE(int32_t& value) {
    uint8_t b[4];
    for (uint8_t& x : b) {
        int32_t r = PackReadByte();
        if (r < 0) return false;
        x = uint8_t(r);
    }
    value = le::s32(b);
    return true;
}

int32_t PackReadFully(ByteArray* b, int32_t off, int32_t len) {
    PackStatics& s = packStatics();
    if (!io::checkNotNull(b) || !io::checkRange(b, off, len)) return 0;
    if (!s.packStream) return 0;
    int32_t done = 0;
    while (done < len) {
        // A stream may hand out less than was asked for, so reading goes on until the range is
        // full or no progress is made.
        int32_t n = s.packStream->read(b, off + done, len - done);
        // A count of 0 makes no progress: some streams answer it at their end.
        if (packStreamThrew() || n <= 0) break;
        // Capped, so that a stream that reports more than was asked for cannot push the count past
        // the range.
        done += std::min(n, len - done);
    }
    // Added before failRead, which closes the stream and sets the position back to 0.
    s.packPosition += done;
    if (done < len) failRead("read", done, len);
    return done;
}

bool PackSkip(int32_t n) {
    PackStatics& s = packStatics();
    if (n <= 0) return true;
    if (!s.packSkipBuffer) s.packSkipBuffer = newByteArray(kPackSkipBufferSize);
    if (!s.packSkipBuffer) return false;
    while (n > 0) {
        // Skipping 600 bytes reads pieces of 256, 256 and 88 into the same buffer.
        int32_t piece = std::min(n, kPackSkipBufferSize);
        if (PackReadFully(s.packSkipBuffer, 0, piece) != piece) return false;
        n -= piece;
    }
    return true;
}

bool PackSkipTo(int32_t position) {
    PackStatics& s = packStatics();
    if (s.packStream && position == s.packPosition) return true;
    // From position 400 a move to 100 reopens the file and skips 100 bytes; a move to 450 skips
    // 50. A closed stream counts as position 0 and is reopened as well.
    if (!s.packStream || position < s.packPosition) {
        if (!openCurrentFile()) {
            // A file that no longer opens costs the whole pack, while a skip that ends early just
            // closes the stream and keeps the tables.
            forgetPack();
            return false;
        }
        return PackSkip(position);
    }
    return PackSkip(position - s.packPosition);
}

ByteArray* PackReadEntry(int32_t entry) {
    int32_t size = PackPositionAtEntry(entry);
    if (size < 0) return nullptr;
    return PackReadPositionedEntry(size);
}

Object* PackReadEntryArray(int32_t entry) {
    PackStatics& s = packStatics();
    int32_t size = PackPositionAtEntry(entry);
    // Reset after the positioning and before the array is read, so that it counts the bytes of
    // this array alone.
    s.arrayBytesRead = 0;
    if (size < 0) return nullptr;
    if (s.packCompressed) {
        // This read already advances packPosition by the stored size. The array is then parsed
        // from memory, so arrayBytesRead must not be added in this branch.
        ByteArray* bytes = PackReadPositionedEntry(size);
        if (!bytes) return nullptr;
        java_io_ByteArrayInputStream* in = java_io_ByteArrayInputStream::create(bytes);
        return in ? PackReadTypedArray(in, bytes->length()) : nullptr;
    }
    Object* result = PackReadTypedArray(s.packStream, size);
    // The zrpack readers took these bytes from packStream without moving packPosition; without
    // this line the next skip would start from a wrong place.
    s.packPosition += s.arrayBytesRead;
    if (!result) {
        DebugPrintf("Pack %s: entry %d holds no complete typed array\n", narrow(s.packName).c_str(), entry);
        PackStreamClose();
    }
    return result;
}

Object* PackReadTypedArray(java_io_InputStream* in, int32_t limit) {
    if (!in) return nullptr;
    TypedArrayReader reader(in, limit);
    Object* result = reader.read(0);
    return reader.failed() ? nullptr : result;
}

void PackReopenStream(String* name) {
    PackStatics& s = packStatics();
    if (s.byteStringTable) return;
    // The pack readers work on packStream, so the table's stream takes its place for a while. A
    // short read then closes the table's stream and leaves the saved one untouched.
    java_io_InputStream* savedStream = s.packStream;
    const int32_t savedPosition = s.packPosition;
    const int32_t savedSize = s.packFileSize;
    s.packStream = name ? PackStreamOpen(name) : nullptr;
    s.packPosition = 0;
    ObjectArray* table = nullptr;
    if (!s.packStream) {
        DebugPrintf("Pack: cannot open the byte-string table %s\n", narrow(name).c_str());
    } else {
        // The table is a count byte followed by records of one length byte and that many bytes,
        // which limits it to 255 records of up to 255 bytes.
        int32_t count = PackReadByte();
        table = count < 0 ? nullptr : newObjectArray(nullptr, count);
        for (int32_t i = 0; table && i < count; ++i) {
            int32_t length = PackReadByte();
            ByteArray* bytes = length < 0 ? nullptr : newByteArray(length);
            if (!bytes || PackReadFully(bytes, 0, length) != length) {
                DebugPrintf("Pack: byte-string table %s ends inside record %d\n", narrow(name).c_str(), i);
                table = nullptr;
                break;
            }
            (*table)[i] = bytes;
        }
        PackStreamClose();
    }
    // Stays null after a failure, so the next call tries again; a loaded table makes later calls
    // return at the top.
    s.byteStringTable = table;
    s.packStream = savedStream;
    // Closing the table's stream set the position to 0, so it has to be restored together with the
    // stream it belongs to.
    s.packPosition = savedPosition;
    s.packFileSize = savedSize;
}

namespace zrpack {

int32_t readByte(java_io_InputStream* in) {
    if (!io::checkNotNull(in)) return -1;
    int32_t b = in->read();
    // The exception is looked at but not cleared. Callers that want to carry on call
    // packStreamThrew themselves, as TypedArrayReader does.
    if (pendingException() || b < 0) return -1;
    ++packStatics().arrayBytesRead;
    return b & 0xFF;
}

bool readShortLE(java_io_InputStream* in, int32_t& value) {
    uint8_t b[2];
    for (uint8_t& x : b) {
        int32_t r = readByte(in);
        if (r < 0) return false;
        x = uint8_t(r);
    }
    value = int32_t(le::u16(b));
    return true;
}

bool readIntLE(java_io_InputStream* in, int32_t& value) {
    uint8_t b[4];
    for (uint8_t& x : b) {
        int32_t r = readByte(in);
        if (r < 0) return false;
        x = uint8_t(r);
    }
    value = le::s32(b);
    return true;
}

int32_t readFully(java_io_InputStream* in, ByteArray* b, int32_t off, int32_t len) {
    if (!io::checkNotNull(in) || !io::checkNotNull(b) || !io::checkRange(b, off, len)) return 0;
    int32_t done = 0;
    while (done < len) {
        int32_t n = in->read(b, off + done, len - done);
        // Unlike readByte, this clears a thrown Exception, so a caller sees just a short count.
        if (packStreamThrew() || n <= 0) break;
        done += std::min(n, len - done);
    }
    packStatics().arrayBytesRead += done;
    return done;
}

namespace {

bool indexInside(ByteArray* b, int32_t i, int32_t width) {
    if (!io::checkNotNull(b)) return false;
    // Summed in 64 bits, so an index near INT32_MAX cannot wrap round and pass. In an array of 8
    // bytes a 4-byte number fits at index 4 but not at 5.
    if (i >= 0 && int64_t{i} + width <= b->length()) return true;
    throwNew(Cls::java_lang_ArrayIndexOutOfBoundsException);
    return false;
}

uint8_t* bytesOf(ByteArray* b) {
    return reinterpret_cast<uint8_t*>(b->data());
}

} // namespace

int32_t getShortLE(ByteArray* b, int32_t i) {
    // Signed, unlike readShortLE: the bytes FF FF give -1 here and 65535 there.
    return indexInside(b, i, 2) ? le::s16(bytesOf(b) + i) : 0;
}

int32_t getIntLE(ByteArray* b, int32_t i) {
    return indexInside(b, i, 4) ? le::s32(bytesOf(b) + i) : 0;
}

int32_t putShortLE(ByteArray* b, int32_t i, int32_t v) {
    if (!indexInside(b, i, 2)) return i;
    le::put16(bytesOf(b) + i, uint32_t(v));
    // The index behind the number, so that a caller can chain writes by passing each result on; an
    // unchanged index means nothing was written.
    return i + 2;
}

int32_t putIntLE(ByteArray* b, int32_t i, int32_t v) {
    if (!indexInside(b, i, 4)) return i;
    le::put32(bytesOf(b) + i, uint32_t(v));
    return i + 4;
}

} // namespace zrpack

} // namespace kelvra
