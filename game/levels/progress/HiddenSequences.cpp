/*
 * Turns typed digits and corner taps into changes to the running game. Digits gather in one shared
 * HiddenSequenceState until '*' compares the number with the codes; the matching branch sets a
 * flag, sets the lives or calls an unlock. Taps reach the level unlock by a second route with a
 * counter of its own. A zero codeEntryModulus stops both routes, and CheatCodeEntryReset puts the
 * entry back to its start. The vibration limiter shares none of this state and keeps its time in
 * the world tables.
 */
#include "game/levels/progress/HiddenSequences.h"

#include "game/ConstantTables.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityDamage.h"
#include "game/flow/FlowState.h"
#include "game/flow/layout/Layout.h"
#include "game/flow/touch/Pointer.h"
#include "game/levels/LevelsState.h"
#include "game/world/WorldState.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sound/GameSound.h"
#include "runtime/platform/Debug.h"
#include "runtime/platform/Settings.h"
#include "runtime/platform/Vibrator.h"

namespace kelvra {

namespace {

constexpr int32_t kKeyStar = 16, kFirstDigitKey = 6, kLastDigitKey = 15;
constexpr int32_t kStatePlay = 19;
// The arrows type the keypad digits under them: up 2, left 4, right 6, down 8.
constexpr int32_t kArrowKeys[4][2] = {{1, 2}, {3, 4}, {4, 6}, {2, 8}};

// Switching on also refills the hero's hit points; switching off touches the flag alone, so the
// reset works before a hero exists.
void invulnerableSet(bool on) {
    hiddenSequences().heroInvulnerable = on ? 1 : 0;
    if (!on) return;
    // The hero's hit points back to the maximum kept beside them.
    if (cEntity* hero = entityTable().heroEntity) hero->health = hero->startHealth;
}

void freezeSet(bool on) {
    HiddenSequenceState& h = hiddenSequences();
    h.debugFreezeFlags[0] = h.debugFreezeFlags[1] = on ? 1 : 0;
}

} // namespace

HiddenSequenceState& hiddenSequences() {
    static HiddenSequenceState state;
    return state;
}

void CheatDigitAppend(int32_t digit) {
    HiddenSequenceState& h = hiddenSequences();
    if (h.codeEntryModulus == 0) return;
    // The remainder drops the oldest digit before the new one goes in, so the last five digits
    // count: 92418 followed by 0 gives 2418 * 10 + 0 = 24180. Wrong digits typed before a code
    // therefore need no clearing.
    h.codeEntryValue = h.codeEntryValue % h.codeEntryModulus * 10 + digit;
}

void CheatCodeKeys() {
    HiddenSequenceState& h = hiddenSequences();
    if (h.codeEntryModulus == 0) return;
    // Key 6 is digit 0 and key 15 is digit 9. Keys pressed in the same frame are appended in
    // ascending order, the arrows after them.
    for (int32_t key = kFirstDigitKey; key <= kLastDigitKey; ++key)
        if (ZRLib::isKeyPressed(key)) CheatDigitAppend(key - kFirstDigitKey);
    for (const auto& arrow : kArrowKeys)
        if (ZRLib::isKeyPressed(arrow[0])) CheatDigitAppend(arrow[1]);
    // The number is compared before it is cleared, and it is cleared whether or not a code
    // matched.
    if (ZRLib::isKeyPressed(kKeyStar)) {
        CheatCodeApply();
        h.codeEntryValue = 0;
    }
}

// The first match wins, so two codes with the same value would leave the later one unreachable.
// Ending the level is just a request flag here, not an action.
void CheatCodeApply() {
    HiddenSequenceState& h = hiddenSequences();
    const CheatCodes& c = h.codes;
    const int32_t v = h.codeEntryValue;
    if (v == c.vulnerable)
        invulnerableSet(false);
    else if (v == c.invulnerable)
        invulnerableSet(true);
    else if (v == c.freezeOff)
        freezeSet(false);
    else if (v == c.freezeOn)
        freezeSet(true);
    else if (v == c.upgradesFull)
        ProgressUnlockAll();
    else if (v == c.levelsOpen)
        LevelsUnlockAll();
    else if (v == c.manyLives)
        levels().play.livesLeft = kManyLives;
    else if (v == c.levelEnd)
        h.levelEndRequested = 1;
}

void CheatTouchCorners() {
    HiddenSequenceState& h = hiddenSequences();
    const int32_t state = flow().machine.currentState;
    if (state == kStatePlay && world().map.playMode == 0) {
        // Off unless asked for: otherwise a press there is an ordinary touch of the play controls.
        if (h.levelEndCornerOn && PointerPressedIn(0, 0, kLevelEndCornerSize, kLevelEndCornerSize)) {
            h.levelEndRequested = 1;
            PointerReleaseConsume();
        }
        // Returning here means that presses during this kind of play neither raise nor clear
        // cornerTapCount.
        return;
    }
    if (!PointerIsPressed()) return;
    // The taps must be unbroken: seven in the corner and one elsewhere start again from 0.
    if (PointerPressedIn(0, 0, kCheatCornerSize, kCheatCornerSize))
        h.cornerTapCount += 1;
    else
        h.cornerTapCount = 0;
    PointerReleaseConsume();
    if (h.cornerTapCount >= kCornerTapsToUnlock && h.codeEntryModulus != 0) {
        h.cornerTapCount = 0;
        LevelsUnlockAll();
    }
}

void CheatCodeEntryReset() {
    HiddenSequenceState& h = hiddenSequences();
    h.codeEntryModulus = 10000;
    h.codeEntryValue = 0;
    h.cornerTapCount = 0;
    h.levelEndRequested = 0;
    invulnerableSet(false);
    freezeSet(false);
    h.levelEndCornerOn = cheatsEnabled() ? 1 : 0;
}

void ProgressUnlockAll() {
    UpgradeState& u = levels().upgrades;
    if (IntArray* values = u.upgradeValues)
        for (int32_t i = 0; i < values->length(); ++i)
            (*values)[i] = u.upgradeMaxValue;
    // Done after the values are raised, because the hit points are worked out from them.
    if (cEntity* hero = entityTable().heroEntity) hero->initHitPoints();
}

void LevelsUnlockAll() {
    if (gameSound().gameSoundEnabled) GameSoundPlay(kGameSoundConfirm);
    ConstantTables& c = constantTables();
    // Clearing the one bit keeps whatever else an entry carries.
    if (IntArray* list = c.levelList)
        for (int32_t i = 0; i < list->length(); ++i)
            (*list)[i] &= ~kEntryHidden;
    if (c.menuUnlockList && c.menuUnlockList->length() > 0) (*c.menuUnlockList)[0] &= ~kEntryHidden;
    levels().progress.allLevelsFinished = 1;

    FlowStatics& f = flow();
    LayoutState& l = f.layout;
    // Without a layout the locks are already open, and just the screen update is skipped.
    if (!l.layoutTable) return;
    // The main list shows its newly shown first entry, focused when the list is on screen.
    LayoutScreenRescan(kScreenMainList);
    l.menuListFirstItem = LayoutFirstSelectable(kScreenMainList);
    IntArray* screens = f.menus.menuPageScreens;
    const int32_t page = f.menus.menuPage;
    // menuPage is an index into menuPageScreens. The focus moves only when that page is the main
    // list, since menuFocusItem otherwise belongs to another screen.
    if (!screens || page < 0 || page >= screens->length() || (*screens)[page] != kScreenMainList) return;
    l.menuListShift = 0;
    // The old item loses its highlight before menuFocusItem is overwritten, as its number is lost
    // afterwards.
    MenuItemHighlight(l.menuFocusItem, 0);
    l.menuFocusItem = l.menuListFirstItem;
    MenuItemHighlight(l.menuFocusItem, 1);
}

void VibrateWithCooldown(int32_t ms) {
    GameTables& level = world().tables;
    if (!levels().progress.vibrationEnabled || ms <= 0) return;
    // Only strictly after the allowed time; the cooldown counts from after the request.
    if (zrlibNow() <= level.vibrationNextAllowed) return;
    DebugPrintf("Vibration of %d ms asked\n", ms);
    vibrateDevice(ms);
    // A 200 ms request finished at time 1000 sets 1400: a call at 1400 is refused, one at 1401
    // passes. Widening ms first keeps the doubling from overflowing 32 bits.
    level.vibrationNextAllowed = zrlibNow() + 2 * int64_t(ms);
}

} // namespace kelvra
