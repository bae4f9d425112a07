#pragma once
// Stand-in until the entity subsystem lands: the lookup of a scripted entity by its record id. The real
// entity code replaces this file.
#include <cstdint>

namespace kelvra {

class cEntity;

// The first entity of the kinds a sequence can move (types 7, 8, 9, 24, 26, 37, 40-42, 47, 91, 92) whose
// record id is id; the hero when there is none.
cEntity* findEntityOfKinds(int32_t id);

} // namespace kelvra
