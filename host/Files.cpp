/*
 * Translates device paths to disk paths and runs the file calls on the result. The calls that take
 * a device path go through map, which reads the environment on first use, picks the root or the
 * private folder, and creates the data or private folder when needed. openFile then opens a
 * checked descriptor and wraps it in a stream, which writeFile and syncFile work on. The roots and
 * the private folder are shared state under one lock; the fault injector has a lock of its own and
 * is asked before the real call.
 */
#include "host/Files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

#include "host/HostLog.h"

namespace kelvra::host {

namespace {

// Has to stay in lower case: startsWithPrefix lower-cases only the path it compares with this.
constexpr std::string_view kPrefix = "\\program files";
constexpr std::string_view kDataFolderBelowRoot = "/quellmar/kelvra";

// The fields are read and changed with lock held. privateOwner is the process that created
// privateFolder, which tells a forked child that the folder it inherited is not its own.
struct FileEnvironment {
    std::mutex lock;
    bool loaded = false;
    std::string root;
    bool dataFolderReady = false;
    bool dataFolderReported = false;
    std::string privateFolder;
    pid_t privateOwner = 0;
};

FileEnvironment& environment() {
    static FileEnvironment* env = new FileEnvironment; // outlives every static that might log at exit
    return *env;
}

bool isAbsolute(const char* path) {
    return path && path[0] == '/';
}

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    // getpwuid_r also returns 0 when the user has no entry; only a non-null found shows that entry
    // was filled in.
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

// The first usable source wins, and an empty variable counts as unset. "/data//" becomes "/data",
// while a lone "/" is kept; an empty result means there is no root.
std::string readRoot() {
    std::string root;
    if (const char* home = std::getenv("KELVRA_HOME"); home && *home)
        root = home;
    else if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data && isAbsolute(data))
        root = data;
    else if (std::string home = homeFolder(); !home.empty())
        root = home + "/.local/share";
    // A trailing '/' would only double the separator; the root is otherwise used as given.
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return root;
}

// Called with the lock held.
void loadLocked(FileEnvironment& env) {
    if (env.loaded) return;
    env.root = readRoot();
    // A new root needs its own data folder, and a failure there deserves its own message, so both
    // flags start over.
    env.dataFolderReady = false;
    env.dataFolderReported = false;
    env.loaded = true;
    if (env.root.empty())
        hostLog("files: no KELVRA_HOME, XDG_DATA_HOME or home folder; files cannot be found");
}

// Creates the path from the top down: "/a/b" gives an empty part, which is skipped, then "/a",
// then "/a/b". The mode applies only to folders created here, not to those that exist.
bool makeFolders(const std::string& path, mode_t mode) {
    if (path.empty()) return false;
    std::string partial;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        partial = path.substr(0, end);
        if (!partial.empty() && mkdir(partial.c_str(), mode) != 0 && errno != EEXIST) return false;
        start = end + 1;
    }
    // EEXIST is also what mkdir gives for a plain file of that name, so only this check shows that
    // the path ends in a folder.
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void removePrivateFolderAtExit() {
    removePrivateFolder();
}

// Called with the lock held.
const std::string& privateFolderLocked(FileEnvironment& env) {
    // A child process made by fork must not share (or remove) its parent's folder.
    if (!env.privateFolder.empty() && env.privateOwner == getpid()) return env.privateFolder;
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) base = "/tmp";
    std::string pattern = (base / "kelvra-XXXXXX").string();
    // mkdtemp creates the folder with mode 0700.
    if (!mkdtemp(pattern.data())) {
        hostLog("files: cannot create a private folder in %s: %s", base.c_str(), strerror(errno));
        env.privateFolder.clear();
        return env.privateFolder;
    }
    // One registration is enough even after a fork: the child inherits the flag and the handler
    // together, and the owner check in removePrivateFolder keeps the child from deleting its
    // parent's folder.
    static std::once_flag exitHandler;
    std::call_once(exitHandler, [] { std::atexit(removePrivateFolderAtExit); });
    env.privateFolder = pattern;
    env.privateOwner = getpid();
    return env.privateFolder;
}

// Lower-cases ASCII letters and turns '\' into '/'.
std::string diskForm(std::string_view devicePart) {
    std::string out(devicePart);
    for (char& c : out) {
        if (c == '\\')
            c = '/';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Compares whole parts between '/' characters, so "/a/../b" is refused and "/a..b" is not. It
// knows no other separator, so the path must have been through diskForm first.
bool hasParentPart(std::string_view path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

bool startsWithPrefix(std::string_view path) {
    if (path.size() < kPrefix.size()) return false;
    for (size_t i = 0; i < kPrefix.size(); ++i) {
        char c = path[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kPrefix[i]) return false;
    }
    // The prefix must end at a part boundary: "\Program Files\x" matches, "\Program Files2\x" does
    // not and goes to the private folder.
    return path.size() == kPrefix.size() || path[kPrefix.size()] == '\\' || path[kPrefix.size()] == '/';
}

struct Mapping {
    std::string diskPath;
    bool isPrivate = false;
};

// With the root "/data", "\Program Files\Quellmar\X.bar" loses its 14-character prefix, becomes
// "/quellmar/x.bar" and maps to "/data/quellmar/x.bar". "\Temp\X.dat" maps to "temp/x.dat" inside
// the private folder. The mapped file itself need not exist.
std::optional<Mapping> map(std::string_view devicePath) {
    // A 0 byte would end the C string early, and the system call would then act on a shorter path
    // than the one checked here.
    if (devicePath.empty() || devicePath.find('\0') != std::string_view::npos) return std::nullopt;
    FileEnvironment& env = environment();
    std::lock_guard lock(env.lock);
    loadLocked(env);
    if (startsWithPrefix(devicePath)) {
        std::string below = diskForm(devicePath.substr(kPrefix.size()));
        if (hasParentPart(below) || env.root.empty()) return std::nullopt;
        // Tried again on each mapping until it succeeds, but reported once per load of the
        // environment. A failure does not stop the mapping; the file call that follows fails by
        // itself.
        if (!env.dataFolderReady) {
            std::string dataFolder = env.root + std::string(kDataFolderBelowRoot);
            env.dataFolderReady = makeFolders(dataFolder, 0700);
            if (!env.dataFolderReady && !env.dataFolderReported) {
                env.dataFolderReported = true;
                hostLog("files: cannot create the data folder %s: %s", dataFolder.c_str(), strerror(errno));
            }
        }
        return Mapping{env.root + below, false};
    }
    std::string below = diskForm(devicePath);
    if (hasParentPart(below)) return std::nullopt;
    const std::string& folder = privateFolderLocked(env);
    if (folder.empty()) return std::nullopt;
    // Leading separators are dropped so that exactly one joins the parts. A path of separators
    // alone, such as "\", names the private folder itself.
    size_t first = below.find_first_not_of('/');
    return Mapping{first == std::string::npos ? folder : folder + "/" + below.substr(first), true};
}

int openFlags(FileMode mode) {
    switch (mode) {
    case FileMode::Read:
        return O_RDONLY;
    case FileMode::Write:
        return O_RDWR | O_CREAT | O_TRUNC;
    case FileMode::Append:
        return O_WRONLY | O_CREAT | O_APPEND;
    case FileMode::Create:
        return O_WRONLY | O_CREAT | O_TRUNC;
    case FileMode::CreateNew:
        return O_WRONLY | O_CREAT | O_EXCL;
    }
    return O_RDONLY;
}

// Has to match openFlags: fdopen neither creates nor truncates, so those effects come from the
// open flags, and the stream mode must fit the access the descriptor was opened with.
const char* streamMode(FileMode mode) {
    switch (mode) {
    case FileMode::Read:
        return "rb";
    case FileMode::Write:
        return "r+b"; // already truncated by open
    case FileMode::Append:
        return "ab";
    case FileMode::Create:
    case FileMode::CreateNew:
        return "wb";
    }
    return "rb";
}

// A descriptor on a regular file only: opened without blocking, so a pipe cannot hang the caller, and
// refused when it is anything but a regular file.
int openRegular(const std::string& path, int flags, mode_t createMode = 0644) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, createMode);
    if (fd < 0) return -1;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        // Set after close, which may change errno itself.
        errno = EISDIR;
        return -1;
    }
    int status = fcntl(fd, F_GETFL);
    // Non-blocking mode was wanted for the open alone; the stream gets an ordinary blocking
    // descriptor.
    if (status >= 0) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

struct FaultInjection {
    std::mutex lock;
    std::function<bool(FileOp)> injector;
};

FaultInjection& faultInjection() {
    static FaultInjection* injection = new FaultInjection;
    return *injection;
}

// Whether the test seam makes this call fail (errno is then EIO).
bool injectedFault(FileOp op) {
    FaultInjection& injection = faultInjection();
    std::function<bool(FileOp)> injector;
    {
        std::lock_guard lock(injection.lock);
        if (!injection.injector) return false;
        // Copied so that it runs without the lock: an injector may then call setFileFaultInjector
        // or other file calls without a deadlock.
        injector = injection.injector;
    }
    if (!injector(op)) return false;
    errno = EIO;
    return true;
}

} // namespace

void setFileFaultInjector(std::function<bool(FileOp)> injector) {
    FaultInjection& injection = faultInjection();
    std::lock_guard lock(injection.lock);
    injection.injector = std::move(injector);
}

// The private folder is kept, since it does not depend on these variables. Paths mapped earlier
// still point below the old root.
void reloadFileEnvironment() {
    FileEnvironment& env = environment();
    std::lock_guard lock(env.lock);
    env.loaded = false;
    loadLocked(env);
}

std::string filesRoot() {
    FileEnvironment& env = environment();
    std::lock_guard lock(env.lock);
    loadLocked(env);
    return env.root;
}

// Goes through map for its side effect of creating the folder. The path comes back even when
// creation failed; it is empty only when there is no root.
std::string dataFolderOnDisk() {
    std::optional<Mapping> mapping = map("\\program files\\quellmar\\kelvra");
    return mapping ? mapping->diskPath : std::string();
}

std::string privateFolder() {
    FileEnvironment& env = environment();
    std::lock_guard lock(env.lock);
    return privateFolderLocked(env);
}

void removePrivateFolder() {
    FileEnvironment& env = environment();
    std::lock_guard lock(env.lock);
    if (env.privateFolder.empty() || env.privateOwner != getpid()) return;
    std::error_code ignored;
    std::filesystem::remove_all(env.privateFolder, ignored);
    // With the name cleared, the next use creates a fresh folder instead of returning one that is
    // gone.
    env.privateFolder.clear();
}

std::optional<std::string> diskPathOf(std::string_view devicePath) {
    std::optional<Mapping> mapping = map(devicePath);
    if (!mapping) return std::nullopt;
    return std::move(mapping->diskPath);
}

std::FILE* openFile(std::string_view devicePath, FileMode mode) {
    // Asked before map and open, so an injected failure creates and truncates nothing.
    if (mode != FileMode::Read && injectedFault(FileOp::OpenForWriting)) return nullptr;
    std::optional<Mapping> mapping = map(devicePath);
    if (!mapping) {
        errno = ENOENT;
        return nullptr;
    }
    if (mapping->isPrivate && mode != FileMode::Read) {
        size_t slash = mapping->diskPath.rfind('/');
        // Only private paths get their missing folders here. Below the root, a missing subfolder
        // makes the open fail until makeFolder has created it. The result is not checked because
        // the open reports the failure.
        if (slash != std::string::npos) makeFolders(mapping->diskPath.substr(0, slash), 0700);
    }
    int fd = openRegular(mapping->diskPath, openFlags(mode), mode == FileMode::CreateNew ? 0600 : 0644);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, streamMode(mode));
    if (!file) ::close(fd);
    return file;
}

// Opens the file instead of looking up its name, so a folder, a pipe or a file without read
// permission counts as absent.
bool fileExists(std::string_view devicePath) {
    std::FILE* file = openFile(devicePath, FileMode::Read);
    if (!file) return false;
    std::fclose(file);
    return true;
}

int64_t fileSize(std::string_view devicePath) {
    std::optional<Mapping> mapping = map(devicePath);
    if (!mapping) return -1;
    int fd = openRegular(mapping->diskPath, O_RDONLY);
    if (fd < 0) return -1;
    struct stat info {};
    int64_t size = fstat(fd, &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
    ::close(fd);
    return size;
}

bool deleteFile(std::string_view devicePath) {
    std::optional<Mapping> mapping = map(devicePath);
    return mapping && ::unlink(mapping->diskPath.c_str()) == 0;
}

// Both paths are mapped before anything moves. A system rename does not cross file systems, so
// moving a file from the private folder to the root fails when they are on different ones.
bool renameFile(std::string_view fromDevicePath, std::string_view toDevicePath) {
    if (injectedFault(FileOp::Rename)) return false;
    std::optional<Mapping> from = map(fromDevicePath);
    std::optional<Mapping> to = map(toDevicePath);
    return from && to && ::rename(from->diskPath.c_str(), to->diskPath.c_str()) == 0;
}

bool makeFolder(std::string_view devicePath) {
    std::optional<Mapping> mapping = map(devicePath);
    if (!mapping) return false;
    // Creates one level only, so the parent must exist already. An existing folder counts as
    // success and keeps its mode.
    if (::mkdir(mapping->diskPath.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info {};
    return ::stat(mapping->diskPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool writeFile(std::FILE* file, const void* data, size_t size) {
    if (!file) return false;
    if (injectedFault(FileOp::Write)) {
        // For 10 bytes, 5 are written before the failure is reported. errno is set again
        // afterwards because fwrite may have changed it.
        std::fwrite(data, 1, size / 2, file);
        errno = EIO;
        return false;
    }
    // True means the stream took the bytes, which may still be in its buffer; syncFile brings them
    // to the disk.
    return size == 0 || std::fwrite(data, 1, size, file) == size;
}

bool syncFile(std::FILE* file) {
    if (!file) return false;
    if (injectedFault(FileOp::Sync)) return false;
    // The flush comes first because fsync covers only what has left the stream's buffer for the
    // kernel.
    if (std::fflush(file) != 0) return false;
    return ::fsync(fileno(file)) == 0;
}

bool syncFolder(std::string_view folderDevicePath) {
    if (injectedFault(FileOp::Sync)) return false;
    std::optional<Mapping> mapping = map(folderDevicePath);
    if (!mapping) return false;
    // Opened directly because openRegular refuses folders.
    int fd = ::open(mapping->diskPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace kelvra::host
