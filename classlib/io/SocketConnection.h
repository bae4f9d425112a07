#pragma once
// The socket connection object that Connector.open gives for a "socket" name, over a WinSocketClient
// created and connected at construction, and its two streams.
//
// The connection and every stream opened on it share the client: it lives until the last of them
// lets go, so a stream outliving its collected connection still works. Closing the connection closes
// the socket for all of them; closing a stream ends that stream only (its reads and writes then throw
// IOException).
//
// The connection carries Object's class id; its reference fields are known to the collector through
// its own native class record. It answers the interface ids of Connection, InputConnection,
// SocketConnection and StreamConnection with its main table and OutputConnection with its output
// table.
#include <cstdint>
#include <memory>

#include "classlib/io/ByteArrayInputStream.h"
#include "classlib/io/ByteArrayOutputStream.h"
#include "classlib/io/ConnectionInterfaces.h"
#include "runtime/io/NativeClassRecord.h"
#include "runtime/io/WinSocketClient.h"
#include "runtime/vm/Object.h"

namespace kelvra {

// A byte-array input stream whose array is refilled from the socket: when the bytes received last are
// used up, the next read receives again (up to kReceiveLimit bytes) into a fresh array of the count
// received. The end of the stream is the peer's close; a failed receive throws IOException.
class SocketInputStream : public java_io_ByteArrayInputStream {
  public:
    static constexpr int32_t kReceiveLimit = 1048576;

    explicit SocketInputStream(std::shared_ptr<WinSocketClient> client);
    static SocketInputStream* create(std::shared_ptr<WinSocketClient> client);

    void destroy() override;
    int32_t read() override;
    // Receives first when no received byte is left, so an array read waits for data as read() does
    // instead of reporting the end of the stream.
    int32_t read(ByteArray* b, int32_t off, int32_t len) override;
    using java_io_ByteArrayInputStream::read;
    // Lets go of the client; later reads throw IOException.
    void close() override;

    std::shared_ptr<WinSocketClient> client;
    uint8_t closed = 0;

  private:
    // Receives the next bytes into a fresh array. False at the end of the stream or after an exception.
    bool receive();

    std::unique_ptr<int8_t[]> m_scratch;
};

// A byte-array output stream that hands every write straight to the socket; nothing stays buffered.
class SocketOutputStream : public java_io_ByteArrayOutputStream {
  public:
    explicit SocketOutputStream(std::shared_ptr<WinSocketClient> client);
    static SocketOutputStream* create(std::shared_ptr<WinSocketClient> client);

    void destroy() override;
    // Sends the low 8 bits of b.
    void write(int32_t b) override;
    // Sends bytes off to off + len - 1 of b, all of them. A null b is reported, a range outside b throws
    // IndexOutOfBoundsException, a failed send IOException.
    void write(ByteArray* b, int32_t off, int32_t len) override;
    using java_io_ByteArrayOutputStream::write;
    // Nothing is buffered: does nothing.
    void flush() override;
    // Lets go of the client; later writes throw IOException.
    void close() override;

    std::shared_ptr<WinSocketClient> client;
    uint8_t closedForWrites = 0;

  private:
    void send(const int8_t* bytes, int32_t length);
};

class SocketConnection : public Object,
                         public javax_microedition_io_SocketConnection,
                         public javax_microedition_io_OutputConnection {
  public:
    // Stores the fields, parses the URL, creates the client and connects it to the host and port
    // (results not checked: the streams of a connection that failed to connect fail on use).
    SocketConnection(String* url, int32_t mode, int32_t timeouts);
    // Null when the object pool is full.
    static SocketConnection* create(String* url, int32_t mode, int32_t timeouts);
    static NativeClassRecord& classRecord();

    // Lets go of the client: its socket closes once no stream holds it either.
    void destroy() override;
    void* getInterface(int32_t interfaceClassId) override;

    // Closes the socket.
    void close() override;
    java_io_InputStream* openInputStream() override;
    java_io_DataInputStream* openDataInputStream() override;
    void setSocketOption(int8_t option, int32_t value) override;
    int32_t getSocketOption(int8_t option) override;
    String* getLocalAddress() override;
    int32_t getLocalPort() override;
    String* getAddress() override;
    int32_t getPort() override;
    java_io_OutputStream* openOutputStream() override;
    java_io_DataOutputStream* openDataOutputStream() override;

    std::shared_ptr<WinSocketClient> client;
    String* url = nullptr;
    int32_t mode = 0;
    int32_t timeouts = 0;
    String* protocol = nullptr;
    String* host = nullptr;
    int32_t port = 0;
    String* file = nullptr;
    String* query = nullptr;
    String* ref = nullptr;
};

} // namespace kelvra
