/*
 * Runs the socket wrapper over real loopback connections, first as a client and finally as a
 * listener. In the client tests a handler on the server side plays the peer through a raw
 * descriptor, and the strings it fills are checked once the traffic shows that it has got that
 * far. A client needs Create before Connect or BindTo, and after Close its calls answer failure
 * values.
 */
#include "runtime/io/WinSocketClient.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/LoopbackServer.h"
#include "tests/runtime/io/NetworkTestSupport.h"

namespace kelvra {
namespace {

using test::LoopbackServer;

class WinSocketClientTest : public ::testing::Test {
  protected:
    test::ScopedNetworkSettings settings_;
};

// A client connected to the server (headless message boxes are only logged).
void connectTo(WinSocketClient& client, const LoopbackServer& server) {
    ASSERT_EQ(client.Create(), 1);
    ASSERT_EQ(client.Connect("127.0.0.1", server.port()), 1);
}

TEST_F(WinSocketClientTest, SendsAndReceivesAndCountsLiveClients) {
    const int32_t before = WinSocketClient::liveClients();
    std::string received;
    // The handler stores what it read before it sends the reply. Once the client has the whole
    // "pong", received is therefore filled.
    LoopbackServer server([&](int fd) {
        received = test::readUntil(fd, "!");
        test::sendText(fd, "pong");
    });
    {
        // The inner scope destroys the client before the last check, so the live count has to
        // return to its starting value.
        WinSocketClient client;
        EXPECT_EQ(WinSocketClient::liveClients(), before + 1);
        connectTo(client, server);
        EXPECT_EQ(client.Send("ping", 4, 0), 4);
        EXPECT_EQ(client.SendString("!"), 1);
        char buffer[8] = {};
        // Peeking leaves the bytes in the queue: the loop below still collects all four.
        EXPECT_EQ(client.Recv(buffer, 2, WinSocketClient::kPeek), 2);
        int32_t total = 0;
        // TCP may deliver the reply in pieces, so the loop adds them up until four bytes are in or
        // a receive answers 0 or less.
        for (int32_t n; total < 4 && (n = client.Recv(buffer + total, 8 - total, 0)) > 0;)
            total += n;
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(total)), "pong");
        // The handler has returned and its end is closed, which a receive reports as 0, in
        // contrast to -1 for an error.
        EXPECT_EQ(client.Recv(buffer, 8, 0), 0);
        EXPECT_EQ(client.Send(nullptr, 3, 0), -1);
        EXPECT_EQ(client.Send("x", -1, 0), -1);
        EXPECT_EQ(client.Shutdown(2), 1);
        EXPECT_EQ(client.Close(), 1);
        EXPECT_EQ(client.Close(), 0);
        EXPECT_EQ(client.Send("x", 1, 0), -1);
        EXPECT_EQ(client.Recv(buffer, 1, 0), -1);
    }
    EXPECT_EQ(received, "ping!");
    EXPECT_EQ(WinSocketClient::liveClients(), before);
}

TEST_F(WinSocketClientTest, ReadLineStoresTheLineWithoutItsEndAndEchoes) {
    std::string echoed;
    // The second text is sent after four echoed bytes have come back, so the echo has to include
    // the CR LF that the stored line lacks.
    LoopbackServer server([&](int fd) {
        test::sendText(fd, "ab\r\n");
        echoed = test::readBytes(fd, 4);
        test::sendText(fd, "abcdef\n\nz");
    });
    WinSocketClient client;
    connectTo(client, server);
    char line[8];
    std::memset(line, '#', sizeof line);
    // The maximum leaves out the terminator: 7 characters and a zero fill the 8-byte array. The
    // last argument turns the echo on.
    EXPECT_EQ(client.ReadLine(line, 7, 1), 2);
    EXPECT_STREQ(line, "ab");

    // Cut at max; an empty line stores nothing and answers the last receive; the peer's close ends
    // the last line, then answers 0.
    const std::vector<std::pair<int32_t, std::string>> expected = {{3, "abc"}, {3, "def"}, {1, ""},
                                                                   {1, ""},    {1, "z"},   {0, ""}};
    // With a maximum of 3, "abcdef" comes out as "abc" and "def". The line feed behind it then
    // counts as an empty line, followed by the real empty one. The filler proves that the
    // terminator is written each time, even for a result of 0.
    for (const auto& [result, text] : expected) {
        std::memset(line, '#', sizeof line);
        EXPECT_EQ(client.ReadLine(line, 3, 0), result);
        EXPECT_STREQ(line, text.c_str());
    }
    ASSERT_TRUE(server.waitHandled(1));
    EXPECT_EQ(echoed, "ab\r\n");
}

TEST_F(WinSocketClientTest, FailedConnectsShowTheirBoxAndAnswerZero) {
    uint16_t port;
    {
        // Binding to port 0 lets the system choose a free port. The probe never listens and is
        // gone after the scope, so connecting to that port is refused.
        WinSocketClient probe;
        ASSERT_EQ(probe.Create(), 1);
        ASSERT_EQ(probe.BindTo("127.0.0.1", 0), 1);
        port = probe.localPort();
    }
    WinSocketClient client;
    ASSERT_EQ(client.Create(), 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(client.Connect("127.0.0.1", port), 0);
    EXPECT_EQ(client.Connect("", port), 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    char refused[64];
    // The box shows the same error code in hexadecimal and in decimal; a code of 111 reads "6F /
    // 111".
    std::snprintf(refused, sizeof refused, "Unable to connect: %X / %d", ECONNREFUSED, ECONNREFUSED);
    EXPECT_NE(printed.find(refused), std::string::npos) << printed;
    EXPECT_NE(printed.find("WinSocketClient::Connect-> Invalid address"), std::string::npos) << printed;

    // Without messages nothing is shown.
    client.setShowMessages(false);
    testing::internal::CaptureStdout();
    EXPECT_EQ(client.Connect("127.0.0.1", port), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(WinSocketClientTest, ServesThroughBindListenAndAccept) {
    WinSocketClient listener;
    ASSERT_EQ(listener.Create(), 1);
    ASSERT_EQ(listener.BindTo("127.0.0.1", 0), 1);
    ASSERT_EQ(listener.Listen(2), 1);
    const uint16_t port = listener.localPort();
    // A null target is refused at once. Waiting for a peer here would hang, as none has been
    // started yet.
    EXPECT_EQ(listener.Accept(nullptr), 0);

    // The listen queue lets this connect finish before Accept is called. The final receive keeps
    // the peer's end open until the accepted socket is closed.
    std::thread peer([port] {
        WinSocketClient client;
        if (client.Create() && client.Connect("127.0.0.1", port)) client.SendString("hello\n");
        char byte;
        client.Recv(&byte, 1, 0);
    });
    // The target of Accept needs no Create of its own: it takes over the accepted connection.
    WinSocketClient accepted;
    ASSERT_EQ(accepted.Accept(nullptr), 0);
    ASSERT_EQ(listener.Accept(&accepted), 1);
    char line[16];
    EXPECT_EQ(accepted.ReadLine(line, 15, 0), 5);
    EXPECT_STREQ(line, "hello");
    // Closing comes before the join, since it ends the receive in which the peer thread waits; the
    // other way round the test would hang.
    EXPECT_EQ(accepted.Close(), 1);
    peer.join();
}

} // namespace
} // namespace kelvra
