#pragma once
// Steps of the title (state 3) and main menu (state 6) that each program's handlers run.
#include <cstdint>

namespace kelvra {

class javax_microedition_lcdui_Image;

// The title picture (image slot 0), or null.
javax_microedition_lcdui_Image* TitlePicture();
// Text 218 wrapped near the bottom, and the prompt blinking with the clock while no popup is up.
void TitleTextsDraw();
// The interface sprites and layouts with the sound question as the first page, no softkeys, the menu's
// opening transition.
void TitleScreenEnter();
// The strip back to the main list alone, the title picture dropped.
void TitleScreenLeave();
// One message of the title: `enter`, `update`, the menu's paint while the sound question is up (else
// `picturePaint`), TitleScreenLeave.
void TitleStateRun(int32_t message, void (*enter)(), void (*update)(), void (*picturePaint)());
void MainMenuEnter();
// The menu texts released for the game texts (entry 1 of the language pack), the keys reset.
void MainMenuLeaveTexts();

} // namespace kelvra
