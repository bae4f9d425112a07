/*
 * Drives TcpSocket over loopback against real peers, then checks how data connections are counted.
 * In the tests that use a LoopbackServer, its handler plays the peer while the test body opens,
 * connects, sends and receives. The blocking socket calls take a timeout, so a stuck peer makes a
 * check fail instead of hanging the run. Error codes are errno values read from lastError() right
 * after the failing call.
 */
#include "host/Sockets.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>

#include "host/Connection.h"
#include "tests/host/LoopbackServer.h"

namespace kelvra::host {
namespace {

using test::LoopbackServer;

// A port on 127.0.0.1 where nothing listens: bound once, then released.
uint16_t closedPort() {
    TcpSocket probe;
    EXPECT_TRUE(probe.open());
    // Port 0 asks the system for a free port, so the number is known only after the bind.
    EXPECT_TRUE(probe.bind("127.0.0.1", 0));
    // The result is read before probe is destroyed at the end of the function, while the socket
    // still holds the port.
    return probe.localPort();
}

TEST(SocketsTest, ConnectsSendsAndReceivesAndSeesThePeerClose) {
    LoopbackServer server([](int fd) {
        std::string line = test::readUntil(fd, "\n");
        test::sendText(fd, "got " + line);
    });
    TcpSocket socket;
    ASSERT_TRUE(socket.open());
    ASSERT_EQ(socket.connect("127.0.0.1", server.port(), 2000), ConnectResult::Connected);
    EXPECT_EQ(socket.sendAll("hello\n", 6, 2000), 6);

    std::string answer;
    char chunk[64];
    // TCP may split the answer, so pieces are joined until receive returns 0 at the peer's close,
    // or -1 on an error.
    for (int64_t n; (n = socket.receive(chunk, sizeof chunk, 2000)) > 0;)
        answer.append(chunk, static_cast<size_t>(n));
    EXPECT_EQ(answer, "got hello\n");
    // The server closed after answering: receives keep reporting the end.
    EXPECT_EQ(socket.receive(chunk, sizeof chunk, 2000), 0);
    EXPECT_TRUE(socket.close());
    // Closing succeeds once; the second call finds no open socket and returns false.
    EXPECT_FALSE(socket.close());
}

TEST(SocketsTest, PeekLeavesTheBytesAndAQuietPeerTimesOut) {
    LoopbackServer server([](int fd) {
        test::sendText(fd, "ab");
        // Waiting here keeps the connection open but quiet. If the handler returned early, the
        // close would make the receive below report 0 instead of a timeout.
        test::readUntil(fd, "bye");
    });
    TcpSocket socket;
    ASSERT_TRUE(socket.open());
    ASSERT_EQ(socket.connect("127.0.0.1", server.port(), 2000), ConnectResult::Connected);
    char bytes[4] = {};
    // With true as the last argument the byte stays queued, so the next receive still gets both
    // letters.
    EXPECT_EQ(socket.receive(bytes, 1, 2000, true), 1);
    EXPECT_EQ(socket.receive(bytes, 2, 2000), 2);
    EXPECT_EQ(std::string(bytes, 2), "ab");
    EXPECT_EQ(socket.receive(bytes, 2, 50), -1);
    EXPECT_EQ(socket.lastError(), ETIMEDOUT);
    socket.sendAll("bye", 3, 2000);
}

TEST(SocketsTest, ABigSendArrivesWholeThroughPartialSends) {
    // More than the socket buffers hold, so the send goes out in several parts as the peer reads.
    const size_t size = 8u << 20;
    std::string payload(size, '\0');
    // i * 7 repeats every 256 bytes, and i >> 13 adds one more for each 8 KiB. Byte 0 is 0 but
    // byte 8192 is 1, so a lost or shifted block shows up.
    for (size_t i = 0; i < size; ++i)
        payload[i] = static_cast<char>(i * 7 + (i >> 13));
    // Declared before the server because the handler writes to it by reference and it must live
    // longer.
    std::string received;
    LoopbackServer server([&](int fd) { received = test::readBytes(fd, size); });
    TcpSocket socket;
    ASSERT_TRUE(socket.open());
    ASSERT_EQ(socket.connect("127.0.0.1", server.port(), 2000), ConnectResult::Connected);
    EXPECT_EQ(socket.sendAll(payload.data(), payload.size(), 5000), static_cast<int64_t>(size));
    // The handler fills received while the test goes on, so the comparison has to wait until it
    // has finished.
    ASSERT_TRUE(server.waitHandled(1));
    // A plain bool keeps a mismatch from printing both 8 MiB strings.
    EXPECT_TRUE(received == payload);
}

TEST(SocketsTest, RefusedUnresolvableAndUnopenedConnectsFail) {
    TcpSocket socket;
    EXPECT_EQ(socket.connect("127.0.0.1", 80, 100), ConnectResult::Failed);
    EXPECT_EQ(socket.lastError(), EBADF);

    ASSERT_TRUE(socket.open());
    EXPECT_EQ(socket.connect("127.0.0.1", closedPort(), 2000), ConnectResult::Failed);
    EXPECT_EQ(socket.lastError(), ECONNREFUSED);
    // Names that cannot resolve are told apart from refusals, without asking any name server.
    ASSERT_TRUE(socket.open());
    EXPECT_EQ(socket.connect("", 80, 100), ConnectResult::BadAddress);
    // A null host gives BadAddress rather than Failed, so callers can tell a bad name from a
    // failed connection.
    EXPECT_EQ(socket.connect(nullptr, 80, 100), ConnectResult::BadAddress);
}

TEST(SocketsTest, ServesOnLoopbackAndAcceptTimesOut) {
    TcpSocket listener;
    ASSERT_TRUE(listener.open());
    ASSERT_TRUE(listener.bind("127.0.0.1", 0));
    ASSERT_TRUE(listener.listen(4));
    const uint16_t port = listener.localPort();
    ASSERT_NE(port, 0);

    TcpSocket accepted;
    EXPECT_FALSE(listener.accept(accepted, 30));
    EXPECT_EQ(listener.lastError(), ETIMEDOUT);

    // The client needs its own thread because accept blocks this one.
    std::thread peer([port] {
        TcpSocket client;
        if (client.open() && client.connect("127.0.0.1", port, 2000) == ConnectResult::Connected)
            client.sendAll("x", 1, 2000);
        char byte;
        // Waiting for data that never comes keeps the client's socket open until the shutdown
        // below ends the receive, which must happen before join().
        client.receive(&byte, 1, 2000);
    });
    ASSERT_TRUE(listener.accept(accepted, 2000));
    char byte = 0;
    EXPECT_EQ(accepted.receive(&byte, 1, 2000), 1);
    EXPECT_EQ(byte, 'x');
    EXPECT_TRUE(accepted.shutdown(2));
    peer.join();
    EXPECT_FALSE(listener.bind("not an address", 0));
}

TEST(ConnectionManagerTest, ConnectsAtOnceAndReleases) {
    // The tests compare with this starting count, so connections held earlier do not matter.
    const int32_t before = heldDataConnections();
    ConnectionAttempt attempt = establishDataConnection(DestinationNetwork::Internet, 10000);
    EXPECT_NE(attempt.connection, 0u);
    EXPECT_EQ(attempt.status, kConnectionStatusConnected);
    EXPECT_EQ(heldDataConnections(), before + 1);
    releaseDataConnection(attempt.connection, 30);
    // Releasing 0, the value a failed attempt returns, must leave the count alone.
    releaseDataConnection(0, 30);
    EXPECT_EQ(heldDataConnections(), before);
    EXPECT_EQ(networkForUrl("http://anything/"), DestinationNetwork::Internet);

    // Arms one failure: the next attempt uses it up, and the one after that connects again.
    failDataConnectionAttemptsForTesting(1);
    attempt = establishDataConnection(DestinationNetwork::Internet, 10000);
    EXPECT_EQ(attempt.connection, 0u);
    EXPECT_EQ(attempt.status, kConnectionStatusNoPath);
    EXPECT_NE(attempt.error, 0);
    attempt = establishDataConnection(DestinationNetwork::Internet, 10000);
    EXPECT_NE(attempt.connection, 0u);
    releaseDataConnection(attempt.connection, 0);
    EXPECT_EQ(heldDataConnections(), before);
}

} // namespace
} // namespace kelvra::host
