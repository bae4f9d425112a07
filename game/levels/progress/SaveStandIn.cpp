// Stand-ins until the save record lands: nothing is saved or restored yet.
#include "game/levels/progress/SaveStandIn.h"

namespace kelvra {

void SaveGameLoad(cGame*) {}
void LevelStatsClear() {}

} // namespace kelvra
