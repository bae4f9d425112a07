/*
 * Turns velocities and accelerations into per-frame steps, so that motion follows the frame time.
 * Gravity changes vy through accelerateY and moveByVelocity carries it into the position; the
 * aiming methods set vx and vy from angles on a 256-step circle, and stepTowards looks one step
 * ahead for the arrival. The pose and landing functions start their animations through startAnim,
 * which lets one still running go on.
 */
#include "game/entities/core/EntityMotion.h"

#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/core/EntityTileContact.h"
#include "gamelib/core/FixedMath.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/AnimationPlayer.h"

namespace kelvra {

namespace {

constexpr int32_t kEndlessLoops = -2;

// One frame's step of a velocity: 32-bit, truncated toward zero as C++ division is.
int32_t frameStep(int32_t v) {
    // At frameDelta 33 a velocity of 2560 (10 pixels a second) gives 84480 / 1000 = 84 units; one
    // of 30 gives 990 / 1000 = 0, so the entity stands still.
    return zrlib().frameDelta * v / 1000;
}

void startAnim(ZRLibPlayer* p, int32_t animation, int32_t loops) {
    // A finished animation starts over even under the same number; a running one keeps its loop
    // count.
    if (!p || (p->m_animation == animation && !p->m_finished)) return;
    p->m_animation = animation;
    p->m_aframe = 0;
    p->m_time = 0;
    p->m_loops = loops;
    p->m_finished = 0;
}

} // namespace

void cEntity::moveByVelocity() {
    x += frameStep(vx);
    y += frameStep(vy);
}

void cEntity::accelerateY(int32_t a) {
    vy += frameStep(a);
}

void cEntity::applyGravity() {
    if (hasFlag(kFlagOnGround) || !hasFlag(kFlagFalls) || hasFlag(kFlagNoGravity) || hasFlag(kFlagFrozen))
        return;
    if (state == 12 || state == 13 || state == 15 || state == 16) return;
    const EntityConstants& c = entityConstants();
    accelerateY(hasFlag(kFlagLowGravity) ? c.gravityLow : c.gravity);
}

void EntityFallStep(cEntity* e) {
    if (e->hasFlag(kFlagFalls)) e->accelerateY(entityConstants().gravity);
}

void cEntity::setVelocityFromAngle(int32_t angle, int32_t speed) {
    // sin(64 - angle) is the cosine, and y grows downward: angle 0 sends the entity straight up,
    // angle 64 to the right.
    const int32_t s = ZRLib::sin(angle), c = ZRLib::sin(64 - angle);
    vx = (s * speed + 128) >> 8;
    vy = -((c * speed + 128) >> 8);
    clearFlag(kFlagOnGround);
    setFlag(kFlagFalls);
}

// The speed is in pixels per second: the 8.8 sine makes it 24.8 without a shift.
int32_t cEntity::setVelocityTowards(int32_t targetX, int32_t targetY, int32_t speed) {
    const int32_t dx = targetX - ((x + 128) >> 8), dy = targetY - ((y + 128) >> 8);
    const int32_t a = VectorAngle(dx, dy);
    const int32_t angle = 256 - ((a + 128) >> 8);
    vx = ZRLib::sin(angle) * speed;
    vy = -(ZRLib::sin(64 - angle) * speed);
    return angle;
}

bool cEntity::stepTowards(int32_t targetX, int32_t targetY) {
    // The side of the target, 0 counted as positive, before and after the coming step.
    auto side = [](int32_t d) { return d >= 0; };
    const int32_t tx = targetX << 8, ty = targetY << 8;
    // Crossing on one axis is enough, and both axes then snap. 100 units short with a step of 130,
    // the difference goes from -100 to 30 and the side changes; on false the caller still has to
    // move.
    const bool arrives =
        side(x - tx) != side(x + frameStep(vx) - tx) || side(y - ty) != side(y + frameStep(vy) - ty);
    if (!arrives) return false;
    vx = vy = 0;
    x = tx;
    y = ty;
    return true;
}

void cEntity::applySlopeVelocity() {
    vx = facing == 0 ? slopeVx : -slopeVx;
    vy = facing == 0 ? slopeVy : -slopeVy;
}

void EntitySetAnimLoop(cEntity* e, int32_t animation) {
    startAnim(e->player, animation, kEndlessLoops);
}

int32_t angleToAnimId(int32_t angle, int32_t defaultAnim) {
    struct Band {
        int32_t from, to, anim;
    };
    static constexpr Band kBands[] = {{190, 234, 96}, {235, 248, 94}, {138, 147, 94}, {148, 180, 96},
                                      {10, 20, 213},  {21, 64, 215},  {65, 108, 215}, {109, 118, 213}};
    for (const Band& b : kBands)
        if (angle >= b.from && angle <= b.to) return b.anim;
    // Angles between the bands, such as 185, end here.
    return defaultAnim;
}

void HeroPoseByAngle(cEntity* hero, int32_t angle) {
    const int32_t a = hero->facing == 1 ? 128 - angle : angle;
    const int32_t anim = a < 48 ? 45 : a <= 77 ? 44 : a <= 79 ? 43 : 42;
    startAnim(hero->player, anim, 0);
}

void HeroContactRowLand(cEntity* hero, int32_t row) {
    const int32_t s = hero->state;
    if (s != 7 && s != 9 && s != 10 && s != 46) return;
    if (const ZRLibPlayer* p = hero->player) {
        const int32_t a = p->m_animation;
        if (a == 125 || a == 127 || a == 128 || a == 129 || a == 133) return;
    }
    if (hero->stateChangeRequested) return;
    hero->vx = hero->vy = 0;
    hero->y = (EntityTileSize() * row - 1) << 8;
    startAnim(hero->player, 125, kEndlessLoops);
    // With prevY equal to y the next sweep sees no vertical travel.
    hero->prevY = hero->y;
    hero->requestState(kHeroStateLanded);
    hero->applyStateNow();
}

} // namespace kelvra
