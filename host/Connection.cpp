/*
 * Hands out numbered connections without touching a network. One table under its own lock holds
 * the numbers given out and not yet released, and a count of attempts that must still fail;
 * establishDataConnection uses up that count before it succeeds again.
 */
#include "host/Connection.h"

#include <cerrno>
#include <mutex>
#include <set>

namespace kelvra::host {
namespace {

struct ConnectionTable {
    std::mutex lock;
    std::set<DataConnection> held;
    DataConnection next = 1;
    int32_t failuresLeft = 0;
};

ConnectionTable& table() {
    static ConnectionTable instance;
    return instance;
}

} // namespace

ConnectionAttempt establishDataConnection(DestinationNetwork, uint32_t) {
    ConnectionTable& connections = table();
    std::lock_guard guard(connections.lock);
    ConnectionAttempt attempt;
    if (connections.failuresLeft > 0) {
        --connections.failuresLeft;
        attempt.status = kConnectionStatusNoPath;
        attempt.error = ENETUNREACH;
        return attempt;
    }
    DataConnection connection = connections.next++;
    // 0 means no connection, so after 4294967295 the numbering goes on at 1.
    if (connections.next == 0) connections.next = 1;
    connections.held.insert(connection);
    attempt.connection = connection;
    attempt.status = kConnectionStatusConnected;
    return attempt;
}

DestinationNetwork networkForUrl(const char*) {
    return DestinationNetwork::Internet;
}

void releaseDataConnection(DataConnection connection, uint32_t) {
    if (connection == 0) return;
    ConnectionTable& connections = table();
    std::lock_guard guard(connections.lock);
    // Erasing a number the set does not hold does nothing, so the count of held connections stays
    // as it was.
    connections.held.erase(connection);
}

int32_t heldDataConnections() {
    ConnectionTable& connections = table();
    std::lock_guard guard(connections.lock);
    return static_cast<int32_t>(connections.held.size());
}

void failDataConnectionAttemptsForTesting(int32_t attempts) {
    ConnectionTable& connections = table();
    std::lock_guard guard(connections.lock);
    connections.failuresLeft = attempts > 0 ? attempts : 0;
}

} // namespace kelvra::host
