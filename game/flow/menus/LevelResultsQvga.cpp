// kelvra_qvga's level results: its text pack numbers the statistic lines one lower, its results band
// fits the 320 x 240 picture, and its level end (state 23) shows the results over the plain in-game
// background; the rest is the level end's own.
#include "game/flow/FlowState.h"
#include "game/flow/canvas/GameStatesQvga.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/menus/LevelResults.h"
#include "game/flow/menus/MenuScreensQvga.h"

namespace kelvra {

namespace {

// The label that scores 0, then the four rows' labels in row order.
constexpr int32_t kZeroLabel = 234, kFirstRowLabel = 235, kLastRowLabel = 238;
constexpr int32_t kBandTop = 44, kBandHeight = 146;

} // namespace

void LevelResultStatsQvga() {
    LevelResultsPrepare();
    ResultsScreenState& r = resultsScreen();
    for (int32_t i = 0; i < kResultsRowCount; ++i) {
        const int32_t label = r.rowLabels[i];
        if (label == kZeroLabel)
            r.rowValues[i] = 0;
        else if (label >= kFirstRowLabel && label <= kLastRowLabel)
            r.rowValues[i] = ResultRowScore(label - kFirstRowLabel);
    }
}

void ResultsPanelDrawQvga() {
    ResultsPanelPaint(kBandTop, kBandHeight);
}

void State23LevelEndQvga(cGame* game, int32_t message) {
    if (message == kMsgPaint && !LevelResultsShowsLevelText()) {
        ResultsPagePaint(SceneBehindMenuDrawQvga, ResultsPanelDrawQvga);
        return;
    }
    State23LevelEnd(game, message);
}

} // namespace kelvra
