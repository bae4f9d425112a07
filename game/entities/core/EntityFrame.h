#pragma once
// One frame of an entity by its type: the update, the paint and the state messages. The families
// register their handlers by type; a type nobody registered is the "any other" row: it only animates,
// is painted by EntityDraw and has no states.
//
// The family update has two orders (normal, and the one while a scripted sequence runs); what each
// family does differently is one row of FamilyOrder, registered with the handlers. Game thread only.
#include <cstdint>

namespace kelvra {

class cEntity;

// A state handler table of a family: message m for state s.
using EntityMessageFn = void (*)(cEntity* entity, int32_t state, int32_t message);
using EntityFn = void (*)(cEntity* entity);

// How a family's update departs from the common order.
struct FamilyOrder {
    bool isFamily = false;           // runs the family update (else the registered update alone)
    bool skipWhenFrozen = false;     // flag 7 skips the whole update
    bool skipWhenRespawning = false; // firstUpdate skips the whole update (type 26)
    int32_t skipWhenHeroInState = -1;
    bool hasSequenceOrder = true;        // false: the normal order also while a sequence runs
    bool moves = true;                   // step 5
    bool gravity = true;                 // step 5's gravity while flag 0
    int32_t noMoveOrBoxInState = -1;     // state in which steps 5 and 7 are left out (40-42: 4)
    bool applyOnlyWhenRequested = false; // type 8 tests requestedState != -1
    bool boxStep = true;                 // step 7 at all
    bool tileContact = true;             // step 7 beyond EntityRectUpdate
    bool commonHeldState = true;         // state 1 is the common hold (false for type 22 and the hero)
};

struct EntityTypeHandlers {
    EntityMessageFn stateMessage = nullptr; // the handlers of the type's states
    EntityFn apply = nullptr;               // null: EntityApplyStateChange
    EntityFn paint = nullptr;               // null: the family paint (stateMessage 2, then EntityDraw)
    EntityFn update = nullptr;              // null with a family order: the family update
    EntityFn box = nullptr;                 // null: EntityDefaultRect
    EntityFn beforeUpdate = nullptr;        // before step 1, in both orders
    EntityFn afterUpdateMessage = nullptr;  // after step 4 in the normal order
    EntityFn afterBox = nullptr;            // after step 7 in the normal order
    EntityFn deathStep = nullptr;           // right after EntityAnimTick's swap into state 4 (type 57)
    FamilyOrder order;
};

inline constexpr int32_t kEntityTypeCount = 128;

// Registers a type's handlers (types 0 to 127); a second call replaces them.
void EntityRegisterType(int32_t type, const EntityTypeHandlers& handlers);
// Every type back to the "any other" row.
void EntityTypesReset();
const EntityTypeHandlers& EntityHandlersOf(int32_t type);

// The family dispatch: message m to the handler of the state (of prevState for a paint while just
// entered); state 1 is handled here (enter and leave clear statusFlags, update returns to default).
void EntityStateMessage(cEntity* entity, int32_t message);
void EntityUpdateByType(cEntity* entity);
void EntityFamilyUpdate(cEntity* entity);
void EntityDrawByType(cEntity* entity);
// The common picture of an entity.
void EntityDraw(cEntity* entity);

} // namespace kelvra
