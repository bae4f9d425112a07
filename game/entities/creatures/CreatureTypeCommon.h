#pragma once
// What the simple creature types' paints and stuns share: starting an animation once, placing the player
// on the screen, the hit-flash palette, and the knock-back stun of types 26 and 90. Game thread only.
#include <cstdint>

namespace kelvra {

class cEntity;

// Animation `anim` from its first frame, played once, unless the player already shows it unfinished.
void CreaturePlayOnce(cEntity* e, int32_t anim);
// True when the player shows `anim` and that animation is over.
bool CreatureAnimDone(const cEntity* e, int32_t anim);
// The player at the entity's pixel position less the view origin of the play layer.
void CreaturePlaceOnScreen(cEntity* e);
// Palette 1 while the player shows one of the four hit-flash animations from `firstFlashAnim` at their
// first frame. A sprite with a single palette keeps it.
void CreatureHitFlashPalette(cEntity* e, int32_t firstFlashAnim);
void CreaturePaletteReset(cEntity* e);
// Palette p of the entity's sprite when the sprite has it; else the sprite is left as it is.
void CreatureSetPalette(cEntity* e, int32_t p);
// True while the player shows the last aframe of its animation.
bool CreatureOnLastFrame(const cEntity* e);
// The first marker of the frame the player shows, placed at the entity's pixel position (a hand, a
// muzzle, a take-off point); false when the frame has none.
bool CreatureFirstMarker(cEntity* e, int32_t* x, int32_t* y);
// The difficulty's health factor (1 when the table lacks it).
int32_t CreatureHealthFactor();
// The stunned state of types 26 and 90: on the ground it runs out after the stun time; in the air the
// creature is knocked back and stays stunned until it lands.
void CreatureKnockBackStun(cEntity* e, int32_t message);

} // namespace kelvra
