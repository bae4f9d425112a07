#pragma once
// SoundPlayerOGG: a Player for an OGG Vorbis file held in memory. Realizing it decodes the whole file
// to 16-bit PCM, straight from its copy of the file; from then on it is a SoundPlayerWAVE in every
// respect, its content type included ("audio/x-wav"). A file the decoder cannot open leaves the player
// UNREALIZED without a message, as a WAVE file without its "RIFF" does.
#include <cstdint>

#include "host/OggDecoder.h"
#include "runtime/media/SoundPlayerWAVE.h"

namespace kelvra {

class SoundPlayerOGG : public SoundPlayerWAVE {
  public:
    SoundPlayerOGG(const uint8_t* data, uint32_t length);
    static SoundPlayerOGG* create(const uint8_t* data, uint32_t length);

    // Opens the decoder over the data copy and keeps the stream information.
    int32_t readSoundFileHeader() override;
    // 16-bit PCM with the stream's channels and rate; the duration from the stream's frame count.
    int32_t readSoundFileFormat() override;
    // Decodes the whole stream and closes the decoder, whatever the outcome.
    int32_t readSoundFilePcmData(uint8_t** buffer) override;
    void close() override;

    const host::OggStreamInfo& streamInfo() const { return m_info; }

  private:
    // Opened by readSoundFileHeader, closed by readSoundFilePcmData or close. Objects of the class
    // model are never deleted, so close is what frees it.
    host::OggDecoder m_decoder;
    host::OggStreamInfo m_info;
};

} // namespace kelvra
