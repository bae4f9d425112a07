/*
 * Runs the per-frame step of one pool record, chosen by its kind. The staged kinds use the shown
 * animation as their stage: a step reads it, looks for a contact, then plays the next animation or
 * frees the record. All contact tests go through the shared poolRect, which a step fills from the
 * shown frame, directly or through the wall test, before comparing it with the hero's box or
 * attack. The wall test also leaves its result in the shared tile collision box, which must be
 * used before another record is tested. A hit on the hero ends in hitSteps.
 */
#include "game/world/pool/EffectRecords.h"

#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/world/WorldState.h"
#include "game/world/map/TileCollision.h"
#include "game/world/pool/EffectPool.h"
#include "game/world/pool/Emitters.h"
#include "game/world/pool/ShotKinds.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/Geometry.h"
#include "gamelib/core/JavaInt.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"

namespace kelvra {

using namespace poolrec;

namespace {

// Hero states and flags the hazards read.
constexpr int32_t kHeroHitState = 2;
// Spares the hero from straight projectiles and from the rolling object's burst; the lobbed,
// launcher and short effect steps do not look at it.
constexpr int32_t kHeroFlagPassThrough = 6;
constexpr int32_t kFlagLauncherHit = 26;
constexpr int32_t kFlagShotHit = 27;
constexpr int32_t kFlagBurstHit = 24;
constexpr int32_t kNoFlag = -1;

cEntity* hero() {
    return entityTable().heroEntity;
}

// Rounds 24.8 to the nearest pixel, halves upward: 383 gives 1 and 384 gives 2.
int32_t pixel(int32_t v) {
    return jint::add(v, 128) >> 8;
}

// A counted run of one, so that PoolAnimOver can become true and move the record to its next
// stage.
void playOnce(ZRLibPlayer* p, int32_t anim) {
    AnimPlayerSetAnim(p, anim, 1);
}

// Step 1 of the hit reaction: facing from a direction.
void faceFrom(cEntity* h, int32_t d) {
    // A direction of 0 leaves speed and facing as they were. The unit speed is just a sign for
    // later use: the lobbed hit multiplies it, while the launcher hit clears it.
    if (d > 0) {
        h->vx = 1;
        h->facing = 0;
    } else if (d < 0) {
        h->vx = -1;
        h->facing = 1;
    }
}

// Steps 3 to 5 of the hit reaction: the hit state under the request rule, the reaction flag, the damage.
void hitSteps(cEntity* h, int32_t flag, int32_t damage, bool zeroVxAfterFlag = false) {
    // An earlier request is dropped before the hit state is asked for.
    h->requestedState = -1;
    EntityRequestState(h, kHeroHitState);
    if (flag != kNoFlag) EntitySetFlag(h, flag);
    // Cleared this late so that the state request and the flag still meet the unit speed faceFrom
    // left.
    if (zeroVxAfterFlag) h->vx = 0;
    EntityApplyDamage(h, damage, nullptr);
}

// Animations 6 and 7 are the flight, 8 is the impact. The wall test comes first because it also
// fills poolRect for the hero test, so a wall wins over a hero touched in the same frame. Entering
// 8 ends the damage, which limits a record to one hit.
void updateLobbed(int32_t r, ZRLibPlayer* p) {
    const int32_t a = p->m_animation;
    if (a == 6 || a == 7) {
        if (PoolRecordWallHit(r, 0)) {
            PoolRecordStopAtContact(r);
            playOnce(p, 8);
            return;
        }
        if (cEntity* h = hero(); h && EntityBoxVsPoolRect(h)) {
            playOnce(p, 8);
            faceFrom(h, poolField(r, kVx));
            // Zeroed after faceFrom has read the direction from it.
            poolField(r, kVx) = poolField(r, kVy) = 0;
            // The sign from faceFrom becomes a knockback: a record flying left gives minus
            // hitKnockbackSpeed.
            h->vx = jint::mul(h->vx, entityConstants().hitKnockbackSpeed);
            hitSteps(h, kNoFlag, poolField(r, kDamage));
            return;
        }
        // A positive vy is downward, so the flight changes to its falling animation just past the
        // top of the arc.
        if (a == 6 && poolField(r, kVy) > 0) playOnce(p, 7);
    } else if (a == 8 && PoolAnimOver(p)) {
        poolRecordFree(r);
    }
}

// Whether a launcher object has reached its launcher's point; records of a missing table never arrive.
bool launcherArrived(int32_t launcherOffset, int32_t px, int32_t py, int32_t& lx, int32_t& ly) {
    ShortArray* table = effectState().launchers;
    if (!table || launcherOffset < 0 || launcherOffset % kLauncherWords != 0 ||
        launcherOffset + kLauncherWords > table->length())
        return false;
    lx = (*table)[launcherOffset + launcher::kX];
    ly = (*table)[launcherOffset + launcher::kY];
    // Direction names the side the object came from: 0 started above and moves down, so it has
    // arrived at or below ly. The inequalities also catch a step past the point: with ly at 200,
    // going from 197 to 203 counts.
    switch ((*table)[launcherOffset + launcher::kDirection]) {
    case 0:
        return py >= ly;
    case 1:
        return py <= ly;
    case 2:
        return px <= lx;
    case 3:
        return px >= lx;
    default:
        return false;
    }
}

// An object runs through animations 0, 13 and 14, or through 3 and 4, and is freed when the last
// one ends. Its launcher field holds the launcher's offset while it travels and -1 after arrival;
// from then on it can neither hurt the hero nor be struck.
void updateLauncherObject(int32_t r, ZRLibPlayer* p) {
    const int32_t px = pixel(poolField(r, kX)), py = pixel(poolField(r, kY));
    const int32_t a = p->m_animation;
    PoolRecordRect(p, effectState().poolRect, px, py);
    const bool travelling = poolField(r, kLauncher) != -1;
    if (travelling) {
        cEntity* h = hero();
        // The hero's attack is tested before its body, so a strike destroys the object without
        // hurting the hero in that frame. This applies to animation 0; an object showing 3 cannot
        // be struck.
        if (a == 0 && PoolRecordsHeroHitTest()) {
            playOnce(p, 13);
        } else if (h && (a == 0 || a == 3) && EntityBoxVsPoolRect(h)) {
            playOnce(p, a == 0 ? 13 : a + 1);
            faceFrom(h, poolField(r, kVx));
            hitSteps(h, kFlagLauncherHit, poolField(r, kDamage), true);
        }
    }
    if (PoolAnimOver(p)) {
        // Read again because the tests above may have changed the animation since a was taken.
        const int32_t shown = p->m_animation;
        if (shown == 13) {
            playOnce(p, 14);
        } else if (shown == 14 || shown == 4 || !travelling) {
            poolRecordFree(r);
            return;
        }
    }
    if (!travelling) return;
    int32_t lx = 0, ly = 0;
    if (!launcherArrived(poolField(r, kLauncher), px, py, lx, ly)) return;
    poolField(r, kLauncher) = -1;
    // Uses the animation from the start of the step, so a hit and an arrival in the same frame
    // agree: 0 leads to 13 and 3 leads to 4 either way.
    if (a == 0)
        playOnce(p, 13);
    else if (a != 14)
        playOnce(p, a + 1);
    // Resting exactly on the launcher's point removes whatever the last move overshot.
    poolField(r, kVx) = poolField(r, kVy) = 0;
    poolField(r, kX) = jint::shl(lx, 8);
    poolField(r, kY) = jint::shl(ly, 8);
}

void updateProjectile(int32_t r, ZRLibPlayer* p) {
    const int32_t vx = poolField(r, kVx);
    p->m_flipFlags = vx > 0 ? 0 : 1;
    if (PoolRecordWallHit(r, 0)) {
        PoolRecordStopAtContact(r);
        poolRecordFree(r);
        return;
    }
    cEntity* h = hero();
    if (!h || !EntityBoxVsPoolRect(h) || EntityHasFlag(h, kHeroFlagPassThrough)) return;
    // Done before the state test, so the shot is used up even when the hero takes no damage.
    // Freeing writes just the kind, which leaves the damage word readable below.
    poolRecordFree(r);
    // A hero already hit, or in states 3 and 4, absorbs the shot.
    if (h->state == 2 || h->state == 3 || h->state == 4) return;
    if (vx > 0)
        h->facing = 0;
    else if (vx < 0)
        h->facing = 1;
    h->vx = 0;
    hitSteps(h, kFlagShotHit, poolField(r, kDamage));
}

// Animation 34 is the roll, 35 the delay before the burst, and anything else the burst itself. The
// roll ends at a wall, at the hero or when it gets too slow.
void updateRolling(int32_t r, ZRLibPlayer* p) {
    const int32_t a = p->m_animation;
    cEntity* h = hero();
    if (a == 34) {
        int32_t vx = poolField(r, kVx);
        if (vx > 0)
            p->m_flipFlags = 0;
        else if (vx < 0)
            p->m_flipFlags = 1;
        // The speed drops to 95 percent per update, and 4096 is 16 pixels per second. 10000
        // becomes 9500 and rolls on; 4200 would become 3990, so the roll ends and vx stays 4200,
        // used below just for its sign.
        const int32_t v = jint::div(jint::mul(vx, 95), 100);
        if (v > 4096 || v < -4096) {
            poolField(r, kVx) = vx = v;
            if (PoolRecordWallHit(r, 0)) {
                // The wall test has just stored contact flags in aux. The rolling direction
                // replaces them, because the burst turns the hero by the sign of aux.
                poolField(r, kAux) = vx < 0 ? -1 : 1;
                poolField(r, kFlags) = 0;
                PoolRecordStopAtContact(r);
                playOnce(p, 35);
                return;
            }
            // Touching the hero ends the roll but does no damage; that is left to the burst.
            if (!h || !EntityBoxVsPoolRect(h)) return;
        }
        poolField(r, kAux) = vx < 0 ? -1 : 1;
        poolField(r, kVx) = poolField(r, kVy) = 0;
        playOnce(p, 35);
    } else if (a == 35) {
        if (PoolRecordWallHit(r, 0)) {
            poolField(r, kVx) = poolField(r, kVy) = 0;
            poolField(r, kFlags) = 0;
        }
        if (PoolAnimOver(p)) {
            // The burst is animation 0 of its own sprite.
            p->initDefault();
            p->setSprite(levelSprite(26));
            playOnce(p, 0);
        }
    } else {
        const int32_t px = pixel(poolField(r, kX)), py = pixel(poolField(r, kY));
        if (h && animShown(p) && AnimPlayerFrameRect(p, px, py)) {
            PoolRecordRect(p, effectState().poolRect, px, py);
            // The burst is tested in each of its frames, so a hero already in the hit state is
            // left out to keep one burst from hitting again and again.
            if (EntityBoxVsPoolRect(h) && h->state != kHeroHitState &&
                !EntityHasFlag(h, kHeroFlagPassThrough)) {
                h->facing = poolField(r, kAux) < 0 ? 1 : 0;
                h->vx = 0;
                hitSteps(h, kFlagBurstHit, poolField(r, kDamage));
            }
        }
        if (PoolAnimOver(p)) poolRecordFree(r);
    }
}

// Animation 1 hurts and 2 is the harmless ending after a touch. No wall test runs here, so
// poolRect has to be filled directly.
void updateShortEffect(int32_t r, ZRLibPlayer* p) {
    const int32_t a = p->m_animation;
    if (a == 1) {
        PoolRecordRect(p, effectState().poolRect, pixel(poolField(r, kX)), pixel(poolField(r, kY)));
        if (cEntity* h = hero(); h && EntityBoxVsPoolRect(h)) {
            faceFrom(h, poolField(r, kVx));
            h->vx = 0;
            hitSteps(h, kNoFlag, poolField(r, kDamage));
            playOnce(p, 2);
        }
        if (PoolAnimOver(p)) poolRecordFree(r);
    } else if (a == 2 && PoolAnimOver(p)) {
        poolRecordFree(r);
    }
}

} // namespace

bool PoolAnimOver(ZRLibPlayer* player) {
    return player->isAnimOver();
}

// The record may be free when this returns. A kind without a case is left unchanged and stays
// live.
void EffectRecordUpdate(int32_t kind, int32_t offset, int32_t index) {
    ZRLibPlayer* p = poolPlayer(index);
    switch (kind) {
    case 0:
        updateLobbed(offset, p);
        break;
    case 2:
        updateLauncherObject(offset, p);
        break;
    case 3:
        updateProjectile(offset, p);
        break;
    case 4:
        updateRolling(offset, p);
        break;
    case 5:
        updateShortEffect(offset, p);
        break;
    case 6:
        ParticleUpdate(offset);
        break;
    case 12:
        if (PoolAnimOver(p)) poolRecordFree(offset);
        break;
    case 1:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
        ShotRecordUpdate(kind, offset, index);
        break;
    default:
        break;
    }
}

void PoolRecordRect(ZRLibPlayer* player, IntArray* rect, int32_t x, int32_t y) {
    if (!animShown(player)) {
        for (int32_t i = 0; i < 4; ++i)
            (*rect)[i] = 0;
        return;
    }
    ASprite* s = player->m_sprite;
    const int32_t anim = player->m_animation, af = player->m_aframe;
    const int32_t frame = s->getAFrameFrame(anim, af);
    const int32_t flip = player->m_flipFlags == 1 ? 1 : 0;
    using namespace jint;
    if (frame >= 0 && frame < s->getFrameCount() && s->getFrameRectCount(frame) > 0) {
        // The sprite gives x, y, width and height. Left and top must be finished first, because
        // right and bottom add them: -8, -16, 16, 16 at pixel (100, 200) with no aframe offset
        // becomes 92, 184, 108, 200.
        s->getFrameRect(frame, 0, rect, flip);
        (*rect)[0] = add((*rect)[0], add(s->getAFrameOffsetX(anim, af), x));
        (*rect)[1] = add((*rect)[1], add(s->getAFrameOffsetY(anim, af), y));
        (*rect)[2] = add((*rect)[2], (*rect)[0]);
        (*rect)[3] = add((*rect)[3], (*rect)[1]);
        return;
    }
    SpriteAnimFrameBounds(s, rect, anim, af, x, y, flip);
}

// The player comes from the offset, 42 / 14 being player 3, and index is ignored. poolRect is
// filled even when there is no collision box, so callers may test the hero right after a false
// result. Aux changes only on a contact.
bool PoolRecordWallHit(int32_t offset, int32_t index) {
    ZRLibPlayer* p = poolPlayer(offset / kPoolRecordInts);
    (void)index;
    IntArray* rect = effectState().poolRect;
    PoolRecordRect(p, rect, pixel(poolField(offset, kX)), pixel(poolField(offset, kY)));
    IntArray* box = world().map.tileCollisionBox;
    if (!box) return false;
    (*box)[kBoxPrevX] = poolField(offset, kPrevX);
    (*box)[kBoxPrevY] = poolField(offset, kPrevY);
    (*box)[kBoxX] = poolField(offset, kX);
    (*box)[kBoxY] = poolField(offset, kY);
    (*box)[kBoxVx] = poolField(offset, kVx);
    (*box)[kBoxVy] = poolField(offset, kVy);
    for (int32_t i = 0; i < 4; ++i)
        (*box)[kBoxLeft + i] = (*rect)[i];
    const int32_t contacts = TileCollideBox();
    if (contacts == 0) return false;
    poolField(offset, kAux) = contacts;
    return true;
}

// Must follow PoolRecordWallHit for the same record with no other collision between, since the
// position is read from the shared box.
void PoolRecordStopAtContact(int32_t offset) {
    IntArray* box = world().map.tileCollisionBox;
    if (box) {
        poolField(offset, kX) = (*box)[kBoxX];
        poolField(offset, kY) = (*box)[kBoxY];
    }
    poolField(offset, kVx) = poolField(offset, kVy) = 0;
}

bool EntityBoxVsPoolRect(cEntity* entity) {
    if (!entity) return false;
    const IntArray& r = *effectState().poolRect;
    using namespace jint;
    // RectsOverlap takes widths and heights, so both boxes are converted from edges; RectIntersect
    // in the attack test takes the edges themselves.
    return RectsOverlap(entity->boxLeft, entity->boxTop, sub(entity->boxRight, entity->boxLeft),
                        sub(entity->boxBottom, entity->boxTop), r[0], r[1], sub(r[2], r[0]),
                        sub(r[3], r[1])) != 0;
}

bool HeroBoxVsPoolRect() {
    return EntityBoxVsPoolRect(hero());
}

// Expects poolRect to be filled already. States 7 and 9 count as attacks only with heroMoveAttack
// set.
bool PoolRecordsHeroHitTest() {
    cEntity* h = hero();
    if (!h) return false;
    const int32_t s = h->state;
    const bool attacking = s == 23 || s == 24 || s == 26 || s == 30 || s == 33 ||
                           ((s == 7 || s == 9) && entityConstants().heroMoveAttack);
    if (!attacking) return false;
    IntArray* a = entityConstants().sharedRect;
    // The seam gives left, top, right, bottom; a frame without an attack rectangle counts as empty.
    if (!EntityAttackFrameRect(h, a))
        for (int32_t i = 0; i < 4; ++i)
            (*a)[i] = 0;
    const bool empty = (*a)[2] <= (*a)[0] || (*a)[3] <= (*a)[1];
    // An empty attack rectangle meets nothing, except in state 24 in carry mode, where it still
    // goes on to the intersection test.
    if (empty && !(s == 24 && world().tables.carryMode)) return false;
    const IntArray& r = *effectState().poolRect;
    return RectIntersect((*a)[0], (*a)[1], (*a)[2], (*a)[3], r[0], r[1], r[2], r[3]) != 0;
}

} // namespace kelvra
