#pragma once
// Point and box probes of the collision codes: the ground height inside one cell with its slope angle,
// the beam probes, the wall-behind and open-cell-ahead tests and the ledge finder. They only read.
//
// A few probes keep addressing that differs from the rest of the world, because the entity code tuned
// its behaviour against it: the beam search above a box leaves out the column of the box's right edge,
// the wall test looks on the side away from the facing, the open-cell test reads the hero whatever its
// argument, and the ledge finder takes its neighbour cell without clamping.
#include <cstdint>

namespace kelvra {

class cEntity;

// The ground's pixel y in the cell whose top-left corner is (cellX, cellY), probed at pixel column x,
// minus 3; y when the cell has no surface. Writes the slope angle into the world's groundAngle (-1 no
// ground at all).
int32_t TileGroundOffset(int32_t x, int32_t y, int32_t cellX, int32_t cellY);
bool TileIsCodeCOrDBelow(int32_t x, int32_t y);
bool TileSolidBelow(int32_t x, int32_t y);
bool BoxOnCodeC(const cEntity* entity);
bool BoxFreeOfCodeDBelow(const cEntity* entity);
// The top y of the first row at or up to eight rows above the box bottom holding a beam cell; -1 none.
int32_t BoxFindCodeCOrDRow(const cEntity* entity);
// The first wall code (24 or 66) in the column behind the entity; -1 none.
int32_t EntityWallBehind(const cEntity* entity);
bool HeroOpenCellAhead(int32_t ignored);
// The left x of the column where the platform ahead ends; -1 none.
int32_t EntityLedgeAhead(const cEntity* entity);

} // namespace kelvra
