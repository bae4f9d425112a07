#pragma once
// Checks the pool's painters and tests make before reading a sprite's tables, which carry no bounds of
// their own: animation numbers come from level data and from the game's code.
#include <cstdint>

#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"

namespace kelvra {

inline bool animExists(const ASprite* sprite, int32_t anim, int32_t aframe = 0) {
    return sprite && anim >= 0 && anim < sprite->m_animCount && aframe >= 0 &&
           aframe < sprite->getAFrameCount(anim);
}
inline bool animShown(const ZRLibPlayer* player) {
    return player && animExists(player->m_sprite, player->m_animation, player->m_aframe);
}
// Slot n of the level's sprites, or null.
ASprite* levelSprite(int32_t n);

} // namespace kelvra
