#pragma once
// The upgrade screen (game state 24): the six upgrade values (20..300) as a six-sided chart with an icon
// per slot, the selected slot's name, level and progress bar, the point balance and a moving description
// line. After a level the player spends the level's points on the slots (and may take back what was
// spent on the selected slot during the visit); a visit from the pause menu only shows them.
//
// The balance never goes below 0 and a value never passes 300: what does not fit goes back to the
// balance. The chart painter writes the slots' points into scratchPoints in every paint; the pointer hit
// boxes read them. Game thread only.
#include <cstdint>

namespace kelvra {

class cGame;

inline constexpr int32_t kUpgradeSlots = 6;
inline constexpr int32_t kUpgradeTop = 300;
// The slot whose level sets the hero's hit points, and the one that sets the type-26 wait.
inline constexpr int32_t kHitPointsSlot = 5, kWaitSlot = 2;
// Chart centre and size as the screen paints it.
inline constexpr int32_t kChartX = 320, kChartY = 209, kChartW = 230, kChartH = 230;

struct UpgradeScreenState {
    int32_t entryValues[kUpgradeSlots] = {};
    int32_t selected = 0;
    int32_t transfer = 0; // points to move into the selected slot in this update
    int32_t step = 1;     // added to the transfer per update while the buy key is held
    int32_t buyCounter = 0;
    int32_t tickerPage = 0;
    int32_t tickerX = 0;
    int32_t tickerWidth = 0;
    // Pixel-milliseconds of ticker motion not yet moved, so it keeps 40 pixels a second at any frame time.
    int32_t tickerRemainder = 0;
    int32_t lastTap = -1;
    int32_t entryPoints = 0;
    // [2k], [2k+1] the value point of slot k; [12+2k], [13+2k] the outer vertex of axis k.
    int32_t scratchPoints[4 * kUpgradeSlots] = {};
};

UpgradeScreenState& upgradeScreen();
void UpgradeScreenReset();

// The axis angle of each slot (256 to a turn) and the level event that continues each level (-1: the
// level ends on this screen).
int32_t UpgradeAngle(int32_t slot);
int32_t LevelEndEvent(int32_t level);

// True when the visit follows a level (the only visits that may spend points).
bool UpgradeAfterLevel();
// A slot hidden in this level: it can be neither selected nor tapped.
bool UpgradeSlotHidden(int32_t slot);

void State24Upgrade(cGame* game, int32_t message);
void UpgradeScreenUpdate();
void UpgradePointerInput();
// kelvra_qvga's update: the left softkey takes back the selected slot's spending (after a level only),
// the right one leaves; no pointer.
void UpgradeScreenUpdateQvga();
// The steps of the update, in the order it runs them.
void UpgradeSelectionMove(int32_t key);
void UpgradeBuy(int32_t key);
// The selected slot back to its value on entry, its points back to the balance.
void UpgradeUndo();
void UpgradeLeaveToPause();
// After the level: its follow-up event continues it, or the next level opens, the game is saved and the
// loading screen leads to the main menu.
void UpgradeLeaveAfterLevel();
void UpgradeTransferStep();
void UpgradeTickerStep();

// The painters, in the order the screen runs them.
void UpgradeBackdropDraw();
void UpgradeChartDraw(int32_t cx, int32_t cy, int32_t w, int32_t h);
void UpgradeSlotsDraw();
void UpgradeScreenDraw();
// Where the slot icons sit beside the chart's outer points, and the selected slot's name (anchor top,
// centred).
struct UpgradeSlotPlaces {
    int32_t dx[kUpgradeSlots], dy[kUpgradeSlots];
    int32_t nameX, nameY;
};
void UpgradeSlotIconsPaint(const UpgradeSlotPlaces& places);
// The texts' places that differ between the programs: the hint box's ends beyond the layout's box
// (left of its left edge, right of its right edge), the coin's gap left of the points, whether the ticker
// line ends with the ticker's tail text, and what the ticker wraps to beyond its length.
struct UpgradeTextPlaces {
    int32_t hintLeftPad, hintRightPad;
    int32_t coinGap;
    bool tickerTail;
    int32_t tickerWrapPad;
};
void UpgradeTextsPaint(const UpgradeTextPlaces& places);
void UpgradeSlotsDrawQvga();
void UpgradeScreenDrawQvga();
void UpgradeScreenPaintQvga();
void UpgradeScreenElementsDraw();
// The five painters without the scene behind and the bottom strip.
void UpgradeScreenPaint();

void UpgradeScreenRegister();

// Pieces of state 24 that each program's handler runs.
// The entry values, the first slot selected, the level's earnings (after a level), the sounds stopped
// and the ticker started; the keys and the pointer are left as they are.
void UpgradeScreenEnter();
// The hero's hit points follow a changed hit-point level; spent points leave the pickup count; the
// balance is banked after a level.
void UpgradeScreenLeave();
// `sceneBehind`, the black strip at the bottom, then `painters`.
void UpgradePagePaint(void (*sceneBehind)(), void (*painters)());
// One message of state 24: `enter`, `update`, `paint`, UpgradeScreenLeave.
void UpgradeStateRun(int32_t message, void (*enter)(), void (*update)(), void (*paint)());

} // namespace kelvra
