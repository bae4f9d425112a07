#include "runtime/media/PlayerFactory.h"

#include <atomic>
#include <cstring>

#include "runtime/lang/String.h"
#include "runtime/media/SoundPlayerOGG.h"
#include "runtime/media/SoundPlayerWAVE.h"

namespace kelvra {

namespace {

std::atomic<PlayerFactory> g_factory{createPlayerForType};

bool startsWith(const uint8_t* data, int32_t length, const char (&magic)[5]) {
    return length >= 4 && std::memcmp(data, magic, 4) == 0;
}

} // namespace

Object* createPlayerForType(const uint8_t* data, int32_t length, String* contentType) {
    if (!data || length <= 0) return nullptr;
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

PlayerFactory playerFactory() {
    return g_factory.load();
}

void setPlayerFactory(PlayerFactory factory) {
    g_factory.store(factory ? factory : createPlayerForType);
}

} // namespace kelvra
