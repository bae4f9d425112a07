// Stand-ins until the type-90 creatures and the world painters land: the type-90 creatures do not react
// to a restart. The play update's questions about what the hero holds are answered from its fields.
#include "game/entities/core/Entity.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/world/objects/LevelObjects.h"

namespace kelvra {


bool HeroHeldObjectIsKind10(const cEntity* hero) {
    constexpr int32_t kKind10 = 10;
    const ShortArray* objects = levelObjectState().levelObjects;
    const int32_t o = hero ? hero->heldObject : -1;
    if (!objects || o < 0 || o % kLevelObjectWords != 0 || o + kLevelObjectWords > objects->length())
        return false;
    return (*objects)[o + lobj::kKind] == kKind10;
}

int32_t HeroHeldAnchor(const cEntity*) {
    return heroStatics().heroAnchor;
}

} // namespace kelvra
