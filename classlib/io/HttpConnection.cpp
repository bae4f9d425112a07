/*
 * Answers the MIDP connection calls from a native HTTP client. The constructor splits the URL into
 * fields and connects the client. The first call that needs a response goes through
 * sendRequestIfNeeded, which sends the path and query and sets requestSent, so that later calls
 * use the response already held. Changing the method or a request property clears the flag, and
 * the next such call sends again. The getters for parts of the URL cause no network traffic. The
 * client outlives close() and is deleted in destroy().
 */
#include "classlib/io/HttpConnection.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "classlib/io/ByteArrayInputStream.h"
#include "classlib/io/DataInputStream.h"
#include "classlib/io/DataOutputStream.h"
#include "runtime/io/BusyIndicator.h"
#include "runtime/io/ConnectionUrl.h"
#include "runtime/lang/String.h"
#include "runtime/lang/Throwable.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {
namespace {

// The characters of a String for the client, which keeps no reference to collectable objects;
// null counts as empty.
std::u16string textOf(String* string) {
    if (!string) return {};
    return std::u16string(string->chars(), static_cast<size_t>(string->length()));
}

String* newString(std::u16string_view text) {
    // The length is narrowed to 32 bits; the callers pass at most kLongestHeaderValue or
    // kLongestStatusText units, so nothing is lost.
    return String::initFromUnits(text.data(), 0, static_cast<int32_t>(text.size()));
}

} // namespace

NativeClassRecord& HttpConnection::classRecord() {
    // A function-local static is built at the first call, so the record exists before the first
    // connection adds itself, and all connections share it.
    static NativeClassRecord record("HttpConnection");
    return record;
}

HttpConnection::HttpConnection(String* url, int32_t mode, int32_t timeouts) : Object(Cls::Object) {
    // Listed before the first field is set: every allocation below may collect.
    void* const fields[] = {&this->url, &protocol, &host, &file, &query, &ref, &requestMethod};
    classRecord().add(this, fields, static_cast<int32_t>(std::size(fields)));
    this->url = url;
    this->mode = mode;
    this->timeouts = timeouts;
    ParseConnectionURL(url, &protocol, &host, &port, &file, &query, &ref);
    requestMethod = String::initFromCString("GET");
    // The client is native memory outside the collector's care, so destroy() has to delete it. It
    // receives a copy of the URL text and holds no link to the String.
    m_client = new WinInetHttpClient();
    m_client->Connect(textOf(url));
}

HttpConnection* HttpConnection::create(String* url, int32_t mode, int32_t timeouts) {
    return newObject<HttpConnection>(url, mode, timeouts);
}

void HttpConnection::destroy() {
    if (m_client) {
        m_client->Close();
        delete m_client;
        m_client = nullptr;
    }
    // The entry is taken out before the base class gives up the object, so the record does not
    // keep field addresses of a connection that is gone.
    classRecord().remove(this);
    Object::destroy();
}

void* HttpConnection::getInterface(int32_t interfaceClassId) {
    if (interfaceClassId < 0) return nullptr;
    ClassTable& table = classTable();
    // The result is a void pointer, so the cast decides which function table the caller gets. The
    // two interface bases lie at different addresses inside the object; returning plain this, or
    // the wrong base, would make the caller call through the wrong table.
    if (interfaceClassId == table.idOf(Cls::javax_microedition_io_Connection) ||
        interfaceClassId == table.idOf(Cls::javax_microedition_io_ContentConnection) ||
        interfaceClassId == table.idOf(Cls::javax_microedition_io_HttpConnection) ||
        interfaceClassId == table.idOf(Cls::javax_microedition_io_InputConnection))
        return static_cast<javax_microedition_io_HttpConnection*>(this);
    if (interfaceClassId == table.idOf(Cls::javax_microedition_io_OutputConnection))
        return static_cast<javax_microedition_io_OutputConnection*>(this);
    return nullptr;
}

void HttpConnection::sendRequestIfNeeded() {
    if (requestSent) return;
    // The comparison ignores case, so "get" is sent too. A null or other method returns with
    // requestSent still 0, and a later setRequestMethod("GET") lets the request go out.
    if (!requestMethod || !requestMethod->equalsIgnoreCaseC("GET")) return;
    const std::u16string path = textOf(file);
    const std::u16string queryText = textOf(query);
    {
        // The inner block limits the indicator's life to the exchange itself.
        BusyIndicator indicator;
        m_client->SendByGet(path, queryText);
    }
    // Set whatever the outcome was: a failed exchange is not repeated by the next getter, but only
    // after one of the two setters clears the flag.
    requestSent = 1;
}

void HttpConnection::close() {
    // The client object is kept, because getters called after close still go through m_client.
    m_client->Close();
}

java_io_InputStream* HttpConnection::openInputStream() {
    sendRequestIfNeeded();
    if (m_client->GetStatusCode() != 200 || !m_client->responseContent()) {
        throwNew(Cls::java_io_IOException);
        return nullptr;
    }
    const uint32_t size = m_client->GetResponseContentSize();
    // The size is unsigned and array lengths are signed 32-bit: 2,147,483,648 would turn negative
    // in the cast below, so it is refused first.
    if (size > static_cast<uint32_t>(INT32_MAX)) {
        // No byte array can hold it.
        throwNew(Cls::java_io_IOException);
        return nullptr;
    }
    const auto n = static_cast<int32_t>(size);
    ByteArray* bytes = newByteArray(n);
    if (!bytes) return nullptr;
    // The client's buffer is native memory: the allocation above cannot have moved it.
    if (n > 0) std::memcpy(bytes->data(), m_client->responseContent(), static_cast<size_t>(n));
    return java_io_ByteArrayInputStream::create(bytes);
}

java_io_DataInputStream* HttpConnection::openDataInputStream() {
    java_io_InputStream* in = openInputStream();
    // openInputStream may have thrown; the exception stays pending and no data stream is wrapped
    // around its null result.
    if (exceptionPending(0)) return nullptr;
    return java_io_DataInputStream::create(in);
}

String* HttpConnection::headerField(std::u16string_view name) {
    sendRequestIfNeeded();
    const std::u16string* value = m_client->responseHeader(name);
    if (!value) {
        throwNew(Cls::java_io_IOException);
        return nullptr;
    }
    // substr also accepts a shorter value and then keeps it whole; a value of 10000 units is cut
    // to its first 8192.
    return newString(std::u16string_view(*value).substr(0, kLongestHeaderValue));
}

String* HttpConnection::getType() {
    return headerField(u"content-type");
}

String* HttpConnection::getEncoding() {
    return nullptr;
}

int64_t HttpConnection::getLength() {
    sendRequestIfNeeded();
    return m_client->GetResponseContentSize();
}

String* HttpConnection::getURL() {
    return url;
}
String* HttpConnection::getProtocol() {
    // A constant answer: the protocol parsed from the URL is not consulted.
    return String::initFromCString("http");
}
String* HttpConnection::getHost() {
    return host;
}
String* HttpConnection::getFile() {
    return file;
}
String* HttpConnection::getRef() {
    return nullptr;
}
String* HttpConnection::getQuery() {
    return query;
}
int32_t HttpConnection::getPort() {
    return port;
}
String* HttpConnection::getRequestMethod() {
    return requestMethod;
}

void HttpConnection::setRequestMethod(String* method) {
    // The method is stored unchecked, null included; sendRequestIfNeeded decides later whether it
    // can be sent. Until then the client still holds the response of the request before.
    requestMethod = method;
    requestSent = 0;
}

String* HttpConnection::getRequestProperty(String*) {
    return nullptr;
}

void HttpConnection::setRequestProperty(String* key, String* value) {
    requestSent = 0;
    // Null arguments reach the client as empty text, through textOf.
    m_client->AddRequestHeader(textOf(key), textOf(value));
}

int32_t HttpConnection::getResponseCode() {
    sendRequestIfNeeded();
    return m_client->GetStatusCode();
}

String* HttpConnection::getResponseMessage() {
    sendRequestIfNeeded();
    const std::optional<std::u16string>& text = m_client->statusText();
    // Unlike a header value, an overlong status text is not cut: 1024 units are returned whole,
    // 1025 raise the exception.
    if (!text || text->size() > kLongestStatusText) {
        throwNew(Cls::java_io_IOException);
        return nullptr;
    }
    return newString(*text);
}

int64_t HttpConnection::getExpiration() {
    // In MIDP a 0 from this getter and the next two means that the date is not known. No request
    // is sent for them.
    return 0;
}
int64_t HttpConnection::getDate() {
    return 0;
}
int64_t HttpConnection::getLastModified() {
    return 0;
}

String* HttpConnection::getHeaderField(String* name) {
    return headerField(textOf(name));
}

int32_t HttpConnection::getHeaderFieldInt(String*, int32_t) {
    return 0;
}
int64_t HttpConnection::getHeaderFieldDate(String*, int64_t) {
    return 0;
}
String* HttpConnection::getHeaderField(int32_t) {
    // Null for every index, so a caller that walks the headers until null stops at its first step.
    return nullptr;
}
String* HttpConnection::getHeaderFieldKey(int32_t) {
    return nullptr;
}

java_io_OutputStream* HttpConnection::openOutputStream() {
    // Null comes back without an exception, so a caller has to test the result before writing.
    return nullptr;
}

java_io_DataOutputStream* HttpConnection::openDataOutputStream() {
    return java_io_DataOutputStream::create(nullptr);
}

} // namespace kelvra
