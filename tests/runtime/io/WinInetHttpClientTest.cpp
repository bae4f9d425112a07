/*
 * Plays canned responses from a server on the loopback interface and checks both the exact request
 * text and what the client reports afterwards. A test gives the server its responses, connects a
 * client to the server's authority, sends a GET, and then reads status, headers and body back from
 * the client. Connect has to succeed before a GET can be sent, and the getters describe the latest
 * exchange until it is reset or fails. Limits are lowered through the shared network settings
 * before the exchange that should run into them.
 */
#include "runtime/io/WinInetHttpClient.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/Connection.h"
#include "tests/host/LoopbackServer.h"
#include "tests/runtime/io/NetworkTestSupport.h"

namespace kelvra {
namespace {

using test::LoopbackHttpServer;

// Widens char by char without decoding, so it suits ASCII alone: where char is signed, a byte such
// as 0xE9 would become 0xFFE9 instead of 0x00E9.
std::u16string wide(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

class WinInetHttpClientTest : public ::testing::Test {
  protected:
    test::ScopedNetworkSettings settings_;

    // The authority already carries the port, so rest has to begin with the slash of the path.
    static std::u16string urlOf(const LoopbackHttpServer& server, const std::string& rest = "/") {
        return wide("http://" + server.authority() + rest);
    }
};

TEST_F(WinInetHttpClientTest, SendsAPlainHttp10GetWithTheRequestHeadersInOrder) {
    LoopbackHttpServer server({"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nhi"});
    WinInetHttpClient client;
    // Path and query of the connect URL play no part in what is sent: the request lines checked
    // below come entirely from the arguments of SendByGet.
    ASSERT_EQ(client.Connect(urlOf(server, "/ignored?x")), 1);
    EXPECT_EQ(client.port(), server.port());
    // X-One is added twice in different case. The first value stays, as both the lookup below and
    // the single X-One:1 line in the request show.
    client.AddRequestHeader(u"X-One", u"1");
    client.AddRequestHeader(u"Accept", u"text/plain");
    client.AddRequestHeader(u"x-ONE", u"second");
    client.AddRequestHeader(u"X-Two", u"2");
    // Pairs that are empty or could forge lines of their own are not added.
    client.AddRequestHeader(u"", u"v");
    client.AddRequestHeader(u"X-Empty", u"");
    client.AddRequestHeader(u"Bad\r\nName", u"v");
    client.AddRequestHeader(u"X-Evil", u"v\r\nInjected: 1");
    client.AddRequestHeader(u"X-Lf", u"v\nInjected: 1");
    client.AddRequestHeader(u"Na:me", u"v");
    char16_t value[8] = {};
    EXPECT_EQ(client.GetRequestHeader(u"X-ONE", value, 8), 1);
    EXPECT_EQ(std::u16string(value), u"1");
    EXPECT_EQ(client.GetRequestHeader(u"X-Evil", value, 8), 0);

    EXPECT_EQ(client.SendByGet(u"/dir/page", u"?a=1&b=2"), 200);
    // Accept moves to the front although it was added second. The client's own lines have a space
    // after the colon, while the added properties follow without one and in the order they were
    // added.
    const std::string expected = "GET /dir/page?a=1&b=2 HTTP/1.0\r\n"
                                 "Accept: text/plain\r\n"
                                 "User-Agent: CeHttp\r\n"
                                 "Host: " +
                                 server.authority() +
                                 "\r\n"
                                 "Pragma: no-cache\r\n"
                                 "X-One:1\r\n"
                                 "X-Two:2\r\n"
                                 "\r\n";
    // The whole request is compared, so an extra line, a changed order or one of the refused pairs
    // would fail here.
    EXPECT_EQ(server.request(0), expected);

    // Each request has its own TCP connection; the properties, Accept included, go out again.
    // Characters that would break the request line are escaped.
    EXPECT_EQ(client.SendByGet(u"", u""), 200);
    // Non-ASCII units are escaped as their UTF-8 bytes: U+00E9 becomes %C3%A9 and U+20AC becomes
    // %E2%82%AC. The space and the CR LF pair are escaped too, while the ? and = of the query stay
    // as they are.
    EXPECT_EQ(client.SendByGet(u"/a b\u00e9\r\n", u"?q=\u20ac"), 200);
    // The server works on its own, so the connection count and the later requests are read after
    // the third one has been handled.
    ASSERT_TRUE(server.waitHandled(3));
    EXPECT_EQ(server.accepted(), 3);
    EXPECT_EQ(server.request(1).substr(0, 16), "GET / HTTP/1.0\r\n");
    EXPECT_NE(server.request(1).find("Accept: text/plain\r\n"), std::string::npos);
    EXPECT_EQ(server.request(2).substr(0, server.request(2).find("\r\n")),
              "GET /a%20b%C3%A9%0D%0A?q=%E2%82%AC HTTP/1.0");
}

TEST_F(WinInetHttpClientTest, AnExtraHeaderBlockOverItsLimitLeavesOutWholeLines) {
    LoopbackHttpServer server({"HTTP/1.0 200 OK\r\n\r\n"});
    WinInetHttpClient client;
    ASSERT_EQ(client.Connect(urlOf(server)), 1);
    // The lines take 106, 106, 306 and 7 characters with their line ends. X-C would raise the
    // block from 212 to 518 and is left out, while X-D still fits at 219. One line that is too
    // long therefore does not end the block.
    const std::u16string hundred(100, u'v');
    client.AddRequestHeader(u"X-A", hundred);
    client.AddRequestHeader(u"X-B", hundred);
    client.AddRequestHeader(u"X-C", hundred + hundred + hundred);
    client.AddRequestHeader(u"X-D", u"d");
    // Leaving out a header does not fail the request. The one sign of it is a printed message with
    // the header's name, hence the capture around the send.
    testing::internal::CaptureStdout();
    EXPECT_EQ(client.SendByGet(u"/", u""), 200);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("X-C"), std::string::npos);

    const std::string request = server.request(0);
    const std::string block =
        "X-A:" + std::string(100, 'v') + "\r\nX-B:" + std::string(100, 'v') + "\r\nX-D:d\r\n\r\n";
    // Without this guard a short request would make the unsigned difference below wrap, and substr
    // would throw instead of reporting a failed check.
    ASSERT_GE(request.size(), block.size());
    // The added properties are the last lines of a request, so the block, blank line included, has
    // to be its exact end.
    EXPECT_EQ(request.substr(request.size() - block.size()), block);
    EXPECT_EQ(request.find("X-C"), std::string::npos);
}

// One row of the table: the bytes the server sends and what the client must answer for them.
struct ResponseCase {
    const char* name;
    std::string response;
    int32_t code;
    // Absent and empty differ: "204" directly followed by the line end gives no text, while "204 "
    // with its space gives an empty one.
    std::optional<std::u16string> statusText;
    std::optional<std::string> content; // absent: the client keeps no content
    // Names to look up with their expected values. An absent value means that the lookup must find
    // nothing.
    std::vector<std::pair<std::u16string, std::optional<std::u16string>>> headers;
};

TEST_F(WinInetHttpClientTest, ReadsStatusHeadersAndBodyAsTheServerSentThem) {
    // Header values keep the CR of their line end, even where the server sent bare line feeds.
    // Names match in any case and the first duplicate wins. The body is kept whole even if it is
    // longer than announced (6 bytes for a length of 3), but with a missing, negative or malformed
    // length no body is kept at all.
    const std::vector<ResponseCase> cases = {
        {"with length",
         "HTTP/1.0 200 OK\r\nContent-Length: 5\r\nContent-Type: text/plain\r\n\r\nhello",
         200,
         u"OK",
         "hello",
         {{u"content-type", u"text/plain\r"}, {u"Date", std::nullopt}}},
        {"body longer than its length",
         "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabcdef",
         200,
         u"OK",
         "abcdef",
         {}},
        {"without length",
         "HTTP/1.0 200 OK\r\nServer: t\r\n\r\nunread body",
         200,
         u"OK",
         std::nullopt,
         {{u"server", u"t\r"}}},
        {"duplicate and mixed-case headers",
         "HTTP/1.1 200 Fine Thanks\r\nX-Dup: first\r\nx-DUP: second\r\nX-Empty:\r\nno colon here\r\n"
         "Content-Length: 1\r\n\r\nz",
         200,
         u"Fine Thanks",
         "z",
         {{u"X-DUP", u"first\r"}, {u"x-empty", u"\r"}}},
        {"short status line", "HTTP/1.0 204\r\n\r\n", 204, std::nullopt, std::nullopt, {}},
        {"status line with nothing after the code", "HTTP/1.0 204 \r\n\r\n", 204, u"", std::nullopt, {}},
        {"another status",
         "HTTP/1.0 404 Not Found\r\nContent-Length: 4\r\n\r\nnope",
         404,
         u"Not Found",
         "nope",
         {}},
        {"bare line feeds",
         "HTTP/1.0 200 OK\nContent-Length: 2\n\nok",
         200,
         u"OK",
         "ok",
         {{u"Content-Length", u"2\r"}}},
        {"negative length counts as absent",
         "HTTP/1.0 200 OK\r\nContent-Length: -5\r\n\r\nabc",
         200,
         u"OK",
         std::nullopt,
         {}},
        {"malformed length counts as absent",
         "HTTP/1.0 200 OK\r\nContent-Length: 12abc\r\n\r\nabc",
         200,
         u"OK",
         std::nullopt,
         {}},
    };
    for (const ResponseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Server and client are new for each row, so no header or body of an earlier row can
        // satisfy a later one.
        LoopbackHttpServer server({c.response});
        WinInetHttpClient client;
        ASSERT_EQ(client.Connect(urlOf(server)), 1);
        EXPECT_EQ(client.SendByGet(u"/", u""), c.code);
        EXPECT_EQ(client.GetStatusCode(), c.code);
        EXPECT_EQ(client.statusText(), c.statusText);
        for (const auto& [name, value] : c.headers) {
            const std::u16string* found = client.responseHeader(name);
            // The lookup answers a pointer that is null for an unknown name. Turning it into an
            // optional lets found and missing names share one comparison.
            EXPECT_EQ(found ? std::optional<std::u16string>(*found) : std::nullopt, value);
        }
        // The filler differs from all expected bodies, so a getter that answers 1 without copying
        // fails the comparison. The buffer is larger than the bodies, as the size passed is a
        // capacity and not an exact length.
        std::vector<uint8_t> content(64, 0xEE);
        if (c.content) {
            ASSERT_EQ(client.GetResponseContentSize(), c.content->size());
            ASSERT_EQ(client.GetResponseContent(content.data(), static_cast<uint32_t>(content.size())), 1);
            EXPECT_EQ(std::string(content.begin(), content.begin() + static_cast<long>(c.content->size())),
                      *c.content);
        } else {
            // No content shows in three ways that have to agree: size 0, a null pointer and a
            // refused copy.
            EXPECT_EQ(client.GetResponseContentSize(), 0u);
            EXPECT_EQ(client.responseContent(), nullptr);
            EXPECT_EQ(client.GetResponseContent(content.data(), static_cast<uint32_t>(content.size())), 0);
        }
        // A completed exchange leaves the client connected for the next one.
        EXPECT_TRUE(client.isConnected());
    }
}

TEST_F(WinInetHttpClientTest, GettersCopyOnlyWhatFitsTheirBuffers) {
    LoopbackHttpServer server({"HTTP/1.0 200 OK\r\nX-Long: abcdef\r\nContent-Length: 4\r\n\r\nbody"});
    WinInetHttpClient client;
    ASSERT_EQ(client.Connect(urlOf(server)), 1);
    ASSERT_EQ(client.SendByGet(u"/", u""), 200);

    char16_t text[16];
    // The filler makes visible which units a getter has written and which it has left alone.
    std::fill(std::begin(text), std::end(text), u'#');
    // A status text that does not fit is refused and the buffer stays untouched, unlike a header
    // value, which is cut to the size given.
    EXPECT_EQ(client.GetStatusText(text, 1), 0);
    EXPECT_EQ(text[0], u'#');
    EXPECT_EQ(client.GetStatusText(text, 16), 1);
    EXPECT_EQ(std::u16string(text), u"OK");
    std::fill(std::begin(text), std::end(text), u'#');
    // The stored value is "abcdef" with its CR. A size of 3 takes "abc" and leaves no terminator,
    // so the fourth unit is still the filler and callers must not rely on a closing zero after a
    // cut.
    EXPECT_EQ(client.GetResponseHeader(u"x-long", text, 3), 1);
    EXPECT_EQ(std::u16string(text, 4), u"abc#");
    EXPECT_EQ(client.GetResponseHeader(u"x-long", nullptr, 3), 0);
    EXPECT_EQ(client.GetResponseHeader(u"x-none", text, 16), 0);

    // The raw block runs from the status line through the blank line. It is copied whole or not at
    // all: one unit less than its size is refused, its exact size is enough, and no room for a
    // terminator is needed.
    const std::u16string raw = u"HTTP/1.0 200 OK\r\nX-Long: abcdef\r\nContent-Length: 4\r\n\r\n";
    std::u16string copy(raw.size(), u'#');
    EXPECT_EQ(client.GetRawResponseHeader(copy.data(), static_cast<uint32_t>(raw.size() - 1)), 0);
    EXPECT_EQ(client.GetRawResponseHeader(copy.data(), static_cast<uint32_t>(raw.size())), 1);
    EXPECT_EQ(copy, raw);

    uint8_t content[4];
    // The body too is copied whole or not at all: 3 bytes of room for a 4-byte body answer 0.
    EXPECT_EQ(client.GetResponseContent(content, 3), 0);
    EXPECT_EQ(client.GetResponseContent(nullptr, 4), 0);
    EXPECT_EQ(client.GetResponseContent(content, 4), 1);
    // A reset answers -1 and drops status and content together, so the copy that worked a moment
    // ago is refused afterwards.
    EXPECT_EQ(client.ResetResponse(), -1);
    EXPECT_EQ(client.GetStatusCode(), -1);
    EXPECT_EQ(client.GetResponseContent(content, 4), 0);
}

// Records the calls so that they can be checked once the exchange is over.
class Progress : public HttpProgressListener {
  public:
    void progress(uint32_t received, uint32_t bufferSize) override {
        calls.emplace_back(received, bufferSize);
    }
    std::vector<std::pair<uint32_t, uint32_t>> calls;
};

TEST_F(WinInetHttpClientTest, TheAnnouncedLengthOnlySizesAFirstBufferThatGrowsWithTheBody) {
    // The first buffer may take 1024 bytes at most while 100000 are announced, so the body can
    // arrive only if the buffer grows on the way.
    networkSettings().responseFirstBufferLimit = 1024;
    std::string body(100000, '\0');
    // The pattern repeats every 251 bytes, which matches no power of two. A block of such a size
    // that is lost, doubled or moved therefore changes the comparison below.
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(i % 251);
    LoopbackHttpServer server({"HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n" + body});
    WinInetHttpClient client;
    Progress progress;
    ASSERT_EQ(client.Connect(urlOf(server)), 1);
    client.setProgressListener(&progress);
    ASSERT_EQ(client.SendByGet(u"/", u""), 200);
    ASSERT_EQ(client.GetResponseContentSize(), body.size());
    // The pattern contains zero bytes, so the length is passed explicitly; a C string would end at
    // the first byte.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(client.responseContent()), body.size()), body);
    ASSERT_FALSE(progress.calls.empty());
    EXPECT_EQ(progress.calls.back().first, body.size());
    // At each call the buffer holds at least what has been received, and its growth stays within
    // the body limit.
    for (const auto& [received, size] : progress.calls) {
        EXPECT_GE(size, received);
        EXPECT_LE(size, networkSettings().responseBodyLimit);
    }
    // The listener was declared after the client and is destroyed before it. Closing here ends the
    // connection while the client's pointer to it is still valid.
    client.Close();
}

TEST_F(WinInetHttpClientTest, FailedExchangesAnswerMinusOneAndLeaveTheClientClosed) {
    // With these limits 5000 bytes are refused on the announcement alone. The case that announces
    // 10 and sends 2000 gets past that check and fails while the body comes in. Exceeding the
    // announced length is no failure in itself; passing 1000 is.
    networkSettings().responseBodyLimit = 1000;
    networkSettings().responseHeaderLimit = 256;
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"closes without answering", ""},
        {"closes inside the header block", "HTTP/1.0 200 OK\r\nContent-Le"},
        {"closes before the announced body is in", "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nabc"},
        {"announces more than the body limit", "HTTP/1.0 200 OK\r\nContent-Length: 5000\r\n\r\nabc"},
        {"sends more than the body limit",
         "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n" + std::string(2000, 'x')},
        {"sends a header block over its limit",
         "HTTP/1.0 200 OK\r\nX-Big: " + std::string(1000, 'h') + "\r\n\r\n"},
    };
    for (const auto& [name, response] : cases) {
        SCOPED_TRACE(name);
        LoopbackHttpServer server({response});
        WinInetHttpClient client;
        ASSERT_EQ(client.Connect(urlOf(server)), 1);
        client.AddRequestHeader(u"X-Kept", u"until the failure");
        // Several of these responses begin with a complete 200 status line. The failure still
        // wins: the status falls back to -1 and no partial body remains.
        EXPECT_EQ(client.SendByGet(u"/", u""), -1);
        EXPECT_EQ(client.GetStatusCode(), -1);
        EXPECT_EQ(client.GetResponseContentSize(), 0u);
        EXPECT_FALSE(client.isConnected());
        EXPECT_NE(client.errorCode(), 0u);
        // Closed completely: nothing is sent until it is connected again.
        EXPECT_EQ(client.SendByGet(u"/", u""), -1);
        // The first exchange must be finished before counting. The count staying at 1 proves that
        // the second send never reached the server.
        ASSERT_TRUE(server.waitHandled(1));
        EXPECT_EQ(server.accepted(), 1);
    }
}

TEST_F(WinInetHttpClientTest, AnHttpsUrlIsRefusedWithOneLineAndNothingIsSent) {
    LoopbackHttpServer server({"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nhi"});
    WinInetHttpClient client;
    // The capture spans both calls, so the single line allowed below covers the refused connect
    // and the send after it: the send adds no message.
    testing::internal::CaptureStdout();
    EXPECT_EQ(client.Connect(wide("https://" + server.authority() + "/secret?token=1")), 0);
    EXPECT_EQ(client.SendByGet(u"/secret", u"?token=1"), -1);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(test::countLines(printed), 1) << printed;
    EXPECT_EQ(client.GetStatusCode(), -1);
    EXPECT_FALSE(client.isConnected());

    // A plain request afterwards reaches the server as the first and only connection.
    ASSERT_EQ(client.Connect(urlOf(server)), 1);
    EXPECT_EQ(client.SendByGet(u"/", u""), 200);
    ASSERT_TRUE(server.waitHandled(1));
    EXPECT_EQ(server.accepted(), 1);
    EXPECT_EQ(server.request(0).substr(0, 6), "GET / ");
}

TEST_F(WinInetHttpClientTest, UnreadableUrlsDoNotConnect) {
    WinInetHttpClient client;
    // Covers a missing scheme, a missing host, the ports just outside 1 to 65535, a port with a
    // letter in it and an IPv6 bracket that is never closed.
    for (const char16_t* url : {u"", u"no scheme", u"http://", u"http://:80/", u"http://h:0/",
                                u"http://h:65536/", u"http://h:8x/", u"http://[::1/"}) {
        // Both views are built over the same literal, so their iterators form one valid range even
        // though the views are separate temporaries.
        SCOPED_TRACE(std::string(std::u16string_view(url).begin(), std::u16string_view(url).end()));
        EXPECT_EQ(client.Connect(url), 0);
        EXPECT_FALSE(client.isConnected());
    }
    // The user part before the @ is dropped from the host, and without a port the default applies.
    // Names under .test are reserved, so an answer of 1 does not depend on reaching the host.
    ASSERT_EQ(client.Connect(u"http://user@example.test/"), 1);
    EXPECT_EQ(client.host(), u"example.test");
    EXPECT_EQ(client.port(), WinInetHttpClient::kDefaultPort);
    client.Close();
}

TEST_F(WinInetHttpClientTest, TheDataConnectionIsRetriedOnceAndReleasedOnClose) {
    // The count is shared beyond this client, so the checks compare with its value at the start
    // and not with 0.
    const int32_t held = host::heldDataConnections();
    WinInetHttpClient client;
    // One attempt is made to fail and the second succeeds, so the caller sees an ordinary success
    // holding one connection.
    host::failDataConnectionAttemptsForTesting(1);
    ASSERT_EQ(client.Connect(u"http://127.0.0.1:1/"), 1);
    EXPECT_EQ(host::heldDataConnections(), held + 1);
    client.Close();
    EXPECT_EQ(host::heldDataConnections(), held);

    client.setShowMessages(true);
    // Two failures use up the first attempt and its retry, so Connect gives up, and no connection
    // stays held.
    host::failDataConnectionAttemptsForTesting(2);
    testing::internal::CaptureStdout();
    EXPECT_EQ(client.Connect(u"http://127.0.0.1:1/"), 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("WinInetHttpClient::OpenConnMgr"), std::string::npos);
    // rfind with position 0 looks at the start only, which makes this a prefix test; the text
    // after the prefix is left open.
    EXPECT_EQ(std::string(client.lastMessage()).rfind("Last attempt fail: ", 0), 0u);
    EXPECT_NE(client.errorCode(), 0u);
    EXPECT_EQ(host::heldDataConnections(), held);
    // The failure count lies outside the client, so it is cleared to keep later tests from
    // inheriting it.
    host::failDataConnectionAttemptsForTesting(0);
}

} // namespace
} // namespace kelvra
