#pragma once
// Attach zones: moving platforms that travel a path of points from the level data, wait at its ends and
// carry the hero who lands on them while falling. Zones with flags sleep until the hero first lands and
// fall asleep again back at their first point without a rider. The tables are the ones the attach zone
// loader leaves in features(); with none every operation does nothing. Game thread only.
#include <cstdint>

namespace kelvra {

class ASprite;

// Words of a zone record (kAttachZoneWords shorts; a zone is named by its first word) and of a path
// point (kAttachPointWords shorts).
namespace attachzone {
inline constexpr int32_t kPrevX = 3, kX = 4, kY = 5, kKind = 6, kSpeed = 7, kWidth = 8, kHeight = 9;
inline constexpr int32_t kFirstPoint = 10, kCurrentPoint = 11, kProgress = 12, kLinkSlot = 13;
inline constexpr int32_t kStartDelay = 14, kState = 15, kEndWait = 16, kTimer = 17, kFlags = 18;
inline constexpr int32_t kPointX = 0, kPointY = 1, kPointPrev = 2, kPointNext = 3;
// Link values of a path point besides an index.
inline constexpr int32_t kPathEnd = -1, kPathPark = -2, kPathJumpBack = -3;
// Zone states and flag bits.
inline constexpr int32_t kIdle = 0, kMoving = 1, kWaiting = 2;
inline constexpr int32_t kAsleep = 1, kSleepsAtStart = 2;
} // namespace attachzone

// Every zone back at its first point, waiting for its start delay; the hero rides none.
void AttachZonesReset();
// One frame of one zone's timers and movement.
void AttachZoneUpdate(int32_t zone);
// The zone the hero's feet pass through this frame, -1 none (or when the hero already rides one).
int32_t AttachZoneHeroCheck();
// The first zone among the first `count` grid links whose rectangle overlaps the hero's feet band at
// (x, y); -1 none.
int32_t AttachZoneHitTest(int32_t x, int32_t y, int32_t offsetX, int32_t offsetY, int32_t count);
// Attaches the hero to `found` on a landing, carries it along, and lets it go when it jumps or walks off.
void HeroZoneInteraction(int32_t found);
void AttachZonesDraw();
void AttachZoneDraw(int32_t zone);
// A looping animation at a map position: one aframe every two painted frames.
void AnimLoopDraw(ASprite* sprite, int32_t animation, int32_t x, int32_t y);
void AttachZonesClear();
// Whether the hero rides a zone (something stands under it).
bool AttachZoneRidden();

} // namespace kelvra
