// Stand-in for the hero's catch on a creature's line until the hero's chain states land: the hero lets
// go of its grip, holds a new point at the end of the creature's line and is put into state 47 at once.
// A refused state 47 frees the new point again.
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityStates.h"
#include "game/world/objects/LevelObjects.h"

namespace kelvra {

void cEntity::catchHeroOnLine(cEntity* creature) {
    constexpr int32_t kHeroStateCaught = 47;
    const LevelObjectStatics& s = levelObjectState();
    const int32_t object = creature ? creature->attachedObject : -1;
    if (object < 0 || !s.levelObjects || !s.chainPoints) return;
    if (onLevelObject || heldSegment != -1) {
        onLevelObject = 0;
        ChainPointFree(heldSegment);
        heldSegment = -1;
    }
    const int32_t last = (*s.levelObjects)[object + lobj::kLastPoint];
    if (last < 0) return;
    const IntArray& c = *s.chainPoints;
    const int32_t p = ChainPointAlloc(object, -1, c[last + cpt::kX], c[last + cpt::kY], cpt::kHidden);
    if (p == -1) return;
    heldSegment = p;
    if (!requestState(kHeroStateCaught)) {
        ChainPointFree(p);
        heldSegment = -1;
        return;
    }
    applyStateNow();
    EntityStateEnterByType(this);
}

} // namespace kelvra
