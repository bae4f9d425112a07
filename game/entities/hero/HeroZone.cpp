// The hero in a bounds zone: at rest (15) or moving freely in eight directions (16) until it leaves the
// zone or jumps out at a side; the handler of the wall state 13, whose leave state 16 shares; and the
// overlay that paints an entity standing in water.
#include "game/entities/hero/HeroZone.h"

#include <initializer_list>

#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/world/camera/Camera.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/features/LevelZones.h"
#include "game/world/map/PlayMap.h"
#include "game/world/pool/Emitters.h"
#include "game/world/pool/PoolState.h"
#include "gamelib/core/Geometry.h"
#include "gamelib/core/JavaInt.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sound/GameSound.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"

namespace kelvra {

namespace {

enum Message : int32_t { kEnter = 0, kUpdate = 1, kPaint = 2, kLeave = 3 };

constexpr int32_t kFlagOnGround = 1, kFlagLedge = 7, kFlagDiving = 11, kFlagInZone = 12;
constexpr int32_t kStateStand = 0, kStateJump = 7, kStateRest = 15, kStateMove = 16;
constexpr int32_t kAnimRest = 33, kAnimDive = 34, kAnimMove = 35;

// Game keys: up-right, up-left, down-right, down-left; right, left, up, down (each with its twin).
constexpr int32_t kUpRight = 9, kUpLeft = 7, kDownRight = 15, kDownLeft = 13;
constexpr int32_t kRight = 4, kRightB = 12, kLeft = 3, kLeftB = 10, kUp = 1, kUpB = 8, kDown = 2, kDownB = 14;
constexpr int32_t kDirectionKeys[] = {kUpRight, kUpLeft, kDownRight, kDownLeft, kRight, kRightB,
                                      kLeft,    kLeftB,  kUp,        kUpB,      kDown,  kDownB};

// Pixels from the zone's bounds: the moving hero jumps out within kMoveLeapMargin of a side, stops
// kSideStop from it, and does not rise closer than kTopStop to the top.
constexpr int32_t kMoveLeapMargin = 17, kSideStop = 7, kTopStop = 32;
constexpr int32_t kMoveBurstOdds = 18;

// The moving hero's directions by key (a key and its twin), in three groups: diagonals, sideways, up or
// down.
struct Move {
    int32_t key = -1, twin = -1, vx = 0, vy = 0; // key -1: the group's end
};
constexpr Move kMoveGroups[3][4] = {
    {{kUpRight, kUpRight, 1, -1},
     {kUpLeft, kUpLeft, -1, -1},
     {kDownRight, kDownRight, 1, 1},
     {kDownLeft, kDownLeft, -1, 1}},
    {{kRight, kRightB, 1, 0}, {kLeft, kLeftB, -1, 0}, {}, {}},
    {{kUp, kUpB, 0, -1}, {kDown, kDownB, 0, 1}, {}, {}},
};

int32_t pixel(int32_t v) {
    return jint::add(v, 128) >> 8;
}

// A zone bound (pixels) as a position (24.8).
int32_t at(int32_t px) {
    return jint::mul(px, 256);
}

bool held(int32_t a, int32_t b) {
    return ZRLib::isKeyHeld(a) || ZRLib::isKeyHeld(b);
}

struct Setting {
    int32_t field, value;
};

// An emitter started at the hero with the given fields, switched on; -1 without an emitter table.
int32_t burstAtHero(const cEntity* hero, std::initializer_list<Setting> settings) {
    const int32_t e = EmitterStart(pixel(hero->x), pixel(hero->y));
    if (e < 0) return e;
    for (const Setting& s : settings)
        EmitterFieldSet(e, s.field, s.value);
    EmitterRestart(e);
    return e;
}

// The bubbles the hero gives off as it settles or moves: one batch, then the emitter frees itself.
void bubbleBurst(const cEntity* hero, int32_t minPerUpdate) {
    using namespace emitter;
    burstAtHero(hero, {{kState, kOneBatch},
                       {kParticleAnim, 7},
                       {kCapacity, 2},
                       {kMinPerUpdate, minPerUpdate},
                       {kMaxPerUpdate, 2},
                       {kAngle, 64},
                       {kAngleSpread, 16},
                       {kSpeed, 20},
                       {kSpeedSpread, 5}});
}

// The dive's trail, kept in heroEmitter so that it follows the hero until the move ends.
void diveBurst(const cEntity* hero) {
    using namespace emitter;
    effectState().heroEmitter = burstAtHero(hero, {{kParticleAnim, ZRLib::random(7, 9)},
                                                   {kCapacity, 1},
                                                   {kMinPerUpdate, 0},
                                                   {kMaxPerUpdate, 1},
                                                   {kAngle, 64},
                                                   {kAngleSpread, 16},
                                                   {kSpeed, 20},
                                                   {kSpeedSpread, 5}});
}

void releaseHeroEmitter() {
    int32_t& e = effectState().heroEmitter;
    if (e == -1) return;
    EmitterRelease(e);
    e = -1;
}

// Jumping out at the side the key points to: state 7 with that key stored for the take-off.
void leap(cEntity* hero, int32_t vx, int32_t key) {
    hero->vx = vx;
    heroStatics().heroKeyPressed = key;
    hero->requestState(kStateJump);
}

// The leave of states 13 and 16: the slide sparks stop and so do the sounds of the move.
void sparksAndSoundsStop() {
    releaseHeroEmitter();
    GameSoundStopAllIfEnabled();
}

// While flag 11 is set the after-images trail the hero.
void afterImagesPaint(cEntity* hero) {
    if (hero->hasFlag(kFlagDiving)) HeroAfterImagesDraw(hero);
}

void restEnter(cEntity* hero) {
    heroStatics().jumpCharge = 0;
    hero->heldObject = -1;
    HeroZoneCamera(hero);
    hero->vx = hero->vy = 0;
    const ZRLibPlayer* p = hero->player;
    if (p && !p->m_finished && p->m_animation == kAnimRest) return;
    HeroPlayLooping(hero, kAnimRest);
    hero->clearFlag(kFlagDiving);
    if (hero->prevState != kStateMove) bubbleBurst(hero, 2);
}

void restUpdate(cEntity* hero) {
    bool any = false;
    for (int32_t k : kDirectionKeys)
        any = any || ZRLib::isKeyHeld(k);
    if (!any) return;
    HeroStatics& s = heroStatics();
    if (s.doubleTapped && (s.doubleTapKey == kDown || s.doubleTapKey == kDownB)) {
        hero->setFlag(kFlagDiving);
        diveBurst(hero);
    }
    const FeatureTables& f = features();
    const int32_t margin = gameValues().heroZoneRestLeapMargin;
    if (hero->x <= at(f.zoneBoundsLeft + margin) && ZRLib::isKeyPressed(kUpLeft)) {
        leap(hero, -1, kUpLeft);
    } else if (hero->x >= at(f.zoneBoundsRight - margin) && ZRLib::isKeyPressed(kUpRight)) {
        leap(hero, 1, kUpRight);
    } else {
        s.heroKeyPressed = ZRLib::getFirstKeyPressed();
        hero->requestState(kStateMove);
    }
}

} // namespace

void HeroZoneCamera(cEntity* hero) {
    CameraSetMode(2, 0, 3, 3);
    if (!hero) return;
    const FeatureTables& f = features();
    const int32_t margin = gameValues().heroZoneCameraMargin;
    if (hero->x <= at(f.zoneBoundsLeft + margin))
        CameraSetMode(2, 0, 8, 3);
    else if (hero->x >= at(f.zoneBoundsRight - margin))
        CameraSetMode(2, 0, 7, 3);
}

void HeroState13(cEntity* hero, int32_t message) {
    switch (message) {
    case kEnter:
        hero->clearFlag(kFlagLedge);
        CameraSetMode(7, 0, 1, 2);
        break;
    case kUpdate:
        HeroState13Body(hero);
        break;
    case kPaint:
        afterImagesPaint(hero);
        break;
    case kLeave:
        sparksAndSoundsStop();
        break;
    default:
        break;
    }
}

void HeroState15(cEntity* hero, int32_t message) {
    switch (message) {
    case kEnter:
        restEnter(hero);
        break;
    case kUpdate:
        restUpdate(hero);
        break;
    case kLeave:
        // The dive's trail carries on into the move.
        if (hero->requestedState != kStateMove) releaseHeroEmitter();
        break;
    default:
        break;
    }
}

void HeroState16(cEntity* hero, int32_t message) {
    switch (message) {
    case kEnter:
        HeroPlayLooping(hero, kAnimMove);
        HeroZoneCamera(hero);
        break;
    case kUpdate:
        HeroState16Body(hero);
        break;
    case kPaint:
        afterImagesPaint(hero);
        break;
    case kLeave:
        sparksAndSoundsStop();
        break;
    default:
        break;
    }
}

void HeroState16Body(cEntity* hero) {
    HeroZoneCamera(hero);
    // Each group's first held key sets what it moves; a later group overrides an earlier one. Only the
    // facing turns: the player's flip follows it elsewhere.
    int32_t vx = 0, vy = 0;
    for (const auto& group : kMoveGroups)
        for (const Move& m : group) {
            if (m.key < 0) break;
            if (!held(m.key, m.twin)) continue;
            if (m.vx != 0) {
                vx = m.vx;
                hero->facing = m.vx < 0 ? 1 : 0;
            }
            if (m.vy != 0) vy = m.vy;
            break;
        }

    if (!held(kDown, kDownB)) hero->clearFlag(kFlagDiving);
    const bool diving = hero->hasFlag(kFlagDiving);
    if (diving) vy = 4;
    hero->vx = vx;
    hero->vy = vy;
    if (vx == 0 && vy == 0) {
        hero->requestState(kStateRest);
        return;
    }

    const int32_t trail = effectState().heroEmitter;
    if (trail != -1) {
        EmitterFieldSet(trail, emitter::kX, pixel(hero->x));
        EmitterFieldSet(trail, emitter::kY, pixel(hero->y));
    }
    if (ZRLib::random(0, kMoveBurstOdds) == 0) bubbleBurst(hero, 1);

    const FeatureTables& f = features();
    if (hero->x <= at(f.zoneBoundsLeft + kMoveLeapMargin) && ZRLib::isKeyPressed(kUpLeft)) {
        leap(hero, -1, kUpLeft);
        return;
    }
    if (hero->x >= at(f.zoneBoundsRight - kMoveLeapMargin) && ZRLib::isKeyPressed(kUpRight)) {
        leap(hero, 1, kUpRight);
        return;
    }

    if (hero->x <= at(f.zoneBoundsLeft + kSideStop) && vx == -1) vx = 0;
    if (hero->x >= at(f.zoneBoundsRight - kSideStop) && vx == 1) vx = 0;
    if (hero->y <= at(f.zoneBoundsTop + kTopStop) && vy == -1) vy = 0;

    const EntityConstants& c = entityConstants();
    if (vx != 0 && vy != 0) {
        hero->vx = vx * c.zoneDiagonalSpeedX;
        hero->vy = vy * c.zoneDiagonalSpeedY;
    } else {
        hero->vx = vx * c.zoneSpeedX;
        hero->vy = vy * c.zoneSpeedY;
    }
    if (diving) HeroPlayOnce(hero, kAnimDive);
    if (!(hero->hasFlag(kFlagInZone) && !hero->hasFlag(kFlagOnGround))) hero->requestState(kStateStand);
}

int32_t HeroZoneOverlayZone(cEntity* entity, ZoneOverlayRect& out) {
    if (!entity) return -1;
    int32_t left = entity->boxLeft, top = entity->boxTop;
    int32_t width = entity->boxRight - left, height = entity->boxBottom - top;
    const ZRLibPlayer* p = entity->player;
    IntArray* r = entityConstants().sharedRect;
    if (p && entity->sprite && r && p->m_animation >= 0 && p->m_aframe != -1) {
        SpriteAnimFrameBounds(entity->sprite, r, p->m_animation, p->m_aframe, pixel(entity->x),
                              pixel(entity->y), p->m_flipFlags);
        left = (*r)[0];
        top = (*r)[1];
        width = (*r)[2] - left;
        height = (*r)[3] - top;
    }
    const int32_t n = ZonesQueryAt(left, top);
    if (n == 0) return -1;
    const ShortArray& table = *features().zoneTable;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t z = ZoneFoundAt(i);
        if (z < 0) continue;
        const int32_t code = table[z + zone::kCode];
        if ((code & 0xFF) != zone::kFeature || (code & 0xFF00) != 0x200) continue;
        const int32_t zx = table[z + zone::kX], zy = table[z + zone::kY];
        const int32_t zh = table[z + zone::kHeight];
        if (!RectsOverlap(zx, zy, table[z + zone::kWidth], zh, left, top, width, height)) continue;
        out.x = left - PlayMapViewX();
        out.y = zy - TileLayerOrigin(kPlayMapLayer);
        out.width = width;
        out.height = zh;
        return z;
    }
    return -1;
}

void HeroZoneOverlayDraw(cEntity* entity) {
    ZoneOverlayRect r;
    if (HeroZoneOverlayZone(entity, r) < 0) return;
    OverlayImagesDraw(entity, r.x, r.y, r.width, r.height);
    entity->drawnOnce = 0;
}

} // namespace kelvra
