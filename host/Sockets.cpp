/*
 * Wraps one TCP descriptor and gives its blocking calls time-outs by pairing non-blocking attempts
 * with poll. A connection starts either with open and connect, or with open, bind, listen and
 * accept, which puts the new descriptor into another TcpSocket; sendAll and receive then move the
 * bytes. The waiting methods turn their time-out into a Deadline and wait through waitFor.
 * Failures pass through fail, which keeps the errno value for lastError, and a descriptor of -1
 * marks a closed socket.
 */
#include "host/Sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <utility>

namespace kelvra::host {
namespace {

using Clock = std::chrono::steady_clock;

// A deadline for one call; timeoutMs 0 waits without end.
class Deadline {
  public:
    // The end is a fixed point on the steady clock, so repeated waits in one call share a single
    // allowance and changes to the wall clock don't move it.
    explicit Deadline(uint32_t timeoutMs)
        : m_endless(timeoutMs == 0), m_end(Clock::now() + std::chrono::milliseconds(timeoutMs)) {}
    // What poll should wait now: -1 without end, else the milliseconds left (0 once passed).
    int pollTimeout() const {
        if (m_endless) return -1;
        // The cast drops fractions: with 0.4 ms left this gives 0, and poll then only checks
        // without waiting.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_end - Clock::now()).count();
        return left > 0 ? static_cast<int>(left) : 0;
    }

  private:
    bool m_endless;
    Clock::time_point m_end;
};

// Waits until fd is ready for events. 1 ready, 0 timed out, -1 error (errno set).
int waitFor(int fd, short events, const Deadline& deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        int result = ::poll(&entry, 1, deadline.pollTimeout());
        // Poll also reports a broken or hung-up socket as ready, so 1 doesn't promise success; the
        // caller's next system call brings out the real error.
        if (result > 0) return 1;
        if (result == 0) return 0;
        // A signal only restarts the wait, and pollTimeout is asked again, so after 300 ms of a
        // 1000 ms wait the next poll gets about 700.
        if (errno != EINTR) return -1;
    }
}

bool setNonBlocking(int fd, bool on) {
    int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0) return false;
    // The other status flags are read first and written back unchanged.
    flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl(fd, F_SETFL, flags) == 0;
}

} // namespace

TcpSocket::~TcpSocket() {
    close();
}

// The source is left at -1, so its destructor can't close the descriptor that now belongs here.
TcpSocket::TcpSocket(TcpSocket&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_lastError(other.m_lastError) {}

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
    // Without this test a self-move would close the very descriptor it is meant to keep.
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_lastError = other.m_lastError;
    }
    return *this;
}

// Returns false so that bool methods can record the error and leave in one statement.
bool TcpSocket::fail(int32_t error) {
    m_lastError = error;
    return false;
}

bool TcpSocket::open() {
    close();
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (m_fd < 0) return fail(errno);
    return true;
}

ConnectResult TcpSocket::connect(const char* host, uint16_t port, uint32_t timeoutMs) {
    if (!isOpen()) {
        fail(EBADF);
        return ConnectResult::Failed;
    }
    if (!host || !*host) {
        fail(EADDRNOTAVAIL);
        return ConnectResult::BadAddress;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    // The longest port, 65535, takes five digits and the terminator, so eight bytes are enough.
    char service[8];
    std::snprintf(service, sizeof service, "%u", static_cast<unsigned>(port));
    addrinfo* addresses = nullptr;
    // getaddrinfo reports failures with codes of its own rather than errno values, so a single
    // errno value stands for them all.
    if (::getaddrinfo(host, service, &hints, &addresses) != 0 || !addresses) {
        fail(EADDRNOTAVAIL);
        return ConnectResult::BadAddress;
    }
    const Deadline deadline(timeoutMs);
    ConnectResult result = ConnectResult::Failed;
    for (addrinfo* address = addresses; address; address = address->ai_next) {
        // A socket whose connect failed cannot be used again, so every attempt starts afresh.
        int fd = ::socket(address->ai_family, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
        if (fd < 0) {
            fail(errno);
            continue;
        }
        int error = 0;
        if (!setNonBlocking(fd, true)) {
            error = errno;
        } else if (::connect(fd, address->ai_addr, address->ai_addrlen) != 0) {
            error = errno;
            // An interrupted connect goes on in the background just like one in progress, so both
            // are waited for instead of being called again.
            if (error == EINPROGRESS || error == EINTR) {
                int ready = waitFor(fd, POLLOUT, deadline);
                // Writable means only that the attempt is over. SO_ERROR then overwrites error
                // with the outcome: 0 when connected, otherwise the reason, such as ECONNREFUSED.
                socklen_t size = sizeof error;
                if (ready == 0)
                    error = ETIMEDOUT;
                else if (ready < 0)
                    error = errno;
                else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
                    error = errno;
            }
        }
        // Non-blocking mode served only the timed connect; sendAll and receive ask for it on each
        // call with MSG_DONTWAIT.
        if (error == 0 && !setNonBlocking(fd, false)) error = errno;
        if (error != 0) {
            ::close(fd);
            fail(error);
            continue;
        }
        ::close(m_fd);
        // The earlier descriptor is replaced only after a successful connect, so when all
        // addresses fail the object still holds it, and lastError tells why the last attempt
        // failed.
        m_fd = fd;
        m_lastError = 0;
        result = ConnectResult::Connected;
        break;
    }
    ::freeaddrinfo(addresses);
    return result;
}

bool TcpSocket::bind(const char* address, uint16_t port) {
    if (!isOpen()) return fail(EBADF);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    // inet_pton takes only dotted IPv4 text, so a name like "localhost" ends here with
    // EADDRNOTAVAIL.
    if (address && ::inet_pton(AF_INET, address, &local.sin_addr) != 1) return fail(EADDRNOTAVAIL);
    // Must be set before bind to have effect; it lets a restarted server take a port whose old
    // connections are still in TIME_WAIT.
    int reuse = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) return fail(errno);
    return true;
}

bool TcpSocket::listen(int32_t backlog) {
    if (!isOpen()) return fail(EBADF);
    if (::listen(m_fd, backlog) != 0) return fail(errno);
    return true;
}

bool TcpSocket::accept(TcpSocket& into, uint32_t timeoutMs) {
    if (!isOpen()) return fail(EBADF);
    const Deadline deadline(timeoutMs);
    for (;;) {
        int ready = waitFor(m_fd, POLLIN, deadline);
        if (ready == 0) return fail(ETIMEDOUT);
        if (ready < 0) return fail(errno);
        int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            into.close();
            into.m_fd = fd;
            into.m_lastError = 0;
            return true;
        }
        // The pending connection may be gone by the time accept4 runs. That isn't a fault of the
        // listener, so the wait resumes under the same deadline.
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNABORTED)
            return fail(errno);
    }
}

uint16_t TcpSocket::localPort() const {
    // Large enough for either family, as connect may have put an IPv6 socket in place of the IPv4
    // one from open.
    sockaddr_storage local{};
    socklen_t size = sizeof local;
    if (!isOpen() || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &size) != 0) return 0;
    if (local.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(&local)->sin_port);
    if (local.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&local)->sin6_port);
    return 0;
}

int64_t TcpSocket::sendAll(const void* data, size_t length, uint32_t timeoutMs) {
    if (!isOpen()) {
        fail(EBADF);
        return -1;
    }
    const auto* bytes = static_cast<const char*>(data);
    const Deadline deadline(timeoutMs);
    size_t sent = 0;
    while (sent < length) {
        // Sending is tried before any waiting. If 6 of 10 bytes are taken, the next round offers
        // the remaining 4 from offset 6.
        ssize_t n = ::send(m_fd, bytes + sent, length - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            fail(errno);
            return -1;
        }
        int ready = waitFor(m_fd, POLLOUT, deadline);
        if (ready <= 0) {
            fail(ready == 0 ? ETIMEDOUT : errno);
            return -1;
        }
    }
    return static_cast<int64_t>(sent);
}

int64_t TcpSocket::receive(void* data, size_t length, uint32_t timeoutMs, bool peek) {
    if (!isOpen()) {
        fail(EBADF);
        return -1;
    }
    // Answered without asking the system; here 0 doesn't mean that the peer has closed.
    if (length == 0) return 0;
    const Deadline deadline(timeoutMs);
    const int flags = MSG_DONTWAIT | (peek ? MSG_PEEK : 0);
    for (;;) {
        ssize_t n = ::recv(m_fd, data, length, flags);
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            fail(errno);
            return -1;
        }
        int ready = waitFor(m_fd, POLLIN, deadline);
        if (ready <= 0) {
            fail(ready == 0 ? ETIMEDOUT : errno);
            return -1;
        }
    }
}

bool TcpSocket::shutdown(int32_t how) {
    if (!isOpen()) return fail(EBADF);
    // Values other than 0 and 1 shut down both directions.
    int mode = how == 0 ? SHUT_RD : how == 1 ? SHUT_WR : SHUT_RDWR;
    if (::shutdown(m_fd, mode) != 0) return fail(errno);
    return true;
}

bool TcpSocket::close() {
    if (!isOpen()) return fail(EBADF);
    // The member is cleared before the system call, so even a failed close leaves the object
    // closed and the number, which the system may reuse, is never closed twice.
    int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0) return fail(errno);
    return true;
}

} // namespace kelvra::host
