// kelvra_qvga's feature sprite slots. Where kelvra_vga only makes the empty cache arrays of a sprite and
// keeps its raw data, this program builds the module images the level will show (whole palettes, or
// the frames of chosen animations) while it loads, and then releases the raw data. A module left
// uncached has no source afterwards: the painter draws nothing for it and says so once (ASprite.h).
#include <iterator>

#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelLoaders.h"
#include "game/levels/loading/QvgaLoad.h"
#include "game/world/WorldState.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {

namespace {

// Which levels a row is for.
enum class Levels : int8_t { any, fourAndFive, others };

enum class Work : int8_t {
    cache,         // the palette's module images, all modules
    firstFrame,    // the modules of the frame of the animation's first aframe
    anim,          // the modules of every frame the animation shows
    alphaFromLast, // the palette's alpha from the last palette
    alpha,         // the palette's alpha set to value
    heroSetup,     // three palettes more, tinted copies of palette 0
    release,       // the raw data cleared
};

struct SlotWork {
    int8_t slot;
    Levels levels;
    Work work;
    int8_t palette;
    int16_t value; // the animation, or the alpha
};

// The slots loaded without their caches; every other slot is loaded with palette 0 cached and its raw
// data released by the sprite loader.
constexpr int8_t kPlainLoads[] = {0, 1, 3, 4, 10, 12, 20, 23, 24, 25, 29, 31, 32, 33};

// What each plainly loaded slot does with its sprite, in order.
constexpr SlotWork kSlotWork[] = {
    {0, Levels::any, Work::heroSetup, 0, 0},
    {1, Levels::any, Work::cache, 0, 0},
    {1, Levels::any, Work::firstFrame, 1, 4},
    {1, Levels::any, Work::release, 0, 0},
    {3, Levels::any, Work::cache, 0, 0},
    {3, Levels::any, Work::firstFrame, 1, 4},
    {3, Levels::any, Work::firstFrame, 1, 5},
    {3, Levels::any, Work::firstFrame, 1, 6},
    {3, Levels::any, Work::firstFrame, 1, 7},
    {3, Levels::any, Work::release, 0, 0},
    {4, Levels::fourAndFive, Work::alphaFromLast, 0, 0},
    {4, Levels::fourAndFive, Work::anim, 0, 7},
    {4, Levels::fourAndFive, Work::anim, 0, 8},
    {4, Levels::fourAndFive, Work::anim, 0, 17},
    {4, Levels::fourAndFive, Work::anim, 1, 17},
    {4, Levels::fourAndFive, Work::anim, 0, 18},
    {4, Levels::fourAndFive, Work::release, 0, 0},
    {4, Levels::others, Work::alphaFromLast, 0, 0},
    {4, Levels::others, Work::alphaFromLast, 1, 0},
    {4, Levels::others, Work::anim, 1, 3},
    {4, Levels::others, Work::anim, 1, 4},
    {4, Levels::others, Work::anim, 1, 5},
    {4, Levels::others, Work::anim, 1, 6},
    {4, Levels::others, Work::anim, 0, 0},
    {4, Levels::others, Work::anim, 0, 1},
    {4, Levels::others, Work::anim, 0, 2},
    {4, Levels::others, Work::anim, 0, 7},
    {4, Levels::others, Work::anim, 0, 8},
    {4, Levels::others, Work::anim, 0, 17},
    {4, Levels::others, Work::anim, 3, 17},
    {4, Levels::others, Work::anim, 0, 18},
    {4, Levels::others, Work::anim, 0, 9},
    {4, Levels::others, Work::anim, 0, 10},
    {4, Levels::others, Work::anim, 0, 11},
    {4, Levels::others, Work::anim, 0, 12},
    {4, Levels::others, Work::release, 0, 0},
    {10, Levels::any, Work::alphaFromLast, 0, 0},
    {10, Levels::any, Work::cache, 0, 0},
    {10, Levels::any, Work::release, 0, 0},
    {12, Levels::any, Work::cache, 0, 0},
    {12, Levels::any, Work::cache, 1, 0},
    {12, Levels::any, Work::release, 0, 0},
    {20, Levels::any, Work::cache, 0, 0},
    {20, Levels::any, Work::firstFrame, 1, 28},
    {20, Levels::any, Work::firstFrame, 1, 29},
    {20, Levels::any, Work::firstFrame, 1, 30},
    {20, Levels::any, Work::firstFrame, 1, 31},
    {20, Levels::any, Work::release, 0, 0},
    {23, Levels::any, Work::alphaFromLast, 0, 0},
    {23, Levels::any, Work::cache, 0, 0},
    {23, Levels::any, Work::release, 0, 0},
    {24, Levels::any, Work::cache, 0, 0},
    {24, Levels::any, Work::cache, 2, 0},
    {24, Levels::any, Work::firstFrame, 1, 4},
    {24, Levels::any, Work::firstFrame, 1, 12},
    {24, Levels::any, Work::release, 0, 0},
    {25, Levels::any, Work::cache, 0, 0},
    {25, Levels::any, Work::release, 0, 0},
    {31, Levels::any, Work::alphaFromLast, 0, 0},
    {31, Levels::any, Work::cache, 0, 0},
    {31, Levels::any, Work::release, 0, 0},
    {33, Levels::any, Work::alpha, 0, 221},
    {33, Levels::any, Work::cache, 0, 0},
    {33, Levels::any, Work::release, 0, 0},
};

constexpr int32_t kHeroTint = 0xBFF7BF;
constexpr int32_t kHeroPalettes = 3, kHeroFirstCopy = 2;
constexpr int32_t kHeroAlphas[kHeroPalettes] = {68, 136, 187};

bool rowFor(Levels when) {
    const int32_t level = levels().play.currentLevel;
    const bool fourAndFive = level == 4 || level == 5;
    return when == Levels::any || (when == Levels::fourAndFive) == fourAndFive;
}

bool plainLoad(int32_t n) {
    for (int8_t slot : kPlainLoads)
        if (slot == n) return true;
    return false;
}

// Three palettes added; palette 0 copied into palettes 2, 3 and 4, the copies after one that raised
// skipped; then every one of them tinted and made see-through by its own amount.
void heroSetup(ASprite* s) {
    for (int32_t i = 0; i < kHeroPalettes; ++i)
        s->addPalette();
    if (pendingException()) return;
    for (int32_t i = 0; i < kHeroPalettes; ++i)
        if (!LevelSpritePaletteCopy(s, kHeroFirstCopy + i)) break;
    for (int32_t i = 0; i < kHeroPalettes; ++i) {
        s->tintPalette(kHeroFirstCopy + i, kHeroTint);
        s->setPaletteAlphaDefault(kHeroFirstCopy + i, kHeroAlphas[i]);
    }
}

int32_t firstAFrameFrame(ASprite* s, int32_t anim) {
    if (!s->m_animAFrameCount || anim < 0 || anim >= s->m_animAFrameCount->length() ||
        s->getAFrameCount(anim) < 1)
        return -1;
    return s->getAFrameFrame(anim, 0);
}

void run(ASprite* s, const SlotWork& w) {
    switch (w.work) {
    case Work::cache:
        s->buildCacheImages(w.palette, 0, -1, -1);
        break;
    case Work::firstFrame:
        s->buildFrameCache(w.palette, firstAFrameFrame(s, w.value), -1);
        break;
    case Work::anim:
        s->buildAnimCache(w.palette, w.value, -1);
        break;
    case Work::alphaFromLast:
        s->setPaletteAlphaFromLast(w.palette);
        break;
    case Work::alpha:
        s->setPaletteAlphaDefault(w.palette, w.value);
        break;
    case Work::heroSetup:
        heroSetup(s);
        break;
    case Work::release:
        SpriteRawReleaseQvga(s);
        break;
    }
}

} // namespace

void SpriteRawReleaseQvga(ASprite* sprite) {
    SpriteStatics& statics = spriteStatics();
    const bool collect = statics.collectAfterLoad;
    statics.collectAfterLoad = false;
    sprite->freeRawData();
    statics.collectAfterLoad = collect;
}

void LevelSpriteSlotLoadQvga(int32_t n, int32_t entry) {
    const bool plain = plainLoad(n);
    ASprite* sprite = PackSpriteLoadDefault(entry, 1, !plain, !plain);
    ObjectArray* slots = world().level.featureSprites;
    if (!slots || n < 0 || n >= slots->length()) return;
    (*slots)[n] = sprite;
    // An empty entry gives no sprite: there is nothing to cache or release.
    if (!sprite || pendingException()) return;
    for (const SlotWork& w : kSlotWork) {
        if (w.slot != n || !rowFor(w.levels)) continue;
        run(sprite, w);
        if (pendingException()) return;
    }
}

} // namespace kelvra
