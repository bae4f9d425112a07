// Stand-ins for the creature states built by later work (see CreatureStates.h): they do nothing.
#include "game/entities/creatures/CreatureStates.h"

namespace kelvra {

void Type37StateOther(cEntity*, int32_t, int32_t) {}
void Type92StateOther(cEntity*, int32_t, int32_t) {}
void Type90StateOther(cEntity*, int32_t, int32_t) {}

void Type22State0(cEntity*, int32_t) {}
void Type22State5(cEntity*, int32_t) {}
void Type22State6(cEntity*, int32_t) {}
void Type22State7(cEntity*, int32_t) {}

} // namespace kelvra
