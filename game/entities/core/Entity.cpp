/*
 * Gives the rest of the game its entity operations through a table of function pointers, and owns
 * the static table of live entities. Each Entity... wrapper looks up its operation on every call
 * and passes the arguments on; the default operations forward to the cEntity methods or to the box
 * and held-object helpers. Installing registers the entity table's references as collector roots,
 * sets up the entity constants and lets the object factory create a cEntity.
 */
#include "game/entities/core/Entity.h"

#include "classlib/vm/ObjectFactory.h"
#include "classlib/vm/StaticClass.h"
#include "game/entities/core/EntityBoxes.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityHeld.h"
#include "game/entities/core/EntityStates.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"

namespace kelvra {

namespace {

// The addresses of the fields are registered, not their present values, so the table's arrays can
// be replaced later without registering again.
void addEntityRoots(StaticRootTable& table) {
    table.add(&entityTable().entities);
    table.add(&entityTable().heroEntity);
    table.add(&entityTable().entityIdToIndex);
}

// False covers both a missing entity and a request the entity turned down.
bool requestStateOp(cEntity* e, int32_t s) {
    return e && e->requestState(s);
}

// The source is ignored here, but stays in the signature for a replacement operation. True means
// the damage was passed on, even for an amount of 0.
bool applyDamageOp(cEntity* e, int32_t amount, cEntity*) {
    if (!e || e->state == kStateDead) return false;
    e->applyDamage(amount);
    return true;
}

bool hasFlagOp(const cEntity* e, int32_t bit) {
    return e && e->hasFlag(bit);
}

void setFlagOp(cEntity* e, int32_t bit) {
    if (e) e->setFlag(bit);
}

void clearFlagOp(cEntity* e, int32_t bit) {
    if (e) e->clearFlag(bit);
}

void refreshBoxOp(cEntity* e) {
    EntityRectUpdate(e);
}

// The shown frame's attack rectangle in corner form; a frame without one (no height) gives false.
bool attackFrameRectOp(cEntity* e, IntArray* rect) {
    if (!e || !rect || rect->length() < 4 || !entityConstants().sharedRect) return false;
    EntityCurrentFrameRect(e);
    const IntArray& r = *entityConstants().sharedRect;
    // Copied out before writing, so h still holds the height if rect is the shared array itself.
    // For example 10, 20, 30, 40 becomes 10, 20, 40, 60. A frame without height still overwrites
    // rect before false is returned.
    const int32_t x = r[0], y = r[1], w = r[2], h = r[3];
    (*rect)[0] = x;
    (*rect)[1] = y;
    (*rect)[2] = x + w;
    (*rect)[3] = y + h;
    return h > 0;
}

int32_t chainPositionOp(const cEntity* e, int32_t* x) {
    const int32_t kind = heldObjectKind(e);
    // A negative kind leaves *x as it was, so callers must test the result before using the
    // position.
    if (kind >= 0 && x) *x = mapRecordPosition(e);
    return kind;
}

EntityOps entityCodeOps() {
    return {.requestState = requestStateOp,
            .applyDamage = applyDamageOp,
            .hasFlag = hasFlagOp,
            .setFlag = setFlagOp,
            .clearFlag = clearFlagOp,
            .refreshBox = refreshBoxOp,
            .attackFrameRect = attackFrameRectOp,
            .chainPosition = chainPositionOp};
}

} // namespace

cEntity::cEntity() : Object(Cls::cEntity) {
    // A new reference field in cEntity must be added to this list and the count below raised with
    // it.
    void* const fields[] = {&params, &sprite, &player};
    registerReferenceFields(this, fields, 3);
}

EntityOps& entityOps() {
    static EntityOps ops = entityCodeOps();
    return ops;
}

void EntityOpsReset() {
    // Assigns into the same static object, so references to the table stay valid while replaced
    // operations go back to the defaults.
    entityOps() = entityCodeOps();
}

// A test may null an operation: the call then does nothing.
bool EntityRequestState(cEntity* entity, int32_t state) {
    auto op = entityOps().requestState;
    return op && op(entity, state);
}

bool EntityApplyDamage(cEntity* entity, int32_t amount, cEntity* source) {
    auto op = entityOps().applyDamage;
    return op && op(entity, amount, source);
}

bool EntityHasFlag(const cEntity* entity, int32_t bit) {
    auto op = entityOps().hasFlag;
    return op && op(entity, bit);
}

void EntitySetFlag(cEntity* entity, int32_t bit) {
    if (auto op = entityOps().setFlag) op(entity, bit);
}

void EntityClearFlag(cEntity* entity, int32_t bit) {
    if (auto op = entityOps().clearFlag) op(entity, bit);
}

void EntityRefreshBox(cEntity* entity) {
    if (auto op = entityOps().refreshBox) op(entity);
}

bool EntityAttackFrameRect(cEntity* entity, IntArray* rect) {
    auto op = entityOps().attackFrameRect;
    return op && op(entity, rect);
}

int32_t EntityChainPosition(const cEntity* entity, int32_t* x) {
    auto op = entityOps().chainPosition;
    return op ? op(entity, x) : -1;
}

EntityTable& entityTable() {
    static EntityTable table;
    return table;
}

void EntityTableReset() {
    // Cleared in place, which keeps the field addresses given to the collector valid.
    entityTable() = EntityTable{};
}

cEntity* entityAt(int32_t i) {
    ObjectArray* all = entityTable().entities;
    if (!all || i < 0 || i >= all->length()) return nullptr;
    // The cast is unchecked, so the array must hold nothing but entities; an empty slot comes back
    // as null, like an index out of range.
    return static_cast<cEntity*>((*all)[i]);
}

void installGameEntities() {
    addStaticRootSource(addEntityRoots);
    installEntityConstants();
    registerObjectCreator(Cls::cEntity, []() -> Object* { return newObject<cEntity>(); });
}

} // namespace kelvra
