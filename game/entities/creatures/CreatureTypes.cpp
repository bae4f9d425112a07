// The registration of the simple creature types with the entity frame: each type's dispatch, paint and
// the places where its update departs from the family update.
#include "game/entities/creatures/CreatureTypes.h"

#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityFrame.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/creatures/Type40to42.h"
#include "game/entities/creatures/Type8.h"
#include "game/levels/script/WorldAnims.h"

namespace kelvra {

namespace {

// After each normal-order update of a type-26 creature, world animation 16 is taken down, unless the hero
// is animation-only or in state 47, which keep it up.
constexpr int32_t kHeroStateKeepsWorldAnim = 47;
constexpr int32_t kType26WorldAnim = 16;

void type26WorldAnimClear(cEntity*) {
    const cEntity* hero = entityTable().heroEntity;
    if (hero && (hero->hasFlag(kFlagAnimOnly) || hero->state == kHeroStateKeepsWorldAnim)) return;
    WorldAnimFind(kType26WorldAnim);
}

} // namespace

void CreatureTypesInstall() {
    EntityRegisterType(26, {.stateMessage = Type26StateMessage,
                            .paint = Type26Draw,
                            .afterUpdateMessage = type26WorldAnimClear,
                            .order = {.isFamily = true, .skipWhenFrozen = true, .skipWhenRespawning = true}});
    EntityRegisterType(
        37, {.stateMessage = Type37StateMessage, .paint = Type37Draw, .order = {.isFamily = true}});
    EntityRegisterType(92, {.stateMessage = Type92StateMessage,
                            .paint = Type92Draw,
                            .beforeUpdate = Type92FacingByCorner,
                            .order = {.isFamily = true}});
    EntityRegisterType(90, {.stateMessage = Type90StateMessage,
                            .paint = Type90Draw,
                            .beforeUpdate = Type90OutOfIdleClock,
                            .order = {.isFamily = true}});
    // Type 22 neither moves nor touches tiles, runs one order also in a sequence and has no hold state.
    EntityRegisterType(22, {.stateMessage = Type22StateMessage,
                            .paint = Type22Draw,
                            .order = {.isFamily = true,
                                      .hasSequenceOrder = false,
                                      .moves = false,
                                      .boxStep = false,
                                      .commonHeldState = false}});
    // Type 8 stands still: no gravity and no tile contact, one order also in a sequence, and the apply
    // only when a state is asked for.
    EntityRegisterType(8, {.stateMessage = Type8StateMessage,
                           .paint = Type8Draw,
                           .beforeUpdate = Type8PhaseTimer,
                           .order = {.isFamily = true,
                                     .hasSequenceOrder = false,
                                     .gravity = false,
                                     .applyOnlyWhenRequested = true,
                                     .tileContact = false}});
    // Types 40-42 rest while the hero holds time (its state 48), and neither move nor meet tiles while
    // dying.
    for (int32_t type = 40; type <= 42; ++type)
        EntityRegisterType(type, {.stateMessage = Type40to42StateMessage,
                                  .paint = Type40to42Draw,
                                  .box = Type40to42Rect,
                                  .afterBox = Type40to42SupportCheck,
                                  .order = {.isFamily = true,
                                            .skipWhenFrozen = true,
                                            .skipWhenHeroInState = 48,
                                            .noMoveOrBoxInState = kStateDead}});
    // Type 91 has no states: the frame only animates it.
    EntityRegisterType(91, {.paint = Type91Draw, .order = {}});
}

} // namespace kelvra
