// Until level events are built: no sequence starts or ends.
#include "game/levels/script/LevelEvents.h"

namespace kelvra {

void ObjectiveFlagSet(int32_t) {}
void ObjectiveReached(int32_t) {}
int32_t LevelEventHandle(int32_t, int32_t, int32_t, int32_t, int32_t, cEntity*) { return 0; }
void HudSlotsClose() {}

} // namespace kelvra
