#pragma once
// kelvra_qvga's sample data set loaded by the real loaders and played in process: the program's picture,
// tiles, tables, string pool, texts and packs as its start-up makes them, a 320 x 240 canvas, the key
// arrays, and the tests' measures of a frame against pictures rebuilt from the sources.
#include <cstdint>

#include "classlib/vm/StaticClass.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/creatures/CreatureTypes.h"
#include "game/levels/play/PlayState.h"
#include "game/world/WorldState.h"
#include "game/world/camera/Parallax.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "runtime/platform/Variant.h"
#include "tests/game/levels/loading/SampleLevelFixture.h"

namespace kelvra::test {

inline constexpr int32_t kQvgaWidth = 320, kQvgaHeight = 240, kQvgaTile = 16;

// Two colours within the rounding of the sprites' 5-bit channels.
inline bool nearColour(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16}) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > 8 || d < -8) return false;
    }
    return true;
}

// A map pixel within `margin` of a live entity's box, where the entity may cover the map.
inline bool nearAnEntity(int32_t x, int32_t y, int32_t margin) {
    for (int32_t i = 0; i < entityTable().entityCount; ++i) {
        const cEntity* e = entityAt(i);
        if (!e || e->type == -1) continue;
        if (x >= e->boxLeft - margin && x <= e->boxRight + margin && y >= e->boxTop - margin &&
            y <= e->boxBottom + margin)
            return true;
    }
    return false;
}

class QvgaSampleLevelFixture : public SampleLevelFixture {
  protected:
    void SetUp() override {
        SampleLevelFixture::SetUp();
        selectVariant(qvgaVariant());
        zrlib().screenWidth = kQvgaWidth;
        zrlib().screenHeight = kQvgaHeight;
        ScreenStatics& screen = getStaticClass().screen;
        screen.tileSize = kQvgaTile;
        screen.viewWidth = screen.gameScreenWidth = kQvgaWidth;
        screen.viewHeight = screen.gameScreenHeight = kQvgaHeight;
        ASSERT_TRUE(GameTablesInit());
        ASSERT_TRUE(EntityConstantsInit());
        installSampleStringPool();
        g_packFiles().clear();
        for (const auto& [name, data] : sampleFiles("kelvra_qvga"))
            g_packFiles()[name] = data;
        clearTextStatics();
        TextStaticInit();
        zrlib().frameKeys = newByteArray(kGameKeyCount);
        zrlib().liveKeys = newByteArray(kGameKeyCount);
        canvas = Image::createImage(kQvgaWidth, kQvgaHeight);
        zrlib().currentGraphics = zrlib().drawGraphics = canvas->getGraphics();
    }
    void TearDown() override {
        PlayCallsReset();
        EntityTypesReset();
        zrlib().frameKeys = zrlib().liveKeys = nullptr;
        zrlib().trigTable = nullptr;
        zrlib().currentGraphics = zrlib().drawGraphics = nullptr;
        zrlib().fillImage = nullptr;
        zrlib().fillBuffer = nullptr;
        SampleLevelFixture::TearDown();
    }

    // How many of the canvas's pixels whose map pixel (at the play layer's view) the rebuilt picture
    // `want` draws, away from every entity, show it: {compared, matching}. want(x, y) gives 0 where it
    // draws nothing.
    template <class Want> std::pair<int, int> mapPixelsMatching(const Want& want, int32_t entityMargin) {
        constexpr int32_t kPlayLayer = 3;
        const int32_t viewX = TileLayerViewX(kPlayLayer), viewY = TileLayerOrigin(kPlayLayer);
        IntArray* argb = newIntArray(kQvgaWidth * kQvgaHeight);
        canvas->getRGB(argb, 0, kQvgaWidth, 0, 0, kQvgaWidth, kQvgaHeight);
        int compared = 0, matching = 0;
        for (int32_t y = 0; y < kQvgaHeight; ++y)
            for (int32_t x = 0; x < kQvgaWidth; ++x) {
                const int32_t mx = viewX + x, my = viewY + y;
                const uint32_t colour = want(mx, my);
                if (!colour || nearAnEntity(mx, my, entityMargin)) continue;
                ++compared;
                if (nearColour(uint32_t((*argb)[y * kQvgaWidth + x]), colour)) ++matching;
            }
        return {compared, matching};
    }

    Image* canvas = nullptr;
};

} // namespace kelvra::test
