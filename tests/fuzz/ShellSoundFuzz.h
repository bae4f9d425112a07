#pragma once
// What fuzz_midi and fuzz_mp3 share: the input goes through kelvra_qvga's player factory without a
// content type (so its first bytes decide), into the player's temporary file, and through the host's
// decode of that file with a small cap. Nothing may crash or read outside the data; the factory must
// make a file player whose file holds the input; the decode must refuse or give whole frames of a
// format the device plays, within the cap; and close must remove the file.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "host/Files.h"
#include "host/SoundDecode.h"
#include "runtime/media/PlayerFactory.h"
#include "runtime/media/SoundFilePlayer.h"
#include "tests/fuzz/FuzzSupport.h"

namespace kelvra::fuzz {

// About a tenth of a second of decoded stereo sound at the mix rate: past the file's first events the
// rendering only repeats itself, and a long one would starve the fuzzer.
constexpr size_t kShellFuzzCap = size_t{16} << 10;

inline ObjectManager* startShellSoundRuntime() {
    // Without a SoundFont MIDI renders as silence: the file's parsing and timing are what is fuzzed,
    // and no input pays for loading the font.
    setenv(host::kSoundFontSetting, "/nonexistent/kelvra-fuzz.sf2", 1);
    return startRuntime(8u << 20, 8u << 20);
}

inline void shellSoundInput(ObjectManager* manager, const uint8_t* data, size_t size, const char* type) {
    // A copy of exactly the input's bytes, so that a read past them shows.
    auto* copy = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(copy, data, size);
    Object* object = createPlayerForTypeQvga(size ? copy : nullptr, int32_t(size), nullptr);
    auto* player = dynamic_cast<SoundFilePlayer*>(object);
    if (size == 0) {
        if (object) __builtin_trap();
    } else if (!player) {
        __builtin_trap();
    } else {
        const std::u16string contentType = unitsOf(player->getContentType());
        if (contentType != std::u16string(type, type + std::strlen(type))) __builtin_trap();
        const std::string path = player->devicePath();
        if (path.empty() || host::fileSize(path) != int64_t(size)) __builtin_trap();
        const std::optional<host::DecodedSound> sound = host::decodeSoundFile(path, kShellFuzzCap);
        if (sound) {
            const host::WaveFormat& f = sound->format;
            if (f.channels < 1 || f.channels > 2 || f.bitsPerSample != 16 || f.blockAlign != f.channels * 2)
                __builtin_trap();
            if (sound->pcm.empty() || sound->pcm.size() > kShellFuzzCap || sound->pcm.size() % f.blockAlign)
                __builtin_trap();
        }
        player->close();
        if (host::fileExists(path)) __builtin_trap();
    }
    std::free(copy);
    collectInput(manager);
}

} // namespace kelvra::fuzz
