#pragma once
// The player factory behind Manager.createPlayer: it turns sound data and its content type into a
// player of the running program. Each program installs the factory it needs; kelvra_vga's, the
// default, knows WAVE and OGG only.
#include <cstdint>

namespace kelvra {

class Object;
class String;

// The data (length bytes, which the player copies) and the content type, or null to let the data's
// first bytes decide. Answers a new UNREALIZED player object, or null when there is no player for the
// data or no memory.
using PlayerFactory = Object* (*)(const uint8_t* data, int32_t length, String* contentType);

// kelvra_vga's factory. With a type, the type alone decides: "audio/x-wav" makes a SoundPlayerWAVE and
// "audio/ogg" a SoundPlayerOGG (ASCII case ignored); any other type gives null. Without a type, data
// starting "RIFF" makes a SoundPlayerWAVE and "OggS" a SoundPlayerOGG; anything else gives null.
Object* createPlayerForType(const uint8_t* data, int32_t length, String* contentType);

// kelvra_qvga's factory. With a type, the type alone decides (ASCII case ignored): "audio/x-wav" a
// SoundPlayerWAVE, "audio/ogg" a SoundPlayerOGG, "audio/midi" and "audio/mpeg" a SoundFilePlayer of that
// type; any other type gives null. Without a type the first bytes decide: "RIFF", "OggS", "MThd" (a
// MIDI SoundFilePlayer), and anything else is taken as MPEG.
Object* createPlayerForTypeQvga(const uint8_t* data, int32_t length, String* contentType);

// The installed factory; until one is installed, the running program's own (its variant's).
PlayerFactory playerFactory();
// Installs a factory; null restores the running program's own.
void setPlayerFactory(PlayerFactory factory);

} // namespace kelvra
