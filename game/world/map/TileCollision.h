#pragma once
// Moving a box through the play map: the caller loads the world's tileCollisionBox (previous and new
// position in 24.8, velocity, the pixel box at the new position, and 0 in the contact row) and
// TileCollideBox walks the box from the old to the new position one whole tile at a time, stopping at the
// first step where it meets blocking cells. The result is the contact flags; on a contact elements 2 and
// 3 hold that step's position and elements 6 to 9 the box's columns and rows there (cells, not pixels).
//
// One shared record: moves must not interleave. Game thread only; nothing is allocated.
#include <cstdint>

namespace kelvra {

// tileCollisionBox elements.
inline constexpr int32_t kBoxPrevX = 0;
inline constexpr int32_t kBoxPrevY = 1;
inline constexpr int32_t kBoxX = 2;
inline constexpr int32_t kBoxY = 3;
inline constexpr int32_t kBoxVx = 4;
inline constexpr int32_t kBoxVy = 5;
inline constexpr int32_t kBoxLeft = 6;
inline constexpr int32_t kBoxTop = 7;
inline constexpr int32_t kBoxRight = 8;
inline constexpr int32_t kBoxBottom = 9;
inline constexpr int32_t kBoxContactRow = 10;

// Contact flags.
inline constexpr int32_t kContactCeiling = 1;
inline constexpr int32_t kContactFloor = 2;
inline constexpr int32_t kContactLeft = 4;
inline constexpr int32_t kContactRight = 8;

int32_t TileCollideBox();
// The contact flags at the box's current step position (elements 2 and 3); the arguments are the box
// edges relative to the rounded new position.
int32_t BoxTileContacts(int32_t leftOff, int32_t topOff, int32_t rightOff, int32_t bottomOff);
int32_t TileRunCountCode24Or25(int32_t colFrom, int32_t colTo, int32_t row);
int32_t TileRowRunCount(int32_t colFrom, int32_t colTo, int32_t row);
int32_t TileColumnRunCount(int32_t rowFrom, int32_t rowTo, int32_t column);
void TileRunFindCodeCOrD(int32_t colFrom, int32_t colTo, int32_t row);

} // namespace kelvra
