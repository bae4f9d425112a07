#pragma once
// The HTTP connection object that Connector.open gives for an "http" name: the MIDP HttpConnection over
// a WinInetHttpClient, which it owns, connects at construction and deletes when it is collected.
//
// The request goes out at the first call that needs the response (openInputStream, getType,
// getLength, getResponseCode, getResponseMessage, getHeaderField(String)) and again after
// setRequestMethod or setRequestProperty. Only GET is sent; with any other method nothing is, and the
// response code stays -1. A failed exchange shows as response code -1 and as IOException from the
// stream and header calls. While a request is under way the busy indicator runs.
//
// The object carries Object's class id; its reference fields are known to the collector through its
// own native class record. It answers the interface ids of Connection, InputConnection,
// ContentConnection and HttpConnection with its main table and OutputConnection with its output table.
#include <cstdint>

#include "classlib/io/ConnectionInterfaces.h"
#include "runtime/io/NativeClassRecord.h"
#include "runtime/io/WinInetHttpClient.h"
#include "runtime/vm/Object.h"

namespace kelvra {

class HttpConnection : public Object,
                       public javax_microedition_io_HttpConnection,
                       public javax_microedition_io_OutputConnection {
  public:
    // Status texts and header values handed out as Strings are at most this long.
    static constexpr size_t kLongestStatusText = 1024;
    static constexpr size_t kLongestHeaderValue = 8192;

    // Stores the fields, parses the URL, sets the method to "GET" and connects the client at once
    // (its result is not checked: a failed connect shows in the exchange).
    HttpConnection(String* url, int32_t mode, int32_t timeouts);
    // Null when the object pool is full.
    static HttpConnection* create(String* url, int32_t mode, int32_t timeouts);
    static NativeClassRecord& classRecord();

    // Closes the client and deletes it.
    void destroy() override;
    void* getInterface(int32_t interfaceClassId) override;
    // The extra slot of the main table: sends the request of the current settings unless it went out.
    virtual void sendRequestIfNeeded();

    void close() override;
    // The body as a new byte-array stream. IOException when the status is not 200 or there is no
    // content (a response without Content-Length has none).
    java_io_InputStream* openInputStream() override;
    java_io_DataInputStream* openDataInputStream() override;
    String* getType() override;
    String* getEncoding() override;
    int64_t getLength() override;
    String* getURL() override;
    String* getProtocol() override;
    String* getHost() override;
    String* getFile() override;
    String* getRef() override;
    String* getQuery() override;
    int32_t getPort() override;
    String* getRequestMethod() override;
    void setRequestMethod(String* method) override;
    String* getRequestProperty(String* key) override;
    void setRequestProperty(String* key, String* value) override;
    int32_t getResponseCode() override;
    // IOException when there is no status text or it is longer than kLongestStatusText.
    String* getResponseMessage() override;
    int64_t getExpiration() override;
    int64_t getDate() override;
    int64_t getLastModified() override;
    // The value of the response header (name's letter case ignored), cut to kLongestHeaderValue;
    // IOException when the header is absent.
    String* getHeaderField(String* name) override;
    int32_t getHeaderFieldInt(String* name, int32_t def) override;
    int64_t getHeaderFieldDate(String* name, int64_t def) override;
    String* getHeaderField(int32_t n) override;
    String* getHeaderFieldKey(int32_t n) override;
    // Nothing can be written to an HTTP connection: null, and a data stream over null.
    java_io_OutputStream* openOutputStream() override;
    java_io_DataOutputStream* openDataOutputStream() override;

    WinInetHttpClient* client() const { return m_client; }

    WinInetHttpClient* m_client = nullptr;
    String* url = nullptr;
    int32_t mode = 0;
    int32_t timeouts = 0;
    String* protocol = nullptr;
    String* host = nullptr;
    int32_t port = 0;
    String* file = nullptr;
    String* query = nullptr;
    String* ref = nullptr;
    String* requestMethod = nullptr;
    uint8_t requestSent = 0;

  private:
    String* headerField(std::u16string_view name);
};

} // namespace kelvra
