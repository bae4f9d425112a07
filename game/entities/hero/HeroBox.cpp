// The hero's box and its place on the chain point it holds or stands on.
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityBoxes.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/hero/Hero.h"
#include "game/world/objects/LevelObjects.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/platform/Debug.h"

namespace kelvra {

namespace {

// Box frames of the hero sprite: rising, standing, low, on a beam.
constexpr int32_t kFrameRising = 0, kFrameStanding = 1, kFrameLow = 2, kFrameBeam = 3;
constexpr int32_t kStateJump = 7, kStateJumpForward = 9, kStateCrouch = 17, kStateHoldChain = 19,
                  kStateCaught = 47;
// Hero pixels above the point it stands on.
constexpr int32_t kStandAbove = 2 << 8;

int32_t boxFrame(const cEntity* hero) {
    const int32_t s = hero->state;
    const int32_t a = hero->player ? hero->player->m_animation : -1;
    if ((s == kStateJump || s == kStateJumpForward) && hero->vy < 0) return kFrameRising;
    if (s == 41 || s == 42 || s == 43 || s == 46) return kFrameBeam;
    if (s == kStateCrouch || a == 46 || a == 47 || a == 49 || a == 53) return kFrameLow;
    return kFrameStanding;
}

bool pointInTable(int32_t point) {
    const IntArray* points = levelObjectState().chainPoints;
    return points && point >= 0 && point % kChainPointInts == 0 &&
           point + kChainPointInts <= points->length();
}

// The owner object of a point in the table, or -1 when the owner word names no object.
int32_t ownerOf(int32_t point) {
    const ShortArray* objects = levelObjectState().levelObjects;
    const int32_t owner = (*levelObjectState().chainPoints)[point + cpt::kOwner];
    return objects && owner >= 0 && owner % kLevelObjectWords == 0 &&
                   owner + kLevelObjectWords <= objects->length()
               ? owner
               : -1;
}

} // namespace

void HeroRect(cEntity* hero) {
    IntArray* shared = entityConstants().sharedRect;
    if (!hero || !shared) return;
    IntArray& r = *shared;
    if (hero->state == kStateCaught) {
        r[0] = r[1] = r[2] = r[3] = 0;
        return;
    }
    const int32_t frame = boxFrame(hero);
    if (frame != kFrameStanding || hero->state != kStateHoldChain || !hero->player ||
        hero->player->m_animation < 0) {
        EntityFrameBoundsAt(hero, frame);
        return;
    }
    // Holding a chain the box follows the shown frame, but never wider than the standing frame.
    EntityFrameBoundsAt(hero, kFrameStanding);
    const int32_t left = r[0], right = r[2];
    EntityDefaultRect(hero);
    if (r[0] < left) r[0] = left;
    if (r[2] > right) r[2] = right;
}

void HeroFollowHeldPoint(cEntity* hero) {
    // A lost point takes the hero off the object (HeroOnLevelObject says so once).
    if (!hero || (hero->onLevelObject && !HeroOnLevelObject(hero)) || hero->heldSegment == -1) return;
    const int32_t point = hero->heldSegment;
    if (!pointInTable(point)) return;
    const int32_t owner = ownerOf(point);
    const ShortArray* grid = levelObjectState().levelObjectGrid;
    if (owner < 0 || !grid) return;
    const int32_t cell = (*levelObjectState().levelObjects)[owner + lobj::kGridCell];
    if (cell < 0 || cell + 1 >= grid->length()) return;
    const IntArray& c = *levelObjectState().chainPoints;
    hero->prevX = hero->x;
    hero->prevY = hero->y;
    hero->x = c[point + cpt::kX] + (LevelObjectCellOriginX(cell) << 8);
    hero->y = c[point + cpt::kY] + (LevelObjectCellOriginY(cell) << 8);
    if (hero->onLevelObject) hero->y -= kStandAbove;
    EntityDefaultRect(hero);
}

} // namespace kelvra
