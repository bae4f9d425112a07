#pragma once
// What the painter tests share: an offscreen picture made the library's current graphics, read back one
// pixel at a time, and sprites whose frames are squares of one colour each, so a pixel names the frame
// that covered it.
#include <gtest/gtest.h>

#include <vector>

#include "game/world/WorldState.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "runtime/vm/Allocation.h"
#include "tools/lib/SpriteWriter.h"
#include "tools/lib/WorldFixtures.h"

namespace kelvra::test {

// A black picture of w x h made current; pixel (x, y) as 0xRRGGBB.
class Canvas {
  public:
    Canvas(int32_t w, int32_t h) : image(Image::createImage(w, h)), px(newIntArray(1)) {
        zrlib().currentGraphics = zrlib().drawGraphics = image->getGraphics();
        clear();
    }
    ~Canvas() { zrlib().currentGraphics = zrlib().drawGraphics = nullptr; }
    void clear(int32_t colour = 0) const {
        Graphics* g = image->getGraphics();
        g->setClip(0, 0, image->getWidth(), image->getHeight());
        g->setColor(colour);
        g->fillRect(0, 0, image->getWidth(), image->getHeight());
    }
    int32_t at(int32_t x, int32_t y) const {
        image->getRGB(px, 0, 1, x, y, 1, 1);
        return (*px)[0] & 0xFFFFFF;
    }
    // What the picture keeps of an 0xRRGGBB colour (it stores fewer bits).
    static int32_t shown(int32_t rgb) {
        Image* one = Image::createImage(1, 1);
        Graphics* g = one->getGraphics();
        g->setColor(rgb);
        g->fillRect(0, 0, 1, 1);
        IntArray* v = newIntArray(1);
        one->getRGB(v, 0, 1, 0, 0, 1, 1);
        return (*v)[0] & 0xFFFFFF;
    }
    // Pixels of the given colour.
    int32_t count(int32_t colour) const {
        int32_t n = 0;
        for (int32_t y = 0; y < image->getHeight(); ++y)
            for (int32_t x = 0; x < image->getWidth(); ++x)
                n += at(x, y) == colour;
        return n;
    }
    Image* image;
    IntArray* px;
};

// Frame (and animation) i a side x side square of colours[i]; anims[i].count set from counts when given.
inline ASprite* squareSprite(const std::vector<uint32_t>& colours, int32_t side,
                             const std::vector<int>& counts = {}) {
    std::vector<tools::RectangleFrame> frames(colours.size());
    for (size_t i = 0; i < colours.size(); ++i) {
        frames[i].width = frames[i].height = side;
        frames[i].colour = 0xFF000000 | colours[i];
    }
    tools::SpriteSource source = tools::rectangleSprite(frames);
    for (size_t i = 0; i < counts.size() && i < source.anims.size(); ++i)
        source.anims[i].count = counts[i];
    const std::vector<uint8_t> bytes = tools::encodeSprite(source);
    ByteArray* data = newByteArray(static_cast<int32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<uint8_t*>(data->data()));
    auto* sprite = newObject<ASprite>();
    EXPECT_TRUE(sprite->loadDefault(data, 0));
    return sprite;
}

// Puts the sprite in slot n of the level's sprites, making the table when there is none.
inline void setLevelSprite(int32_t n, ASprite* sprite) {
    if (!world().level.featureSprites) world().level.featureSprites = newObjectArray(nullptr, 41);
    (*world().level.featureSprites)[n] = sprite;
}

} // namespace kelvra::test
