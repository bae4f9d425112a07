#pragma once
// What the movers' and the craft's code share of their geometry: a position in whole pixels, the play
// map's view origin (the movers' screen-to-map offset) and the animation a player shows.
#include <cstdint>

#include "game/entities/core/Entity.h"
#include "game/world/camera/Parallax.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"

namespace kelvra::mover {

inline constexpr int32_t kMapLayer = 3;

inline int32_t rx(const cEntity* e) {
    return (e->x + 128) >> 8;
}
inline int32_t ry(const cEntity* e) {
    return (e->y + 128) >> 8;
}
inline int32_t originX() {
    return TileLayerViewX(kMapLayer);
}
inline int32_t originY() {
    return TileLayerOrigin(kMapLayer);
}
inline int32_t animOf(const cEntity* e) {
    return e->player ? e->player->m_animation : -1;
}

} // namespace kelvra::mover
