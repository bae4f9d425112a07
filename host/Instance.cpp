/*
 * Keeps one running program per data folder with a file lock and a Unix socket beside it.
 * tryAcquire takes the lock before it replaces the socket file, so a start that is refused leaves
 * the holder's socket alone. Such a start can call askRunningInstanceToComeForward, and the holder
 * counts those connections in pollFrontRequests.
 */
#include "host/Instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/Clock.h"
#include "host/FrameDump.h"
#include "host/HostLog.h"

namespace kelvra::host {
namespace {

constexpr const char* kLockName = "kelvra.lock";
constexpr const char* kSocketName = "kelvra.sock";
constexpr char kRequest[] = "front\n";

bool socketAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The path and its closing zero must both fit, so a path exactly as long as sun_path is
    // refused.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Our lock is held, so a socket file left by a run that died is stale and is replaced.
int openListener(const std::string& path) {
    sockaddr_un address;
    if (!socketAddress(path, address)) {
        hostLog("instance: the socket path %s is too long; later starts cannot call us forward",
                path.c_str());
        return -1;
    }
    // Non-blocking, because pollFrontRequests accepts until nothing is waiting and would otherwise
    // hang there.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // bind fails on an existing file even when nobody listens on it.
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0) {
        hostLog("instance: could not listen on %s: %s", path.c_str(), strerror(errno));
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// An empty variable counts as unset. Trailing slashes are dropped: KELVRA_HOME "/tmp/k/" gives
// "/tmp/k/quellmar/kelvra".
std::string instanceFolder() {
    std::string root;
    if (const char* home = std::getenv("KELVRA_HOME"); home && *home)
        root = home;
    else if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        root = data;
    else if (const char* user = std::getenv("HOME"); user && *user)
        root = std::string(user) + "/.local/share";
    else
        root = ".";
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return root + "/quellmar/kelvra";
}

InstanceLock::InstanceLock(int lockFd, int listenFd, std::string socketPath)
    : m_lockFd(lockFd), m_listenFd(listenFd), m_socketPath(std::move(socketPath)) {}

std::unique_ptr<InstanceLock> InstanceLock::tryAcquire() {
    std::string folder = instanceFolder();
    std::string lockPath = folder + "/" + kLockName;
    int fd = makeFolders(folder) ? open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600) : -1;
    if (fd < 0) {
        hostLog("instance: could not open %s (%s); running without the single-instance lock",
                lockPath.c_str(), strerror(errno));
        return std::unique_ptr<InstanceLock>(new InstanceLock(-1, -1, {}));
    }
    // flock belongs to this open file: a second tryAcquire in the same process is refused too, and the
    // lock goes with the process, however it ends.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close may change errno.
        int error = errno;
        close(fd);
        if (error == EWOULDBLOCK) return nullptr;
        hostLog("instance: could not lock %s (%s); running without the single-instance lock",
                lockPath.c_str(), strerror(error));
        return std::unique_ptr<InstanceLock>(new InstanceLock(-1, -1, {}));
    }
    std::string socketPath = folder + "/" + kSocketName;
    // A failed listener does not give up the lock: the object then holds it with m_listenFd -1,
    // and pollFrontRequests returns 0.
    int listenFd = openListener(socketPath);
    return std::unique_ptr<InstanceLock>(
        new InstanceLock(fd, listenFd, listenFd >= 0 ? socketPath : std::string()));
}

// The socket file goes while the lock is still held. In the other order a new start could take the
// lock and bind its own socket, and this unlink would remove that one.
InstanceLock::~InstanceLock() {
    if (m_listenFd >= 0) {
        close(m_listenFd);
        unlink(m_socketPath.c_str());
    }
    if (m_lockFd >= 0) close(m_lockFd);
}

// Every connection is one request; what the caller wrote is read and dropped.
int32_t InstanceLock::pollFrontRequests() {
    if (m_listenFd < 0) return 0;
    int32_t requests = 0;
    while (true) {
        // accept4 does not pass the listener's non-blocking mode on, so it is asked for again; a
        // caller that connects and stays silent then cannot stall the read below.
        int connection = accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (connection < 0) {
            if (errno == EINTR) continue;
            break;
        }
        char ignored[64];
        while (read(connection, ignored, sizeof ignored) > 0) {
        }
        close(connection);
        ++requests;
    }
    return requests;
}

bool askRunningInstanceToComeForward(uint32_t timeoutMs) {
    std::string path = instanceFolder() + "/" + kSocketName;
    sockaddr_un address;
    if (!socketAddress(path, address)) return false;
    uint32_t start = realTickCount();
    while (true) {
        // A socket whose connect failed is not reused; each try makes a new one.
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            // sizeof counts the closing zero, so six bytes are sent. MSG_NOSIGNAL makes a closed
            // peer an error instead of a SIGPIPE, which by default ends the process.
            bool sent = send(fd, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL) ==
                        static_cast<ssize_t>(sizeof kRequest - 1);
            close(fd);
            return sent;
        }
        close(fd);
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
        // 32. The check follows the first try, so a timeout of 0 still makes one attempt.
        if (uint32_t(realTickCount() - start) >= timeoutMs) return false;
        sleepMs(20);
    }
}

} // namespace kelvra::host
