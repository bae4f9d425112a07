#pragma once
// Settings of the network natives: time-outs and the limits that keep a server's answer from taking
// more memory than the program can spare. The defaults suit the programs; tests lower them.
#include <cstdint>

namespace kelvra {

struct NetworkSettings {
    // How long one TCP connect may take.
    uint32_t connectTimeoutMs = 10000;
    // How long an HTTP exchange waits for the server to take or send the next bytes.
    uint32_t httpTimeoutMs = 30000;
    // Once the announced body is in, how long the client waits for bytes beyond it before it takes
    // the body as complete (a server that keeps the connection open despite HTTP/1.0).
    uint32_t httpTrailingWaitMs = 500;
    // How long a socket connection's send or receive may wait; 0 waits as long as it takes, as a
    // socket read does on the device.
    uint32_t socketTimeoutMs = 0;
    // How long bringing up the data connection may take.
    uint32_t dataConnectionTimeoutMs = 10000;
    // The address whose network the connection manager's second attempt asks for.
    const char* fallbackNetworkUrl = "http://www.example.com/";
    // The largest response header block.
    uint32_t responseHeaderLimit = 64 * 1024;
    // The announced body length sizes the first content buffer only up to this.
    uint32_t responseFirstBufferLimit = 64 * 1024;
    // The largest response body; a longer one fails the exchange.
    uint32_t responseBodyLimit = 16 * 1024 * 1024;
};

// The process-wide settings, read at the start of each operation.
NetworkSettings& networkSettings();

} // namespace kelvra
