// Stand-in until the movers of play mode 1 land (see Mode1MoversStandIn.h).
#include "game/entities/standin/Mode1MoversStandIn.h"

namespace kelvra {

Mode1MoversStandInStatics& mode1MoversStandIn() {
    static Mode1MoversStandInStatics statics;
    return statics;
}

void Mode1MoversStandInReset() {
    mode1MoversStandIn() = Mode1MoversStandInStatics{};
}

void MovingEntitiesReset() {}

void EntityMoverPathStep(cEntity*) {}

void MovingEntityPathsDraw() {}

} // namespace kelvra
