// The level's sprites and tile layers: the level info row, the tile sprites of the five layers, the
// feature sprites chosen by the level masks, the decoration sprites and the tile layer maps.
#include <algorithm>

#include "game/GameValues.h"
#include "game/flow/loading/Transition.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/loading/LevelLoaders.h"
#include "game/levels/loading/QvgaLoad.h"
#include "game/world/LevelTables.h"
#include "game/world/WorldState.h"
#include "game/world/features/FeatureTables.h"
#include "gamelib/data/Pack.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/StringPool.h"
#include "runtime/lang/StringCText.h"
#include "runtime/lang/System.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

constexpr int32_t kLayerTopAnchor = 16;
// A row byte of 2 or more becomes the flag 1 handed to TileLayerInit; 0, 1 and negative bytes
// become 0.
constexpr int32_t kWrapCode = 2;
// Only the static_assert in FeatureSpriteLoadStep uses this, to keep the slot inside the feature
// table. featureSlotLoad has no case for it, so it takes the default path.
constexpr int32_t kStartupSpriteSlot = 22;

int32_t currentLevel() {
    return levels().play.currentLevel;
}

std::string packLabel(int32_t constant) {
    String* name = StringLiteralPool(constant);
    return "pack \"" + (name ? toCText(name) : std::string("?")) + "\"";
}

// Byte k of the level's row, signed; 0 outside the table (then no layer and no slot is used).
int32_t rowByte(int32_t k) {
    return LevelByteTableGet(k);
}

ObjectArray* levelSprites() {
    return levelLoad().sprites.levelSprites;
}

// Null for a missing table, an index outside it or an empty slot, so callers need one test for all
// three. The cast is unchecked: the table may hold nothing but sprites.
ASprite* slotSprite(ObjectArray* slots, int32_t s) {
    return slots && s >= 0 && s < slots->length() ? static_cast<ASprite*>((*slots)[s]) : nullptr;
}

// Checks against the pack that is open now; `constant` only names the pack in the message, so the
// caller must have opened the same one.
bool entryPresent(int32_t constant, int32_t entry) {
    if (entry >= 0 && entry < PackEntryCount()) return true;
    LoadFailureDetail(packLabel(constant) + " entry " + std::to_string(entry) + " is missing");
    return false;
}

} // namespace

std::string LevelPackLabel(int32_t constant) {
    return packLabel(constant);
}

// Bits 2, 5 and 9 are skipped, one more added at each comparison: level 2 gives 2 + 1 = 3, level 5
// gives 5 + 1 + 1 = 7, level 7 gives 7 + 1 + 1 + 1 = 10.
int32_t LevelBitOf(int32_t level) {
    return level + (level >= 2) + (level > 3) + (level > 6);
}

// Success is judged by the pack name being set after the call, not by the absence of an exception,
// which is dropped either way.
bool LevelPackOpen(int32_t constant) {
    PackOpen(StringLiteralPool(constant));
    dropPendingException();
    if (packStatics().packName) return true;
    LoadFailureDetail(packLabel(constant) + " cannot be opened");
    return false;
}

// Failure leaves no exception pending from the read, but the pack stays open: closing it is up to
// the caller.
ByteArray* LevelEntryRead(int32_t constant, int32_t entry) {
    if (!entryPresent(constant, entry)) return nullptr;
    ByteArray* data = PackReadEntry(entry);
    // Bytes that come back together with a pending exception are refused too, since they may be
    // incomplete.
    if (!data || exceptionPending(0)) {
        dropPendingException();
        LoadFailureDetail(packLabel(constant) + " entry " + std::to_string(entry) + " cannot be read");
        return nullptr;
    }
    return data;
}

// Load steps end with this call, so an exception raised by a decoder that returns nothing useful
// still turns into a failed step. The trace is printed before the exception is dropped.
bool LevelStepClean(const std::string& what) {
    if (!exceptionPending(0)) return true;
    printStackTrace();
    dropPendingException();
    LoadFailureDetail(what + " is damaged");
    return false;
}

bool LevelInfoLoad() {
    if (!entryPresent(pool::kPackLevelInfo, 0)) return false;
    Object* table = PackReadEntryArray(0);
    // The type is tested before the cast, because the entry's own contents decide which kind of
    // array comes back.
    if (!table || !instanceOf(table, Cls::ByteArray)) {
        dropPendingException();
        LoadFailureDetail(packLabel(pool::kPackLevelInfo) + " entry 0 holds no level info table");
        return false;
    }
    // The table must reach the end of the current level's row: level 2 needs three full rows.
    // Extra rows are accepted.
    const int32_t rowEnd = kLevelInfoRowBytes * (currentLevel() + 1);
    if (static_cast<ByteArray*>(table)->length() < rowEnd) {
        LoadFailureDetail(packLabel(pool::kPackLevelInfo) + " entry 0 has no row for level " +
                          std::to_string(currentLevel()));
        return false;
    }
    world().level.levelInfoTable = static_cast<ByteArray*>(table);
    // Byte 0 of the row is the number of tile sprite slots. A negative byte is clamped to 0 and
    // gives an empty table, so the layer steps then find no slot to fill.
    const int32_t count = std::max(rowByte(0), 0);
    levelLoad().sprites.levelSprites = newObjectArray(nullptr, count);
    return levelLoad().sprites.levelSprites != nullptr;
}

// Row byte 1 + layer names the layer's sprite slot. A slot of -1 or one outside the table means
// there is nothing to load, and the step succeeds.
bool LevelResourceLoadStep(int32_t layer) {
    const int32_t s = rowByte(1 + layer);
    if (s == -1 || s >= rowByte(0) || s < 0) return true;
    ObjectArray* slots = levelSprites();
    if (!slots || s >= slots->length()) return true;
    // Layers may share a slot, so a sprite that an earlier layer loaded is kept. Slot s comes from
    // entry s + 1, entry 0 being the info table.
    if (!(*slots)[s]) {
        if (!entryPresent(pool::kPackLevelInfo, s + 1)) return false;
        if (currentLevel() == 2 && (s == 2 || s == 5 || s == 14))
            SpriteSlotLoad(s);
        else
            (*levelSprites())[s] = PackSpriteLoadDefault(s + 1, 1, true, true);
    }
    // Layer 4 also brings the tile attribute table, from entry s + 16: slot 3 reads entry 19. This
    // runs even when the sprite was already there.
    if (layer == 4) {
        ByteArray* nibbles = LevelEntryRead(pool::kPackLevelInfo, s + 16);
        if (!nibbles) return false;
        world().level.tileAttributes = nibbles;
    }
    return LevelStepClean(packLabel(pool::kPackLevelInfo) + " entry " + std::to_string(s + 1));
}

// Returns nothing: a sprite that fails to load leaves the slot null, and a pending exception is
// left for the caller's LevelStepClean.
void SpriteSlotLoad(int32_t slot) {
    ObjectArray* slots = levelSprites();
    if (!slots || slot < 0 || slot >= slots->length()) return;
    if (!(*slots)[slot]) (*levelSprites())[slot] = PackSpriteLoad(slot + 1, 0, 0, 0, false, false);
    auto* sprite = slotSprite(levelSprites(), slot);
    if (!sprite) return;
    sprite->buildCacheImages(1, 0, -1, -1);
    // A sprite with a single palette keeps its current one, as index 1 would be outside its
    // palettes.
    if (sprite->m_paletteCount > 1) sprite->m_currentPalette = 1;
}

bool FeatureSpriteTablesCreate() {
    if (!entryPresent(pool::kPackFeatureSprites, 0)) return false;
    Object* masks = PackReadEntryArray(0);
    if (!masks || !instanceOf(masks, Cls::ShortArray)) {
        dropPendingException();
        LoadFailureDetail(packLabel(pool::kPackFeatureSprites) + " entry 0 holds no sprite masks");
        return false;
    }
    levelLoad().sprites.featureSpriteMasks = static_cast<ShortArray*>(masks);
    LevelData& l = world().level;
    // An existing slot table is kept with the sprites it already holds; only the masks are
    // replaced. The decoration table, in contrast, is made new each time.
    if (!l.featureSprites) l.featureSprites = newObjectArray(nullptr, kFeatureSlotCount);
    return l.featureSprites != nullptr;
}

namespace {

ASprite* featureLoad(int32_t entry, int32_t mask, bool cache) {
    return PackSpriteLoadDefault(entry, mask, cache, cache);
}

// What a feature slot needs beyond the plain load: palettes, alpha and caches by slot.
ASprite* featureSlotLoad(int32_t n) {
    const int32_t level = currentLevel();
    const bool levels45 = level == 4 || level == 5;
    ASprite* s = nullptr;
    switch (n) {
    case 0:
        // Palettes 2 to 4 are filled below while three are added here, so the sprite has to bring
        // two of its own. They become tinted copies of palette 0 with alphas 68, 136 and 187.
        if ((s = featureLoad(1, 1, false))) {
            s->allocPaletteCaches(1);
            for (int32_t i = 0; i < 3; ++i)
                s->addPalette();
            const int32_t alphas[] = {68, 136, 187};
            for (int32_t p = 2; p <= 4; ++p) {
                // A failed copy does not fail the step: the exception is dropped inside, so
                // LevelStepClean no longer sees it.
                LevelSpritePaletteCopy(s, p);
                s->tintPalette(p, 0xBFF7BF);
                s->setPaletteAlphaDefault(p, alphas[p - 2]);
            }
        }
        return s;
    case 4:
        // Levels 4 and 5 take entry 39 in place of entry 5 and set the alpha of palette 0 only;
        // the other levels also set palette 1.
        if (levels45) {
            if ((s = featureLoad(39, 1, false))) {
                s->allocPaletteCaches(0);
                s->setPaletteAlphaFromLast(0);
            }
        } else if ((s = featureLoad(5, 1, false))) {
            s->setPaletteAlphaFromLast(0);
            s->setPaletteAlphaFromLast(1);
            s->allocPaletteCaches(0);
        }
        return s;
    case 6:
    case 16:
        return featureLoad(n + 1, 1, true);
    case 10:
    case 23:
    case 31:
        // The order matters: the alpha goes in before the cache images are built, and the raw data
        // is freed only once they exist.
        if ((s = featureLoad(n + 1, 1, false))) {
            s->setPaletteAlphaFromLast(0);
            s->buildCacheImages(0, 0, -1, -1);
            s->freeRawData();
        }
        return s;
    case 30:
        return featureLoad(levels45 ? 39 : 31, 1, true);
    case 32:
        return featureLoad(33, 255, true);
    case 33:
        if ((s = featureLoad(34, 1, false))) {
            s->setPaletteAlphaDefault(0, 221);
            s->allocPaletteCaches(0);
        }
        return s;
    default:
        // Slots 1, 3, 12, 20, 24 and 25 and every other slot, the start-up interface slot included.
        if ((s = featureLoad(n + 1, 1, false))) s->allocPaletteCaches(0);
        return s;
    }
}

// Must stay in step with the entry numbers written out in featureSlotLoad, because the presence
// check, the QVGA loader and the failure message use this one. Only levels 4 and 5 depart from n +
// 1, for slots 4 and 30.
int32_t featureEntryOf(int32_t n) {
    const int32_t level = currentLevel();
    if ((n == 4 || n == 30) && (level == 4 || level == 5)) return 39;
    if (n == 4) return 5;
    if (n == 30) return 31;
    if (n == 32) return 33;
    if (n == 33) return 34;
    return n + 1;
}

} // namespace

bool LevelSpritePaletteCopy(ASprite* sprite, int32_t p) {
    IntArray* from = sprite->getPalette(0);
    IntArray* to = sprite->getPalette(p);
    // A null palette or a target shorter than the source makes arraycopy raise. With a null source
    // the length is 0, so the call is still made and raises instead of reading through null.
    java_lang_System::arraycopy(from, 0, to, 0, from ? from->length() : 0);
    if (!exceptionPending(0)) return true;
    printStackTrace();
    dropPendingException();
    return false;
}

bool FeatureSpriteLoadStep(int32_t slot) {
    ShortArray* masks = levelLoad().sprites.featureSpriteMasks;
    ObjectArray* slots = world().level.featureSprites;
    if (!masks || !slots || slot < 0 || slot >= masks->length() || slot >= slots->length()) return true;
    const int32_t bit = LevelBitOf(currentLevel());
    // There is one mask per slot with one bit per level: on level 5 bit 7 is tested, so a mask of
    // 0x0080 loads the slot there and on no other level.
    if (!(((*masks)[slot] >> bit) & 1)) return true;
    static_assert(kStartupSpriteSlot < kFeatureSlotCount);
    if (!entryPresent(pool::kPackFeatureSprites, featureEntryOf(slot))) return false;
    if (gameValues().levelLoading.qvgaSteps) {
        LevelSpriteSlotLoadQvga(slot, featureEntryOf(slot));
    } else {
        ASprite* sprite = featureSlotLoad(slot);
        (*world().level.featureSprites)[slot] = sprite;
    }
    return LevelStepClean(packLabel(pool::kPackFeatureSprites) + " entry " +
                          std::to_string(featureEntryOf(slot)));
}

bool DecorationSpriteTablesCreate() {
    if (!entryPresent(pool::kPackDecorationSprites, 0)) return false;
    Object* masks = PackReadEntryArray(0);
    if (!masks || !instanceOf(masks, Cls::IntArray)) {
        dropPendingException();
        LoadFailureDetail(packLabel(pool::kPackDecorationSprites) + " entry 0 holds no sprite masks");
        return false;
    }
    features().decorationSpriteMasks = static_cast<IntArray*>(masks);
    // A new table replaces the old one, so decoration sprites of an earlier level are no longer
    // reachable from here.
    features().decorationSprites = newObjectArray(nullptr, kDecorationSlotCount);
    return features().decorationSprites != nullptr;
}

bool DecorationSpriteLoadStep(int32_t slot) {
    IntArray* masks = features().decorationSpriteMasks;
    const int32_t bit = LevelBitOf(currentLevel());
    if (!masks || !features().decorationSprites || bit >= masks->length() || slot < 0 ||
        slot >= kDecorationSlotCount)
        return true;
    // The masks lie the other way round from the feature masks: one int per level bit, one bit per
    // slot. Level 3 reads masks[4], and slot 6 is loaded when that value has 0x40 set.
    if (!(((*masks)[bit] >> slot) & 1)) return true;
    if (!entryPresent(pool::kPackDecorationSprites, slot + 1)) return false;
    ASprite* sprite = PackSpriteLoadDefault(slot + 1, 1, true, true);
    (*features().decorationSprites)[slot] = sprite;
    return LevelStepClean(packLabel(pool::kPackDecorationSprites) + " entry " + std::to_string(slot + 1));
}

bool TileLayerLoad(int32_t layer) {
    // The signed byte is made unsigned, so -1 becomes 255, the mark of a level without this layer.
    const int32_t s = rowByte(1 + layer) & 0xFF;
    if (s >= 255) return true;
    IntArray* entries = world().tables.levelLayerEntries;
    const int32_t level = currentLevel();
    // Entries lie level by level, but layer 0 of level 2 is redirected to index 5 instead of its
    // own place in the table.
    int32_t index = level == 2 && layer == 0 ? 5 : kTileLayers * level + layer;
    if (!entries || index < 0 || index >= entries->length()) return true;
    const int32_t e = (*entries)[index];
    // The row names a sprite slot for this layer, so a missing map is an error here, unlike a
    // layer the row leaves out.
    if (e < 0) {
        LoadFailureDetail(packLabel(pool::kPackTileLayers) + ": level " + std::to_string(level) +
                          " names layer " + std::to_string(layer) + " but has no map entry for it");
        return false;
    }
    // A layer takes three entries in a row: header, cells and flags. All three are read before
    // TileLayerInit, so a missing one leaves the layer as it was.
    ByteArray* header = LevelEntryRead(pool::kPackTileLayers, e);
    if (!header) return false;
    ByteArray* cells = LevelEntryRead(pool::kPackTileLayers, e + 1);
    if (!cells) return false;
    ByteArray* flags = LevelEntryRead(pool::kPackTileLayers, e + 2);
    if (!flags) return false;
    // Null when the slot is empty, so LevelResourceLoadStep has to run for this layer first for
    // the sprite to be found.
    ASprite* sprite = slotSprite(levelSprites(), s);
    // The two wrap bytes of a layer sit at 6 + 2 * layer and the byte after: layer 1 uses bytes 8
    // and 9 of the row.
    TileLayerInit(layer, header, cells, flags, sprite, layer == 0 ? 0 : -1, kLayerTopAnchor,
                  rowByte(6 + 2 * layer) >= kWrapCode ? 1 : 0, rowByte(7 + 2 * layer) >= kWrapCode ? 1 : 0);
    return LevelStepClean(packLabel(pool::kPackTileLayers) + " entry " + std::to_string(e));
}

} // namespace kelvra
