/*
 * Builds an entity's collision box in pixels and tests the hero's attack against a creature.
 * EntityRectUpdate picks a builder by type, the builder fills the one shared scratch rectangle,
 * and the result is copied into the entity's box fields. EntityHitByHeroCheck refreshes that box,
 * compares it with the hero's shown frame and, on contact, requests a hit state, deals damage and
 * pushes the creature away, with type 8 handled apart. Since the builders share the rectangle, a
 * result must be read before the next one runs, and EntityConstantsInit must have allocated it
 * beforehand. EntityStunEffectDraw stands apart and paints an animation over the hero.
 */
#include "game/entities/core/EntityBoxes.h"

#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityDamage.h"
#include "game/entities/core/EntityFrame.h"
#include "game/entities/core/EntityStates.h"
#include "game/levels/LevelsState.h"
#include "game/levels/progress/HiddenSequences.h"
#include "game/world/WorldState.h"
#include "game/world/map/PlayMap.h"
#include "game/world/pool/ShotKinds.h"
#include "gamelib/core/Geometry.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"

namespace kelvra {

namespace {

constexpr int32_t kType8 = 8, kType26 = 26, kType37 = 37, kType46 = 46, kType47 = 47, kType48 = 48,
                  kType57 = 57, kType91 = 91, kType92 = 92;
constexpr int32_t kHeroStateAttackHold = 24, kHeroStateAttack27 = 27;
constexpr int32_t kStunAnim = 158;
constexpr int32_t kComboVibrateStep = 3, kComboVibrateMs = 150;
constexpr int32_t kPlayLayer = 3;

IntArray& rect() {
    return *entityConstants().sharedRect;
}

void setRect(int32_t a, int32_t b, int32_t c, int32_t d) {
    IntArray& r = rect();
    r[0] = a;
    r[1] = b;
    r[2] = c;
    r[3] = d;
}

// Adding half a pixel before the shift rounds the 24.8 value to the nearest pixel, below zero as
// well: 896 (3.5) gives 4 and -384 (-1.5) gives -1.
int32_t px(const cEntity* e) {
    return (e->x + 128) >> 8;
}
int32_t py(const cEntity* e) {
    return (e->y + 128) >> 8;
}

bool flipped(const cEntity* e) {
    return e->player && e->player->m_flipFlags == 1;
}

// A missing array or an index outside it reads as 0, so a builder simply adds no offset for a
// parameter the entity lacks.
int32_t paramAt(const cEntity* e, int32_t i) {
    return e->params && i >= 0 && i < e->params->length() ? (*e->params)[i] : 0;
}

// The bounds of one sprite frame at the entity's pixel position, mirrored with its player.
void frameBoundsAt(cEntity* e, int32_t frame) {
    if (!SpriteHasFrame(e->sprite, frame)) {
        setRect(px(e), py(e), px(e), py(e));
        return;
    }
    SpriteFrameBounds(e->sprite, entityConstants().sharedRect, frame, px(e), py(e), flipped(e) ? 1 : 0);
}

void playerRectAt(cEntity* e, int32_t x, int32_t y) {
    if (!e->player || e->player->m_animation < 0) {
        setRect(x, y, x, y);
        return;
    }
    PlayerFrameRectAt(e->player, x, y, 0, entityConstants().sharedRect);
}

IntArray* layer3Info() {
    ObjectArray* info = tileLayers().layerInfo;
    return info && info->length() > kPlayLayer ? static_cast<IntArray*>((*info)[kPlayLayer]) : nullptr;
}

// States 7 and 9 count as attacks only while heroMoveAttack is set; the other listed states count
// by themselves.
bool heroAttacks(const cEntity* hero) {
    const int32_t s = hero->state;
    return s == 23 || s == 24 || s == 26 || s == 27 || s == 30 || s == 33 ||
           ((s == 7 || s == 9) && entityConstants().heroMoveAttack);
}

} // namespace

bool SpriteHasAFrame(const ASprite* s, int32_t animation, int32_t aframe) {
    return s && s->m_animAFrameCount && animation >= 0 && animation < s->m_animAFrameCount->length() &&
           aframe >= 0 && aframe < s->getAFrameCount(animation);
}

bool SpriteHasFrame(const ASprite* s, int32_t frame) {
    return s && frame >= 0 && frame < s->getFrameCount();
}

void EntityFrameBoundsAt(cEntity* e, int32_t frame) {
    frameBoundsAt(e, frame);
}

void SpriteFrameRectAt(cEntity* e, int32_t aframe, int32_t animation) {
    // This fill survives when the sprite lacks the aframe, and its height of -1 is what lets
    // EntityHitByHeroCheck see that the hero shows no attack frame.
    setRect(-1, -1, -1, -1);
    if (!SpriteHasAFrame(e->sprite, animation, aframe)) return;
    const bool flip = flipped(e);
    e->sprite->getAFrameRect(animation, aframe, 0, entityConstants().sharedRect, flip ? 1 : 0, false);
    const int32_t ox = e->sprite->getAFrameOffsetX(animation, aframe);
    const int32_t oy = e->sprite->getAFrameOffsetY(animation, aframe);
    // Only left and top move, because the last two entries are a width and a height. A mirrored
    // sprite takes the x offset negated: at pixel 100 an offset of 5 adds 95 instead of 105.
    rect()[0] += px(e) + (flip ? -ox : ox);
    rect()[1] += py(e) + oy;
}

void EntityCurrentFrameRect(cEntity* e) {
    if (!e->player) {
        setRect(-1, -1, -1, -1);
        return;
    }
    SpriteFrameRectAt(e, e->player->m_aframe, e->player->m_animation);
}

// Without an animation the box is empty at the entity's pixel position, not whatever the last builder
// left in the scratch rectangle.
void EntityDefaultRect(cEntity* e) {
    const ZRLibPlayer* p = e->player;
    if (!p || !SpriteHasAFrame(e->sprite, p->m_animation, p->m_aframe)) {
        setRect(px(e), py(e), px(e), py(e));
        return;
    }
    frameBoundsAt(e, e->sprite->getAFrameFrame(p->m_animation, p->m_aframe));
}

void Type26Rect(cEntity* e) {
    if (e->firstUpdate) {
        setRect(0, 0, 0, 0);
        return;
    }
    const int32_t a = e->player ? e->player->m_animation : -1;
    // The box comes from one of two fixed frames, not the shown one, so it does not change shape
    // from aframe to aframe within an animation. A missing player falls to frame 1.
    frameBoundsAt(e, a == 11 || a == 12 || a == 14 ? 6 : 1);
}

void Type37Rect(cEntity* e) {
    frameBoundsAt(e, 0);
}

void Type92Rect(cEntity* e) {
    frameBoundsAt(e, 70);
}

void Type46To85BoxRect(cEntity* e) {
    const IntArray* info = layer3Info();
    // The view position and the layer origin added here are the same two values
    // EntityStunEffectDraw subtracts to reach its drawing position.
    const int32_t vx = info ? (*info)[kTileViewX] : 0;
    playerRectAt(e, px(e) + paramAt(e, 5) + vx, py(e) + paramAt(e, 6) + TileLayerOrigin(kPlayLayer));
}

void Type48BoxRect(cEntity* e) {
    playerRectAt(e, px(e) + paramAt(e, 3), py(e) + paramAt(e, 4));
}

void Type47BoxRect(cEntity* e) {
    playerRectAt(e, px(e), py(e));
}

void Type57BoxRect(cEntity* e) {
    playerRectAt(e, px(e), py(e));
}

void EntityRectUpdate(cEntity* e) {
    if (!e || !entityConstants().sharedRect) return;
    const int32_t t = e->type;
    // A registered box handler wins over the chain below, so a type named there reaches its
    // builder only when it has no handler.
    if (EntityFn box = EntityHandlersOf(t).box)
        box(e);
    else if (t == kType26)
        Type26Rect(e);
    else if (t == kType37)
        Type37Rect(e);
    else if (t == kType92)
        Type92Rect(e);
    else if (t == kType46 || (t >= 75 && t <= 85))
        Type46To85BoxRect(e);
    else if (t == kType47)
        Type47BoxRect(e);
    else if (t == kType48)
        Type48BoxRect(e);
    else if (t == kType57)
        Type57BoxRect(e);
    else
        EntityDefaultRect(e);
    const IntArray& r = rect();
    e->boxLeft = r[0];
    e->boxTop = r[1];
    e->boxRight = r[2];
    e->boxBottom = r[3];
}

void EntityHitByHeroCheck(cEntity* e) {
    cEntity* hero = entityTable().heroEntity;
    EntityTable& t = entityTable();
    if (!e || !hero || e->state == kStateDead) return;
    int32_t hitState = kStateHit;
    if (e->type == kType26 && t.comboHitType26) return;
    const int32_t form = levels().play.heroBaseAnim;
    // An attack from state 27 chooses the hit state by the hero's form and the creature's
    // recordParam; other attacks keep kStateHit.
    if (hero->state == kHeroStateAttack27) hitState = HeroAttackHitState(form, e->recordParam);
    if (e->type == kType91 || !heroAttacks(hero)) return;
    // The order matters: the creature's box is copied into its own fields before the hero's frame
    // overwrites the shared rectangle, which in turn is saved in locals.
    EntityRectUpdate(e);
    EntityCurrentFrameRect(hero);
    const int32_t ax = rect()[0], ay = rect()[1], aw = rect()[2], ah = rect()[3];
    // Without a frame height there is no attack, except in the hold state with carryMode set,
    // where the pool record test below can still produce a hit.
    if (ah <= 0 && !(hero->state == kHeroStateAttackHold && world().tables.carryMode)) return;
    if (e->hasFlag(kFlagNotHit)) return;
    // Type 8 gets a box reaching half its height plus a length from parameter 5. With top 100,
    // bottom 140 and parameter 2 the bottom becomes 100 + 20 + 10 + 12 = 142. The stored box keeps
    // this until it is rebuilt.
    if (e->type == kType8) e->boxBottom = e->boxTop + (e->boxBottom - e->boxTop) / 2 + 5 * paramAt(e, 5) + 12;
    int32_t cx, cy;
    if (RectIntersect(ax, ay, ax + aw, ay + ah, e->boxLeft, e->boxTop, e->boxRight, e->boxBottom)) {
        // The overlap is read from the library's statics, so its centre must be taken before
        // another intersection test replaces them.
        const ZRLibStatics& z = zrlib();
        cx = z.rectLeft + (z.rectRight - z.rectLeft) / 2;
        cy = z.rectTop + (z.rectBottom - z.rectTop) / 2;
    } else if (PoolRecordCrossesEntity(e)) {
        // Only an effect record met the creature: the sparks start at its box centre.
        cx = e->boxLeft + (e->boxRight - e->boxLeft) / 2;
        cy = e->boxTop + (e->boxBottom - e->boxTop) / 2;
    } else {
        return;
    }
    // A creature still in its hit state is not hit again by the same combo step; a later step has
    // another attackCombo and gets through.
    if ((e->state == hitState || e->state == kStateHit) && e->lastHitId == t.attackCombo) return;
    e->requestedState = -1;
    if (e->type == kType8) {
        // Type 8 takes no damage or push here. In state 10 with an attached object it is put into
        // kStateHit directly, without requestState, and the state fields are set first so that the
        // enter call meets the new state.
        if (e->state == 10 && e->attachedObject != -1) {
            e->prevState = 10;
            e->state = kStateHit;
            e->stateChangeRequested = 0;
            e->stateJustEntered = 1;
            e->requestedState = -1;
            EntityStateEnterByType(e);
        }
    } else {
        if (e->type == kType26) t.comboHitType26 = 1;
        e->lastHitId = t.attackCombo;
        e->requestState(hitState);
        // Damage is a base plus a share that grows with the combo step: entries 8 and 3 at step 2
        // give 14.
        e->applyDamage(HeroAttackDamageEntry(form, 0) + HeroAttackDamageEntry(form, 1) * t.attackCombo);
        IntArray* push = entityConstants().comboPushSpeeds;
        const int32_t d =
            push && t.attackCombo >= 0 && t.attackCombo < push->length() ? (*push)[t.attackCombo] : 0;
        // The push is a 24.8 distance away from the hero, to the right when both share the same x.
        // A table value of 1792 moves the creature 7 pixels.
        e->x += e->x >= hero->x ? d : -d;
    }
    // A type 8 outside state 10 also gets here, so the hero is marked as having hit something
    // although that creature's state did not change.
    hero->setFlag(kFlagHeroHitSomething);
    if (t.attackCombo == kComboVibrateStep) VibrateWithCooldown(kComboVibrateMs);
    if (!(e->type == kType8 && form == 2)) HitSparkBurst(cx, cy, hero->facing);
}

void EntityStunEffectDraw(cEntity* e) {
    if (!e || e->type != kHeroType) return;
    ObjectArray* sprites = world().level.featureSprites;
    auto* heroSprite = sprites && sprites->length() > 0 ? static_cast<ASprite*>((*sprites)[0]) : nullptr;
    // An animation without frames has nothing to show, and nothing to divide the timer by.
    if (!SpriteHasAFrame(heroSprite, kStunAnim, 0)) return;
    int32_t x = px(e), y = py(e);
    const ZRLibPlayer* p = e->player;
    if (p && SpriteHasAFrame(e->sprite, p->m_animation, 0)) {
        const int32_t frame = e->sprite->getAFrameFrame(p->m_animation, 0);
        // The first two markers of the animation's first aframe place the overlay relative to the
        // hero; without them it stays at the hero's own position.
        if (IntArray* markers = e->sprite->getFrameMarkersDefault(frame); markers && markers->length() >= 2) {
            x += (*markers)[0] + e->sprite->getAFrameOffsetX(p->m_animation, 0);
            y += (*markers)[1] + e->sprite->getAFrameOffsetY(p->m_animation, 0);
        }
    }
    const IntArray* info = layer3Info();
    x -= info ? (*info)[kTileViewX] : 0;
    y -= TileLayerOrigin(kPlayLayer);
    const int32_t n = heroSprite->getAFrameCount(kStunAnim);
    // Each frame stays for n * 40 timer units, so the pace depends on the frame count. With 4
    // frames a step lasts 160: timer 500 shows frame 3, and 700 wraps to frame 0.
    int32_t shown = (e->timer / (n * 40)) % n;
    if (shown < 0) shown += n; // a timer run below 0 still names a frame
    SpriteAnimFrameDraw(heroSprite, zrlib().currentGraphics, kStunAnim, shown, x, y, 0, 0, 0);
}

} // namespace kelvra
