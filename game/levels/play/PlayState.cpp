// Game state 19: entering and leaving play mode 0, and one frame of its update.
#include "game/levels/play/PlayState.h"

#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityFrame.h"
#include "game/entities/core/EntityTileContact.h"
#include "game/entities/creatures/CreatureTypes.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroFrame.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/GameCanvas.h"
#include "game/flow/canvas/GameStatesQvga.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/menus/MenuScreens.h"
#include "game/levels/LevelsState.h"
#include "game/levels/hud/Hud.h"
#include "game/levels/hud/Overlays.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/loading/LevelLoaders.h"
#include "game/levels/play/HeroContact.h"
#include "game/levels/progress/HiddenSequences.h"
#include "game/levels/progress/Upgrades.h"
#include "game/levels/script/DialogueBox.h"
#include "game/levels/script/LevelEvents.h"
#include "game/levels/script/Sequences.h"
#include "game/levels/script/TriggerDetect.h"
#include "game/world/ScreenClear.h"
#include "game/world/WorldState.h"
#include "game/world/camera/BackgroundLayer.h"
#include "game/world/camera/Camera.h"
#include "game/world/camera/Parallax.h"
#include "game/world/features/AttachZones.h"
#include "game/world/features/LevelZones.h"
#include "game/world/features/Pendulums.h"
#include "game/world/features/SceneFade.h"
#include "game/world/features/SurfaceOverlay.h"
#include "game/world/features/WorldServicesStandIn.h"
#include "game/world/objects/LevelObjects.h"
#include "game/world/paint/BackgroundBands.h"
#include "game/world/paint/DecorationPaint.h"
#include "game/world/paint/LevelObjectPaint.h"
#include "game/world/paint/PoolPaint.h"
#include "game/world/paint/ScreenParticles.h"
#include "game/world/paint/TriggerPaint.h"
#include "game/world/pickups/Pickups.h"
#include "game/world/pool/Anchors.h"
#include "game/world/pool/EffectPool.h"
#include "game/world/pool/Launchers.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sound/GameSound.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/platform/Debug.h"

namespace kelvra {

namespace {

// Runs play mode 0 as a state handler: messages arrive at State19Play, which enters, updates,
// paints or leaves. Entry sets the softkeys and, when coming from the main menu, resets the run's
// values. The update settles the frame time first, then handles level end, sequence skip and
// pause, and only then moves the world, the hero, the contacts, the camera and the scene. It
// reaches these through a replaceable table of function pointers, and passes data between steps in
// shared state, so their order matters.
constexpr int32_t kLivesByUpgradeLevel[3] = {0, 1, 2};
constexpr int32_t kBaseLivesByDifficulty[3] = {12, 8, 5};
constexpr int32_t kKeyConfirm = 5;
// Bounds the loop that runs a skipped sequence within one frame.
constexpr int32_t kSkipStepLimit = 100000;

// Forces an index into 0 to n - 1: with n = 3, -1 gives 0 and 7 gives 2. n must be at least 1, as
// n = 0 would return -1.
int32_t clampIndex(int32_t i, int32_t n) {
    return i < 0 ? 0 : i >= n ? n - 1 : i;
}

void pickupsDrawCall() {
    PickupsDraw();
}

// The table's slot takes only a graphics and a layer; this adapter fills in zero for the two other
// arguments.
void tileLayerDrawCall(javax_microedition_lcdui_Graphics* g, int32_t layer) {
    TileLayerDraw(g, 0, 0, layer);
}

bool sequenceSkipping() {
    return sequences().sequenceSkip != 0;
}

void updateEntry() {
    PlayState& p = levels().play;
    PlayStatics& s = playStatics();
    PlayEntrySoftkeys();
    // Only an entry from the main menu starts afresh. Coming back from another state, such as
    // pause, keeps lives, flags, death count and a running flash.
    const bool fresh = flow().machine.previousState == kStateMainMenu;
    if (fresh) {
        // Levels 0 and 1 begin with the carried item flag, levels from 3 on with the ability flag,
        // and level 2 with neither.
        p.carriedItemFlag = p.currentLevel < 2;
        p.abilityFlag = p.currentLevel > 2;
        p.hudBannerTimer = kBannerStartTime;
        p.darkPhaseLength = 0;
        s.levelDeathCount = 0;
        PlayLivesReset();
        s.levelTextScroll = 0;
        s.levelTextScrollRemainder = 0;
        // The base animation must be stored before HeroBaseAnimApply is called on the next line.
        p.heroBaseAnim = p.currentLevel < 2 ? 2 : 4;
        HeroBaseAnimApply(entityTable().heroEntity);
        s.flashActive = 0;
        triggerRun().heroState49AfterSequence = 0;
    }
    // Cleared on each entry, so that play time counts again and PlayPauseCheck can answer the next
    // interruption.
    p.pauseRequested = 0;
    if (fresh) PlayLevelStartEvent();
    p.inPlay = 1;
}

// The hero's steps against the tiles are left out while it hangs from something that is not a kind-10
// object, or while the free camera runs.
bool heroTileStepsSkipped(const cEntity* hero) {
    // Both flags must be set to skip the steps; one alone changes nothing. An anchored hero whose
    // held anchor is -1 still gets its tile steps. The hero must not be null, which the caller
    // checks.
    const int8_t* freeze = hiddenSequences().debugFreezeFlags;
    if (freeze[0] && freeze[1]) return true;
    if (hero->state == kHeroStateHolding && !HeroHeldObjectIsKind10(hero)) return true;
    return hero->state == kHeroStateAnchored && HeroHeldAnchor(hero) != -1;
}

void musicWatch(int32_t frameTime) {
    PlayStatics& s = playStatics();
    // The limit must be exceeded, not just reached. At 40 ms a frame, 1500 silent frames give
    // exactly 60000, the next gives 60040, and the one after that starts the music. A sound played
    // in between halts the count without clearing it.
    if (s.musicIdleTime > kMusicIdleLimit && !GameSoundIsAnyPlaying()) {
        const int32_t level = levels().play.currentLevel;
        IntArray* music = world().tables.levelMusic;
        // The music table starts at level 1, so level 3 reads entry 2. Level 0 or a level beyond
        // the table starts nothing, yet the idle time below still restarts.
        if (level != 0 && music && level - 1 >= 0 && level - 1 < music->length())
            GameSoundPlayGuarded(0, (*music)[level - 1], 0, 0);
        s.musicIdleTime = 0;
    } else if (!GameSoundIsAnyPlaying()) {
        s.musicIdleTime += frameTime;
    }
}

} // namespace

PlayStatics& playStatics() {
    static PlayStatics statics;
    return statics;
}

void PlayStaticsReset() {
    // Assigning a fresh object restores the declared defaults, which are not all zero: flashLength
    // returns to 25 and heldChainIndex to -1.
    playStatics() = PlayStatics{};
}

namespace {

// Designated initializers must follow the order in which PlayCalls declares its members. A member
// added there but not here stays null, and the update and paint call their entries without testing
// for null.
PlayCalls gameCalls() {
    return PlayCalls{
        .levelObjectsTick = LevelObjectsTick,
        .launchersUpdate = LaunchersUpdate,
        .pendulumsUpdate = PendulumsUpdate,
        .decorationPlayersUpdate = DecorationPlayersUpdate,
        .entitiesUpdateAll = EntitiesUpdateAll,
        .heroUpdate = HeroUpdate,
        .mapVisibleRangeUpdate = MapVisibleRangeUpdate,
        .resolveTileCollision = EntityResolveTileCollision,
        .slopeVelocity = EntitySlopeVelocity,
        .clampToLevelBounds = EntityClampToLevelBounds,
        .effectPoolFrameUpdate = EffectPoolFrameUpdate,
        .attachZonesUpdate = AttachZonesUpdate,
        .heroHitBoxCheck = HeroHitBoxCheck,
        .heroContactPass = HeroContactPass,
        .pendulumsHeroCheck = PendulumsHeroCheck,
        .heroZoneChecks = HeroZoneChecks,
        .triggersFindTouched = TriggersFindTouched,
        .cutsceneStep = CutsceneStep,
        .cameraModeUpdate = CameraModeUpdate,
        .levelRestart = LevelRestart,
        .levelStartSetup = LevelStartSetup,
        .sceneFadeStep = SceneFadeStep,
        .proceduralBackgroundUpdate = ProceduralBackgroundUpdate,
        .backgroundGapCheck = BackgroundGapCheck,
        .backgroundLayerUpdate = BackgroundLayerUpdate,
        .playMode1AreaUpdate = PlayMode1AreaUpdate,
        .hudSlotsUpdate = HudSlotsUpdate,
        .sequenceSkipping = sequenceSkipping,
        .textBoxRevealStep = TextBoxRevealStep,
        .tileLayerDraw = tileLayerDrawCall,
        .hudSlotsDraw = HudSlotsDraw,
        .hudPinsDraw = HudPinsDraw,
        .screenParticlesDraw = ScreenParticlesDraw,
        .backgroundBandsTopDraw = BackgroundBandsTopDraw,
        .backgroundBandsDraw = BackgroundBandsDraw,
        .parallaxLayerDraw = ParallaxLayerDraw,
        .zoneFeaturesDraw = ZoneFeaturesDraw,
        .decorationsDraw = DecorationsDraw,
        .triggerObjectsDraw = TriggerObjectsDraw,
        .entitiesDrawAll = EntitiesDrawAll,
        .levelObjectsDrawVisible = LevelObjectsDrawVisible,
        .anchorPointsDraw = AnchorPointsDraw,
        .launchersDraw = LaunchersDraw,
        .attachZonesDraw = AttachZonesDraw,
        .pendulumsDraw = PendulumsDraw,
        .entityDraw = EntityDrawByType,
        .pickupsDraw = pickupsDrawCall,
        .eventPlayersDraw = EventPlayersDraw,
        .poolRecordsDraw = PoolRecordsDraw,
        .timedTileOverlayDraw = TimedTileOverlayDraw,
        .bannerSlideDraw = BannerSlideDraw,
        .activeSlotsDraw = ActiveSlotsDraw,
        .bossHealthBarDraw = BossHealthBarDraw,
        .hudDraw = HudDraw,
        .cutsceneDraw = CutsceneDraw,
        .sceneFadeDraw = SceneFadeDraw,
        .heroDraw = HeroDraw,
        .screenCreaturesKill = ScreenCreaturesKill,
        .hudTimeLimitDraw = HudTimeLimitDraw,
        .pickupsUpdate = PickupsUpdate,
    };
}

} // namespace

// Built on first use and returned by reference, so a replaced entry stays in force for later
// frames until PlayCallsReset.
PlayCalls& playCalls() {
    static PlayCalls calls = gameCalls();
    return calls;
}

void PlayCallsReset() {
    playCalls() = gameCalls();
}

void PlayEntrySoftkeys() {
    FlowStatics& f = flow();
    PlayState& p = levels().play;
    // Any one of the three is enough to give the left softkey the confirm action; otherwise -1 is
    // passed.
    const bool textShowing = dialogueBox().textBoxShown || p.sequenceActive || p.cutsceneTextActive;
    const int32_t left = textShowing ? kKeyConfirm : -1;
    // SoftkeysSet would turn the pause icon (8) into none.
    if (const int32_t right = gameValues().gameStates.playRightSoftkey; right != -1)
        SoftkeysSetQvga(right, left, 0);
    else
        SoftkeysSet(-1, left, 0);
    if (f.canvas.imageSlots && f.canvas.imageSlots->length() > 0) (*f.canvas.imageSlots)[0] = nullptr;
    f.machine.repaintFlag = 1;
}

void PlayLivesReset() {
    IntArray* values = levels().upgrades.upgradeValues;
    // Without an upgrade table the upgrade level counts as 0. Both indexes are clamped: upgrade
    // level 1 at difficulty 2 gives 1 + 5 = 6 lives, and a difficulty of 9 counts as 2.
    const int32_t upgrade = values && values->length() > 0 ? UpgradeLevelOf((*values)[0]) : 0;
    levels().play.livesLeft = kLivesByUpgradeLevel[clampIndex(upgrade, 3)] +
                              kBaseLivesByDifficulty[clampIndex(levels().progress.difficulty, 3)];
}

void PlayLevelStartEvent() {
    const int32_t level = levels().play.currentLevel;
    // An entry of -1 means the level has no start event, and a level outside the table is passed
    // over in the same way.
    if (level >= 0 && level < static_cast<int32_t>(kLevelStartEvents.size()) &&
        kLevelStartEvents[level] != -1)
        ObjectiveFlagSet(EventIdFind(kLevelStartEvents[level]));
}

void PlayFrameCycleAdvance() {
    int32_t& cycle = entityTable().frameCycleTime;
    cycle += zrlib().frameDelta;
    // The excess is dropped rather than carried over: with 40 ms frames the value goes 40, 0, 40,
    // 0, since 80 is past 66. Readers after this call therefore see less than 66.
    if (cycle >= kFrameCycleLength) cycle = 0;
}

void PlaySequenceSkipRun() {
    const PlayCalls& c = playCalls();
    // Leaving here when nothing is being skipped also keeps the softkeys untouched, so they change
    // only in a frame that ran a skip.
    if (!c.sequenceSkipping()) return;
    // A sequence that never ends would hold this frame for ever: the skip gives up after a bound.
    int32_t steps = 0;
    // The condition is read anew before each step, so the loop stops as soon as a step has ended
    // the skip. The step count is raised only while skipping goes on.
    while (c.sequenceSkipping() && steps++ < kSkipStepLimit) {
        c.cutsceneStep();
        c.textBoxRevealStep();
    }
    // Asked again because the last permitted step may itself have ended the sequence; only a skip
    // still running is reported and cleared by force.
    if (c.sequenceSkipping()) {
        DebugPrintf("Play: a skipped sequence did not end within %d steps; the skip stops\n", kSkipStepLimit);
        sequences().sequenceSkip = 0;
    }
    // Written as they stand: SoftkeysSet would turn a right softkey 8 into none.
    SoftkeyState& k = flow().softkeys;
    k.softkeyLeft = gameValues().triggerPlay.skipEndLeft;
    k.softkeyRight = gameValues().triggerPlay.skipEndRight;
    k.softkeyFlag = 0;
}

void PlayPauseCheck(int32_t key) {
    PlayState& p = levels().play;
    // The pause key asks every time, but an interruption asks only once: lib.paused may stay set
    // over several frames, and pauseRequested then holds back further requests until play is
    // entered again.
    if (key == kKeyPause || (zrlib().paused && !p.pauseRequested)) {
        p.pauseRequested = 1;
        StateRequest(kStatePause);
    }
}

void PlaySlowMotionApply() {
    const int32_t divisor = playStatics().slowMotionDivisor;
    // Integer division: 40 ms with a divisor of 3 gives 13. The result goes back into the shared
    // frame time, so a second call before that time is renewed would divide it again.
    if (divisor != 0) zrlib().frameDelta /= divisor;
}

void PlayStateUpdate() {
    // While the level text page shows, the whole frame is left out: no clock, pause check, world
    // step or music watch runs.
    if (LevelTextUpdate()) return;
    PlayState& p = levels().play;
    const PlayCalls& c = playCalls();
    ZRLibStatics& lib = zrlib();

    // 1-2. The frame time every later step sees.
    if (p.sequenceActive)
        lib.frameDelta = kSequenceFrameTime;
    else if (!p.pauseRequested)
        levelLoad().levelPlayTime += lib.frameDelta;
    // Runs before the slow motion is applied, so the cycle and the play time advance by the
    // undivided frame time, while the world steps below get the divided one.
    PlayFrameCycleAdvance();

    // 3. The level end is taken at the end of the frame; this frame still runs.
    HiddenSequenceState& hidden = hiddenSequences();
    if (hidden.levelEndRequested) {
        // The request is cleared as it is taken, so one request asks for the level end state once.
        hidden.levelEndRequested = 0;
        if (gameSound().gameSoundEnabled) GameSoundStopAll();
        StateRequest(kStateLevelEnd);
    }

    // 4-5. A skipped sequence runs to its end now.
    const int32_t key = ZRLib::getFirstKeyPressed();
    // Comes before the world steps, so they already see the state that the skipped sequence leaves
    // behind.
    PlaySequenceSkipRun();

    // 6-7.
    PlayPauseCheck(key);
    PlaySlowMotionApply();

    // 8-11. World and entities.
    cEntity* hero = entityTable().heroEntity;
    c.levelObjectsTick();
    c.launchersUpdate();
    c.pendulumsUpdate();
    c.decorationPlayersUpdate(lib.frameDelta);
    c.entitiesUpdateAll();
    if (hero) c.heroUpdate(hero);
    c.mapVisibleRangeUpdate();
    // The order counts: collision is resolved first, the slope step follows unless the hero is in
    // the slope state, and the clamp to the level bounds has the last word on the position.
    if (hero && !heroTileStepsSkipped(hero)) {
        c.resolveTileCollision(hero);
        if (hero->state != kHeroStateSlope) c.slopeVelocity(hero);
        c.clampToLevelBounds(hero);
    }
    // Only a hero in state 51 halts the effects and attach zones; without a hero they still run.
    if (!hero || hero->state != kHeroStateNoEffects) {
        c.effectPoolFrameUpdate();
        c.attachZonesUpdate();
    }
    if (hero) c.heroHitBoxCheck(hero);
    c.heroContactPass();
    c.pendulumsHeroCheck();
    c.heroZoneChecks();
    c.triggersFindTouched();
    // Follows the trigger search, so a sequence started by a touched trigger can take its first
    // step in this frame. It also runs in a frame where a skip has already stepped a sequence to
    // its end.
    c.cutsceneStep();
    c.cameraModeUpdate();

    // 12-13. The section cycle, then the scene.
    if (!levelLoad().sectionReady) c.levelRestart();
    // Tested after the restart, so a start that the restart leaves pending is set up in the same
    // frame.
    if (levelLoad().levelStartPending) c.levelStartSetup();
    c.sceneFadeStep();
    if (gameValues().worldPaint.backgroundBands) {
        c.proceduralBackgroundUpdate();
        c.backgroundGapCheck();
    }
    c.backgroundLayerUpdate();
    c.pickupsUpdate();
    c.playMode1AreaUpdate();
    c.hudSlotsUpdate();

    // 14.
    musicWatch(lib.frameDelta);
}

// The game argument is not used, and messages other than these four are ignored. Leaving only
// clears inPlay; the other play values stay as they are, and the next entry decides whether to
// reset them.
void State19Play(cGame*, int32_t message) {
    switch (message) {
    case kMsgEnter:
        updateEntry();
        break;
    case kMsgUpdate:
        PlayStateUpdate();
        break;
    case kMsgPaint:
        PlayStateDraw();
        break;
    case kMsgLeave:
        levels().play.inPlay = 0;
        break;
    default:
        break;
    }
}

// Has to run before state 19 is entered, since this registration is what ties the state number to
// its handler.
void PlayStateRegister() {
    StateHandlerRegister(kStatePlay, State19Play);
    SceneBehindMenuDraw = PlaySceneBehindMenuDraw;
    HeroInstall();
    CreatureTypesInstall();
}

} // namespace kelvra
