#pragma once
// What the boot needs of the saved progress. Stand-ins until the save record lands (this header and
// SaveStandIn.cpp are then replaced by the real declarations).
namespace kelvra {

class cGame;

// Restores the language, the settings and the progress from the save record, or writes the defaults.
void SaveGameLoad(cGame* game);
// Clears the per-difficulty level tables and their counter.
void LevelStatsClear();

} // namespace kelvra
