#pragma once
// The four world animation players: short animations anchored at level points (signs, hints) or beside
// the hero. An animation is shown by at most one player, so its number is the handle of that player.
// Every call does nothing while the level has no world players (no interface sprite). Game thread only.
#include <cstdint>

namespace kelvra {

inline constexpr int32_t kWorldAnimPlayerCount = 4;

// Shows anim at world point (x, y) with a label index (-1 none) in the first free player; follow sets
// or clears that player's bit of the follow mask. Nothing when anim is already shown or no player is free.
void WorldAnimShow(int32_t anim, int32_t label, int32_t x, int32_t y, bool follow);
// Stops every player showing anim and clears its slot; follow bits stay.
void WorldAnimFind(int32_t anim);
// Moves every player showing anim to (x, y) until the overlay painter places it again.
void WorldAnimMove(int32_t anim, int32_t x, int32_t y);
// Stops all players and clears all slots; follow bits stay.
void WorldAnimsClear();
// Drops the players and the slots.
void WorldAnimsDrop();

} // namespace kelvra
