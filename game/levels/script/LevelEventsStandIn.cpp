// Until level events are built: no sequence starts or ends.
#include "game/levels/script/LevelEvents.h"

#include "game/levels/loading/LevelLoaders.h"

namespace kelvra {

void ObjectiveFlagSet(int32_t) {}
void ObjectiveReached(int32_t) {}
// The argument bytes are still passed over, so the steps after an event read right.
int32_t LevelEventHandle(int32_t code, ByteArray*, int32_t, int32_t, int32_t, cEntity*) {
    return ChunkOperandLength(code);
}
void HudSlotsClose() {}

} // namespace kelvra
