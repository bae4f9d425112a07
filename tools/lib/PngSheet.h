#pragma once
// Picture sheets of sprite sources: PNG files decoded to 0xAARRGGBB pixels, and the encoder the tests
// use to make sheets at run time.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/lib/SpriteWriter.h"

namespace kelvra::tools {

// Any PNG colour type and depth, converted to 8-bit RGBA. Throws SpriteError for bytes that are not a
// PNG libpng can read.
SheetImage decodePng(const std::vector<uint8_t>& bytes);
SheetImage readPngSheet(const std::filesystem::path& file);

// An 8-bit RGBA PNG of the sheet. Throws SpriteError for a sheet whose pixels do not match its size.
std::vector<uint8_t> encodePng(const SheetImage& sheet);

} // namespace kelvra::tools
