// Mode 0: the camera follows its target.
#include <algorithm>
#include <cstdlib>

#include "classlib/vm/StaticClass.h"
#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/levels/script/TriggerDetect.h"
#include "game/world/camera/Camera.h"
#include "game/world/camera/CameraState.h"
#include "game/world/map/PlayMap.h"
#include "gamelib/core/Geometry.h"
#include "gamelib/core/ZRLib.h"

namespace kelvra {

namespace {

// The camera closes a fixed part of its distance per millisecond (the program's divisors: a larger part
// while the target moves), never less than kMinSpeed.
constexpr int32_t kMinSpeed = 10;
constexpr int32_t kHeroStateOnChain = 19;
constexpr int32_t kCarriedObjectKind = 10;
constexpr int32_t kHeroStateDashing = 48;
constexpr int32_t kCarryFlag = 5;

// Modes 9, 10 and 13 act on x, and 11, 12 and 14 on y. CameraUpdate replaces the modes of both
// axes when either is in this range and no camera zone is held.
bool isZoneMode(int32_t mode) {
    return mode >= 9 && mode <= 14;
}

// +1 moving toward larger values, -1 toward smaller, 0 still: a velocity under half a pixel is still.
int32_t motionOf(int32_t v) {
    // Rounding makes 127 still and 128 moving; on the negative side -128 is still and -129 moves.
    if (((v + 128) >> 8) == 0) return 0;
    return v >= 0 ? 1 : -1;
}

// A missing or short array reads as zeros, which shrinks the preset rectangle to a point instead
// of failing.
int32_t presetRect(int32_t i) {
    IntArray* r = camera().cameraPresetRect;
    return r && i < r->length() ? (*r)[i] : 0;
}

// A zero distance still yields +10, which is harmless because moveToward returns at once when the
// position is on its target.
int32_t signedSpeed(int32_t speed, int32_t distance) {
    speed = std::max(kMinSpeed, speed);
    return distance < 0 ? -speed : speed;
}

// One axis's move toward its target: the whole way once a step would reach it.
void moveToward(int32_t& position, int32_t target, int32_t speed) {
    if (position == target) return;
    // The product and the difference are 64-bit so neither can overflow. At speed 50 and 40 ms the
    // step is 2000: a distance of 2560 is cut by 2000, while one of 560 ends exactly on the
    // target.
    const int64_t step = int64_t(speed) * zrlib().frameDelta;
    const int64_t distance = int64_t(target) - position;
    if (std::llabs(distance) > std::llabs(step))
        position += static_cast<int32_t>(step);
    else
        position = target;
}

// The x the follow rules use: a hero on a carried object's chain is framed by the object.
int32_t followX(cEntity* t) {
    int32_t x = t->x;
    if (t == entityTable().heroEntity && t->state == kHeroStateOnChain &&
        EntityChainPosition(t, &x) == kCarriedObjectKind)
        return x;
    // EntityChainPosition was given the address of x, so the fallback reads the entity's own x
    // afresh.
    return t->x;
}

void limitModeX(cEntity* t) {
    CameraState& c = camera();
    const int32_t r0 = presetRect(0), r2 = presetRect(2);
    const bool facesLeft = t->facing == 1;
    // Puts the target on the preset edge that leaves more view ahead of it. With r0 100, r2 120
    // and the target at 500 pixels, f is 280 facing left and 400 facing right. Under mode 9 with a
    // limit of 300 the camera heads for 300 and 400 respectively.
    const int32_t f = facesLeft ? t->x - ((r0 + r2) << 8) : t->x - (r0 << 8);
    if (c.cameraModeX == 9) {
        const int32_t limit = c.cameraZoneX << 8;
        if (c.cameraX < limit || (c.cameraX == limit && facesLeft))
            c.cameraX = c.cameraTargetX = limit;
        else
            c.cameraTargetX = std::max(f, limit);
    } else if (c.cameraModeX == 10) {
        // The zone x bounds the picture's right edge, so the camera's limit lies one picture width
        // to its left: 1000 with a width of 320 gives 680.
        const int32_t limit = (c.cameraZoneX - PlayPictureWidth()) << 8;
        if (c.cameraX > limit || (c.cameraX == limit && !facesLeft))
            c.cameraX = c.cameraTargetX = limit;
        else
            c.cameraTargetX = std::min(f, limit);
    }
}

void limitModeY(cEntity* t) {
    CameraState& c = camera();
    if (c.cameraModeY == 11) {
        const int32_t limit = c.cameraZoneY << 8;
        if (c.cameraY > limit)
            c.cameraY += t->y - t->prevY;
        else
            c.cameraY = limit;
        // Keeping the target equal to the position leaves moveToward nothing to do on this axis.
        c.cameraTargetY = c.cameraY;
    } else if (c.cameraModeY == 12) {
        const int32_t limit = (c.cameraZoneY - PlayPictureHeight()) << 8;
        if (c.cameraY < limit)
            c.cameraY += t->y - t->prevY;
        else
            c.cameraY = limit;
        c.cameraTargetY = c.cameraY;
    }
}

// Frames the target and the entity it carries: the camera x that centres the gap between them.
void carryFraming(cEntity* t) {
    CameraState& c = camera();
    cEntity* held = c.heldTarget;
    // Orders the pair from left to right so the gap runs from a's right edge to b's left edge.
    // Edges at 400 and 460 have their middle at 430, so a 320-pixel canvas starts at 270. The held
    // entity must exist, which CameraCarryActive has checked.
    cEntity* a = held->x <= t->x ? held : t;
    cEntity* b = a == held ? t : held;
    const int32_t m =
        (a->boxRight << 8) + (((b->boxLeft - a->boxRight) << 8) / 2) - ((zrlib().screenWidth / 2) << 8);
    // The framing is dropped when it would push the target out of the preset rectangle, and the x
    // chosen by the follow rules then stands.
    if (CameraTargetInPresetRect(m, c.cameraTargetY) && t->state != 0 && t->state != 5) c.cameraTargetX = m;
}

void clampInto(int32_t& position, int32_t low, int32_t high) {
    if (position < low)
        position = low;
    else if (position > high)
        position = high;
}

} // namespace

// A zone mode on either axis ends the carry framing, as does a held entity without health.
bool CameraCarryActive() {
    const CameraState& c = camera();
    return c.cameraTarget && EntityHasFlag(c.cameraTarget, kCarryFlag) && c.heldTarget &&
           c.heldTarget->health > 0 && c.cameraZoneModeX == 0 && c.cameraZoneModeY == 0;
}

// Tests a proposed camera position, not the current one, so carryFraming can try an x before
// adopting it. The preset rectangle is relative to the view and is moved into map pixels first: a
// camX of 10240 with r0 100 gives a left edge of 140.
bool CameraTargetInPresetRect(int32_t camX, int32_t camY) {
    const cEntity* t = camera().cameraTarget;
    if (!t) return false;
    const int32_t r0 = presetRect(0), r1 = presetRect(1), r2 = presetRect(2), r3 = presetRect(3);
    const int32_t left = (camX + (r0 << 8) + 128) >> 8;
    const int32_t top = (camY + (r1 << 8) + 128) >> 8;
    const int32_t right = (camX + ((r0 + r2) << 8) + 128) >> 8;
    const int32_t bottom = (camY + ((r1 + r3) << 8) + 128) >> 8;
    return RectsOverlap(t->boxLeft, t->boxTop, t->boxRight - t->boxLeft, t->boxBottom - t->boxTop, left, top,
                        right - left, bottom - top) != 0;
}

void CameraFollowX() {
    CameraState& c = camera();
    // A zone in mode 1 without a preset frame overrides the axis mode. With a speed it moves the
    // camera itself, 12800 over 40 ms being 2 pixels; without one it only aims at centring the
    // zone x.
    if (c.cameraZoneModeX == 1 && c.cameraZonePresetFrame == -1) {
        if (c.cameraZoneSpeedX != 0)
            c.cameraX += c.cameraZoneSpeedX * zrlib().frameDelta / 1000;
        else
            c.cameraTargetX = (c.cameraZoneX << 8) - ((zrlib().screenWidth / 2) << 8);
        return;
    }
    cEntity* t = c.cameraTarget;
    // The call that changes the target lets the camera travel toward it; a later call that finds
    // the target already set puts the camera there directly.
    if (c.cameraModeX == 13) {
        if (c.cameraTargetX != c.cameraZoneX << 8)
            c.cameraTargetX = c.cameraZoneX << 8;
        else
            c.cameraX = c.cameraTargetX;
        return;
    }
    if (!t) return;
    const int32_t r0 = presetRect(0), r2 = presetRect(2);
    const int32_t x = t->x;
    const int32_t motion = motionOf(t->vx);
    switch (c.cameraModeX) {
    case 1:
        c.cameraTargetX = followX(t) - ((r0 + r2 / 2) << 8);
        break;
    // With r0 100, r2 120 and x at 500 pixels, moving right aims at 400 and moving left at 280.
    // Standing still, mode 3 centres at 340 while mode 2 keeps the last target, so the view does
    // not swing back at each stop.
    case 2:
    case 3:
        if (motion > 0)
            c.cameraTargetX = x - (r0 << 8);
        else if (motion < 0)
            c.cameraTargetX = x - ((r0 + r2) << 8);
        else if (c.cameraModeX == 3)
            c.cameraTargetX = x - ((r0 + r2 / 2) << 8);
        break;
    // The reverse of mode 2: the view shows more of what lies behind the movement.
    case 4:
        if (motion > 0)
            c.cameraTargetX = x - ((r0 + r2) << 8);
        else if (motion < 0)
            c.cameraTargetX = x - (r0 << 8);
        break;
    case 7:
        c.cameraTargetX = x - (r0 << 8);
        break;
    case 8:
        c.cameraTargetX = x - ((r0 + r2) << 8);
        break;
    // Modes 9 and 10 land here on purpose, since limitModeX sets their target afterwards.
    default:
        break;
    }
}

void CameraFollowY() {
    CameraState& c = camera();
    if (c.cameraZoneModeY == 1 && c.cameraZonePresetFrame == -1) {
        if (c.cameraZoneSpeedY != 0)
            c.cameraY += c.cameraZoneSpeedY * zrlib().frameDelta / 1000;
        else
            c.cameraTargetY = (c.cameraZoneY << 8) - ((zrlib().screenHeight / 2) << 8);
        return;
    }
    cEntity* t = c.cameraTarget;
    if (c.cameraModeY == 14) {
        if (c.cameraTargetY != c.cameraZoneY << 8)
            c.cameraTargetY = c.cameraZoneY << 8;
        else
            c.cameraY = c.cameraTargetY;
        return;
    }
    if (!t) return;
    const int32_t r1 = presetRect(1), r3 = presetRect(3);
    const int32_t y = t->y;
    const int32_t motion = motionOf(t->vy);
    // Follows the scheme of CameraFollowX, with 5 and 6 as the fixed edges. For y 300, r1 80 and
    // r3 60, falling aims at 220 to show more below, rising at 160, and mode 3 at rest at 190.
    switch (c.cameraModeY) {
    case 1:
        c.cameraTargetY = y - ((r1 + r3 / 2) << 8);
        break;
    case 2:
    case 3:
        if (motion > 0)
            c.cameraTargetY = y - (r1 << 8);
        else if (motion < 0)
            c.cameraTargetY = y - ((r1 + r3) << 8);
        else if (c.cameraModeY == 3)
            c.cameraTargetY = y - ((r1 + r3 / 2) << 8);
        break;
    case 5:
        c.cameraTargetY = y - (r1 << 8);
        break;
    case 6:
        c.cameraTargetY = y - ((r1 + r3) << 8);
        break;
    default:
        break;
    }
}

void CameraUpdate() {
    CameraState& c = camera();
    cEntity* t = c.cameraTarget;
    // Following nothing: the camera stays where it is.
    if (!t) return;
    const bool carry = CameraCarryActive();
    if (!triggerRun().cameraZoneHeld && (isZoneMode(c.cameraModeX) || isZoneMode(c.cameraModeY))) {
        c.cameraModeX = 2;
        c.cameraModeY = 1;
    }
    // Shifting the camera by the target's own movement first leaves only the framing offset to be
    // closed gradually. A zone that drives the axis itself is left out, or the target would drag
    // its scroll along.
    if ((c.cameraZoneModeX == 0 || c.cameraZonePresetFrame != -1 || isZoneMode(c.cameraZoneModeX)) &&
        (c.cameraModeX != 0 || carry))
        c.cameraX += t->x - t->prevX;
    CameraFollowX();
    if ((c.cameraZoneModeY == 0 || c.cameraZonePresetFrame != -1 || isZoneMode(c.cameraZoneModeY)) &&
        c.cameraModeY != 0)
        c.cameraY += t->y - t->prevY;
    CameraFollowY();
    // The limits run after the follow rules because they replace the target those rules chose, and
    // carryFraming comes last because it tests against the final target y.
    limitModeX(t);
    limitModeY(t);
    if (carry) carryFraming(t);

    const int32_t dx = c.cameraTargetX - c.cameraX, dy = c.cameraTargetY - c.cameraY;
    int32_t sx, sy;
    const cEntity* hero = entityTable().heroEntity;
    const WorldViewValues& v = gameValues().worldView;
    const int32_t moving = v.cameraMovingDivisor, still = v.cameraStillDivisor;
    if (c.debugFreeRoam) {
        sx = std::abs(dx);
        sy = std::abs(dy);
    } else if (hero && hero->state == kHeroStateDashing) {
        // For a distance of 6400 and a divisor of 200 the speed is 32 per ms, doubled to 64 while
        // dashing.
        sx = std::abs(dx) / moving * 2;
        sy = std::abs(dy) / moving * 2;
    } else if (t->vx != 0) {
        sx = std::abs(dx) / moving;
        sy = std::abs(dy) / moving;
    } else {
        sx = std::abs(dx) / still;
        sy = std::abs(dy) / still;
    }
    c.cameraSpeedX = signedSpeed(sx, dx);
    c.cameraSpeedY = signedSpeed(sy, dy);

    const bool zoneScrollsX =
        c.cameraZonePresetFrame == -1 && c.cameraZoneModeX == 1 && c.cameraZoneSpeedX != 0;
    const bool zoneScrollsY =
        c.cameraZonePresetFrame == -1 && c.cameraZoneModeY == 1 && c.cameraZoneSpeedY != 0;
    // A scrolling zone has already moved the position in the follow step; pulling it toward the
    // target here would work against the scroll.
    if (!zoneScrollsX) moveToward(c.cameraX, c.cameraTargetX, c.cameraSpeedX);
    if (!zoneScrollsY) moveToward(c.cameraY, c.cameraTargetY, c.cameraSpeedY);

    const int32_t canvasW = zrlib().screenWidth, canvasH = zrlib().screenHeight;
    clampInto(c.cameraX, 0, (PlayMapWidth() - canvasW) << 8);
    clampInto(c.cameraY, 0, (PlayMapHeight() - canvasH) << 8);
    // The bounds come second, so they win over the map's edges.
    if (c.cameraBoundsLeft != -1 && c.cameraBoundsTop != -1) {
        // The whole canvas must fit inside the bounds, so a right bound of 1200 on a 320-pixel
        // canvas stops the camera at 880.
        clampInto(c.cameraX, c.cameraBoundsLeft << 8, (c.cameraBoundsRight - canvasW) << 8);
        clampInto(c.cameraY, c.cameraBoundsTop << 8, (c.cameraBoundsBottom - canvasH) << 8);
    }
    CameraScrollingZoneCheck();
}

} // namespace kelvra
