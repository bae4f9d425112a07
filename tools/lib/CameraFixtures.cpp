/*
 * Turns each rectangle into one module, one frame module, one frame and a one-frame animation,
 * linked by list positions.
 */
#include "tools/lib/CameraFixtures.h"

namespace kelvra::tools {

SpriteSource presetRectSprite(const std::vector<std::array<int, 4>>& rects) {
    SpriteSource s;
    for (const auto& [x, y, width, height] : rects) {
        SpriteModule rect;
        rect.kind = 2; // filled rectangle: no pixels needed
        rect.width = width;
        rect.height = height;
        rect.colour = 0xFFFFFFFF;
        // Each position is read before its push, so it names the element about to be added: for
        // the third rectangle, module, frame.first and index are 2.
        const int module = static_cast<int>(s.modules.size());
        s.modules.push_back(rect);
        SpriteFrame frame;
        frame.first = static_cast<int>(s.fmodules.size());
        frame.count = 1;
        frame.rect = {x, y, width, height};
        s.fmodules.push_back({module, x, y, 0});
        const int index = static_cast<int>(s.frames.size());
        s.frames.push_back(frame);
        s.anims.push_back({1, static_cast<int>(s.aframes.size())});
        s.aframes.push_back({index, 1, 0, 0, 0});
    }
    // Runs last because it is given the filled lists.
    s.flags |= fitSpriteFlags(s);
    return s;
}

} // namespace kelvra::tools
