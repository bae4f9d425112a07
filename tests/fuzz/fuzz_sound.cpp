// Fuzz target: arbitrary bytes as sound data for the player factory (by content type or by sniffing
// the first bytes), then the player's WAVE header reader or OGG decoder, decoding to a buffer without a
// device. Nothing may crash or read outside the data, and what comes out must agree with the data: a
// WAVE player's PCM is the bytes after the 44-byte header, no more than the header's data size; an OGG
// player's PCM holds whole frames of 16-bit samples.
//
// Input: byte 0 picks the content type (null, "audio/x-wav", "AUDIO/OGG", "audio/mpeg"); the rest is the
// sound data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runtime/lang/String.h"
#include "runtime/media/PlayerFactory.h"
#include "runtime/media/SoundPlayerOGG.h"
#include "runtime/media/SoundPlayerWAVE.h"
#include "runtime/vm/Exceptions.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using namespace kelvra;

ObjectManager* g_manager = nullptr;

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

String* contentType(uint8_t pick) {
    switch (pick % 4) {
    case 1:
        return String::initFromCString("audio/x-wav");
    case 2:
        return String::initFromCString("AUDIO/OGG");
    case 3:
        return String::initFromCString("audio/mpeg");
    default:
        return nullptr;
    }
}

void decodeWave(SoundPlayerWAVE* player, const uint8_t* data, size_t size) {
    if (!player->readSoundFileFormat()) {
        // Only data shorter than the header or without "RIFF" is refused.
        if (size >= SoundPlayerWAVE::kHeaderSize && std::memcmp(data, "RIFF", 4) == 0) __builtin_trap();
        return;
    }
    const uint32_t announced = le32(data + 40);
    const uint32_t expected = std::min<uint64_t>(announced, size - SoundPlayerWAVE::kHeaderSize);
    if (player->pcmLength() != expected) __builtin_trap();
    uint8_t* pcm = nullptr;
    const int32_t length = player->readSoundFilePcmData(&pcm);
    if (expected == 0 ? length != -1
                      : (length != int32_t(expected) || std::memcmp(pcm, data + 44, expected) != 0))
        __builtin_trap();
    std::free(pcm);
    player->getDuration();
}

void decodeOgg(SoundPlayerOGG* player) {
    if (!player->readSoundFileFormat()) return;
    const int32_t channels = player->streamInfo().channels;
    if (channels < 1 || player->streamInfo().rate < 1) __builtin_trap();
    uint8_t* pcm = nullptr;
    const int32_t length = player->readSoundFilePcmData(&pcm);
    if (length > 0 && (!pcm || length % (2 * channels) != 0)) __builtin_trap();
    if (length <= 0 && pcm) __builtin_trap();
    std::free(pcm);
    player->getDuration();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_manager = fuzz::startRuntime(8u << 20, 32u << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    const uint8_t* sound = data + 1;
    const size_t soundSize = size - 1;
    String* type = contentType(data[0]);
    // A copy of exactly the sound's bytes, so that a read past them shows.
    uint8_t* copy = static_cast<uint8_t*>(std::malloc(soundSize ? soundSize : 1));
    if (soundSize) std::memcpy(copy, sound, soundSize);

    Object* object = playerFactory()(soundSize ? copy : nullptr, int32_t(soundSize), type);
    fuzz::collectNowAndThen(g_manager);
    // Without a type the first bytes decide.
    const bool riff = soundSize >= 4 && std::memcmp(sound, "RIFF", 4) == 0;
    const bool ogg = soundSize >= 4 && std::memcmp(sound, "OggS", 4) == 0;
    if (!type && (object != nullptr) != (riff || ogg)) __builtin_trap();
    if (object) {
        if (!type && (dynamic_cast<SoundPlayerOGG*>(static_cast<SoundPlayerWAVE*>(object)) != nullptr) != ogg)
            __builtin_trap();
        javax_microedition_media_Player* player = asPlayer(object);
        if (!player || player->getState() != javax_microedition_media_Player::UNREALIZED) __builtin_trap();
        // Every player here is a wave player; the OGG one is one too.
        auto* wave = static_cast<SoundPlayerWAVE*>(object);
        if (auto* ogg = dynamic_cast<SoundPlayerOGG*>(wave))
            decodeOgg(ogg);
        else
            decodeWave(wave, copy, soundSize);
        player->close();
        if (player->getState() != javax_microedition_media_Player::CLOSED) __builtin_trap();
    }
    std::free(copy);
    clearPendingException();
    fuzz::collectInput(g_manager);
    return 0;
}
