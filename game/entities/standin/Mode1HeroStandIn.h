#pragma once
// Stand-in until the entity subsystem lands: the play-mode-1 hero (type 47). Its record initialiser sets
// up what the level load gives it; the hero then moves inside the screen with the arrows (or the pad's
// keys), its position and box in screen coordinates, and is painted with the sample hero sprite. A hit
// that takes its health costs one heart and a short immunity, during which hits cost nothing; with the last
// heart gone the section restarts with three. The real entity code replaces this file.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class cEntity;

inline constexpr int32_t kMode1HeroType = 47;

// The hero has no level record: data may be null. Its player stands at the middle of the game picture;
// three hearts (the HUD's), no hit immunity. Answers the record length, 0.
int32_t Type47RecordInit(cEntity* hero, ByteArray* data, int32_t offset);

// Speed of the hero inside the screen (24.8 per second) and the immunity after a lost heart (ms).
inline constexpr int32_t kMode1HeroSpeed = 200 << 8;
inline constexpr int32_t kMode1HeroImmunity = 1500;

void Mode1HeroUpdate(cEntity* hero);
void Mode1HeroDraw(cEntity* hero);
// The hero's update and paint join the entity types (the play-mode-1 state's registration runs it).
void Mode1HeroStandInInstall();

} // namespace kelvra
