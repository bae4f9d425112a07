/*
 * Runs the full-screen fade and keeps the level effect mode and its flag bits. Covering raises the
 * alpha from 0 until the picture is covered; uncovering lowers it from 255 and, at the end, either
 * hands the scene back to the hero or, after a finished level, moves on to what follows. The step
 * works on frame time and the painter only reads the state, so the step must be called for the
 * fade to move.
 */
#include "game/world/features/SceneFade.h"

#include "classlib/vm/StaticClass.h"
#include "game/entities/core/Entity.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/play/PlayState.h"
#include "game/world/WorldState.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/map/PlayMap.h"
#include "game/world/pickups/Pickups.h"
#include "gamelib/core/ZRLib.h"

namespace kelvra {

namespace {

constexpr int32_t kFrozenFrame = 401; // ms: longer frames leave the fade where it is
constexpr int32_t kFadeMs = 800;      // for the whole 255
constexpr int32_t kHeroFadeFlag = 15;
constexpr int32_t kLevelEndState = 23;
constexpr int32_t kUpgradeState = 24;

// The level's best points in the current difficulty, 0 when the table has no such entry.
int32_t levelResult() {
    const LevelsStatics& l = levels();
    const ObjectArray* rows = l.progress.levelBestPoints;
    const int32_t d = l.progress.difficulty, level = l.play.currentLevel;
    if (!rows || d < 0 || d >= rows->length()) return 0;
    const auto* row = static_cast<const IntArray*>((*rows)[d]);
    if (!row || level < 0 || level >= row->length()) return 0;
    return (*row)[level];
}

void uncovered() {
    // The fade is switched off before the early return below, so this runs again only after
    // another uncovering fade has been set up.
    PlayState& play = levels().play;
    play.sceneFadeAlpha = 0;
    play.sceneFadeState = kFadeNone;
    world().tables.sceneFadeWhite = 0;
    // The fade-in that opens the bonus phase ends while its coins still fall: the hero keeps holding
    // its catch and the HUD stays hidden, and the phase ends with the fade-in at the shower's end, once
    // every coin is collected and counted.
    const bool afterLevelEnd = flow().machine.previousState == kLevelEndState;
    if (afterLevelEnd && PickupShowerRunning()) return;
    cEntity* hero = entityTable().heroEntity;
    if (hero && EntityHasFlag(hero, kHeroFadeFlag)) EntityClearFlag(hero, kHeroFadeFlag);
    play.hudHidden = 0;
    if (!afterLevelEnd) return;
    // Hides the HUD again after a level end. A best result of 0 leads to the upgrade state;
    // anything else marks the level finished and shows the text page.
    play.hudHidden = 1;
    if (levelResult() == 0) {
        StateRequest(kUpgradeState);
    } else {
        play.levelFinished = 1;
        play.levelFinishedNoCountdown = 1;
        LevelTextPageShow();
    }
}

} // namespace

void SceneFadeSetState(int32_t state) {
    PlayState& play = levels().play;
    play.sceneFadeState = state;
    // Fading in and the covered state begin opaque; the other two begin clear.
    play.sceneFadeAlpha = state == kFadeNone || state == kFadeCovering ? 0 : 255;
}

void SceneFadeStart() {
    // SceneFadeClear leaves this mark standing; LevelStartPendingClear is what takes it down.
    levelLoad().levelStartPending = 1;
    levels().play.sceneFadeState = kFadeCovering;
    levels().play.sceneFadeAlpha = 0;
}

void SceneFadeClear() {
    levels().play.sceneFadeState = kFadeNone;
    levels().play.sceneFadeAlpha = 0;
}

void LevelStartPendingClear() {
    levelLoad().levelStartPending = 0;
}

void SceneFadeStep() {
    const int32_t delta = zrlib().frameDelta;
    if (delta >= kFrozenFrame) return;
    // Integer division drops the fraction: a 40 ms frame moves 12, so a full fade takes 22 such
    // frames, or 880 ms. Frames of 3 ms or less move nothing.
    const int32_t step = delta * 255 / kFadeMs;
    PlayState& play = levels().play;
    if (play.sceneFadeState == kFadeCovering) {
        play.sceneFadeAlpha += step;
        if (play.sceneFadeAlpha >= 255) {
            // The alpha is later shifted into the top byte, so an overshoot must not stay above
            // 255.
            play.sceneFadeAlpha = 255;
            play.sceneFadeState = kFadeCovered;
        }
    } else if (play.sceneFadeState == kFadeUncovering) {
        play.sceneFadeAlpha -= step;
        if (play.sceneFadeAlpha < 1) uncovered();
    }
}

void SceneFadeDraw() {
    const PlayState& play = levels().play;
    if (play.sceneFadeState == kFadeNone) return;
    // Any state other than none and the two moving ones is painted solid, whatever the alpha says.
    const bool covered = play.sceneFadeState != kFadeUncovering && play.sceneFadeState != kFadeCovering;
    const int32_t rgb = world().tables.sceneFadeWhite ? 0xFFFFFF : 0;
    if (covered) {
        ZRLib::setColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
        ZRLib::fillRect(0, 0, PlayPictureWidth(), PlayPictureHeight());
    } else {
        // The shift is done unsigned because an alpha of 128 or more reaches the sign bit; 128
        // with white gives 0x80FFFFFF.
        ZRLib::setFillColorAlpha(static_cast<int32_t>(static_cast<uint32_t>(play.sceneFadeAlpha) << 24) |
                                 rgb);
        ZRLib::fillRectAlpha(zrlib().drawGraphics, 0, 0, PlayPictureWidth(), PlayPictureHeight());
    }
}

void LevelEffectModeSet(int32_t mode) {
    // A mode outside 0 to 2 is stored but keeps the flags of the mode before it.
    FeatureTables& f = features();
    f.levelEffectMode = mode;
    if (mode == 0) f.levelEffectFlags = 0;
    if (mode == 1) f.levelEffectFlags = 30;
    if (mode == 2) f.levelEffectFlags = 106;
}

// One shared bit is enough: in mode 1 the flags are 30 (2, 4, 8 and 16), so mask 34 matches
// through 2 while 32 does not.
bool LevelEffectFlag(int32_t mask) {
    return (features().levelEffectFlags & mask) != 0;
}

void LevelEffectsClear() {
    features().levelEffectMode = 0;
    features().levelEffectFlags = 0;
}

void LevelEffectMode1Start() {
    // Clears the overlay clock so that the effect starts from tick 0; LevelEffectsClear does not
    // touch it.
    features().overlayTimeAccumulator = 0;
    features().overlayTick = 0;
    LevelEffectModeSet(1);
}

} // namespace kelvra
