// Stand-in for the hidden sequences until the progress subsystem lands.
#include "game/levels/progress/HiddenSequences.h"

namespace kelvra {

void CheatCodeKeys() {}
void CheatCodeEntryReset() {}
void CheatTouchCorners() {}

} // namespace kelvra
