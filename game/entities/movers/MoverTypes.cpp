// The movers and the craft join the entity frame: each type's update and paint, and the crate's death.
#include "game/entities/core/EntityFrame.h"
#include "game/entities/movers/Movers.h"

namespace kelvra {

void MoverTypesInstall() {
    EntityRegisterType(kMoverType46, {.paint = Type46Draw, .update = Type46Update, .order = {}});
    EntityRegisterType(kCraftType, {.paint = Type47Draw, .update = Type47Update, .order = {}});
    EntityRegisterType(kTurretType, {.paint = Type48Draw, .update = Type48Update, .order = {}});
    EntityRegisterType(kCrateType,
                       {.paint = Type57Draw, .update = Type57Update, .deathStep = MoverDestroy, .order = {}});
    for (int32_t type = kMoverFirst75; type <= kMoverLast85; ++type)
        EntityRegisterType(type, {.paint = Type75to85Draw, .update = Type75to85Update, .order = {}});
}

} // namespace kelvra
