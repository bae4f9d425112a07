#pragma once
// Files as the library classes reach them: by device path ("\Program Files\Quellmar\Kelvra\data.bar").
// Each call is the host's file call of the same name (host/Files.h says how a device path maps to the
// disk, which paths name no file, and what errno tells). Every call can wait on the disk, so callers on
// runtime threads make them inside a SafeRegion (runtime/vm/SafeRegion.h).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace kelvra {

// The program-files folder of the device: "\Program Files".
std::string_view programFilesFolder();

enum class DeviceFileMode {
    Read,   // "rb": an existing file
    Write,  // "wb+": created, or truncated to empty; read and write
    Append, // "ab": created when missing; every write goes to the end
    Create, // "w": created, or truncated to empty
};

// A C runtime stream on the file, or null; the caller closes it with fclose.
std::FILE* openDeviceFile(std::string_view devicePath, DeviceFileMode mode);
bool deviceFileExists(std::string_view devicePath);
// The size in bytes; -1 when the file cannot be opened.
int64_t deviceFileSize(std::string_view devicePath);
bool deleteDeviceFile(std::string_view devicePath);
// Replaces the target when it exists (atomically, within one folder).
bool renameDeviceFile(std::string_view fromDevicePath, std::string_view toDevicePath);
// Writes all size bytes at the stream's position; false when any could not be written.
bool writeDeviceFile(std::FILE* file, const void* data, size_t size);
// Flushes the stream and makes its data durable.
bool syncDeviceFile(std::FILE* file);
// Makes the entries of a folder durable (after a create or rename inside it).
bool syncDeviceFolder(std::string_view folderDevicePath);

// Puts the bytes in place of the file's content so that a crash at any moment leaves the old content
// or the new one: "<file>.tmp" beside it, synced, renamed over it, and the folder synced. Runs in a
// safe region and touches no object of the class model. Names that must never be read back as a
// finished file therefore never end in ".tmp".
bool replaceDeviceFile(const std::string& target, const std::string& bytes);

enum class DeviceReadResult { Read, Missing, Failed };
// The whole file into bytes (in a safe region); Missing when it does not open, Failed on a read error.
DeviceReadResult readDeviceFile(const std::string& devicePath, std::string& bytes);

// The disk path of a device path for a diagnostic; "?" when it names no file.
std::string diskPathForMessages(std::string_view devicePath);

} // namespace kelvra
