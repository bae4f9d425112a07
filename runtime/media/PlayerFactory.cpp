/*
 * Picks the kind of player for a block of sound data, by its content type when one is given and
 * otherwise by its first four bytes. Callers get the function that makes this choice from
 * playerFactory(): the installed one, else the running variant's, else createPlayerForType. The
 * installed pointer is the one piece of shared state, and it is atomic, so it can be replaced
 * while other threads read it.
 */
#include "runtime/media/PlayerFactory.h"

#include <atomic>
#include <cstring>

#include "runtime/lang/String.h"
#include "runtime/media/SoundFilePlayer.h"
#include "runtime/media/SoundPlayerOGG.h"
#include "runtime/media/SoundPlayerWAVE.h"
#include "runtime/platform/Variant.h"

namespace kelvra {

namespace {

std::atomic<PlayerFactory> g_factory{nullptr};

// The array of 5 is four characters and the terminating zero, which is not compared. The length
// test comes first, so shorter data is never read past its end.
bool startsWith(const uint8_t* data, int32_t length, const char (&magic)[5]) {
    return length >= 4 && std::memcmp(data, magic, 4) == 0;
}

} // namespace

Object* createPlayerForType(const uint8_t* data, int32_t length, String* contentType) {
    if (!data || length <= 0) return nullptr;
    // The length is positive here, so the cast keeps its value.
    const auto size = static_cast<uint32_t>(length);
    if (contentType) {
        if (contentType->equalsIgnoreCaseC("audio/x-wav")) return SoundPlayerWAVE::create(data, size);
        if (contentType->equalsIgnoreCaseC("audio/ogg")) return SoundPlayerOGG::create(data, size);
        return nullptr;
    }
    if (startsWith(data, length, "RIFF")) return SoundPlayerWAVE::create(data, size);
    if (startsWith(data, length, "OggS")) return SoundPlayerOGG::create(data, size);
    return nullptr;
}

Object* createPlayerForTypeQvga(const uint8_t* data, int32_t length, String* contentType) {
    if (!data || length <= 0) return nullptr;
    const auto size = static_cast<uint32_t>(length);
    if (contentType) {
        if (contentType->equalsIgnoreCaseC("audio/x-wav")) return SoundPlayerWAVE::create(data, size);
        if (contentType->equalsIgnoreCaseC("audio/ogg")) return SoundPlayerOGG::create(data, size);
        // The literal is passed on, so "Audio/MIDI" reaches the player as "audio/midi".
        if (contentType->equalsIgnoreCaseC("audio/midi"))
            return SoundFilePlayer::create(data, length, "audio/midi");
        if (contentType->equalsIgnoreCaseC("audio/mpeg"))
            return SoundFilePlayer::create(data, length, "audio/mpeg");
        return nullptr;
    }
    if (startsWith(data, length, "RIFF")) return SoundPlayerWAVE::create(data, size);
    if (startsWith(data, length, "OggS")) return SoundPlayerOGG::create(data, size);
    if (startsWith(data, length, "MThd")) return SoundFilePlayer::create(data, length, "audio/midi");
    // Data of fewer than four bytes matches no magic and ends here too.
    return SoundFilePlayer::create(data, length, "audio/mpeg");
}

// Null stands for the running program's own factory, so choosing the program installs it.
PlayerFactory playerFactory() {
    // Loaded once, so a concurrent reset to null cannot slip in between the test and the return.
    if (PlayerFactory installed = g_factory.load()) return installed;
    PlayerFactory own = currentVariant().playerFactory;
    return own ? own : createPlayerForType;
}

void setPlayerFactory(PlayerFactory factory) {
    g_factory.store(factory);
}

} // namespace kelvra
