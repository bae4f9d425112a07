#pragma once
// Pictures drawn by the data builder from a short description: flat shapes and text rendered with
// FreeType, for the splash and title pictures of the sample data set. Text is drawn without
// anti-aliasing, so a picture keeps the few colours its description names (a sprite sheet holds at
// most 256).
//
//   { "width": 600, "height": 300, "background": "0xFF000000",
//     "shapes": [
//       { "rect": [x, y, w, h], "colour": "0xFF..." },
//       { "ellipse": [x, y, w, h], "colour": "0xFF..." },            (filled, inside the box)
//       { "triangle": [x1, y1, x2, y2, x3, y3], "colour": "0xFF..." },
//       { "text": "KELVRA", "x": 300, "y": 20, "size": 96, "colour": "0xFF...",
//         "font": "DejaVuSans-Bold.ttf" (relative to the description; left out: the default font),
//         "align": "left" | "centre" }                               (y is the top of the line)
//     ] }
// Shapes are drawn in order; colours are 0xAARRGGBB (alpha 0 leaves the pixel transparent).
#include <filesystem>

#include <nlohmann/json.hpp>

#include "tools/lib/SpriteWriter.h"

namespace kelvra::tools {

// Throws SpriteError for a malformed description, a size outside 1..4096 or a font that cannot be read.
SheetImage renderPicture(const nlohmann::json& description, const std::filesystem::path& folder,
                         const std::string& where);
SheetImage renderPictureFile(const std::filesystem::path& file);

} // namespace kelvra::tools
