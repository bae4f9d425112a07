#pragma once
// TCP sockets for the HTTP client and the socket client. Names are resolved with the system resolver,
// which also takes dotted and other numeric forms. Every wait has a time-out in milliseconds; 0 means
// the call waits as long as the system lets it. Sends never raise SIGPIPE: a closed peer is an error
// result like any other.
//
// The calls block the calling thread; callers that take part in collections wrap them in their own
// safe regions.
#include <cstddef>
#include <cstdint>

namespace kelvra::host {

enum class ConnectResult {
    Connected,
    // The name does not resolve to any address.
    BadAddress,
    // Every resolved address refused, failed or timed out.
    Failed,
};

class TcpSocket {
  public:
    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(TcpSocket&& other) noexcept;
    TcpSocket& operator=(TcpSocket&& other) noexcept;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Opens an IPv4 stream socket, closing the one held before; false when the system refuses.
    bool open();
    bool isOpen() const { return m_fd >= 0; }

    // Connects to host:port, trying each resolved address in turn, each within timeoutMs. An address
    // of another family than the open socket's gets a fresh socket of that family.
    ConnectResult connect(const char* host, uint16_t port, uint32_t timeoutMs);

    // Server side. bind takes a numeric address; null stands for every local address.
    bool bind(const char* address, uint16_t port);
    bool listen(int32_t backlog);
    // Waits for a connection and hands it to into (whose own socket is closed first).
    bool accept(TcpSocket& into, uint32_t timeoutMs);
    // The local port, for a socket bound to port 0; 0 when unknown.
    uint16_t localPort() const;

    // Sends all length bytes, going on after partial sends. Answers length, or -1 on an error or when
    // the peer takes nothing for timeoutMs.
    int64_t sendAll(const void* data, size_t length, uint32_t timeoutMs);
    // Up to length bytes. Answers the count, 0 once the peer has closed its side, -1 on an error or
    // when nothing arrives within timeoutMs. peek leaves the bytes to be received again.
    int64_t receive(void* data, size_t length, uint32_t timeoutMs, bool peek = false);

    // how: 0 no more receives, 1 no more sends, 2 both.
    bool shutdown(int32_t how);
    // Closes the socket; false when none was open or the system reports a failure.
    bool close();

    // The system error of the last failed call (errno values; ETIMEDOUT after a time-out).
    int32_t lastError() const { return m_lastError; }

  private:
    bool fail(int32_t error);

    int m_fd = -1;
    int32_t m_lastError = 0;
};

} // namespace kelvra::host
