/*
 * Builds small test inputs: a play map from rows of text, a sprite source from plain rectangles,
 * and frame times from given steps. The three parts are independent of each other. The map and
 * sprite builders return complete values and keep nothing, while the clock carries its totals from
 * one step to the next.
 */
#include "tools/lib/WorldFixtures.h"

#include <algorithm>

namespace kelvra::tools {

std::map<char, int> defaultArtLegend() {
    return {{'.', 255}, {'B', 'B'}, {'C', 'C'}, {'D', 'D'}};
}

PlayMapArt playMapFromArt(const std::vector<std::string>& rows, int tileSize, int viewX,
                          const std::map<char, int>& legend) {
    // kelvra_vga's 32 (20 in play mode 1), kelvra_qvga's 16.
    if (tileSize != 32 && tileSize != 20 && tileSize != 16)
        throw WorldFixtureError("a play map's tile size is 32, 20 or 16, not " + std::to_string(tileSize));
    if (rows.empty() || rows[0].empty()) throw WorldFixtureError("a play map needs at least one cell");
    // The defaults go in first so that the caller's entries can replace them as well as add new
    // ones.
    std::map<char, int> codes = defaultArtLegend();
    for (const auto& [c, code] : legend)
        codes[c] = code;
    PlayMapArt map;
    // The first row sets the width that the others must match.
    map.columns = static_cast<int>(rows[0].size());
    map.rows = static_cast<int>(rows.size());
    map.tileSize = tileSize;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (static_cast<int>(rows[r].size()) != map.columns)
            throw WorldFixtureError("row " + std::to_string(r) + " has " + std::to_string(rows[r].size()) +
                                    " cells, not " + std::to_string(map.columns));
        for (char c : rows[r]) {
            auto it = codes.find(c);
            if (it == codes.end())
                throw WorldFixtureError(std::string("the legend has no code for '") + c + "' (row " +
                                        std::to_string(r) + ")");
            // A code is tested when the art uses it, before it is narrowed to one byte.
            if (it->second < 0 || it->second > 255)
                throw WorldFixtureError(std::string("the code of '") + c + "' is outside 0..255");
            map.codes.push_back(static_cast<uint8_t>(it->second));
        }
    }
    map.info[kLayerInfoColumns] = map.columns;
    map.info[kLayerInfoRows] = map.rows;
    // The size in pixels: 10 columns of 32 give 320.
    map.info[kLayerInfoWidth] = map.columns * tileSize;
    map.info[kLayerInfoHeight] = map.rows * tileSize;
    map.info[kLayerInfoViewX] = viewX;
    return map;
}

SpriteSource rectangleSprite(const std::vector<RectangleFrame>& frames) {
    SpriteSource s;
    s.flags = 0x8000; // frame rectangles from the table
    for (const RectangleFrame& f : frames) {
        SpriteModule rect;
        rect.kind = 2;
        rect.width = f.width;
        rect.height = f.height;
        rect.colour = f.colour;
        // Taken before the push, so it is the index the new module is about to get.
        const int rectModule = static_cast<int>(s.modules.size());
        s.modules.push_back(rect);
        SpriteFrame frame;
        frame.first = static_cast<int>(s.fmodules.size());
        frame.rect = {0, 0, f.width, f.height};
        s.fmodules.push_back({rectModule, 0, 0, 0});
        if (!f.markers.empty()) {
            SpriteModule marker;
            marker.kind = 5;
            // One marker module serves all of this frame's points; only the positions differ.
            const int markerModule = static_cast<int>(s.modules.size());
            s.modules.push_back(marker);
            for (const auto& [x, y] : f.markers)
                s.fmodules.push_back({markerModule, x, y, 0});
        }
        // One for the rectangle plus one per marker. If two frames have two markers each, the
        // second starts at 3 and counts 3.
        frame.count = static_cast<int>(s.fmodules.size()) - frame.first;
        frame.rectCount = static_cast<int>(f.rects.size());
        s.rectTable.insert(s.rectTable.end(), f.rects.begin(), f.rects.end());
        const int index = static_cast<int>(s.frames.size());
        s.frames.push_back(frame);
        // Also read before its push, so animation i points at aframe i, which shows frame i.
        s.anims.push_back({1, static_cast<int>(s.aframes.size())});
        s.aframes.push_back({index, 1, 0, 0, 0});
    }
    // Runs once all the tables are filled, and adds to the flag set at the start instead of
    // replacing it.
    s.flags |= fitSpriteFlags(s);
    return s;
}

FakeFrameClock::Tick FakeFrameClock::step(int32_t ms) {
    constexpr int32_t kLongestFrame = 80;
    // The clock takes the raw step while game time takes the limited one: a step of 100 moves the
    // clock by 100 but game time by 80. A negative step moves the clock back and leaves game time
    // as it was.
    m_clock += ms;
    m_now.frameDelta = std::clamp(ms, 0, kLongestFrame);
    m_now.frameCount += 1;
    m_now.gameTime += m_now.frameDelta;
    m_now.frameClock = m_clock;
    return m_now;
}

} // namespace kelvra::tools
