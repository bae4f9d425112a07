#pragma once
// The interface element sprite of the kelvra_qvga interface tests, made by the data builder: 90 frames,
// each a 10 x 10 white box at its origin except frame 89 (the pause icon), which ends at its anchor; 24
// animations (the list arrows 22 and 23 among them), each showing frame 0 twice.
#include "gamelib/sprite/ASprite.h"
#include "runtime/vm/Allocation.h"
#include "tests/game/flow/FlowFixture.h"
#include "tools/lib/SpriteWriter.h"

namespace kelvra::test {

constexpr int kElementFrames = 90, kElementAnims = 24;
constexpr int kPauseIconFrame = 89;

inline ASprite* interfaceElements() {
    tools::SpriteSource sprite;
    tools::SpriteModule box;
    box.kind = 2;
    box.width = box.height = 10;
    box.colour = 0xFFFFFFFFu;
    sprite.modules.push_back(box);
    for (int f = 0; f < kElementFrames; ++f) {
        const int at = f == kPauseIconFrame ? -10 : 0;
        sprite.fmodules.push_back({0, at, at, 0});
        sprite.frames.push_back({1, f, 0, {at, at, 10, 10}});
    }
    for (int a = 0; a < kElementAnims; ++a) {
        sprite.anims.push_back({2, int(sprite.aframes.size())});
        sprite.aframes.push_back({0, 1, 0, 0, 0});
        sprite.aframes.push_back({0, 1, 0, 0, 0});
    }
    sprite.flags = tools::fitSpriteFlags(sprite);
    ASprite* s = newObject<ASprite>();
    return s->loadDefault(toByteArray(tools::encodeSprite(sprite)), 0) ? s : nullptr;
}

// A sprite of the start-up fixture's box sprite bytes, loaded.
inline ASprite* loadedSprite(const std::vector<uint8_t>& bytes) {
    ASprite* s = newObject<ASprite>();
    return s->loadDefault(toByteArray(bytes), 0) ? s : nullptr;
}

} // namespace kelvra::test
