#include "runtime/media/SoundPlayerWAVE.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/Gain.h"
#include "host/LittleEndian.h"
#include "runtime/lang/String.h"
#include "runtime/lang/Throwable.h"
#include "runtime/platform/Debug.h"
#include "runtime/platform/Variant.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {

namespace {

using host::le16;
using host::le32;

// Rates in single precision, as the controls have always computed them.
constexpr float kFixedOne = 65536.0f;

float clampRate(float rate) {
    return std::clamp(rate, 0.5f, 2.0f);
}

// A query with no answer in the player's state: IllegalStateException becomes the pending exception,
// as every exception of the class model does, and the caller gets value (and checks before using it).
// Unwinding instead would pass through callers that expect no C++ exception and end the program.
template <class T> T refuseInState(T value) {
    throwNew(Cls::java_lang_IllegalStateException);
    return value;
}

} // namespace

SoundPlayerWAVE::SoundPlayerWAVE(const uint8_t* data, uint32_t length)
    : Object(Cls::javax_microedition_media_Player),
      m_copyPerPrefetch(currentVariant().wavePcmCopyPerPrefetch) {
    if (!data || length == 0) return;
    m_data = static_cast<uint8_t*>(std::malloc(length));
    if (!m_data) return;
    std::memcpy(m_data, data, length);
    m_dataLength = length;
}

SoundPlayerWAVE* SoundPlayerWAVE::create(const uint8_t* data, uint32_t length) {
    SoundPlayerWAVE* player = newObject<SoundPlayerWAVE>(data, length);
    if (player && data && length > 0 && !player->m_data) return nullptr;
    return player;
}

// ---- Object ----

void SoundPlayerWAVE::destroy() {
    close();
    Object::destroy();
}

void* SoundPlayerWAVE::getInterface(int32_t interfaceClassId) {
    const ClassTable& table = classTable();
    if (interfaceClassId == table.idOf(Cls::javax_microedition_media_Player))
        return static_cast<javax_microedition_media_Player*>(this);
    if (interfaceClassId == table.idOf(Cls::javax_microedition_media_Controllable))
        return static_cast<javax_microedition_media_Controllable*>(this);
    if (interfaceClassId == table.idOf(Cls::javax_microedition_media_control_VolumeControl))
        return static_cast<javax_microedition_media_control_VolumeControl*>(this);
    if (interfaceClassId == table.idOf(Cls::javax_microedition_media_control_TempoControl))
        return static_cast<javax_microedition_media_control_TempoControl*>(this);
    if (interfaceClassId == table.idOf(Cls::javax_microedition_media_control_RateControl))
        return static_cast<javax_microedition_media_control_RateControl*>(this);
    return nullptr;
}

// ---- The sound format ----

// Data shorter than the header cannot be a WAVE file: refused without reading past it.
int32_t SoundPlayerWAVE::readSoundFileHeader() {
    if (!m_data || m_dataLength < kHeaderSize) return 0;
    std::memcpy(m_fileHeader, m_data, kHeaderSize);
    return 1;
}

// The canonical 44-byte header: "RIFF" is checked, the other tags are not. The PCM length is the
// header's data size limited to the bytes that follow the header, and the duration is that PCM at the
// format's byte rate.
int32_t SoundPlayerWAVE::readSoundFileFormat() {
    if (!readSoundFileHeader()) return 0;
    const uint8_t* h = m_fileHeader;
    if (std::memcmp(h, "RIFF", 4) != 0) return 0;
    m_format = host::WaveFormat{};
    m_format.formatTag = le16(h + 20);
    m_format.channels = le16(h + 22);
    m_format.samplesPerSec = le32(h + 24);
    m_format.avgBytesPerSec = le32(h + 28);
    m_format.blockAlign = le16(h + 32);
    m_format.bitsPerSample = le16(h + 34);
    m_pcmLength = std::min(le32(h + 40), m_dataLength - kHeaderSize);
    const uint64_t byteRate =
        uint64_t{m_format.samplesPerSec} * m_format.channels * m_format.bitsPerSample / 8;
    m_duration = byteRate ? static_cast<int64_t>(uint64_t{m_pcmLength} * 1000000 / byteRate) : 0;
    return 1;
}

int32_t SoundPlayerWAVE::readSoundFilePcmData(uint8_t** buffer) {
    if (!m_data || m_pcmLength == 0) return -1;
    auto* pcm = static_cast<uint8_t*>(std::calloc(m_pcmLength, 1));
    if (!pcm) return -1;
    std::memcpy(pcm, m_data + kHeaderSize, m_pcmLength);
    *buffer = pcm;
    return static_cast<int32_t>(m_pcmLength);
}

// ---- Player ----

Object* SoundPlayerWAVE::getControl(String* name) {
    if (!name) {
        reportNullPointer();
        return nullptr;
    }
    if (name->equalsIgnoreCaseC("VolumeControl") || name->equalsIgnoreCaseC("RateControl") ||
        name->equalsIgnoreCaseC("TempoControl"))
        return this;
    return nullptr;
}

ObjectArray* SoundPlayerWAVE::getControls() {
    return nullptr;
}

// The PCM is read once. When the device step fails, the PCM stays in the header (the file copy is gone
// by then), so a later realize goes straight back to the device.
void SoundPlayerWAVE::realize() {
    if (m_state.load() != UNREALIZED) return;
    if (m_copyPerPrefetch) {
        if (!keepPcm()) return;
    } else if (!m_header.data) {
        if (!readSoundFileFormat()) return;
        m_header = host::WaveHeader{};
        m_header.loops = static_cast<uint32_t>(m_loopCount);
        m_header.flags = host::kWaveHeaderBeginLoop | host::kWaveHeaderEndLoop;
        m_header.user = 0;
        m_loopCount = 1;
        uint8_t* pcm = nullptr;
        const int32_t length = readSoundFilePcmData(&pcm);
        if (length == -1) {
            DebugPrintf("SoundPlayerWAVE::realize(): readSoundFilePcmData returned -1.\n");
            return;
        }
        m_header.data = pcm;
        m_header.bufferLength = static_cast<uint32_t>(length);
        releaseData();
    }
    openDevice();
}

// kelvra_qvga keeps the PCM itself and builds no header here; a failed read stays quiet.
bool SoundPlayerWAVE::keepPcm() {
    if (m_keptPcm) return true;
    if (!readSoundFileFormat()) return false;
    uint8_t* pcm = nullptr;
    const int32_t length = readSoundFilePcmData(&pcm);
    if (length == -1) return false;
    m_keptPcm = pcm;
    m_keptLength = static_cast<uint32_t>(length);
    releaseData();
    return true;
}

void SoundPlayerWAVE::openDevice() {
    if (host::waveOutGetNumDevs() == 0) return;
    void* instance = this;
    if (host::waveOutOpen(&m_device, 0, &m_format, waveOutDoneCallback, instance,
                          host::kWaveCallbackFunction) == host::kWaveOk)
        m_state.store(REALIZED);
    host::WaveOutCaps caps;
    if (host::waveOutGetDevCaps(0, &caps, sizeof caps) == host::kWaveOk &&
        (caps.support & host::kWaveCapsVolume))
        m_volumeSupported = 1;
}

void SoundPlayerWAVE::prefetch() {
    if (m_state.load() == UNREALIZED) realize();
    if (m_state.load() != REALIZED) return;
    if (m_copyPerPrefetch) {
        prefetchCopy();
        return;
    }
    if (host::waveOutPrepareHeader(m_device, &m_header, sizeof m_header) != host::kWaveOk) return;
    if (m_volumeSupported && host::waveOutGetVolume(m_device, &m_savedVolume) == host::kWaveOk) {
        m_savedVolumeRead = 1;
        m_level = static_cast<int32_t>((m_savedVolume & 0xFFFF) * 100 / 65535);
    }
    m_state.store(PREFETCHED);
}

// A fresh copy of the kept PCM for every prefetch, looping as often as the loop count set since the
// last one; the count then goes back to 1. The level follows the process's gain, which is what sounds.
void SoundPlayerWAVE::prefetchCopy() {
    m_header = host::WaveHeader{};
    auto* copy = static_cast<uint8_t*>(std::malloc(m_keptLength));
    if (!copy) return;
    std::memcpy(copy, m_keptPcm, m_keptLength);
    m_header.data = copy;
    m_header.bufferLength = m_keptLength;
    m_header.flags = host::kWaveHeaderBeginLoop | host::kWaveHeaderEndLoop;
    m_header.loops = static_cast<uint32_t>(m_loopCount);
    m_loopCount = 1;
    if (host::waveOutPrepareHeader(m_device, &m_header, sizeof m_header) != host::kWaveOk) {
        freeHeaderData();
        return;
    }
    if (m_volumeSupported) m_level = static_cast<int32_t>(host::gainLeft(host::processGain()) * 100 / 65535);
    m_state.store(PREFETCHED);
}

void SoundPlayerWAVE::freeHeaderData() {
    std::free(m_header.data);
    m_header.data = nullptr;
    m_header.bufferLength = 0;
}

// STARTED is stored before the write: a sound short enough to be done before the write returns then
// still ends in PREFETCHED, not in a STARTED that nothing would ever leave.
void SoundPlayerWAVE::start() {
    if (m_state.load() == UNREALIZED) realize();
    if (m_state.load() == REALIZED) prefetch();
    if (m_state.load() != PREFETCHED || m_muted) return;
    m_state.store(STARTED);
    if (host::waveOutWrite(m_device, &m_header, sizeof m_header) != host::kWaveOk) m_state.store(PREFETCHED);
}

void SoundPlayerWAVE::stop() {
    if (m_state.load() != STARTED) return;
    host::waveOutReset(m_device);
    m_state.store(PREFETCHED);
}

void SoundPlayerWAVE::deallocate() {
    if (m_state.load() != PREFETCHED) return;
    if (host::waveOutUnprepareHeader(m_device, &m_header, sizeof m_header) != host::kWaveOk) return;
    if (m_copyPerPrefetch) freeHeaderData();
    m_state.store(REALIZED);
}

void SoundPlayerWAVE::close() {
    if (m_state.load() == CLOSED) return;
    stop();
    closeDevice();
    releaseData();
    m_pcmLength = 0;
    m_state.store(CLOSED);
}

// The device is closed before the PCM is freed: closing drops anything still queued and waits out a
// running callback, so nothing reads the buffer or the player afterwards.
void SoundPlayerWAVE::closeDevice() {
    if (m_device) {
        // Only a volume actually read at prefetch is put back.
        if (m_volumeSupported && m_savedVolumeRead) host::waveOutSetVolume(m_device, m_savedVolume);
        deallocate();
        host::waveOutClose(m_device);
        m_device = nullptr;
    }
    freeHeaderData();
    std::free(m_keptPcm);
    m_keptPcm = nullptr;
    m_keptLength = 0;
}

void SoundPlayerWAVE::releaseData() {
    std::free(m_data);
    m_data = nullptr;
}

int64_t SoundPlayerWAVE::setMediaTime(int64_t now) {
    if (now > 0)
        DebugPrintf("WARNING: setMediaTime(long64 now) not implemented for now > 0\n");
    else if (m_device)
        host::waveOutRestart(m_device);
    return now;
}

int64_t SoundPlayerWAVE::getMediaTime() {
    if (m_state.load() == CLOSED) return refuseInState(int64_t{-1});
    if (!m_device) return -1;
    host::MmTime time{host::kTimeMs, 0};
    if (host::waveOutGetPosition(m_device, &time, sizeof time) != host::kWaveOk || time.type != host::kTimeMs)
        return -1;
    // Milliseconds times 1000 in 32 bits, as the player always answered.
    return static_cast<int64_t>(static_cast<uint32_t>(time.value * 1000u));
}

int32_t SoundPlayerWAVE::getState() {
    return m_state.load();
}

int64_t SoundPlayerWAVE::getDuration() {
    if (m_state.load() == CLOSED) return refuseInState(int64_t{-1});
    return m_duration;
}

String* SoundPlayerWAVE::getContentType() {
    const int32_t state = m_state.load();
    if (state == CLOSED || state == UNREALIZED) return refuseInState<String*>(nullptr);
    return String::initFromCString("audio/x-wav");
}

void SoundPlayerWAVE::setLoopCount(int32_t count) {
    m_loopCount = count < 0 ? 0x7FFFFFFF : count == 0 ? 1 : count;
}

// ---- VolumeControl ----

int32_t SoundPlayerWAVE::getLevel() {
    return m_level;
}

int32_t SoundPlayerWAVE::isMuted() {
    return m_muted;
}

// The level goes to the low 16 bits of the volume word, the high 16 bits stay 0; the device plays the
// low word on both channels.
int32_t SoundPlayerWAVE::setLevel(int32_t level) {
    const int32_t previous = m_level;
    m_level = std::clamp(level, 0, 100);
    if (m_volumeSupported && m_device)
        host::waveOutSetVolume(m_device, static_cast<uint32_t>(m_level * 65535 / 100) & 0xFFFF);
    return previous;
}

void SoundPlayerWAVE::setMute(int32_t mute) {
    m_muted = mute ? 1 : 0;
}

// ---- RateControl and TempoControl ----

int32_t SoundPlayerWAVE::getMinRate() {
    return kMinRate;
}

int32_t SoundPlayerWAVE::getMaxRate() {
    return kMaxRate;
}

int32_t SoundPlayerWAVE::getRate() {
    if (!m_device) return -1;
    uint32_t rate = 0;
    if (host::waveOutGetPlaybackRate(m_device, &rate) != host::kWaveOk) return -1;
    return static_cast<int32_t>(clampRate(static_cast<float>(rate) / kFixedOne) * 100000.0f);
}

int32_t SoundPlayerWAVE::setRate(int32_t rate) {
    if (!m_device || rate < 0) return -1;
    uint32_t previous = 0;
    if (host::waveOutGetPlaybackRate(m_device, &previous) != host::kWaveOk) return -1;
    const float value = clampRate(static_cast<float>(rate) * 0.00001f);
    if (host::waveOutSetPlaybackRate(m_device, static_cast<uint32_t>(value * kFixedOne + 0.5f)) !=
        host::kWaveOk)
        return -1;
    return static_cast<int32_t>(static_cast<float>(previous) / kFixedOne * 100000.0f);
}

int32_t SoundPlayerWAVE::setTempo(int32_t tempo) {
    return setRate(tempo);
}

int32_t SoundPlayerWAVE::getTempo() {
    return getRate();
}

void SoundPlayerWAVE::waveOutDoneCallback(host::WaveOutHandle, uint32_t message, void* instance,
                                          host::WaveHeader*) {
    if (message != host::kWaveMessageDone || !instance) return;
    int32_t expected = STARTED;
    static_cast<SoundPlayerWAVE*>(instance)->m_state.compare_exchange_strong(expected, PREFETCHED);
}

} // namespace kelvra
