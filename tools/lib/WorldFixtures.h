#pragma once
// Small worlds for the tests, drawn as text: a play map's collision codes with the matching info record
// of map layer 3, sprites of plain rectangles with marker points and frame rectangles, a seeded generator
// and a frame clock that steps by given frame times.
#include <array>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tools/lib/SpriteWriter.h"

namespace kelvra::tools {

class WorldFixtureError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Words of a tile layer's info record (15 ints) that a play map sets.
inline constexpr int kLayerInfoSize = 15;
inline constexpr int kLayerInfoColumns = 2;
inline constexpr int kLayerInfoRows = 3;
inline constexpr int kLayerInfoWidth = 4;
inline constexpr int kLayerInfoHeight = 5;
inline constexpr int kLayerInfoViewX = 12;

// Characters of the art and their stored codes: '.' empty (255), 'B', 'C' and 'D' their own character
// codes. A caller's legend adds to it and may replace these.
std::map<char, int> defaultArtLegend();

struct PlayMapArt {
    int columns = 0;
    int rows = 0;
    int tileSize = 0;
    std::vector<uint8_t> codes;                 // one stored code per cell, row-major
    std::array<int32_t, kLayerInfoSize> info{}; // columns, rows, pixel size and view x set; the rest 0
};

// Each string is a row, each character a cell. Throws WorldFixtureError for no rows, rows of different
// lengths, a character the legend does not hold, a code outside 0..255 or a tile size other than 32, 20
// or 16.
PlayMapArt playMapFromArt(const std::vector<std::string>& rows, int tileSize, int viewX = 0,
                          const std::map<char, int>& legend = {});

// A frame of a rectangle sprite: a filled rectangle of width x height at (0, 0), marker points, and frame
// rectangles (x, y, width, height) in the frame's rectangle table.
struct RectangleFrame {
    int width = 1, height = 1;
    uint32_t colour = 0xFFFFFFFF;
    std::vector<std::pair<int, int>> markers;
    std::vector<std::array<int, 4>> rects;
};

// One frame and one animation (a single aframe of time 1) per given frame, animation i showing frame i.
SpriteSource rectangleSprite(const std::vector<RectangleFrame>& frames);

// The seed every world test starts the shared generator with, so runs repeat.
inline constexpr int64_t kWorldFixtureSeed = 0x5EED1234;

// Frame times for the game's clock: each step gives the frame delta (capped at 80 ms as the frame update
// caps it), the frame count and the summed game time.
class FakeFrameClock {
  public:
    struct Tick {
        int32_t frameDelta = 0;
        int32_t frameCount = 0;
        int32_t gameTime = 0;
        int64_t frameClock = 0;
    };
    explicit FakeFrameClock(int64_t start = 0) : m_clock(start) {}
    Tick step(int32_t ms);
    const Tick& now() const { return m_now; }

  private:
    int64_t m_clock;
    Tick m_now;
};

} // namespace kelvra::tools
