#include "runtime/media/SoundPlayerOGG.h"

#include <cstdint>
#include <limits>

#include "runtime/vm/Allocation.h"

namespace kelvra {

SoundPlayerOGG::SoundPlayerOGG(const uint8_t* data, uint32_t length) : SoundPlayerWAVE(data, length) {}

SoundPlayerOGG* SoundPlayerOGG::create(const uint8_t* data, uint32_t length) {
    SoundPlayerOGG* player = newObject<SoundPlayerOGG>(data, length);
    if (player && data && length > 0 && !player->holdsData()) return nullptr;
    return player;
}

int32_t SoundPlayerOGG::readSoundFileHeader() {
    if (!m_data) return 0;
    if (!m_decoder.open(m_data, m_dataLength)) return 0;
    m_info = m_decoder.info();
    return 1;
}

int32_t SoundPlayerOGG::readSoundFileFormat() {
    if (!readSoundFileHeader()) return 0;
    // The device refuses what it cannot play (more than two channels, extreme rates); these only have
    // to be stored without wrapping into something playable.
    const uint32_t rate = m_info.rate > 0xFFFFFFFF ? 0 : static_cast<uint32_t>(m_info.rate);
    const uint16_t channels = m_info.channels > 0xFFFF ? 0 : static_cast<uint16_t>(m_info.channels);
    m_format = host::WaveFormat{};
    m_format.formatTag = host::kWaveFormatPcm;
    m_format.channels = channels;
    m_format.samplesPerSec = rate;
    m_format.bitsPerSample = 16;
    m_format.blockAlign = static_cast<uint16_t>(channels * 2);
    m_format.avgBytesPerSec = rate * m_format.blockAlign;
    const int64_t frames = m_decoder.pcmTotal();
    m_duration = 0;
    if (frames > 0 && rate > 0) {
        // A damaged stream can claim any frame count: the product is taken in 128 bits and capped.
        const unsigned __int128 us = static_cast<unsigned __int128>(frames) * 1000000 / rate;
        const auto max = static_cast<unsigned __int128>(std::numeric_limits<int64_t>::max());
        m_duration = static_cast<int64_t>(us > max ? max : us);
    }
    return 1;
}

int32_t SoundPlayerOGG::readSoundFilePcmData(uint8_t** buffer) {
    uint8_t* pcm = nullptr;
    const int64_t length = m_decoder.decodeAll(&pcm);
    m_decoder.close();
    if (length <= 0) return -1;
    m_pcmLength = static_cast<uint32_t>(length);
    *buffer = pcm;
    return static_cast<int32_t>(length);
}

void SoundPlayerOGG::close() {
    if (m_state.load() == CLOSED) return;
    m_decoder.close();
    SoundPlayerWAVE::close();
}

} // namespace kelvra
