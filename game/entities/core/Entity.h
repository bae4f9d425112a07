#pragma once
// cEntity: the record every actor of a level shares (the hero, the creatures and the moving objects), and
// the entity table of the level. The world reaches what an entity does through the narrow set of
// operations in EntityOps; they start as the entity code's own operations, and tests may replace them
// with recording ones.
//
// Game thread only.
#include <cstdint>

#include "runtime/vm/Array.h"
#include "runtime/vm/Object.h"

namespace kelvra {

class ASprite;
class ZRLibPlayer;

inline constexpr int32_t kEntityTableSize = 256;
inline constexpr int32_t kHeroType = 7;
inline constexpr int32_t kEntityPlayLayer = 3;

class cEntity : public Object {
  public:
    cEntity();

    // ---- State protocol (EntityStates.cpp) ----
    void initFields();
    void resetState();
    // The one request rule; true when the request was accepted (callers may ignore it).
    bool requestState(int32_t s);
    // The swap alone: no leave message, no test of stateChangeRequested.
    void applyStateNow();
    // The hero's apply: leave message through the hero's dispatch, then the swap.
    void applyPendingState();
    void setFlag(int32_t bit) { flags |= int32_t(1u << (bit & 31)); }
    void clearFlag(int32_t bit) { flags &= ~int32_t(1u << (bit & 31)); }
    bool hasFlag(int32_t bit) const { return (uint32_t(flags) >> (bit & 31) & 1u) != 0; }
    void setFlags2(int32_t mask);
    void clearFlags2(int32_t mask);
    void clearStatusFlags() { statusFlags = 0; }
    void toggleFacing();
    void syncPlayerFlip();
    bool isRightOf(const cEntity* other) const { return x > other->x; }
    bool isFacingHero() const;
    int32_t pixelDistanceXToHero() const;
    void setTimer(int32_t ms) { timer = ms; }

    // ---- Motion (EntityMotion.cpp) ----
    void moveByVelocity();
    void accelerateY(int32_t a);
    void applyGravity();
    void setVelocityFromAngle(int32_t angle, int32_t speed);
    int32_t setVelocityTowards(int32_t targetX, int32_t targetY, int32_t speed);
    bool stepTowards(int32_t targetX, int32_t targetY);
    void stop() { vx = vy = speed = 0; }
    void applySlopeVelocity();

    // ---- Damage (EntityDamage.cpp) ----
    void applyDamage(int32_t amount);
    void initHitPoints();
    bool overlapsHero() const;
    // A catching creature's frame: once its animation is over the hero is defeated (HeroGrab.cpp).
    void defeatHeroOnAnimEnd();
    // A creature catches the hero on its line (attachedObject): the hero's grip on the line's end, state
    // 47 entered at once without a leave message (HeroLine.cpp).
    void catchHeroOnLine();

    // ---- Fields, in declared order ----
    int8_t firstUpdate = 0;
    int64_t startTime = 0;
    int8_t respawned = 0;
    int32_t timer = 0;
    int32_t prevState = 0;
    int32_t state = 0;
    int32_t requestedState = 0; // -1 none
    int8_t stateChangeRequested = 0;
    int8_t stateJustEntered = 0;
    int32_t hangLength = 0;
    int8_t hangActive = 0;
    int32_t hangX = 0, hangY = 0;
    int32_t repeatCount = 0;
    int32_t eventMode = 0;
    int32_t moverTime = 0;
    int32_t palette = 0;
    int32_t typeCounter = 0;
    int32_t poolIndex = 0;
    int32_t recordId = 0;
    int32_t gridCell = -1; // not filed
    int32_t gridPrev = 0, gridNext = 0;
    int32_t type = 0;
    int32_t facing = 0; // 0 faces larger x
    int32_t prevX = 0, prevY = 0;
    int32_t x = 0, y = 0; // 24.8
    int32_t health = 1;
    int32_t startHealth = 0;
    int32_t lastHitId = 0;
    int32_t flags = 0;
    int32_t statusFlags = 0;
    int32_t slopeVx = 0, slopeVy = 0;
    int8_t onLevelObject = 0;
    int8_t drawnOnce = 0;
    int32_t triggerIndex = 0;
    int32_t tileContacts = 0;
    int32_t attachedObject = -1;
    int32_t pathIndex = 0;
    int32_t heldSegment = 0;
    int32_t heldObject = 0;
    int32_t boxLeft = 0, boxTop = 0, boxRight = 0, boxBottom = 0; // pixels
    IntArray* params = nullptr;
    int32_t recordParam = 0;
    int32_t jumpStartVx = 0;
    int32_t jumpReference = 0;
    int32_t vx = 0, vy = 0;
    int32_t speed = 0;
    int32_t moveMode = 0; // the map layer the entity is painted on and meets others on; 3 is play
    ASprite* sprite = nullptr;
    ZRLibPlayer* player = nullptr;
    int32_t drawParam = 0;
    int32_t drawParamTarget = 0;
    int8_t counted = 0;
};

// What the world asks of an entity: the entity code's operations unless a test installs its own.
struct EntityOps {
    // Asks for a state change under the request rule; false when the request is refused.
    bool (*requestState)(cEntity* entity, int32_t state) = nullptr;
    // Damage from a source (null for none); true when it was taken.
    bool (*applyDamage)(cEntity* entity, int32_t amount, cEntity* source) = nullptr;
    // Behaviour flags by bit number.
    bool (*hasFlag)(const cEntity* entity, int32_t bit) = nullptr;
    void (*setFlag)(cEntity* entity, int32_t bit) = nullptr;
    void (*clearFlag)(cEntity* entity, int32_t bit) = nullptr;
    // Rebuilds the collision box from the entity's position and current frame.
    void (*refreshBox)(cEntity* entity) = nullptr;
    // The attack rectangle of the shown frame (left, top, right, bottom) into rect; false when the frame
    // has none.
    bool (*attackFrameRect)(cEntity* entity, IntArray* rect) = nullptr;
    // The kind of the level object whose chain the entity holds, with the 24.8 x of that object's first
    // point into x; -1 (x untouched) when it holds none.
    int32_t (*chainPosition)(const cEntity* entity, int32_t* x) = nullptr;
};

EntityOps& entityOps();
// Back to the entity code's operations.
void EntityOpsReset();

// The seam's calls.
bool EntityRequestState(cEntity* entity, int32_t state);
bool EntityApplyDamage(cEntity* entity, int32_t amount, cEntity* source);
bool EntityHasFlag(const cEntity* entity, int32_t bit);
void EntitySetFlag(cEntity* entity, int32_t bit);
void EntityClearFlag(cEntity* entity, int32_t bit);
void EntityRefreshBox(cEntity* entity);
bool EntityAttackFrameRect(cEntity* entity, IntArray* rect);
int32_t EntityChainPosition(const cEntity* entity, int32_t* x);

inline constexpr int32_t kEntityIdCount = 256;

// The level's entities, and the statics the entity code shares with the hero and the play states.
struct EntityTable {
    ObjectArray* entities = nullptr; // cEntity[256], filled from index 0
    int32_t entityCount = 0;
    cEntity* heroEntity = nullptr;
    ShortArray* entityIdToIndex = nullptr; // short[256]: record id -> slot, -1 none

    int32_t invulnerableTime = 0;                   // ms the hero refuses the hit state
    int32_t checkpointX = -256, checkpointY = -256; // 24.8; -1 pixel in both means none
    int32_t checkpointFacing = 0;
    int32_t frameCycleTime = 0; // the mover tick clock (ms); movers step only while it is 0
    int32_t attackCombo = 0;    // step 0..4 of the hero's attack combo
    int8_t comboHitType26 = 0;  // a type-26 creature was hit in this attack step
    // Crouching or crawling: the standing box would meet a ceiling (set by the hero's tile contact).
    int8_t heroFrame1CeilingHit = 0;
    int32_t defeatCount = 0;    // creatures defeated in the level
    int32_t hudDefeatCount = 0; // creatures of types 40-42 beaten in the level, for the HUD
    int8_t specialPlayMode = 0; // set by the menus: movers drop no mode-0 pickup
    // Set: the hero takes part in the contact pass even when not solid.
    int8_t heroContactForced = 0;
    // Set by a type-75 mover that starts: the stopped movers after it start too, up to a type 85.
    int8_t moverTrainStart = 0;
};

// The entity's paint and contact layer (its moveMode); a missing entity counts as on the play layer.
inline int32_t EntityLayerOf(const cEntity* entity) {
    return entity ? entity->moveMode : kEntityPlayLayer;
}
inline void EntityLayerSet(cEntity* entity, int32_t layer) {
    if (entity) entity->moveMode = layer;
}

EntityTable& entityTable();
void EntityTableReset();
// The entity in slot i, or null for an empty or out-of-range slot.
cEntity* entityAt(int32_t i);
// Makes the table's and the entity constants' reference fields collector roots and registers the cEntity
// creator. The program calls
// it before start-up.
void installGameEntities();

} // namespace kelvra
