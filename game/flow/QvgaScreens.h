#pragma once
// kelvra_qvga's state handlers, registered over kelvra_vga's by GameScreensRegisterQvga: each screen
// module that forks a state for the 320 x 240 program puts its handlers in by state number.
namespace kelvra {

// State 4, the loading screen.
void LoadingScreenRegisterQvga();
// The list pages (7, 8, 9, 12), the pause menu (10), the pause options (11), the text page (25) and
// the retry question (26).
void MenuScreensRegisterQvga();
// The splash (2), title (3), main menu (6), text dialog (14), play (19, 21), level end (23) and
// upgrade screen (24).
void GameStatesRegisterQvga();

} // namespace kelvra
