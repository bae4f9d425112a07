// Stand-in until the pickup bonus phase lands (declared in WorldServicesStandIn.h): no pickups are
// spawned.
#include "game/world/features/WorldServicesStandIn.h"

namespace kelvra {

void RandomEffectsSpawn(int32_t) {}

} // namespace kelvra
