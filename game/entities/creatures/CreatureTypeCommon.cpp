/*
 * Shared steps for painting simple creatures, choosing their palette, reading the health factor
 * and running a stun. The animation helpers work directly on the fields of the entity's player:
 * one starts an animation, others tell from the same fields whether it has ended. A missing player
 * or sprite is tolerated, but the entity itself must not be null. The stun is driven by messages:
 * entering chooses between a timed stun on the ground and a flight, and a flag on the entity tells
 * later updates which one is running.
 */
#include "game/entities/creatures/CreatureTypeCommon.h"

#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityBoxes.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityStates.h"
#include "game/levels/LevelsState.h"
#include "game/world/WorldState.h"
#include "game/world/camera/Parallax.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"

namespace kelvra {

namespace {

constexpr int32_t kPlayLayer = 3;
constexpr int32_t kFlashAnimCount = 4;
constexpr int32_t kStunTime = 500;
constexpr int32_t kFlagKnockedBack = 8;

int32_t px(int32_t v) {
    return (v + 128) >> 8;
}

} // namespace

void CreaturePlayOnce(cEntity* e, int32_t anim) {
    ZRLibPlayer* p = e->player;
    // Lets a paint call this every frame without restarting the animation; once it has finished,
    // the same call plays it again.
    if (!p || (p->m_animation == anim && !p->m_finished)) return;
    p->m_animation = anim;
    p->m_aframe = 0;
    p->m_time = 0;
    p->m_loops = 0;
    p->m_finished = 0;
}

bool CreatureAnimDone(const cEntity* e, int32_t anim) {
    return e->player && e->player->m_animation == anim && e->player->isAnimOver();
}

void CreaturePlaceOnScreen(cEntity* e) {
    if (!e->player) return;
    e->player->m_x = px(e->x) - TileLayerViewX(kPlayLayer);
    e->player->m_y = px(e->y) - TileLayerOrigin(kPlayLayer);
}

void CreatureHitFlashPalette(cEntity* e, int32_t firstFlashAnim) {
    const ZRLibPlayer* p = e->player;
    if (!p || !e->sprite || e->sprite->m_paletteCount < 2 || p->m_aframe != 0) return;
    // With a first animation of 20 this covers 20 to 23. The palette is not put back here; that
    // takes CreaturePaletteReset.
    if (p->m_animation >= firstFlashAnim && p->m_animation < firstFlashAnim + kFlashAnimCount)
        e->sprite->setPalette(1);
}

void CreaturePaletteReset(cEntity* e) {
    if (e->sprite) e->sprite->setPalette(0);
}

void CreatureSetPalette(cEntity* e, int32_t p) {
    if (e->sprite && p >= 0 && p < e->sprite->m_paletteCount) e->sprite->setPalette(p);
}

bool CreatureOnLastFrame(const cEntity* e) {
    const ZRLibPlayer* p = e->player;
    // The animation index is tested first, so the frame count is never asked for without an
    // animation.
    return p && p->m_animation >= 0 && p->m_aframe == p->getAFrameCount() - 1;
}

bool CreatureFirstMarker(cEntity* e, int32_t* x, int32_t* y) {
    IntArray* m = e->player ? AnimPlayerFrameRect(e->player, px(e->x), px(e->y)) : nullptr;
    // On false, x and y are left unwritten.
    if (!m || m->length() < 2) return false;
    *x = (*m)[0];
    *y = (*m)[1];
    return true;
}

int32_t CreatureHealthFactor() {
    IntArray* table = world().tables.difficultyHealthFactor;
    const int32_t d = levels().progress.difficulty;
    return table && d >= 0 && d < table->length() ? (*table)[d] : 1;
}

void CreatureKnockBackStun(cEntity* e, int32_t message) {
    switch (message) {
    case kMsgEnter:
        e->timer = kStunTime;
        // Must precede the knock-back, whose velocity it would otherwise cancel.
        e->stop();
        if (!e->hasFlag(kFlagOnGround)) {
            const EntityConstants& c = entityConstants();
            e->setVelocityFromAngle(e->facing == 0 ? c.knockBackAngleRight : c.knockBackAngleLeft,
                                    c.knockBackSpeed);
            e->setFlag(kFlagKnockedBack);
        }
        break;
    case kMsgUpdate:
        // The flag records that the stun began in the air. Such a stun ends on landing, however
        // much of the 500 is left, and the flag is cleared so that the next stun on the ground is
        // timed.
        if (!e->hasFlag(kFlagKnockedBack)) {
            EntityStunTick(e);
        } else if (e->hasFlag(kFlagOnGround)) {
            e->clearFlag(kFlagKnockedBack);
            e->requestState(kStateDefault);
        }
        break;
    case kMsgPaint:
        EntityStunEffectDraw(e);
        break;
    default:
        break;
    }
}

} // namespace kelvra
