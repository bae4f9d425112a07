#pragma once
// kelvra_qvga's start-up, transition end, softkey setter and the handlers of states 2, 3, 6, 14, 19, 21,
// 23 and 24 (GameStatesRegisterQvga puts them in). The program has no stylus, no off-screen picture and
// no touch tables; its right softkey 8 is the pause icon, so softkey ids are stored as they are given.
#include <cstdint>

namespace kelvra {

class cGame;
class javax_microedition_lcdui_Display;
class javax_microedition_midlet_MIDlet;

// The cGame constructor body of kelvra_qvga: cGameConstruct without GameStartup.
void cGameInitQvga(cGame* game, javax_microedition_midlet_MIDlet* midlet,
                   javax_microedition_lcdui_Display* display);
// Left softkey id := left, right := right (ids stored as given, -1 none), flag := flag != 0.
void SoftkeysSetQvga(int32_t right, int32_t left, int32_t flag);
// TransitionSwitch, but towards the retry question (state 26) with tries left the retry popup with the
// count is raised first. True when it switched.
bool TransitionEndQvga();
// The retry popup (the program's retryPopupText, the count inserted) raised when `state` is the retry
// question and tries are left.
void RetryPopupBeforeQuestionQvga(int32_t state);

void State2SplashQvga(cGame* game, int32_t message);
void State3TitleQvga(cGame* game, int32_t message);
void State6MainMenuQvga(cGame* game, int32_t message);
void State14DialogQvga(cGame* game, int32_t message);
void State19PlayQvga(cGame* game, int32_t message);
void State21PlayQvga(cGame* game, int32_t message);
void State23LevelEndQvga(cGame* game, int32_t message);
void State24UpgradeQvga(cGame* game, int32_t message);

// Painters and steps of kelvra_qvga's other screen modules that these handlers call.
// The upgrade screen's update and its painters.
void UpgradeScreenUpdateQvga();
void UpgradeScreenPaintQvga();
// The level end's results panel.
void ResultsPanelDrawQvga();

} // namespace kelvra
