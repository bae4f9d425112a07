// kelvra_qvga's 29 fixed steps of the play-mode-1 load (kind 5), as a table: the sounds of the level,
// the world header, the aim tables, the feature sprites of its two packs (21 slots, the module images
// of their palettes built and the raw data released at once), the tile sprites and the event chunk.
// The chunked part that follows is the one of kelvra_vga.
#include <string>

#include "game/GameValues.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelLoaders.h"
#include "game/levels/loading/Mode1Load.h"
#include "game/levels/loading/QvgaLoad.h"
#include "game/world/WorldState.h"
#include "gamelib/data/Pack.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/StringPool.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {

namespace {

enum class Act : int8_t {
    sounds,        // the current sound stopped, the level's sound entries read
    world,         // Mode1LevelSpritesLoad
    aimTables,     // Mode1PackEntriesLoad
    slots,         // the feature sprite table made
    open,          // pack `value` (a Pack) opened
    close,         // the open pack's stream closed
    onlyLevel6,    // the rest of the step runs on level 6 only
    load,          // slot = load(value, palette as the mask, no cache, raw data kept)
    loadCached,    // slot = load(value, palette as the mask, palette 0 cached, raw data released)
    alpha,         // the slot's palette see-through by value
    alphaFromLast, // the slot's palette alpha from its last palette
    cache,         // the slot's palette cached, all modules
    finish,        // the slot's raw data released
    hudIndicator,  // HudIndicatorInit
    tileSprite,    // Mode1SpriteSlotLoad(value)
    chunk,         // Mode1LevelChunkLoad
};

struct StepAct {
    int8_t step;
    Act act;
    int8_t slot;
    int16_t value;
    int8_t palette;
};

// The packs the steps open; their string constants are numbered by the program.
enum Pack : int16_t { kSpritesFirst, kSpritesSecond, kLevelInfo };
constexpr int32_t kSecondPackFirstStep = 17;

int32_t packConstant(int32_t pack) {
    switch (pack) {
    case kSpritesFirst:
        return pool::kPackMode1Sprites;
    case kSpritesSecond:
        return pool::kPackFeatureSprites;
    default:
        return pool::kPackLevelInfo;
    }
}
constexpr int32_t kLevelWithSlot6 = 6;

// Steps 6, 9, 14 and 26 do nothing.
constexpr StepAct kSteps[] = {
    {0, Act::sounds, 0, 0, 0},
    {1, Act::world, 0, 0, 0},
    {2, Act::aimTables, 0, 0, 0},
    {3, Act::slots, 0, 0, 0},
    {3, Act::open, 0, kSpritesFirst, 0},
    {4, Act::load, 0, 0, 3},
    {4, Act::alpha, 0, 128, 1},
    {4, Act::cache, 0, 0, 0},
    {4, Act::cache, 0, 0, 1},
    {4, Act::finish, 0, 0, 0},
    {5, Act::load, 1, 1, 3},
    {5, Act::alpha, 1, 128, 1},
    {5, Act::cache, 1, 0, 0},
    {5, Act::cache, 1, 0, 2},
    {5, Act::cache, 1, 0, 3},
    {5, Act::finish, 1, 0, 0},
    {7, Act::loadCached, 3, 3, 1},
    {8, Act::loadCached, 4, 4, 1},
    {10, Act::onlyLevel6, 0, 0, 0},
    {10, Act::load, 6, 6, 3},
    {10, Act::alpha, 6, 128, 1},
    {10, Act::cache, 6, 0, 0},
    {10, Act::cache, 6, 0, 1},
    {10, Act::cache, 6, 0, 2},
    {10, Act::finish, 6, 0, 0},
    {11, Act::loadCached, 7, 7, 1},
    {12, Act::load, 8, 8, 1},
    {12, Act::alpha, 8, 128, 0},
    {12, Act::cache, 8, 0, 0},
    {12, Act::finish, 8, 0, 0},
    {13, Act::load, 9, 9, 1},
    {13, Act::alpha, 9, 128, 0},
    {13, Act::cache, 9, 0, 0},
    {13, Act::finish, 9, 0, 0},
    {15, Act::load, 11, 11, 1},
    {15, Act::alpha, 11, 128, 0},
    {15, Act::cache, 11, 0, 0},
    {15, Act::finish, 11, 0, 0},
    {16, Act::close, 0, 0, 0},
    {17, Act::open, 0, kSpritesSecond, 0},
    {17, Act::load, 19, 11, 1},
    {17, Act::load, 20, 32, 1},
    {17, Act::loadCached, 18, 33, 1},
    {17, Act::alphaFromLast, 19, 0, 0},
    {17, Act::cache, 19, 0, 0},
    {17, Act::finish, 19, 0, 0},
    {17, Act::alphaFromLast, 20, 0, 0},
    {17, Act::cache, 20, 0, 0},
    {17, Act::finish, 20, 0, 0},
    {17, Act::hudIndicator, 0, 0, 0},
    {18, Act::load, 16, 34, 1},
    {18, Act::loadCached, 17, 35, 1},
    {18, Act::alpha, 16, 221, 0},
    {18, Act::cache, 16, 0, 0},
    {18, Act::finish, 16, 0, 0},
    {19, Act::loadCached, 14, 37, 1},
    {20, Act::loadCached, 13, 41, 1},
    {21, Act::loadCached, 12, 23, 1},
    {22, Act::load, 15, 24, 1},
    {22, Act::alphaFromLast, 15, 0, 0},
    {22, Act::cache, 15, 0, 0},
    {22, Act::finish, 15, 0, 0},
    {22, Act::close, 0, 0, 0},
    {23, Act::open, 0, kLevelInfo, 0},
    {24, Act::tileSprite, 0, 0, 0},
    {25, Act::tileSprite, 0, 1, 0},
    {27, Act::close, 0, 0, 0},
    {28, Act::chunk, 0, 0, 0},
};

ASprite* slotSprite(int32_t slot) {
    ObjectArray* slots = world().level.featureSprites;
    return slots && slot >= 0 && slot < slots->length() ? static_cast<ASprite*>((*slots)[slot]) : nullptr;
}

// Mode1LevelSpritesLoad, with the play-mode-1 flag that the popup and the touch layer read.
bool worldLoad() {
    levels().play.mode1Active = 1;
    return Mode1LevelSpritesLoad();
}

bool slotsCreate() {
    world().level.featureSprites = newObjectArray(nullptr, gameValues().levelLoading.mode1SpriteSlots);
    return world().level.featureSprites != nullptr;
}

// False when the step failed; `stop` ends the step early without failing it.
bool runAct(int32_t step, const StepAct& a, bool& stop) {
    const int32_t pack = packConstant(step < kSecondPackFirstStep ? kSpritesFirst : kSpritesSecond);
    switch (a.act) {
    case Act::sounds:
        GameSoundStopCurrentQvga();
        Mode1SoundEntriesPreloadQvga();
        return true;
    case Act::world:
        return worldLoad();
    case Act::aimTables:
        return Mode1PackEntriesLoad();
    case Act::slots:
        return slotsCreate();
    case Act::open:
        return LevelPackOpen(packConstant(a.value));
    case Act::close:
        PackStreamClose();
        dropPendingException();
        return true;
    case Act::onlyLevel6:
        stop = levels().play.currentLevel != kLevelWithSlot6;
        return true;
    case Act::load:
    case Act::loadCached:
        return Mode1FeatureLoad(pack, a.slot, a.value, a.palette, a.act == Act::loadCached);
    case Act::hudIndicator:
        HudIndicatorInit();
        return true;
    case Act::tileSprite:
        return Mode1SpriteSlotLoad(a.value);
    case Act::chunk:
        return Mode1LevelChunkLoad();
    default:
        break;
    }
    // The work on a loaded sprite; an empty entry left its slot null and there is none to do.
    ASprite* s = slotSprite(a.slot);
    if (!s) return true;
    switch (a.act) {
    case Act::alpha:
        s->setPaletteAlphaDefault(a.palette, a.value);
        break;
    case Act::alphaFromLast:
        s->setPaletteAlphaFromLast(a.palette);
        break;
    case Act::cache:
        s->buildCacheImages(a.palette, 0, -1, -1);
        break;
    case Act::finish:
        SpriteRawReleaseQvga(s);
        break;
    default:
        break;
    }
    return LevelStepClean("feature sprite slot " + std::to_string(a.slot));
}

} // namespace

bool Mode1FixedStepQvga(int32_t step) {
    for (const StepAct& a : kSteps) {
        if (a.step != step) continue;
        bool stop = false;
        if (!runAct(step, a, stop)) return false;
        if (stop) break;
    }
    return true;
}

} // namespace kelvra
