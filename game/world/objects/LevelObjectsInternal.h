#pragma once
// Shorthands the level object files share.
#include <cstdint>

#include "game/world/objects/LevelObjects.h"
#include "runtime/platform/Debug.h"

namespace kelvra {

inline int16_t asShort(int32_t v) {
    return static_cast<int16_t>(v);
}
inline ShortArray& objs() {
    return *levelObjectState().levelObjects;
}
inline IntArray& pts() {
    return *levelObjectState().chainPoints;
}
inline int32_t objWord(int32_t object, int32_t word) {
    return objs()[object + word];
}
inline void setObjWord(int32_t object, int32_t word, int32_t v) {
    objs()[object + word] = asShort(v);
}
// A cell-relative 24.8 coordinate in map pixels, rounded.
inline int32_t mapPixel(int32_t origin, int32_t v) {
    return origin + ((v + 128) >> 8);
}
// Once per run: the tables could not hold what was asked for.
void ReportTablesFull(const char* what);

} // namespace kelvra
