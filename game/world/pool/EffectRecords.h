#pragma once
// The per-kind step of the effect pool's records, the rectangle and overlap tests every kind shares, and
// the kinds that threaten the hero in normal play: 0 lobbed projectile, 2 launcher object, 3 straight
// projectile, 4 rolling object, 5 short hurting effect, 12 one-shot animation. Particles (6) are the
// emitters'; kinds 1 and 7 to 11 are the shots'.
//
// poolRect holds the rectangle of the record being tested (left, top, right, bottom in pixels); each test
// uses it right after filling it. The hero is reached through the entity seam. Game thread only.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class ZRLibPlayer;
class cEntity;

void EffectRecordUpdate(int32_t kind, int32_t offset, int32_t index);
// The rectangle of the player's shown frame at pixel (x, y): the frame's first frame rectangle when it
// has one, else the aframe's bounds; all 0 without an animation.
void PoolRecordRect(ZRLibPlayer* player, IntArray* rect, int32_t x, int32_t y);
// Moves the record's box through the tile collision; on a contact aux = the contact flags and the box
// stays at the contact step.
bool PoolRecordWallHit(int32_t offset, int32_t index);
void PoolRecordStopAtContact(int32_t offset);
// Strict overlap of the entity's collision box and poolRect; false without an entity.
bool EntityBoxVsPoolRect(cEntity* entity);
bool HeroBoxVsPoolRect();
// Whether the hero's current attack rectangle meets poolRect.
bool PoolRecordsHeroHitTest();

// A player's animation is over when it has none, or when it plays a counted run that has finished.
bool PoolAnimOver(ZRLibPlayer* player);

} // namespace kelvra
