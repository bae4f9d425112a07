#pragma once
// Play mode 1: every blocking cell of the map kills. The hero's box, held in view coordinates, is moved
// through the map in map coordinates, its previous position lowered by the frame's scroll so that a hero
// standing still is still swept through the cells the view passed over.
//
// Game thread only; uses the world's shared moving box.

namespace kelvra {

class cEntity;

void TileHazardCheck(cEntity* entity);

} // namespace kelvra
