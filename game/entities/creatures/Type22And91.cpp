// The two light types without physics: type 22 with its small state machine (states 0, 5, 6, 7 and no
// hold state) and type 91, a looping piece of scenery with no states at all.
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityFrame.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/creatures/CreatureRecord.h"
#include "game/entities/creatures/CreatureStates.h"
#include "game/entities/creatures/CreatureTypeCommon.h"
#include "game/entities/creatures/CreatureTypes.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/levels/loading/LevelBytes.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/vm/Allocation.h"

namespace kelvra {

namespace {

// The two words at bytes 3 and 5 are the last ones read, which makes 7 bytes.
constexpr int32_t kType91RecordLength = 7;
constexpr int32_t kType91SpriteSlot = 38;
constexpr int32_t kType91Anim = 2;
constexpr int32_t kPlayLayer = 3;

} // namespace

// States without a case are ignored silently, so a new state needs its case here before it
// receives enter, update, leave or paint messages.
void Type22StateMessage(cEntity* e, int32_t state, int32_t message) {
    switch (state) {
    case 0:
        Type22State0(e, message);
        break;
    case 5:
        Type22State5(e, message);
        break;
    case 6:
        Type22State6(e, message);
        break;
    case 7:
        Type22State7(e, message);
        break;
    default:
        break;
    }
}

// The palette belongs to the sprite and not to the creature, so it is chosen before the paint
// message and put back after drawing. A sprite with fewer than two palettes skips the choice.
void Type22Draw(cEntity* e) {
    // A record value other than -1 paints in the second palette.
    if (e->sprite && e->sprite->m_paletteCount >= 2)
        e->sprite->setPalette(creature::recordAt(e, 0) != -1 ? 1 : 0);
    EntityStateMessage(e, kMsgPaint);
    CreaturePlaceOnScreen(e);
    EntityDraw(e);
    CreaturePaletteReset(e);
}

int32_t Type91RecordInit(cEntity* e, ByteArray* data, int32_t offset) {
    e->resetState();
    e->requestState(kStateDefault);
    e->x = e->prevX = le16At(data, offset + 3) << 8;
    e->y = e->prevY = le16At(data, offset + 5) << 8;
    e->vx = e->vy = 0;
    e->facing = 0;
    // Must precede the setFlag calls below, or it would wipe the flags they set.
    e->flags = 0;
    e->sprite = levelSprite(kType91SpriteSlot);
    e->player = newObject<ZRLibPlayer>();
    if (e->player) {
        // Starting at 0, 0 is enough, because Type91Draw places the creature on screen before each
        // draw.
        e->player->init(e->sprite, 0, 0);
        AnimPlayerSetAnim(e->player, kType91Anim, 0);
    }
    e->moveMode = kPlayLayer;
    EntityLayerSet(e, kPlayLayer);
    e->setFlag(kFlagOnGround);
    e->setFlag(kFlagSolid);
    e->setFlag(kFlagTargetable);
    e->syncPlayerFlip();
    return kType91RecordLength;
}

// No paint message is sent, since the type is registered without a state dispatch.
void Type91Draw(cEntity* e) {
    CreaturePlaceOnScreen(e);
    EntityDraw(e);
}

} // namespace kelvra
