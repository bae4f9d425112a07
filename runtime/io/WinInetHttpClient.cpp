/*
 * Performs plain HTTP/1.0 GET exchanges over a socket and keeps the answer for the getters.
 * Connect checks the URL, brings up the data connection and remembers host and port; the socket
 * itself is opened in SendByGet, which builds the request, reads the header block, parses it and
 * reads the body. Bytes received beyond the header block pass from the header reader to the body
 * reader through m_bodyStart. Request headers must be added after Connect, since it clears them
 * through Close. A failed exchange closes the client, leaves the error code behind and returns -1.
 */
#include "runtime/io/WinInetHttpClient.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/MessageBox.h"
#include "host/Messages.h"
#include "runtime/io/NetworkSettings.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/SafeRegion.h"

namespace kelvra {
namespace {

constexpr uint32_t kReleaseCacheSeconds = 30;
constexpr uint32_t kIconInformation = host::MB_ICONASTERISK;
constexpr size_t kReceiveChunk = 16 * 1024;

// scheme is a view into the caller's URL and must not outlive it, while host is a copy that
// Connect can move from. port keeps its default unless the URL gives one.
struct CrackedUrl {
    std::u16string_view scheme;
    std::u16string host;
    uint16_t port = WinInetHttpClient::kDefaultPort;
};

// scheme://[user@]host[:port][/path][?query]. False when there is no "://", no host, or a port that
// is not a number from 1 to 65535.
bool crackUrl(std::u16string_view url, CrackedUrl& out) {
    size_t schemeEnd = url.find(u"://");
    if (schemeEnd == std::u16string_view::npos) return false;
    out.scheme = url.substr(0, schemeEnd);
    std::u16string_view authority = url.substr(schemeEnd + 3);
    // Without a delimiter find_first_of answers npos, and the minimum then picks the whole rest.
    authority = authority.substr(0, std::min(authority.size(), authority.find_first_of(u"/?#")));
    if (size_t at = authority.rfind(u'@'); at != std::u16string_view::npos)
        authority = authority.substr(at + 1);
    std::u16string_view host = authority, port;
    // A bracketed host may hold colons itself, so the port is looked for only after the ']':
    // [::1]:8080 gives host ::1 and port 8080.
    if (!authority.empty() && authority.front() == u'[') {
        size_t close = authority.find(u']');
        if (close == std::u16string_view::npos) return false;
        host = authority.substr(1, close - 1);
        std::u16string_view rest = authority.substr(close + 1);
        if (!rest.empty() && rest.front() != u':') return false;
        if (!rest.empty()) port = rest.substr(1);
    } else if (size_t colon = authority.find(u':'); colon != std::u16string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (host.empty()) return false;
    out.host.assign(host);
    if (!port.empty()) {
        uint32_t value = 0;
        for (char16_t unit : port) {
            if (unit < u'0' || unit > u'9') return false;
            value = value * 10 + (unit - u'0');
            // Checked after each digit, so value stays below 655360 and cannot overflow however
            // many digits follow.
            if (value > 65535) return false;
        }
        if (value == 0) return false;
        out.port = static_cast<uint16_t>(value);
    }
    return true;
}

// Characters above 0xFF have no 8-bit form; they go out as '?'.
std::string toWireText(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (char16_t unit : text)
        bytes += unit <= 0xFF ? static_cast<char>(unit) : '?';
    return bytes;
}

std::u16string fromWireText(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    // The step through uint8_t stops sign extension where char is signed: byte 0xE9 becomes
    // 0x00E9, not 0xFFE9.
    for (char byte : bytes)
        text += static_cast<char16_t>(static_cast<uint8_t>(byte));
    return text;
}

// The request target: printable ASCII as it is; spaces, control characters and everything beyond
// ASCII percent-encoded as UTF-8, so nothing in a path can end the request line early.
std::string encodeTarget(std::u16string_view name) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string target;
    auto escape = [&](uint32_t byte) {
        target += '%';
        target += kHex[byte >> 4];
        target += kHex[byte & 15];
    };
    for (size_t i = 0; i < name.size(); ++i) {
        uint32_t code = name[i];
        // '%' lies in this range, so escapes already present in a path go out unchanged and are
        // not encoded twice.
        if (code > 0x20 && code < 0x7F) {
            target += static_cast<char>(code);
            continue;
        }
        // A surrogate pair is joined into one code point, and ++i consumes its second half: D83D
        // DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A lone surrogate has no UTF-8 form and
        // becomes U+FFFD.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 &&
            name[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (name[++i] - 0xDC00);
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        if (code < 0x80) {
            escape(code);
        } else if (code < 0x800) {
            // For example, U+00E9 gives the bytes C3 and A9, written as %C3%A9.
            escape(0xC0 | (code >> 6));
            escape(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            escape(0xE0 | (code >> 12));
            escape(0x80 | ((code >> 6) & 0x3F));
            escape(0x80 | (code & 0x3F));
        } else {
            escape(0xF0 | (code >> 18));
            escape(0x80 | ((code >> 12) & 0x3F));
            escape(0x80 | ((code >> 6) & 0x3F));
            escape(0x80 | (code & 0x3F));
        }
    }
    return target;
}

// C atoi on UTF-16: leading white space, a sign, then digits; saturates instead of overflowing.
int32_t decimalValue(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - u'0'), int64_t{INT32_MAX} + 1);
    if (negative) value = -value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// A Content-Length value: digits with optional white space around them (the value keeps the line's
// CR). Anything else, a sign included, counts as absent.
bool contentLengthValue(std::u16string_view text, uint64_t& length) {
    auto isSpace = [](char16_t unit) { return unit == u' ' || unit == u'\t' || unit == u'\r'; };
    size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    size_t digits = 0;
    uint64_t value = 0;
    // The cap leaves room for one more multiplication by ten in 64 bits. It is far above any
    // 32-bit body limit, so an absurdly long number is still refused as too large.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits)
        value = std::min<uint64_t>(value * 10 + (text[i] - u'0'), UINT64_MAX / 16);
    while (i < text.size() && isSpace(text[i]))
        ++i;
    // Requiring the scan to reach the end rejects values such as 12 34 or 12x. length is written
    // only on success.
    if (digits == 0 || i != text.size()) return false;
    length = value;
    return true;
}

// Copies at most len characters, with a terminating 0 when there is room.
void copyOut(std::u16string_view text, char16_t* dst, uint32_t len) {
    size_t n = std::min<size_t>(text.size(), len);
    std::copy_n(text.data(), n, dst);
    // When the text has exactly len characters the destination is filled completely and gets no
    // terminator.
    if (n < len) dst[n] = 0;
}

// Where the header block ends: just past its empty line. npos while the empty line has not come.
size_t headerBlockEnd(std::string_view bytes) {
    size_t lineStart = 0;
    for (;;) {
        if (bytes.substr(lineStart, 1) == "\n") return lineStart + 1;
        // A lone CR at the end of the bytes matches neither form and has no LF after it, so the
        // answer is npos until a later read brings the LF. In A CR LF CR LF B the second line
        // starts at 3 and the block ends at 5.
        if (bytes.substr(lineStart, 2) == "\r\n") return lineStart + 2;
        size_t lf = bytes.find('\n', lineStart);
        if (lf == std::string_view::npos) return std::string_view::npos;
        lineStart = lf + 1;
    }
}

} // namespace

WinInetHttpClient::~WinInetHttpClient() {
    Reset();
    Close();
}

void WinInetHttpClient::showMessage(const char* title, const char* format, ...) {
    if (!m_showMessages) return;
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf cuts a text that does not fit into m_message.
    std::vsnprintf(m_message, sizeof m_message, format, arguments);
    va_end(arguments);
    // The box waits for the user: a collection on another thread must not wait with it.
    SafeRegion blocking;
    host::messageBox(nullptr, m_message, title, host::MB_OK | kIconInformation);
}

int32_t WinInetHttpClient::OpenConnMgr() {
    if (m_dataConnection) return 1;
    const NetworkSettings& settings = networkSettings();
    host::ConnectionAttempt attempt;
    {
        SafeRegion blocking;
        attempt = host::establishDataConnection(host::DestinationNetwork::Internet,
                                                settings.dataConnectionTimeoutMs);
    }
    if (attempt.connection && attempt.status == host::kConnectionStatusConnected) {
        m_dataConnection = attempt.connection;
        return 1;
    }
    // A connection in any state other than connected is given back here, before attempt is
    // overwritten and its handle lost.
    host::releaseDataConnection(attempt.connection, 0);
    showMessage("WinInetHttpClient::OpenConnMgr", "First attempt fail: %d\n dwStatus: %d", attempt.error,
                static_cast<int>(attempt.status));
    host::DestinationNetwork network = host::networkForUrl(settings.fallbackNetworkUrl);
    {
        SafeRegion blocking;
        attempt = host::establishDataConnection(network, settings.dataConnectionTimeoutMs);
    }
    if (attempt.connection && attempt.status == host::kConnectionStatusConnected) {
        m_dataConnection = attempt.connection;
        return 1;
    }
    host::releaseDataConnection(attempt.connection, 0);
    showMessage("WinInetHttpClient::OpenConnMgr", "Last attempt fail: %d\n dwStatus: %d", attempt.error,
                static_cast<int>(attempt.status));
    // Only the second failure sets the error code; the first one is shown but not kept.
    m_errorCode = static_cast<uint32_t>(attempt.error);
    return 0;
}

int32_t WinInetHttpClient::Connect(std::u16string_view url) {
    // Close also drops the progress listener, so one set before this call does not hear the next
    // exchange.
    Close();
    CrackedUrl cracked;
    if (!crackUrl(url, cracked)) {
        m_errorCode = EINVAL;
        showMessage("WinInetHttpClient::Connect", "InternetConnect failed, error = %d", EINVAL);
        return 0;
    }
    if (!equalsIgnoringAsciiCase(cracked.scheme, u"http")) {
        // An https exchange would need encryption this client does not have; sending it in the clear
        // would expose what the caller meant to protect, so nothing is sent at all.
        m_errorCode = EPROTONOSUPPORT;
        DebugPrintf(
            "WinInetHttpClient::Connect: %s://%s refused: this client speaks plain http only and sends "
            "nothing\n",
            toWireText(cracked.scheme).c_str(), toWireText(cracked.host).c_str());
        return 0;
    }
    if (!OpenConnMgr()) return 0;
    m_host = std::move(cracked.host);
    m_port = cracked.port;
    // No socket is open at this point: m_connected only says that a host is set and the data
    // connection is up.
    m_session = true;
    m_connected = true;
    return 1;
}

void WinInetHttpClient::Close() {
    Reset();
    m_host.clear();
    m_request.close();
    m_connected = false;
    m_session = false;
    host::releaseDataConnection(m_dataConnection, kReleaseCacheSeconds);
    m_dataConnection = 0;
    m_progressListener = nullptr;
}

void WinInetHttpClient::Reset() {
    m_errorCode = 0;
    m_errorText.clear();
    m_requestHeaders.clear();
    ResetResponse();
}

// A status code of -1 stands for no parsed answer. The request headers are left alone, so
// SendByGet can call this before it sends them.
int32_t WinInetHttpClient::ResetResponse() {
    m_responseHeaders.clear();
    m_rawResponseHeader.clear();
    m_statusText.reset();
    m_statusCode = -1;
    freeContent();
    m_bodyStart.clear();
    m_bodyStartUsed = 0;
    return -1;
}

void WinInetHttpClient::freeContent() {
    m_responseContent.reset();
    m_responseContentBufferSize = 0;
}

void WinInetHttpClient::AddRequestHeader(std::u16string_view name, std::u16string_view value) {
    // An empty name or value is dropped without an error code, as are the headers refused below
    // and a name that is already present.
    if (name.empty() || value.empty()) return;
    // A CR or LF would end the header line early and let the rest pass as headers of its own.
    if (name.find_first_of(u"\r\n:") != std::u16string_view::npos) return;
    if (value.find_first_of(u"\r\n") != std::u16string_view::npos) return;
    m_requestHeaders.insert(name, value);
}

int32_t WinInetHttpClient::GetRequestHeader(std::u16string_view name, char16_t* dst, uint32_t len) {
    const std::u16string* value = m_requestHeaders.find(name);
    if (!value || !dst || len == 0) return 0;
    copyOut(*value, dst, len);
    return 1;
}

int32_t WinInetHttpClient::GetStatusCode() {
    return m_statusCode;
}

int32_t WinInetHttpClient::GetStatusText(char16_t* dst, uint32_t len) {
    // Unlike the header getters, which cut a long value, this one refuses a buffer too small for
    // the whole text. A buffer of exactly the text's size is accepted, without a terminating 0.
    if (!m_statusText || !dst || len < m_statusText->size()) return 0;
    copyOut(*m_statusText, dst, len);
    return 1;
}

int32_t WinInetHttpClient::GetRawResponseHeader(char16_t* dst, uint32_t len) {
    if (!dst || len < m_rawResponseHeader.size()) return 0;
    copyOut(m_rawResponseHeader, dst, len);
    return 1;
}

int32_t WinInetHttpClient::GetResponseHeader(std::u16string_view name, char16_t* dst, uint32_t len) {
    const std::u16string* value = m_responseHeaders.find(name);
    if (!value || !dst || len == 0) return 0;
    copyOut(*value, dst, len);
    return 1;
}

uint32_t WinInetHttpClient::GetResponseContentSize() {
    return m_responseContentBufferSize;
}

int32_t WinInetHttpClient::GetResponseContent(uint8_t* dst, uint32_t len) {
    // This fails as well when no body was read, since m_responseContent is null then. The extra 0
    // stored behind the content is not copied out.
    if (!m_responseContent || !dst || len == 0 || len < m_responseContentBufferSize) return 0;
    std::memcpy(dst, m_responseContent.get(), m_responseContentBufferSize);
    return 1;
}

std::string WinInetHttpClient::requestText(std::u16string_view objectName) const {
    std::string text = "GET " + encodeTarget(objectName) + " HTTP/1.0\r\n";
    const std::u16string* accept = m_requestHeaders.find(u"Accept");
    if (accept) text += "Accept: " + toWireText(*accept) + "\r\n";
    // A User-Agent or Host set by the caller suppresses the default line and goes out in the extra
    // block below; writing both would repeat the header.
    if (!m_requestHeaders.find(u"User-Agent")) text += std::string("User-Agent: ") + kAgent + "\r\n";
    if (!m_requestHeaders.find(u"Host")) {
        text += "Host: " + toWireText(m_host);
        if (m_port != kDefaultPort) text += ":" + std::to_string(m_port);
        text += "\r\n";
    }
    text += "Pragma: no-cache\r\n";
    // The extra block: whole lines only, while it stays within its limit.
    std::u16string block;
    for (const HttpHeaderTable::Entry& entry : m_requestHeaders.entries()) {
        // find returned a pointer into this same table, so comparing addresses recognizes the
        // Accept entry that was already written above.
        if (accept && &entry.second == accept) continue;
        // 2 stands for the CR LF before each entry but the first, 1 for the ':'. With X-A and 1,
        // then B and 22, the block grows by 5, then by 6, to 11 characters.
        size_t added = (block.empty() ? 0 : 2) + entry.first.size() + 1 + entry.second.size();
        if (block.size() + added > kExtraHeaderLimit) {
            DebugPrintf(
                "WinInetHttpClient::SendByGet: header %s left out: the extra headers hold at most %zu "
                "characters\n",
                toWireText(entry.first).c_str(), kExtraHeaderLimit);
            // A header left out does not end the loop, because a shorter one after it may still
            // fit.
            continue;
        }
        if (!block.empty()) block += u"\r\n";
        block += entry.first + u":" + entry.second;
    }
    if (!block.empty()) text += toWireText(block) + "\r\n";
    text += "\r\n";
    return text;
}

// m_errorCode must be set before the call. Afterwards m_connected is false, so SendByGet fails
// with ENOTCONN until Connect succeeds again.
int32_t WinInetHttpClient::failExchange() {
    // Closing resets the error code; the failure's own error is what the caller may ask for.
    const uint32_t error = m_errorCode;
    Close();
    m_errorCode = error;
    return -1;
}

int32_t WinInetHttpClient::SendByGet(std::u16string_view path, std::u16string_view query) {
    ResetResponse();
    if (!m_connected) {
        m_errorCode = ENOTCONN;
        return failExchange();
    }
    // The parts are joined as they stand, so query has to bring its own '?': an empty path with
    // ?a=1 becomes /?a=1.
    std::u16string objectName(path);
    objectName += query;
    if (objectName.empty() || objectName.front() != u'/') objectName.insert(objectName.begin(), u'/');
    showMessage("WinInetHttpClient::SendByGet", "finalUrl: %s%s", toWireText(m_host).c_str(),
                toWireText(objectName).c_str());

    const NetworkSettings& settings = networkSettings();
    const std::string request = requestText(objectName);
    const std::string hostName = toWireText(m_host);
    bool sent = false;
    {
        // The region covers only socket work on local native strings, and lets a collection go
        // ahead while this thread waits for the network.
        SafeRegion blocking;
        if (m_request.open() && m_request.connect(hostName.c_str(), m_port, settings.connectTimeoutMs) ==
                                    host::ConnectResult::Connected)
            sent = m_request.sendAll(request.data(), request.size(), settings.httpTimeoutMs) ==
                   static_cast<int64_t>(request.size());
    }
    if (!sent) {
        // The error is taken before failExchange, which closes the request.
        m_errorCode = static_cast<uint32_t>(m_request.lastError());
        return failExchange();
    }
    if (!ReadResponseHeader()) return failExchange();
    // Parsing has to come between the two reads, because the body reader looks up Content-Length
    // in the parsed headers.
    ParseResponseHeader();
    if (!ReadResponseContent()) return failExchange();
    // m_connected stays set, so the next SendByGet opens the request anew with the same host and
    // request headers. The result is the server's status code: a 404 is returned as an answer, not
    // as a failed exchange.
    m_request.close();
    m_bodyStart.clear();
    m_bodyStartUsed = 0;
    return m_statusCode;
}

int32_t WinInetHttpClient::ReadResponseHeader() {
    m_rawResponseHeader.clear();
    const NetworkSettings& settings = networkSettings();
    std::string bytes;
    size_t end = std::string::npos;
    int32_t error = 0;
    char chunk[4096];
    while (end == std::string::npos) {
        // Checked before each read, so bytes can pass the limit by at most one chunk.
        if (bytes.size() > settings.responseHeaderLimit) {
            error = EMSGSIZE;
            break;
        }
        int64_t n;
        {
            SafeRegion blocking;
            n = m_request.receive(chunk, sizeof chunk, settings.httpTimeoutMs);
        }
        if (n <= 0) {
            // A connection that ends inside the header block has not delivered a response.
            error = n == 0 ? ECONNRESET : m_request.lastError();
            break;
        }
        bytes.append(chunk, static_cast<size_t>(n));
        // The whole text is searched again because the empty line may be split between two reads.
        end = headerBlockEnd(bytes);
    }
    // The block may end within the same read that passes the limit; end is then found but too
    // large, and error is still 0.
    if (end == std::string::npos || end > settings.responseHeaderLimit) {
        if (error == 0) error = EMSGSIZE;
        showMessage("WinInetHttpClient::ReadResponseHeader", "HttpQueryInfo failed, error = %d (0x%x)\n",
                    error, static_cast<unsigned>(error));
        m_errorCode = static_cast<uint32_t>(error);
        return 0;
    }
    // The lines as CR LF separated text, whatever ending the server used.
    std::string_view block(bytes.data(), end);
    size_t lineStart = 0;
    while (lineStart < block.size()) {
        // The block ends with an LF, so the search succeeds for each line and lf + 1 cannot wrap
        // around.
        size_t lf = block.find('\n', lineStart);
        std::string_view line = block.substr(lineStart, lf - lineStart);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        m_rawResponseHeader += fromWireText(line);
        m_rawResponseHeader += u"\r\n";
        lineStart = lf + 1;
    }
    m_bodyStart.assign(bytes, end, std::string::npos);
    m_bodyStartUsed = 0;
    return 1;
}

void WinInetHttpClient::ParseResponseHeader() {
    if (m_rawResponseHeader.empty()) return;
    m_statusText.reset();
    m_statusCode = -1;
    m_responseHeaders.clear();
    std::u16string_view raw = m_rawResponseHeader;
    size_t lineEnd = raw.find(u'\n');
    std::u16string_view statusLine = raw.substr(0, lineEnd);
    // Words are split at every single space: the code is the second, the text all from the third on.
    size_t firstSpace = statusLine.find(u' ');
    if (firstSpace != std::u16string_view::npos) {
        size_t secondSpace = statusLine.find(u' ', firstSpace + 1);
        // In HTTP/1.0 200 OK the spaces are at 8 and 12, which gives the three characters from 9
        // on. Without a second space the count is huge and substr stops at the line's end; the
        // status text then stays unset.
        m_statusCode = decimalValue(statusLine.substr(firstSpace + 1, secondSpace - firstSpace - 1));
        if (secondSpace != std::u16string_view::npos) {
            std::u16string_view text = statusLine.substr(secondSpace + 1);
            // The last character is the line's CR.
            if (!text.empty()) text.remove_suffix(1);
            m_statusText.emplace(text);
        }
    }
    // lineEnd moves on before the colon test, so continue cannot repeat a line. The last LF is
    // followed by an empty rest, which has no colon and ends the loop.
    while (lineEnd != std::u16string_view::npos) {
        size_t lineStart = lineEnd + 1;
        lineEnd = raw.find(u'\n', lineStart);
        std::u16string_view line = raw.substr(lineStart, lineEnd - lineStart);
        size_t colon = line.find(u':');
        if (colon == std::u16string_view::npos) continue;
        std::u16string_view value = line.substr(colon + 1);
        // Only one space is removed in front, and the CR stays at the end of the value, which is
        // why contentLengthValue skips it.
        if (!value.empty() && value.front() == u' ') value.remove_prefix(1);
        m_responseHeaders.insert(line.substr(0, colon), value);
    }
}

int64_t WinInetHttpClient::receiveBody(uint8_t* into, size_t length, uint32_t timeoutMs) {
    // Bytes left over from the header read come first and without waiting. They are not topped up
    // from the socket, so a call may return less than length while more is still to come.
    if (m_bodyStartUsed < m_bodyStart.size()) {
        size_t n = std::min(length, m_bodyStart.size() - m_bodyStartUsed);
        std::memcpy(into, m_bodyStart.data() + m_bodyStartUsed, n);
        m_bodyStartUsed += n;
        return static_cast<int64_t>(n);
    }
    SafeRegion blocking;
    return m_request.receive(into, length, timeoutMs);
}

int32_t WinInetHttpClient::ReadResponseContent() {
    freeContent();
    const NetworkSettings& settings = networkSettings();
    const std::u16string* lengthText = m_responseHeaders.find(u"Content-Length");
    uint64_t announced = 0;
    if (!lengthText || !contentLengthValue(*lengthText, announced)) {
        showMessage("WinInetHttpClient::ReadResponseContent", "Could not find Content-Length property.");
        announced = 0;
    } else {
        showMessage("WinInetHttpClient::ReadResponseContent", "Content-Length: %s",
                    toWireText(*lengthText).c_str());
    }
    showMessage("WinInetHttpClient::ReadResponseContent", "m_responseContentBufferSize: %llu",
                static_cast<unsigned long long>(announced));
    // Without an announced length the body is not read.
    if (announced == 0) return 1;
    // With this check passed, the announced length fits into 32 bits and within the largest buffer
    // the loop below may allocate.
    if (announced > settings.responseBodyLimit) {
        m_errorCode = EMSGSIZE;
        return 0;
    }

    // The announced length is the server's word, not a size to trust: it only sizes a first buffer.
    // One byte more than the content always stays 0, so text content ends like a C string.
    uint64_t capacity =
        std::min<uint64_t>(announced, std::max<uint32_t>(settings.responseFirstBufferLimit, 1));
    auto content = std::make_unique<uint8_t[]>(capacity + 1);
    uint64_t total = 0;
    auto chunk = std::make_unique<uint8_t[]>(kReceiveChunk);
    for (;;) {
        // Once the announced bytes are in, reading goes on with the short time-out. Running into
        // it then ends the body normally, while bytes that still arrive are kept as part of the
        // content.
        const bool allIn = total >= announced;
        int64_t n = receiveBody(chunk.get(), kReceiveChunk,
                                allIn ? settings.httpTrailingWaitMs : settings.httpTimeoutMs);
        if (n == 0) break;
        if (n < 0) {
            if (allIn && m_request.lastError() == ETIMEDOUT) break;
            m_errorCode = static_cast<uint32_t>(m_request.lastError());
            return 0;
        }
        uint64_t newTotal = total + static_cast<uint64_t>(n);
        if (newTotal > settings.responseBodyLimit) {
            // Going on would either exhaust memory or hand over a cut body; neither is an answer.
            m_errorCode = EMSGSIZE;
            return 0;
        }
        if (newTotal > capacity) {
            // newTotal is at most the limit here, so grown cannot be smaller than it. With
            // capacity 65536 and newTotal 81920 the new buffer holds 278528 bytes, so the next
            // chunks need no further copy of the content.
            uint64_t grown = std::min<uint64_t>(3 * capacity + newTotal, settings.responseBodyLimit);
            auto larger = std::make_unique<uint8_t[]>(grown + 1);
            std::memcpy(larger.get(), content.get(), total);
            content = std::move(larger);
            capacity = grown;
        }
        std::memcpy(content.get() + total, chunk.get(), static_cast<size_t>(n));
        total = newTotal;
        // Both figures are at most responseBodyLimit, a 32-bit value, so the casts lose nothing.
        // The second one is the current capacity of the buffer and changes when it grows.
        if (m_progressListener)
            m_progressListener->progress(static_cast<uint32_t>(total), static_cast<uint32_t>(capacity));
    }
    if (total < announced) {
        // The connection ended before the announced body did: what arrived is not the resource.
        m_errorCode = ECONNRESET;
        return 0;
    }
    content[total] = 0;
    // The buffer becomes a member only after the length check, so an exchange that fails on the
    // way leaves no partial content for the getters.
    m_responseContent = std::move(content);
    m_responseContentBufferSize = static_cast<uint32_t>(total);
    return 1;
}

} // namespace kelvra
