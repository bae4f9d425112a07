#pragma once
// A small TCP server for the network tests, written straight on POSIX sockets so it shares no code
// with what it tests. It listens on 127.0.0.1 only, on a port the system picks, and hands each
// connection it accepts to a handler on its own thread, one after the other. Every wait is bounded:
// accepting stops after a fixed count or at destruction, and each read gives up after a time-out.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelvra::test {

constexpr int kServerWaitMs = 5000;

// Waits for fd to become readable within timeoutMs: true when it did.
inline bool waitReadable(int fd, int timeoutMs) {
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, timeoutMs) > 0;
}

// Sends all of text; false when the peer went away.
inline bool sendText(int fd, const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
        ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Reads until the text holds `end` (an HTTP request's empty line by default), the peer closes, or
// nothing arrives for kServerWaitMs.
inline std::string readUntil(int fd, const std::string& end = "\r\n\r\n", size_t limit = 1 << 20) {
    std::string text;
    char chunk[4096];
    while (text.find(end) == std::string::npos && text.size() < limit) {
        if (!waitReadable(fd, kServerWaitMs)) break;
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        text.append(chunk, static_cast<size_t>(n));
    }
    return text;
}

// Reads exactly count bytes (fewer when the peer closes or stalls).
inline std::string readBytes(int fd, size_t count) {
    std::string text;
    char chunk[4096];
    while (text.size() < count) {
        if (!waitReadable(fd, kServerWaitMs)) break;
        ssize_t n = ::recv(fd, chunk, std::min(sizeof chunk, count - text.size()), 0);
        if (n <= 0) break;
        text.append(chunk, static_cast<size_t>(n));
    }
    return text;
}

class LoopbackServer {
  public:
    // Receives each accepted connection; the server closes it when the handler returns.
    using Handler = std::function<void(int fd)>;

    explicit LoopbackServer(Handler handler, int maxConnections = 16) : m_handler(std::move(handler)) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t size = sizeof address;
        if (m_listener < 0 ||
            ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 16) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this, maxConnections] { serve(maxConnections); });
    }

    // Ends the connection being handled (its reads see the end) and stops accepting.
    ~LoopbackServer() {
        m_stop = true;
        {
            std::lock_guard hold(m_currentLock);
            if (m_current >= 0) ::shutdown(m_current, SHUT_RDWR);
        }
        if (m_thread.joinable()) m_thread.join();
        if (m_listener >= 0) ::close(m_listener);
    }

    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    uint16_t port() const { return m_port; }
    // "127.0.0.1:port".
    std::string authority() const { return "127.0.0.1:" + std::to_string(m_port); }
    int accepted() const { return m_accepted.load(); }
    // Waits (bounded) until `count` connections have been handled completely.
    bool waitHandled(int count, int timeoutMs = kServerWaitMs) const {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (m_handled.load() < count) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

  private:
    void serve(int maxConnections) {
        while (!m_stop && m_accepted.load() < maxConnections) {
            if (!waitReadable(m_listener, 20)) continue;
            int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            ++m_accepted;
            {
                std::lock_guard hold(m_currentLock);
                m_current = m_stop ? -1 : fd;
            }
            if (!m_stop) m_handler(fd);
            {
                std::lock_guard hold(m_currentLock);
                m_current = -1;
                ::close(fd);
            }
            ++m_handled;
        }
    }

    Handler m_handler;
    int m_listener = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_currentLock;
    int m_current = -1; // the connection being handled
    std::atomic<int> m_accepted{0};
    std::atomic<int> m_handled{0};
    std::thread m_thread;
};

// An HTTP server: records each request's header block and answers it with the next scripted response
// (the last one again when the script runs out), then closes the connection.
class LoopbackHttpServer {
  public:
    explicit LoopbackHttpServer(std::vector<std::string> responses)
        : m_responses(std::move(responses)), m_server([this](int fd) { answer(fd); }) {}

    uint16_t port() const { return m_server.port(); }
    std::string authority() const { return m_server.authority(); }
    int accepted() const { return m_server.accepted(); }
    bool waitHandled(int count) const { return m_server.waitHandled(count); }

    std::vector<std::string> requests() {
        std::lock_guard hold(m_lock);
        return m_requests;
    }
    std::string request(size_t index) {
        std::lock_guard hold(m_lock);
        return index < m_requests.size() ? m_requests[index] : std::string();
    }

  private:
    void answer(int fd) {
        std::string request = readUntil(fd);
        size_t index;
        {
            std::lock_guard hold(m_lock);
            index = m_requests.size();
            m_requests.push_back(request);
        }
        if (m_responses.empty()) return;
        sendText(fd, m_responses[std::min(index, m_responses.size() - 1)]);
    }

    std::mutex m_lock;
    std::vector<std::string> m_requests;
    std::vector<std::string> m_responses;
    LoopbackServer m_server;
};

} // namespace kelvra::test
