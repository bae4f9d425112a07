#pragma once
// One running instance at a time. The first start holds a lock file in the data folder (KELVRA_HOME, else
// the XDG data home, else ~/.local/share, then "quellmar/kelvra"), so runs with different KELVRA_HOME
// never see each other; beside the lock it listens on a Unix socket, where a later start asks it to come
// to the front before that later start ends.
#include <cstdint>
#include <memory>
#include <string>

namespace kelvra::host {

// The folder that holds the lock and the socket.
std::string instanceFolder();

class InstanceLock {
  public:
    // Null when another instance holds the lock. When the lock file cannot be made at all, the lock
    // comes back without holding anything (held() false, one diagnostic line), so a broken data folder
    // does not stop the program.
    static std::unique_ptr<InstanceLock> tryAcquire();
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    bool held() const { return m_lockFd >= 0; }
    // The number of "come to the front" requests that arrived since the last call; never waits.
    int32_t pollFrontRequests();

  private:
    InstanceLock(int lockFd, int listenFd, std::string socketPath);

    int m_lockFd;
    int m_listenFd;
    std::string m_socketPath;
};

// The later start's call: asks the running instance to come to the front. Tries for up to timeoutMs
// while the first instance is still opening its socket. True when the request was delivered.
bool askRunningInstanceToComeForward(uint32_t timeoutMs = 1000);

} // namespace kelvra::host
