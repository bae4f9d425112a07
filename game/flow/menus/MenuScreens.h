#pragma once
// The front end: the title (state 3) and main menu (state 6) over the layout menu's page strip, the menu
// actions that carry out a choice, and the list screens of the options and in-game menus (states 7-12,
// 14 and 25). Game thread only.
#include <cstdint>

namespace kelvra {

class cGame;
class javax_microedition_lcdui_Graphics;

// Confirm keys, back and the arrows as the menus read them.
inline constexpr int32_t kKeyUpArrow = 1, kKeyDownArrow = 2, kKeyFire = 5, kKeyUp8 = 8, kKeyCentre = 11,
                         kKeyDown14 = 14, kKeyLeftSoftkey = 18, kKeyBackSoftkey = 19;
inline constexpr int32_t kLevelMessageText = 299; // "The level could not be loaded."
inline constexpr int32_t kLeaveQuestionText = 25; // the pause's question before the game ends
inline constexpr int32_t kLastLevel = 7;
inline constexpr int32_t kStateUpgrades = 24, kStateHelpPage = 25;

void State3Title(cGame* game, int32_t message);
void State6MainMenu(cGame* game, int32_t message);
void MenuScreenLogic();
void MenuScreenDraw();
// The parts of the menu-screen paint both programs share: black and the background sprite's frame 0 over
// (0, 0, w, h) unless the in-game page 9 or 10 is on top, and the layout screens (screen 0, then each
// page's screen of the strip side by side from the first, as far as two past the current page).
void MenuBackgroundDraw(javax_microedition_lcdui_Graphics* g, int32_t w, int32_t h);
void MenuPagesDraw();

// Per-frame records of a screen, the pending choice once the strip rests, and a popup's answer.
void MenuActionDispatch(int32_t screen);
// Runs the action of a confirmed record: the actions both programs share, or kelvra_qvga's fork of them
// (its pause pages are layout screens) where the running program's row says so.
void MenuAction(int32_t record);
void MenuActionCommon(int32_t record);
void MenuActionQvga(int32_t record);
// Every item of the screen: the one whose text element shows `text` lit with `litAnimation` and its
// highlight palette, the others idle with `idleAnimation`.
void LayoutItemsLight(int32_t screen, int32_t text, int32_t litAnimation, int32_t idleAnimation);
// Starts the load of a level (clamped to 0..7) while the menu stays; the strip moves to the loading page.
void LevelSelect(int32_t level);
// The play mode of a level (0 outside 0..7).
int32_t LevelPlayMode(int32_t level);
// Entry `level` of the difficulty's best-points row; 0 where the row has no slot.
int32_t LevelBestPoints(int32_t difficulty, int32_t level);
// The strip moves by one page (+1 on, -1 back) and scrolls there.
void MenuPageMove(int32_t delta);
// The layout screen shown by the current page; -1 none.
int32_t MenuCurrentScreen();

// The list screens.
void State7LevelSelect(cGame* game, int32_t message);
void State8Options(cGame* game, int32_t message);
void State9Sound(cGame* game, int32_t message);
void State10Pause(cGame* game, int32_t message);
void State11PauseOptions(cGame* game, int32_t message);
void State12PauseSound(cGame* game, int32_t message);
void State25TextPage(cGame* game, int32_t message);
void State14Dialog(cGame* game, int32_t message);
// State 14's paint, the text in font 1's palette `fontPalette`.
void TextDialogPaint(int32_t fontPalette);
// The still picture of the play scene under the in-game screens (the play states' painter installs it).
extern void (*SceneBehindMenuDraw)();
// The pause opening from play remembers the game sound that was playing, and the game falls silent; the
// leave to play starts it again unless it was forgotten (the way out to the main menu).
void PauseSoundHold();
void PauseSoundForget();
// Black of alpha 0xC8 over the whole screen, under the in-game pages.
void MenuDimLayerDraw(javax_microedition_lcdui_Graphics* g);
// The pause menu's background over the scene: the dim layer, or black while the scene is dark or the hero
// hidden in a fade.
void PauseBackgroundDraw(javax_microedition_lcdui_Graphics* g);

// Registers states 3, 6, 7-12, 14 and 25.
void MenuScreensRegister();

} // namespace kelvra
