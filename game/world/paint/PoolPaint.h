#pragma once
// The effect pool's painter: every live record but kinds 11 and 12, as its animation player, a timed
// particle as a square that shrinks and changes colour over its life, and a launched object on its way
// out with a tether to its launcher. Game thread only; nothing is allocated.
namespace kelvra {

void PoolRecordsDraw();

} // namespace kelvra
