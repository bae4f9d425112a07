#pragma once
// Stand-in until the entity subsystem lands: the record initialiser of the play-mode-1 hero (type 47),
// which sets up what the level load gives it and nothing more. The real entity code replaces this file.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class cEntity;

inline constexpr int32_t kMode1HeroType = 47;

// The hero has no level record: data may be null. Its player stands at the middle of the game picture;
// three hearts (the HUD's), no hit immunity. Answers the record length, 0.
int32_t Type47RecordInit(cEntity* hero, ByteArray* data, int32_t offset);

} // namespace kelvra
