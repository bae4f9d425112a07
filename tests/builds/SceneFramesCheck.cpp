// Checks the frames a headless run of the scene dumped: each one must be the picture of some scene
// frame k, rebuilt here from the data set's sources (tile sheet, sprite descriptions, map) without the
// game's code, with k never going back and at least three different frames seen.
//
// usage: scene_frames_check DATA_FOLDER FRAMES_FOLDER VIEW_WIDTH VIEW_HEIGHT
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/flow/SceneMotion.h"
#include "tools/lib/PngSheet.h"
#include "tools/lib/SpriteWriter.h"
#include "tools/lib/TileMapWriter.h"

namespace fs = std::filesystem;
using namespace kelvra;
using tools::SheetImage;

namespace {

// Colours travel through 16-bit palettes and the RGB565 screen: a channel may differ by this much.
constexpr int kChannelTolerance = 12;
// How far past the last matched frame a dump may be.
constexpr int kFrameSearch = 400;

// Comments in the JSON are skipped. A file that cannot be opened leaves the text empty, which the
// parser rejects with an exception, so it ends in main's catch like malformed JSON.
nlohmann::json readJson(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str(), nullptr, true, true);
}

struct Sprite {
    SheetImage sheet;
    tools::SpriteSource description;
};

// The sheet's name is taken relative to the folder of the description, so the check can run from
// any working directory.
Sprite readSprite(const fs::path& json) {
    nlohmann::json description = readJson(json);
    Sprite sprite;
    sprite.sheet = tools::readPngSheet(json.parent_path() / description.at("sheet").get<std::string>());
    sprite.description = tools::parseSpriteDescription(description, json.string());
    return sprite;
}

// Rounds towards minus infinity, where C++ division rounds towards zero; b must be positive.
// floorDiv(-1, 16) is -1 and floorMod(-1, 16) is 15, so a position just left of the map lands in
// the last column of the tile before it.
int floorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
int floorMod(int a, int b) {
    return a - floorDiv(a, b) * b;
}

// Rebuilds frames from the sources loaded once by the constructor. A picture depends on k alone,
// so frames can be asked for in any order or again.
class Scene {
  public:
    Scene(const fs::path& data, int width, int height) : width_(width), height_(height) {
        tiles_ = readSprite(data / "sprites" / "tiles.json");
        hero_ = readSprite(data / "sprites" / "hero.json");
        layers_ = tools::parseTileMap(readJson(data / "levels" / "scene.json"), "scene.json");
        if (layers_.size() < 2) throw std::runtime_error("scene.json has fewer than two layers");
        const tools::TileLayerSource& play = layers_[1];
        // The pixels the view can travel across the play map; the background position and the
        // hero's direction are derived from it too.
        range_ = play.columns * scene::kTileSize - width;
        // The play map is clamped and shown from its bottom (a map lower than the view gets a negative y).
        playY_ = play.rows * scene::kTileSize - height;
        // The top edge of the lowest kGroundRows rows, in map pixels; drawHero subtracts playY_ to
        // bring it into the view.
        groundY_ = (play.rows - scene::kGroundRows) * scene::kTileSize;
    }

    // The ARGB picture of frame k; alpha 0 where nothing was drawn.
    std::vector<uint32_t> picture(int k) const {
        std::vector<uint32_t> out(static_cast<size_t>(width_) * height_, 0);
        // Back to front: each step overwrites what lies under its drawn pixels, so the order
        // decides what is hidden.
        drawLayer(out, layers_[0], scene::backgroundX(k, range_), scene::backgroundY(k), true);
        drawLayer(out, layers_[1], scene::cameraX(k, range_), playY_, false);
        drawHero(out, k);
        return out;
    }

  private:
    // x and y count from the module's top left and must lie inside it; only the module index is
    // checked, by at().
    uint32_t sheetPixel(const Sprite& sprite, int module, int x, int y) const {
        const tools::SpriteModule& m = sprite.description.modules.at(static_cast<size_t>(module));
        return sprite.sheet.argb[static_cast<size_t>(m.y + y) * sprite.sheet.width + m.x + x];
    }

    // Goes through the view's pixels and looks up the map pixel behind each one; px and py are the
    // map position of the view's top left corner.
    void drawLayer(std::vector<uint32_t>& out, const tools::TileLayerSource& layer, int px, int py,
                   bool wraps) const {
        const int t = scene::kTileSize;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                int wx = px + x, wy = py + y;
                int c = floorDiv(wx, t), r = floorDiv(wy, t);
                // A wrapping layer repeats without end: with 10 columns, column -1 shows column 9
                // and column 10 shows column 0. Otherwise places outside the map keep what is
                // already drawn.
                if (wraps) {
                    c = floorMod(c, layer.columns);
                    r = floorMod(r, layer.rows);
                } else if (c < 0 || r < 0 || c >= layer.columns || r >= layer.rows) {
                    continue;
                }
                const size_t i = static_cast<size_t>(r) * layer.columns + c;
                const int cell = layer.cells[i];
                // A negative cell is empty and lets the layer below show.
                if (cell < 0) continue;
                // A layer may come without flags; its tiles are then drawn unmirrored.
                const int f = layer.flags.empty() ? 0 : layer.flags[i];
                int tx = floorMod(wx, t), ty = floorMod(wy, t);
                // Bit 1 mirrors the tile left to right, bit 2 top to bottom. In a 16-pixel tile,
                // column 3 is then read from column 12.
                if (f & 1) tx = t - 1 - tx;
                if (f & 2) ty = t - 1 - ty;
                const uint32_t argb = sheetPixel(tiles_, cell, tx, ty);
                // There is no blending: any pixel with alpha above 0 replaces the one below.
                if (argb >> 24) out[static_cast<size_t>(y) * width_ + x] = argb;
            }
    }

    void drawHero(std::vector<uint32_t>& out, int k) const {
        const tools::SpriteSource& d = hero_.description;
        const tools::SpriteFrame& frame = d.frames.at(static_cast<size_t>(scene::heroFrame(k)));
        const bool flip = scene::movingLeft(k, range_);
        // The hero's anchor stays at the middle of the view, on the ground's top edge; the layers
        // move behind it.
        const int ax = width_ / 2, ay = groundY_ - playY_;
        // A frame is a run of consecutive placed modules, later ones drawn over earlier ones.
        for (int n = 0; n < frame.count; ++n) {
            const tools::SpriteFModule& fm = d.fmodules.at(static_cast<size_t>(frame.first + n));
            const tools::SpriteModule& m = d.modules.at(static_cast<size_t>(fm.index));
            // Mirrors the placement about the anchor: a module at x 4, 10 wide, covers 4 to 13
            // and, flipped, starts at -14 and covers -14 to -5. Its pixel columns are reversed
            // below to match.
            const int left = flip ? -fm.x - m.width : fm.x;
            for (int j = 0; j < m.height; ++j)
                for (int i = 0; i < m.width; ++i) {
                    const int x = ax + left + i, y = ay + fm.y + j;
                    if (x < 0 || y < 0 || x >= width_ || y >= height_) continue;
                    const uint32_t argb = sheetPixel(hero_, fm.index, flip ? m.width - 1 - i : i, j);
                    if (argb >> 24) out[static_cast<size_t>(y) * width_ + x] = argb;
                }
        }
    }

    int width_, height_;
    Sprite tiles_, hero_;
    std::vector<tools::TileLayerSource> layers_;
    int range_ = 0, playY_ = 0, groundY_ = 0;
};

// Alpha is ignored, so a place where nothing was drawn is compared as black.
bool near(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) >
            kChannelTolerance)
            return false;
    return true;
}

// Compares every `step`-th pixel; returns the first differing index or -1.
long firstDifference(const SheetImage& frame, const std::vector<uint32_t>& expected, size_t step) {
    // The frame must have at least as many pixels as the expected picture; main checks the size
    // first.
    for (size_t i = 0; i < expected.size(); i += step)
        if (!near(frame.argb[i], expected[i])) return static_cast<long>(i);
    return -1;
}

bool blank(const SheetImage& frame) {
    return std::all_of(frame.argb.begin(), frame.argb.end(),
                       [&](uint32_t p) { return (p & 0xFFFFFF) == (frame.argb[0] & 0xFFFFFF); });
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: scene_frames_check DATA_FOLDER FRAMES_FOLDER VIEW_WIDTH VIEW_HEIGHT\n");
        return 2;
    }
    try {
        const int width = std::atoi(argv[3]), height = std::atoi(argv[4]);
        Scene scene(argv[1], width, height);
        std::vector<fs::path> dumps;
        for (const auto& entry : fs::directory_iterator(argv[2]))
            if (entry.path().extension() == ".png") dumps.push_back(entry.path());
        // Dumps are taken in the order of their names, so the names must sort in the order of
        // time: frame10 would come before frame9.
        std::sort(dumps.begin(), dumps.end());

        // Neighbouring dumps search overlapping ranges of k, so pictures are kept once built.
        // Adding to a map leaves references to its other entries valid.
        std::map<int, std::vector<uint32_t>> pictures;
        auto picture = [&](int k) -> const std::vector<uint32_t>& {
            auto it = pictures.find(k);
            if (it == pictures.end()) it = pictures.emplace(k, scene.picture(k)).first;
            return it->second;
        };
        int last = 0, matched = 0, distinct = 0;
        bool started = false;
        for (const fs::path& dump : dumps) {
            SheetImage frame = tools::readPngSheet(dump);
            if (frame.width != width || frame.height != height) {
                std::fprintf(stderr, "%s: %dx%d, not %dx%d\n", dump.c_str(), frame.width, frame.height, width,
                             height);
                return 1;
            }
            // The window shows a blank picture until the game's first frame.
            if (!started && blank(frame)) continue;
            // From here on a blank dump is no longer skipped and must match like any other.
            started = true;
            int found = -1;
            // Starts at the last match itself, since two dumps may show the same frame, and takes
            // the smallest k that fits. Comparing one pixel in 97 first rejects most wrong frames
            // cheaply.
            for (int k = last; k < last + kFrameSearch && found < 0; ++k)
                if (firstDifference(frame, picture(k), 97) < 0 && firstDifference(frame, picture(k), 1) < 0)
                    found = k;
            if (found < 0) {
                const std::vector<uint32_t>& near = picture(last);
                // Cannot be -1, because frame last was among those that failed. The index is split
                // into x and y: 1000 in a picture 320 wide is (40, 3).
                const long at = firstDifference(frame, near, 1);
                std::fprintf(stderr,
                             "%s matches no scene frame from %d on; against frame %d the first difference is "
                             "at (%ld, %ld): 0x%06X, expected 0x%06X\n",
                             dump.c_str(), last, last, at % width, at / width, frame.argb[at] & 0xFFFFFF,
                             near[at] & 0xFFFFFF);
                return 1;
            }
            // The first match counts even when it is frame 0, where last starts. Matches 0, 0, 3,
            // 3, 5 give three different frames.
            if (matched == 0 || found != last) ++distinct;
            last = found;
            ++matched;
            // Frames before the last match are not searched again; the match itself stays for the
            // next dump.
            pictures.erase(pictures.begin(), pictures.lower_bound(last));
        }
        std::printf("%d frames matched, %d different scene frames, the last %d\n", matched, distinct, last);
        // A folder without usable dumps also fails here, with 0 different frames.
        if (distinct < 3) {
            std::fprintf(stderr, "the scene did not move: %d different frames\n", distinct);
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "scene_frames_check: %s\n", e.what());
        return 1;
    }
}
