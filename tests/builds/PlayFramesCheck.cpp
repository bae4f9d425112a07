// Measures of frames dumped during play, over a rectangle of the game picture (kelvra_vga's 640 x 480,
// turned in its dumps, or kelvra_qvga's 320 x 240), so a script can tell what a frame shows without
// comparing it to an exact picture:
//
//   play_frames_check colours X Y WIDTH HEIGHT FRAME_PNG 0xAARRGGBB...
//       the pixels of one frame within a few steps of any of the colours given (a sprite's palettes);
//   play_frames_check brightness X Y WIDTH HEIGHT FRAME_PNG...
//       per frame, the mean of (r + g + b) / 3 over the rectangle, 0 to 255 (a dimmed scene is darker);
//   play_frames_check differ X Y WIDTH HEIGHT FRAME_A FRAME_B
//       the percentage (0 to 100) of the rectangle's pixels that differ between the two frames by more
//       than a little in some channel (a scene that scrolled differs almost everywhere, a still one not);
//   play_frames_check hero X Y WIDTH HEIGHT FRAME_PNG...
//       per frame, "<x> <bottom>" of the hero's shirt blue (data/levels/hero.json: the middle of
//       its columns and its lowest row), or "none" when fewer than a few such pixels show;
//   play_frames_check opening X Y WIDTH HEIGHT FRAME_PNG...
//       per frame, "<left> <width>" of the first run of at least 16 columns that show the hills' green
//       through the ground (a hole in the play map), or "none";
//   play_frames_check extent X Y WIDTH HEIGHT 0xAARRGGBB FRAME_PNG...
//       per frame, "<left> <top> <width> <height>" of the box around the pixels within a few steps of
//       the colour (a ring's size), or "none".
//   play_frames_check pose X Y WIDTH HEIGHT SHEET_JSON FRAME_PNG...
//       per frame, "<cell> right|left <x> <y>" of the hero's pose: the cell of its sheet (the picture
//       description data/levels/hero_sheet.json, 48 x 48 cells) that the frame shows, drawn as it
//       stands or mirrored, found by its pixels near the shirt, and its anchor (the cell's bottom middle,
//       the hero's feet) in the picture; "none" when no cell shows well enough;
//   play_frames_check cells SPRITE_JSON ANIMATION
//       the sheet cells the animation's frames show, in order without repeats: the sprite description's
//       frames name modules, whose x in the sheet over the cell width is the cell;
//   play_frames_check marks X Y WIDTH HEIGHT SPRITE_JSON ANIMATION,... FRAME_PNG...
//       per frame, which of the listed animations of the sprite description shows by its mark (the
//       colour of the first filled rectangle its frames draw), "none", or "several";
//   play_frames_check shift X Y WIDTH HEIGHT FRAME_PNG...
//       per frame, how far the map has moved right under the view since the first frame (the view's x
//       less the first frame's): the rectangle must show only the map, which moves less than 40 pixels
//       a frame.
//
// The pose measure knows only kelvra_vga's full-size sheet. One result a line; exit code 1 for a frame
// that is neither program's screen or does not hold the rectangle, 2 for bad usage.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/builds/TurnedFrame.h"
#include "tools/lib/PictureRender.h"

using kelvra::test::PictureFrame;

namespace {

struct Rect {
    int x, y, w, h;
};

int channel(uint32_t p, int shift) {
    return static_cast<int>(p >> shift & 0xFF);
}

// The hero sprite's shirt, 0x0040C0, as an RGB565 dump shows it; no tile of level 1 is this blue.
bool shirtBlue(uint32_t p) {
    return channel(p, 16) < 24 && std::abs(channel(p, 8) - 65) < 16 && std::abs(channel(p, 0) - 198) < 20;
}

// The hills of the background layer: green well above red and blue, also under the see-through
// controls, which grey what they cover.
bool hillGreen(uint32_t p) {
    return channel(p, 8) > channel(p, 16) + 25 && channel(p, 8) > channel(p, 0) + 25;
}

constexpr int kMinShirtPixels = 12, kMinOpening = 16;
// A mark shows with at least this many pixels (kelvra_qvga draws it at half size).
constexpr int kMinMarkPixels = 4;
// kelvra_qvga's picture is kelvra_vga's at half size: a quarter of the pixels, half the widths.
int minShirtPixels(const PictureFrame& t) {
    return t.upright() ? kMinShirtPixels / 4 : kMinShirtPixels;
}
int minOpening(const PictureFrame& t) {
    return t.upright() ? kMinOpening / 2 : kMinOpening;
}

// Dumps are RGB565 widened to 8 bits, so equal pictures match exactly; the margin only keeps a colour
// that one blend step apart from counting as a change.
constexpr int kSameMargin = 24;

bool differs(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(channel(a, shift) - channel(b, shift)) > kSameMargin) return true;
    return false;
}

// The hero's sheet: 48 x 48 cells side by side, each drawn with its feet on the bottom row and its middle
// at x 24, so mirroring a cell keeps its anchor.
constexpr int kCell = 48;
// A pose must show this share of its pixels, in hundredths (the controls grey what they cover a little,
// and their opaque parts hide some).
constexpr int kPoseShown = 80;
// How far a pose is tried around the place its shirt suggests (a shirt cut by the picture's edge or the
// controls' opaque parts).
constexpr int kPoseSlack = 3;

struct Pixel {
    int x, y;
    uint32_t colour;
};

struct Box {
    int left = std::numeric_limits<int>::max(), top = std::numeric_limits<int>::max(), right = -1,
        bottom = -1;
    void add(int x, int y) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    }
    bool empty() const { return right < 0; }
};

// One cell of the sheet as drawn facing right or mirrored: its drawn pixels from the cell's top left and
// the bounds of its shirt.
struct Pose {
    int cell;
    bool mirrored;
    std::vector<Pixel> pixels;
    Box shirt;
};

std::vector<Pose> posesOf(const kelvra::tools::SheetImage& sheet) {
    std::vector<Pose> poses;
    for (int cell = 0; (cell + 1) * kCell <= sheet.width; ++cell)
        for (bool mirrored : {false, true}) {
            Pose pose{cell, mirrored, {}, {}};
            for (int y = 0; y < kCell && y < sheet.height; ++y)
                for (int x = 0; x < kCell; ++x) {
                    const uint32_t p = sheet.argb[size_t(y) * size_t(sheet.width) + size_t(cell * kCell + x)];
                    if (p >> 24 == 0) continue;
                    const int at = mirrored ? kCell - 1 - x : x;
                    pose.pixels.push_back({at, y, p & 0xFFFFFF});
                    if (shirtBlue(p)) pose.shirt.add(at, y);
                }
            if (!pose.shirt.empty()) poses.push_back(std::move(pose));
        }
    return poses;
}

// The pose the picture shows within the rectangle: every pose is laid over the shirt found there, its
// shirt's left and top or right and bottom edges on the shirt's, and the one whose pixels agree best
// (drawn pixels that match, less those that do not) wins if enough of it shows.
std::string findPose(const PictureFrame& t, const Rect& r, const std::vector<Pose>& poses) {
    // The picture once, unturned: every pose is laid over it many times.
    const int width = t.width(), height = t.height();
    std::vector<uint32_t> picture(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture[size_t(y) * width + size_t(x)] = t.at(x, y);
    Box shirt;
    int count = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            if (shirtBlue(picture[size_t(y) * width + size_t(x)])) {
                shirt.add(x, y);
                ++count;
            }
    if (count < minShirtPixels(t)) return "none";
    // Drawn pixels that match, over every STEP-th pixel of the pose; the rest do not.
    const auto matching = [&picture, width, height](const Pose& pose, int ox, int oy, size_t step) {
        long matched = 0;
        for (size_t i = 0; i < pose.pixels.size(); i += step) {
            const Pixel& p = pose.pixels[i];
            const int x = ox + p.x, y = oy + p.y;
            if (x >= 0 && y >= 0 && x < width && y < height &&
                !differs(picture[size_t(y) * width + size_t(x)], p.colour))
                ++matched;
        }
        return matched;
    };
    const Pose* best = nullptr;
    long bestScore = 0;
    int bestX = 0, bestY = 0;
    for (const Pose& pose : poses) {
        const long size = long(pose.pixels.size());
        for (int edge = 0; edge < 2; ++edge) {
            const int baseX = edge ? shirt.right - pose.shirt.right : shirt.left - pose.shirt.left;
            const int baseY = edge ? shirt.bottom - pose.shirt.bottom : shirt.top - pose.shirt.top;
            for (int oy = baseY - kPoseSlack; oy <= baseY + kPoseSlack; ++oy)
                for (int ox = baseX - kPoseSlack; ox <= baseX + kPoseSlack; ++ox) {
                    // A quick look at one pixel in eight first: most places are far off.
                    constexpr long kSample = 8;
                    if ((matching(pose, ox, oy, kSample) + 2) * 100 * kSample < size * (kPoseShown - 10))
                        continue;
                    const long matched = matching(pose, ox, oy, 1);
                    const long score = 2 * matched - size;
                    if (matched * 100 < size * kPoseShown || score <= bestScore) continue;
                    best = &pose;
                    bestScore = score;
                    bestX = ox + kCell / 2;
                    bestY = oy + kCell;
                }
        }
    }
    if (!best) return "none";
    return std::to_string(best->cell) + (best->mirrored ? " left " : " right ") + std::to_string(bestX) +
           " " + std::to_string(bestY);
}

// How far the view moved right from A to B, by the map in the rectangle: the offset d (less than
// kMaxShift either way) for which B at x shows what A showed at x + d for most pixels; the smallest such
// offset when several agree as well.
constexpr int kMaxShift = 40;

int viewShift(const PictureFrame& a, const PictureFrame& b, const Rect& r) {
    int best = 0;
    long fewest = -1;
    for (int d : [] {
             std::vector<int> order{0};
             for (int i = 1; i < kMaxShift; ++i)
                 order.insert(order.end(), {i, -i});
             return order;
         }()) {
        long changed = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                if (x + d < 0 || x + d >= a.width() || differs(a.at(x + d, y), b.at(x, y))) ++changed;
        if (fewest < 0 || changed < fewest) {
            fewest = changed;
            best = d;
        }
    }
    return best;
}

// A sprite description as the builder reads it (comments allowed); throws when it does not parse.
nlohmann::json readSprite(const char* file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str(), nullptr, true, true);
}

// The cells of one animation of the hero's sprite description.
int animationCells(const char* file, const char* animation) {
    try {
        const nlohmann::json sprite = readSprite(file);
        std::vector<int> cells;
        for (const auto& step : sprite.at("animations").at(animation)) {
            const auto& frame = sprite.at("frames").at(step.at("frame").get<size_t>());
            const auto& module =
                sprite.at("modules").at(frame.at("modules").at(0).at("module").get<size_t>());
            const int cell = module.at("x").get<int>() / kCell;
            if (std::find(cells.begin(), cells.end(), cell) == cells.end()) cells.push_back(cell);
        }
        for (size_t i = 0; i < cells.size(); ++i)
            std::printf(i ? " %d" : "%d", cells[i]);
        std::printf("\n");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: animation %s: %s\n", file, animation, e.what());
        return 2;
    }
}

struct Mark {
    std::string animation;
    uint32_t colour;
};

// The mark of each animation of the comma-separated list: the colour of the first filled rectangle
// (module kind 2) its frames draw. Empty, with a message, when the file does not parse or an animation
// has no mark.
std::vector<Mark> animationMarks(const char* file, const std::string& list) {
    std::vector<Mark> marks;
    try {
        const nlohmann::json sprite = readSprite(file);
        std::stringstream names(list);
        for (std::string animation; std::getline(names, animation, ',');) {
            bool found = false;
            for (const auto& step : sprite.at("animations").at(animation)) {
                const auto& frame = sprite.at("frames").at(step.at("frame").get<size_t>());
                for (const auto& placed : frame.at("modules")) {
                    const auto& module = sprite.at("modules").at(placed.at("module").get<size_t>());
                    if (module.value("kind", 0) != 2) continue;
                    const std::string colour = module.at("colour").get<std::string>();
                    marks.push_back(
                        {animation, uint32_t(std::strtoul(colour.c_str(), nullptr, 16)) & 0xFFFFFF});
                    found = true;
                    break;
                }
                if (found) break;
            }
            if (!found) {
                std::fprintf(stderr, "%s: animation %s draws no mark\n", file, animation.c_str());
                return {};
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", file, e.what());
        return {};
    }
    return marks;
}

int usage() {
    std::fprintf(stderr,
                 "usage: play_frames_check brightness|hero|opening|shift X Y WIDTH HEIGHT FRAME_PNG...\n"
                 "       play_frames_check cells SPRITE_JSON ANIMATION\n"
                 "       play_frames_check pose X Y WIDTH HEIGHT SHEET_JSON FRAME_PNG...\n"
                 "       play_frames_check colours X Y WIDTH HEIGHT FRAME_PNG 0xAARRGGBB...\n"
                 "       play_frames_check differ X Y WIDTH HEIGHT FRAME_A FRAME_B\n"
                 "       play_frames_check extent X Y WIDTH HEIGHT 0xAARRGGBB FRAME_PNG...\n"
                 "       play_frames_check marks X Y WIDTH HEIGHT SPRITE_JSON ANIMATION,... FRAME_PNG...\n");
    return 2;
}

// The rectangle every frame is measured in, checked against each frame's picture.
Rect rect;

bool load(const char* file, kelvra::tools::SheetImage& out) {
    out = kelvra::tools::readPngSheet(file);
    const PictureFrame t{out};
    if (!t.valid()) {
        std::fprintf(stderr, "%s: %d x %d, neither the turned 480 x 640 screen nor the 320 x 240 one\n", file,
                     out.width, out.height);
        return false;
    }
    if (rect.x + rect.w > t.width() || rect.y + rect.h > t.height()) {
        std::fprintf(stderr, "%s: the rectangle is not inside the %d x %d picture\n", file, t.width(),
                     t.height());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "cells") return animationCells(argv[2], argv[3]);
    if (argc < 7) return usage();
    const std::string what = argv[1];
    const Rect r{std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5])};
    if (r.x < 0 || r.y < 0 || r.w <= 0 || r.h <= 0) {
        std::fprintf(stderr, "the rectangle is empty or starts outside the picture\n");
        return 2;
    }
    rect = r;
    const long area = long(r.w) * r.h;
    if (what == "differ") {
        if (argc != 8) return usage();
        kelvra::tools::SheetImage a, b;
        if (!load(argv[6], a) || !load(argv[7], b)) return 1;
        const PictureFrame ta{a}, tb{b};
        long changed = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                if (differs(ta.at(x, y), tb.at(x, y))) ++changed;
        std::printf("%ld\n", changed * 100 / area);
        return 0;
    }
    if (what == "colours") {
        if (argc < 8) return usage();
        kelvra::tools::SheetImage dump;
        if (!load(argv[6], dump)) return 1;
        std::vector<uint32_t> wanted;
        for (int i = 7; i < argc; ++i)
            wanted.push_back(static_cast<uint32_t>(std::strtoul(argv[i], nullptr, 16)) & 0xFFFFFF);
        const PictureFrame t{dump};
        long count = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                for (uint32_t c : wanted)
                    if (!differs(t.at(x, y), c)) {
                        ++count;
                        break;
                    }
        std::printf("%ld\n", count);
        return 0;
    }
    if (what == "extent") {
        if (argc < 8) return usage();
        const uint32_t wanted = static_cast<uint32_t>(std::strtoul(argv[6], nullptr, 16)) & 0xFFFFFF;
        for (int i = 7; i < argc; ++i) {
            kelvra::tools::SheetImage dump;
            if (!load(argv[i], dump)) return 1;
            const PictureFrame t{dump};
            int left = t.width(), top = t.height(), right = -1, bottom = -1;
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x)
                    if (!differs(t.at(x, y), wanted)) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
            if (right < 0)
                std::printf("none\n");
            else
                std::printf("%d %d %d %d\n", left, top, right - left + 1, bottom - top + 1);
        }
        return 0;
    }
    if (what == "marks") {
        if (argc < 9) return usage();
        const std::vector<Mark> marks = animationMarks(argv[6], argv[7]);
        if (marks.empty()) return 2;
        for (int i = 8; i < argc; ++i) {
            kelvra::tools::SheetImage dump;
            if (!load(argv[i], dump)) return 1;
            const PictureFrame t{dump};
            std::string shown = "none";
            for (const Mark& m : marks) {
                int count = 0;
                for (int y = r.y; y < r.y + r.h; ++y)
                    for (int x = r.x; x < r.x + r.w; ++x)
                        count += differs(t.at(x, y), m.colour) ? 0 : 1;
                if (count < kMinMarkPixels) continue;
                shown = shown == "none" ? m.animation : "several";
            }
            std::printf("%s\n", shown.c_str());
        }
        return 0;
    }
    if (what == "pose") {
        if (argc < 8) return usage();
        std::vector<Pose> poses;
        try {
            poses = posesOf(kelvra::tools::renderPictureFile(argv[6]));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", argv[6], e.what());
            return 2;
        }
        if (poses.empty()) {
            std::fprintf(stderr, "%s: no cell shows the shirt\n", argv[6]);
            return 2;
        }
        for (int i = 7; i < argc; ++i) {
            kelvra::tools::SheetImage dump;
            if (!load(argv[i], dump)) return 1;
            std::printf("%s\n", findPose(PictureFrame{dump}, r, poses).c_str());
        }
        return 0;
    }
    if (what == "shift") {
        kelvra::tools::SheetImage previous, dump;
        int view = 0;
        for (int i = 6; i < argc; ++i) {
            if (!load(argv[i], dump)) return 1;
            if (i > 6) view += viewShift(PictureFrame{previous}, PictureFrame{dump}, r);
            std::printf("%d\n", view);
            previous = std::move(dump);
        }
        return 0;
    }
    if (what == "hero" || what == "opening") {
        for (int i = 6; i < argc; ++i) {
            kelvra::tools::SheetImage dump;
            if (!load(argv[i], dump)) return 1;
            const PictureFrame t{dump};
            if (what == "hero") {
                int count = 0, left = t.width(), right = -1, bottom = -1;
                for (int y = r.y; y < r.y + r.h; ++y)
                    for (int x = r.x; x < r.x + r.w; ++x)
                        if (shirtBlue(t.at(x, y))) {
                            ++count;
                            left = std::min(left, x);
                            right = std::max(right, x);
                            bottom = std::max(bottom, y);
                        }
                if (count < minShirtPixels(t))
                    std::printf("none\n");
                else
                    std::printf("%d %d\n", (left + right) / 2, bottom);
                continue;
            }
            // A column belongs to the opening when most of its pixels in the rectangle are green.
            int runStart = -1, found = -1, width = 0;
            for (int x = r.x; x <= r.x + r.w && found < 0; ++x) {
                int green = 0;
                for (int y = r.y; x < r.x + r.w && y < r.y + r.h; ++y)
                    green += hillGreen(t.at(x, y)) ? 1 : 0;
                const bool open = x < r.x + r.w && 2 * green > r.h;
                if (open && runStart < 0) runStart = x;
                if (!open && runStart >= 0) {
                    if (x - runStart >= minOpening(t)) {
                        found = runStart;
                        width = x - runStart;
                    }
                    runStart = -1;
                }
            }
            if (found < 0)
                std::printf("none\n");
            else
                std::printf("%d %d\n", found, width);
        }
        return 0;
    }
    if (what != "brightness") return usage();
    for (int i = 6; i < argc; ++i) {
        kelvra::tools::SheetImage dump;
        if (!load(argv[i], dump)) return 1;
        const PictureFrame t{dump};
        long sum = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                const uint32_t p = t.at(x, y);
                sum += (channel(p, 0) + channel(p, 8) + channel(p, 16)) / 3;
            }
        std::printf("%ld\n", sum / area);
    }
    return 0;
}
