// The step tables of the play-mode-1 loads: kind 5 loads a level (26 fixed steps, kelvra_qvga's 29 in
// QvgaMode1LoadSteps.cpp, then the chunked part by stage), kind 6 releases it.
//
// A step that fails answers false, as in play mode 0: the driver stops the load with one diagnostic and
// what was loaded so far is released as kind 6 releases it, which also puts the tile size and the touch
// rectangles back to play mode 0.
#include <string>

#include "classlib/vm/StaticClass.h"
#include "game/GameValues.h"
#include "game/flow/FlowState.h"
#include "game/flow/loading/Transition.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelLoad.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/loading/LevelLoaders.h"
#include "game/levels/loading/Mode1Load.h"
#include "game/levels/loading/Mode1LoadState.h"
#include "game/levels/loading/QvgaLoad.h"
#include "game/world/LevelTables.h"
#include "game/world/WorldState.h"
#include "game/world/map/PlayMap.h"
#include "game/world/pickups/Pickups.h"
#include "game/world/pool/EffectPool.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/data/Pack.h"
#include "gamelib/sound/GameSound.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/StringPool.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {

namespace {

// Has to cover the cases of releaseStep, 0 to 9.
constexpr int32_t kReleaseSteps = 10;
constexpr int32_t kMode1TileSize = 20;
constexpr int32_t kTitleImageSlot = 0;
constexpr int32_t kTranslucent = 128;
// The screen-effect record this mode tunes, and its values by word.
constexpr int32_t kEffectRecord = 9;
constexpr struct {
    int32_t word, value;
} kEffectValues[] = {{0, 0}, {1, 0}, {2, 160}, {3, 0}, {13, 56}, {10, 14}, {6, 128}, {7, 256}};
constexpr int32_t kLevelWithSlot6 = 6;

int32_t currentLevel() {
    return levels().play.currentLevel;
}

bool qvgaSteps() {
    return gameValues().levelLoading.qvgaSteps;
}

// The touch layer's current rectangles take those of a play mode.
void touchRectsUse(IntArray* set) {
    // Copied element by element into the existing array, which stays the same object, and only as
    // far as the shorter of the two reaches.
    IntArray* current = flow().touch.actionRect;
    if (!current || !set) return;
    for (int32_t i = 0; i < current->length() && i < set->length(); ++i)
        (*current)[i] = (*set)[i];
}

void effectRecordTune() {
    ObjectArray* params = zrlib().effectParams;
    auto* r = params && kEffectRecord < params->length() ? static_cast<IntArray*>((*params)[kEffectRecord])
                                                         : nullptr;
    if (!r) return;
    // Words the record is too short for are skipped: a record of 8 words takes the values for 0 to
    // 3, 6 and 7, but not those for 10 and 13.
    for (const auto& v : kEffectValues)
        if (v.word < r->length()) (*r)[v.word] = v.value;
}

ObjectArray* featureSlots() {
    return world().level.featureSprites;
}

// Palette 1 half see-through, palettes 0 to last cached, the raw data released.
void translucentSecond(ASprite* s, int32_t lastCached) {
    // Callers load the sprite uncached, so the alpha is already set when the images are built. The
    // raw data goes last, once no more images have to be made from it.
    if (!s) return;
    s->setPaletteAlphaDefault(1, kTranslucent);
    for (int32_t p = 0; p <= lastCached; ++p)
        s->buildCacheImages(p, 0, -1, -1);
    s->freeRawData();
}

// Palette 0's alpha from the last palette, palette 0 cached, the raw data released.
void alphaFromLast(ASprite* s) {
    if (!s) return;
    s->setPaletteAlphaFromLast(0);
    s->buildCacheImages(0, 0, -1, -1);
    s->freeRawData();
}

bool closePack() {
    PackStreamClose();
    // An exception left pending by the close is dropped here, because Mode1LoadStepDispatcher
    // fails a step that ends with one.
    dropPendingException();
    return true;
}

bool worldSetup() {
    FlowStatics& f = flow();
    if (ObjectArray* images = f.canvas.imageSlots)
        if (kTitleImageSlot < images->length() && (*images)[kTitleImageSlot])
            (*images)[kTitleImageSlot] = nullptr;
    levels().play.mode1Active = 1;
    if (!InterfaceSpritesRebuild()) return false;
    SpritePaletteBanksInit();
    touchRectsUse(flow().touch.actionRectMode1);
    // Set before Mode1LevelSpritesLoad below, since Mode1TileSize can fall back on this static;
    // release step 1 puts the old size back.
    getStaticClass().screen.tileSize = kMode1TileSize;
    ZRLib::initScreenBuffer();
    effectRecordTune();
    return Mode1LevelSpritesLoad();
}

bool fixedStep(int32_t step) {
    const int32_t sprites = pool::kPackMode1Sprites, hud = pool::kPackFeatureSprites;
    ASprite* s = nullptr;
    ASprite* t = nullptr;
    switch (step) {
    case 0:
        GameSoundStopAllUnlessMuted();
        levelLoad().gameSoundDelay = 500;
        return true;
    case 1:
        return worldSetup();
    case 2:
        return Mode1PackEntriesLoad();
    case 3:
        // This step opens the sprite pack and step 13 closes it, so the feature loads of steps 4
        // to 11 all read from the same open pack and can't be moved outside that span.
        world().level.featureSprites = newObjectArray(nullptr, gameValues().levelLoading.mode1SpriteSlots);
        return world().level.featureSprites && LevelPackOpen(sprites);
    case 4:
        if (!Mode1FeatureLoad(sprites, 0, 3, 3, false, &s)) return false;
        translucentSecond(s, 1);
        return true;
    case 5:
        if (!Mode1FeatureLoad(sprites, 1, 1, 3, false, &s)) return false;
        translucentSecond(s, 3);
        return true;
    case 7:
    case 8:
    case 11:
        // Slot and entry both follow from the step: 7 loads entry 6 into slot 3, 8 loads entry 7
        // into slot 4, and 11 loads entry 10 into slot 7. These are cached by the load itself, so
        // no further work follows.
        return Mode1FeatureLoad(sprites, step - 4, step - 1, 1, true);
    case 10:
        // Other levels pass the step without loading, and slot 6 keeps what the new table gave it.
        if (currentLevel() != kLevelWithSlot6) return true;
        if (!Mode1FeatureLoad(sprites, 6, 9, 3, false, &s)) return false;
        translucentSecond(s, 2);
        return true;
    case 13:
        return closePack();
    case 14:
        // The pack opened here stays open until step 19. Slots 16 and 17 are loaded uncached
        // because their alpha is still to be changed; slot 15 needs no such work and is cached at
        // once.
        if (!LevelPackOpen(hud) || !Mode1FeatureLoad(hud, 16, 11, 1, false, &s) ||
            !Mode1FeatureLoad(hud, 17, 32, 1, false, &t) || !Mode1FeatureLoad(hud, 15, 33, 1, true))
            return false;
        alphaFromLast(s);
        alphaFromLast(t);
        HudIndicatorInit();
        return true;
    case 15:
        if (!Mode1FeatureLoad(hud, 13, 34, 1, false, &s) || !Mode1FeatureLoad(hud, 14, 35, 1, true))
            return false;
        // An entry that gives no sprite still counts as a successful load, so the pointer may be
        // null here.
        if (s) {
            s->setPaletteAlphaDefault(0, 221);
            s->buildCacheImages(0, 0, -1, -1);
            s->freeRawData();
        }
        return true;
    case 16:
        return Mode1FeatureLoad(hud, 11, 37, 1, true);
    case 17:
        return Mode1FeatureLoad(hud, 10, 41, 1, true);
    case 19:
        if (!Mode1FeatureLoad(hud, 12, 24, 1, false, &s)) return false;
        alphaFromLast(s);
        return closePack();
    case 20:
        return LevelPackOpen(pool::kPackLevelInfo);
    case 21:
    case 22:
        // Step 21 asks for tile sprite 0 and step 22 for tile sprite 1.
        return Mode1SpriteSlotLoad(step - 21);
    case 24:
        return closePack();
    case 25:
        return Mode1LevelChunkLoad();
    default:
        // 6, 9, 12, 18 and 23.
        return true;
    }
}

// One step of the chunked part; each stage change happens in the step that ends the stage before.
bool chunkedStep() {
    Mode1LoadStatics& m = mode1Load();
    switch (m.mode1Stage) {
    case kMode1StageChunks:
        // Chunks are read one per call while the cursor is below the count, and the pack is opened
        // only for the first. With 3 chunks, the call that finds the cursor at 3 reads nothing and
        // assembles the world instead.
        if (m.mode1ChunkCursor < Mode1ChunkCount()) {
            if (m.mode1ChunkCursor == 0 && !LevelPackOpen(Mode1ChunkPack())) return false;
            return Mode1ChunkLoad();
        }
        if (!Mode1WorldAssemble()) return false;
        mode1Load().mode1Stage = kMode1StageTriggerGrid;
        return true;
    case kMode1StageTriggerGrid:
        if (!TriggerGridCreate()) return false;
        m.mode1Stage = kMode1StageEntities;
        return true;
    case kMode1StageEntities:
        // Runs through all chunks within this one step, using the same cursor, then sets it back
        // to 0. The next stage depends on that zero to start at the first chunk and open its pack.
        if (!Mode1LevelEntitiesSetup()) return false;
        mode1Load().mode1Stage = kMode1StageObjects;
        return true;
    case kMode1StageObjects:
        // Opened again because the entities stage closed the object pack after its own walk.
        if (m.mode1ChunkCursor == 0 && !LevelPackOpen(Mode1ObjectPack())) return false;
        return Mode1ChunkObjectsLoad();
    default:
        return true;
    }
}

// Shared by the stepwise release and the clean-up after a failed load, so a case may meet a level
// that was only partly loaded.
void releaseStep(int32_t step) {
    switch (step) {
    case 0:
        if (qvgaSteps())
            GameSoundStopCurrentQvga();
        else
            GameSoundStopAllUnlessMuted();
        break;
    case 1:
        levels().play.mode1Active = 0;
        if (qvgaSteps()) {
            // No touch set, tile size or cache banks to put back.
            for (int32_t layer : {3, 4, 1, 0})
                TileLayerAlloc(layer, true);
            break;
        }
        touchRectsUse(flow().touch.actionRectMode0);
        mode1Load().mode1Sprite = nullptr;
        // Undoes worldSetup's change of tile size from the copy kept in the level tables.
        getStaticClass().screen.tileSize = world().tables.tileSizeCopyB;
        ASprite::freeCacheBank(0);
        ASprite::freeCacheBank(1);
        for (int32_t layer : {3, 4, 1, 0})
            TileLayerAlloc(layer, true);
        break;
    case 2:
        LevelTablesReset();
        break;
    case 3:
        EventTablesReset();
        break;
    case 4:
        LevelStaticsReset();
        break;
    case 5:
        TriggerTableReset();
        break;
    case 6:
        PoolRelease();
        break;
    case 7:
        LevelSpritesRelease();
        HudIndicatorClear();
        break;
    case 8:
        CollisionCodesRelease();
        break;
    case 9:
        // The last step also brings back the sounds used outside the level, through the loader
        // that fits the program.
        mode1Load().mode1AimTables = nullptr;
        PickupTableRelease();
        if (qvgaSteps())
            MenuSoundEntriesPreloadQvga();
        else
            SoundBankLoad();
        break;
    default:
        break;
    }
}

void releaseAfterFailure() {
    LevelLoadReleaseAll(releaseStep, kReleaseSteps);
}

} // namespace

bool Mode1FeatureLoad(int32_t pack, int32_t slot, int32_t entry, int32_t mask, bool cache, ASprite** out) {
    // Entries count from 0, so in a pack of 9 entries, entry 9 is already missing. The check comes
    // before the load so that the failure names the pack and entry.
    if (entry >= PackEntryCount()) {
        LoadFailureDetail(LevelPackLabel(pack) + " entry " + std::to_string(entry) + " is missing");
        return false;
    }
    ASprite* sprite = PackSpriteLoadDefault(entry, mask, cache, cache);
    ObjectArray* slots = featureSlots();
    // The slot is overwritten even when the sprite is null. A slot beyond the table is passed over
    // without failing the step, and the caller still gets the sprite through out.
    if (slots && slot < slots->length()) (*slots)[slot] = sprite;
    if (out) *out = sprite;
    return LevelStepClean(LevelPackLabel(pack) + " entry " + std::to_string(entry));
}

bool Mode1LoadStepDispatcher(cGame*, int32_t step) {
    if (step < 0) return true;
    // Past the level's own count (set at step 1) there is nothing left to run.
    const int32_t fixedSteps = gameValues().levelLoading.mode1FixedSteps;
    // Both tests are needed: before step 1 the step count isn't yet this level's, so the fixed
    // steps must run whatever it says. With 26 fixed steps, 0 to 25 go to the step table and 26
    // onwards to chunkedStep, until the count is reached.
    if (step >= fixedSteps && step >= flow().transition.loadStepCount) return true;
    bool ok = step >= fixedSteps ? chunkedStep() : qvgaSteps() ? Mode1FixedStepQvga(step) : fixedStep(step);
    // Catches a step that answered true yet left an exception behind. The trace is printed first,
    // as dropping the exception loses it.
    if (ok && exceptionPending(0)) {
        printStackTrace();
        dropPendingException();
        LoadFailureDetail("an exception was left pending");
        ok = false;
    }
    // Everything is released here in one go, not step by step, before the driver hears of the
    // failure.
    if (!ok) releaseAfterFailure();
    return ok;
}

bool ReleaseStepDispatcherMode1(cGame*) {
    // The step comes from the transition state, not from a parameter. A release can't fail: what a
    // step leaves pending is dropped and the answer is true.
    releaseStep(flow().transition.loadStep);
    dropPendingException();
    return true;
}

void Mode1StageReset() {
    Mode1LoadStatics& m = mode1Load();
    // Needed before a new load, because chunkedStep picks its work by this stage and opens a pack
    // only while the chunk cursor is 0.
    m.mode1Stage = kMode1StageChunks;
    // A load stopped half way may have left the trigger cursor inside its table.
    m.mode1ChunkCursor = 0;
    m.mode1TriggerCursor = 0;
}

} // namespace kelvra
