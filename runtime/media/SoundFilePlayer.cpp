#include "runtime/media/SoundFilePlayer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "host/Files.h"
#include "host/Gain.h"
#include "host/ShellSound.h"
#include "host/Threads.h"
#include "runtime/lang/String.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {

using Player = javax_microedition_media_Player;

// What a player shares with its play workers. The player holds one reference until it closes, each
// worker one until it ends; the last one frees the block.
struct SoundFileControl {
    std::atomic<int32_t> references{1};
    host::ShellSound* shell = nullptr;
    std::string devicePath; // empty when the file could not be created
    std::mutex lock;
    // Under the lock:
    int32_t state = Player::UNREALIZED;
    uint32_t soundHandle = 0;
    // The running worker's cancel flag; null when no worker runs. A stopped worker keeps its own
    // (set) flag, so a worker that started after it is never mistaken for it.
    std::shared_ptr<std::atomic<bool>> workerCancel;

    void retain() { references.fetch_add(1); }
    void release() {
        if (references.fetch_sub(1) == 1) delete this;
    }
};

namespace {

std::atomic<int32_t> g_livePlayers{0};
std::atomic<int32_t> g_runningWorkers{0};
// The number in the next file's name; it only grows, so a closed player's number is never reused.
std::atomic<int32_t> g_fileNumber{0};
std::atomic<host::ShellSound*> g_shell{nullptr};

// How many numbers a player tries when a file of its name exists already.
constexpr int kNameAttempts = 8;

// The extension of the content type's subtype (the text after the first '/', or the whole type), ASCII case
// ignored.
const char* extensionOf(const char* contentType) {
    const char* slash = std::strchr(contentType, '/');
    const char* subtype = slash ? slash + 1 : contentType;
    struct Known {
        const char* subtype;
        const char* extension;
    };
    static constexpr Known kKnown[] = {{"x-wav", "wav"}, {"midi", "mid"}, {"x-ogg", "ogg"}, {"mpeg", "mp3"}};
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; };
    const std::string_view given(subtype);
    for (const Known& known : kKnown) {
        const std::string_view name(known.subtype);
        if (given.size() == name.size() && std::equal(given.begin(), given.end(), name.begin(),
                                                      [&](char a, char b) { return lower(a) == b; }))
            return known.extension;
    }
    return "NULL";
}

// Writes the data into a new file of its own and answers its device path; "" (after one diagnostic,
// with nothing written) when no file could be created.
std::string writeSoundFile(const uint8_t* data, int32_t length, const char* extension) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof name, "\\temp\\sound%d.%s", g_fileNumber.fetch_add(1) + 1, extension);
        std::FILE* file = host::openFile(name, host::FileMode::CreateNew);
        if (!file) {
            if (errno == EEXIST) continue;
            DebugPrintf("SoundFilePlayer: cannot create %s: %s\n", name, std::strerror(errno));
            return std::string();
        }
        const bool written = host::writeFile(file, data, static_cast<size_t>(length));
        const bool closed = std::fclose(file) == 0;
        if (written && closed) return name;
        DebugPrintf("SoundFilePlayer: cannot write %s\n", name);
        host::deleteFile(name);
        return std::string();
    }
    DebugPrintf("SoundFilePlayer: no free name for a sound file\n");
    return std::string();
}

struct WorkerStart {
    SoundFileControl* control;
    std::shared_ptr<std::atomic<bool>> cancel;
    int32_t plays;
};

// The play loop. It reaches the player only through the block: afterwards it moves the state back to
// PREFETCHED when it is still the player's worker and the player is open. It stops no other sound.
void soundFilePlayWorker(void* argument) {
    std::unique_ptr<WorkerStart> start(static_cast<WorkerStart*>(argument));
    SoundFileControl* control = start->control;
    for (int32_t i = 0; i < start->plays && !start->cancel->load(); ++i)
        control->shell->play(control->devicePath, *start->cancel);
    {
        std::lock_guard guard(control->lock);
        if (control->workerCancel == start->cancel) {
            control->workerCancel.reset();
            if (control->state != Player::CLOSED) control->state = Player::PREFETCHED;
        }
    }
    start.reset();
    control->release();
    g_runningWorkers.fetch_sub(1);
}

} // namespace

SoundFilePlayer::SoundFilePlayer(const uint8_t* data, int32_t length, const char* contentType)
    : Object(Cls::javax_microedition_media_Player), m_contentType(contentType),
      m_extension(extensionOf(contentType)) {
    g_livePlayers.fetch_add(1);
    m_control = new SoundFileControl;
    host::ShellSound* shell = g_shell.load();
    m_control->shell = shell ? shell : &host::hostShellSound();
    if (data && length > 0) m_control->devicePath = writeSoundFile(data, length, m_extension);
}

SoundFilePlayer* SoundFilePlayer::create(const uint8_t* data, int32_t length, const char* contentType) {
    return newObject<SoundFilePlayer>(data, length, contentType);
}

// ---- Object ----

void SoundFilePlayer::destroy() {
    close();
    Object::destroy();
}

void* SoundFilePlayer::getInterface(int32_t interfaceClassId) {
    const ClassTable& table = classTable();
    if (interfaceClassId == table.idOf(Cls::javax_microedition_media_Controllable) ||
        interfaceClassId == table.idOf(Cls::javax_microedition_media_Player))
        return static_cast<Player*>(this);
    if (interfaceClassId == table.idOf(Cls::javax_microedition_media_control_VolumeControl))
        return static_cast<javax_microedition_media_control_VolumeControl*>(this);
    return nullptr;
}

// ---- Player ----

Object* SoundFilePlayer::getControl(String* name) {
    if (!name) {
        reportNullPointer();
        return nullptr;
    }
    return name->equalsIgnoreCaseC("VolumeControl") ? this : nullptr;
}

ObjectArray* SoundFilePlayer::getControls() {
    return nullptr;
}

void SoundFilePlayer::realize() {
    if (!m_control) return;
    std::lock_guard guard(m_control->lock);
    if (m_control->state != CLOSED) m_control->state = REALIZED;
}

void SoundFilePlayer::prefetch() {
    prefetchCode();
}

int32_t SoundFilePlayer::prefetchCode() {
    if (!m_control) return kNoFile;
    if (stateOrClosed() == UNREALIZED) realize();
    if (m_control->devicePath.empty()) return kNoFile;
    uint32_t handle = 0;
    const int32_t code = m_control->shell->open(m_control->devicePath, &handle);
    std::lock_guard guard(m_control->lock);
    m_control->soundHandle = handle;
    if (code == 0 && m_control->state != CLOSED) m_control->state = PREFETCHED;
    return code;
}

void SoundFilePlayer::start() {
    if (m_muted || !m_control) return;
    if (stateOrClosed() == UNREALIZED) prefetchCode();
    std::lock_guard guard(m_control->lock);
    if (m_control->state != PREFETCHED) return;
    startWorkerLocked(1);
    m_control->state = STARTED;
}

void SoundFilePlayer::startWorkerLocked(int32_t plays) {
    if (m_control->workerCancel) return;
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    auto* start = new WorkerStart{m_control, cancel, plays};
    m_control->retain();
    g_runningWorkers.fetch_add(1);
    m_control->workerCancel = cancel;
    if (host::startThread(soundFilePlayWorker, start) != 0) {
        m_control->workerCancel.reset();
        g_runningWorkers.fetch_sub(1);
        m_control->release();
        delete start;
        DebugPrintf("SoundFilePlayer: cannot start a play worker\n");
    }
}

// The shell's two stops (this file's sound, then every sound of the shell), and the worker's remaining
// plays are cancelled, so a following start plays anew.
void SoundFilePlayer::stop() {
    if (!m_control) return;
    uint32_t handle = 0;
    {
        std::lock_guard guard(m_control->lock);
        handle = m_control->soundHandle;
        if (m_control->workerCancel) {
            m_control->workerCancel->store(true);
            m_control->workerCancel.reset();
        }
        if (m_control->state != CLOSED) m_control->state = PREFETCHED;
    }
    m_control->shell->stop(handle);
    m_control->shell->stopAll();
}

void SoundFilePlayer::deallocate() {
    if (!m_control) return;
    std::lock_guard guard(m_control->lock);
    if (m_control->state == PREFETCHED) m_control->state = REALIZED;
}

// Runs once: the control block is dropped here, so a second close (or the collector's destroy after
// a close) finds nothing to release.
void SoundFilePlayer::close() {
    if (!m_control) return;
    stop();
    {
        std::lock_guard guard(m_control->lock);
        m_control->state = CLOSED;
    }
    g_livePlayers.fetch_sub(1);
    if (!m_control->devicePath.empty()) host::deleteFile(m_control->devicePath);
    m_control->release();
    m_control = nullptr;
}

int64_t SoundFilePlayer::setMediaTime(int64_t) {
    return -1;
}

int64_t SoundFilePlayer::getMediaTime() {
    return -1;
}

int32_t SoundFilePlayer::getState() {
    return stateOrClosed();
}

int64_t SoundFilePlayer::getDuration() {
    return -1;
}

String* SoundFilePlayer::getContentType() {
    return String::initFromCString(m_contentType);
}

// Plays n times at once, but leaves the state PREFETCHED: a following start finds the worker and only
// sets STARTED.
void SoundFilePlayer::setLoopCount(int32_t count) {
    if (count == 0 || count == 1 || !m_control) return;
    const int32_t plays = count < 0 ? kEndlessPlays : count;
    realize();
    if (prefetchCode() != 0) return;
    std::lock_guard guard(m_control->lock);
    if (m_control->state == PREFETCHED) startWorkerLocked(plays);
}

int32_t SoundFilePlayer::stateOrClosed() const {
    if (!m_control) return CLOSED;
    std::lock_guard guard(m_control->lock);
    return m_control->state;
}

const char* SoundFilePlayer::devicePath() const {
    return m_control ? m_control->devicePath.c_str() : "";
}

// ---- VolumeControl ----

int32_t SoundFilePlayer::getLevel() {
    if (stateOrClosed() < REALIZED) return 0;
    return std::min<int32_t>(100, host::gainLeft(host::processGain()) * 100 / 65535);
}

int32_t SoundFilePlayer::isMuted() {
    if (stateOrClosed() < REALIZED) return 0;
    return m_muted;
}

// The process's own gain on both channels; the level before the change is answered.
int32_t SoundFilePlayer::setLevel(int32_t level) {
    level = std::clamp(level, 0, 100);
    const int32_t previous = getLevel();
    const auto channel = static_cast<uint32_t>(level * 65535 / 100);
    host::setProcessGain(channel | channel << 16);
    return previous;
}

void SoundFilePlayer::setMute(int32_t mute) {
    m_muted = mute ? 1 : 0;
}

int32_t liveSoundFilePlayers() {
    return g_livePlayers.load();
}

int32_t runningSoundFileWorkers() {
    return g_runningWorkers.load();
}

void setSoundFileShell(host::ShellSound* shell) {
    g_shell.store(shell);
}

} // namespace kelvra
