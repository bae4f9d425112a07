#pragma once
// Play mode 0 (game state 19): one frame of a level in a fixed order (PlayStateUpdate), the scene painted
// in five passes chosen by painter bits, then the overlays and the HUD (PlayStateDraw), the level text
// page shown after a level, the section restart and the section start fade, and the entity loops around
// the hero. The in-game menus paint the frozen scene through SceneBehindMenuDraw.
//
// Every world, entity, HUD and sequence call of the update and paint goes through playCalls(), so tests
// can record one frame's calls; PlayCallsReset puts back the game's own routines. Game thread only.
#include <cstdint>

namespace kelvra {

class cEntity;
class cGame;
class javax_microedition_lcdui_Graphics;

inline constexpr int32_t kScenePasses = 5;
inline constexpr int32_t kScenePainterBits = 11;
// The level text page: its box, the text and the prompt, and its wait (its speed is the program's).
inline constexpr int32_t kLevelTextTop = 60, kLevelTextBoxHeight = 190;
inline constexpr int32_t kLevelTextPrompt = 24; // the level text is the program's (TextIds::levelText)
inline constexpr int32_t kLevelTextWaitMs = 2000;
inline constexpr int32_t kFlashLength = 25;
inline constexpr int32_t kBannerStartTime = 2500;
inline constexpr int32_t kMusicIdleLimit = 60000;
inline constexpr int32_t kFrameCycleLength = 66;
inline constexpr int32_t kSequenceFrameTime = 40;
inline constexpr int32_t kStateUpgradeScreen = 24;
inline constexpr int32_t kKeyPause = 19;
// Hero states the update and paint look at.
inline constexpr int32_t kEntityStateDefault = 0, kEntityStateHeld = 1, kEntityStateDead = 4;
inline constexpr int32_t kHeroFlagAnimOnly = 15;
inline constexpr int32_t kHeroStateHolding = 19, kHeroStateAnchored = 20, kHeroStateSlope = 47,
                         kHeroStateNoEffects = 51, kHeroStateOwnGraphics = 34;

struct PlayStatics {
    int32_t levelTextScroll = 0;
    // Pixel-milliseconds of the text page's rise not yet moved, so it rises 24 px/s at any frame time.
    int32_t levelTextScrollRemainder = 0;
    int32_t slowMotionDivisor = 0;
    int32_t musicIdleTime = 0;
    int8_t flashActive = 0;
    int32_t flashFrame = 0;
    int32_t flashLength = kFlashLength;
    int8_t backgroundLayersOn = 0;
    int32_t levelDeathCount = 0;
    int32_t heldChainIndex = -1;
};

PlayStatics& playStatics();
void PlayStaticsReset();

// What one frame of play calls outside this module.
struct PlayCalls {
    // The update, in its order.
    void (*levelObjectsTick)() = nullptr;
    void (*launchersUpdate)() = nullptr;
    void (*pendulumsUpdate)() = nullptr;
    void (*decorationPlayersUpdate)(int32_t frameTime) = nullptr;
    void (*entitiesUpdateAll)() = nullptr;
    void (*heroUpdate)(cEntity* hero) = nullptr;
    void (*mapVisibleRangeUpdate)() = nullptr;
    void (*resolveTileCollision)(cEntity* hero) = nullptr;
    void (*slopeVelocity)(cEntity* hero) = nullptr;
    void (*clampToLevelBounds)(cEntity* hero) = nullptr;
    void (*effectPoolFrameUpdate)() = nullptr;
    void (*attachZonesUpdate)() = nullptr;
    void (*heroHitBoxCheck)(cEntity* hero) = nullptr;
    void (*heroContactPass)() = nullptr;
    void (*pendulumsHeroCheck)() = nullptr;
    void (*heroZoneChecks)() = nullptr;
    void (*triggersFindTouched)() = nullptr;
    void (*cutsceneStep)() = nullptr;
    void (*cameraModeUpdate)() = nullptr;
    void (*levelRestart)() = nullptr;
    void (*levelStartSetup)() = nullptr;
    void (*sceneFadeStep)() = nullptr;
    void (*proceduralBackgroundUpdate)() = nullptr;
    void (*backgroundGapCheck)() = nullptr;
    void (*backgroundLayerUpdate)() = nullptr;
    void (*playMode1AreaUpdate)() = nullptr;
    void (*hudSlotsUpdate)() = nullptr;
    // A skipped sequence runs to its end within the frame: while it is skipping, one step and the text
    // box revealed by one step.
    bool (*sequenceSkipping)() = nullptr;
    void (*textBoxRevealStep)() = nullptr;
    // The painters of the scene passes.
    void (*tileLayerDraw)(javax_microedition_lcdui_Graphics* g, int32_t layer) = nullptr;
    void (*hudSlotsDraw)() = nullptr;
    void (*hudPinsDraw)() = nullptr;
    void (*screenParticlesDraw)(int32_t layer, int32_t seed, int32_t x, int32_t y) = nullptr;
    void (*backgroundBandsTopDraw)() = nullptr;
    void (*backgroundBandsDraw)() = nullptr;
    void (*parallaxLayerDraw)() = nullptr;
    void (*zoneFeaturesDraw)(int32_t pass) = nullptr;
    void (*decorationsDraw)(int32_t pass, int32_t x, int32_t y) = nullptr;
    void (*triggerObjectsDraw)() = nullptr;
    void (*entitiesDrawAll)(int32_t pass) = nullptr;
    void (*levelObjectsDrawVisible)(int32_t x, int32_t y) = nullptr;
    void (*anchorPointsDraw)(int32_t x, int32_t y) = nullptr;
    void (*launchersDraw)() = nullptr;
    void (*attachZonesDraw)() = nullptr;
    void (*pendulumsDraw)() = nullptr;
    void (*entityDraw)(cEntity* entity) = nullptr;
    void (*pickupsDraw)() = nullptr;
    void (*eventPlayersDraw)() = nullptr;
    void (*poolRecordsDraw)() = nullptr;
    void (*timedTileOverlayDraw)() = nullptr;
    // The overlays and what follows them.
    void (*bannerSlideDraw)() = nullptr;
    void (*activeSlotsDraw)() = nullptr;
    void (*bossHealthBarDraw)() = nullptr;
    void (*hudDraw)() = nullptr;
    void (*cutsceneDraw)(javax_microedition_lcdui_Graphics* g) = nullptr;
    void (*sceneFadeDraw)() = nullptr;
    void (*heroDraw)(cEntity* hero) = nullptr;
    void (*screenCreaturesKill)() = nullptr;
    void (*hudTimeLimitDraw)() = nullptr;
    // The pickups' update, after the background layers' update.
    void (*pickupsUpdate)() = nullptr;
};

PlayCalls& playCalls();
// Every call back to the game's own routine.
void PlayCallsReset();

void State19Play(cGame* game, int32_t message);
void PlayStateUpdate();
void PlayStateDraw();
// The scene under the in-game menus: clip to the canvas, then the scene of the loaded play mode. No
// update runs, so the scene stays as it was.
void PlaySceneBehindMenuDraw();
// Restarts the play-mode-0 section when sectionReady is clear; nothing otherwise.
void LevelRestart();
// The section start once the covering fade has ended: the sprite caches rebuilt, the fade uncovering.
void LevelStartSetup();
// The entities of the 3 x 3 grid cells around the hero, and the type-8 entities of record kinds 3 and 4
// wherever they are, each once.
void EntitiesUpdateAll();
// The entities of layer `pass` in the 3 x 3 grid cells around the hero.
void EntitiesDrawAll(int32_t pass);
// The level text page: the update's part (true while the page shows) and its paint.
bool LevelTextUpdate();
void LevelTextDraw();
// The level text page starts showing, still, from its top.
void LevelTextPageShow();

// Pieces of a play frame both play states run.
// The entry's softkeys (confirm while a text or sequence shows; the program's right softkey), no title
// image, a repaint.
void PlayEntrySoftkeys();
// livesLeft from the first upgrade's level and the difficulty.
void PlayLivesReset();
// The level's start event, when it has one, marks its objective.
void PlayLevelStartEvent();
// frameCycleTime advances by the frame time and restarts at 0 once it reaches kFrameCycleLength.
void PlayFrameCycleAdvance();
// While a sequence is being skipped it runs to its end within this frame; the softkeys then go.
void PlaySequenceSkipRun();
// The pause key, or an interruption while no pause is asked, asks for the pause state.
void PlayPauseCheck(int32_t key);
// The frame time divided by slowMotionDivisor when it is set.
void PlaySlowMotionApply();

// Registers state 19 and installs its painter behind the in-game menus.
void PlayStateRegister();

} // namespace kelvra
