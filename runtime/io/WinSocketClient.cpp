/*
 * Wraps one host TCP socket in calls that answer 1 or 0, or a byte count or -1. A client calls
 * Create and then Connect; a server uses Bind, Listen and Accept, which puts the new connection
 * into another client's socket. Calls that wait do so in a SafeRegion, so a collection on another
 * thread need not wait for the network. SendString and ReadLine are built on Send and Recv and
 * share their time-out.
 */
#include "runtime/io/WinSocketClient.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/MessageBox.h"
#include "host/Messages.h"
#include "runtime/io/NetworkSettings.h"
#include "runtime/vm/SafeRegion.h"

namespace kelvra {

WinSocketClient::WinSocketClient() {
    s_liveClients.fetch_add(1);
}

WinSocketClient::~WinSocketClient() {
    m_socket.close();
    s_liveClients.fetch_sub(1);
}

void WinSocketClient::showMessage(const char* title, uint32_t type, const char* format, ...) {
    // With messages off nothing is formatted either, so lastMessage keeps its earlier text.
    if (!m_showMessages) return;
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(m_message, sizeof m_message, format, arguments);
    va_end(arguments);
    // The box waits for the user: a collection on another thread must not wait with it.
    SafeRegion blocking;
    host::messageBox(nullptr, m_message, title, type);
}

int32_t WinSocketClient::Create() {
    if (m_socket.open()) return 1;
    showMessage("WinSocketClient::Create Failed", host::MB_OK | host::MB_ICONHAND, "%s", "");
    return 0;
}

int32_t WinSocketClient::Connect(const char* host, uint16_t port) {
    host::ConnectResult result;
    {
        // The inner scope ends this region before the result is handled; showMessage enters one of
        // its own.
        SafeRegion blocking;
        result = m_socket.connect(host, port, networkSettings().connectTimeoutMs);
    }
    if (result == host::ConnectResult::Connected) return 1;
    if (result == host::ConnectResult::BadAddress) {
        showMessage("WinSocketClient::Connect-> Invalid address", host::MB_OK, "%s", "");
        return 0;
    }
    const int32_t error = m_socket.lastError();
    showMessage("WinSocketClient::Connect", host::MB_OK | host::MB_ICONHAND, "Unable to connect: %X / %d",
                static_cast<unsigned>(error), static_cast<int>(error));
    return 0;
}

int32_t WinSocketClient::Bind(uint16_t port) {
    return BindTo(nullptr, port);
}

int32_t WinSocketClient::BindTo(const char* address, uint16_t port) {
    return m_socket.bind(address, port) ? 1 : 0;
}

int32_t WinSocketClient::Accept(WinSocketClient* client) {
    if (!client) return 0;
    SafeRegion blocking;
    return m_socket.accept(client->m_socket, networkSettings().socketTimeoutMs) ? 1 : 0;
}

int32_t WinSocketClient::Listen(int32_t backlog) {
    return m_socket.listen(backlog) ? 1 : 0;
}

int32_t WinSocketClient::Send(const void* buffer, int32_t length, int32_t) {
    // The sign is checked before the cast to size_t, which would turn -1 into a huge length. A
    // null buffer passes only with length 0.
    if (length < 0 || (!buffer && length > 0)) return -1;
    SafeRegion blocking;
    int64_t sent = m_socket.sendAll(buffer, static_cast<size_t>(length), networkSettings().socketTimeoutMs);
    return sent < 0 ? -1 : static_cast<int32_t>(sent);
}

int32_t WinSocketClient::SendString(const char* text) {
    if (!text) return -1;
    return Send(text, static_cast<int32_t>(std::strlen(text)), 0);
}

int32_t WinSocketClient::Recv(void* buffer, int32_t length, int32_t flags) {
    if (length < 0 || (!buffer && length > 0)) return -1;
    SafeRegion blocking;
    int64_t received = m_socket.receive(buffer, static_cast<size_t>(length),
                                        networkSettings().socketTimeoutMs, (flags & kPeek) != 0);
    return static_cast<int32_t>(received);
}

// The time-out applies to each byte, not to the whole line. With max 2, the input A, B, CR, LF
// returns 2 and leaves CR and LF unread, so the next call returns 1 with an empty buffer;
// buffer[0] tells that from a one-character line.
int32_t WinSocketClient::ReadLine(char* buffer, int32_t max, int32_t echo) {
    if (!buffer) return -1;
    int32_t stored = 0;
    int32_t last = 0;
    while (stored < max) {
        char byte = 0;
        last = Recv(&byte, 1, 0);
        // Bytes stored before a close or failure are still returned as a count, without the
        // reason.
        if (last == 0 || last == -1) break;
        // Echoing comes before the line-end tests, so CR and LF are sent back too.
        if (echo) Send(&byte, 1, 0);
        if (byte == '\n') break;
        if (byte != '\r') buffer[stored++] = byte;
    }
    buffer[stored] = 0;
    // With nothing stored the caller learns why: 0 closed, -1 failed, 1 an empty line.
    return stored == 0 ? last : stored;
}

int32_t WinSocketClient::Shutdown(int32_t how) {
    return m_socket.shutdown(how) ? 1 : 0;
}

int32_t WinSocketClient::Close() {
    return m_socket.close() ? 1 : 0;
}

} // namespace kelvra
