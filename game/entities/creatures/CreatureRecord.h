#pragma once
// The per-type record as the creature helpers read and write it: a missing record or entry reads 0 and
// takes no write, so a helper called on an entity its family did not set up decides on zeros instead of
// failing. Game thread only.
#include <cstdint>

#include "game/entities/core/Entity.h"

namespace kelvra::creature {

inline int32_t recordAt(const cEntity* e, int32_t i) {
    IntArray* p = e ? e->params : nullptr;
    return p && i >= 0 && i < p->length() ? (*p)[i] : 0;
}

inline void recordSet(cEntity* e, int32_t i, int32_t v) {
    IntArray* p = e ? e->params : nullptr;
    if (p && i >= 0 && i < p->length()) (*p)[i] = v;
}

// A 24.8 position in whole pixels.
inline int32_t toPixels(int32_t v) {
    return (v + 128) >> 8;
}

} // namespace kelvra::creature
