// Type 37, the level boss: it guards a stretch between two x bounds, waits for the hero, then fights
// with a close blow, a charge that slows the game, a leap that can carry the hero off, a jump out of sight
// with a slam, and a drop beside the hero from far away. Its defeat ends the level.
#include <algorithm>
#include <iterator>

#include "game/entities/core/EntityBoxes.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityDamage.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/core/EntityTileContact.h"
#include "game/entities/creatures/BossCommon.h"
#include "game/entities/creatures/BossTypes.h"
#include "game/entities/creatures/BossValues.h"
#include "game/entities/creatures/CreatureStates.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelBytes.h"
#include "game/levels/play/PlayState.h"
#include "game/levels/progress/HiddenSequences.h"
#include "game/levels/script/WorldAnims.h"
#include "game/world/camera/CameraState.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/Geometry.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/vm/Allocation.h"

namespace kelvra {

using namespace boss;

namespace {

// Runs the boss as a state machine: Type37StateOther hands each enter, update, paint or leave
// message to the handler for the state, and the handlers choose clips, set velocity and request
// the next state. Working values live in the entity's params words, which Type37RecordInit
// allocates; the handlers share one timer word, so each fills it before counting on it. State 0 is
// the hub that picks among 5, 7, 8 and 9, while state 9 rises out of view and hands over to 8,
// which drops and goes back to 0. Stored positions and bounds are in 1/256 pixel, distances to the
// hero in whole pixels.
constexpr int32_t kRecordLength = 11;
constexpr int32_t kSpriteSlot = 20;
constexpr int32_t kHealth = 180;
// Record words.
constexpr int32_t kWords = 9;
// Indexes into params. The two bounds, the rise top, the start x and the ground are in 1/256
// pixel; the world animation word is -1 while no mark is recorded.
constexpr int32_t kLeft = 0, kRight = 1, kRiseTop = 2, kStartX = 3, kGround = 4, kTimer = 5, kNoticed = 6,
                  kHoldDivisor = 7, kWorldAnim = 8;
// Private flags: the pause after a hit, the hero's hold complete, the hero holding on.
constexpr int32_t kFlagHeld = 8, kFlagAfterHit = 9, kFlagHoldDone = 10;
// Times are used up by frameDelta: at 50 per update, 600 lasts 12 updates and 300 lasts 6. The
// leap chance is compared with a random number drawn from 0 to 100.
constexpr int32_t kDecideTime = 600, kDecideAfterHit = 300, kLeapChance = 70;
constexpr int32_t kHeroStunTime = 900;
constexpr int32_t kChargeTime = 1200, kRestTime = 1200, kDropDelay = 1000;
// Pixels added to one canvas height when state 9 works out how far to rise: a canvas 320 high
// gives a climb of 360.
constexpr int32_t kRiseMargin = 40;
constexpr int32_t kShadowColour = (16 << 16) | (16 << 8) | 16;
constexpr int32_t kNoWorldAnim = -1;
// World animations shown at the hero: the charge's two marks, the leap's aim, the hold.
constexpr int32_t kMarkUnder = 15, kMarkHold = 16, kMarkAhead = 36, kMarkAim = 41;
// Animations.
enum : int32_t {
    kIdle = 0,
    kBlow = 3,
    kBlowEnd = 4,
    kRise = 7,
    kRising = 8,
    kHang = 9,
    kLand = 10,
    kChargeStart = 11,
    kRun = 12,
    kChargeEnd = 13,
    kRam = 16,
    kLeapStart = 17,
    kLeapAim = 19,
    kLeapFly = 20,
    kLeapRest = 21,
    kLeapLand = 22,
    kLeapCarry = 23,
    kCarryLand = 24,
    kHitFirst = 28,
    kDefeat = 32,
};
constexpr int32_t kHoldStart = 13, kHoldLoop = 14, kHoldShake = 15;

int32_t get(const cEntity* e, int32_t i) {
    return recordAt(e, i);
}
void set(cEntity* e, int32_t i, int32_t v) {
    recordSet(e, i, v);
}
int32_t distance(const cEntity* e) {
    return e->pixelDistanceXToHero();
}
const BossValues& v() {
    return bossValues();
}
int32_t canvasHeight() {
    return zrlib().screenHeight.load();
}
// Takes one frame off the timer word and tells whether it has run out. It keeps subtracting below
// zero, so a caller that should act once must refill the timer or change clip or state.
bool countDown(cEntity* e) {
    set(e, kTimer, get(e, kTimer) - zrlib().frameDelta);
    return get(e, kTimer) < 1;
}
// Gate for switching to the close blow, so it is not begun against a hero already thrown or
// stunned. State 6 tests for thrown alone.
bool heroFree() {
    return !heroIn(kHeroStateThrown) && !heroIn(kHeroStateStunned);
}
// The creature's box and the hero's meet.
bool meetsHero(const cEntity* e) {
    return hero() && e->overlapsHero();
}
// Tests the hero's x as a single point, unlike meetsHero, and ignores height. Both edges count:
// with a box from 100 to 140, x 100 and x 140 are inside.
bool heroOverBox(const cEntity* e) {
    const cEntity* h = hero();
    const int32_t x = h ? toPixels(h->x) : 0;
    return h && x >= e->boxLeft && x <= e->boxRight;
}
// Passes on the recorded animation, if there is one, and empties the word; calling it again is
// harmless because the word is then -1.
void stopWorldAnim(cEntity* e) {
    if (get(e, kWorldAnim) != kNoWorldAnim) WorldAnimFind(get(e, kWorldAnim));
    set(e, kWorldAnim, kNoWorldAnim);
}
// Shows world animation `anim` at the hero (screen point, following) or moves it there.
void markHero(cEntity* e, int32_t anim) {
    int32_t x = 0, y = 0;
    heroScreenPoint(&x, &y);
    // The word decides between starting and moving, so paint can call this on each pass: the first
    // call starts the mark and later ones move it to the hero's current point.
    if (get(e, kWorldAnim) == kNoWorldAnim) {
        WorldAnimShow(anim, -1, x, y, true);
        set(e, kWorldAnim, anim);
    } else {
        WorldAnimMove(anim, x, y);
    }
}
// Acts only if the word holds this very mark, so in state 6 a failed test for one mark does not
// end the other.
void unmark(cEntity* e, int32_t anim) {
    if (get(e, kWorldAnim) != anim) return;
    WorldAnimFind(anim);
    set(e, kWorldAnim, kNoWorldAnim);
}
// The close blow knocks the hero off (state 36) with 1 damage: to the side it is touched on, else away
// from the creature.
void knockHero(const cEntity* e) {
    cEntity* h = hero();
    if (!h) return;
    if (h->hasFlag(kFlagTouchLeft))
        h->setFlag(kHeroFlagKnockLeft);
    else if (h->hasFlag(kFlagTouchRight))
        h->setFlag(kHeroFlagKnockRight);
    else
        h->setFlag(e->isRightOf(h) ? kHeroFlagKnockRight : kHeroFlagKnockLeft);
    // The side flag is already set when the thrown state is requested; the ram in state 6 keeps
    // the same order.
    h->requestState(kHeroStateThrown);
    h->applyDamage(1);
}
// The hero carried off by the creature (state 38) with 1 damage.
void carryHero(const cEntity* e) {
    cEntity* h = hero();
    if (!h) return;
    // The hero is given the creature's velocity as it stands now, so a caller that wants a slower
    // carry must change it before calling.
    heroTakesVelocityOf(e);
    h->requestState(kHeroStateCarried);
    h->applyDamage(1);
}
// Speed is written before directionByFacing, the same order that starts the runs in states 6 and
// 8, here with zero to end them.
void halt(cEntity* e) {
    e->speed = 0;
    directionByFacing(e);
}
void land(cEntity* e) {
    e->stop();
    e->clearFlag(kFlagFalls);
}

} // namespace

// Shadow size for a creature `height` pixels above the ground: full width and a third of the frame
// height on the ground, shrinking evenly to a third of both at one canvas height. For w 90, h 90,
// height 160 and canvas 320, r is 50 and the result is 60 by 20.
ShadowSize Type37ShadowSize(int32_t w, int32_t h, int32_t height, int32_t canvasH) {
    // Avoids dividing by zero while the canvas has no height; the shadow then has its full size.
    if (canvasH <= 0) return {w, h / 3};
    // A percentage that goes negative above one canvas height, which state 9 does reach: height
    // 360 on a canvas of 320 gives -12, and a width of 90 shrinks to 23, below a third.
    const int32_t r = ((canvasH - height) * 100) / canvasH;
    return {(w - w / 3) * r / 100 + w / 3, (h / 3 - h / 9) * r / 100 + h / 9};
}

// Builds the boss from its level record. Four 16-bit values are read at offsets 3, 5, 7 and 9,
// ending at byte 10, so the returned length is 11.
int32_t Type37RecordInit(cEntity* e, ByteArray* data, int32_t offset) {
    e->resetState();
    e->requestState(kStateDefault);
    // Pixels become 1/256 pixel: 100 is stored as 25600. The previous position is set too, so the
    // boss starts with no apparent movement.
    e->x = e->prevX = le16At(data, offset + 3) << 8;
    e->y = e->prevY = le16At(data, offset + 5) << 8;
    e->vx = e->vy = 0;
    e->sprite = levelSprite(kSpriteSlot);
    // Must come before the set calls below, which write into this array.
    e->params = newIntArray(kWords);
    set(e, kLeft, le16At(data, offset + 7) << 8);
    set(e, kRight, le16At(data, offset + 9) << 8);
    set(e, kStartX, e->x);
    set(e, kGround, e->y);
    // No world animation shown yet: a leave before the first one must stop none.
    set(e, kWorldAnim, kNoWorldAnim);
    e->facing = 0;
    // Wipes the flags, so it has to stay ahead of the setFlag calls that follow.
    e->flags = 0;
    e->player = newObject<ZRLibPlayer>();
    if (e->player) e->player->init(e->sprite, 0, 0);
    e->health = e->startHealth = kHealth;
    EntityLayerSet(e, kPlayLayer);
    e->setFlag(kFlagOnGround);
    e->setFlag(kFlagSolid);
    e->setFlag(kFlagTargetable);
    return kRecordLength;
}

void Type37StateOther(cEntity* e, int32_t state, int32_t message) {
    using Handler = void (*)(cEntity*, int32_t);
    // Indexed by state number. Entries 1 and 3 are empty and are skipped like numbers out of
    // range; the stun, state 3, is routed to Type37State3 before this table is consulted.
    static constexpr Handler kStates[] = {Type37State0, nullptr,      Type37State2, nullptr,
                                          Type37State4, Type37State5, Type37State6, Type37State7,
                                          Type37State8, Type37State9, Type37State10};
    if (state >= 0 && state < int32_t(std::size(kStates)) && kStates[state]) kStates[state](e, message);
}

// Waits until the hero is noticed, then turns to him on each update and chooses an attack by
// distance first and by timer second.
void Type37State0(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        if (e->hasFlag(kFlagOnGround)) land(e);
        playLooping(e, kIdle);
        // After a hit the timer starts at 0, so the first update ends the pause, refills it with
        // 300 and returns; choosing starts on the update after that.
        if (e->prevState == kStateHit) {
            set(e, kTimer, 0);
            e->setFlag(kFlagAfterHit);
        } else {
            set(e, kTimer, kDecideTime);
        }
    } else if (message == kMsgLeave) {
        e->clearFlag(kFlagAfterHit);
    }
    if (message != kMsgUpdate) return;
    if (e->hasFlag(kFlagOnGround)) land(e);
    // A completed hold outranks the rest: the flag is used up and the boss rises, with kFlagNotHit
    // set so that state 9 does not break off into a close blow.
    if (e->hasFlag(kFlagHoldDone)) {
        e->clearFlag(kFlagHoldDone);
        e->setFlag(kFlagNotHit);
        e->requestState(9);
        return;
    }
    if (e->hasFlag(kFlagAfterHit)) {
        if (countDown(e)) {
            e->clearFlag(kFlagAfterHit);
            set(e, kTimer, kDecideAfterHit);
        }
        return;
    }
    cEntity* h = hero();
    if (!h) return;
    faceHero(e);
    const int32_t d = distance(e);
    // Noticing needs the hero within noticeDistance and less than one tile above or below. The
    // word is not cleared by the handlers, so the fight stays on once begun.
    if (get(e, kNoticed) == 0) {
        const int32_t dy = toPixels(e->y) - toPixels(h->y);
        if (d <= v().noticeDistance && (dy < 0 ? -dy : dy) < EntityTileSize()) {
            set(e, kNoticed, 1);
            h->setFlag(kHeroFlagFought);
            camera().heldTarget = e;
        }
        return;
    }
    // The distance checks do not return, so the timer below still runs on the same update and may
    // make a request of its own.
    if (d <= v().closeDistance && heroFree()) e->requestState(5);
    if (d > v().slamDistance && EntityCanJumpAcrossHero(e)) e->requestState(8);
    if (!countDown(e)) return;
    // Roughly seven times in ten the boss leaps (7), otherwise it rises and drops (9).
    e->requestState(ZRLib::random(0, 100) < kLeapChance ? 7 : 9);
    // A stunned hero has his timer rewritten to 900 whenever the boss picks an attack by timer.
    if (h->state == kHeroStateStunned) h->timer = kHeroStunTime;
}

// Reaction to being hit: a push backwards on entry, then on update either an answering blow or a
// retreat upwards.
void Type37State2(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        // The combo count selects the clip: 1 plays 29, 2 plays 30. Clip 32 is the defeat, so
        // counts from 0 to 3 stay clear of it.
        playOnce(e, kHitFirst + entityTable().attackCombo);
        e->stop();
        e->slopeVx = entityConstants().type37HitPushSpeed;
        const int32_t sign = e->facing == 1 ? 1 : -1;
        // Facing 1 is left, so a boss facing left is pushed with positive speed, to the right, and
        // one facing right the other way.
        e->vx = sign * e->slopeVx;
        e->vy = sign * e->slopeVy;
        if (!e->hasFlag(kFlagOnGround)) e->setFlag(kFlagFalls);
    } else if (message == kMsgUpdate) {
        // The answering blow needs a combo above 1 and the hero in front and close. Otherwise
        // state 9 takes the boss out of reach.
        if (entityTable().attackCombo > 1 && e->isFacingHero() && distance(e) <= v().closeDistance) {
            e->setFlag(kFlagNotHit);
            e->requestState(5);
        } else {
            e->requestState(9);
        }
    }
}

void Type37State4(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        playOnce(e, kDefeat);
        e->stop();
        if (cEntity* h = hero()) h->clearFlag(kHeroFlagFought);
        // Releases the camera hold that state 0 took when it noticed the hero.
        camera().heldTarget = nullptr;
        EntityDefeat(e);
        return;
    }
    if (message != kMsgUpdate) return;
    EntityHitReaction(e, e);
    // Both conditions matter: the level end waits for the defeat clip and for any sequence still
    // playing.
    if (over(e) && !levels().play.sequenceActive) BossLevelEndRequest();
}

// The blow is judged once, when the first clip ends, so the hero can still get away during the
// wind-up.
void Type37State5(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        playOnce(e, kBlow);
        faceHero(e);
    } else if (message == kMsgLeave) {
        e->clearFlag(kFlagNotHit);
    }
    if (message != kMsgUpdate) return;
    cEntity* h = hero();
    if (CreatureAnimDone(e, kBlow)) {
        // Called before sharedRect is read, since the test below needs the rectangle of the frame
        // now shown. An empty rectangle counts as no contact.
        EntityCurrentFrameRect(e);
        const IntArray* r = entityConstants().sharedRect;
        const bool frameMeets = h && r && (*r)[2] > 0 && (*r)[3] > 0 &&
                                RectsOverlap((*r)[0], (*r)[1], (*r)[2], (*r)[3], h->boxLeft, h->boxTop,
                                             h->boxRight - h->boxLeft, h->boxBottom - h->boxTop) != 0;
        // Either body contact or the frame's reach is enough, but a hero already thrown is not hit
        // a second time.
        if (h && (touched(e) || frameMeets) && h->state != kHeroStateThrown) knockHero(e);
        playOnce(e, kBlowEnd);
    } else if (CreatureAnimDone(e, kBlowEnd)) {
        e->requestState(kStateDefault);
    }
}

// Wind-up, run, then either a ram with a rest or a plain end; these lead to state 9. Play-wide
// settings are changed during the run, and leaving restores them however the charge ends.
void Type37State6(cEntity* e, int32_t message) {
    PlayStatics& play = playStatics();
    switch (message) {
    case kMsgEnter:
        playOnce(e, kChargeStart);
        set(e, kWorldAnim, kNoWorldAnim);
        VibrateWithCooldown(250);
        return;
    case kMsgLeave:
        stopWorldAnim(e);
        // Undoes the 0 written while the hero stands over the box; another value is left alone.
        if (levels().play.heroBaseAnim == 0) levels().play.heroBaseAnim = 4;
        play.slowMotionDivisor = 0;
        return;
    case kMsgPaint: {
        if (e->stateJustEntered || !shows(e, kRun)) return;
        const cEntity* h = hero();
        const int32_t d = distance(e);
        if (h && d >= v().chargeMarkNear && d <= v().chargeMarkFar && h->hasFlag(kFlagOnGround))
            markHero(e, kMarkAhead);
        else
            unmark(e, kMarkAhead);
        if (heroOverBox(e))
            markHero(e, kMarkUnder);
        else
            unmark(e, kMarkUnder);
        return;
    }
    case kMsgUpdate:
        break;
    default:
        return;
    }
    cEntity* h = hero();
    const int32_t anim = shownAnim(e);
    const int32_t d = distance(e);
    // A hero who gets too far away cancels only the wind-up or the run. Returning early is fine
    // for the slow motion, as the leave message resets it.
    if ((anim == kChargeStart || anim == kRun) && d > v().slamDistance) {
        e->requestState(8);
        return;
    }
    if (anim == kChargeStart) {
        if (d <= v().closeDistance && !heroIn(kHeroStateThrown)) e->requestState(5);
        if (over(e)) {
            playLooping(e, kRun);
            e->slopeVx = 1;
            e->speed = entityConstants().type37ChargeSpeed;
            directionByFacing(e);
            set(e, kTimer, kChargeTime);
            if (h) h->setFlag(kHeroFlagCharged);
        }
    } else if (anim == kRun) {
        // Only a hero on the ground can be rammed; one in the air passes over the box, which is
        // when kMarkUnder is shown.
        if (h && h->hasFlag(kFlagOnGround) && touched(e)) {
            halt(e);
            playOnce(e, kRam);
            if (h->hasFlag(kFlagTouchLeft)) h->setFlag(kHeroFlagKnockLeft);
            if (h->hasFlag(kFlagTouchRight)) h->setFlag(kHeroFlagKnockRight);
            h->requestState(kHeroStateThrown);
            h->applyDamage(1);
            h->clearFlag(kHeroFlagCharged);
        }
        if (countDown(e)) {
            halt(e);
            playOnce(e, kChargeEnd);
            if (h) h->clearFlag(kHeroFlagCharged);
        }
    } else if (anim == kChargeEnd) {
        if (over(e)) e->requestState(9);
    } else if (anim == kRam) {
        // After a ram the boss stands in the idle clip for 1200 before rising, which gives the
        // hero time to recover.
        if (over(e)) {
            halt(e);
            playLooping(e, kIdle);
            set(e, kTimer, kRestTime);
        }
    } else if (anim == kIdle) {
        set(e, kTimer, get(e, kTimer) - zrlib().frameDelta);
        if (get(e, kTimer) <= 0) e->requestState(9);
    }
    if (heroOverBox(e)) levels().play.heroBaseAnim = 0;
    // Evaluated after the clip changes above, so the slowdown ends on the same update as the run.
    play.slowMotionDivisor = shows(e, kRun) ? 2 : 0;
}

// Wind-up and aim, then flight. Landing without contact leads back to state 0; catching the hero
// leads through a carry and a rest to state 9.
void Type37State7(cEntity* e, int32_t message) {
    switch (message) {
    case kMsgEnter:
        playOnce(e, kLeapStart);
        return;
    case kMsgLeave:
        stopWorldAnim(e);
        return;
    case kMsgPaint:
        if (e->stateJustEntered) return;
        if (shows(e, kLeapAim))
            markHero(e, kMarkAim);
        else if (shows(e, kLeapLand) || shows(e, kLeapCarry))
            stopWorldAnim(e);
        return;
    case kMsgUpdate:
        break;
    default:
        return;
    }
    const int32_t anim = shownAnim(e);
    const int32_t d = distance(e);
    const EntityConstants& c = entityConstants();
    // The leap can be dropped for state 8 only before take-off; once flying, distance no longer
    // matters.
    if ((anim == kLeapStart || anim == kLeapAim) && d > v().slamDistance) {
        e->requestState(8);
        return;
    }
    switch (anim) {
    case kLeapStart:
        if (d <= v().closeDistance && heroFree()) e->requestState(5);
        if (over(e)) {
            set(e, kWorldAnim, kNoWorldAnim);
            playOnce(e, kLeapAim);
        }
        break;
    case kLeapAim:
        if (over(e)) {
            e->setVelocityFromAngle(e->facing == 1 ? c.type37LeapAngleLeft : c.type37LeapAngleRight,
                                    c.type37LeapSpeed);
            playLooping(e, kLeapFly);
        }
        break;
    case kLeapFly:
        // The ground is tested before contact, so a boss that lands on the hero in that update
        // ends the leap without carrying him.
        if (e->hasFlag(kFlagOnGround)) {
            land(e);
            playOnce(e, kLeapLand);
        } else if (touched(e)) {
            // Stays cleared through the carry and the rest; state 9 sets it again at the top of
            // its rise.
            e->clearFlag(kFlagSolid);
            playLooping(e, kLeapCarry);
            // Slowed before carryHero, which passes this velocity on: a vx of 800 becomes 200 for
            // both.
            e->vx /= 4;
            carryHero(e);
        }
        break;
    case kLeapCarry:
        if (e->hasFlag(kFlagOnGround)) {
            land(e);
            VibrateWithCooldown(150);
            playOnce(e, kCarryLand);
        }
        break;
    case kCarryLand:
        if (over(e)) {
            playLooping(e, kLeapRest);
            set(e, kTimer, kRestTime);
        }
        break;
    case kLeapRest:
        if (countDown(e)) {
            // Keeps the coming rise from being broken off by a close blow while the hero is still
            // near.
            e->setFlag(kFlagNotHit);
            e->requestState(9);
        }
        break;
    case kLeapLand:
        if (over(e)) {
            playLooping(e, kIdle);
            set(e, kTimer, kRestTime);
        }
        break;
    case kIdle:
        if (countDown(e)) e->requestState(kStateDefault);
        break;
    default:
        break;
    }
}

// Hangs out of sight, drops, and either lands alone or pins the hero and runs off. The state it
// came from decides where it hangs and for how long.
void Type37State8(cEntity* e, int32_t message) {
    switch (message) {
    case kMsgEnter: {
        e->stop();
        cEntity* h = hero();
        if (h) h->timer = 0;
        // From state 9 the boss hangs over the hero for 1000, which gives him time to move;
        // otherwise it is placed by EntityJumpAcrossHero and a timer of 1 starts the drop almost
        // at once.
        if (e->prevState == 9) {
            if (h) e->x = h->x;
            set(e, kTimer, kDropDelay);
        } else {
            EntityJumpAcrossHero(e);
            set(e, kTimer, 1);
        }
        // Keeps the landing inside the guarded stretch. The inner max covers a record whose right
        // bound is below the left, since std::clamp needs ordered limits; x then becomes the left
        // bound.
        e->x = std::clamp(e->x, get(e, kLeft), std::max(get(e, kLeft), get(e, kRight)));
        playLooping(e, kHang);
        e->clearFlag(kFlagSolid);
        e->clearFlag(kFlagFalls);
        return;
    }
    case kMsgLeave:
        e->setFlag(kFlagSolid);
        return;
    case kMsgPaint: {
        Graphics* g = zrlib().currentGraphics;
        const IntArray* r = entityConstants().sharedRect;
        if (!g || !e->sprite || !SpriteHasFrame(e->sprite, 0) || !r) return;
        const int32_t w = e->sprite->getFrameWidth(0), fh = e->sprite->getFrameHeight(0);
        const int32_t ground = toPixels(get(e, kGround));
        // Measured from the placement height in kGround, not from the floor actually beneath the
        // boss. Frame 0 sets the base size, so the shadow does not flicker with the clip.
        const ShadowSize s = Type37ShadowSize(w, fh, ground - toPixels(e->y), canvasHeight());
        const int32_t cx = toPixels(e->x) - TileLayerViewX(kPlayLayer);
        const int32_t cy = ground - TileLayerOrigin(kPlayLayer);
        g->setColor(kShadowColour);
        g->fillArc(cx - s.width / 2, cy - s.height / 2, s.width, s.height, 0, 360);
        return;
    }
    case kMsgUpdate:
        break;
    default:
        return;
    }
    cEntity* h = hero();
    const EntityConstants& c = entityConstants();
    switch (shownAnim(e)) {
    case kHang:
        // While the timer is positive the boss only hangs. The update that uses it up sets the
        // drop velocity, and landing is tested from the next one.
        if (get(e, kTimer) > 0) {
            set(e, kTimer, get(e, kTimer) - zrlib().frameDelta);
            if (get(e, kTimer) <= 0) {
                set(e, kTimer, 0);
                e->setVelocityFromAngle(c.type37DropAngle, c.type37DropSpeed);
            }
            break;
        }
        // Coming from state 0 the boss drops facing the hero; coming from state 9 it drops with
        // its back to him.
        if (e->prevState == kStateDefault)
            faceHero(e);
        else if (e->prevState == 9 && h && e->isFacingHero())
            e->toggleFacing();
        if (e->hasFlag(kFlagOnGround)) {
            land(e);
            AnimPlayerSetAnim(e->player, kLand, 1);
            // On top of the hero the boss stays passable so the two can overlap; otherwise it
            // becomes solid at once.
            if (meetsHero(e))
                VibrateWithCooldown(150);
            else
                e->setFlag(kFlagSolid);
            VibrateWithCooldown(150);
        }
        if (meetsHero(e) && !heroIn(kHeroStateCarried)) carryHero(e);
        break;
    case kLand:
        if (!over(e)) break;
        // The hero must still be both touching and carried when the landing clip ends, or the boss
        // simply returns to state 0.
        if (meetsHero(e) && heroIn(kHeroStateCarried)) {
            playOnce(e, kCarryLand);
        } else {
            e->requestState(kStateDefault);
            e->setFlag(kFlagSolid);
        }
        break;
    case kCarryLand:
        if (!over(e)) break;
        // The turn comes before directionByFacing, so the run heads the new way.
        EntityPatrolTurn(e);
        e->speed = c.type37RunSpeed;
        e->slopeVx = 1;
        directionByFacing(e);
        playLooping(e, kRun);
        set(e, kTimer, v().slamRunTime);
        break;
    case kRun:
        if (countDown(e)) {
            halt(e);
            e->requestState(kStateDefault);
            e->setFlag(kFlagSolid);
            if (h) h->clearFlag(kHeroFlagAirborne);
        }
        break;
    default:
        break;
    }
}

// Crouches, then climbs past the top of the canvas and hands over to state 8, whose long delay
// depends on coming from here.
void Type37State9(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        e->stop();
        set(e, kRiseTop, e->y - (canvasHeight() << 8) - (kRiseMargin << 8));
        playOnce(e, kRise);
        return;
    }
    if (message != kMsgUpdate) return;
    if (shows(e, kRise)) {
        if (!over(e)) {
            // Until the crouch ends a close hero can still draw a blow, unless kFlagNotHit was set
            // by the state that led here.
            if (!e->hasFlag(kFlagNotHit) && distance(e) <= v().closeDistance && heroFree())
                e->requestState(5);
        } else {
            const EntityConstants& c = entityConstants();
            playLooping(e, kRising);
            e->setVelocityFromAngle(c.type37RiseAngle, c.type37RiseSpeed);
            e->clearFlag(kFlagFalls);
            e->setFlag(kFlagNotHit);
            if (cEntity* h = hero()) h->clearFlag(kHeroFlagAirborne);
        }
    }
    // Snaps to the exact top, as one step may overshoot it, and restores the flags that the rise
    // and a carry changed.
    if (e->y <= get(e, kRiseTop)) {
        e->vx = e->vy = 0;
        e->y = get(e, kRiseTop);
        e->setFlag(kFlagFalls);
        e->setFlag(kFlagSolid);
        e->clearFlag(kFlagNotHit);
        e->requestState(8);
    }
}

// The hero clings to the boss: a start clip, a loop until he is marked as held, then a shake that
// ends in a rise.
void Type37State10(cEntity* e, int32_t message) {
    switch (message) {
    case kMsgEnter:
        e->stop();
        if (cEntity* h = hero()) h->clearFlag(kHeroFlagCharged);
        playOnce(e, kHoldStart);
        set(e, kHoldDivisor, 1);
        set(e, kWorldAnim, kNoWorldAnim);
        e->clearFlag(kFlagSolid);
        return;
    case kMsgLeave:
        WorldAnimFind(kMarkHold);
        set(e, kWorldAnim, kNoWorldAnim);
        set(e, kHoldDivisor, 1);
        e->setFlag(kFlagSolid);
        return;
    case kMsgPaint:
        // The mark waits for the hero's own state to confirm the hold, and skips the paint that
        // comes right after entering.
        if (!e->stateJustEntered && heroIn(kHeroStateHoldsBoss)) markHero(e, kMarkHold);
        return;
    case kMsgUpdate:
        break;
    default:
        return;
    }
    if (CreatureAnimDone(e, kHoldStart)) playLooping(e, kHoldLoop);
    // The flag is honoured only in the loop and cleared there, so one hold gives one shake; if set
    // during the start clip it waits.
    if (shows(e, kHoldLoop) && e->hasFlag(kFlagHeld)) {
        e->clearFlag(kFlagHeld);
        playOnce(e, kHoldShake);
    }
    if (CreatureAnimDone(e, kHoldShake)) {
        e->setFlag(kFlagNotHit);
        e->requestState(9);
    }
}

} // namespace kelvra
