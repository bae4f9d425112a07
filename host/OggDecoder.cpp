/*
 * Turns an OGG Vorbis stream held in memory into one block of PCM. The callbacks walk a
 * MemorySource, which lives beside the Tremor file in a heap-allocated State; a null m_state is
 * what closed means, and info() then answers defaults and pcmTotal() -1. open() must succeed
 * before decodeAll() has anything to read, and close() runs from the destructor and at the start
 * of each open(). Decoding advances the stream's position, so a second decodeAll() goes on from
 * where the first ended.
 */
#include "host/OggDecoder.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kelvra::host {

namespace {

// The stream's bytes as the decoder's callbacks read them.
struct MemorySource {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
};

// Hands out whole items only, as fread counts them: with 10 bytes left, a request for 5 items of 4
// copies 8 bytes, answers 2 and leaves 2 bytes unread. A zero size is answered first because it
// would divide by zero.
size_t readMemory(void* ptr, size_t size, size_t count, void* source) {
    auto* s = static_cast<MemorySource*>(source);
    if (size == 0) return 0;
    const size_t items = std::min(count, (s->size - s->position) / size);
    std::memcpy(ptr, s->data + s->position, items * size);
    s->position += items * size;
    return items;
}

int seekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* s = static_cast<MemorySource*>(source);
    ogg_int64_t base = 0;
    switch (whence) {
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = static_cast<ogg_int64_t>(s->position);
        break;
    case SEEK_END:
        base = static_cast<ogg_int64_t>(s->size);
        break;
    default:
        return -1;
    }
    const ogg_int64_t target = base + offset;
    // The end itself is a valid position, where reads answer 0. Refusing anything past it keeps
    // position <= size, which the unsigned subtraction in readMemory depends on.
    if (target < 0 || target > static_cast<ogg_int64_t>(s->size)) return -1;
    s->position = static_cast<size_t>(target);
    return 0;
}

long tellMemory(void* source) {
    return static_cast<long>(static_cast<MemorySource*>(source)->position);
}

// The bytes belong to the caller of open(), so there is nothing to free.
int closeMemory(void*) {
    return 0;
}

// ov_read's chunk: large enough that a call rarely stops short of a whole packet.
constexpr int kReadChunk = 64 * 1024;

} // namespace

struct OggDecoder::State {
    OggVorbis_File file{};
    MemorySource source;
};

OggDecoder::~OggDecoder() {
    close();
}

bool OggDecoder::open(const uint8_t* data, size_t size) {
    close();
    if (!data) return false;
    m_state = new (std::nothrow) State;
    if (!m_state) return false;
    // ov_open_callbacks reads through the source at once and keeps its address, so it is filled
    // first and lives in the State as long as the file does.
    m_state->source = {data, size, 0};
    const ov_callbacks callbacks{readMemory, seekMemory, closeMemory, tellMemory};
    if (ov_open_callbacks(&m_state->source, &m_state->file, nullptr, 0, callbacks) != 0) {
        // A failed open has already cleared the decoder.
        delete m_state;
        m_state = nullptr;
        return false;
    }
    const vorbis_info* vi = ov_info(&m_state->file, -1);
    if (!vi || vi->channels < 1 || vi->rate < 1) {
        close();
        return false;
    }
    return true;
}

void OggDecoder::close() {
    if (!m_state) return;
    // ov_clear works on the file inside the State, so it comes before the delete.
    ov_clear(&m_state->file);
    delete m_state;
    m_state = nullptr;
}

OggStreamInfo OggDecoder::info() const {
    OggStreamInfo out;
    if (!m_state) return out;
    const vorbis_info* vi = ov_info(&m_state->file, -1);
    if (!vi) return out;
    out.version = vi->version;
    out.channels = vi->channels;
    out.rate = vi->rate;
    out.bitrateUpper = vi->bitrate_upper;
    out.bitrateNominal = vi->bitrate_nominal;
    out.bitrateLower = vi->bitrate_lower;
    out.bitrateWindow = vi->bitrate_window;
    return out;
}

int64_t OggDecoder::pcmTotal() const {
    if (!m_state) return -1;
    const ogg_int64_t total = ov_pcm_total(&m_state->file, -1);
    return total < 0 ? -1 : total;
}

// The buffer starts at the size the stream announces, so a well-formed stream decodes without a single
// move; a stream that holds more than it announced grows it by doubling.
int64_t OggDecoder::decodeAll(uint8_t** pcm) {
    *pcm = nullptr;
    if (!m_state) return -1;
    OggVorbis_File* vf = &m_state->file;
    const vorbis_info* first = ov_info(vf, -1);
    const int channels = first->channels;
    const long rate = first->rate;
    const int64_t announced = pcmTotal();
    // ov_read hands out whole frames only, and answers 0 when the room left holds none: every call
    // offers at least kMinRoom bytes, so 0 always means the end of the stream.
    constexpr size_t kMinRoom = 4096;
    const size_t frameBytes = 2 * static_cast<size_t>(channels);
    size_t capacity = 64 * 1024;
    // The limit is divided rather than the count multiplied, so a huge announced count cannot
    // overflow. A stereo stream of 100000 frames gets 100000 * 4 + 4096 = 404096 bytes; the spare
    // kMinRoom lets the last, empty read happen without growing.
    if (announced > 0 && static_cast<uint64_t>(announced) <= (kMaxOggPcmBytes - kMinRoom) / frameBytes)
        capacity = static_cast<size_t>(announced) * frameBytes + kMinRoom;
    auto* buffer = static_cast<uint8_t*>(std::malloc(capacity));
    if (!buffer) return -1;
    size_t length = 0;
    int link = -1;
    for (;;) {
        if (capacity - length < kMinRoom) {
            if (capacity >= kMaxOggPcmBytes) {
                std::free(buffer);
                return -1;
            }
            const size_t grown = std::min(capacity * 2, kMaxOggPcmBytes);
            auto* bigger = static_cast<uint8_t*>(std::realloc(buffer, grown));
            if (!bigger) {
                std::free(buffer);
                return -1;
            }
            buffer = bigger;
            capacity = grown;
        }
        int section = 0;
        const int want = static_cast<int>(std::min<size_t>(capacity - length, kReadChunk));
        const long got = ov_read(vf, reinterpret_cast<char*>(buffer + length), want, &section);
        if (got <= 0) break;
        // link starts at -1, so the first chunk is checked too. On a mismatch the loop ends before
        // length advances, which leaves the chunk just decoded out of the result.
        if (section != link) {
            const vorbis_info* vi = ov_info(vf, section);
            if (!vi || vi->channels != channels || vi->rate != rate) break;
            link = section;
        }
        length += static_cast<size_t>(got);
    }
    if (length == 0) {
        std::free(buffer);
        return 0;
    }
    // A shrink that fails leaves the old block valid, so that one is handed out instead.
    if (auto* fitted = static_cast<uint8_t*>(std::realloc(buffer, length))) buffer = fitted;
    *pcm = buffer;
    return static_cast<int64_t>(length);
}

} // namespace kelvra::host
