/*
 * Passes file calls made by device path on to the host layer, and builds a whole-file replace and
 * a whole-file read on top of them. The replace goes through a temporary neighbour in a fixed
 * order: write, sync, close, rename, sync the folder. Those two enter a SafeRegion themselves; the
 * thin calls do not, so that stays with their callers.
 */
#include "runtime/platform/DeviceFiles.h"

#include "host/Files.h"
#include "runtime/vm/SafeRegion.h"

namespace kelvra {

namespace {

host::FileMode hostMode(DeviceFileMode mode) {
    switch (mode) {
    case DeviceFileMode::Read:
        return host::FileMode::Read;
    case DeviceFileMode::Write:
        return host::FileMode::Write;
    case DeviceFileMode::Append:
        return host::FileMode::Append;
    case DeviceFileMode::Create:
        break;
    }
    return host::FileMode::Create;
}

constexpr std::string_view kTempSuffix = ".tmp";

// The separator is dropped: "\A\b.bar" gives "\A", and a path without a backslash gives an empty
// string.
std::string folderOf(const std::string& devicePath) {
    size_t separator = devicePath.rfind('\\');
    return separator == std::string::npos ? std::string() : devicePath.substr(0, separator);
}

} // namespace

std::string_view programFilesFolder() {
    return host::kProgramFilesFolder;
}

std::FILE* openDeviceFile(std::string_view devicePath, DeviceFileMode mode) {
    return host::openFile(devicePath, hostMode(mode));
}

bool deviceFileExists(std::string_view devicePath) {
    return host::fileExists(devicePath);
}

int64_t deviceFileSize(std::string_view devicePath) {
    return host::fileSize(devicePath);
}

bool deleteDeviceFile(std::string_view devicePath) {
    return host::deleteFile(devicePath);
}

bool renameDeviceFile(std::string_view fromDevicePath, std::string_view toDevicePath) {
    return host::renameFile(fromDevicePath, toDevicePath);
}

bool writeDeviceFile(std::FILE* file, const void* data, size_t size) {
    return host::writeFile(file, data, size);
}

bool syncDeviceFile(std::FILE* file) {
    return host::syncFile(file);
}

bool syncDeviceFolder(std::string_view folderDevicePath) {
    return host::syncFolder(folderDevicePath);
}

bool replaceDeviceFile(const std::string& target, const std::string& bytes) {
    SafeRegion blocking;
    const std::string temp = target + std::string(kTempSuffix);
    std::FILE* file = openDeviceFile(temp, DeviceFileMode::Create);
    if (!file) return false;
    bool written = writeDeviceFile(file, bytes.data(), bytes.size()) && syncDeviceFile(file);
    // fclose stands first so that the stream is closed even after a failed write; a failing close
    // also counts, since it may be what flushes the last bytes.
    written = std::fclose(file) == 0 && written;
    if (!written || !renameDeviceFile(temp, target)) {
        deleteDeviceFile(temp);
        return false;
    }
    // False from here does not mean the old content is still in place: the rename has already
    // happened.
    return syncDeviceFolder(folderOf(target));
}

DeviceReadResult readDeviceFile(const std::string& devicePath, std::string& bytes) {
    SafeRegion blocking;
    std::FILE* file = openDeviceFile(devicePath, DeviceFileMode::Read);
    if (!file) return DeviceReadResult::Missing;
    // Cleared only once the file is open, so Missing leaves the caller's bytes as they were.
    bytes.clear();
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.append(chunk, n);
    // fread answers 0 both at the end and on an error, so the stream must be asked before it is
    // closed.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? DeviceReadResult::Failed : DeviceReadResult::Read;
}

std::string diskPathForMessages(std::string_view devicePath) {
    return host::diskPathOf(devicePath).value_or("?");
}

} // namespace kelvra
