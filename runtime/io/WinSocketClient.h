#pragma once
// WinSocketClient: a thin TCP client (and server) wrapper over the host's sockets. Each socket
// connection owns one, created and connected when the connection is opened.
//
// A plain native class, not an object of the class model. One thread uses a client at a time. Every
// blocking call (connect, accept, send, receive) runs in a safe region; callers pass native buffers,
// never the elements of a collectable array, since those may move while the thread is parked.
#include <atomic>
#include <cstdint>

#include "host/Sockets.h"

namespace kelvra {

class WinSocketClient {
  public:
    static constexpr size_t kMessageBufferSize = 261;
    // The receive flag that leaves the bytes to be received again.
    static constexpr int32_t kPeek = 2;

    // Counts the client up; failures of Create and Connect are shown in message boxes.
    WinSocketClient();
    // Closes the socket and counts the client down.
    virtual ~WinSocketClient();
    WinSocketClient(const WinSocketClient&) = delete;
    WinSocketClient& operator=(const WinSocketClient&) = delete;

    // Opens the socket. 1, or 0 after a "WinSocketClient::Create Failed" box.
    virtual int32_t Create();
    // Connects to an 8-bit host name or dotted address and a port in host order. 1, or 0 after a box
    // ("WinSocketClient::Connect-> Invalid address" for a name that does not resolve).
    virtual int32_t Connect(const char* host, uint16_t port);
    // Binds to every local address and the port; 1 or 0.
    virtual int32_t Bind(uint16_t port);
    // Accepts a connection into the given client's socket; a null client does nothing (0).
    virtual int32_t Accept(WinSocketClient* client);
    virtual int32_t Listen(int32_t backlog);
    // Sends all length bytes, going on after partial sends: length, or -1 (an error, a time-out, a
    // null buffer or a negative length). Flags are not used.
    virtual int32_t Send(const void* buffer, int32_t length, int32_t flags);
    // Send(text, strlen(text), 0).
    virtual int32_t SendString(const char* text);
    // Up to length bytes: the count, 0 when the peer has closed, -1 on an error or a time-out.
    virtual int32_t Recv(void* buffer, int32_t length, int32_t flags);
    // Receives one byte at a time up to a LF or until max bytes are stored, storing all but CR and
    // LF; with echo every received byte is sent back. The stored bytes end with a 0, so buffer must
    // hold max + 1 bytes. Answers the count stored or, with nothing stored, the last receive result
    // (0 closed, -1 failed, 1 for an empty line).
    virtual int32_t ReadLine(char* buffer, int32_t max, int32_t echo);
    // how: 0 receives, 1 sends, 2 both. 1 or 0.
    virtual int32_t Shutdown(int32_t how);
    // 1 or 0.
    virtual int32_t Close();

    // Bind to one numeric local address (null: every one), for servers that must stay private.
    int32_t BindTo(const char* address, uint16_t port);
    uint16_t localPort() const { return m_socket.localPort(); }
    bool isOpen() const { return m_socket.isOpen(); }
    int32_t lastError() const { return m_socket.lastError(); }
    void setShowMessages(bool show) { m_showMessages = show ? 1 : 0; }
    const char* lastMessage() const { return m_message; }

    // Clients alive in the process.
    static int32_t liveClients() { return s_liveClients.load(); }

  private:
    void showMessage(const char* title, uint32_t type, const char* format, ...)
        __attribute__((format(printf, 4, 5)));

    host::TcpSocket m_socket;
    uint8_t m_showMessages = 1;
    char m_message[kMessageBufferSize] = {};

    static inline std::atomic<int32_t> s_liveClients{0};
};

} // namespace kelvra
