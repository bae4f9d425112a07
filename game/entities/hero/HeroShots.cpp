// The hero's shots: the quick shot of state 24 at the nearest target or a point ahead, and the aiming
// mode of state 32 with its crosshair. A shot is an effect of kind 1 that carries the weapon's damage;
// it leaves the weapon marker of the shown frame on every update that shows the first aframe.
#include <algorithm>
#include <cstdlib>

#include "classlib/vm/StaticClass.h"
#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityDamage.h"
#include "game/entities/core/EntityMotion.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/creatures/CreatureHelpers.h"
#include "game/entities/creatures/CreatureRecord.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroCombat.h"
#include "game/entities/hero/HeroJump.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/levels/LevelsState.h"
#include "game/world/WorldState.h"
#include "game/world/camera/CameraState.h"
#include "game/world/camera/Parallax.h"
#include "game/world/pool/EffectPool.h"
#include "gamelib/core/FixedMath.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sound/GameSound.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"

namespace kelvra {

namespace {

// Turns the hero's attack animations into shot effects. Both states first move a hero who rides a
// level object, then settle an aim point, and pass it to an effect function that fires only while
// the weapon marker of aframe 0 is shown. State 24 aims at the held target or at a point ahead and
// ends with its animation. State 32 steers a crosshair kept as an offset from the hero, and
// alternates between an aiming pose and the firing animation one number above it. The form in the
// level's play state selects animations and damage, so state 32 saves it on entry and restores it
// on leaving.
constexpr int32_t kType26 = 26;
constexpr int32_t kShotKind = 1;
constexpr int32_t kCarryShotAnim = 209, kShotAnimDefault = 92;
constexpr int32_t kNormalShotSpeed = 0, kCarryShotSpeed = 2;
constexpr int32_t kFormNormal = 1, kFormCarrying = 2;
// 200 pixels with 8 fraction bits.
constexpr int32_t kCarryReach = 51200;
constexpr int32_t kAimAnim = 108;
constexpr int32_t kAimSound = 6;
constexpr int32_t kKeyAim = 6, kKeyAction = 11, kKeyActionAlt = 5;
// The crosshair keeps 50 px from the point above the hero and out of two angle windows.
constexpr int32_t kMinAimOffset = 50 << 8, kAimDiscSquare = 50 * 50;

int32_t& form() {
    return levels().play.heroBaseAnim;
}

int32_t viewLeft() {
    return TileLayerViewX(kEntityPlayLayer);
}

int32_t viewTop() {
    return TileLayerOrigin(kEntityPlayLayer);
}

// The point two tiles above the hero, from which the aim is measured.
int32_t aimBaseY(const cEntity* hero) {
    return hero->y - ((2 * gameValues().heroAim.tile) << 8);
}

int32_t angleOf(int32_t dx, int32_t dy) {
    return (VectorAngle(dx, dy) + 128) >> 8;
}

// Firing animations are the odd numbers 109 to 117, each one above its aiming pose: pose 108 fires
// with 109.
bool isFiring(int32_t anim) {
    return anim >= 109 && anim <= 117 && anim % 2 == 1;
}

int32_t shownAnim(const cEntity* hero) {
    return hero->player ? hero->player->m_animation : -1;
}

void playRestarted(cEntity* hero, int32_t anim) {
    if (ZRLibPlayer* p = hero->player) p->m_finished = 1;
    HeroPlayOnce(hero, anim);
}

struct Point {
    int32_t x, y;
};

// Boxes are in whole pixels and the result is fixed point. A box from 10 to 21 has its centre at
// 10 + 11 / 2 = 15, returned as 3840.
Point boxCentre(const cEntity* e) {
    return {(e->boxLeft + (e->boxRight - e->boxLeft) / 2) << 8, (e->boxTop + (e->boxBottom - e->boxTop) / 2)
                                                                    << 8};
}

// Half-way from the hero to the view's edge it faces.
int32_t halfWayToEdge(const cEntity* hero) {
    // The result is a signed distance, not a position. With the view from 0 to 400 and the hero at
    // pixel 100, it is 150 pixels facing right and -50 facing left.
    const int32_t width = getStaticClass().screen.viewWidth;
    if (hero->facing == 1) return ((viewLeft() << 8) - hero->x) / 2;
    return (((viewLeft() + width) << 8) - hero->x) / 2;
}

Point pointAhead(const cEntity* hero) {
    const int32_t lift = gameValues().heroAim.aheadLift << 8;
    return {hero->x + halfWayToEdge(hero), aimBaseY(hero) - lift};
}

// A creature of type 26 the carried item reaches: ahead within reach, not dying or just back from it,
// and level with the hero.
bool inCarryReach(const cEntity* hero, const cEntity* t) {
    // The comparisons are strict, so a creature at exactly the hero's x is not ahead on either
    // side.
    const bool ahead = hero->facing == 0 ? hero->x < t->x && t->x < hero->x + kCarryReach
                                         : hero->x - kCarryReach < t->x && t->x < hero->x;
    // The state before counts as well: a creature in the default state that came straight from the
    // dead state is still left out.
    const bool dying = t->state == kStateDead || (t->state == kStateDefault && t->prevState == kStateDead);
    return ahead && !dying && t->boxTop < hero->boxBottom && t->boxBottom > hero->boxTop;
}

// On a level object the hero rides its held point, which the weight pushes down.
void rideHeldPoint(cEntity* hero) {
    if (!hero->onLevelObject) return;
    // Taken before the hero follows the point, since the end check needs the height from before
    // that move.
    const int32_t y0 = hero->y;
    HeroFollowHeldPoint(hero);
    HeroPushHeldPoint(hero, 0, entityConstants().gravity / 8);
    HeroChainEndCheck(hero, y0);
}

// The marker of the shown aframe (x, y), or false when its frame has none.
bool weaponMarker(const cEntity* hero, int32_t* mx, int32_t* my) {
    const ZRLibPlayer* p = hero->player;
    const ASprite* sprite = hero->sprite;
    // Limiting this to aframe 0 is what stops the shot functions, which are called on every
    // update, from firing through the whole animation. The outputs are not written when it fails.
    if (!p || !sprite || p->m_animation < 0 || p->m_aframe != 0) return false;
    const int32_t frame = sprite->getAFrameFrame(p->m_animation, p->m_aframe);
    IntArray* m = sprite->getFrameMarkersDefault(frame);
    if (!m || m->length() < 2) return false;
    *mx = (*m)[0] + sprite->getAFrameOffsetX(p->m_animation, p->m_aframe);
    *my = (*m)[1] + sprite->getAFrameOffsetY(p->m_animation, p->m_aframe);
    return true;
}

void fire(cEntity* hero, int32_t anim, int32_t x, int32_t y, int32_t a, int32_t speedIndex) {
    const IntArray* speeds = entityConstants().heroShotSpeeds;
    // A missing table or an index past its end gives speed 0: the effect is still made but does
    // not move.
    const int32_t speed = speeds && speedIndex < speeds->length() ? (*speeds)[speedIndex] : 0;
    // The arguments a and 64 - a split the speed into x and y, a quarter turn being 64. The damage
    // is taken from the form at the moment of firing.
    EffectPoolAlloc(hero->sprite, kShotKind, anim, x, y, speed * ZRLib::sin(a), speed * ZRLib::sin(64 - a),
                    HeroAttackDamageEntry(form(), 0), 0, 0);
}

void faceToward(cEntity* hero, int32_t x) {
    // A point at exactly the hero's x causes no turn.
    if ((x > hero->x && hero->facing == 1) || (x < hero->x && hero->facing == 0)) hero->toggleFacing();
}

} // namespace

void HeroCarryShotEffect(cEntity* hero, int32_t aimX, int32_t /*aimY: the carried shot flies level*/) {
    int32_t mx = 0, my = 0;
    if (!hero || !weaponMarker(hero, &mx, &my)) return;
    const int32_t x = hero->x + (mx << 8);
    const int32_t y =
        (((hero->boxTop + hero->boxBottom) >> 1) << 8) - (gameValues().heroAim.carryShotLift << 8);
    // With no height difference the angle can only point straight left or right, whatever the
    // target's height.
    fire(hero, kCarryShotAnim, x, y, angleOf(aimX - x, 0), kCarryShotSpeed);
}

void HeroShotEffect(cEntity* hero, int32_t aimX, int32_t aimY) {
    int32_t mx = 0, my = 0;
    if (!hero || !weaponMarker(hero, &mx, &my)) return;
    // Facing left the marker is mirrored across the box.
    if (hero->facing == 1) mx += 2 * (hero->boxLeft - hero->boxRight);
    const int32_t x = hero->x + (mx << 8), y = hero->y + (my << 8);
    // Measured from the marker rather than from the hero, so the shot's path runs from the weapon
    // through the aim point.
    const int32_t a = angleOf(aimX - x, aimY - y);
    fire(hero, angleToAnimId(a, kShotAnimDefault), x, y, a, kNormalShotSpeed);
}

// ---- 24: the quick shot ----

void HeroState24Body(cEntity* hero) {
    // The ride comes first, because the aim and the marker position both depend on where the hero
    // ends up.
    rideHeldPoint(hero);
    const int32_t found = FindNearestTarget(hero);
    const cEntity* target = camera().heldTarget;
    const bool carrying = world().tables.carryMode != 0;
    // A creature of type 26 with firstUpdate set is not aimed at through the search result; the
    // shot then goes to the point ahead.
    const bool awaitingReturn = target && target->type == kType26 && target->firstUpdate;
    Point aim = pointAhead(hero);
    // Without carry mode, a form other than 1 aims at the held target even when the search
    // returned 0. Form 1, or carry mode, needs a search result as well. With form 1 and a result
    // of 0 the shot goes to the point ahead.
    if ((!carrying && form() != kFormNormal) || (target && found != 0 && !awaitingReturn)) {
        if (target) {
            aim = boxCentre(target);
            faceToward(hero, aim.x);
        }
    }
    if (carrying) {
        if (target && target->type == kType26) {
            // The target's position is stored for use outside this shot, which itself flies by the
            // local aim point.
            HeroStatics& s = heroStatics();
            s.aimX = target->x;
            s.aimY = ((target->boxBottom + target->boxTop) / 2) << 8;
        }
        HeroCarryShotEffect(hero, aim.x, aim.y);
    } else {
        HeroShotEffect(hero, aim.x, aim.y);
    }
    if (HeroAnimOver(hero)) hero->requestState(kStateDefault);
}

void HeroState24(cEntity* hero, int32_t message) {
    if (message == kMsgEnter) {
        int32_t& f = form();
        // f refers to the level's play state, so a form chosen here stays after the shot.
        if (f == 0) f = world().tables.carryMode ? kFormCarrying : kFormNormal;
        const cEntity* target = camera().heldTarget;
        // The form picks the animation: 1 gives 58 and 2 gives 59, or 60 when a creature of type
        // 26 is in reach.
        if (f == kFormCarrying && target && target->type == kType26)
            HeroPlayOnce(hero, f + (inCarryReach(hero, target) ? 58 : 57));
        else
            playRestarted(hero, f + 57);
        const int32_t c = std::abs(EntityTargetDistanceClass(hero, target));
        // Distance class 3 gives range 2, class 2 gives 1 and all others 0; the sign of the class
        // is dropped.
        heroStatics().heroAttackRange = c == 3 ? 2 : c == 2 ? 1 : 0;
        hero->vx = hero->vy = 0;
        hero->setFlag(kFlagOnGround);
        if (f != kFormCarrying && target) {
            const Point centre = boxCentre(target);
            HeroAimPose(hero, centre.x, centre.y);
            // The pose call has just changed the shown animation, and the number above it is the
            // firing one. This replaces the animation started from the form.
            HeroPlayOnce(hero, shownAnim(hero) + 1);
        }
    } else if (message == kMsgUpdate) {
        // Carrying, any animation but 59 and 60 is replaced before the body runs, as the body ends
        // the state when the shown animation is over.
        if (form() == kFormCarrying && shownAnim(hero) != 59 && shownAnim(hero) != 60) HeroPlayOnce(hero, 59);
        HeroState24Body(hero);
    }
}

// ---- 32: aiming ----

namespace {

// The crosshair's step for the held direction keys: each held key overrides the one before it, and a
// key held longer moves faster.
void crosshairStep(cEntity* hero) {
    struct KeyMove {
        int32_t key, dx, dy;
    };
    static constexpr KeyMove kMoves[] = {{4, 1, 0},  {3, -1, 0},  {1, 0, -1}, {2, 0, 1},
                                         {12, 1, 0}, {10, -1, 0}, {8, 0, -1}, {14, 0, 1}};
    // Starts from the hero's velocity, which entry set to zero, so without a held key the
    // crosshair normally rests.
    int32_t dx = hero->vx, dy = hero->vy;
    for (const KeyMove& m : kMoves) {
        const int32_t held = ZRLib::getKeyState(m.key);
        if (held <= 0) continue;
        // A key just pressed counts as 16, so a short tap still moves the crosshair.
        const int32_t units = std::max(held, 16);
        if (m.dx) dx = m.dx * units;
        if (m.dy) dy = m.dy * units;
    }
    if (dx == 0 && dy == 0) return;
    HeroStatics& s = heroStatics();
    // The product of time, speed and key units is formed in 64 bits to avoid overflow, and
    // dividing by 1000 turns milliseconds into seconds.
    const int64_t rate = int64_t{zrlib().frameDelta} * entityConstants().heroAimCursorSpeed;
    const int32_t stepX = int32_t(rate * dx / 1000), stepY = int32_t(rate * dy / 1000);
    const int32_t nx = s.aimX + stepX - hero->x, ny = s.aimY + stepY - aimBaseY(hero);
    const int32_t a = angleOf(nx, ny);
    const int64_t rx = creature::toPixels(nx), ry = creature::toPixels(ny);
    // Angles 160 to 224 and 30 to 98 are refused, as is anything nearer than 50 pixels; 40 across
    // and 30 up is exactly 50 and passes. A refused step is dropped on both axes, so the crosshair
    // does not slide along the border.
    if (rx * rx + ry * ry >= kAimDiscSquare && (a > 224 || a < 160) && (a < 30 || a > 98)) {
        s.aimOffsetX += stepX;
        s.aimOffsetY += stepY;
    }
}

void placeCrosshair(cEntity* hero) {
    HeroStatics& s = heroStatics();
    const ScreenStatics& screen = getStaticClass().screen;
    // The crosshair is rebuilt from its offset on each call, so it travels with the hero, and is
    // then held inside the view.
    s.aimX = std::clamp(hero->x + s.aimOffsetX, viewLeft() << 8, (viewLeft() + screen.viewWidth) << 8);
    s.aimY = std::clamp(hero->y + s.aimOffsetY, viewTop() << 8, (viewTop() + screen.viewHeight) << 8);
    if (hero->x < s.aimX)
        hero->facing = 0;
    else if (hero->x > s.aimX)
        hero->facing = 1;
    // The hero faces the crosshair, and the player's flip must follow before the pose is chosen.
    hero->syncPlayerFlip();
}

} // namespace

void HeroState32Body(cEntity* hero) {
    rideHeldPoint(hero);
    HeroStatics& s = heroStatics();
    // Taken before the crosshair is moved, so a fire key uses the aim point left by the previous
    // update.
    const bool aimed = s.aimX >= 0 && s.aimY >= 0;
    if (!isFiring(shownAnim(hero))) {
        if (ZRLib::isKeyPressed(kKeyAim)) {
            hero->requestState(kStateDefault);
            GameSoundPlay(kAimSound);
            return;
        }
        // The firing animation starts here, but the shot itself leaves on a later update through
        // the other branch.
        if ((ZRLib::isKeyPressed(kKeyAction) || ZRLib::isKeyPressed(kKeyActionAlt)) && aimed) {
            HeroPlayOnce(hero, shownAnim(hero) + 1);
            return;
        }
        crosshairStep(hero);
        placeCrosshair(hero);
    } else {
        if (aimed) HeroShotEffect(hero, s.aimX, s.aimY);
        // Keys and crosshair are ignored until the firing animation ends; then the pose call below
        // returns to an aiming pose, which opens them again.
        if (!HeroAnimOver(hero)) return;
    }
    HeroAimPose(hero, s.aimX, s.aimY);
}

void HeroState32(cEntity* hero, int32_t message) {
    HeroStatics& s = heroStatics();
    switch (message) {
    case kMsgEnter: {
        // Aimed shots use form 1 for their damage. The old form is kept in the statics until the
        // leave message puts it back.
        s.savedHeroBaseAnim = form();
        form() = kFormNormal;
        int32_t off = halfWayToEdge(hero);
        // A hero near the view's edge would start with the crosshair too close: 60 pixels from the
        // edge gives 30, which is raised to the 50 that steering also demands.
        if (std::abs(off) < kMinAimOffset) off = hero->facing == 1 ? -kMinAimOffset : kMinAimOffset;
        s.aimOffsetX = off;
        // Two thirds of the box height upwards: the shift by 9 is fixed point times two. A box 48
        // high gives -8192, or 32 pixels up.
        s.aimOffsetY = ((hero->boxTop - hero->boxBottom) << 9) / 3;
        hero->vx = hero->vy = 0;
        hero->setFlag(kFlagOnGround);
        HeroPlayLooping(hero, kAimAnim);
        GameSoundPlay(kAimSound);
        break;
    }
    case kMsgUpdate:
        HeroState32Body(hero);
        break;
    case kMsgPaint:
        heroOverlayDraw(hero);
        break;
    case kMsgLeave:
        form() = s.savedHeroBaseAnim;
        break;
    default:
        break;
    }
}

} // namespace kelvra
