#pragma once
// What an entity does with the tile collision: after its free move the box is swept through the map
// (TileCollideBox), pushed out of walls, floors and ceilings by the case of the contact flags, and an
// entity on the ground follows the slope under it. Also the tile questions creature and hero code asks.
//
// Codes are compared as stored (255 empty, 24 a ledge edge, 26-65 slopes, 'D' carries nothing); the
// checks are literal, so codes 1-23 count as neither floor nor wall here. Every operation that reads the
// box rebuilds it first. Game thread only; one entity is resolved at a time through the world's box.
#include <cstdint>

#include "game/world/features/AttachZones.h"
#include "game/world/features/Pendulums.h"

namespace kelvra {

class cEntity;

void EntityResolveTileCollision(cEntity* entity);
void EntityContactResolve(cEntity* entity, int32_t code);
void EntityLandOnFloor(cEntity* entity);
void EntityStopBelowCeiling(cEntity* entity);
void EntityWallStopRight(cEntity* entity);
void EntityWallStopLeft(cEntity* entity);
void EntitySlopeVelocity(cEntity* entity);
// True when nothing supports the entity.
bool EntityNoSupportProbe(cEntity* entity);
void EntityClampToLevelBounds(cEntity* entity);
// True when the box, with the entity at (x, y) in 24.8, touches no solid tile; the entity is left as it
// was.
bool EntityBoxHitsTestRectAt(cEntity* entity, int32_t x, int32_t y);
// True when the hero can be reached through free cells inside the frame's area.
bool EntityTileCollision(cEntity* entity, int32_t frame);
bool EntityTileProbe(cEntity* entity);
bool EntityTileProbeLow(cEntity* entity);
bool EntityOnSlopeProbe(cEntity* entity);
bool EntitySlopeKindProbe(cEntity* entity);
bool HeroStepUpProbe(cEntity* entity);
bool HeroLedgeSnapProbe(cEntity* entity);
// The tile size the entity code measures in: kelvra_qvga keeps its own, else the play map's.
int32_t EntityTileSize();

// What the features (pendulums, attach zones) tell the support probe: the world's own answers unless a
// test puts its own in; null asks nothing. pendulumBob writes the left and right of a pendulum record's
// bob rectangle.
struct SupportFeatures {
    bool (*pendulumBob)(int32_t record, int32_t* left, int32_t* right) = PendulumBobSpan;
    bool (*attachZoneCurrent)() = AttachZoneRidden;
};
SupportFeatures& supportFeatures();

} // namespace kelvra
