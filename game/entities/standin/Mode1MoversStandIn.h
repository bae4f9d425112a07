#pragma once
// Stand-in until the movers of play mode 1 land: their per-frame kill count and the routines the
// play-mode-1 state calls, which do nothing yet (the sample levels give their movers no paths). The real
// entity code replaces this file.
#include <cstdint>

namespace kelvra {

class cEntity;

struct Mode1MoversStandInStatics {
    // Movers of types 76 to 85 that died; the play-mode-1 update clears it each frame outside level 6.
    int32_t moverKillCount = 0;
};
Mode1MoversStandInStatics& mode1MoversStandIn();
void Mode1MoversStandInReset();

void MovingEntitiesReset();
void EntityMoverPathStep(cEntity* entity);
void MovingEntityPathsDraw();

} // namespace kelvra
