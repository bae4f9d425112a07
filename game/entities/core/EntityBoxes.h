#pragma once
// Collision boxes and the hero's hit on a creature. Every builder writes sharedRect (the entity
// constants' int[4]); the box builders and PlayerFrameRectAt leave it in corner form (left, top, right,
// bottom), SpriteFrameRectAt and EntityCurrentFrameRect as x, y, width, height. EntityRectUpdate copies it
// into the box at once: no caller keeps it across another builder. Game thread only.
#include <cstdint>

namespace kelvra {

class cEntity;
class ASprite;

// Frame rectangle (x, y, width, height) of an aframe of an animation of the entity's sprite, placed at
// the entity; (-1, -1, -1, -1) when the sprite lacks it.
void SpriteFrameRectAt(cEntity* entity, int32_t aframe, int32_t animation);
// The same for the player's shown aframe.
void EntityCurrentFrameRect(cEntity* entity);
// Builds the entity's box by its type.
void EntityRectUpdate(cEntity* entity);
void EntityDefaultRect(cEntity* entity);
void Type26Rect(cEntity* entity);
void Type37Rect(cEntity* entity);
void Type92Rect(cEntity* entity);
void Type46To85BoxRect(cEntity* entity);
void Type47BoxRect(cEntity* entity);
void Type48BoxRect(cEntity* entity);
void Type57BoxRect(cEntity* entity);
// The hero's attack against one creature.
void EntityHitByHeroCheck(cEntity* entity);
// The stunned states' overlay (the hero's only).
void EntityStunEffectDraw(cEntity* entity);
// Whether the sprite has that animation and aframe, or that frame.
bool SpriteHasAFrame(const ASprite* sprite, int32_t animation, int32_t aframe);
bool SpriteHasFrame(const ASprite* sprite, int32_t frame);
// The bounds of one frame of the entity's sprite at its pixel position, mirrored with its player, in
// corner form; an empty box at the position when the sprite lacks the frame.
void EntityFrameBoundsAt(cEntity* entity, int32_t frame);

} // namespace kelvra
