// The upgrade screen's state: entering with the level's earnings, the update (pointer, softkeys,
// selection, buying, undo, leaving, transfer, ticker) and the leave.
#include "game/flow/upgrade/UpgradeScreen.h"

#include <algorithm>

#include "game/ConstantTables.h"
#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/GameCanvas.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/menus/MenuScreens.h"
#include "game/flow/popup/Popup.h"
#include "game/flow/text/BitmapText.h"
#include "game/flow/touch/Pointer.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelLoaders.h"
#include "game/levels/progress/SaveGame.h"
#include "game/levels/progress/Upgrades.h"
#include "game/levels/script/LevelEvents.h"
#include "game/world/WorldState.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/data/TextPack.h"
#include "gamelib/sound/GameSound.h"
#include "runtime/StringPool.h"
#include "runtime/lang/String.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

// Runs a visit to the upgrade screen on one shared UpgradeScreenState, from the entry snapshot to
// the settlement on leaving. State messages arrive at State24Upgrade and are passed on by
// UpgradeStateRun. In an update, the pointer may first press a virtual key, the key then moves the
// selection, queues points in transfer, takes them back or requests another state, and only
// UpgradeTransferStep moves the queued points from the balance into the slot. Whether points can
// be spent depends on the previous state, which is asked again at each step, so it must not change
// during the visit.
constexpr int32_t kAngles[kUpgradeSlots] = {86, 128, 170, 214, 0, 42};
// Indexed by level: levels 1 and 2 go on through an event, the others end on this screen.
constexpr int32_t kLevelEndEvents[8] = {-1, 145, 156, -1, -1, -1, -1, -1};

constexpr int32_t kKeyRight = 4, kKeyRight12 = 12, kKeyLeft = 3, kKeyLeft10 = 10;
constexpr int32_t kMoveSound = 6;
constexpr int32_t kMaxStep = 5, kBuyCounterWrap = 24;
constexpr int32_t kContinueLabel = 4, kUndoLabel = 3, kBackLabel = 2;
constexpr int32_t kTickerSpeed = 40;
// Shift and half size are equal, so a box reaches from the vertex 60 pixels to one side: a vertex
// at x 200 gives 140 to 200 for slots 0 to 2 and 200 to 260 for the rest.
constexpr int32_t kHitHalf = 30, kHitShift = 30;
constexpr int32_t kCarriedItemLevel = 1, kAbilityLevelMax = 2;
constexpr int32_t kLoadState = 4, kLoadKindMenu = 4, kLoadKindMenuMode1 = 6;
constexpr int32_t kWaitLevel1 = 10000, kWaitTop = 15000;
constexpr int32_t kLockBit = INT32_MIN;

IntArray* values() {
    return levels().upgrades.upgradeValues;
}
int32_t valueOf(int32_t slot) {
    IntArray* v = values();
    return v && slot >= 0 && slot < v->length() ? (*v)[slot] : 0;
}
void setValue(int32_t slot, int32_t value) {
    if (IntArray* v = values(); v && slot >= 0 && slot < v->length()) (*v)[slot] = value;
}

void moveSound() {
    if (gameSound().gameSoundEnabled) GameSoundPlay(kMoveSound);
}

// The ticker starts again from the right edge with the selected slot's text of its page.
void tickerRestart() {
    UpgradeScreenState& u = upgradeScreen();
    u.tickerX = flow().canvas.screenWidth;
    u.tickerRemainder = 0;
    String* line = zrtext::getString(gameValues().texts.upgrade.tickerLabelBase + u.tickerPage);
    String* space = StringLiteralPool(pool::kSpace);
    String* body =
        zrtext::getString(gameValues().texts.upgrade.slotTickerBase + 3 * u.selected + u.tickerPage);
    if (line && space) line = line->concat(space);
    if (line && body) line = line->concat(body);
    int32_t width = 0;
    if (ASprite* font1 = FontInSlot(1); font1 && line) {
        StringSize(font1, line, nullptr);
        // Read at once, since the next StringSize call overwrites the shared textWidth. Without
        // the font or the label the width stays 0 and only the pad counts.
        width = flow().text.textWidth;
    }
    u.tickerWidth = width + gameValues().gameStates.upgradeTickerPad;
}

// Null when the table is missing or the difficulty has no row; the caller then treats the best as
// 0 and stores none.
IntArray* bestPointsRow() {
    const ProgressState& p = levels().progress;
    ObjectArray* rows = p.levelBestPoints;
    if (!rows || p.difficulty < 0 || p.difficulty >= rows->length()) return nullptr;
    return static_cast<IntArray*>((*rows)[p.difficulty]);
}

} // namespace

void UpgradeScreenEnter() {
    UpgradeScreenState& u = upgradeScreen();
    for (int32_t k = 0; k < kUpgradeSlots; ++k)
        u.entryValues[k] = valueOf(k);
    u.selected = 0;
    u.tickerPage = 0;
    u.step = 1;
    u.transfer = 0;
    // With no slot armed, a first tap on slot 0, which starts out selected, does not buy yet.
    u.lastTap = -1;
    levels().play.hudHidden = 1;
    UpgradeState& points = levels().upgrades;
    if (UpgradeAfterLevel()) {
        // A replayed level pays only what improves on its best.
        const int32_t earned = points.levelPoints;
        IntArray* row = bestPointsRow();
        const int32_t level = levels().play.currentLevel;
        int32_t* best = row && level >= 0 && level < row->length() ? &(*row)[level] : nullptr;
        const int32_t before = best ? *best : 0;
        // With a best of 50, earning 80 pays 30 and raises the best to 80; earning 40 pays
        // nothing. The bank is added afterwards, so it never counts toward the best.
        points.levelPoints = std::max(0, earned - before);
        if (best && earned > before) *best = earned;
        points.levelPoints += points.bankedPoints;
    }
    // Taken after the bank is added, so that the difference on leaving is exactly what was spent.
    u.entryPoints = points.levelPoints;
    if (gameSound().gameSoundEnabled) GameSoundStopAll();
    tickerRestart();
}

namespace {

void enter() {
    UpgradeScreenEnter();
    PointerResetAll();
}

void softkeys() {
    UpgradeScreenState& u = upgradeScreen();
    SoftkeyState& s = flow().softkeys;
    // Undo is offered only while the selected slot differs from its entry value; changes in other
    // slots do not count.
    const bool changed = valueOf(u.selected) != u.entryValues[u.selected];
    if (UpgradeAfterLevel()) {
        s.softkeyLeft = kContinueLabel;
        s.softkeyRight = changed ? kUndoLabel : -1;
    } else {
        s.softkeyRight = kBackLabel;
        s.softkeyLeft = changed ? kUndoLabel : -1;
    }
}

} // namespace

// Steps around the ring of slots and jumps over hidden ones. In the carried-item case both 3 and 4
// are passed, so right from 2 lands on 5 and left from 5 on 2; without the ability only 4 is
// passed. The tests mirror UpgradeSlotHidden and have to change together with it.
void UpgradeSelectionMove(int32_t key) {
    UpgradeScreenState& u = upgradeScreen();
    const PlayState& play = levels().play;
    const bool carried = play.currentLevel == kCarriedItemLevel && play.carriedItemFlag;
    const bool noAbility = play.currentLevel <= kAbilityLevelMax && !play.abilityFlag;
    if (key == kKeyRight || key == kKeyRight12) {
        u.selected = (u.selected + 1) % kUpgradeSlots;
        if (carried) {
            if (u.selected == 3) u.selected = 5;
        } else if (noAbility && u.selected == 4) {
            u.selected = 5;
        }
    } else if (key == kKeyLeft || key == kKeyLeft10) {
        // Adding the slot count before subtracting keeps the remainder from going negative: left
        // from 0 gives 5.
        u.selected = (u.selected + kUpgradeSlots - 1) % kUpgradeSlots;
        if (carried) {
            if (u.selected == 4) u.selected = 2;
        } else if (noAbility && u.selected == 4) {
            u.selected = 3;
        }
    } else {
        return;
    }
    tickerRestart();
    moveSound();
}

// Only queues points in transfer; UpgradeTransferStep moves them later in the same update.
void UpgradeBuy(int32_t key) {
    UpgradeScreenState& u = upgradeScreen();
    // With an empty balance or a full slot the queue and the acceleration are dropped, so holding
    // on has no effect and a later purchase starts slowly again.
    if (levels().upgrades.levelPoints <= 0 || valueOf(u.selected) >= kUpgradeTop) {
        u.step = 1;
        u.transfer = 0;
        return;
    }
    if (key == kKeyCentre || key == kKeyFire) {
        ZRLib::resetKeys();
        if (++u.buyCounter > kBuyCounterWrap) u.buyCounter = 0;
        u.step = 1;
        u.transfer += 1;
    } else if (ZRLib::isKeyHeld(kKeyCentre) || ZRLib::isKeyHeld(kKeyFire)) {
        // Holding speeds up: successive updates add 1, 2, 3, 4, 5 and then 5 each time.
        u.transfer += u.step;
        u.step = std::min(u.step + 1, kMaxStep);
        u.buyCounter += 1;
    }
}

void UpgradeUndo() {
    UpgradeScreenState& u = upgradeScreen();
    ZRLib::resetKeys();
    // The refund must be computed before the value is put back. From 120 on entry to 150 now, 30
    // points return to the balance.
    levels().upgrades.levelPoints += valueOf(u.selected) - u.entryValues[u.selected];
    setValue(u.selected, u.entryValues[u.selected]);
    moveSound();
}

void UpgradeLeaveToPause() {
    ZRLib::resetKeys();
    const int32_t wait = valueOf(kWaitSlot);
    // Values of 100 to 299 give the shorter delay and 300 the longer one; below 100 the delay
    // stays as it was.
    if (wait >= 100 && wait < kUpgradeTop) entityConstants().respawnDelay = kWaitLevel1;
    if (wait == kUpgradeTop) entityConstants().respawnDelay = kWaitTop;
    StateRequest(kStatePause);
}

void UpgradeLeaveAfterLevel() {
    ZRLib::resetKeys();
    FlowStatics& f = flow();
    PlayState& play = levels().play;
    const int32_t event = LevelEndEvent(play.currentLevel);
    // A level with an event continues in play, so this path returns before the level index moves
    // or the game is saved.
    if (event != -1) {
        const int32_t index = EventIdFind(event);
        if (index >= 0) ObjectiveFlagSet(index);
        StateRequest(kStatePlay);
        return;
    }
    f.transition.nextLoadKind = world().map.playMode == 1 ? kLoadKindMenuMode1 : kLoadKindMenu;
    f.transition.stateAfterLoad = kStateMainMenu;
    f.layout.menuReturnPage = 1;
    IntArray* list = constantTables().levelList;
    const int32_t length = list ? list->length() : 0;
    // Clears only the top bit and keeps the other 31. It uses the index before the increment
    // below, so the two steps cannot be swapped.
    if (play.currentLevel >= 0 && play.currentLevel < length) (*list)[play.currentLevel] &= ~kLockBit;
    play.currentLevel += 1;
    if (play.currentLevel >= length) {
        // Past the end the index stays on the last level, or on 0 when the list is empty or
        // missing. The notice is raised only the first time, the popup each time.
        play.currentLevel = std::max(length - 1, 0);
        ProgressState& p = levels().progress;
        if (!p.allLevelsFinished) {
            f.menus.completionNoticePending = 1;
            p.allLevelsFinished = 1;
        }
        f.layout.menuReturnToScreen7 = 1;
        PopupTextSetup(gameValues().texts.popupCompletion);
        f.popup.popupUp = 1;
        f.menus.menuTransitionPhase = 1;
        f.menus.menuTransitionTime = 0;
    }
    StateRequest(kLoadState);
    // Saved only after the level index, the list entry and the completion flag have their new
    // values.
    SaveGameSerialize(f.canvas.gameInstance);
}

void UpgradeTransferStep() {
    UpgradeScreenState& u = upgradeScreen();
    UpgradeState& points = levels().upgrades;
    // The balance caps the transfer. With 5 queued, 3 points left and a slot at 299, 3 are taken,
    // the slot stops at 300 and 2 go back.
    const int32_t t = std::min(u.transfer, points.levelPoints);
    if (t > 0) {
        points.levelPoints -= t;
        int32_t value = valueOf(u.selected) + t;
        if (value > kUpgradeTop) {
            points.levelPoints += value - kUpgradeTop;
            value = kUpgradeTop;
        }
        setValue(u.selected, value);
    }
    u.transfer = 0;
}

void UpgradeTickerStep() {
    UpgradeScreenState& u = upgradeScreen();
    // Carrying the remainder keeps slow motion from being lost: at 16 ms a frame the first step
    // stores 640 and moves nothing, the second reaches 1280, moves one pixel and keeps 280.
    u.tickerRemainder += zrlib().frameDelta * kTickerSpeed;
    u.tickerX -= u.tickerRemainder / 1000;
    u.tickerRemainder %= 1000;
    if (u.tickerX + u.tickerWidth <= 0) {
        // Once the line has fully left on the left side, the page flips between 0 and 1 and the
        // other text enters.
        u.tickerPage ^= 1;
        tickerRestart();
    }
}

void UpgradeScreenLeave() {
    const UpgradeScreenState& u = upgradeScreen();
    // Levels are compared, not values, so points that do not reach a new level leave the hero's
    // hit points alone.
    if (UpgradeLevelOf(valueOf(kHitPointsSlot)) != UpgradeLevelOf(u.entryValues[kHitPointsSlot]))
        if (cEntity* hero = entityTable().heroEntity) hero->initHitPoints();
    UpgradeState& points = levels().upgrades;
    if (points.levelPoints != u.entryPoints)
        points.levelPickupCount = std::max(0, points.levelPickupCount - (u.entryPoints - points.levelPoints));
    // Assigned, not added: the balance already contains the old bank since entry.
    if (UpgradeAfterLevel()) points.bankedPoints = points.levelPoints;
}

void UpgradePagePaint(void (*sceneBehind)(), void (*painters)()) {
    FlowStatics& f = flow();
    Graphics* g = zrlib().currentGraphics;
    if (!g) return;
    const int32_t w = f.canvas.screenWidth, h = f.canvas.screenHeight;
    sceneBehind();
    // Whatever clip the scene left is replaced, so the strip and the painters can use the whole
    // screen.
    g->setClip(0, 0, w, h);
    g->setColor(0x000000);
    g->fillRect(0, h - 20, w, 20);
    painters();
}

UpgradeScreenState& upgradeScreen() {
    static UpgradeScreenState state;
    return state;
}

void UpgradeScreenReset() {
    upgradeScreen() = UpgradeScreenState{};
}

int32_t UpgradeAngle(int32_t slot) {
    return slot >= 0 && slot < kUpgradeSlots ? kAngles[slot] : 0;
}

int32_t LevelEndEvent(int32_t level) {
    return level >= 0 && level < int32_t(std::size(kLevelEndEvents)) ? kLevelEndEvents[level] : -1;
}

bool UpgradeAfterLevel() {
    const int32_t previous = flow().machine.previousState;
    return previous == kStatePlay || (world().map.playMode == 1 && previous == kStateLevelEnd);
}

// Slot 3 can be hidden only in level 1, slot 4 only up to level 2; other slots never are.
bool UpgradeSlotHidden(int32_t slot) {
    const PlayState& play = levels().play;
    if (slot == 3) return play.currentLevel == kCarriedItemLevel && play.carriedItemFlag;
    if (slot == 4) return play.currentLevel <= kAbilityLevelMax && !play.abilityFlag;
    return false;
}

void UpgradePointerInput() {
    UpgradeScreenState& u = upgradeScreen();
    int32_t hit = -1;
    for (int32_t k = 0; k < kUpgradeSlots; ++k) {
        if (UpgradeSlotHidden(k)) continue;
        // The vertices come from the latest chart paint. Where boxes overlap, the highest slot
        // wins, as later hits replace earlier ones.
        const int32_t x = u.scratchPoints[12 + 2 * k] + (k < 3 ? -kHitShift : kHitShift);
        const int32_t y = u.scratchPoints[13 + 2 * k];
        const int32_t x1 = x - kHitHalf, y1 = y - kHitHalf, x2 = x + kHitHalf, y2 = y + kHitHalf;
        if (PointerDraggedIn(x1, y1, x2, y2) || PointerReleasedIn(x1, y1, x2, y2)) hit = k;
    }
    // The selection is tested too because keys can move it without touching lastTap; an old tap
    // must not buy for a slot no longer selected.
    if (hit != -1 && hit == u.lastTap && hit == u.selected) {
        // A tap on the selected slot buys, one point for each update the pointer stays there.
        VirtualKeyPress(kKeyCentre, kVirtualPress);
    } else if (hit != -1) {
        // Dragging across slots selects them but arms none. Only a release arms the slot, so
        // buying takes a second touch.
        u.lastTap = -1;
        u.selected = hit;
        tickerRestart();
        if (PointerIsReleased()) {
            PointerResetAll();
            u.lastTap = hit;
            moveSound();
        }
    }
    PointerReleaseConsume();
}

void UpgradeScreenUpdate() {
    if (gameValues().levelScreens.qvgaLayout) {
        UpgradeScreenUpdateQvga();
        return;
    }
    // Comes before the key is read, so that a centre press made by the pointer is handled in this
    // same update.
    UpgradePointerInput();
    softkeys();
    // Read once and handed on, because several of the steps below reset the keys.
    const int32_t key = ZRLib::getFirstKeyPressed();
    UpgradeSelectionMove(key);
    const bool afterLevel = UpgradeAfterLevel();
    if (afterLevel) UpgradeBuy(key);
    if (afterLevel && key == kKeyBackSoftkey) UpgradeUndo();
    if (!afterLevel && (key == kKeyLeftSoftkey || key == kKeyBackSoftkey)) UpgradeLeaveToPause();
    if (afterLevel && key == kKeyLeftSoftkey) UpgradeLeaveAfterLevel();
    UpgradeTransferStep();
    UpgradeTickerStep();
}

// Entering, updating and painting are supplied by the caller, while leaving is the same for all.
// Other messages are ignored.
void UpgradeStateRun(int32_t message, void (*enter)(), void (*update)(), void (*paint)()) {
    switch (message) {
    case kMsgEnter:
        enter();
        break;
    case kMsgUpdate:
        update();
        break;
    case kMsgPaint:
        paint();
        break;
    case kMsgLeave:
        UpgradeScreenLeave();
        break;
    default:
        break;
    }
}

void State24Upgrade(cGame*, int32_t message) {
    // The lambdas capture nothing, which lets them convert to the plain function pointers expected
    // here.
    UpgradeStateRun(message, enter, UpgradeScreenUpdate,
                    [] { UpgradePagePaint([] { SceneBehindMenuDraw(); }, UpgradeScreenPaint); });
}

void UpgradeScreenRegister() {
    StateHandlerRegister(kStateUpgrades, State24Upgrade);
}

} // namespace kelvra
