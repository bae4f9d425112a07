#include "game/world/camera/TileHazard.h"

#include "game/entities/core/Entity.h"
#include "game/levels/LevelsState.h"
#include "game/world/WorldState.h"
#include "game/world/camera/CameraState.h"
#include "game/world/camera/Parallax.h"
#include "game/world/map/PlayMap.h"
#include "game/world/map/TileCollision.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/tile/TileLayers.h"

namespace kelvra {

namespace {
constexpr int32_t kLevelWithEndlessScroll = 6;
} // namespace

void TileHazardCheck(cEntity* entity) {
    IntArray* boxArray = world().map.tileCollisionBox;
    if (!entity || !boxArray) return;
    const CameraState& c = camera();
    const int32_t ox = TileLayerViewX(kPlayMapLayer);
    int32_t oy = TileLayerOrigin(kPlayMapLayer);
    // At the top of the endless level the test runs on over the map as if it repeated.
    if (levels().play.currentLevel == kLevelWithEndlessScroll && oy == 0)
        oy = c.endlessScrollLength - c.endlessScrollOffset;
    IntArray& box = *boxArray;
    box[kBoxX] = entity->x + (ox << 8);
    box[kBoxY] = entity->y + (oy << 8);
    box[kBoxPrevX] = entity->prevX + (ox << 8);
    // The view rose by the frame's scroll since the previous frame.
    box[kBoxPrevY] = entity->prevY + (oy << 8) + c.scrollSpeed * zrlib().frameDelta / 1000;
    box[kBoxVx] = box[kBoxX] - box[kBoxPrevX];
    box[kBoxVy] = box[kBoxY] - box[kBoxPrevY];
    box[kBoxLeft] = entity->boxLeft + ox;
    box[kBoxTop] = entity->boxTop + oy;
    box[kBoxRight] = entity->boxRight + ox;
    box[kBoxBottom] = entity->boxBottom + oy;
    box[kBoxContactRow] = 0;
    if (TileCollideBox() != 0 && !c.hazardImmune && c.moversDestroyed != kMoversDestroyedAll)
        EntityApplyDamage(entity, kHazardDamage, nullptr);
}

} // namespace kelvra
