/*
 * Supplies a constant row for each of the two programs and picks between them at run time from the
 * current variant. Each row is a function-local static, built on the first call and handed out by
 * const reference afterwards, so callers share one object that does not change. Game code goes
 * through gameValues() to reach the running program's row, and the vibration test does the same.
 * The softkey mapping works from its two arguments alone and returns fixed text numbers of the
 * qvga program.
 */
#include "game/GameValues.h"

#include "runtime/platform/Variant.h"

namespace kelvra {

// Neither row can be computed from the other, so a changed value has to be checked in both. Many
// lengths are double the qvga ones (barrierPush 28 against 14), but the overlay image is 256 x 128
// against 90 x 50. Text ids differ by 0, 1 or 2: scrollingTexts starts at 159 in both, resumeItem
// is 209 against 208, slotLabelBase 274 against 272.
const GameValues& vgaGameValues() {
    // Designated initialisers must keep the struct's declaration order, and a field left out
    // becomes zero or false, not -1. In levelEventTextBase, event 3 at index 1 gives text 40 + 3 =
    // 43, while indexes 0 and 6 give no message. Ticker texts take three ids per slot, so slot 2,
    // page 1 is 256 + 3 x 2 + 1 = 263.
    static const GameValues v{
        .levelSoundEntry = {-1, -1, -1, -1, -1, -1, -1, -1},
        .soundPriorityList = {-1, -1, -1, -1, -1, -1, -1},
        .levelEventTextBase = {-1, 40, 87, 124, 147, 158, -1, 182},
        .triggerPlay = {.barrierPush = 28,
                        .levelTextRiseSpeed = 24,
                        .skipEndLeft = -1,
                        .skipEndRight = -1,
                        .soundCues = false,
                        .mode1TriggerWidth = 0,
                        .mode1TriggerHeight = 0,
                        .mode1IdleSound = -1,
                        .ambientEffects = false},
        .resultStatTextIds = {236, 237, 238, 239},
        .overlayBaseWidth = 256,
        .overlayBaseHeight = 128,
        .anchorSwingKickFactor = 80,
        .texts = {.popupLastTry = 211,
                  .popupCompletion = 230,
                  .firstLoadingTip = 289,
                  .scrollingTexts = {159, 218},
                  .resumeItem = 209,
                  .pauseOptionsItem = 213,
                  .helpItem = 214,
                  .restartItem = 215,
                  .leaveItem = 216,
                  .upgradeItem = 248,
                  .vibrationItem = 226,
                  .levelText = 228,
                  .speakerNameOffset = 30,
                  .slotLabelBase = 274,
                  .objectiveQuestion = 219,
                  .resultsHeader = 234,
                  .resultsTotal = 240,
                  .upgrade = {.title = 248,
                              .help = 249,
                              .points = 250,
                              .slotNameBase = 242,
                              .tickerLabelBase = 253,
                              .slotTickerBase = 256}},
        .worldPaint = {.shadowEllipseWidth = 72,
                       .shadowHeight = 24,
                       .shadowDepthDivisor = 128,
                       .overlayWaveStep = 16,
                       .grabRingNear = 340,
                       .grabRingFar = 480,
                       .backgroundBands = true},
        .popupSoftkeyTexts = false,
        .entityGridCellWidth = 0,
        .entityGridCellHeight = 0,
        .entityTileSize = 0,
        .contactDiagnostics = true,
        .entityDrawDepth = true,
        .meterBarWidth = 32,
        .meterBarHeight = 128,
        .heroZoneCameraMargin = 28,
        .heroZoneRestLeapMargin = 68,
        .creatureDistances = {.attackReach = 100, .patrolLookAhead = 300, .jumpAcrossOffset = 520},
        .heroAim =
            {.aheadLift = 32, .carryShotLift = 20, .crosshairRadius = 16, .crosshairArm = 24, .tile = 32},
        .heroLedgeMoves = {.stepAway = 28, .hangDrop = 128, .overForward = 56, .overUp = 128},
        .heroJump = {.takeOffStep = 28, .fallLimit = 300, .slopeLandLimit = 540},
        .movers = {.craftBandLeft = 182, .craftBandRight = 475, .plainPaints = false, .extraSounds = false}};
    return v;
}

// The shadow values work together: depth 100 picks image 100 * 2 / 64 = 3, whose ellipse is 36 - 3
// x 8 = 12 pixels wide. The vga row reaches image 3 at depth 200, with a width of 72 - 24 = 48,
// because the step of 8 between images stays the same in both.
const GameValues& qvgaGameValues() {
    // The per-level and priority lists have fixed lengths, and a shorter list would be padded with
    // 0, which does not mean none as -1 does. levelSoundEntry holds int8_t, so a constant above
    // 127 in its braces does not compile.
    static const GameValues v{
        .levelSoundEntry = {16, 16, 22, -1, 17, 17, -1, 16},
        .soundPriorityList = {16, 22, 22, 17, 17, 17, 16},
        .levelEventTextBase = {-1, 39, 86, 123, 146, 157, -1, 181},
        .triggerPlay = {.barrierPush = 14,
                        .levelTextRiseSpeed = 40,
                        .skipEndLeft = -1,
                        .skipEndRight = 8,
                        .soundCues = true,
                        .mode1TriggerWidth = 320,
                        .mode1TriggerHeight = 240,
                        .mode1IdleSound = 24,
                        .ambientEffects = true},
        .resultStatTextIds = {235, 236, 237, 238},
        .overlayBaseWidth = 90,
        .overlayBaseHeight = 50,
        .anchorSwingKickFactor = 40,
        .texts = {.popupLastTry = 210,
                  .popupCompletion = 229,
                  .firstLoadingTip = 287,
                  .scrollingTexts = {159, 217},
                  .resumeItem = 208,
                  .pauseOptionsItem = 212,
                  .helpItem = 213,
                  .restartItem = 214,
                  .leaveItem = 215,
                  .upgradeItem = 247,
                  .vibrationItem = 225,
                  .levelText = 227,
                  .speakerNameOffset = 29,
                  .slotLabelBase = 272,
                  .objectiveQuestion = 218,
                  .resultsHeader = 233,
                  .resultsTotal = 239,
                  .upgrade = {.title = 247,
                              .help = 248,
                              .points = 249,
                              .slotNameBase = 241,
                              .tickerLabelBase = 251,
                              .slotTickerBase = 254}},
        .worldPaint = {.shadowEllipseWidth = 36,
                       .shadowHeight = 12,
                       .shadowDepthDivisor = 64,
                       .overlayWaveStep = 42,
                       .grabRingNear = 170,
                       .grabRingFar = 240,
                       .backgroundBands = false},
        .popupSoftkeyTexts = true,
        .entityGridCellWidth = 320,
        .entityGridCellHeight = 240,
        .entityTileSize = 16,
        .contactDiagnostics = false,
        .entityDrawDepth = false,
        .meterBarWidth = 16,
        .meterBarHeight = 64,
        .heroZoneCameraMargin = 14,
        .heroZoneRestLeapMargin = 34,
        .creatureDistances = {.attackReach = 50, .patrolLookAhead = 150, .jumpAcrossOffset = 260},
        .heroAim =
            {.aheadLift = 16, .carryShotLift = 10, .crosshairRadius = 8, .crosshairArm = 12, .tile = 16},
        .heroLedgeMoves = {.stepAway = 14, .hangDrop = 64, .overForward = 28, .overUp = 64},
        .heroJump = {.takeOffStep = 14, .fallLimit = 150, .slopeLandLimit = 270},
        .movers = {.craftBandLeft = 0, .craftBandRight = 320, .plainPaints = true, .extraSounds = true}};
    return v;
}

const GameValues& gameValues() {
    // The variant is read on each call, so a reference kept across a change of variant would still
    // name the earlier row. An id other than qvga gets the vga row.
    return currentVariant().id == ProgramId::qvga ? qvgaGameValues() : vgaGameValues();
}

bool IsVibrationItem(int32_t textId) {
    constexpr int32_t kVibrationText = 188;
    // 188 matches before the row is read. The -1 test keeps an absent id from matching a row that
    // has no second item. With the vga row 226 matches and 225 does not; with the qvga row it is
    // the other way round.
    return textId == kVibrationText || (textId != -1 && textId == gameValues().texts.vibrationItem);
}

// Does not look at popupSoftkeyTexts, so the caller decides whether labels are mapped. The results
// fit the qvga text numbers: in the vga row 219 is already objectiveQuestion.
int32_t PopupSoftkeyTextQvga(int32_t command, int32_t gameState) {
    constexpr int32_t kMainMenuState = 6;
    // Command 6 and game state 6 are separate numberings that happen to meet here: command 6 gives
    // 178 in state 6 but 219 in state 11.
    switch (command) {
    case 6:
        return gameState == kMainMenuState ? 178 : 219;
    case 7:
        return gameState == kMainMenuState ? 179 : 220;
    case 1:
        return 223;
    default:
        return command;
    }
}

} // namespace kelvra
