/*
 * Checks HTTP and socket connections opened by URL, against servers on the loopback address. An
 * HTTP connection sends its request when an answer is first needed and then serves later calls
 * from the stored result, so tests count the connections the server accepted. A socket connection
 * is live from the start, and its streams are tried with an echo server. Failures show as null or
 * -1 together with a pending IOException, which has to be taken before the next check. The last
 * test compares the interface ids of each kind of connection in both variants.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "classlib/io/ConnectionInterfaces.h"
#include "classlib/io/Connector.h"
#include "classlib/io/DataInputStream.h"
#include "classlib/io/DataOutputStream.h"
#include "classlib/io/HttpConnection.h"
#include "classlib/io/SocketConnection.h"
#include "runtime/io/BusyIndicator.h"
#include "runtime/lang/StringCText.h"
#include "tests/classlib/io/StreamFixture.h"
#include "tests/host/LoopbackServer.h"
#include "tests/runtime/io/NetworkTestSupport.h"
#include "tests/runtime/vm/GcTestSupport.h"

namespace kelvra {
namespace {

using test::LoopbackHttpServer;
using test::LoopbackServer;
using test::pending;
using Connector = javax_microedition_io_Connector;

String* str(const std::string& text) {
    return String::initFromCString(text.c_str());
}

// A null string becomes a visible text, so a failed comparison prints instead of dereferencing
// null.
std::string text(String* string) {
    return string ? toCText(string) : std::string("<null>");
}

// Takes the pending exception if it is an IOException.
bool tookIOException() {
    // The exception is cleared whatever its class, so a wrong one fails this check and does not
    // carry over into the next.
    bool io = pending(Cls::java_io_IOException);
    clearPendingException();
    return io;
}

// Echoes what it receives until the peer closes or goes quiet.
void echo(int fd) {
    char chunk[4096];
    while (test::waitReadable(fd, test::kServerWaitMs)) {
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0 || !test::sendText(fd, std::string(chunk, static_cast<size_t>(n)))) return;
    }
}

// Pools, an object manager, a string pool for the exception texts, short network time-outs. Every
// object is freed at the end, so the connections give back their clients.
class ConnectionTest : public test::GcFixture {
  protected:
    void afterSetUp() override {
        clearPendingException();
        runtimeHooks().printStackTrace = [] {};
        // Slots up to pool::kFalse exist and share one text, which is enough because the tests
        // look at an exception's class and not its message.
        ObjectArray* strings = newObjectArray(nullptr, pool::kFalse + 1);
        for (int32_t i = 0; i < strings->length(); ++i)
            (*strings)[i] = String::initFromCString("literal");
        setStringPool(strings);
    }
    void TearDown() override {
        clearPendingException();
        setBusyIndicatorPainter(nullptr);
        // The painter is removed first, and the string pool is dropped only after the objects are
        // freed. The live counts below are then zero only if each connection has released its
        // record entry.
        collect(gcflags::kFreeAll);
        setStringPool(nullptr);
        EXPECT_EQ(HttpConnection::classRecord().liveCount(), 0);
        EXPECT_EQ(SocketConnection::classRecord().liveCount(), 0);
        test::GcFixture::TearDown();
    }

    static javax_microedition_io_HttpConnection* openHttp(const std::string& url) {
        Object* connection = Connector::open(str(url));
        return asHttpConnection(connection);
    }

    // As a member it is in force before the set-up runs and lasts through TearDown.
    test::ScopedNetworkSettings settings_;
};

TEST_F(ConnectionTest, HttpRequestsGoOutOnceAndAgainAfterANewProperty) {
    LoopbackHttpServer server({"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n"
                               "X-Dup: first\r\nx-dup: second\r\n\r\nhello"});
    String* url = str("http://" + server.authority() + "/path/x?y=1");
    Object* connection = Connector::open(url, Connector::READ);
    ASSERT_NE(connection, nullptr);
    // The connection carries class id 0 and asHttpConnection() still finds it, so the id alone
    // does not tell its type.
    EXPECT_EQ(connection->classId(), 0);
    javax_microedition_io_HttpConnection* http = asHttpConnection(connection);
    ASSERT_NE(http, nullptr);
    // Nothing but local variables leads to the connection here, so the getters below also show
    // that the strings it refers to survive a collection.
    collect();

    // Compares pointers: the connection returns the very String it was opened with.
    EXPECT_EQ(http->getURL(), url);
    EXPECT_EQ(text(http->getProtocol()), "http");
    EXPECT_EQ(text(http->getHost()), "127.0.0.1");
    EXPECT_EQ(http->getPort(), server.port());
    EXPECT_EQ(text(http->getFile()), "/path/x");
    // The query keeps its question mark, and the file above stops before it.
    EXPECT_EQ(text(http->getQuery()), "?y=1");
    EXPECT_EQ(http->getRef(), nullptr);
    EXPECT_EQ(text(http->getRequestMethod()), "GET");

    EXPECT_EQ(http->getResponseCode(), 200);
    // Asking again must not send again; the accepted count of 1 further down covers this call and
    // the getters and streams after it.
    EXPECT_EQ(http->getResponseCode(), 200);
    EXPECT_EQ(text(http->getResponseMessage()), "OK");
    // A header value keeps the carriage return that ends its line, so the expected texts include
    // it, while the status message comes without one.
    EXPECT_EQ(text(http->getType()), "text/plain\r");
    // Names match without regard to case, and the first of two equal names wins.
    EXPECT_EQ(text(http->getHeaderField(str("X-DUP"))), "first\r");
    EXPECT_EQ(http->getLength(), 5);
    EXPECT_EQ(http->getHeaderField(str("Absent")), nullptr);
    EXPECT_TRUE(tookIOException());
    java_io_InputStream* in = http->openInputStream();
    ASSERT_NE(in, nullptr);
    ByteArray* body = newByteArray(8);
    EXPECT_EQ(in->read(body, 0, 8), 5);
    EXPECT_EQ(test::bytesOf(body, 5), test::bytesOf(std::string("hello")));
    // Each opened stream starts at the beginning of the body: although the first one read all five
    // bytes, this one reads "hell" as the big-endian int 0x68656C6C.
    java_io_DataInputStream* data = http->openDataInputStream();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->readInt(), int32_t{'h' << 24 | 'e' << 16 | 'l' << 8 | 'l'});
    // The server records requests on its own side, so the test waits for the first to be handled
    // before it looks at the text.
    ASSERT_TRUE(server.waitHandled(1));
    EXPECT_EQ(server.accepted(), 1);
    // The 27 characters are the request line, its line end and the first letter of the next
    // header; the rest of that header is left open.
    EXPECT_EQ(server.request(0).substr(0, 27), "GET /path/x?y=1 HTTP/1.0\r\nU");

    // Setting a property drops the stored answer, so the next getResponseCode() sends a second
    // request.
    http->setRequestProperty(str("Accept"), str("text/html"));
    // The line break in this value would start a header of its own, so the text after it must not
    // appear anywhere in the request.
    http->setRequestProperty(str("X-Evil"), str("a\r\nInjected: 1"));
    EXPECT_EQ(http->getResponseCode(), 200);
    ASSERT_TRUE(server.waitHandled(2));
    EXPECT_EQ(server.accepted(), 2);
    EXPECT_NE(server.request(1).find("\r\nAccept: text/html\r\n"), std::string::npos);
    EXPECT_EQ(server.request(1).find("Injected"), std::string::npos);

    // Over HTTP the plain output stream is null, yet the data output stream is an object; callers
    // cannot treat the two alike.
    EXPECT_EQ(asOutputConnection(connection)->openOutputStream(), nullptr);
    EXPECT_NE(asOutputConnection(connection)->openDataOutputStream(), nullptr);
    asConnection(connection)->close();
    // After close() the code is -1 and no third request goes out, so the earlier 200 is no longer
    // reported.
    EXPECT_EQ(http->getResponseCode(), -1);
    EXPECT_EQ(server.accepted(), 2);
}

TEST_F(ConnectionTest, FailedAndRefusedExchangesShowAsMinusOneAndIOExceptions) {
    // The length is checked apart from the code because a 404 still reports its length and message
    // while its stream and type are refused.
    struct Case {
        const char* name;
        std::string response;
        int32_t code;
        bool hasMessage;
        int64_t length;
    };
    // The cut body announces 9 bytes and delivers 3, which fails the whole exchange: the code is
    // -1 although a 200 status line arrived. The answer without a length keeps its 200 but reports
    // length 0 and gives no stream.
    const Case cases[] = {
        {"another status", "HTTP/1.0 404 Not Found\r\nContent-Length: 4\r\n\r\nnope", 404, true, 4},
        {"no length and no type", "HTTP/1.0 200 OK\r\n\r\nunannounced body", 200, true, 0},
        {"server closes early", "", -1, false, 0},
        {"cut body", "HTTP/1.0 200 OK\r\nContent-Length: 9\r\n\r\nabc", -1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server({c.response});
        javax_microedition_io_HttpConnection* http = openHttp("http://" + server.authority() + "/");
        ASSERT_NE(http, nullptr);
        EXPECT_EQ(http->getResponseCode(), c.code);
        EXPECT_EQ(http->openInputStream(), nullptr);
        EXPECT_TRUE(tookIOException());
        EXPECT_EQ(http->getType(), nullptr);
        EXPECT_TRUE(tookIOException());
        EXPECT_EQ(http->getLength(), c.length);
        EXPECT_EQ(http->getResponseMessage() != nullptr, c.hasMessage);
        // An exception is expected exactly when the message is null, so a silent null fails as
        // well.
        EXPECT_EQ(tookIOException(), !c.hasMessage);
        // Five calls above asked for the result and one connection was made, so a failed exchange
        // is remembered and not tried again.
        EXPECT_EQ(server.accepted(), 1);
    }
}

TEST_F(ConnectionTest, AnotherMethodThanGetSendsNothing) {
    LoopbackHttpServer server({"HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\nx"});
    javax_microedition_io_HttpConnection* http = openHttp("http://" + server.authority() + "/form");
    http->setRequestMethod(str("POST"));
    // The method is checked before anything is sent, so the server sees no connection for this
    // call.
    EXPECT_EQ(http->getResponseCode(), -1);
    EXPECT_EQ(http->openInputStream(), nullptr);
    EXPECT_TRUE(tookIOException());
    // Lower case is accepted, and setting the method allows a new attempt after the refused one.
    http->setRequestMethod(str("get"));
    EXPECT_EQ(http->getResponseCode(), 200);
    ASSERT_TRUE(server.waitHandled(1));
    EXPECT_EQ(server.accepted(), 1);
}

TEST_F(ConnectionTest, AnHttpsConnectionSendsNothingAndSaysSoOnce) {
    LoopbackHttpServer server({"HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\nx"});
    // Capturing starts before the connection is opened, so the single line is counted whether
    // opening or one of the later calls prints it.
    testing::internal::CaptureStdout();
    javax_microedition_io_HttpConnection* http =
        openHttp("https://" + server.authority() + "/account?key=secret");
    ASSERT_NE(http, nullptr);
    // The protocol getter answers "http" for an https URL too, so it cannot be used to tell the
    // two apart.
    EXPECT_EQ(text(http->getProtocol()), "http");
    EXPECT_EQ(http->getPort(), server.port());
    EXPECT_EQ(http->getResponseCode(), -1);
    EXPECT_EQ(http->openInputStream(), nullptr);
    EXPECT_TRUE(tookIOException());
    EXPECT_EQ(http->getHeaderField(str("content-length")), nullptr);
    EXPECT_TRUE(tookIOException());
    EXPECT_EQ(http->getResponseMessage(), nullptr);
    EXPECT_TRUE(tookIOException());
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(test::countLines(printed), 1) << printed;
    // The server accepts on its own thread; the pause gives a stray connection time to be counted
    // before zero is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(server.accepted(), 0);
}

// Atomic so that the painter may count on another thread while the test waits for the answer.
std::atomic<int> g_busyFrames{0};

TEST_F(ConnectionTest, TheBusyIndicatorRunsWhileTheRequestIsUnderWay) {
    LoopbackServer server([](int fd) {
        test::readUntil(fd);
        // Long enough for the indicator's first frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        test::sendText(fd, "HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\nx");
    });
    g_busyFrames = 0;
    setBusyIndicatorPainter([](const BusyIndicatorFrame&) { ++g_busyFrames; });
    javax_microedition_io_HttpConnection* http = openHttp("http://" + server.authority() + "/");
    EXPECT_EQ(http->getResponseCode(), 200);
    // The count is taken as soon as the call returns. Waiting one frame period and 50 ms more
    // without a change shows that the indicator had stopped by then.
    const int frames = g_busyFrames.load();
    EXPECT_GE(frames, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(kBusyIndicatorFrameMs + 50));
    EXPECT_EQ(g_busyFrames.load(), frames);
}

TEST_F(ConnectionTest, SocketStreamsWriteTheRightBytesAndReadWhatArrives) {
    LoopbackServer server(echo);
    Object* connection = Connector::open(str("socket://" + server.authority()));
    ASSERT_NE(connection, nullptr);
    javax_microedition_io_SocketConnection* socket = asSocketConnection(connection);
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(socket->getPort(), server.port());
    // Even on an open socket the address is null and the local port 0; only the remote port
    // carries information.
    EXPECT_EQ(socket->getAddress(), nullptr);
    EXPECT_EQ(socket->getLocalPort(), 0);
    java_io_OutputStream* out = asOutputConnection(connection)->openOutputStream();
    java_io_InputStream* in = socket->openInputStream();
    ASSERT_NE(out, nullptr);
    ASSERT_NE(in, nullptr);
    // Socket streams report the class ids of the byte array streams, so an id does not show that a
    // socket is behind a stream.
    EXPECT_EQ(in->classId(), classTable().idOf(Cls::java_io_ByteArrayInputStream));
    EXPECT_EQ(out->classId(), classTable().idOf(Cls::java_io_ByteArrayOutputStream));

    ByteArray* digits = test::byteArray(test::bytesOf(std::string("0123456789")));
    out->write(digits, 3, 4);
    // Offset 8 plus 5 ends at 13 in an array of ten. The two bytes that would fit must not be sent
    // either, which the exact echo "3456!" confirms.
    out->write(digits, 8, 5);
    EXPECT_TRUE(pending(Cls::java_lang_IndexOutOfBoundsException));
    clearPendingException();
    out->write(digits, -1, 2);
    EXPECT_TRUE(pending(Cls::java_lang_IndexOutOfBoundsException));
    clearPendingException();
    out->write('!');
    std::string echoed;
    // Reading byte by byte waits for each one, so the result does not depend on how the echo is
    // split on its way back.
    for (int i = 0; i < 5; ++i)
        echoed += static_cast<char>(in->read());
    EXPECT_EQ(echoed, "3456!");

    // The data streams: typed values out, and back through array reads that wait for the data.
    java_io_DataOutputStream* dataOut = asOutputConnection(connection)->openDataOutputStream();
    java_io_DataInputStream* dataIn = socket->openDataInputStream();
    dataOut->writeInt(0x01020304);
    // The accented letter takes two bytes, so the text travels as a length of 6 followed by six
    // bytes, and the reader has to rely on that length rather than on the five characters.
    dataOut->writeUTF(test::javaString(u"h\u00e9llo"));
    EXPECT_EQ(dataIn->readInt(), 0x01020304);
    EXPECT_EQ(test::units(java_io_DataInputStream::readUTF(dataIn)), u"h\u00e9llo");
    EXPECT_TRUE(test::nothingPending());

    // A closed stream throws; the connection's other streams go on.
    in->close();
    // A closed stream returns -1 just as a finished one does; the pending IOException is the
    // difference.
    EXPECT_EQ(in->read(), -1);
    EXPECT_TRUE(tookIOException());
    out->close();
    out->write(1);
    EXPECT_TRUE(tookIOException());
    dataOut->write('k');
    EXPECT_EQ(dataIn->read(), 'k');

    // Closing the connection closes the socket under every stream.
    asConnection(connection)->close();
    EXPECT_EQ(dataIn->read(), -1);
    EXPECT_TRUE(tookIOException());
    dataOut->write('z');
    EXPECT_TRUE(tookIOException());
}

TEST_F(ConnectionTest, ASocketStreamSeesThePeerCloseAsTheEnd) {
    LoopbackServer server([](int fd) { test::sendText(fd, "xy"); });
    Object* connection = Connector::open(str("socket://" + server.authority()));
    java_io_InputStream* in = asInputConnection(connection)->openInputStream();
    // Bytes sent before the peer closed are still delivered. After them both read forms return -1
    // with nothing pending, unlike a stream closed on this side.
    EXPECT_EQ(in->read(), 'x');
    EXPECT_EQ(in->read(), 'y');
    EXPECT_EQ(in->read(), -1);
    ByteArray* bytes = newByteArray(4);
    EXPECT_EQ(in->read(bytes, 0, 4), -1);
    EXPECT_TRUE(test::nothingPending());
}

// Opens a socket connection and returns its streams; the connection itself is left unreferenced.
[[gnu::noinline]] void openStreamsOnly(const std::string& url, java_io_InputStream** in,
                                       java_io_OutputStream** out, test::HiddenAddress* connection) {
    // The raw pointer stays in this function's frame, which noinline keeps separate from the
    // caller's, so it does not hold the connection there. The caller gets the address as a
    // HiddenAddress, for looking it up afterwards.
    Object* opened = Connector::open(str(url));
    *connection = test::HiddenAddress(opened);
    *in = asInputConnection(opened)->openInputStream();
    *out = asOutputConnection(opened)->openOutputStream();
}

TEST_F(ConnectionTest, SocketStreamsOutliveTheirCollectedConnection) {
    LoopbackServer server(echo);
    java_io_InputStream* in = nullptr;
    java_io_OutputStream* out = nullptr;
    test::HiddenAddress connection;
    openStreamsOnly("socket://" + server.authority(), &in, &out, &connection);
    collect();
    // The connection is gone and its record count is zero, yet the echo below still works. Freeing
    // a connection must therefore leave the socket to its streams, whereas an explicit close()
    // shuts it for them all.
    EXPECT_FALSE(registered(connection));
    EXPECT_EQ(SocketConnection::classRecord().liveCount(), 0);
    out->write('a');
    EXPECT_EQ(in->read(), 'a');
    EXPECT_TRUE(test::nothingPending());
}

TEST_F(ConnectionTest, StreamConveniencesOpenTheRightSideOrGiveNull) {
    LoopbackServer server(echo);
    const std::string socketUrl = "socket://" + server.authority();
    java_io_DataOutputStream* out = Connector::openDataOutputStream(str(socketUrl));
    ASSERT_NE(out, nullptr);
    java_io_OutputStream* plainOut = Connector::openOutputStream(str("socket://" + server.authority()));
    ASSERT_NE(plainOut, nullptr);
    out->writeShort(0x4142);
    out->flush();
    // A second connection to the echo server has its own socket: what one sends, only it reads.
    java_io_DataInputStream* in = Connector::openDataInputStream(str(socketUrl));
    ASSERT_NE(in, nullptr);

    // An unsupported scheme gives null with nothing pending, while the 404 further down gives null
    // with an IOException; a caller that sees null has to check which it is.
    EXPECT_EQ(Connector::openDataInputStream(str("ftp://h/")), nullptr);
    EXPECT_EQ(Connector::openInputStream(str("file:///x")), nullptr);
    EXPECT_TRUE(test::nothingPending());

    LoopbackHttpServer http({"HTTP/1.0 404 Not Found\r\n\r\n"});
    EXPECT_EQ(Connector::openDataInputStream(str("http://" + http.authority() + "/")), nullptr);
    EXPECT_TRUE(tookIOException());
    // The output side does not depend on the answer, so a stream is returned even from a server
    // that replies 404.
    EXPECT_NE(Connector::openDataOutputStream(str("http://" + http.authority() + "/")), nullptr);
    EXPECT_EQ(Connector::open(nullptr), nullptr);
}

// Class ids come from the variant's class table, so the lookup is checked under each variant.
class ConnectorVariantsTest : public test::BothVariantsFixture {};

// The ids each kind answers, and which table: 'm' main, 'o' output.
std::set<std::pair<int32_t, char>> answeredIds(Object* connection, void* mainTable, void* outputTable) {
    std::set<std::pair<int32_t, char>> answered;
    // Runs from one below the first id to one past the last. A class that a variant lacks has a
    // negative id, so -1 must find no table.
    for (int32_t id = -1; id <= classTable().count(); ++id) {
        void* table = connection->getInterface(id);
        // A pointer that is neither table is recorded as '?', which makes the comparison fail
        // instead of being dropped.
        if (table) answered.insert({id, table == mainTable ? 'm' : table == outputTable ? 'o' : '?'});
    }
    return answered;
}

TEST_P(ConnectorVariantsTest, ConnectionsAnswerExactlyTheirInterfaceIds) {
    LoopbackServer server([](int fd) { test::readUntil(fd, "never", 16); });
    auto idOf = [](Cls cls) { return classTable().idOf(cls); };
    // Opening an HTTP connection contacts nobody, so these URLs need no server; the socket
    // connects at once and therefore has a listener.
    Object* http = Connector::open(str("http://127.0.0.1:1/"), Connector::READ, 1);
    Object* secure = Connector::open(str("https://127.0.0.1:1/"));
    Object* socket = Connector::open(str("socket://" + server.authority()));
    ASSERT_NE(http, nullptr);
    ASSERT_NE(secure, nullptr);
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(Connector::open(str("ftp://h/")), nullptr);
    // Schemes are matched in lower case only, so these two are refused like the unknown one.
    EXPECT_EQ(Connector::open(str("HTTP://h/")), nullptr);
    EXPECT_EQ(Connector::open(str("Socket://h:1")), nullptr);

    // The object holds several interface parts at different addresses. The casts give the two that
    // lookups should return: input and content ids share the main one, and the output id has its
    // own.
    auto* httpObject = static_cast<HttpConnection*>(http);
    EXPECT_EQ(answeredIds(http, static_cast<javax_microedition_io_HttpConnection*>(httpObject),
                          static_cast<javax_microedition_io_OutputConnection*>(httpObject)),
              (std::set<std::pair<int32_t, char>>{{idOf(Cls::javax_microedition_io_Connection), 'm'},
                                                  {idOf(Cls::javax_microedition_io_ContentConnection), 'm'},
                                                  {idOf(Cls::javax_microedition_io_HttpConnection), 'm'},
                                                  {idOf(Cls::javax_microedition_io_InputConnection), 'm'},
                                                  {idOf(Cls::javax_microedition_io_OutputConnection), 'o'}}));
    EXPECT_NE(asHttpConnection(secure), nullptr);

    auto* socketObject = static_cast<SocketConnection*>(socket);
    std::set<std::pair<int32_t, char>> socketIds = {{idOf(Cls::javax_microedition_io_Connection), 'm'},
                                                    {idOf(Cls::javax_microedition_io_InputConnection), 'm'},
                                                    {idOf(Cls::javax_microedition_io_StreamConnection), 'm'},
                                                    {idOf(Cls::javax_microedition_io_OutputConnection), 'o'}};
    // kelvra_qvga has no SocketConnection class: the id it lacks is never matched.
    if (idOf(Cls::javax_microedition_io_SocketConnection) >= 0)
        socketIds.insert({idOf(Cls::javax_microedition_io_SocketConnection), 'm'});
    EXPECT_EQ(answeredIds(socket, static_cast<javax_microedition_io_SocketConnection*>(socketObject),
                          static_cast<javax_microedition_io_OutputConnection*>(socketObject)),
              socketIds);

    // Their reference fields are in records of their own; class 0 keeps none.
    EXPECT_EQ(classTable().classById(0)->refOffsets, nullptr);
    // These counts follow the reference fields registered by each class, so adding or removing one
    // means changing the number here.
    EXPECT_EQ(HttpConnection::classRecord().record().refCount, 7);
    EXPECT_EQ(SocketConnection::classRecord().record().refCount, 6);
    // The type test goes by the answered interfaces, since the class id is 0: HTTP passes as its
    // own interface but not as a stream connection, an id that the socket does answer.
    EXPECT_TRUE(instanceOf(http, Cls::javax_microedition_io_HttpConnection));
    EXPECT_FALSE(instanceOf(http, Cls::javax_microedition_io_StreamConnection));

    // ConnectionTest's TearDown does not run for this fixture, so the connections are destroyed by
    // hand.
    for (Object* connection : {http, secure, socket})
        connection->destroy();
}

// A parameterised test runs only once it is instantiated, which this line does for the suite.
KELVRA_BOTH_VARIANTS(ConnectorVariantsTest);

} // namespace
} // namespace kelvra
