// kelvra_qvga's upgrade screen (state 24): a smaller chart to the right of its picture, the slot icons and
// texts moved to fit it, and the softkeys the other way round (left takes back, right leaves), over the
// plain in-game background. Its keypad has no pointer, and entering leaves the keys as they are.
#include "game/flow/FlowState.h"
#include "game/flow/canvas/GameStatesQvga.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/menus/MenuScreens.h"
#include "game/flow/menus/MenuScreensQvga.h"
#include "game/flow/upgrade/UpgradeScreen.h"
#include "game/levels/LevelsState.h"
#include "gamelib/core/ZRLib.h"

namespace kelvra {

namespace {

constexpr int32_t kChartXQvga = 166, kChartYQvga = 89, kChartWQvga = 92, kChartHQvga = 93;
constexpr int32_t kSlotNameX = 268, kSlotNameY = 49;
constexpr int32_t kUndoLabel = 3;

int32_t valueOf(int32_t slot) {
    IntArray* v = levels().upgrades.upgradeValues;
    return v && slot >= 0 && slot < v->length() ? (*v)[slot] : 0;
}

// Left: take back once the selected slot changed; right: the way out, by where the visit came from.
void softkeysQvga() {
    const UpgradeScreenState& u = upgradeScreen();
    SoftkeyState& s = flow().softkeys;
    const bool changed = valueOf(u.selected) != u.entryValues[u.selected];
    s.softkeyLeft = changed ? kUndoLabel : -1;
    s.softkeyRight = UpgradeAfterLevel() ? 2 : 4;
}

} // namespace

void UpgradeScreenUpdateQvga() {
    softkeysQvga();
    const int32_t key = ZRLib::getFirstKeyPressed();
    UpgradeSelectionMove(key);
    const bool afterLevel = UpgradeAfterLevel();
    if (afterLevel) UpgradeBuy(key);
    if (afterLevel && key == kKeyLeftSoftkey) UpgradeUndo();
    if (key == kKeyBackSoftkey) {
        if (afterLevel)
            UpgradeLeaveAfterLevel();
        else
            UpgradeLeaveToPause();
    }
    UpgradeTransferStep();
    UpgradeTickerStep();
}

void UpgradeSlotsDrawQvga() {
    // 20 pixels out from the chart, then each icon nudged clear of its neighbours.
    UpgradeSlotIconsPaint({.dx = {-24, -12, -24, 24, 12, 24},
                           .dy = {-4, 0, 6, 6, 0, -4},
                           .nameX = kSlotNameX,
                           .nameY = kSlotNameY});
}

void UpgradeScreenDrawQvga() {
    UpgradeTextsPaint(
        {.hintLeftPad = 45, .hintRightPad = 55, .coinGap = 20, .tickerTail = false, .tickerWrapPad = 0});
}

void UpgradeScreenPaintQvga() {
    UpgradeBackdropDraw();
    UpgradeChartDraw(kChartXQvga, kChartYQvga, kChartWQvga, kChartHQvga);
    UpgradeSlotsDrawQvga();
    UpgradeScreenDrawQvga();
    UpgradeScreenElementsDraw();
}

void State24UpgradeQvga(cGame*, int32_t message) {
    UpgradeStateRun(message, UpgradeScreenEnter, UpgradeScreenUpdateQvga, [] {
        UpgradePagePaint(SceneBehindMenuDrawQvga, UpgradeScreenPaintQvga);
    });
}

} // namespace kelvra
