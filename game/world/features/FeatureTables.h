#pragma once
// The level's zones, decorations, attach zones and pendulums as the per-level loaders leave them; the
// features that update and paint them adopt these tables. Every reference is a collector root from
// installFeatureTables on. Game thread only.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

inline constexpr int32_t kZoneWords = 8;
inline constexpr int32_t kAttachZoneWords = 19;
inline constexpr int32_t kAttachPointWords = 4;
inline constexpr int32_t kPendulumWords = 14;

struct FeatureTables {
    ObjectArray* decorationSprites = nullptr;  // ASprite[5]
    IntArray* decorationSpriteMasks = nullptr; // by level bit: one bit per decoration slot
    // Decorations: static ones 4 ints each (x, y, sprite slot, frame), animated ones a player and a
    // position each, both grouped by paint set with the start of each set.
    IntArray* decorationFrames = nullptr;
    IntArray* decorationFrameStarts = nullptr; // int[5]
    ObjectArray* decorationPlayers = nullptr;
    IntArray* decorationPositions = nullptr;
    IntArray* decorationPlayerStarts = nullptr; // int[5]
    IntArray* decorationBounds = nullptr;       // int[4] work rectangle

    ShortArray* zoneTable = nullptr; // words 0-2 grid link, 3 x, 4 y, 5 width, 6 height, 7 code | param << 8
    ShortArray* zoneGrid = nullptr;
    int32_t zoneGridColumns = 0, zoneGridRows = 0;
    // The union of the bounds zones applied to the hero this frame (empty: map width, 0, map height, 0).
    int32_t zoneBoundsLeft = 0, zoneBoundsRight = 0, zoneBoundsTop = 0, zoneBoundsBottom = 0;

    ShortArray* attachZoneTable = nullptr;
    ShortArray* attachPointTable = nullptr; // x, y, previous point, next point (short indexes)
    ShortArray* attachZoneGrid = nullptr;
    int32_t attachZoneGridColumns = 0, attachZoneGridRows = 0;
    int32_t currentAttachZone = -1;

    ShortArray* pendulumTable = nullptr;
    ShortArray* pendulumGrid = nullptr;
    int32_t pendulumGridColumns = 0, pendulumGridRows = 0;
    int32_t pendulumTickTime = 0, pendulumTick = 0; // the swing clock: ms not yet ticked, ticks
    int32_t pendulumQueryCount = 0;
    int32_t heroPendulumLastX = 0; // the bob x when the hero landed while riding nothing

    // The level effect mode (0..2) and its flag bits, and the surface overlay's 40 ms clock.
    int32_t levelEffectMode = 0, levelEffectFlags = 0;
    int32_t overlayTimeAccumulator = 0, overlayTick = 0;

    // The three overlay images of a level and the procedural background images.
    ObjectArray* overlayImages = nullptr;
    int32_t proceduralStatics[5] = {};
};

FeatureTables& features();
void FeatureTablesReset();
void installFeatureTables();

} // namespace kelvra
