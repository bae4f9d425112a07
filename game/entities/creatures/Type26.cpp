// Type 26: the walking creature with a stretch of ground of its own. Built here: its record, dispatch,
// paint, the knock-back stun (state 3) and the defeat (state 4) that ends in the frame's comeback wait.
#include <algorithm>
#include <iterator>

#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityDamage.h"
#include "game/entities/core/EntityFrame.h"
#include "game/entities/core/EntityMotion.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/core/EntityTileContact.h"
#include "game/entities/creatures/CreatureStates.h"
#include "game/entities/creatures/CreatureTypeCommon.h"
#include "game/entities/creatures/CreatureTypes.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelBytes.h"
#include "game/world/WorldState.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/Allocation.h"

namespace kelvra {

namespace {

constexpr int32_t kRecordLength = 10;
constexpr int32_t kSpriteSlot = 3;
constexpr int32_t kRecordWords = 5;
constexpr int32_t kHealthUnit = 19;
constexpr int32_t kRecordParam = 5;
constexpr int32_t kFirstFlashAnim = 4;
constexpr int32_t kFallBackAnim = 9, kLyingAnim = 10;
constexpr int32_t kBackAwaySpeed = -102400;
// A hero showing animation 192 when the creature is defeated goes back to its base animation.
constexpr int32_t kHeroAnimEndedByDefeat = 192;

int32_t px(int32_t v) {
    return (v + 128) >> 8;
}

// Top and bottom of the first frame of animation 0 at the pixel position. A sprite without it (damaged
// data) gives the position itself, said once.
void startFrameTopBottom(ASprite* sprite, int32_t x, int32_t y, int32_t* top, int32_t* bottom) {
    static bool reported = false;
    *top = *bottom = y;
    IntArray* rect = animExists(sprite, 0) ? newIntArray(4) : nullptr;
    if (!rect) {
        if (!reported) {
            reported = true;
            DebugPrintf("Type-26 creature at (%d, %d): its sprite has no animation 0; its area is flat\n", x,
                        y);
        }
        return;
    }
    SpriteAnimFrameBounds(sprite, rect, 0, 0, x, y, 0);
    *top = (*rect)[1];
    *bottom = (*rect)[3];
}

void defeatEnter(cEntity* e) {
    CreaturePlayOnce(e, kFallBackAnim);
    // It turns to face the hero; the velocity it would take from the slope is set anew just below.
    if (!e->isFacingHero()) e->toggleFacing();
    const bool left = e->facing != 0;
    // It backs away from the hero: a negative speed along the ground.
    e->speed = kBackAwaySpeed;
    e->slopeVx = 1;
    e->vx = left ? -1 : 1;
    e->vy = left ? -e->slopeVy : e->slopeVy;
    e->setFlag(kFlagFalls);
    EntityDefeat(e);
    if (cEntity* hero = entityTable().heroEntity) {
        hero->clearFlag(kFlagAnimOnly);
        if (hero->player && hero->player->m_animation == kHeroAnimEndedByDefeat)
            EntitySetAnimLoop(hero, levels().play.heroBaseAnim);
    }
}

void defeatUpdate(cEntity* e) {
    if (EntityNoSupportProbe(e)) e->clearFlag(kFlagOnGround);
    if (CreatureAnimDone(e, kFallBackAnim)) {
        CreaturePlayOnce(e, kLyingAnim);
        e->stop();
    }
    if (CreatureAnimDone(e, kLyingAnim)) EntityHitReaction(e, e);
}

} // namespace

int32_t Type26RecordInit(cEntity* e, ByteArray* data, int32_t offset) {
    e->resetState();
    e->requestState(kStateDefault);
    const int32_t x = le16At(data, offset + 3), y = le16At(data, offset + 5);
    e->x = e->prevX = x << 8;
    e->y = e->prevY = y << 8;
    e->vx = e->vy = 0;
    e->sprite = levelSprite(kSpriteSlot);
    int32_t top = 0, bottom = 0;
    startFrameTopBottom(e->sprite, px(e->x), px(e->y), &top, &bottom);
    const int32_t from = px(e->x), to = from + le16At(data, offset + 7);
    e->params = newIntArray(kRecordWords);
    if (e->params) {
        IntArray& w = *e->params;
        w[0] = std::min(from, to);
        w[1] = top;
        w[2] = std::max(from, to);
        w[3] = bottom;
        w[4] = 0;
    }
    e->recordParam = kRecordParam;
    e->facing = 0;
    e->flags = 0;
    e->player = newObject<ZRLibPlayer>();
    if (e->player) e->player->init(e->sprite, 0, 0);
    e->health = e->startHealth = kHealthUnit * CreatureHealthFactor();
    const int32_t layer = s8At(data, offset + 9);
    e->moveMode = layer;
    EntityLayerSet(e, layer);
    e->setFlag(kFlagOnGround);
    e->setFlag(kFlagSolid);
    e->setFlag(kFlagTargetable);
    return kRecordLength;
}

void Type26StateMessage(cEntity* e, int32_t state, int32_t message) {
    using Handler = void (*)(cEntity*, int32_t);
    static constexpr Handler kStates[] = {
        Type26State0, nullptr,      Type26State2, Type26State3,  Type26State4,  Type26State5, Type26State6,
        Type26State7, Type26State8, Type26State9, Type26State10, Type26State11, Type26State12};
    if (state >= 0 && state < int32_t(std::size(kStates)) && kStates[state]) kStates[state](e, message);
}

void Type26Draw(cEntity* e) {
    if (e->firstUpdate) return;
    EntityStateMessage(e, kMsgPaint);
    CreatureHitFlashPalette(e, kFirstFlashAnim);
    CreaturePlaceOnScreen(e);
    EntityDraw(e);
    CreaturePaletteReset(e);
}

void Type26State3(cEntity* e, int32_t message) {
    CreatureKnockBackStun(e, message);
}

void Type26State4(cEntity* e, int32_t message) {
    if (message == kMsgEnter)
        defeatEnter(e);
    else if (message == kMsgUpdate)
        defeatUpdate(e);
    else if (message == kMsgLeave)
        e->setFlag(kFlagOnGround);
}

} // namespace kelvra
