#pragma once
// Checked reads of the level object and chain point tables for the hero's chain code: a point or object
// outside its table (-1 included) is no point, so callers test before they read.
#include <cstdint>

#include "game/world/objects/LevelObjects.h"

namespace kelvra::heroChain {

inline bool pointOk(int32_t p) {
    const IntArray* c = levelObjectState().chainPoints;
    return c && p >= 0 && p % kChainPointInts == 0 && p + kChainPointInts <= c->length();
}
inline bool objectOk(int32_t o) {
    const ShortArray* t = levelObjectState().levelObjects;
    return t && o >= 0 && o % kLevelObjectWords == 0 && o + kLevelObjectWords <= t->length();
}
inline int32_t& pt(int32_t p, int32_t w) {
    return (*levelObjectState().chainPoints)[p + w];
}
inline int32_t ob(int32_t o, int32_t w) {
    return (*levelObjectState().levelObjects)[o + w];
}
inline void setOb(int32_t o, int32_t w, int32_t v) {
    (*levelObjectState().levelObjects)[o + w] = static_cast<int16_t>(v);
}
// The owner of a point in the table, -1 when the owner is not an object.
inline int32_t ownerOf(int32_t p) {
    if (!pointOk(p)) return -1;
    const int32_t o = pt(p, cpt::kOwner);
    return objectOk(o) ? o : -1;
}
inline int32_t kindOf(int32_t o) {
    return objectOk(o) ? ob(o, lobj::kKind) : -1;
}
// The map origin (pixels) of the object's grid cell.
inline int32_t originX(int32_t o) {
    return LevelObjectCellOriginX(ob(o, lobj::kGridCell));
}
inline int32_t originY(int32_t o) {
    return LevelObjectCellOriginY(ob(o, lobj::kGridCell));
}
// A point's map position, 24.8.
inline int32_t worldX(int32_t o, int32_t p) {
    return pt(p, cpt::kX) + (originX(o) << 8);
}
inline int32_t worldY(int32_t o, int32_t p) {
    return pt(p, cpt::kY) + (originY(o) << 8);
}
// A point's map position in whole pixels, rounded.
inline int32_t pixelX(int32_t o, int32_t p) {
    return originX(o) + ((pt(p, cpt::kX) + 128) >> 8);
}
inline int32_t pixelY(int32_t o, int32_t p) {
    return originY(o) + ((pt(p, cpt::kY) + 128) >> 8);
}
inline void push(int32_t p, int32_t dx, int32_t dy) {
    if (!pointOk(p)) return;
    pt(p, cpt::kPushX) += dx;
    pt(p, cpt::kPushY) += dy;
}
// Material 3 or 4: the object cannot be held.
inline bool unholdable(int32_t o) {
    const int32_t m = objectOk(o) ? ob(o, lobj::kParamC) : -1;
    return m == 3 || m == 4;
}

} // namespace kelvra::heroChain
