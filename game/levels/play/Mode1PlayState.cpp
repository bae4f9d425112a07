// Game state 21: entering and leaving play mode 1, and one frame of its update.
#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityBoxes.h"
#include "game/entities/core/EntityFrame.h"
#include "game/entities/movers/Movers.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/menus/MenuList.h"
#include "game/flow/popup/Popup.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/loading/Mode1LoadState.h"
#include "game/levels/play/Mode1Play.h"
#include "game/levels/play/PlayState.h"
#include "game/levels/progress/HiddenSequences.h"
#include "game/levels/script/Mode1TriggerCheck.h"
#include "game/levels/script/TriggerDetect.h"
#include "game/world/WorldState.h"
#include "game/world/camera/CameraState.h"
#include "game/world/camera/Parallax.h"
#include "game/world/camera/TileHazard.h"
#include "game/world/map/SpatialGrid.h"
#include "game/world/pool/AmbientEffects.h"
#include "gamelib/core/Geometry.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sound/GameSound.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"

namespace kelvra {

namespace {

constexpr int32_t kPopupAnswerYes = 1;
constexpr int32_t kTransitionStylePopup = 2;
constexpr int32_t kMenuOpening = 1;

void heroDamage(cEntity* hero, int32_t amount) {
    EntityApplyDamage(hero, amount, nullptr);
}

// Frame 0 is drawn, so a sprite that is absent or has no frames is passed over.
void stripFrameDraw(javax_microedition_lcdui_Graphics* g, int32_t x, int32_t y) {
    ASprite* sprite = mode1Load().mode1Sprite;
    if (sprite && sprite->getFrameCount() > 0) SpriteFrameDraw(sprite, g, 0, x, y, 0, 0, 0);
}

// The default table. It is built on the first use of mode1PlayCalls(), and a reset assigns it
// afresh, so replaced entries do not survive.
Mode1PlayCalls gameCalls() {
    return Mode1PlayCalls{
        .entitiesUpdateAll = Mode1EntitiesUpdateAll,
        .heroUpdate = EntityUpdateByType,
        .tileHazardCheck = TileHazardCheck,
        .triggerCheck = Mode1TriggerCheck,
        .sectionReset = Mode1SectionReset,
        .entityRectUpdate = EntityRectUpdate,
        .heroDamage = heroDamage,
        .moverDestroy = MoverDestroy,
        .entitiesDrawBackLayer = EntitiesDrawBackLayer,
        .entitiesDrawFrontLayer = EntitiesDrawFrontLayer,
        .stripFrameDraw = stripFrameDraw,
        .onScreenMoversDestroy = OnScreenMoversDestroy,
        .ambientEffectSpawn = AmbientEffectSpawnQvga,
    };
}

// A real start: not a return from the pause or from a popup's answer.
void sectionStart() {
    PlayState& p = levels().play;
    LevelLoadStatics& l = levelLoad();
    const int32_t canvasH = flow().canvas.screenHeight;
    // Must be cleared before the sectionReset call below, which does nothing while the flag is
    // set.
    l.sectionReady = 0;
    // Map height less one screen is the scroll position that shows the bottom of the map, in 24.8
    // fixed point: a 2000 pixel map on a 320 pixel screen gives 1680, stored as 430080.
    entityTable().checkpointY = (TileLayerPixelHeight(3) - canvasH) << 8;
    mode1Load().mode1ChunkCursor -= 1;
    hiddenSequences().levelEndRequested = 0;
    camera().hazardImmune = 0;
    mode1PlayCalls().sectionReset();
    p.sceneFadeState = 0;
    l.levelPlayTime = 0;
    playStatics().levelDeathCount = 0;
    l.moverCounter = 0;
    l.pickupSpawnCounter = 0;
    playStatics().levelTextScroll = 0;
    playStatics().levelTextScrollRemainder = 0;
    // The answer is read at the end of Mode1PlayStateUpdate. Coming back from the popup does not
    // run this start again, so the question is asked once per real start.
    if (p.currentLevel == kMode1EndlessLevel) {
        flow().transition.transitionStyle = kTransitionStylePopup;
        PopupShowSimple(gameValues().texts.objectiveQuestion, 1, false);
        messageTimerPoll(1);
        p.transitionStepPending = 1;
    }
}

void mode1Entry() {
    PlayState& p = levels().play;
    PlayEntrySoftkeys();
    const int32_t previous = flow().machine.previousState;
    if (previous != kStatePause && previous != kStatePopupResult) sectionStart();
    p.pauseRequested = 0;
    // Only an entry from the main menu resets the lives and drops a running flash; a start from
    // another state keeps both.
    if (previous == kStateMainMenu) {
        p.hudBannerTimer = kBannerStartTime;
        PlayLevelStartEvent();
        PlayLivesReset();
        playStatics().flashActive = 0;
    }
    p.inPlay = 1;
}

// Play mode 1 starts no music when the idle count runs out; a program with an idle sound plays that
// instead, outside level 0.
void idleWatch(int32_t frameTime) {
    // The count grows only while nothing plays, and a playing sound holds it rather than clearing
    // it. Once over the limit it restarts even if no sound was allowed, so the next try waits the
    // full time again.
    PlayStatics& s = playStatics();
    if (s.musicIdleTime > kMusicIdleLimit && !GameSoundIsAnyPlaying()) {
        const int32_t sound = gameValues().triggerPlay.mode1IdleSound;
        if (sound != -1 && GameSoundIsEnabled() && levels().play.currentLevel != 0) GameSoundPlay(sound);
        s.musicIdleTime = 0;
    } else if (!GameSoundIsAnyPlaying()) {
        s.musicIdleTime += frameTime;
    }
}

// A null hero counts as not halted, so the camera and the entities still run without one;
// contactTested checks for null itself.
bool heroHalted(const cEntity* hero) {
    return hero && (hero->state == kHeroStateRespawn || hero->state == kEntityStateDead);
}

// Whether this frame's type-57 contact is tested: not while the hero is down, respawning, plays one of
// its special animations or is immune after a hit.
bool contactTested(const cEntity* hero) {
    if (!hero || heroHalted(hero)) return false;
    if (hero->player && hero->player->m_animation > kHeroContactLastAnim) return false;
    return entityTable().invulnerableTime <= 0;
}

// A type-57 mover over the view's corner cells that meets the hero kills it; the frame then ends.
bool moverContact(cEntity* hero) {
    ShortArray* grid = world().grid.entityGrid;
    if (!grid) return false;
    const Mode1PlayCalls& m = mode1PlayCalls();
    const int32_t vx = TileLayerViewX(3), vy = TileLayerOrigin(3);
    // The damage may query the grid again, so the result is copied first.
    cEntity* found[kGridEntitiesCapacity];
    const int32_t count = GridQueryEntitiesCopy(grid, vx, vy, vx, vy, found);
    for (int32_t i = 0; i < count; ++i) {
        cEntity* e = found[i];
        if (!e || e->type != kMode1ContactType || e->state == kEntityStateDead) continue;
        // The box must be refreshed before the overlap test, or the test would use the one from an
        // earlier frame.
        m.entityRectUpdate(e);
        // The mover's box is in map pixels and the hero's is compared as it stands, so the view
        // origin is taken off the mover: left edge 500 with the view at 450 becomes 50.
        if (!RectsOverlap(e->boxLeft - vx, e->boxTop - vy, e->boxRight - e->boxLeft, e->boxBottom - e->boxTop,
                          hero->boxLeft, hero->boxTop, hero->boxRight - hero->boxLeft,
                          hero->boxBottom - hero->boxTop))
            continue;
        m.heroDamage(hero, kMode1ContactDamage);
        m.moverDestroy(e);
        // The first hit ends the search, so at most one mover is destroyed per frame.
        return true;
    }
    return false;
}

} // namespace

Mode1PlayCalls& mode1PlayCalls() {
    static Mode1PlayCalls calls = gameCalls();
    return calls;
}

void Mode1PlayCallsReset() {
    mode1PlayCalls() = gameCalls();
}

// The order matters, and the frame can end early in four places: the text page, the level end, a
// hero whose contact is not tested, and a contact. Steps placed after one of these do not run on
// such frames.
void Mode1PlayStateUpdate() {
    if (LevelTextUpdate()) return;
    PlayState& p = levels().play;
    const PlayCalls& c = playCalls();
    const Mode1PlayCalls& m = mode1PlayCalls();
    ZRLibStatics& lib = zrlib();
    FlowStatics& f = flow();

    // 1-3. The level end waits for the frame on which the cycle restarts, and ends it.
    idleWatch(lib.frameDelta);
    PlayFrameCycleAdvance();
    HiddenSequenceState& hidden = hiddenSequences();
    if (hidden.levelEndRequested && entityTable().frameCycleTime == 0) {
        // The request is cleared as it is served, so it cannot end the next level too.
        hidden.levelEndRequested = 0;
        camera().hazardImmune = 0;
        if (gameSound().gameSoundEnabled) GameSoundStopAll();
        StateRequest(kStateLevelEnd);
        return;
    }

    // 4-6.
    PlayPauseCheck(ZRLib::getFirstKeyPressed());
    PlaySlowMotionApply();
    CameraState& cam = camera();
    // Each frame closes a quarter of the gap, rounded down: a gap of 100 adds 25, then 75 adds 18.
    // Rising speed settles up to 3 below the target, since 3 >> 2 is 0, while falling speed
    // reaches it, since -1 >> 2 is -1.
    if (cam.scrollSpeed != triggerRun().scrollSpeedTarget)
        cam.scrollSpeed += (triggerRun().scrollSpeedTarget - cam.scrollSpeed) >> 2;

    // 7-10.
    cEntity* hero = entityTable().heroEntity;
    // A dead or respawning hero, or a running sequence, freezes the camera and the other entities.
    // The hero is still updated below, so its own state can move on.
    if (!heroHalted(hero) && !p.sequenceActive) {
        c.cameraModeUpdate();
        if (p.currentLevel != kMode1EndlessLevel) camera().moversDestroyed = 0;
        m.entitiesUpdateAll();
    }
    if (hero) {
        m.heroUpdate(hero);
        m.tileHazardCheck(hero);
    }
    // Effects stand still during the flash; the paint that ends it frees them all.
    if (!playStatics().flashActive) c.effectPoolFrameUpdate();
    if (!heroHalted(hero)) m.triggerCheck();
    // This follows the hero, hazard and trigger steps, so a sectionReady cleared by one of them is
    // answered in the same frame, before the level start and the fade step.
    if (!levelLoad().sectionReady) m.sectionReset();
    if (levelLoad().levelStartPending) c.levelStartSetup();
    c.sceneFadeStep();
    c.playMode1AreaUpdate();

    // 11-12. No ambient effect starts in a frame that ends early.
    if (!contactTested(hero)) return;
    if (gameValues().triggerPlay.ambientEffects) m.ambientEffectSpawn();
    if (moverContact(hero)) return;

    // 13-15.
    c.cutsceneStep();
    PlaySequenceSkipRun();
    if (p.transitionStepPending) {
        messageTimerPoll(1);
        p.transitionStepPending = 0;
    }
    // The text id is compared so that another popup's answer is left alone. An answer that arrives
    // on a frame ending early stays in popupClosed until a frame gets this far. Any selection but
    // 1 stores 0.
    if (f.popup.popupClosed && f.popup.popupTextId == gameValues().texts.objectiveQuestion) {
        f.popup.popupClosed = 0;
        f.menus.menuTransitionTime = 0;
        f.menus.menuTransitionPhase = kMenuOpening;
        levels().progress.controlOption = f.popup.popupSelection == kPopupAnswerYes ? 1 : 0;
    }
}

void State21Play(cGame*, int32_t message) {
    switch (message) {
    case kMsgEnter:
        mode1Entry();
        break;
    case kMsgUpdate:
        Mode1PlayStateUpdate();
        break;
    case kMsgPaint:
        Mode1PlayStateDraw();
        break;
    case kMsgLeave:
        // Leaving for the pause or a popup clears this too; mode1Entry sets it on every return.
        levels().play.inPlay = 0;
        break;
    default:
        break;
    }
}

void Mode1PlayStateRegister() {
    StateHandlerRegister(kStatePlay2, State21Play);
    MoverTypesInstall();
}

} // namespace kelvra
