#pragma once
// The level's chain records as the level data stores them: 14 bytes each, little-endian, written one
// after the other without a header.
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace kelvra::tools {

class LevelObjectRecordError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct LevelObjectRecordSource {
    int x = 0, y = 0;     // start point, map pixels (signed 16-bit)
    int kind = 0;         // signed byte
    int count = 1;        // points, 0..255
    int halfSpacing = 0;  // pixels, 0..255
    int paramA = 0;       // signed 16-bit
    int paramB = 0;       // 0..255
    int paramC = 5;       // the object's third parameter, 5..260 (stored minus 5)
    int attachIndex = -1; // signed byte
    int value = 0;        // signed 16-bit
};

// Throws LevelObjectRecordError for a field outside its stored range.
std::vector<uint8_t> levelObjectRecordBytes(const std::vector<LevelObjectRecordSource>& records);

} // namespace kelvra::tools
