#pragma once
// Launchers and shot patterns: the two mechanisms that fill the effect pool on their own schedule, the
// launchers' table, grid and painter, and the lookup over the level's link table.
//
// Launchers are 12-short records in `launchers` (words 0-2 their link in launcherGrid), one optional
// animation player each in launcherPlayers. A 40 ms gate lets at most one launcher step run a frame; the
// step lowers every launcher's cycle by the frame time and fires the ones that reach it. Game thread only.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

// Builds launchers, launcherPlayers and launcherGrid from the level's 13-byte launcher records (a trailing
// part record is ignored) and zeroes the clock. False when the object pool ran out.
bool LaunchersRead(ByteArray* entry);
// Once per play frame.
void LaunchersUpdate();
// Paints every launcher filed near the view centre with its base and, once it has fired, its player.
void LaunchersDraw();
// The launcher grid query at the point, kept in launcherQueryCount.
int32_t LaunchersQueryAt(int32_t x, int32_t y);
void LaunchersClear();
void LauncherTimersReset();

// The shots of one pattern at (x, y) (24.8) with the given damage; a pattern outside the table gives one
// kind-10 shot of damage 10.
void EffectSpawnAt(int32_t pattern, int32_t x, int32_t y, int32_t damage);
// Offset of the first link record with this id; -1 for a negative id, no table or no match.
int32_t LinkTableFind(int32_t id);

} // namespace kelvra
