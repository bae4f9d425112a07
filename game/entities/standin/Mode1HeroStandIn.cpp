// Stand-in until the entity subsystem lands (see Mode1HeroStandIn.h).
#include "game/entities/standin/Mode1HeroStandIn.h"

#include "game/entities/core/Entity.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/flow/FlowState.h"
#include "game/levels/LevelsState.h"
#include "game/levels/hud/Hud.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/vm/Allocation.h"

namespace kelvra {

namespace {

constexpr int32_t kHeroHearts = 3;
constexpr int32_t kHeroBaseAnim = 1;
constexpr int32_t kHeroLayer = 3;

} // namespace

int32_t Type47RecordInit(cEntity* hero, ByteArray*, int32_t) {
    if (!hero) return 0;
    hero->type = kMode1HeroType;
    auto* player = newObject<ZRLibPlayer>();
    if (player) player->init(nullptr, flow().canvas.screenWidth / 2, flow().canvas.screenHeight / 2);
    hero->player = player;
    hero->requestedState = 0;
    hero->health = 1;
    EntityLayerSet(hero, kHeroLayer);
    hudStatics().mode1HeroHealth = kHeroHearts;
    entityTable().invulnerableTime = 0;
    levels().play.heroBaseAnim = kHeroBaseAnim;
    return 0;
}

} // namespace kelvra
