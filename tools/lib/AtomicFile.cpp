/*
 * Puts the bytes on disk through POSIX calls in a fixed order: create, set mode, write, sync,
 * close, rename, sync the folder. The data is synced before the rename because otherwise a power
 * cut could leave the target name on an incomplete file. A system call that fails becomes a
 * FileWriteError carrying the strerror text. When the folder sync is what fails, the caller gets
 * an exception although the new file already stands under its name.
 */
#include "tools/lib/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvra::tools {
namespace {

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path, int error) {
    throw FileWriteError(what + " " + path.string() + ": " + std::strerror(error));
}

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // close() can report a late write error, so it is checked where the data matters.
    int release() {
        // fd_ becomes -1 whatever close returned, so the destructor does not close the same number
        // again.
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

  private:
    int fd_;
};

void writeAll(int fd, std::span<const uint8_t> bytes, const std::filesystem::path& path) {
    while (!bytes.empty()) {
        // write may take fewer bytes than offered: when 4 of 10 are taken, the next call gets the
        // remaining 6.
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            fail("cannot write", path, errno);
        }
        bytes = bytes.subspan(static_cast<size_t>(written));
    }
}

void syncFolder(const std::filesystem::path& folder) {
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) fail("cannot open folder", folder, errno);
    // Some file systems cannot sync a folder; the rename itself has happened by then.
    if (::fsync(dir.get()) != 0 && errno != EINVAL && errno != EROFS)
        fail("cannot sync folder", folder, errno);
}

} // namespace

void writeFileAtomically(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
    if (file.filename().empty()) throw FileWriteError("no file name in " + file.string());
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    // The temporary file shares the target's folder because rename cannot cross file systems. For
    // "out/data.bar" the pattern is "out/.data.bar.tmp-XXXXXX"; mkostemp fills in the X's in
    // place, so temp is copied from it afterwards.
    std::string pattern = (folder / ("." + file.filename().string() + ".tmp-XXXXXX")).string();

    Descriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (fd.get() < 0) fail("cannot create a temporary file in", folder, errno);
    const std::filesystem::path temp = pattern;
    try {
        if (::fchmod(fd.get(), 0644) != 0) fail("cannot set the mode of", temp, errno);
        writeAll(fd.get(), bytes, temp);
        if (::fsync(fd.get()) != 0) fail("cannot sync", temp, errno);
        if (fd.release() != 0) fail("cannot close", temp, errno);
        if (::rename(temp.c_str(), file.c_str()) != 0) fail("cannot rename the new file to", file, errno);
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    // Outside the try block: after the rename there is no temporary file left to remove.
    syncFolder(folder);
}

} // namespace kelvra::tools
