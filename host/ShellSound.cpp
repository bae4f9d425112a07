#include "host/ShellSound.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "host/SoundDecode.h"

namespace kelvra::host {

namespace {

// One play in progress: what a stop looks for, and what the device's done report wakes.
struct PlayTicket {
    std::string path;
    std::mutex lock;
    std::condition_variable wake;
    bool done = false;
    bool stopped = false;
};

void playDone(WaveOutHandle, uint32_t message, void* instance, WaveHeader*) {
    if (message != kWaveMessageDone) return;
    auto* ticket = static_cast<PlayTicket*>(instance);
    std::lock_guard guard(ticket->lock);
    ticket->done = true;
    ticket->wake.notify_all();
}

// How often a waiting play looks at its caller's cancel flag, which nothing signals.
constexpr auto kCancelPoll = std::chrono::milliseconds(5);

// Plays the PCM on a handle of its own until it is done, stopped or cancelled. The reset before the
// close means no done report can reach the ticket once this returns.
void playPcm(const DecodedSound& sound, PlayTicket& ticket, const std::atomic<bool>& cancel) {
    if (waveOutGetNumDevs() == 0) return;
    WaveOutHandle device = nullptr;
    if (waveOutOpen(&device, 0, &sound.format, playDone, &ticket, kWaveCallbackFunction) != kWaveOk) return;
    WaveHeader header;
    // The device only reads the buffer.
    header.data = const_cast<uint8_t*>(sound.pcm.data());
    header.bufferLength = static_cast<uint32_t>(sound.pcm.size());
    if (waveOutPrepareHeader(device, &header, sizeof header) == kWaveOk) {
        if (waveOutWrite(device, &header, sizeof header) == kWaveOk) {
            std::unique_lock guard(ticket.lock);
            while (!ticket.done && !ticket.stopped && !cancel.load())
                ticket.wake.wait_for(guard, kCancelPoll);
        }
        waveOutReset(device);
        waveOutUnprepareHeader(device, &header, sizeof header);
    }
    waveOutClose(device);
}

class HostShellSound final : public ShellSound {
  public:
    int32_t open(const std::string& devicePath, uint32_t* handle) override {
        std::shared_ptr<const DecodedSound> sound = decoded(devicePath);
        if (!sound) return 1;
        std::lock_guard guard(m_lock);
        const uint32_t opened = m_nextHandle++;
        m_handles[opened] = devicePath;
        if (handle) *handle = opened;
        return 0;
    }

    void play(const std::string& devicePath, const std::atomic<bool>& cancel) override {
        if (cancel.load()) return;
        std::shared_ptr<const DecodedSound> sound = decoded(devicePath);
        if (!sound) return;
        auto ticket = std::make_shared<PlayTicket>();
        ticket->path = devicePath;
        {
            std::lock_guard guard(m_lock);
            m_plays.push_back(ticket);
        }
        playPcm(*sound, *ticket, cancel);
        std::lock_guard guard(m_lock);
        std::erase(m_plays, ticket);
    }

    void stop(uint32_t handle) override {
        std::lock_guard guard(m_lock);
        auto named = m_handles.find(handle);
        if (named == m_handles.end()) return;
        for (const std::shared_ptr<PlayTicket>& ticket : m_plays)
            if (ticket->path == named->second) stopPlay(*ticket);
    }

    void stopAll() override {
        std::lock_guard guard(m_lock);
        for (const std::shared_ptr<PlayTicket>& ticket : m_plays)
            stopPlay(*ticket);
    }

  private:
    // The few files decoded last stay decoded: a looping player plays one file many times, while every
    // player has a file name of its own, so older ones are rarely asked for again.
    static constexpr size_t kKeptSounds = 4;

    static void stopPlay(PlayTicket& ticket) {
        std::lock_guard guard(ticket.lock);
        ticket.stopped = true;
        ticket.wake.notify_all();
    }

    std::shared_ptr<const DecodedSound> decoded(const std::string& devicePath) {
        {
            std::lock_guard guard(m_lock);
            for (const auto& [path, sound] : m_kept)
                if (path == devicePath) return sound;
        }
        std::optional<DecodedSound> sound = decodeSoundFile(devicePath, kShellSoundMaxPcmBytes);
        if (!sound) return nullptr;
        auto shared = std::make_shared<const DecodedSound>(std::move(*sound));
        std::lock_guard guard(m_lock);
        m_kept.emplace_back(devicePath, shared);
        if (m_kept.size() > kKeptSounds) m_kept.pop_front();
        return shared;
    }

    std::mutex m_lock;
    std::map<uint32_t, std::string> m_handles;
    uint32_t m_nextHandle = 1;
    std::vector<std::shared_ptr<PlayTicket>> m_plays;
    std::deque<std::pair<std::string, std::shared_ptr<const DecodedSound>>> m_kept;
};

} // namespace

ShellSound& hostShellSound() {
    // Never destroyed: a play worker may still be inside it when the process exits.
    static HostShellSound* shell = new HostShellSound;
    return *shell;
}

} // namespace kelvra::host
