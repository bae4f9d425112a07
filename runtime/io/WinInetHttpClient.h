#pragma once
// WinInetHttpClient: the HTTP/1.0 client behind http connections. It speaks the protocol itself over
// the host's TCP sockets: one GET at a time, each on its own TCP connection, which the server closes
// after the answer (the client never asks to keep it). The answer's header block is kept raw and split
// into a table; the body is read completely into memory.
//
// A plain native class, not an object of the class model: the HTTP connection object owns one,
// connects it at once and deletes it when the connection is collected. One thread uses a client at a
// time. Every blocking step (bringing up the data connection, connect, send, receive) runs in a safe
// region, and the client never touches collectable objects.
//
// Strings are UTF-16. On the wire, names, values and the status line are 8-bit: each byte one
// character coming in; going out, characters above 0xFF become '?'.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/Connection.h"
#include "host/Sockets.h"
#include "runtime/io/HttpHeaderTable.h"

namespace kelvra {

// Told after each piece of a response body: the bytes received so far and the buffer's size.
class HttpProgressListener {
  public:
    virtual void progress(uint32_t received, uint32_t bufferSize) = 0;

  protected:
    ~HttpProgressListener() = default;
};

// The small base of the HTTP clients: the destructor and the progress listener.
class HttpClient {
  public:
    virtual ~HttpClient() = default;
    // The listener is not owned; null for none.
    virtual void setProgressListener(HttpProgressListener* listener) { m_progressListener = listener; }
    virtual void clearProgressListener() { m_progressListener = nullptr; }

  protected:
    HttpProgressListener* m_progressListener = nullptr;
};

class WinInetHttpClient : public HttpClient {
  public:
    static constexpr uint16_t kDefaultPort = 80;
    // The extra header block (the request properties) holds at most this many characters.
    static constexpr size_t kExtraHeaderLimit = 255;
    static constexpr size_t kMessageBufferSize = 261;
    static constexpr const char* kAgent = "CeHttp";

    WinInetHttpClient() = default;
    // Reset, then closes as Close does.
    ~WinInetHttpClient() override;
    WinInetHttpClient(const WinInetHttpClient&) = delete;
    WinInetHttpClient& operator=(const WinInetHttpClient&) = delete;

    // Closes, brings up the data connection and prepares exchanges with the URL's host on the URL's
    // port (80 when it names none). 1, or 0 for a URL that cannot be read, an https URL (this client
    // sends nothing unencrypted for it: one diagnostic line) or a failed data connection.
    virtual int32_t Connect(std::u16string_view url);
    // Reset, then forgets the host, ends any exchange, releases the data connection and drops the
    // progress listener.
    virtual void Close();
    // Clears the error, both header tables, the raw header, the status text and the content; the
    // status code becomes -1.
    virtual void Reset();
    // One GET of path followed by query. The status code, or -1 after a failure, which also closes the
    // client (it must be connected again).
    virtual int32_t SendByGet(std::u16string_view path, std::u16string_view query);
    // Clears the response side as Reset does; always -1.
    virtual int32_t ResetResponse();
    // Adds a request header when name and value are both non-empty, neither holds CR or LF and the
    // name holds no ':'. A name already present keeps its first value.
    virtual void AddRequestHeader(std::u16string_view name, std::u16string_view value);
    // The getters below copy at most len characters and add a terminating 0 when there is room.
    // 1 with the value copied, or 0 when absent, dst is null or len is 0.
    virtual int32_t GetRequestHeader(std::u16string_view name, char16_t* dst, uint32_t len);
    virtual int32_t GetStatusCode();
    // 1 when len covers the text's length, else 0 (nothing copied).
    virtual int32_t GetStatusText(char16_t* dst, uint32_t len);
    // 1 when len covers the raw header's length, else 0 (nothing copied).
    virtual int32_t GetRawResponseHeader(char16_t* dst, uint32_t len);
    virtual int32_t GetResponseHeader(std::u16string_view name, char16_t* dst, uint32_t len);
    virtual uint32_t GetResponseContentSize();
    // 0 without content, dst or len, or when len is below the content size; else copies the content
    // and answers 1.
    virtual int32_t GetResponseContent(uint8_t* dst, uint32_t len);

    // Direct views for the natives.
    // The reason phrase; absent when the status line has fewer than three words.
    const std::optional<std::u16string>& statusText() const { return m_statusText; }
    const std::u16string* responseHeader(std::u16string_view name) const {
        return m_responseHeaders.find(name);
    }
    const std::u16string& rawResponseHeader() const { return m_rawResponseHeader; }
    // The body, or null when there is none.
    const uint8_t* responseContent() const { return m_responseContent.get(); }
    bool isConnected() const { return m_connected; }
    const std::u16string& host() const { return m_host; }
    uint16_t port() const { return m_port; }
    // The system error of the last failed step; 0 after Reset.
    uint32_t errorCode() const { return m_errorCode; }
    // Failures are also shown in message boxes while set; clear after construction.
    void setShowMessages(bool show) { m_showMessages = show ? 1 : 0; }
    // The text of the last message box.
    const char* lastMessage() const { return m_message; }

  private:
    int32_t OpenConnMgr();
    int32_t ReadResponseHeader();
    void ParseResponseHeader();
    int32_t ReadResponseContent();

    // With messages on, shows the formatted text in a message box and keeps it as the last message.
    void showMessage(const char* title, const char* format, ...) __attribute__((format(printf, 3, 4)));
    std::string requestText(std::u16string_view objectName) const;
    // Takes bytes that came with the header block first, then the socket's.
    int64_t receiveBody(uint8_t* into, size_t length, uint32_t timeoutMs);
    void freeContent();
    // Closes the client after a failed step, keeping that step's error; answers -1.
    int32_t failExchange();

    host::DataConnection m_dataConnection = 0;
    bool m_session = false;
    bool m_connected = false;
    // The TCP connection of the exchange under way.
    host::TcpSocket m_request;
    std::u16string m_host;
    uint16_t m_port = 0;
    HttpHeaderTable m_requestHeaders;
    HttpHeaderTable m_responseHeaders;
    std::u16string m_rawResponseHeader;
    // Body bytes that arrived together with the header block.
    std::string m_bodyStart;
    size_t m_bodyStartUsed = 0;
    uint32_t m_responseContentBufferSize = 0;
    std::unique_ptr<uint8_t[]> m_responseContent;
    std::optional<std::u16string> m_statusText;
    int32_t m_statusCode = -1;
    uint8_t m_showMessages = 0;
    char m_message[kMessageBufferSize] = {};
    uint32_t m_errorCode = 0;
    std::u16string m_errorText;
};

} // namespace kelvra
