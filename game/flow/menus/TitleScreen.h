#pragma once
// The title screen (game state 3).
namespace kelvra {

// Registers the title screen's handler for state 3.
void TitleScreenRegister();

} // namespace kelvra
