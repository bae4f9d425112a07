// The movers' offset copies in kelvra_vga: 46's and the craft's drawn at 30 % through the scaling screen
// effect, 75-85's at the scale their player holds, and the effect off again for what is drawn next.
#include <optional>
#include <ostream>
#include <vector>

#include "game/world/WorldState.h"
#include "tests/game/entities/movers/MoverFixture.h"
#include "tests/game/world/paint/PaintSupport.h"

namespace kelvra::test {
namespace {

constexpr int32_t kSide = 160;
constexpr uint32_t kBody = 0xFF0000, kShade = 0x0000FF;

// One opaque 16 x 16 image module as frame 0 and animation 0: palette 0 red, palette 1 blue.
tools::SpriteSource shadedSprite() {
    tools::SpriteSource src;
    src.flags = tools::kSpriteImageData;
    src.pixelFormat = 0x1600;
    std::vector<uint16_t> body(16, 0), shade(16, 0);
    body[1] = tools::colour5515(0xFF000000u | kBody);
    shade[1] = tools::colour5515(0xFF000000u | kShade);
    src.palettes = {body, shade};
    tools::SpriteModule module;
    module.width = module.height = kPoolFrameSide;
    module.pixels =
        tools::packPixels(0x1600, std::vector<uint8_t>(size_t(kPoolFrameSide) * kPoolFrameSide, 1), 16);
    src.modules = {module};
    src.fmodules = {{0, 0, 0, 0}};
    src.frames = {{1, 0, 0, {0, 0, kPoolFrameSide, kPoolFrameSide}}};
    src.aframes = {{0, 1, 0, 0, 0}};
    src.anims = {{1, 0}};
    return src;
}

class MoverShadeTest : public MoverFixture {
  protected:
    void SetUp() override {
        MoverFixture::SetUp();
        world().map.playMode = 1;
        zrlib().screenWidth = zrlib().screenHeight = kSide;
        ZRLib::initScreenBuffer();
        canvas.emplace(kSide, kSide);
    }
    void TearDown() override {
        canvas.reset();
        ZRLib::resetEffects();
        MoverFixture::TearDown();
    }
    struct Box {
        int32_t left, top, width, height;
        bool operator==(const Box&) const = default;
        friend std::ostream& operator<<(std::ostream& os, const Box& b) {
            return os << b.width << " x " << b.height << " at (" << b.left << ", " << b.top << ")";
        }
    };
    // The box of the pixels showing the colour (red or blue, as the picture keeps it); all zero when
    // there are none.
    Box boxOf(uint32_t colour) const {
        const int32_t shift = colour == kBody ? 16 : 0;
        int32_t l = kSide, t = kSide, r = -1, b = -1;
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
                if (((canvas->at(x, y) >> shift) & 0xFF) >= 0x80) {
                    l = std::min(l, x);
                    t = std::min(t, y);
                    r = std::max(r, x);
                    b = std::max(b, y);
                }
        return r < l ? Box{0, 0, 0, 0} : Box{l, t, r - l + 1, b - t + 1};
    }
    std::optional<Canvas> canvas;
};

TEST_F(MoverShadeTest, OffsetCopiesAreDrawnThroughTheScalingEffect) {
    struct Case {
        const char* what;
        int32_t type;
        Box copy; // 16 x 16 at 30 % is 16 * 30 / 100 + 1 = 5 pixels a side
    };
    // Every mover's frame at (20, 20); 46 carries its record's offset (5, 6) on both pictures.
    const Case cases[] = {
        {"type 46: small copy at +30, +30", kMoverType46, {55, 56, 5, 5}},
        {"the craft: small copy at +30, +30", kCraftType, {50, 50, 5, 5}},
        {"type 76: full-size copy at +10, +15", 76, {30, 35, 16, 16}},
        {"type 75: no copy", kMoverFirst75, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        canvas->clear();
        EntityTableInit();
        cEntity* e = nullptr;
        if (c.type == kCraftType) {
            e = makeCraft();
            giveSprite(e);
        } else {
            e = mover(1, c.type);
            word(e, 2, 0); // a running script
            if (c.type == kMoverType46) {
                word(e, 5, 5);
                word(e, 6, 6);
            }
        }
        e->sprite = loadSprite(shadedSprite());
        e->player->setSprite(e->sprite);
        e->player->m_animation = 0;
        e->x = e->y = 20 << 8;
        const int32_t ox = c.type == kMoverType46 ? 5 : 0, oy = c.type == kMoverType46 ? 6 : 0;
        if (c.type == kCraftType)
            Type47Draw(e);
        else if (c.type == kMoverType46)
            Type46Draw(e);
        else
            Type75to85Draw(e);
        EXPECT_EQ(boxOf(kBody), (Box{20 + ox, 20 + oy, 16, 16})) << "the mover itself";
        EXPECT_EQ(boxOf(kShade), c.copy) << "the copy in palette 1";
        EXPECT_EQ(zrlib().effectFlags & kBlitterEffects, 0);
        EXPECT_EQ(e->player->m_scale, -1) << "the main draw takes the entity's depth";
    }
}

} // namespace
} // namespace kelvra::test
