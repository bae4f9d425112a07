/*
 * Runs one entity through one frame by looking up its type's handlers in a table and filling the
 * gaps with common steps. An update tests the hero's attack first, then runs the type's own
 * update, the family order or plain animation, and finally files the entity in the grid again if
 * it moved. Within the family order, state messages may request a new state, which the apply step
 * puts in force afterwards. Painting is a separate pass over the same table.
 */
#include "game/entities/core/EntityFrame.h"

#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityBoxes.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/core/EntityTileContact.h"
#include "game/levels/LevelsState.h"
#include "game/world/WorldState.h"
#include "game/world/camera/CameraState.h"
#include "game/world/map/SpatialGrid.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"

namespace kelvra {

namespace {

constexpr int32_t kType8 = 8, kType26 = 26, kType47 = 47, kType48 = 48, kType90 = 90;
constexpr int32_t kPlayLayer = 3;
constexpr int32_t kType8HitSubKind = 5;
constexpr int32_t kType26ReturnAnim = 25;
constexpr int32_t kType48CellOffsetX = 3, kType48CellOffsetY = 4;

EntityTypeHandlers g_handlers[kEntityTypeCount];
// All handlers are null and isFamily is false here, so types outside the table, such as the -1 of
// a removed entity, fall through to the default steps.
const EntityTypeHandlers kAnyOther{};

bool sequenceActive() {
    return levels().play.sequenceActive != 0;
}

int32_t paramAt(const cEntity* e, int32_t i) {
    return e->params && i >= 0 && i < e->params->length() ? (*e->params)[i] : 0;
}

bool heroInState(int32_t s) {
    const cEntity* hero = entityTable().heroEntity;
    return hero && hero->state == s;
}

// Step 3 of the entity update: who is tested against the hero's attack.
bool takesHitCheck(const cEntity* e) {
    if (e->type == kType90) return e->state != 0 && e->state != 10;
    if (e->type == kHeroType || e->type == 22 || e->type == 30 || e->type == kType47) return false;
    if (e->moveMode != kPlayLayer) return false;
    return e->type != kType8 || paramAt(e, 0) == kType8HitSubKind;
}

// The type-26 comeback: waits out the respawn delay, then starts the return animation once.
bool type26Waiting(cEntity* e) {
    // The subtraction is done in 64 bits. With a start time of 1000 and a delay of 500, the entity
    // waits at clock 1499 and goes on at 1500.
    if (EntityFrameClock() - int64_t(entityConstants().respawnDelay) - e->startTime < 0) return true;
    if (e->firstUpdate) {
        e->firstUpdate = 0;
        // A return animation that is already playing is left alone; rewinding it would make it
        // start over.
        if (ZRLibPlayer* p = e->player; p && !(p->m_animation == kType26ReturnAnim && !p->m_finished)) {
            p->m_animation = kType26ReturnAnim;
            p->m_aframe = 0;
            p->m_time = 0;
            p->m_loops = 0;
            p->m_finished = 0;
        }
    }
    return false;
}

void refile(cEntity* e) {
    ShortArray* grid = world().grid.entityGrid;
    if (!grid || e->type == 46 || e->type == kType47 || (e->type >= 75 && e->type <= 85)) return;
    // The old cell is left before the new one is entered, or the entity would stay listed in both.
    if (e->gridCell != -1) GridRemoveEntity(grid, e);
    int32_t cx = (e->x + 128) >> 8, cy = (e->y + 128) >> 8;
    if (e->type == kType48) {
        // The type-48 offsets are in pixels, so they are added after the rounding, as
        // EntityShiftCellOffset does; both file the entity in the same cell.
        cx += paramAt(e, kType48CellOffsetX);
        cy += paramAt(e, kType48CellOffsetY);
    }
    GridInsertEntity(grid, e, GridCellAt(grid, cx, cy));
}

void applyStep(cEntity* e, const EntityTypeHandlers& h) {
    if (h.apply)
        h.apply(e);
    else
        EntityApplyStateChange(e);
}

} // namespace

void EntityRegisterType(int32_t type, const EntityTypeHandlers& handlers) {
    if (type >= 0 && type < kEntityTypeCount) g_handlers[type] = handlers;
}

void EntityTypesReset() {
    for (EntityTypeHandlers& h : g_handlers)
        h = EntityTypeHandlers{};
}

const EntityTypeHandlers& EntityHandlersOf(int32_t type) {
    return type >= 0 && type < kEntityTypeCount ? g_handlers[type] : kAnyOther;
}

void EntityStateMessage(cEntity* e, int32_t message) {
    if (!e) return;
    const EntityTypeHandlers& h = EntityHandlersOf(e->type);
    // The apply step comes after the enter step in an update, so a state just switched to may be
    // painted before it has been entered; the previous state's paint is used for that frame.
    const int32_t s = message == kMsgPaint && e->stateJustEntered ? e->prevState : e->state;
    if (s == kStateHeld && h.order.commonHeldState && h.order.isFamily) {
        EntityStateHeld(e, message);
        return;
    }
    if (h.stateMessage) h.stateMessage(e, s, message);
}

void EntityFamilyUpdate(cEntity* e) {
    const EntityTypeHandlers& h = EntityHandlersOf(e->type);
    const FamilyOrder& o = h.order;
    if (h.beforeUpdate) h.beforeUpdate(e);
    // A skipped update leaves prevX and prevY as they were, but beforeUpdate has already run.
    if ((o.skipWhenFrozen && e->hasFlag(kFlagFrozen)) || (o.skipWhenRespawning && e->firstUpdate) ||
        (o.skipWhenHeroInState >= 0 && heroInState(o.skipWhenHeroInState)))
        return;
    e->prevX = e->x;
    e->prevY = e->y;
    // While a sequence runs, animation comes before the enter step, and velocity, gravity and box
    // steps are left out.
    if (sequenceActive() && o.hasSequenceOrder) {
        EntityAnimTick(e);
        EntityStateEnterByType(e);
        EntityStateMessage(e, kMsgUpdate);
        applyStep(e, h);
        return;
    }
    EntityStateEnterByType(e);
    EntityAnimTick(e);
    EntityStateMessage(e, kMsgUpdate);
    if (h.afterUpdateMessage) h.afterUpdateMessage(e);
    // This is decided before the apply step, so a state change there cannot leave a frame with
    // movement but no box step, or the reverse.
    const bool stepsLeftOut = o.noMoveOrBoxInState >= 0 && e->state == o.noMoveOrBoxInState;
    if (o.moves && !stepsLeftOut && !sequenceActive()) {
        e->moveByVelocity();
        // Gravity changes the speed after the move, so it first shows in the position on the next
        // moving frame.
        if (o.gravity && e->hasFlag(kFlagFalls)) e->accelerateY(entityConstants().gravity);
    }
    if (!o.applyOnlyWhenRequested || e->requestedState != -1) applyStep(e, h);
    if (o.boxStep && !stepsLeftOut) {
        EntityRectUpdate(e);
        if (o.tileContact) {
            EntityResolveTileCollision(e);
            if (e->hasFlag(kFlagOnGround)) EntitySlopeVelocity(e);
        }
    }
    if (h.afterBox) h.afterBox(e);
}

void EntityUpdateByType(cEntity* e) {
    if (!e) return;
    // The position is taken before any handler runs, so a move made by any of the steps below
    // leads to refiling.
    const int32_t x0 = e->x, y0 = e->y;
    if (heroInState(kHeroStateRestart) && e->type != kHeroType && e->type != kType47) return;
    // Hits are tested before the type-26 wait, so a waiting entity still goes through this check.
    if (takesHitCheck(e)) EntityHitByHeroCheck(e);
    if (e->type == kType26 && type26Waiting(e)) return;
    const EntityTypeHandlers& h = EntityHandlersOf(e->type);
    if (h.update)
        h.update(e);
    else if (h.order.isFamily)
        EntityFamilyUpdate(e);
    else
        EntityAnimTick(e);
    if (e->x != x0 || e->y != y0) refile(e);
}

void EntityDrawByType(cEntity* e) {
    if (!e || (e->statusFlags & kStatusNotDrawn)) return;
    const EntityTypeHandlers& h = EntityHandlersOf(e->type);
    if (h.paint) {
        h.paint(e);
        return;
    }
    if (h.order.isFamily) EntityStateMessage(e, kMsgPaint);
    EntityDraw(e);
}

void EntityDraw(cEntity* e) {
    if (!e) return;
    if (e->player) {
        // In play mode 1 the player draws at the entity's depth, a scale in percent (-1 none).
        if (world().map.playMode == 1 && gameValues().entityDrawDepth) e->player->m_scale = e->drawParam;
        PlayerRender(e->player);
        return;
    }
    if (!e->sprite) return;
    const CameraState& c = camera();
    // The camera is subtracted in fixed point and the result rounded once: x 2560 with the camera
    // at 256 gives pixel 9.
    SpriteFrameDraw(e->sprite, zrlib().currentGraphics, 0, (e->x - c.cameraX + 128) >> 8,
                    (e->y - c.cameraY + 128) >> 8, 0, 0, 0);
}

} // namespace kelvra
