#include "runtime/platform/DeviceFiles.h"

#include "host/Files.h"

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

std::string diskPathForMessages(std::string_view devicePath) {
    return host::diskPathOf(devicePath).value_or("?");
}

} // namespace kelvra
