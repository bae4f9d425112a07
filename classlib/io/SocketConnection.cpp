/*
 * Connects a socket to the host and port of a URL and offers it as input and output streams. The
 * connection and its streams share one WinSocketClient, which lives until its last holder lets go:
 * closing a stream gives up that stream's share, while closing the connection closes the client
 * under all of them. Input arrives in blocks that become the buffer of the byte-array base class
 * and are served from there. Output goes to the socket at once, without buffering.
 */
#include "classlib/io/SocketConnection.h"

#include <cstring>
#include <utility>
#include <vector>

#include "classlib/io/DataInputStream.h"
#include "classlib/io/DataOutputStream.h"
#include "classlib/io/StreamChecks.h"
#include "runtime/io/ConnectionUrl.h"
#include "runtime/lang/StringCText.h"
#include "runtime/lang/Throwable.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/Monitors.h"

namespace kelvra {

// ---- SocketInputStream ----

SocketInputStream::SocketInputStream(std::shared_ptr<WinSocketClient> client) : client(std::move(client)) {}

SocketInputStream* SocketInputStream::create(std::shared_ptr<WinSocketClient> client) {
    return newObject<SocketInputStream>(std::move(client));
}

void SocketInputStream::destroy() {
    // Pool objects are never deleted, so what they own natively is given back here.
    client.reset();
    m_scratch.reset();
    java_io_ByteArrayInputStream::destroy();
}

// Replaces the used-up block with a new one. False means there are no new bytes: an IOException is
// pending when the stream is closed or Recv fails, and none is raised here when Recv gives 0, the
// end of the stream. The readers turn false into -1, so their callers need the pending exception
// to tell the two apart.
bool SocketInputStream::receive() {
    if (closed || !client) {
        throwNew(Cls::java_io_IOException);
        return false;
    }
    // Made on the first receive and kept for the later ones, so a stream that is never read does
    // not pay for it.
    if (!m_scratch) m_scratch = std::make_unique<int8_t[]>(kReceiveLimit);
    // Received into native memory: array elements may move while the thread waits.
    const int32_t n = client->Recv(m_scratch.get(), kReceiveLimit, 0);
    if (n < 0) {
        throwNew(Cls::java_io_IOException);
        return false;
    }
    if (n == 0) return false;
    ByteArray* fresh = newByteArray(n);
    if (!fresh) return false;
    std::memcpy(fresh->data(), m_scratch.get(), static_cast<size_t>(n));
    // The fields change only after the array exists and is filled, so a failure above leaves the
    // old state intact. Callers come here with pos at or past count, so no unread byte is lost. An
    // old mark belonged to the previous block, hence markPos starts over at 0.
    buf = fresh;
    pos = 0;
    markPos = 0;
    count = n;
    return true;
}

int32_t SocketInputStream::read() {
    // The monitor covers both the refill and the step of pos, so two threads reading the stream do
    // not get the same byte.
    Synchronized guard(this);
    if (closed) {
        throwNew(Cls::java_io_IOException);
        return -1;
    }
    if (pos >= count && !receive()) return -1;
    // The unsigned cast keeps data apart from the end mark: a stored 0xFF comes back as 255, not
    // as -1.
    return static_cast<uint8_t>((*buf)[pos++]);
}

int32_t SocketInputStream::read(ByteArray* b, int32_t off, int32_t len) {
    Synchronized guard(this);
    if (closed) {
        throwNew(Cls::java_io_IOException);
        return -1;
    }
    if (!io::checkNotNull(b)) return 0;
    if (!io::checkRange(b, off, len)) return 0;
    if (len == 0) return 0;
    // The socket is asked only when the block is used up. With 3 bytes left and a len of 10, the
    // caller gets those 3 and must call again for more.
    if (pos >= count && !receive()) return -1;
    return java_io_ByteArrayInputStream::read(b, off, len);
}

void SocketInputStream::close() {
    Synchronized guard(this);
    // The reads test this flag before the buffer, so bytes received but not yet read are no longer
    // handed out after a close.
    closed = 1;
    client.reset();
}

// ---- SocketOutputStream ----

SocketOutputStream::SocketOutputStream(std::shared_ptr<WinSocketClient> client) : client(std::move(client)) {}

SocketOutputStream* SocketOutputStream::create(std::shared_ptr<WinSocketClient> client) {
    return newObject<SocketOutputStream>(std::move(client));
}

void SocketOutputStream::destroy() {
    client.reset();
    java_io_ByteArrayOutputStream::destroy();
}

void SocketOutputStream::send(const int8_t* bytes, int32_t length) {
    if (closedForWrites || !client) {
        throwNew(Cls::java_io_IOException);
        return;
    }
    // A partial send counts as a failure: if 60 of 100 bytes go out, an IOException is left
    // pending and the rest is not retried.
    if (client->Send(bytes, length, 0) != length) throwNew(Cls::java_io_IOException);
}

void SocketOutputStream::write(int32_t b) {
    // Keeps the low 8 bits, so 0x1FF is sent as 0xFF.
    const int8_t byte = static_cast<int8_t>(b);
    send(&byte, 1);
}

void SocketOutputStream::write(ByteArray* b, int32_t off, int32_t len) {
    if (!io::checkNotNull(b)) return;
    if (!io::checkRange(b, off, len)) return;
    if (len == 0) {
        // An empty write sends nothing, yet on a closed stream it still has to fail like any other
        // write.
        if (closedForWrites || !client) throwNew(Cls::java_io_IOException);
        return;
    }
    // Copied out first: the send waits in a safe region, where the array's elements may move.
    std::vector<int8_t> bytes(b->data() + off, b->data() + off + len);
    send(bytes.data(), len);
}

// The writes hand their bytes to the socket directly, so nothing is held back here.
void SocketOutputStream::flush() {}

void SocketOutputStream::close() {
    closedForWrites = 1;
    client.reset();
    java_io_ByteArrayOutputStream::close();
}

// ---- SocketConnection ----

NativeClassRecord& SocketConnection::classRecord() {
    // One record serves all connections and is made on first use; the constructor adds the object
    // to it and destroy takes it out again.
    static NativeClassRecord record("SocketConnection");
    return record;
}

SocketConnection::SocketConnection(String* url, int32_t mode, int32_t timeouts) : Object(Cls::Object) {
    // Listed before the first field is set: every allocation below may collect.
    void* const fields[] = {&this->url, &protocol, &host, &file, &query, &ref};
    classRecord().add(this, fields, static_cast<int32_t>(std::size(fields)));
    this->url = url;
    this->mode = mode;
    this->timeouts = timeouts;
    // The parts are written straight into fields that are already listed, so a string stored early
    // is still held if a later allocation collects.
    ParseConnectionURL(url, &protocol, &host, &port, &file, &query, &ref);
    client = std::make_shared<WinSocketClient>();
    client->Create();
    // In 16 bits 65616 would turn into 80. After a refusal the object still exists, with a client
    // that was never connected.
    if (port < 1 || port > 65535) {
        // A port outside 16 bits would be cut to another port, not refused.
        DebugPrintf("SocketConnection: no port to connect to (%d)\n", static_cast<int>(port));
        return;
    }
    const std::string hostName = host ? toCText(host) : std::string();
    client->Connect(hostName.c_str(), static_cast<uint16_t>(port));
}

SocketConnection* SocketConnection::create(String* url, int32_t mode, int32_t timeouts) {
    return newObject<SocketConnection>(url, mode, timeouts);
}

void SocketConnection::destroy() {
    // Gives back the share of the client and leaves the record before the base class finishes the
    // object.
    client.reset();
    classRecord().remove(this);
    Object::destroy();
}

void* SocketConnection::getInterface(int32_t interfaceClassId) {
    if (interfaceClassId < 0) return nullptr;
    ClassTable& table = classTable();
    // The result is a plain pointer, so the choice of base must be made here: the two interface
    // bases can lie at different addresses, and the caller cannot correct that later. These four
    // ids share the socket view, while OutputConnection needs its own.
    if (interfaceClassId == table.idOf(Cls::javax_microedition_io_Connection) ||
        interfaceClassId == table.idOf(Cls::javax_microedition_io_InputConnection) ||
        interfaceClassId == table.idOf(Cls::javax_microedition_io_SocketConnection) ||
        interfaceClassId == table.idOf(Cls::javax_microedition_io_StreamConnection))
        return static_cast<javax_microedition_io_SocketConnection*>(this);
    if (interfaceClassId == table.idOf(Cls::javax_microedition_io_OutputConnection))
        return static_cast<javax_microedition_io_OutputConnection*>(this);
    return nullptr;
}

void SocketConnection::close() {
    // The pointer is kept, so open streams meet the closed socket through the shared client and
    // not through a null.
    if (client) client->Close();
}

java_io_InputStream* SocketConnection::openInputStream() {
    // Each call makes a stream with a buffer of its own, so bytes one stream has already received
    // do not show up in another.
    return SocketInputStream::create(client);
}

java_io_DataInputStream* SocketConnection::openDataInputStream() {
    SocketInputStream* in = SocketInputStream::create(client);
    if (!in) return nullptr;
    return java_io_DataInputStream::create(in);
}

void SocketConnection::setSocketOption(int8_t, int32_t) {}
int32_t SocketConnection::getSocketOption(int8_t) {
    return 0;
}
String* SocketConnection::getLocalAddress() {
    return nullptr;
}
int32_t SocketConnection::getLocalPort() {
    return 0;
}
String* SocketConnection::getAddress() {
    return nullptr;
}
int32_t SocketConnection::getPort() {
    // The port as parsed from the URL, even one the constructor refused to connect to.
    return port;
}

java_io_OutputStream* SocketConnection::openOutputStream() {
    return SocketOutputStream::create(client);
}

java_io_DataOutputStream* SocketConnection::openDataOutputStream() {
    // The socket stream is made first and checked, so the data stream is not built over null.
    SocketOutputStream* out = SocketOutputStream::create(client);
    if (!out) return nullptr;
    return java_io_DataOutputStream::create(out);
}

} // namespace kelvra
