#pragma once
// The connection manager: brings up a data connection before network use and releases it after.
// A desktop is always online, so a request succeeds at once; tests can make the next attempts fail
// to exercise the callers' retry and failure paths.
#include <cstdint>

namespace kelvra::host {

// A held data connection; 0 stands for none.
using DataConnection = uint32_t;

// The destination networks a request can name.
enum class DestinationNetwork : uint32_t {
    Internet = 1,
    Work = 2,
};

// Connection states reported with each attempt.
constexpr uint32_t kConnectionStatusUnknown = 0x00;
constexpr uint32_t kConnectionStatusConnected = 0x10;
constexpr uint32_t kConnectionStatusNoPath = 0x21;

struct ConnectionAttempt {
    DataConnection connection = 0; // 0 when the attempt failed
    uint32_t status = kConnectionStatusUnknown;
    int32_t error = 0; // the system error of a failed attempt
};

// Brings up a connection to the network, waiting at most timeoutMs.
ConnectionAttempt establishDataConnection(DestinationNetwork network, uint32_t timeoutMs);
// The network that serves a URL; every URL is reached through the internet here.
DestinationNetwork networkForUrl(const char* url);
// Releases a connection; the system may keep the link up for cacheSeconds for the next request.
// 0 is ignored.
void releaseDataConnection(DataConnection connection, uint32_t cacheSeconds);

// Connections established and not yet released.
int32_t heldDataConnections();
// For tests: the next `attempts` calls of establishDataConnection fail with no path to the
// destination. 0 restores success.
void failDataConnectionAttemptsForTesting(int32_t attempts);

} // namespace kelvra::host
