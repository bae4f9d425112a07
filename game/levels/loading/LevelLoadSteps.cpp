// The step tables of the play-mode-0 loads: kind 3 loads a level, kind 4 releases it, kind 7 releases
// and loads it again. The play-mode-1 kinds are Mode1LoadSteps.cpp.
//
// A step that fails (an entry the level's tables name is missing or damaged, a -1 where an entry must
// be, an exception left pending) answers false: the driver stops the load with one diagnostic, and what
// was loaded so far is released as kind 4 releases it, so the menu the failure returns to finds no half
// level behind it.
#include <string>

#include "classlib/util/Random.h"
#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/GameCanvas.h"
#include "game/flow/layout/Layout.h"
#include "game/flow/loading/Transition.h"
#include "game/flow/menus/MenuScreens.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelLoad.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/loading/LevelLoaders.h"
#include "game/levels/loading/QvgaLoad.h"
#include "game/levels/progress/SaveGame.h"
#include "game/levels/script/Sequences.h"
#include "game/world/LevelTables.h"
#include "game/world/WorldState.h"
#include "game/world/camera/Camera.h"
#include "game/world/camera/CameraState.h"
#include "game/world/camera/Parallax.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/features/WorldServicesStandIn.h"
#include "game/world/map/PlayMap.h"
#include "game/world/objects/LevelObjects.h"
#include "game/world/paint/GeneratedImages.h"
#include "game/world/paint/ScreenParticles.h"
#include "game/world/pickups/Pickups.h"
#include "game/world/pool/Anchors.h"
#include "game/world/pool/EffectPool.h"
#include "game/world/pool/Launchers.h"
#include "game/world/pool/PoolState.h"
#include "gamelib/core/FixedMath.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/data/Pack.h"
#include "gamelib/sound/GameSound.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/StringPool.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

// A restart counts through both tables: loadStep 0 to 17 release, 18 only switches the phase, and
// 19 onwards loads, so loadStep 19 is load step 0 and loadStep 100 is load step 81.
constexpr int32_t kLevelSteps = 83, kReleaseSteps = 18, kRestartSwitchStep = 18, kRestartLoadBase = 19;
constexpr int32_t kTextsReloadStep = 81;
constexpr int32_t kRestartScreen = 3;
// Counted from the first feature sprite step, 13, this slot is load step 18.
constexpr int32_t kFeatureSlotNoLayer0 = 5;
constexpr int32_t kScreenParticleSeeds = 3;

int32_t currentLevel() {
    return levels().play.currentLevel;
}

// kelvra_qvga's forks of these tables (QvgaLoad.h).
bool qvgaSteps() {
    return gameValues().levelLoading.qvgaSteps;
}

// The interface layout and its sprites made again, with the pending difficulty choice handed over, and
// the palette banks; kelvra_qvga loads its layout in the title and main-menu states only and has no
// banks.
bool interfaceReload() {
    if (qvgaSteps()) return true;
    if (!InterfaceSpritesRebuild()) return false;
    LayoutState& layout = flow().layout;
    // A record of -1 means no choice is pending. Record r marks layout word r + 1, so record 4
    // sets word 5 to 2. The record then moves to menuLoadingSelection and is cleared, so a later
    // reload does not apply it twice. A missing table or an index outside it skips only the mark.
    if (layout.difficultySelectionRecord != -1) {
        if (ShortArray* table = layout.layoutTable) {
            const int32_t i = layout.difficultySelectionRecord + 1;
            if (i >= 0 && i < table->length()) (*table)[i] = 2;
        }
        layout.menuLoadingSelection = layout.difficultySelectionRecord;
        layout.difficultySelectionRecord = -1;
    }
    SpritePaletteBanksInit();
    return true;
}

// Step 3: the interface and scene statics back to a level's start.
bool interfaceReset() {
    LevelLoadStatics& l = levelLoad();
    l.featureTimers[0] = l.featureTimers[1] = 0;
    HudPinTableCreate();
    if (!interfaceReload()) return false;
    // The seeds are drawn only while the array is missing, so later loads keep the same three
    // numbers. The shared generator is reseeded from the frame time just before the draw, and
    // without a generator every seed is 0.
    if (!l.screenParticleSeeds) {
        levelLoad().screenParticleSeeds = newIntArray(kScreenParticleSeeds);
        if (!levelLoad().screenParticleSeeds) return false;
        SharedRandomSeed(zrlib().frameTime.load());
        for (int32_t i = 0; i < kScreenParticleSeeds; ++i)
            (*levelLoad().screenParticleSeeds)[i] =
                zrlib().sharedRandom ? zrlib().sharedRandom->nextInt() : 0;
    }
    LevelLoadStatics& m = levelLoad();
    m.screenParticleCounters[0] = m.screenParticleCounters[1] = 0;
    m.levelStartPending = 0;
    levels().play.sceneFadeState = 0;
    levels().play.sceneFadeAlpha = 0;
    features().proceduralStatics[0] = features().proceduralStatics[1] = 0;
    TileAttributesClear();
    m.mode1PickupCounter = 0;
    return true;
}

// Turns the current level into a pack entry and loads that chunk. A missing entry table, a level
// outside it and a stored -1 all become -1 and fail the step before the pack is opened.
bool chunkLoad() {
    ByteArray* entries = world().tables.levelChunkEntries;
    const int32_t level = currentLevel();
    const int32_t e = entries && level >= 0 && level < entries->length() ? (*entries)[level] : -1;
    if (e == -1) {
        LoadFailureDetail("level " + std::to_string(level) + " has no event chunk");
        return false;
    }
    if (!LevelPackOpen(pool::kPackEvents)) return false;
    ByteArray* chunk = LevelEntryRead(pool::kPackEvents, e);
    // Closed before the null test, so the stream does not stay open when the read fails.
    PackStreamClose();
    if (!chunk) return false;
    LevelChunkLoader(chunk);
    return LevelStepClean("pack \"/events\" entry " + std::to_string(e));
}

// The chain stops at the first loader that fails, and the ones behind it do not run. The step then
// answers false and runLoadStep releases whatever the earlier loaders built.
bool grids() {
    return CollisionTableLoad() && LevelObjectTableCreate() && ChainPointTableCreate() &&
           LevelObjectGridCreate() && AnchorGridCreate() && AnchorPointsLoad() && LaunchersLoad() &&
           PickupTableCreate() && PendulumsLoad();
}

// Drops a pending exception too, since runLoadStep would otherwise count it as a failure of this
// step.
bool closePack() {
    PackStreamClose();
    dropPendingException();
    return true;
}

// Runs one load step. The ranges turn the step into a zero-based index: 13 to 53 become feature
// slots 0 to 40, and 63 to 67 become tile layers 0 to 4. Numbers without work of their own, 1, 2,
// 76 and 82, succeed through the default case.
bool loadStep(cGame* game, int32_t step) {
    if (step >= 6 && step <= 10) return LevelResourceLoadStep(step - 6);
    if (step >= 13 && step <= 53) {
        // Step 18 loads feature slot 5 only when level byte 1 is -1; otherwise the slot is passed
        // over and the step still succeeds.
        if (step == 13 + kFeatureSlotNoLayer0 && LevelByteTableGet(1) != -1) return true;
        return FeatureSpriteLoadStep(step - 13);
    }
    if (step >= 56 && step <= 60) return DecorationSpriteLoadStep(step - 56);
    if (step >= 63 && step <= 67) return TileLayerLoad(step - 63);
    switch (step) {
    case 0:
        SaveGameLoad(game);
        // An exception from loading the save does not stop the level load: it is printed and
        // dropped here, before runLoadStep can see it. sectionReady is cleared only when no
        // exception was left.
        if (exceptionPending(0)) {
            printStackTrace();
            dropPendingException();
            return true;
        }
        levelLoad().sectionReady = 0;
        return true;
    case 3:
        return interfaceReset();
    case 4:
        if (qvgaSteps()) {
            PackEntriesPreloadQvga();
            return true;
        }
        GameSoundStopAllUnlessMuted();
        levelLoad().gameSoundDelay = 500;
        return true;
    case 5:
        // Packs are opened in one step and read over the following ones: those opened at 5, 12, 55
        // and 62 are closed at 11, 54, 61 and 68. Moving a reading step outside its pair would
        // leave it without its pack.
        return LevelPackOpen(pool::kPackLevelInfo) && LevelInfoLoad();
    case 11:
    case 54:
    case 61:
    case 68:
        return closePack();
    case 12:
        return LevelPackOpen(pool::kPackFeatureSprites) && FeatureSpriteTablesCreate();
    case 55:
        return LevelPackOpen(pool::kPackDecorationSprites) && DecorationSpriteTablesCreate();
    case 62:
        if (!LevelPackOpen(pool::kPackTileLayers)) return false;
        ViewTileLayerSetup();
        return true;
    case 69:
        return LevelTriggersLoad();
    case 70:
        return ZonesLoad();
    case 71:
        return DecorationsLoad();
    case 72:
        return grids();
    case 73:
        return AttachZonesLoad();
    case 74:
        return EffectPoolCreate();
    case 75:
        return LinkPointsLoad();
    case 77:
        return chunkLoad();
    case 78:
        return EntityLayerReload();
    case 79:
        // Uses the current heroEntity, which LevelStaticsReset clears on release, so this has to
        // stay behind the steps that set it again.
        CameraInit(0, entityTable().heroEntity, 0, 0);
        ActiveSlotsInit();
        HudIndicatorInit();
        if (!qvgaSteps()) ProceduralRgbImages();
        return true;
    case 80:
        OverlayImagesCreate();
        ScreenParticlesPrepare();
        return true;
    case 81:
        SpawnerEntitiesCreate();
        // The spawners changed their entries: the checkpoint copy is made again from the loaded level,
        // so a restart before any checkpoint finds the spawners as loading left them.
        TriggerTableBackup();
        return true;
    default:
        return true;
    }
}

// Runs one release step and reports no result. Step 10 and values outside 0 to 17 do nothing,
// which lets a restart pass 18 through here. Most steps just set references to null, so the
// collector can reclaim the objects once nothing else holds them.
void releaseStep(int32_t step) {
    FeatureTables& f = features();
    switch (step) {
    case 0:
        if (qvgaSteps())
            GameSoundStopCurrentQvga();
        else
            GameSoundStopAllUnlessMuted();
        break;
    case 1:
        f.overlayImages = nullptr;
        break;
    case 2:
        LevelStaticsReset();
        levelLoad().hud.worldAnimPlayers = nullptr;
        levelLoad().hud.worldAnimSlots = nullptr;
        HudIndicatorClear();
        if (!qvgaSteps()) {
            ASprite::freeCacheBank(0);
            ASprite::freeCacheBank(1);
        }
        break;
    case 3:
        EventTablesReset();
        break;
    case 4:
        f.zoneTable = nullptr;
        f.zoneGrid = nullptr;
        break;
    case 5:
        TriggerTableReset();
        HudSlotsReset();
        // TriggerTableReset leaves this table alone, so the step drops it separately.
        levelLoad().triggers.auxRecordTable = nullptr;
        break;
    case 6:
        CollisionCodesRelease();
        break;
    case 7:
        TileLayersAllocAll();
        break;
    case 8:
        LevelSpritesRelease();
        if (!qvgaSteps())
            for (int32_t& v : f.proceduralStatics)
                v = 0;
        break;
    case 9:
        DecorationSpritesRelease();
        break;
    case 11:
        f.attachZoneTable = nullptr;
        f.attachPointTable = nullptr;
        f.attachZoneGrid = nullptr;
        break;
    case 12:
        DecorationPlayersReset();
        break;
    case 13:
        PoolRelease();
        break;
    case 14:
        effectState().linkTable = nullptr;
        break;
    case 15:
        camera().cameraZones = nullptr;
        camera().cameraBoundsTable = nullptr;
        break;
    case 16:
        LevelTablesReset();
        break;
    case 17:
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

// The pending exception is checked only after a step that claims success, and its trace is printed
// before it is dropped. Either kind of failure releases the whole level before false is returned,
// so callers need no cleanup of their own.
bool runLoadStep(cGame* game, int32_t step) {
    bool ok = loadStep(game, step);
    if (ok && exceptionPending(0)) {
        printStackTrace();
        dropPendingException();
        LoadFailureDetail("an exception was left pending");
        ok = false;
    }
    if (!ok) releaseAfterFailure();
    return ok;
}

} // namespace

// Runs a whole release table in one call instead of one step a frame; with 18 steps that is 0 to
// 17. The stream is closed first because a failed step may have left its pack open. Exceptions are
// dropped before the steps, so they start without one, and again after them, so none reaches the
// caller.
void LevelLoadReleaseAll(void (*releaseStep)(int32_t), int32_t steps) {
    PackStreamClose();
    dropPendingException();
    for (int32_t step = 0; step < steps; ++step)
        releaseStep(step);
    dropPendingException();
}

// The old sprites and players are let go before the new ones are read, so both sets need not be
// held at once. A failure therefore leaves the interface without its old sprites.
bool InterfaceSpritesRebuild() {
    FlowStatics& f = flow();
    f.canvas.layoutElementSprite = nullptr;
    f.canvas.layoutBackgroundSprite = nullptr;
    // The entries are cleared as well as the array, so another holder of the array does not keep
    // the players alive.
    if (ObjectArray* players = f.layout.layoutPlayers)
        for (int32_t i = 0; i < players->length(); ++i)
            (*players)[i] = nullptr;
    f.layout.layoutPlayers = nullptr;
    if (!LevelPackOpen(pool::kPackInterface)) return false;
    f.canvas.layoutElementSprite = PackSpriteLoadDefault(1, 1, false, false);
    f.canvas.layoutBackgroundSprite = PackSpriteLoadDefault(0, 1, false, false);
    PackStreamClose();
    // Success is judged by the two sprite references below, not by a pending exception, and the
    // layout is loaded only when both exist.
    dropPendingException();
    if (!f.canvas.layoutElementSprite || !f.canvas.layoutBackgroundSprite) {
        LoadFailureDetail("the interface sprites (entries 0 and 1)");
        return false;
    }
    InterfaceLayoutLoad();
    return true;
}

bool LoadStepDispatcher(cGame* game, int32_t step) {
    // A step outside 0 to 82 counts as done, so neither -1 nor 83 is a failure.
    if (step < 0 || step >= kLevelSteps) return true;
    return runLoadStep(game, step);
}

bool ReleaseStepDispatcher(cGame*) {
    // The step comes from the transition state, not from a parameter, so loadStep has to be set
    // before the call.
    releaseStep(flow().transition.loadStep);
    dropPendingException();
    return true;
}

// Releases while restartPhase is 0 and loads afterwards. At loadStep 18 the release does nothing
// and the phase becomes 1, so the next call, with 19, runs load step 0. loadStep is only read
// here; the caller has to advance it.
bool RestartStepDispatcher(cGame* game) {
    TransitionState& t = flow().transition;
    bool ok = true;
    if (t.restartPhase == 0) {
        if (GameSoundIsEnabled()) GameSoundStopAll();
        ReleaseStepDispatcher(game);
        if (t.loadStep == kRestartSwitchStep) t.restartPhase = 1;
    } else {
        const int32_t step = t.loadStep - kRestartLoadBase;
        ok = LoadStepDispatcher(game, step);
        // The load may have replaced the texts the loading screen shows.
        if (ok && step == kTextsReloadStep) {
            const cGame* canvas = flow().canvas.gameInstance;
            ok = LanguageTextPackLoad(canvas ? canvas->languageIndex : 0);
            // The load step itself succeeded, so runLoadStep has released nothing; a failed text
            // load must release the level here.
            if (!ok) releaseAfterFailure();
        }
    }
    // Runs in both phases, and after a failed step too.
    MenuActionDispatch(kRestartScreen);
    return ok;
}

void LevelTablesReset() {
    LevelLoadStatics& l = levelLoad();
    // levelInfoTable is dropped together with the sprite table, so a second call finds no sprites
    // and only clears the tile attributes.
    if (ObjectArray* sprites = l.sprites.levelSprites) {
        for (int32_t i = 0; i < sprites->length(); ++i)
            (*sprites)[i] = nullptr;
        l.sprites.levelSprites = nullptr;
        world().level.levelInfoTable = nullptr;
    }
    TileAttributesClear();
}

// Lets go of the level's entities and of what points at them. The references kept outside the
// entity table, such as the hero, the always listed entity and the camera target, are cleared as
// well, since each one left behind could keep a released entity alive.
void LevelStaticsReset() {
    entityTable().heroEntity = nullptr;
    ZRLib::setGraphics(nullptr);
    for (cEntity*& ref : entityStandIn().entityRefs)
        ref = nullptr;
    world().grid.alwaysListedEntity = nullptr;
    levelLoad().entityLayerSkipOnce = 0;
    LevelObjectTablesDrop();
    AnchorPointsClear();
    LaunchersClear();
    PickupTableRelease();
    features().pendulumTable = nullptr;
    features().pendulumGrid = nullptr;
    levelLoad().triggers.fallingPlatformStates = nullptr;
    EntityTableRelease();
    camera().cameraTarget = nullptr;
    // The result array itself is kept for reuse; only its entries are cleared, so an old query
    // does not hold entities.
    if (ObjectArray* result = world().grid.gridEntitiesResult)
        for (int32_t i = 0; i < result->length(); ++i)
            (*result)[i] = nullptr;
}

void EventTablesReset() {
    EventTables& e = levelLoad().events;
    for (int8_t& flag : e.eventFlags)
        flag = 0;
    e.eventTracks = nullptr;
    e.eventIds = nullptr;
    e.eventTrackPositions = nullptr;
    e.eventStates = nullptr;
    e.eventPlayers = nullptr;
    e.eventPlayerIds = nullptr;
    e.eventPlayerFlags = nullptr;
    e.eventValuePairs = nullptr;
    sequences().level1Sequence11Done = 0;
}

// The level object state keeps trigger references of its own. They are cleared along with these
// tables so that neither side still points at the released level.
void TriggerTableReset() {
    TriggerTables& t = levelLoad().triggers;
    t.triggerTable = nullptr;
    t.triggerTableCopy = nullptr;
    t.fallingPlatformStates = nullptr;
    t.triggerGrid = nullptr;
    t.triggerGridCopy = nullptr;
    t.triggerTouchCount = nullptr;
    t.triggerTouchedNow = nullptr;
    levelObjectState().levelTriggers = nullptr;
    levelObjectState().levelTriggerGrid = nullptr;
}

void HudSlotsReset() {
    HudTables& h = levelLoad().hud;
    // Entries and states keep their arrays and are filled with -1, while the players are dropped.
    // An array that was never created is skipped by the null test in the loop condition.
    for (IntArray* a : {h.hudSlotEntries, h.hudSlotStates})
        for (int32_t i = 0; a && i < a->length(); ++i)
            (*a)[i] = -1;
    levelLoad().triggers.scriptedEventTable = nullptr;
    h.hudSlotPlayers = nullptr;
}

} // namespace kelvra
