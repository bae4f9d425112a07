#pragma once
// The file calls of the host. The runtime names every file by its device path, as the handheld did:
// "\Program Files\Quellmar\Kelvra\data.bar". Only these calls turn a device path into a disk path:
//
//   - a "\program files" prefix (ASCII case ignored) becomes the root R: KELVRA_HOME when set and not
//     empty, else XDG_DATA_HOME when set, not empty and absolute, else ~/.local/share;
//   - every '\' becomes '/', and the part below R is lower-cased, since the device's file system
//     ignores case; R itself is used exactly as given;
//   - any other device path ("\temp\x.dat") lands in a private folder of this process, created with
//     mode 0700 on first use and removed when the process exits;
//   - a path with a ".." part or a 0 byte names no file.
//
// So the data folder of the program is R/quellmar/kelvra; the first call that maps a path below the
// prefix creates it when it is missing. Only regular files are opened (never a folder or a pipe). No
// path is ever handed to a shell.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kelvra::host {

// The program-files folder of the device, as its special-folder query answers it.
inline constexpr std::string_view kProgramFilesFolder = "\\Program Files";

// Re-reads KELVRA_HOME, XDG_DATA_HOME and HOME; the environment is otherwise read once, on first use.
// Tests set KELVRA_HOME and call this before touching files.
void reloadFileEnvironment();

// The root R that stands for the program-files folder.
std::string filesRoot();
// R/quellmar/kelvra, created when missing (one diagnostic when that fails).
std::string dataFolderOnDisk();
// The private folder for device paths outside the program-files folder; created on first use.
std::string privateFolder();
// Removes the private folder with everything in it; runs at exit.
void removePrivateFolder();

// The disk path of a device path; nothing when the path names no file (see above).
std::optional<std::string> diskPathOf(std::string_view devicePath);

enum class FileMode {
    Read,   // "rb": an existing file
    Write,  // "wb+": created, or truncated to empty; read and write
    Append, // "ab": created when missing; every write goes to the end
    Create, // "w": created, or truncated to empty
    // "w", but only as a new file of mode 0600: an existing file or link of that name is refused
    // (EEXIST), so nothing else can be written through it.
    CreateNew,
};

// A C runtime stream on the file, or null (errno tells why). The caller closes it with fclose. Writing
// modes in the private folder create the folders on the way.
std::FILE* openFile(std::string_view devicePath, FileMode mode);
// Whether the path opens for reading.
bool fileExists(std::string_view devicePath);
// The size in bytes; -1 when the file cannot be opened.
int64_t fileSize(std::string_view devicePath);
bool deleteFile(std::string_view devicePath);
// Replaces the target when it exists (atomically, within one folder).
bool renameFile(std::string_view fromDevicePath, std::string_view toDevicePath);
// Creates the folder (mode 0700); true when it exists afterwards as a folder.
bool makeFolder(std::string_view devicePath);
// Writes all size bytes at the stream's position; false when any could not be written.
bool writeFile(std::FILE* file, const void* data, size_t size);
// Flushes the stream and makes its data durable.
bool syncFile(std::FILE* file);
// Makes the entries of a folder durable (after a create or rename inside it).
bool syncFolder(std::string_view folderDevicePath);

// ---- Test seam: make chosen file calls fail ----
enum class FileOp {
    OpenForWriting, // openFile in any mode but Read
    Write,          // writeFile
    Sync,           // syncFile and syncFolder
    Rename,         // renameFile
};
// The injector is asked before each such call; when it answers true the call fails with EIO as if the
// system refused it (a failed write first writes half of its bytes, as a full disk would). An empty
// function removes it. Only tests install one.
void setFileFaultInjector(std::function<bool(FileOp)> injector);

} // namespace kelvra::host
