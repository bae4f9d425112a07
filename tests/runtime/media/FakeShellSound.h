#pragma once
// Shell sound calls for the player tests: every call is recorded, and each play blocks until the test
// releases it, the caller cancels it, or a stop reaches it. A play can also be told to ignore cancel and
// stops, as a shell that finishes its sound regardless would.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/ShellSound.h"

namespace kelvra::test {

class FakeShellSound : public host::ShellSound {
  public:
    int32_t open(const std::string& devicePath, uint32_t* handle) override {
        std::lock_guard guard(m_lock);
        m_opened.push_back(devicePath);
        *handle = ++m_lastHandle;
        return m_openResult;
    }

    void play(const std::string& devicePath, const std::atomic<bool>& cancel) override {
        std::unique_lock guard(m_lock);
        m_played.push_back(devicePath);
        ++m_playing;
        m_maxPlaying = std::max(m_maxPlaying, m_playing);
        const uint64_t stops = m_stopAlls;
        m_changed.notify_all();
        while (m_releases == 0 && (m_ignoreCancel || (!cancel.load() && m_stopAlls == stops)))
            m_changed.wait_for(guard, std::chrono::milliseconds(1));
        if (m_releases > 0) --m_releases;
        --m_playing;
        ++m_ended;
        m_changed.notify_all();
    }

    void stop(uint32_t handle) override {
        std::lock_guard guard(m_lock);
        m_stoppedHandles.push_back(handle);
    }

    void stopAll() override {
        std::lock_guard guard(m_lock);
        ++m_stopAlls;
        m_changed.notify_all();
    }

    // Lets `count` plays (running or future) end as if their sound had played out.
    void release(int count = 1) {
        std::lock_guard guard(m_lock);
        m_releases += count;
        m_changed.notify_all();
    }
    // Forgets every call and release (while no play runs).
    void reset() {
        std::lock_guard guard(m_lock);
        m_opened.clear();
        m_played.clear();
        m_stoppedHandles.clear();
        m_releases = 0;
        m_maxPlaying = 0;
        m_ended = 0;
    }
    void setOpenResult(int32_t result) {
        std::lock_guard guard(m_lock);
        m_openResult = result;
    }
    void setIgnoreCancel(bool ignore) {
        std::lock_guard guard(m_lock);
        m_ignoreCancel = ignore;
    }

    // Waits (up to five seconds) until the condition on this shell holds.
    bool waitUntil(const std::function<bool(const FakeShellSound&)>& condition) {
        std::unique_lock guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::seconds(5), [&] { return condition(*this); });
    }

    // A reading taken under the lock.
    template <class F> auto read(F reading) {
        std::lock_guard guard(m_lock);
        return reading(*this);
    }

    // Read under the lock (within waitUntil or read).
    size_t plays() const { return m_played.size(); }
    int playing() const { return m_playing; }
    int maxPlaying() const { return m_maxPlaying; }
    uint64_t ended() const { return m_ended; }
    size_t opens() const { return m_opened.size(); }
    uint64_t stopAlls() const { return m_stopAlls; }
    const std::vector<std::string>& played() const { return m_played; }

  private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_opened;
    std::vector<std::string> m_played;
    std::vector<uint32_t> m_stoppedHandles;
    uint32_t m_lastHandle = 0;
    int32_t m_openResult = 0;
    int m_releases = 0;
    int m_playing = 0;
    int m_maxPlaying = 0;
    uint64_t m_ended = 0;
    uint64_t m_stopAlls = 0;
    bool m_ignoreCancel = false;
};

} // namespace kelvra::test
