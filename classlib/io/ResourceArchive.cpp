/*
 * Finds entries of the data archive by name and opens a stream on them. The first lookup loads the
 * index into three parallel arrays in the static block, where slot i of names, offsets and sizes
 * describes one entry. A slot with a null name matches nothing, and a size of -1 marks data that
 * does not fit inside the file. A non-null archiveFile is the sign that loading was tried, so a
 * failed load is not repeated until ResourceArchiveReset clears the block.
 */
#include "classlib/io/ResourceArchive.h"

#include <optional>
#include <string>

#include "classlib/io/DataInputStream.h"
#include "classlib/io/File.h"
#include "classlib/io/FileNatives.h"
#include "classlib/io/FileStreams.h"
#include "classlib/io/ResourceInputStream.h"
#include "classlib/vm/StaticClass.h"
#include "runtime/lang/String.h"
#include "runtime/lang/StringCText.h"
#include "runtime/platform/Debug.h"
#include "runtime/platform/DeviceFiles.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {

namespace {

struct ArchivePaths {
    std::string device;
    std::string disk;
};

// Gathers both spellings of the archive's path for the diagnostics. A missing File or path becomes
// "?" so that a message can still be printed.
ArchivePaths archivePaths(javax_microedition_io_File* archiveFile) {
    ArchivePaths paths;
    paths.device = archiveFile && archiveFile->path ? toCText(archiveFile->path) : std::string("?");
    paths.disk = diskPathForMessages(paths.device);
    return paths;
}

char16_t foldAscii(char16_t c) {
    // Shifts A to Z by 32, so u'Q' (81) becomes u'q' (113); accented and other letters stay as
    // they are and must match exactly.
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

// Equal length and equal units, ASCII letters compared without case.
bool sameName(const String* entry, const char16_t* key, int32_t keyLength) {
    // The length test comes first because the loop indexes both texts up to keyLength.
    if (entry->length() != keyLength) return false;
    const char16_t* units = entry->chars();
    for (int32_t i = 0; i < keyLength; ++i)
        if (foldAscii(units[i]) != foldAscii(key[i])) return false;
    return true;
}

// Whether the entry's bytes lie inside a file of fileLength bytes; a size of 0 at the very end is fine.
bool insideFile(int32_t offset, int32_t size, int64_t fileLength) {
    // The sum is taken in 64 bits: an offset and a size of 2,000,000,000 each would overflow 32
    // bits and could pass as a small number. In a file of 100 bytes, offset 90 with size 10 fits
    // and size 11 does not.
    return offset >= 0 && size >= 0 && int64_t{offset} + int64_t{size} <= fileLength;
}

} // namespace

void ResourceArchiveLoadIndex() {
    ArchiveStatics& archive = getStaticClass().archive;
    // Set first: from now on the index counts as loaded, whatever follows.
    archive.archiveFile = javax_microedition_io_File::create(dataBarPath());
    // Without a File object the mark stays null, so the next lookup tries the load again.
    if (!archive.archiveFile) return;

    FileInputStreamImpl* file = openFileInputStream(archive.archiveFile);
    if (!file) {
        ArchivePaths paths = archivePaths(archive.archiveFile);
        DebugPrintf("data.bar: cannot open %s (%s); no resource can be read\n", paths.device.c_str(),
                    paths.disk.c_str());
        return;
    }
    // Taken before the first read, while the whole file is still ahead; insideFile measures the
    // entries against it.
    const int64_t fileLength = file->available();
    java_io_DataInputStream* data = java_io_DataInputStream::create(file);
    if (!data) {
        file->close();
        return;
    }

    int32_t count = data->readShort();
    // The value of count cannot show a failed read, so the pending exception is what tells a file
    // too short for the count from one that holds a count.
    const bool hasCount = exceptionPending(0) == 0;
    int32_t read = 0;
    if (hasCount && count >= 0) {
        archive.archiveNames = newObjectArray(classTable().classById(classTable().idOf(Cls::String)), count);
        archive.archiveOffsets = newIntArray(count);
        archive.archiveSizes = newIntArray(count);
        if (archive.archiveNames && archive.archiveOffsets && archive.archiveSizes) {
            for (; read < count; ++read) {
                String* name = java_io_DataInputStream::readUTF(data);
                if (exceptionPending(0)) break;
                int32_t offset = data->readInt();
                if (exceptionPending(0)) break;
                int32_t size = data->readInt();
                if (exceptionPending(0)) break;
                // A record counts only when it is whole: a slot after a cut keeps no name and never
                // matches.
                (*archive.archiveNames)[read] = name;
                (*archive.archiveOffsets)[read] = offset;
                (*archive.archiveSizes)[read] = insideFile(offset, size, fileLength) ? size : -1;
            }
        } else {
            // All three arrays or none: a lookup tests archiveNames alone and then indexes the
            // other two.
            archive.archiveNames = nullptr;
            archive.archiveOffsets = nullptr;
            archive.archiveSizes = nullptr;
        }
    }
    // The state is saved before it is cleared, since the message below needs it. Clearing lets the
    // close run normally and keeps a damaged index from reaching the caller as an exception.
    const bool cut = exceptionPending(0) != 0;
    clearPendingException();
    data->close();

    ArchivePaths paths = archivePaths(archive.archiveFile);
    if (!hasCount)
        DebugPrintf("data.bar: %s (%s) is too short to hold an index; no resource can be read\n",
                    paths.device.c_str(), paths.disk.c_str());
    else if (count < 0)
        DebugPrintf("data.bar: %s (%s) holds a bad entry count %d; no resource can be read\n",
                    paths.device.c_str(), paths.disk.c_str(), count);
    else if (cut)
        DebugPrintf("data.bar: the index of %s (%s) is cut short after %d of %d entries\n",
                    paths.device.c_str(), paths.disk.c_str(), read, count);
    else if (!archive.archiveNames)
        DebugPrintf("data.bar: no memory for the index of %s (%s)\n", paths.device.c_str(),
                    paths.disk.c_str());
}

javax_microedition_io_ResourceInputStream* ResourceArchiveOpenEntry(String* name) {
    if (!name) {
        reportNullPointer();
        return nullptr;
    }
    ArchiveStatics& archive = getStaticClass().archive;
    // This also runs after ResourceArchiveReset, which sets archiveFile back to null.
    if (!archive.archiveFile) ResourceArchiveLoadIndex();
    ObjectArray* names = archive.archiveNames;
    // When the load failed there are no names, and later lookups end here without trying the file
    // again.
    if (!names) return nullptr;

    // One leading '/' is dropped; a second one stays and matches nothing.
    const int32_t skip = name->length() > 0 && name->chars()[0] == u'/' ? 1 : 0;
    // For "/app.jad" the key is "app.jad" with length 7; for "//app.jad" it is "/app.jad" with
    // length 8. The key points into the name's own characters, so nothing is copied.
    const char16_t* key = name->chars() + skip;
    const int32_t keyLength = name->length() - skip;
    for (int32_t i = 0; i < names->length(); ++i) {
        auto* entry = static_cast<String*>((*names)[i]);
        // Slots after a cut in the index hold no name and are passed over.
        if (!entry || !sameName(entry, key, keyLength)) continue;
        const int32_t offset = (*archive.archiveOffsets)[i];
        const int32_t size = (*archive.archiveSizes)[i];
        // The search ends at a damaged entry instead of going on, so a later entry of the same
        // name does not take its place.
        if (size < 0) {
            ArchivePaths paths = archivePaths(archive.archiveFile);
            std::string text = toCText(entry);
            DebugPrintf("data.bar: entry \"%s\" (offset %d) lies outside %s (%s); not opened\n", text.c_str(),
                        offset, paths.device.c_str(), paths.disk.c_str());
            return nullptr;
        }
        FileInputStreamImpl* file = openFileInputStream(archive.archiveFile);
        if (!file) return nullptr;
        // The entry stream counts its position from 0, so the file has to stand at the entry's
        // first byte before it is handed over.
        file->skip(offset);
        return javax_microedition_io_ResourceInputStream::create(file, size);
    }
    return nullptr;
}

void ResourceArchiveReset() {
    // Drops the arrays together with archiveFile. Streams already opened have their own file and
    // do not use the index.
    getStaticClass().archive = {};
}

std::string ResourceArchiveLocation() {
    // Built from the folder names and not from archiveFile, so it can answer before an index is
    // loaded. The ASCII letters are lowered before the path is mapped to the disk.
    std::string device =
        std::string(programFilesFolder()) + kDataFolderBelowProgramFiles + "\\" + kArchiveFileName;
    for (char& c : device)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return device + " (" + diskPathForMessages(device) + ")";
}

std::string ResourceArchiveDiskFolder() {
    // The folder is mapped in the case it is given, unlike in ResourceArchiveLocation.
    return diskPathForMessages(std::string(programFilesFolder()) + kDataFolderBelowProgramFiles);
}

} // namespace kelvra
