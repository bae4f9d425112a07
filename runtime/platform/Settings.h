#pragma once
// Switches of the run as the game reads them.
namespace kelvra {

// KELVRA_CHEATS=1: the hidden level-end corner of the play state works.
bool cheatsEnabled();

} // namespace kelvra
