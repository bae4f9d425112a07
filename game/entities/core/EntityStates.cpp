/*
 * Carries a state change through request, swap and entry. requestState decides whether a state may
 * become the pending one, EntityApplyStateChange closes the old state and swaps, and the
 * stateJustEntered mark left by the swap makes EntityStateEnterByType send the enter message on
 * its next call. EntityAnimTick shortens this for an entity out of health by requesting and
 * swapping at once. The level side makes, searches and drops the entity table, whose arrays and
 * grid must exist before entities are placed.
 */
#include "game/entities/core/EntityStates.h"

#include <algorithm>

#include "classlib/vm/StaticClass.h"
#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityFrame.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/GameCanvas.h"
#include "game/levels/LevelsState.h"
#include "game/world/WorldState.h"
#include "game/world/camera/CameraState.h"
#include "game/world/map/PlayMap.h"
#include "game/world/map/SpatialGrid.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/Allocation.h"

namespace kelvra {

namespace {

constexpr int32_t kType26 = 26, kType37 = 37, kType40 = 40, kType57 = 57;
constexpr int32_t kType37DividedState = 10, kType37StepDivisorParam = 7;
constexpr int32_t kMoverStep = 40;
constexpr int32_t kDepthNeutral = 100;

bool isHero(const cEntity* e) {
    return e->type == kHeroType;
}

bool isPathMover(int32_t type) {
    return type == 46 || (type >= 75 && type <= 85);
}

bool typeIn(int32_t type, std::initializer_list<int32_t> types) {
    for (int32_t t : types)
        if (t == type) return true;
    return false;
}

// Type 37's state-10 step divisor; one that cannot divide leaves the step whole, reported once.
int32_t type37Divisor(const cEntity* e) {
    static bool reported = false;
    const int32_t d = e->params && e->params->length() > kType37StepDivisorParam
                          ? (*e->params)[kType37StepDivisorParam]
                          : 0;
    if (d > 0) return d;
    if (!reported) {
        reported = true;
        DebugPrintf("WARNING: type 37 animation divisor %d; the step is left whole\n", d);
    }
    return 1;
}

} // namespace

void cEntity::initFields() {
    firstUpdate = 0;
    startTime = 0;
    respawned = 0;
    timer = prevState = state = requestedState = 0;
    stateChangeRequested = stateJustEntered = 0;
    hangLength = 0;
    hangActive = 0;
    hangX = hangY = repeatCount = eventMode = moverTime = palette = typeCounter = poolIndex = recordId = 0;
    gridCell = gridPrev = gridNext = type = facing = prevX = prevY = x = y = health = startHealth = 0;
    lastHitId = flags = statusFlags = slopeVx = slopeVy = 0;
    onLevelObject = drawnOnce = 0;
    triggerIndex = tileContacts = attachedObject = pathIndex = heldSegment = heldObject = 0;
    boxLeft = boxTop = boxRight = boxBottom = 0;
    params = nullptr;
    recordParam = jumpStartVx = jumpReference = vx = vy = speed = moveMode = 0;
    sprite = nullptr;
    player = nullptr;
    drawParam = drawParamTarget = 0;
    counted = 0;
}

// With -1 pending, requestState finds nothing waiting to refuse on, and stateJustEntered makes the
// next enter step send its message without a swap.
void cEntity::resetState() {
    prevState = state = requestedState = -1;
    stateChangeRequested = 0;
    stateJustEntered = 1;
}

// The one rule for every request, the hero's included; the first clause that applies refuses.
bool cEntity::requestState(int32_t s) {
    const bool hero = isHero(this);
    if (s == kStateHit && hero && entityTable().invulnerableTime > 0) return false;
    if (s == kStateHit && (state == kStateDead || state == kHeroStateRestart || state == kHeroStateTimeOut))
        return false;
    // A pending hit yields to state 1 alone. A request for 4 is refused here too: EntityAnimTick
    // then makes the hit current and asks for state 4 again on a later tick.
    if (requestedState == kStateHit && s != kStateHeld) return false;
    if (requestedState == kStateDead) return false;
    // Out of state 4 leads the restart state alone, except for types 26 and 40, which may take
    // other states.
    if (state == kStateDead && s != kHeroStateRestart && type != kType26 && type != kType40) return false;
    if (requestedState == kStateHeld) return false;
    if (hero && state == kHeroStateTimeOut && s != kHeroStateRestart) return false;
    if (hero && requestedState >= 36 && requestedState <= 38 && s != kStateHeld) return false;
    if (hero) clearFlag(kFlagAnimOnly);
    requestedState = s;
    stateChangeRequested = 1;
    return true;
}

void cEntity::applyStateNow() {
    prevState = state;
    state = requestedState;
    stateChangeRequested = 0;
    stateJustEntered = 1;
    // Without the -1 the checks on a pending 1, 2 or 4 in requestState would go on refusing after
    // the swap.
    requestedState = -1;
}

void cEntity::applyPendingState() {
    EntityApplyStateChange(this);
}

void cEntity::setFlags2(int32_t mask) {
    statusFlags |= mask;
    // Bit 0 decides the facing on each call, also when mask does not contain it, and overrides
    // what toggleFacing set.
    facing = statusFlags & 1;
    if (player) player->m_flipFlags = facing;
}

void cEntity::clearFlags2(int32_t mask) {
    statusFlags &= ~mask;
    facing = statusFlags & 1;
    if (player) player->m_flipFlags = facing;
}

void cEntity::toggleFacing() {
    facing ^= 1;
    syncPlayerFlip();
}

void cEntity::syncPlayerFlip() {
    if (player) player->m_flipFlags = facing;
}

bool cEntity::isFacingHero() const {
    const cEntity* hero = entityTable().heroEntity;
    if (!hero) return false;
    return isRightOf(hero) ? facing == 1 : facing == 0;
}

int32_t cEntity::pixelDistanceXToHero() const {
    const cEntity* hero = entityTable().heroEntity;
    if (!hero) return 0;
    const int32_t d = ((hero->x + 128) >> 8) - ((x + 128) >> 8);
    return d < 0 ? -d : d;
}

void EntityApplyStateChange(cEntity* e) {
    if (!e || !e->stateChangeRequested) return;
    const EntityTypeHandlers& h = EntityHandlersOf(e->type);
    // Types with commonHeldState leave state 1 without a message to their handler; clearing the
    // word here has the effect EntityStateHeld gives on leave.
    if (e->state == kStateHeld && h.order.commonHeldState)
        e->statusFlags = 0;
    else
        EntityStateMessage(e, kMsgLeave);
    e->applyStateNow();
}

void EntityStateEnterByType(cEntity* e) {
    if (!e || !e->stateJustEntered) return;
    // Cleared before the message: an enter handler that swaps again sets it anew, and clearing it
    // afterwards would lose that second entry.
    e->stateJustEntered = 0;
    if (e->state == kStateDefault) e->lastHitId = -1;
    EntityStateMessage(e, kMsgEnter);
}

void EntityDrawDepthStep(cEntity* e) {
    if (e->drawParamTarget != -1) {
        if (e->drawParam == -1) e->drawParam = kDepthNeutral;
        // Moves a quarter of the way: from 100 to 60 the first step is -40 >> 2 = -10, giving 90.
        // A negative shift rounds down, so falling values reach the target by themselves; rising
        // ones would stall at a distance of 1 to 3, where the shift gives 0, hence the snap below.
        e->drawParam += (e->drawParamTarget - e->drawParam) >> 2;
        const int32_t rest = e->drawParamTarget - e->drawParam;
        if (rest >= 0 && rest <= 3) {
            e->drawParam = e->drawParamTarget;
            e->drawParamTarget = -1;
        }
    }
    if (e->drawParam == kDepthNeutral) e->drawParam = -1;
}

void EntityAnimTick(cEntity* e) {
    if (!e || (e->statusFlags & kStatusAnimFrozen)) return;
    // The movers tick on the mover clock alone: between its ticks nothing happens, not even death.
    if (isPathMover(e->type) && entityTable().frameCycleTime != 0) return;
    if (ZRLibPlayer* p = e->player) {
        int32_t step = isPathMover(e->type) ? kMoverStep : zrlib().frameDelta;
        if (gameValues().entityDrawDepth) EntityDrawDepthStep(e);
        if (e->type == kType37 && e->state == kType37DividedState) step /= type37Divisor(e);
        p->update(step);
    }
    // Tested outside the player block, so an entity without a player dies too; being in state 4
    // already ends the tick here, before the death step and the destroyed count.
    if (e->health > 0 || e->state == kStateDead) return;
    e->timer = 0;
    e->requestState(kStateDead);
    // A refused request for 4 leaves any pending state to become current; with nothing pending the
    // entity keeps its state and asks again on the next tick.
    if (e->requestedState != -1) e->applyStateNow();
    if (e->type == kType57) {
        if (EntityFn death = EntityHandlersOf(kType57).deathStep) death(e);
    } else if (e->type >= 76 && e->type <= 85) {
        camera().moversDestroyed++;
        e->counted = 1;
    }
}

void EntityStunTick(cEntity* e) {
    e->timer -= zrlib().frameDelta;
    // The timer stays below 1 after a refusal, so the request is repeated on the following ticks.
    if (e->timer < 1) e->requestState(kStateDefault);
}

void EntityReturnToDefault(cEntity* e) {
    if (!levels().play.sequenceActive) e->requestState(kStateDefault);
}

void EntityStateHeld(cEntity* e, int32_t message) {
    if (message == kMsgEnter || message == kMsgLeave)
        e->statusFlags = 0;
    else if (message == kMsgUpdate)
        EntityReturnToDefault(e);
}

void FreezeAllCreatures() {
    const EntityTable& t = entityTable();
    for (int32_t i = 0; i < t.entityCount; ++i) {
        cEntity* e = entityAt(i);
        // requestState still decides: a pending hit gives way to the hold, but a dead creature
        // stays dead unless its type is 26 or 40.
        if (e && typeIn(e->type, {7, 9, 24, 26, 37, 40, 41, 42, 92})) e->requestState(kStateHeld);
    }
}

cEntity* EntityFindByRecordId(int32_t id) {
    const EntityTable& t = entityTable();
    for (int32_t i = 0; i < t.entityCount; ++i) {
        cEntity* e = entityAt(i);
        if (e && e->recordId == id && typeIn(e->type, {7, 8, 9, 24, 26, 37, 40, 41, 42, 47, 91, 92}))
            return e;
    }
    // An unknown id, or one found on a type outside the list, gives the hero, which can be null.
    return t.heroEntity;
}

void CheckpointSet(int32_t x, int32_t y, int32_t direction) {
    EntityTable& t = entityTable();
    t.checkpointX = x << 8;
    t.checkpointY = y << 8;
    t.checkpointFacing = direction >= 1 ? 1 : 0;
}

bool EntityTableInit() {
    EntityTable& t = entityTable();
    t.entityCount = 0;
    if (!t.entities) {
        t.entities = newObjectArray(nullptr, kEntityTableSize);
        if (!t.entities) return false;
        t.entityIdToIndex = newShortArray(kEntityIdCount);
        if (!t.entityIdToIndex) return false;
        for (int32_t i = 0; i < kEntityIdCount; ++i)
            (*t.entityIdToIndex)[i] = -1;
    }
    GridState& g = world().grid;
    if (!g.entityGrid) {
        const ScreenStatics& screen = getStaticClass().screen;
        const GameValues& v = gameValues();
        const int32_t w = v.entityGridCellWidth > 0 ? v.entityGridCellWidth : std::max(screen.viewWidth, 1);
        const int32_t h =
            v.entityGridCellHeight > 0 ? v.entityGridCellHeight : std::max(screen.viewHeight, 1);
        // The extra column and row hold the remainder: a 1000 pixel map with 240 pixel cells gets
        // 1000 / 240 + 1 = 5 columns, and x = 999 falls in column 4.
        g.entityGrid = GridCreate(PlayMapWidth() / w + 1, PlayMapHeight() / h + 1, w, h);
        if (!g.entityGrid) return false;
    }
    // Runs on reuse as well, so entries of the last level do not survive in a kept array.
    for (int32_t i = 0; i < kEntityTableSize; ++i)
        (*t.entities)[i] = nullptr;
    return true;
}

void EntityTableRelease() {
    EntityTable& t = entityTable();
    if (t.entities)
        for (int32_t i = 0; i < t.entities->length(); ++i)
            (*t.entities)[i] = nullptr;
    t.entities = nullptr;
    t.entityCount = 0;
    t.entityIdToIndex = nullptr;
    world().grid.entityGrid = nullptr;
}

int64_t EntityFrameClock() {
    // Callers within a frame share one time here; without a game instance each call reads the
    // clock anew.
    if (const cGame* game = flow().canvas.gameInstance) return game->frameStartTick;
    return zrlibNow();
}

} // namespace kelvra
