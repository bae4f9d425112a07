#pragma once
// Anchor points: fixed spots of a level the hero can target, 7-short records in `anchorPoints` (words
// 0-2 their link in anchorGrid: x, y, parameter, state 0 ready, 1 active, 2 struck, 3 recovering). Only
// the painter moves a struck anchor on (2 -> 3 after one paint, 3 -> 0 when the recovery animation shows
// its last aframe), so an anchor that is not painted keeps its state. Game thread only.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

// anchorGrid for the current map. False when the object pool ran out.
bool AnchorGridCreate();
// Builds anchorPoints from the level's 8-byte anchor records (a trailing part record is ignored) and files
// them in anchorGrid, which must exist. False when the object pool ran out.
bool AnchorPointsRead(ByteArray* entry);
// The anchor the hero should take from (x, y): among those on screen in the cells around the point, one
// level with or above the point beats one below; the nearest wins and ties keep the first found. -1 none.
int32_t AnchorPointNearest(int32_t x, int32_t y);
// Paints the anchors filed around the view origin and runs their paint-driven states.
void AnchorPointsDraw(int32_t viewX, int32_t viewY);
void AnchorPointsClear();

} // namespace kelvra
