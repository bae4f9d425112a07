#pragma once
// The pool kinds the hero's side sends out and those of play mode 1: 1 thrown weapon (hurts entities,
// strikes anchors), 7 to 9 play-mode-1 shots in view coordinates (hurt the hero; 9 steers towards it),
// 10 shot against entities, 11 scenery scrolling with the view. Game thread only.
#include <cstdint>

namespace kelvra {

class cEntity;

void ShotRecordUpdate(int32_t kind, int32_t offset, int32_t index);
// Whether a live record's path over the last frame meets the entity's box; records found off screen
// are freed on the way. A weapon meeting a type-8 creature held by its line breaks on it.
bool PoolRecordCrossesEntity(cEntity* entity);
// Advances a kind-9 record's steering timer; true when it is time to turn. A record whose pattern entry
// is missing never turns.
bool PoolRecordFireTimerTick(int32_t offset);
// Turns a kind-9 record one sixteenth of a turn towards the hero (or onto it) and sets its velocity and
// direction animation. Angles are kept in -128..127, so the animations used are base - 8 to base + 7.
void EffectRecordAimAtHero(int32_t offset, int32_t index);

} // namespace kelvra
