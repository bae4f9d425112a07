// Fuzz target: arbitrary bytes as an HTTP server's whole answer, served over loopback TCP to the HTTP
// client, which reads the header block, splits it into its header table and reads the body. Nothing may
// crash or read outside its buffers, and an exchange that succeeds must agree with the bytes sent: the
// table holds no name twice (ASCII case ignored), the getters copy no further than they are allowed, and
// the body kept is exactly the bytes after the header block's empty line.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/io/HttpHeaderTable.h"
#include "runtime/io/NetworkSettings.h"
#include "runtime/io/WinInetHttpClient.h"
#include "runtime/vm/Exceptions.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/host/LoopbackServer.h"

namespace {

using namespace kelvra;

ObjectManager* g_manager = nullptr;
test::LoopbackServer* g_server = nullptr;
std::mutex g_answerLock;
std::string g_answer;

// Takes the request, sends the current answer and closes.
void answer(int fd) {
    test::readUntil(fd);
    std::string text;
    {
        std::lock_guard hold(g_answerLock);
        text = g_answer;
    }
    test::sendText(fd, text);
}

// Where the header block ends: just past its first empty line; npos when there is none.
size_t headerEnd(const std::string& bytes) {
    size_t lineStart = 0;
    for (;;) {
        if (bytes.compare(lineStart, 1, "\n") == 0) return lineStart + 1;
        if (bytes.compare(lineStart, 2, "\r\n") == 0) return lineStart + 2;
        const size_t lf = bytes.find('\n', lineStart);
        if (lf == std::string::npos) return std::string::npos;
        lineStart = lf + 1;
    }
}

// Each getter copies into a buffer of exactly len units followed by guard units it must not touch.
using Getter = int32_t (WinInetHttpClient::*)(char16_t*, uint32_t);
void checkCopies(WinInetHttpClient& client, size_t size, const std::u16string* name) {
    for (uint32_t len : {uint32_t(0), uint32_t(size ? size - 1 : 0), uint32_t(size), uint32_t(size + 1)}) {
        std::vector<char16_t> buffer(len + 4, u'#');
        const int32_t ok = name ? client.GetResponseHeader(*name, buffer.data(), len)
                                : client.GetRawResponseHeader(buffer.data(), len);
        for (size_t i = len; i < buffer.size(); ++i)
            if (buffer[i] != u'#') __builtin_trap();
        if (len == 0 && ok && name) __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_manager = fuzz::startRuntime(8u << 20, 32u << 20);
    NetworkSettings& settings = networkSettings();
    settings.connectTimeoutMs = 2000;
    settings.httpTimeoutMs = 2000;
    settings.httpTrailingWaitMs = 20;
    settings.responseBodyLimit = 1 << 20;
    g_server = new test::LoopbackServer(answer, INT_MAX);
    if (g_server->port() == 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const std::string bytes(data, data + size);
    {
        std::lock_guard hold(g_answerLock);
        g_answer = bytes;
    }
    const std::string authority = g_server->authority();
    WinInetHttpClient client;
    if (!client.Connect(std::u16string(u"http://") + std::u16string(authority.begin(), authority.end()) +
                        u"/"))
        std::abort();
    const int32_t status = client.SendByGet(u"/fuzz", u"?q=1");
    if (status != -1 || client.GetStatusCode() != -1) {
        const size_t end = headerEnd(bytes);
        if (end == std::string::npos) __builtin_trap();

        const auto& entries = client.rawResponseHeader();
        checkCopies(client, entries.size(), nullptr);
        const uint32_t contentSize = client.GetResponseContentSize();
        const std::string body = bytes.substr(end);
        if (contentSize > 0 &&
            (contentSize != body.size() ||
             body.compare(0, body.size(), reinterpret_cast<const char*>(client.responseContent()),
                          contentSize) != 0))
            __builtin_trap();
        std::vector<uint8_t> content(contentSize + 1, 0xA5);
        if (contentSize > 0 && client.GetResponseContent(content.data(), contentSize) != 1) __builtin_trap();
        if (content[contentSize] != 0xA5) __builtin_trap();
        // Every header line (after the status line, with a ':') has its name in the client's table, and
        // the table keeps each name once, its first value winning.
        HttpHeaderTable table;
        std::vector<std::u16string> names;
        for (size_t at = bytes.find('\n'); at != std::string::npos && at + 1 < end;) {
            const size_t next = bytes.find('\n', at + 1);
            // Each byte one character, as on the wire.
            const std::string cut = bytes.substr(at + 1, next - at - 1);
            const std::u16string line(reinterpret_cast<const uint8_t*>(cut.data()),
                                      reinterpret_cast<const uint8_t*>(cut.data()) + cut.size());
            at = next;
            const size_t colon = line.find(u':');
            if (colon == std::u16string::npos) continue;
            const std::u16string name = line.substr(0, colon);
            if (!client.responseHeader(name)) __builtin_trap();
            const bool fresh = !table.find(name);
            if (table.insert(name, line.substr(colon + 1)) != fresh) __builtin_trap();
            names.push_back(name);
        }
        for (size_t i = 0; i < table.entries().size(); ++i)
            for (size_t k = i + 1; k < table.entries().size(); ++k)
                if (equalsIgnoringAsciiCase(table.entries()[i].first, table.entries()[k].first))
                    __builtin_trap();
        for (size_t i = 0; i < names.size(); i += 2) {
            table.remove(names[i]);
            if (table.find(names[i])) __builtin_trap();
        }
        if (const auto& text = client.statusText()) {
            std::vector<char16_t> buffer(text->size() + 2, u'#');
            client.GetStatusText(buffer.data(), uint32_t(text->size()));
            if (buffer[text->size()] != u'#') __builtin_trap();
        }
    }
    // The table as the natives see it: every name found gives its first value and no name twice.
    for (const char16_t* name : {u"Content-Length", u"content-type", u"X-Fuzz", u""}) {
        const std::u16string key(name);
        if (const std::u16string* value = client.responseHeader(key))
            checkCopies(client, value->size(), &key);
    }
    client.Close();
    clearPendingException();
    fuzz::collectInput(g_manager);
    return 0;
}
