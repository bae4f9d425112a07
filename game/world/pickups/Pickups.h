#pragma once
// Pickups: the collectable items of a level in a table of 256 records of 14 shorts (`pickups`, every
// word -1 when free), named by offset (index x 14) and filed in `pickupGrid` while present. Placed items
// (kind 0) keep their slots when collected, so a level restart can bring them back; dropped items (1) and
// shower items (2) free theirs.
//
// A record is filed exactly while its frame is not -1: every step that hides an item unfiles it and
// the restart files what it brings back. Game thread only.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

inline constexpr int32_t kPickupRecordCount = 256;
inline constexpr int32_t kPickupWords = 14;
inline constexpr int32_t kPickupLevelRecordBytes = 6;
namespace pickup {
inline constexpr int32_t kGridCell = 0;
inline constexpr int32_t kKind = 3;
inline constexpr int32_t kX = 4;
inline constexpr int32_t kY = 5;
inline constexpr int32_t kAnim = 6;
inline constexpr int32_t kFrame = 7;
inline constexpr int32_t kSprite = 8;
inline constexpr int32_t kBonus = 9;
inline constexpr int32_t kFlightTime = 10;
inline constexpr int32_t kFlightDuration = 11;
inline constexpr int32_t kFallSpeed = 12;
// What a falling item has moved short of a whole pixel, in thousandths: a frame's fall is seldom whole.
inline constexpr int32_t kFallCarry = 13;
inline constexpr int32_t kPlaced = 0, kDropped = 1, kFalling = 2, kFree = -1;
inline constexpr int32_t kCounted = -1; // the bonus of a plain item
} // namespace pickup

// The table, every record free, and the grid with picture-sized cells over the current map. False when
// the object pool ran out.
bool PickupTableCreate();
void PickupTableRelease();

// The offset of the new item, -1 when no slot is free.
int32_t PickupSpawn(int32_t kind, int32_t x, int32_t y, int32_t sprite, int32_t anim, int32_t bonus);
// The placed item of the 6-byte level record at bytes[offset], its y moved by yOffset; returns 6. A
// record that does not fit in bytes spawns nothing.
int32_t LevelPickupSpawn(ByteArray* bytes, int32_t offset, int32_t yOffset);
bool LevelPickupsPresent();
// Placed items that are not present come back, filed.
void LevelPickupsRestore();
// A shower of n falling items across the top of the view.
void PickupShowerStart(int32_t n);
// A shower is running: not all its items are collected yet.
bool PickupShowerRunning();
void PickupsUpdate();
void PickupFlyStep(int32_t offset);
void PickupCollect(int32_t offset);
// Paints the items filed near the view (play mode 1) or the hero (play mode 0); how many were painted.
int32_t PickupsDraw();

} // namespace kelvra
