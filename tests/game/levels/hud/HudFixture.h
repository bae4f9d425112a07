#pragma once
// The HUD and overlay tests: the menu fixture's fonts, texts and 640 x 480 picture as the current
// Graphics, the sample HUD sprite (slot 32) and section banner coin (slot 10) built from data/levels by
// the data builder, map layer 3 with a chosen view, a hero, and 40 ms frames. Pixel oracles paint the
// sprite's own frames on a scratch picture, so the tests check where and in which palette the HUD paints,
// not how the painter draws.
#include <filesystem>

#include "game/entities/core/Entity.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/flow/text/BitmapText.h"
#include "game/levels/hud/Hud.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/world/WorldState.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/vm/Allocation.h"
#include "tests/game/flow/menus/MenuFixture.h"

namespace kelvra::test {

inline std::filesystem::path sampleLevelsFolder() {
    return std::filesystem::path(KELVRA_SOURCE_DIR) / "data" / "levels";
}

// A sprite with its module images cached per palette, as the level loads make them.
inline ASprite* spriteOf(const tools::SpriteSource& source) {
    auto* sprite = newObject<ASprite>();
    if (!sprite->load(toByteArray(tools::encodeSprite(source)), 0, 0xFFFFFF, true)) return nullptr;
    for (int32_t p = 0; p < sprite->m_paletteCount; ++p)
        sprite->buildCacheImages(p, 0, -1, -1);
    return sprite;
}

inline ASprite* sampleSprite(const std::filesystem::path& description) {
    return spriteOf(tools::loadSpriteDescription(description));
}

class HudFixture : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        resetHudStatics();
        world().level.featureSprites = newObjectArray(nullptr, kFeatureSlotCount);
        hudSprite = sampleSprite(sampleLevelsFolder() / "hud.json");
        ASSERT_NE(hudSprite, nullptr);
        setSlot(kHudSpriteSlot, hudSprite);
        setSlot(kHudBannerSpriteSlot, sampleSprite(sampleLevelsFolder() / "coin.json"));
        setView(0, 0);
        hero = newObject<cEntity>();
        entityTable().heroEntity = hero;
        zrlib().frameDelta = 40;
        zrlib().frameCount = 0;
    }
    void TearDown() override {
        resetHudStatics();
        clearTileLayerStatics();
        zrlib().frameDelta = zrlib().frameCount = 0;
        MenuFixture::TearDown();
    }
    static void resetHudStatics() {
        WorldStaticsReset();
        EntityTableReset();
        LevelLoadStaticsReset();
        EntityStandInReset();
        HudStaticsReset();
    }

    static void setSlot(int32_t slot, ASprite* sprite) { (*world().level.featureSprites)[slot] = sprite; }

    // Map layer 3 seen from (viewX, viewY).
    static void setView(int32_t viewX, int32_t viewY) {
        clearTileLayerStatics();
        TileLayerSetup(640, 480, 32, 32);
        TileLayerAlloc(3, false);
        auto* info = static_cast<IntArray*>((*tileLayers().layerInfo)[3]);
        (*info)[kTileViewX] = viewX;
        (*info)[kTileViewY] = viewY;
    }

    // The picture cleared, as the current Graphics. Pictures are reused: the tests paint many frames.
    void clearScreen() {
        Graphics* g = screen->getGraphics();
        g->setClip(0, 0, 640, 480);
        g->setColor(0);
        g->fillRect(0, 0, 640, 480);
        zrlib().currentGraphics = g;
    }
    // The scratch picture cleared, for the oracles.
    Graphics* clearScratch() const {
        if (!scratch) scratch = picture(640, 480);
        Graphics* g = scratch->getGraphics();
        g->setColor(0);
        g->fillRect(0, 0, 640, 480);
        return g;
    }

    // Marker n of a frame of the HUD sprite.
    std::pair<int32_t, int32_t> marker(int32_t frame, int32_t n) const {
        IntArray* m = HudFrameMarkers(hudSprite, frame);
        if (!m || 2 * n + 1 >= m->length()) {
            ADD_FAILURE() << "frame " << frame << " has no marker " << n;
            return {0, 0};
        }
        return {(*m)[2 * n], (*m)[2 * n + 1]};
    }

    // The pixel at the point where `paint` puts a sprite part on an empty picture.
    template <typename Paint> uint16_t pixelOf(Paint paint, int32_t x, int32_t y) const {
        paint(clearScratch());
        return pixel(scratch, x, y);
    }
    // How many pixels of the picture have this colour.
    static int32_t count(Image* image, uint16_t colour) {
        int32_t n = 0;
        for (int32_t y = 0; y < image->getHeight(); ++y)
            for (int32_t x = 0; x < image->getWidth(); ++x)
                n += pixel(image, x, y) == colour;
        return n;
    }
    // The number of pixels of `colour` that `paint` puts on an empty picture.
    template <typename Paint> int32_t countOf(Paint paint, uint16_t colour) const {
        paint(clearScratch());
        return count(scratch, colour);
    }
    // The colour of text in a font slot and palette.
    uint16_t textColour(int32_t slot, int32_t palette) const {
        ASprite* font = static_cast<ASprite*>((*flow().canvas.fontSlots)[slot]);
        const int32_t saved = font->getCurrentPalette();
        const uint16_t c = pixelOf(
            [&](Graphics* g) {
                font->setPalette(palette);
                StringDraw(font, g, String::initFromCString("A"), nullptr, 10, 10, 20, false);
            },
            11, 11);
        font->setPalette(saved);
        return c;
    }

    mutable Image* scratch = nullptr;
    ASprite* hudSprite = nullptr;
    cEntity* hero = nullptr;
};

} // namespace kelvra::test
