/*
 * Turns File objects into opened C files, sizes or yes/no answers, and finds named resources. The
 * natives that take a File get its path through devicePathOf, which copies it out as 8-bit text;
 * the disk call then works on that copy inside a safe region. An opened handle passes to a stream
 * object that owns it from then on, except in fileCreate, which closes it at once.
 * getResourceAsStream joins the parts: for a ".bar" name it tries a plain file first, then the
 * archive.
 */
#include "classlib/io/FileNatives.h"

#include <climits>
#include <string>
#include <string_view>

#include "classlib/io/ByteArrayOutputStream.h"
#include "classlib/io/File.h"
#include "classlib/io/FileStreams.h"
#include "classlib/io/ResourceArchive.h"
#include "classlib/io/ResourceInputStream.h"
#include "classlib/util/Vector.h"
#include "runtime/lang/String.h"
#include "runtime/lang/StringCText.h"
#include "runtime/platform/DeviceFiles.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/SafeRegion.h"

namespace kelvra {

namespace {

constexpr int32_t kChunkSize = 512;

// The device path of a File; false for a null File (reported) or a File without a path.
bool devicePathOf(javax_microedition_io_File* file, std::string& path) {
    if (!file) {
        reportNullPointer();
        return false;
    }
    if (!file->path) return false;
    path = toCText(file->path);
    return true;
}

// The path is copied out of the File before the safe region starts, because a collection may run
// inside the region. Keep every access to the File or its String above that line.
std::FILE* openPath(javax_microedition_io_File* file, DeviceFileMode mode) {
    std::string path;
    if (!devicePathOf(file, path)) return nullptr;
    SafeRegion blocking;
    return openDeviceFile(path, mode);
}

std::string dataFolderText() {
    return std::string(programFilesFolder()) + kDataFolderBelowProgramFiles;
}

// Compares the last four UTF-16 units exactly: "a.bar" and ".bar" itself pass, "a.BAR" does not,
// and a name shorter than four units is refused before it is indexed.
bool endsWithBar(const String* name) {
    static constexpr char16_t kSuffix[] = u".bar";
    const int32_t n = name->length();
    if (n < 4) return false;
    for (int32_t i = 0; i < 4; ++i)
        if (name->chars()[n - 4 + i] != kSuffix[i]) return false;
    return true;
}

// The device path of a ".bar" name inside the data folder; empty when a part of the narrowed name is
// empty or "..", or the name holds a 0 unit, so that no name can leave the data folder.
std::string dataFolderPathOf(String* name) {
    std::string narrowed = toCText(name);
    // The test runs on the narrowed text because a unit such as 0x0100 also becomes a 0 byte, and
    // c_str() in getResourceAsStream would cut the path there.
    if (narrowed.find('\0') != std::string::npos) return {};
    std::string_view rest = narrowed;
    if (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
    std::string path = dataFolderText();
    size_t start = 0;
    // The bound is <= so that an empty name, or a separator at the very end, still gives one last
    // empty part and is refused. For "/maps/a.bar" the parts are "maps" and "a.bar", and the
    // result is the data folder plus "\maps\a.bar"; "maps//a.bar" stops at the empty part.
    while (start <= rest.size()) {
        size_t end = rest.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = rest.size();
        std::string_view part = rest.substr(start, end - start);
        if (part.empty() || part == "..") return {};
        path += '\\';
        path += part;
        start = end + 1;
    }
    return path;
}

} // namespace

FileInputStreamImpl* openFileInputStream(javax_microedition_io_File* file) {
    std::FILE* handle = openPath(file, DeviceFileMode::Read);
    return handle ? FileInputStreamImpl::create(handle) : nullptr;
}

FileOutputStreamImpl* openFileOutputStream(javax_microedition_io_File* file) {
    std::FILE* handle = openPath(file, DeviceFileMode::Write);
    return handle ? FileOutputStreamImpl::create(handle) : nullptr;
}

int32_t fileExists(javax_microedition_io_File* file) {
    std::string path;
    if (!devicePathOf(file, path)) return 0;
    SafeRegion blocking;
    return deviceFileExists(path) ? 1 : 0;
}

int32_t fileCreate(javax_microedition_io_File* file) {
    std::FILE* handle = openPath(file, DeviceFileMode::Create);
    if (!handle) return 0;
    // Opening in Create mode has already made or emptied the file, so the handle has no further
    // use.
    std::fclose(handle);
    return 1;
}

int32_t fileSize(javax_microedition_io_File* file) {
    std::string path;
    if (!devicePathOf(file, path)) return 0;
    int64_t size;
    {
        SafeRegion blocking;
        size = deviceFileSize(path);
    }
    // A negative size marks a failure and becomes 0. Larger sizes are capped instead of wrapping:
    // 3,000,000,000 bytes are given as 2,147,483,647.
    if (size < 0) return 0;
    return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}

ByteArray* readAllBytes(java_io_InputStream* stream) {
    if (!stream) return nullptr;
    java_io_ByteArrayOutputStream* bytes = java_io_ByteArrayOutputStream::create();
    ByteArray* chunk = newByteArray(kChunkSize);
    if (!bytes || !chunk) return nullptr;
    // For a file of 1300 bytes the rounds read 512, 512 and 276 bytes, then available() is 0 and
    // the loop ends. Any stream class may be passed in, so a pending exception is looked for after
    // each call on it, before its result is used.
    for (;;) {
        int32_t left = stream->available();
        if (exceptionPending(0)) return nullptr;
        if (left <= 0) break;
        int32_t n = stream->read(chunk);
        if (exceptionPending(0)) return nullptr;
        // A file shorter than its entry claims ends the loop.
        if (n < 1) break;
        // Just the first n bytes are taken: after a short read the rest of the chunk still holds
        // bytes of the round before.
        bytes->write(chunk, 0, n);
        if (exceptionPending(0)) return nullptr;
    }
    return bytes->toByteArray();
}

ByteArray* readFileBytes(javax_microedition_io_File* file) {
    FileInputStreamImpl* stream = openFileInputStream(file);
    if (!stream) return nullptr;
    return readAllBytes(stream);
}

int32_t storageSizeAvailable(Object*) {
    return 0x7FFFFFFF;
}

java_util_Vector* newVector() {
    return java_util_Vector::create();
}

String* dataBarPath() {
    return String::initFromCString((dataFolderText() + "\\" + kArchiveFileName).c_str());
}

String* dataFolderPath() {
    return String::initFromCString(dataFolderText().c_str());
}

String* dataFolderString() {
    return String::initFromCString(std::string(programFilesFolder()).c_str());
}

java_io_InputStream* getResourceAsStream(String* name) {
    if (!name) {
        reportNullPointer();
        return nullptr;
    }
    if (endsWithBar(name)) {
        std::string path = dataFolderPathOf(name);
        if (!path.empty()) {
            // No String means no path to try, and the search ends here with null instead of going
            // on to the archive.
            String* pathText = String::initFromCString(path.c_str());
            if (!pathText) return nullptr;
            // A plain file wins over an archive entry of the same name. The File lower-cases the
            // whole path, while the archive lookup below gets the name just as the caller gave it.
            if (FileInputStreamImpl* stream =
                    openFileInputStream(javax_microedition_io_File::create(pathText)))
                return stream;
        }
    }
    return ResourceArchiveOpenEntry(name);
}

} // namespace kelvra
