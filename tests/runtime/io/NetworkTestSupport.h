#pragma once
// What the network tests share: settings with short time-outs for one test, and the lines a piece of
// code prints.
#include <gtest/gtest.h>

#include <string>

#include "runtime/io/NetworkSettings.h"

namespace kelvra::test {

// Short waits, so a fault shows as a failure rather than a hang; restored afterwards.
class ScopedNetworkSettings {
  public:
    ScopedNetworkSettings() : m_saved(networkSettings()) {
        NetworkSettings& settings = networkSettings();
        settings.connectTimeoutMs = 2000;
        settings.httpTimeoutMs = 3000;
        settings.httpTrailingWaitMs = 100;
        settings.socketTimeoutMs = 3000;
    }
    ~ScopedNetworkSettings() { networkSettings() = m_saved; }
    ScopedNetworkSettings(const ScopedNetworkSettings&) = delete;
    ScopedNetworkSettings& operator=(const ScopedNetworkSettings&) = delete;

  private:
    NetworkSettings m_saved;
};

inline int countLines(const std::string& text) {
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

} // namespace kelvra::test
