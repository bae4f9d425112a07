// The movers' per-frame updates and the effects they spawn (see Movers.h).
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityBoxes.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityContacts.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/creatures/CreatureHelpers.h"
#include "game/entities/creatures/CreatureRecord.h"
#include "game/entities/movers/MoverGeometry.h"
#include "game/entities/movers/Movers.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelLoaders.h"
#include "game/levels/script/LevelEvents.h"
#include "game/world/camera/CameraState.h"
#include "game/world/camera/Parallax.h"
#include "game/world/map/PlayMap.h"
#include "game/world/pool/EffectPool.h"
#include "game/world/pool/Launchers.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/FixedMath.h"
#include "gamelib/core/Geometry.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"

namespace kelvra {

using creature::recordAt;
using creature::recordSet;
using mover::animOf;
using mover::originX;
using mover::originY;
using mover::rx;
using mover::ry;

namespace {

constexpr int32_t kIdle = -1;
constexpr int32_t kFatalDamage = 9999, kContactDamage = 30;
constexpr int32_t kHeroFlashAnim = 7;
constexpr int32_t kContactLastAnim = 4;
constexpr int32_t kMoverTimeLimit = 5000, kEffectTimeLimit = 3000, kEffectEveryFrames = 20;
constexpr int32_t kBurstEveryFrames = 10;
constexpr int32_t kEscalateFirst = 4, kEscalateSecond = 10;
// These are sequence ids, which EventIdFind turns into the index kept in record word 0; they are
// not indexes themselves.
constexpr int32_t kSecondSequenceId = 16, kThirdSequenceId = 17, kFightOverSequenceId = 20;
constexpr int32_t kTurretFireMs = 1300, kTurretAimStep = 30, kTurretFireAnims = 8;
constexpr int32_t kTurretWreckAnim = 16, kTurretShotSprite = 4, kTurretShotKind = 7, kTurretShotAnim = 16;
constexpr int32_t kTurretShotSpeed = 150;
constexpr int32_t kQuarterTurn = 64;
constexpr int32_t kWrecksEndTheFight = 4;
constexpr int32_t kEffectDamage = 2;

bool moverTick() {
    return entityTable().frameCycleTime == 0;
}

// The mover's point on the map: its screen origin plus its position plus the view.
int32_t pointX(const cEntity* e) {
    return recordAt(e, 5) + rx(e) + originX();
}
int32_t pointY(const cEntity* e) {
    return recordAt(e, 6) + ry(e) + originY();
}

// The player shows nothing from now on (no animation, looping, unfinished).
void showNothing(ZRLibPlayer* p) {
    // A player that already shows nothing is left alone, but one with its finished mark still set
    // goes through the full reset.
    if (!p || (p->m_animation == -1 && !p->m_finished)) return;
    p->m_animation = -1;
    p->m_aframe = 0;
    p->m_time = 0;
    p->m_loops = -2;
    p->m_finished = 0;
}

// Animation a looping from frame 0 when the player shows another one.
void switchAnimation(ZRLibPlayer* p, int32_t a) {
    // Type75to85Update asks for its animation on every update, so without this return the loop
    // would be put back to frame 0 each time.
    if (!p || p->m_animation == a) return;
    p->m_animation = a;
    p->m_aframe = 0;
    p->m_time = 0;
    p->m_loops = -2;
    p->m_finished = 0;
}

// Sequence time is taken for this tick and moved on before the step, so a step that ends the sequence
// leaves the time at -1.
void stepScript(cEntity* e, int32_t timeWord, int32_t cursorWord) {
    const int32_t now = recordAt(e, timeWord);
    recordSet(e, timeWord, now + 1);
    recordSet(e, cursorWord, MoverStep(recordAt(e, 0), now, e, recordAt(e, cursorWord)));
}

// The mover's box includes the origin and the hero's does not, so the origin is taken off the
// mover's before they are compared. RectsOverlap takes left, top, width and height.
bool boxTouchesHero(const cEntity* m, const cEntity* hero) {
    const int32_t ox = originX(), oy = originY();
    return RectsOverlap(m->boxLeft - ox, m->boxTop - oy, m->boxRight - m->boxLeft, m->boxBottom - m->boxTop,
                        hero->boxLeft, hero->boxTop, hero->boxRight - hero->boxLeft,
                        hero->boxBottom - hero->boxTop) != 0;
}

// The type-46 contact: a craft that is not flashing dies (and the game with it: one screen clear left);
// the mover takes 30. True when that killed the mover, which is then left idle.
bool type46Contact(cEntity* e) {
    cEntity* hero = entityTable().heroEntity;
    if (!hero || !boxTouchesHero(e, hero)) return false;
    if (entityTable().invulnerableTime >= 1 || animOf(e) > kContactLastAnim) return false;
    // A hero showing animation 7 is spared, yet the mover still takes its 30 below.
    if (animOf(hero) != kHeroFlashAnim) {
        hero->applyDamage(kFatalDamage);
        levels().play.screenClearStock = 1;
    }
    e->applyDamage(kContactDamage);
    if (e->health >= 1) return false;
    MoverBurst(pointX(e), pointY(e));
    MoverTrackReset(e);
    AnimPlayerSetAnim(e->player, -1, -1);
    // Health is refilled and the state cleared here, so Type46Update's dead branch does not see
    // this kill: it adds nothing to defeatCount and drops no pickup.
    e->health = e->startHealth = recordAt(e, 8);
    e->state = 0;
    e->requestedState = -1;
    return true;
}

// The fight is over once four turret wrecks are counted: the objective, the craft's weapon away.
void fightOver() {
    // hazardImmune works as a latch: the ending runs while it is clear and sets it last, so a
    // second call changes nothing. Setting it also stops the random bursts in Type75to85Update.
    CameraState& cam = camera();
    if (!cam.hazardImmune) {
        // A level without the objective's sequence shows none; the rest of the ending still runs.
        const int32_t s = EventIdFind(kFightOverSequenceId);
        if (s != -1) ObjectiveFlagSet(s);
        PlayState& play = levels().play;
        if (cEntity* hero = entityTable().heroEntity) {
            hero->timer = 0;
            hero->setFlag(kFlagNotHit);
        }
        // The base animation must be saved before it is zeroed, or the saved copy would be 0 too.
        play.savedHeroBaseAnim = play.heroBaseAnim;
        play.heroBaseAnim = 0;
    }
    cam.hazardImmune = 1;
}

void turretWreck(cEntity* e) {
    const int32_t anims = e->sprite ? e->sprite->m_animCount : 0;
    // Animation 16 exists only in a sprite with at least 17 animations; with 16 or fewer the wreck
    // shows nothing (-1).
    const int32_t wreck = anims <= kTurretWreckAnim ? -1 : kTurretWreckAnim;
    // A dead turret comes here on every on-screen update. The burst is tied to the change of
    // animation, so this test has to come before the animation is set.
    if (animOf(e) != wreck) MoverBurst(recordAt(e, 3) + rx(e), recordAt(e, 4) + ry(e));
    AnimPlayerSetAnim(e->player, wreck, -1);
    CameraState& cam = camera();
    if (cam.cameraY != 0) return;
    cam.moversDestroyed += 1;
    if (cam.moversDestroyed == kWrecksEndTheFight) fightOver();
}

void turretFire(cEntity* e, int32_t a) {
    // Firing animations sit 8 above the aiming ones: angle 100 aims with 100 / 30 = 3 and fires
    // with 11. It is set before the anchors are read, so the shots leave from the firing frame.
    AnimPlayerSetAnim(e->player, a / kTurretAimStep + kTurretFireAnims, 1);
    IntArray* points = AnimPlayerFrameRect(e->player, recordAt(e, 3) + rx(e), recordAt(e, 4) + ry(e));
    if (!points) return;
    ASprite* shot = levelSprite(kTurretShotSprite);
    // A full turn is 256 units, so sin(64 - a) serves as the cosine. Angle 0 sends the shot along
    // +y and angle 64 along +x.
    const int32_t vx = kTurretShotSpeed * ZRLib::sin(a), vy = kTurretShotSpeed * ZRLib::sin(kQuarterTurn - a);
    // Anchors come as x, y pairs in whole pixels, scaled by 256 for the pool. An odd last value is
    // ignored: five values give two shots.
    for (int32_t i = 0; i + 1 < points->length(); i += 2)
        EffectPoolAlloc(shot, kTurretShotKind, kTurretShotAnim, (*points)[i] * 256, (*points)[i + 1] * 256,
                        vx, vy, 1, 0, 0);
}

} // namespace

void Type46Update(cEntity* e) {
    if (!e || recordAt(e, 2) == kIdle || e->hasFlag(kFlagFrozen)) return;
    EntityAnimTick(e);
    if (e->state == kStateDead) {
        // The point is taken before MoverTrackReset, so the burst and the pickup share the place
        // where the mover died.
        const int32_t x = pointX(e), y = pointY(e);
        MoverBurst(x, y);
        MoverTrackReset(e);
        entityTable().defeatCount += 1;
        showNothing(e->player);
        if (recordAt(e, 7) != -1) MoverDropPickup(e, x, y, recordAt(e, 7));
        return;
    }
    const bool killed = type46Contact(e);
    // Word 2 is read again because the calls since the entry check may have made the mover idle,
    // and an idle one must not be stepped.
    if (!killed && moverTick() && recordAt(e, 2) != kIdle) stepScript(e, 2, 3);
    // The contact test used the box from before this step; the rectangle is refreshed last so that
    // it follows the position the step leaves.
    EntityRectUpdate(e);
}

void Type75to85Update(cEntity* e) {
    if (!e || recordAt(e, 2) == kIdle) return;
    EntityTable& t = entityTable();
    CameraState& cam = camera();
    MoverStatics& s = moverStatics();
    const int32_t frame = zrlib().frameCount;
    if (e->eventMode == 0) e->setFlag(kFlagNotHit);
    EntityAnimTick(e);
    if (e->state == kStateHit) {
        e->state = 0;
    } else if (e->state == kStateDead && e->counted) {
        const int32_t x = pointX(e), y = pointY(e);
        MoverBurst(x, y);
        // Clearing counted makes the burst and the drop happen once, though the mover stays in the
        // dead state and goes on following its sequence.
        e->counted = 0;
        MoverDropPickup(e, x, y, recordAt(e, 7));
        if (cam.moversDestroyed == kEscalateFirst || cam.moversDestroyed == kEscalateSecond)
            s.moverKillFrame = frame;
    }
    EntityAttackHero(e);
    e->moverTime += zrlib().frameDelta;
    if (e->state != kStateDead) {
        int32_t k = 0;
        if (e->type <= 79 && e->eventMode == 1)
            k = ZRLib::random(0, 3);
        else if (e->type >= 80 && e->eventMode == 2)
            k = ZRLib::random(0, 6);
        // Pattern 2 is never spawned from here; a draw of 2 becomes 5. Movers whose type and
        // eventMode match neither case keep pattern 0.
        if (k == 2) k = 5;
        // moverTime restarts at 0 after passing 5000 ms, so effects come during the first 3000 ms
        // of each round and then pause. Within that window only frame numbers divisible by 20
        // spawn one.
        if (frame % kEffectEveryFrames == 0 && e->moverTime <= kEffectTimeLimit) EntityEffectSpawn(e, k, 0);
    }
    if (e->moverTime > kMoverTimeLimit) e->moverTime = 0;
    if (moverTick()) stepScript(e, 2, 3);
    // Type 75 keeps animation 0. The others own a pair, alive then dead: type 76 uses 1 and 2,
    // type 85 uses 19 and 20.
    if (e->type == kMoverFirst75)
        switchAnimation(e->player, 0);
    else
        switchAnimation(e->player, 2 * e->type - (e->state == kStateDead ? 150 : 151));
    // The entry check turned away movers that were already idle, so this catches a sequence that
    // ended during this update. Word 2 must go back to 0 here, or the next update would return at
    // once and the mover would never run again.
    if (recordAt(e, 0) != -1 && recordAt(e, 2) == kIdle) {
        // The switch waits for the frame after the recorded kill: a kill at frame 500 allows it
        // from 501, and only when the running sequence ends.
        if (cam.moversDestroyed == kEscalateFirst && e->eventMode == 1 && frame >= s.moverKillFrame + 1) {
            e->eventMode += 1;
            recordSet(e, 0, EventIdFind(kSecondSequenceId));
        }
        if (cam.moversDestroyed == kEscalateSecond && frame >= s.moverKillFrame + 1) {
            e->eventMode += 1;
            recordSet(e, 0, EventIdFind(kThirdSequenceId));
            t.defeatCount += 1;
        }
        recordSet(e, 2, 0);
        // The cursor is derived from word 0, so it has to be set after any change of sequence
        // above.
        recordSet(e, 3, EventLastByte(recordAt(e, 0)));
    }
    if (e->eventMode > 2 && frame % kBurstEveryFrames == 0 && ZRLib::random(0, 3) == 1 && !cam.hazardImmune)
        MoverBurst(recordAt(e, 5) + rx(e), recordAt(e, 6) + ry(e));
    EntityRectUpdate(e);
}

void Type48Update(cEntity* e) {
    if (!e || e->hasFlag(kFlagFrozen)) return;
    EntityDefaultRect(e);
    const IntArray& r = *entityConstants().sharedRect;
    const int32_t dx = recordAt(e, 3), dy = recordAt(e, 4);
    // Off screen the turret is suspended as a whole: its sequence, animation and firing timer all
    // stand still.
    if (!RectOnScreen(r[0] + dx, r[1] + dy, r[2] + dx, r[3] + dy)) return;
    // MoverStep leaves time -1 at the end of a turret's sequence, and this starts it again from
    // the top, so the sequence loops.
    if (recordAt(e, 0) != -1 && recordAt(e, 1) == kIdle) {
        recordSet(e, 1, 0);
        recordSet(e, 2, EventLastByte(recordAt(e, 0)));
    }
    EntityAnimTick(e);
    if (e->state == kStateDead) {
        turretWreck(e);
        return;
    }
    const cEntity* hero = entityTable().heroEntity;
    const int32_t hx = hero ? rx(hero) : 0, hy = hero ? ry(hero) : 0;
    // The turret's map position minus the origin is compared with the hero's. Adding 128 before
    // the shift rounds to the nearest unit: 25727 gives 100 and 25728 gives 101.
    const int32_t a = (VectorAngle(hx - (rx(e) - originX() + dx), hy - dy - ry(e) + originY()) + 128) >> 8;
    const ZRLibPlayer* p = e->player;
    // Animations from 8 up are firing ones and are left to finish before the turret aims again.
    if (p && (p->m_animation < kTurretFireAnims || p->m_finished))
        AnimPlayerSetAnim(e->player, a / kTurretAimStep, -1);
    e->timer += zrlib().frameDelta;
    // Only turrets without a sequence fire here. Subtracting the interval instead of zeroing the
    // timer keeps the remainder: 1310 ms fires and leaves 10.
    if (e->timer >= kTurretFireMs && recordAt(e, 0) == -1) {
        e->timer -= kTurretFireMs;
        turretFire(e, a);
    }
    if (recordAt(e, 0) != -1 && moverTick()) stepScript(e, 1, 2);
}

void Type57Update(cEntity* e) {
    if (!e) return;
    EntityDefaultRect(e);
    const IntArray& r = *entityConstants().sharedRect;
    if (!RectOnScreen(r[0], r[1], r[2], r[3])) return;
    EntityAnimTick(e);
    const ZRLibPlayer* p = e->player;
    // Hiding the crate moves the player off the animation in word 1, so for a real animation this
    // test fails afterwards and the defeat is counted once.
    if (e->state == kStateDead && p && p->m_animation == recordAt(e, 1) && p->m_finished) {
        AnimPlayerSetAnim(e->player, -1, 1);
        entityTable().defeatCount += 1;
    }
}

void EntityEffectSpawn(cEntity* e, int32_t pattern, int32_t) {
    if (!e || !e->player) return;
    int32_t x = recordAt(e, 5) + rx(e) + originX(), y = recordAt(e, 6) + ry(e) + originY();
    if (e->type >= kMoverFirst75 && e->type <= kMoverLast85) {
        x = originX() + rx(e);
        y = ry(e) + 2 * recordAt(e, 6) + originY();
    } else if (e->type == kTurretType) {
        // Words 3 and 4 already hold a map origin, so the screen origin is not added for turrets.
        x = recordAt(e, 3) + rx(e);
        y = recordAt(e, 4) + ry(e);
    } else if (e->type == kCraftType) {
        x = originX() + rx(e);
        y = originY() + ry(e);
    }
    IntArray* points = AnimPlayerFrameRect(e->player, x, y);
    if (!points) return;
    for (int32_t i = 0; i + 1 < points->length(); i += 2)
        EffectSpawnAt(pattern, (*points)[i] * 256, (*points)[i + 1] * 256, kEffectDamage);
}

} // namespace kelvra
