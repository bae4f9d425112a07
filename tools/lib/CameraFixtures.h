#pragma once
// Camera preset sprites for the tests and the sample data: frame i holds one filled rectangle placed at
// its (x, y), so the frame's first module gives the preset rectangle (x, y, width, height).
#include <array>
#include <vector>

#include "tools/lib/SpriteWriter.h"

namespace kelvra::tools {

// One frame per rectangle (x, y, width, height). Throws SpriteError for a size the sprite cannot hold.
SpriteSource presetRectSprite(const std::vector<std::array<int, 4>>& rects);

} // namespace kelvra::tools
