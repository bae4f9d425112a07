// The animation-end helpers, the areas around the hero, the movement decisions and the reactions by
// distance (see CreatureHelpers.h).
#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/creatures/CreatureHelpers.h"
#include "game/entities/creatures/CreatureRecord.h"
#include "game/world/map/PlayMap.h"
#include "game/world/pool/Emitters.h"
#include "game/world/pool/PoolState.h"
#include "gamelib/core/Geometry.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/platform/Debug.h"

namespace kelvra {

using creature::recordAt;
using creature::toPixels;

namespace {

constexpr int32_t kStateAfterType8Wind = 6;
constexpr int32_t kStateAreaTimeOut = 7;
constexpr int32_t kStateCloseAttack = 8;
constexpr int32_t kHeroStateHitBack = 3, kHeroStateThrown = 36;
constexpr int32_t kFlagTouchLeft = 2, kFlagTouchRight = 3;
constexpr int32_t kType40 = 40, kType41 = 41, kType42 = 42;
constexpr int32_t kOutsideAreaDistance = 120;

// The ring burst's emitter settings.
constexpr int32_t kBurstCapacity = 24, kBurstMinPerUpdate = 16, kBurstMaxPerUpdate = 24;
constexpr int32_t kBurstSpread = 256, kBurstSpeed = 80, kBurstSpeedSpread = 6, kBurstLife = 800;
// Both colours pack one byte per channel, the first channel highest, so 2, 180 and 207 make
// 0x02B4CF.
constexpr int32_t kBurstColourStart = 0xFFFFFF, kBurstColourEnd = (2 << 16) | (180 << 8) | 207;
constexpr int32_t kBurstSizeStart = 8, kBurstSizeEnd = 1;

const GameValues::CreatureDistances& distances() {
    return gameValues().creatureDistances;
}

int32_t canvasWidth() {
    return zrlib().screenWidth.load();
}
int32_t canvasHeight() {
    return zrlib().screenHeight.load();
}

// RectsOverlap takes a corner and a size, so the hero's box edges are turned into width and height
// here. Without a hero the answer is false, which is why the band checks need no hero test of
// their own.
bool heroBoxOverlaps(int32_t left, int32_t top, int32_t width, int32_t height) {
    const cEntity* h = entityTable().heroEntity;
    return h && RectsOverlap(h->boxLeft, h->boxTop, h->boxRight - h->boxLeft, h->boxBottom - h->boxTop, left,
                             top, width, height) != 0;
}

// The band ahead of the entity: canvasWidth long in the facing direction, `height` above its pixel y.
bool heroInBandAhead(const cEntity* e, int32_t height) {
    // Rounds to the nearest pixel: a 24.8 x of 384 (1.5 pixels) gives 512 >> 8 = 2. With px 100
    // and a canvas 400 wide the band runs from 100 to 500 for facing 0 and from -300 to 100
    // otherwise.
    const int32_t px = toPixels(e->x), py = toPixels(e->y);
    const int32_t w = canvasWidth();
    return heroBoxOverlaps(e->facing == 0 ? px : px - w, py - height, w, height);
}

// Compares 24.8 values without rounding, both ends included. An entity without a record has the
// range 0 to 0, so only x 0 lies inside it.
bool withinRange(const cEntity* e, int32_t x) {
    return x >= recordAt(e, 0) && x <= recordAt(e, 1);
}

// Reads the entity unchecked; callers must have ruled out null first.
bool heroWithinReach(const cEntity* e) {
    return e->pixelDistanceXToHero() <= distances().attackReach;
}

} // namespace

bool EntityAnimOver(const cEntity* e) {
    return !e || !e->player || e->player->isAnimOver();
}

// The null test has to come before EntityAnimOver, which answers true for a null entity.
void EntityRequestOnAnimEnd(cEntity* e, int32_t state) {
    if (e && EntityAnimOver(e)) e->requestState(state);
}

void EntityIdleOnAnimEnd(cEntity* e) {
    EntityRequestOnAnimEnd(e, kStateDefault);
}

void EntityIdleOnAnimEnd2(cEntity* e) {
    EntityRequestOnAnimEnd(e, kStateDefault);
}

void EntityIdleOnAnimEnd3(cEntity* e) {
    EntityRequestOnAnimEnd(e, kStateDefault);
}

void EntityTurnAndIdleOnAnimEnd(cEntity* e) {
    // The turn waits for the end of the animation together with the request, so the entity keeps
    // its facing while the animation still plays.
    if (!e || !EntityAnimOver(e)) return;
    e->toggleFacing();
    e->requestState(kStateDefault);
}

void EntityIdleOnAnimEnd4(cEntity* e) {
    EntityRequestOnAnimEnd(e, kStateAfterType8Wind);
}

void EntityAnimEndReaction(cEntity* e) {
    EntityRequestOnAnimEnd(e, kStateDefault);
}

void EntityBurstAndIdleOnAnimEnd(cEntity* e) {
    if (!e || !EntityAnimOver(e)) return;
    EntityRingBurst(e);
    e->requestState(kStateDefault);
}

void EntityRingBurst(cEntity* e) {
    if (!e) return;
    // Half the size is added to the near edge, dropping the fraction: a box from 10 to 25 has its
    // centre at 10 + 7 = 17.
    const int32_t cx = e->boxLeft + (e->boxRight - e->boxLeft) / 2;
    const int32_t cy = e->boxTop + (e->boxBottom - e->boxTop) / 2;
    const int32_t em = EmitterStart(cx, cy);
    // A negative index means there is no emitter to set up. Only the burst is dropped then;
    // EntityBurstAndIdleOnAnimEnd still makes its request.
    if (em < 0) return;
    using namespace emitter;
    EmitterFieldSet(em, kState, kTimed | kOneBatch);
    EmitterFieldSet(em, kCapacity, kBurstCapacity);
    EmitterFieldSet(em, kMinPerUpdate, kBurstMinPerUpdate);
    EmitterFieldSet(em, kMaxPerUpdate, kBurstMaxPerUpdate);
    EmitterFieldSet(em, kAngleSpread, kBurstSpread);
    EmitterFieldSet(em, kSpeed, kBurstSpeed);
    EmitterFieldSet(em, kSpeedSpread, kBurstSpeedSpread);
    EmitterFieldSet(em, kLife, kBurstLife);
    EmitterFieldSet(em, kColourStart, kBurstColourStart);
    EmitterFieldSet(em, kColourEnd, kBurstColourEnd);
    EmitterFieldSet(em, kSizeStart, kBurstSizeStart);
    EmitterFieldSet(em, kSizeEnd, kBurstSizeEnd);
    // Comes last so that the restart finds every field above already written.
    EmitterRestart(em);
}

bool EntityAreaHasHero(cEntity* e) {
    // Entries 1 and 3 are the top and bottom of the record's area, so 100 and 140 give a band 2 x
    // 40 = 80 pixels high.
    return e && heroInBandAhead(e, 2 * (recordAt(e, 3) - recordAt(e, 1)));
}

bool EntityFacesHeroOnScreen(cEntity* e) {
    return e && heroInBandAhead(e, canvasHeight() / 2);
}

bool EntityHeroOutsideArea(cEntity* e) {
    const cEntity* h = entityTable().heroEntity;
    if (!e || !h) return false;
    const int32_t left = recordAt(e, 0), top = recordAt(e, 1);
    // The record holds edges, not sizes: 50, 20, 90, 60 is an area 40 wide and 40 high at (50,
    // 20).
    if (heroBoxOverlaps(left, top, recordAt(e, 2) - left, recordAt(e, 3) - top)) return false;
    const int64_t dx = int64_t(toPixels(h->x)) - toPixels(e->x);
    // Squaring removes the sign, so both sides count alike, and 64 bits keep a large difference
    // from overflowing. The test is strict: 120 pixels (14400) is not outside, 121 (14641) is.
    return dx * dx > int64_t(kOutsideAreaDistance) * kOutsideAreaDistance;
}

bool EntityAttackAllowed(cEntity* e) {
    const cEntity* h = entityTable().heroEntity;
    if (!e || !h) return false;
    return RectInsideScreen(e->boxLeft, e->boxTop, e->boxRight, e->boxBottom) && heroWithinReach(e) &&
           (e->isFacingHero() || e->hasFlag(kFlagTouchLeft) || e->hasFlag(kFlagTouchRight)) &&
           h->state != kHeroStateThrown && h->state != kHeroStateHitBack;
}

void EntityAreaTimerStep(cEntity* e) {
    if (!e) return;
    // The time adds up on every call and is not cleared here, so whoever enters the state must
    // reset the timer. Without a record the limit is 0 and a timer that is not negative asks for
    // the state on the first call.
    e->timer += zrlib().frameDelta;
    if (e->timer >= recordAt(e, 0)) e->requestState(kStateAreaTimeOut);
}

void EntityPatrolTurn(cEntity* e) {
    if (!e) return;
    // The look-ahead is in whole pixels while x is 24.8, hence the shift. With a look-ahead of 16
    // (4096), a range end of 25600 and x 22000 facing 0, the point is 26096 and the entity turns
    // before it reaches the end.
    const int32_t ahead = distances().patrolLookAhead << 8;
    const int32_t p = e->facing == 0 ? e->x + ahead : e->x - ahead;
    if (!withinRange(e, p)) e->toggleFacing();
}

int32_t EntityJumpAcrossX(const cEntity* e) {
    const cEntity* h = entityTable().heroEntity;
    if (!e || !h) return e ? e->x : 0;
    const int32_t offset = distances().jumpAcrossOffset << 8;
    // An entity right of the hero lands on the left and the other way round. With the hero at
    // 51200 (200 pixels) and an offset of 30 pixels (7680), one coming from the right gets 43520,
    // which is pixel 170.
    return e->isRightOf(h) ? h->x - offset : h->x + offset;
}

bool EntityCanJumpAcrossHero(cEntity* e) {
    // The hero test matters: without a hero EntityJumpAcrossX returns the entity's own x, which
    // could well pass the range test.
    return e && entityTable().heroEntity && withinRange(e, EntityJumpAcrossX(e));
}

// Does not check the patrol range itself; EntityCanJumpAcrossHero answers that beforehand.
void EntityJumpAcrossHero(cEntity* e) {
    if (!e || !entityTable().heroEntity) return;
    e->x = EntityJumpAcrossX(e);
    e->y -= canvasHeight() << 8;
    // The previous position follows, so the leap leaves no difference between old and new place
    // that could pass for movement.
    e->prevX = e->x;
    e->prevY = e->y;
    // An entity that faced the hero before the leap faces it again from the other side.
    e->toggleFacing();
}

void EntityRequestCloseAttack(cEntity* e) {
    if (e) e->requestState(kStateCloseAttack);
}

// Type 42 gets state 12 at any distance; types other than 40 to 42 make no request.
void Type40To42ReactionA(cEntity* e) {
    if (!e) return;
    if (e->type == kType42)
        e->requestState(12);
    else if (e->type == kType40 || e->type == kType41)
        e->requestState(heroWithinReach(e) ? kStateCloseAttack : 12);
}

void Type40To42ReactionB(cEntity* e) {
    if (!e) return;
    if (e->type == kType42)
        e->requestState(9);
    else if (e->type == kType41)
        e->requestState(heroWithinReach(e) ? kStateCloseAttack : 10);
    else if (e->type == kType40)
        e->requestState(heroWithinReach(e) ? kStateCloseAttack : 11);
}

int32_t EntityAttackChoice(cEntity* e) {
    if (!e) return 0;
    IntArray* table = entityConstants().attackChoiceTable;
    // The two entries are added to form one index: 2 and 3 read table entry 5.
    const int32_t i = recordAt(e, 6) + recordAt(e, 7);
    int32_t v = 0;
    if (table && i >= 0 && i < table->length()) {
        v = (*table)[i];
    } else {
        DebugPrintf("attack choice: index %d lies outside the table of %d; read as 0\n", i,
                    table ? table->length() : 0);
    }
    // Only a nonzero entry decides by itself. A missing table or a bad index leaves 0 and so also
    // falls through to the comparison of heights, where y grows downwards.
    if (v != 0) return v;
    const cEntity* h = entityTable().heroEntity;
    return h && h->boxTop > e->boxTop ? 1 : 0;
}

} // namespace kelvra
