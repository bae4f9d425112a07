#pragma once
// SoundFilePlayer: kelvra_qvga's Player for MIDI and MPEG data, which the shell plays from a file. At
// construction the data goes into a new temporary file "\temp\sound<n>.<ext>" (in the process's private
// folder, created exclusively with mode 0600; n only grows, so no two players ever share a file). The
// shell's sound calls (host/ShellSound.h) open that file at prefetch and play it on worker threads.
//
// The player and its workers share a refcounted control block (state, the current worker's cancel
// flag, the file's path, the sound handle); a worker holds the block, never the player, so the
// collector may close and free a player whose worker still plays. A worker checks its cancel flag
// before each play and hands it to the play, so stop and close end a running loop at once. close, also
// when the collector destroys the player, runs once: it cancels the worker, deletes the file and
// lowers liveSoundFilePlayers, whatever the worker does afterwards.
//
// Threads: the operations run on the game's thread (or the collector's, for destroy); only the control
// block is shared with the workers, under its own lock.
#include <atomic>
#include <cstdint>

#include "runtime/media/Player.h"

namespace kelvra {

namespace host {
class ShellSound;
}

struct SoundFileControl;

class SoundFilePlayer : public Object,
                        public javax_microedition_media_Player,
                        public javax_microedition_media_control_VolumeControl {
  public:
    // A negative loop count plays this many times.
    static constexpr int32_t kEndlessPlays = 100000;
    // The code prefetch answers when the player has no file.
    static constexpr int32_t kNoFile = -1;

    // contentType is a constant text ("audio/midi" or "audio/mpeg"); the extension follows its subtype.
    SoundFilePlayer(const uint8_t* data, int32_t length, const char* contentType);
    // A new player from the object pool; null when the pool cannot supply it.
    static SoundFilePlayer* create(const uint8_t* data, int32_t length, const char* contentType);

    // ---- Object ----
    // Closes the player.
    void destroy() override;
    // Controllable and Player: the Player sub-object; VolumeControl: the VolumeControl one; else null.
    void* getInterface(int32_t interfaceClassId) override;

    // ---- Player ----
    // "VolumeControl" (ASCII case ignored): this player; else null.
    Object* getControl(String* name) override;
    ObjectArray* getControls() override;
    void realize() override;
    void prefetch() override;
    void start() override;
    void stop() override;
    void deallocate() override;
    void close() override;
    int64_t setMediaTime(int64_t now) override;
    int64_t getMediaTime() override;
    int32_t getState() override;
    int64_t getDuration() override;
    String* getContentType() override;
    void setLoopCount(int32_t count) override;

    // ---- VolumeControl: the process's own gain, both channels ----
    int32_t getLevel() override;
    int32_t isMuted() override;
    int32_t setLevel(int32_t level) override;
    void setMute(int32_t mute) override;

    // prefetch's outcome: 0, the shell's non-zero code, or kNoFile.
    int32_t prefetchCode();
    // The device path of the temporary file ("" once closed, or when it could not be created).
    const char* devicePath() const;
    const char* extension() const { return m_extension; }

  private:
    // Starts a worker for `plays` plays unless one runs; under the block's lock.
    void startWorkerLocked(int32_t plays);
    int32_t stateOrClosed() const;

    SoundFileControl* m_control = nullptr; // one reference, dropped by close
    const char* m_contentType;
    const char* m_extension;
    uint8_t m_muted = 0;
};

// Players built and not yet closed.
int32_t liveSoundFilePlayers();
// Play workers that have not yet ended (tests wait for 0 before they end).
int32_t runningSoundFileWorkers();

// The shell sound calls new players use; null restores the host's.
void setSoundFileShell(host::ShellSound* shell);

} // namespace kelvra
