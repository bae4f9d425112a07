#pragma once
// SoundPlayerWAVE: a Player for a RIFF/WAVE file held in memory. It keeps its own copy of the file; at
// realize the PCM is copied out once into one buffer that a single wave header plays (with its loops)
// on its own handle of the wave-out device. The volume, rate and tempo controls are the player object
// itself. The object carries the Player class id, so instanceof Player holds, and closes itself when it
// is collected.
//
// In kelvra_qvga (the variant's wavePcmCopyPerPrefetch) realize keeps the PCM and builds no header,
// each prefetch plays a fresh copy of it with the loop count set since, deallocate frees that copy and
// close the PCM.
//
// The sound format is reached through three table entries after Object's six (readSoundFileHeader,
// readSoundFileFormat, readSoundFilePcmData), which SoundPlayerOGG replaces.
//
// Threads: every operation runs on its caller's thread; the device's done callback runs on the device's
// thread and only moves the state from STARTED to PREFETCHED. The device runs no callback after a
// reset or close has returned, so a closed player can be collected at once.
#include <atomic>
#include <cstdint>

#include "host/WaveOut.h"
#include "runtime/media/Player.h"

namespace kelvra {

class SoundPlayerWAVE : public Object,
                        public javax_microedition_media_Player,
                        public javax_microedition_media_control_VolumeControl,
                        public javax_microedition_media_control_TempoControl {
  public:
    // The canonical header that precedes the PCM.
    static constexpr uint32_t kHeaderSize = 44;
    static constexpr int32_t kMinRate = 50000;
    static constexpr int32_t kMaxRate = 200000;

    // Copies `length` bytes of `data` (null or 0 gives a player without data, which never realizes).
    // State UNREALIZED, level 100, loop count 0.
    SoundPlayerWAVE(const uint8_t* data, uint32_t length);
    // A new player from the object pool; null when the pool (or the heap for the copy) cannot supply it.
    static SoundPlayerWAVE* create(const uint8_t* data, uint32_t length);

    // ---- Object ----
    // Closes the player.
    void destroy() override;
    // The player's own sub-objects for Controllable, Player, RateControl, TempoControl and
    // VolumeControl; null for any other id.
    void* getInterface(int32_t interfaceClassId) override;

    // ---- The sound format ----
    // 1 when the first kHeaderSize bytes of the data are available, else 0.
    virtual int32_t readSoundFileHeader();
    // 1 when the wave format and the duration are known, else 0.
    virtual int32_t readSoundFileFormat();
    // The PCM in a new malloc'd buffer, which the caller owns: its length, or -1.
    virtual int32_t readSoundFilePcmData(uint8_t** buffer);

    // ---- Player ----
    // "VolumeControl", "RateControl" or "TempoControl" (ASCII case ignored): this player; else null.
    Object* getControl(String* name) override;
    ObjectArray* getControls() override;
    void realize() override;
    void prefetch() override;
    void start() override;
    void stop() override;
    void deallocate() override;
    void close() override;
    // now > 0 only prints a warning; now <= 0 resumes a paused device (it does not rewind).
    int64_t setMediaTime(int64_t now) override;
    // Microseconds played, or -1 without a device. CLOSED: IllegalStateException (pending) and -1.
    int64_t getMediaTime() override;
    int32_t getState() override;
    // Microseconds. CLOSED: IllegalStateException (pending) and -1.
    int64_t getDuration() override;
    // A new String "audio/x-wav" for both player kinds. CLOSED or UNREALIZED: IllegalStateException
    // (pending) and null.
    String* getContentType() override;
    // Negative: loop until stopped; 0: once. Read by realize only.
    void setLoopCount(int32_t count) override;

    // ---- VolumeControl ----
    int32_t getLevel() override;
    int32_t isMuted() override;
    // Clamps to 0..100 and answers the previous level.
    int32_t setLevel(int32_t level) override;
    void setMute(int32_t mute) override;

    // ---- RateControl and TempoControl (milli-percent) ----
    int32_t getMinRate() override;
    int32_t getMaxRate() override;
    int32_t getRate() override;
    // Answers the previous rate, or -1.
    int32_t setRate(int32_t rate) override;
    int32_t setTempo(int32_t tempo) override;
    int32_t getTempo() override;

    // The device's done callback: moves a STARTED player back to PREFETCHED.
    static void waveOutDoneCallback(host::WaveOutHandle device, uint32_t message, void* instance,
                                    host::WaveHeader* header);

    // ---- Read by tests and the players' own code ----
    const host::WaveFormat& waveFormat() const { return m_format; }
    const host::WaveHeader& waveHeader() const { return m_header; }
    host::WaveOutHandle device() const { return m_device; }
    uint32_t pcmLength() const { return m_pcmLength; }
    int32_t loopCount() const { return m_loopCount; }
    bool holdsData() const { return m_data != nullptr; }
    // kelvra_qvga's buffer handling: the PCM kept from realize to close.
    bool copiesPerPrefetch() const { return m_copyPerPrefetch; }
    const uint8_t* keptPcm() const { return m_keptPcm; }

  protected:
    // The closing steps both player kinds share.
    void closeDevice();
    void releaseData();

  private:
    bool keepPcm();
    void openDevice();
    void prefetchCopy();
    void freeHeaderData();

  protected:
    uint8_t* m_data = nullptr; // the copy of the file, until the PCM exists or the player closes
    host::WaveFormat m_format;
    host::WaveOutHandle m_device = nullptr;
    host::WaveHeader m_header; // its data is the PCM buffer, owned
    uint32_t m_dataLength = 0;
    uint32_t m_pcmLength = 0;
    std::atomic<int32_t> m_state{UNREALIZED};
    int32_t m_loopCount = 0;
    int32_t m_level = 100;
    uint32_t m_savedVolume = 0; // the device volume read at prefetch, restored at close
    uint8_t m_volumeSupported = 0;
    uint8_t m_muted = 0;
    uint8_t m_savedVolumeRead = 0;
    int64_t m_duration = 0;
    uint8_t m_fileHeader[kHeaderSize] = {};
    // kelvra_qvga: realize keeps the PCM here, and each prefetch plays a fresh copy of it.
    bool m_copyPerPrefetch = false;
    uint8_t* m_keptPcm = nullptr;
    uint32_t m_keptLength = 0;
};

} // namespace kelvra
