#pragma once
// OGG Vorbis decoding to 16-bit PCM with the integer decoder (Tremor), straight from memory: the
// stream is read through the decoder's callbacks, never through a file.
#include <cstddef>
#include <cstdint>

namespace kelvra::host {

// The stream information of the whole stream, as the decoder reports it.
struct OggStreamInfo {
    int32_t version = 0;
    int32_t channels = 0;
    int64_t rate = 0;
    int64_t bitrateUpper = 0;
    int64_t bitrateNominal = 0;
    int64_t bitrateLower = 0;
    int64_t bitrateWindow = 0;
};

// Decoded PCM larger than this is refused (a small file can claim hours of silence).
constexpr size_t kMaxOggPcmBytes = size_t{128} << 20;

class OggDecoder {
  public:
    OggDecoder() = default;
    ~OggDecoder();
    OggDecoder(const OggDecoder&) = delete;
    OggDecoder& operator=(const OggDecoder&) = delete;

    // Opens the stream over `size` bytes at `data`, which must stay unchanged while the decoder is
    // open. False when the bytes are not an OGG Vorbis stream the decoder accepts (the decoder is then
    // closed).
    bool open(const uint8_t* data, size_t size);
    bool isOpen() const { return m_state != nullptr; }
    // Frees the decoder's state; the stream may be opened again.
    void close();

    OggStreamInfo info() const;
    // Frames of the whole stream, or -1 when unknown.
    int64_t pcmTotal() const;

    // Decodes from the current position to the end of the stream (or to the first gap in it) into a
    // malloc'd buffer of interleaved 16-bit samples in the machine's order, and answers its length in
    // bytes; the caller frees it. Decoding stops at a later link whose channels or rate differ. -1 when
    // memory runs out or the PCM would exceed kMaxOggPcmBytes (nothing is handed out then); 0 (with a
    // null buffer) when there is nothing to decode.
    int64_t decodeAll(uint8_t** pcm);

  private:
    struct State;
    State* m_state = nullptr;
};

} // namespace kelvra::host
