// Stand-in until the hero lands (see HeroStandIn.h).
#include "game/entities/standin/HeroStandIn.h"

#include <algorithm>

#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityBoxes.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityFrame.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/core/EntityTileContact.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/world/camera/Camera.h"
#include "game/world/camera/CameraState.h"
#include "game/world/map/PlayMap.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/data/Pack.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/lang/String.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {

namespace {

constexpr const char* kHeroPack = "/hero";
constexpr int32_t kFirstPaletteOnly = 1;
// The sample sprite's figure: 24 x 32 anchored at its bottom centre; the box is a little smaller.
constexpr int32_t kBoxHalfWidth = 10, kBoxHeight = 28;
constexpr int32_t kStepFramePixels = 16;
constexpr int32_t kNoCheckpoint = -256;
// The following camera of the ground states: x keeps the hero in the preset band, y follows it.
constexpr int32_t kFollowModeX = 2, kFollowModeY = 1;

int32_t px(int32_t v) {
    return (v + 128) >> 8;
}

bool held(int32_t a, int32_t b) {
    return ZRLib::isKeyHeld(a) || ZRLib::isKeyHeld(b);
}

void heroBox(cEntity* e) {
    IntArray* r = entityConstants().sharedRect;
    if (!r) return;
    const int32_t x = px(e->x), y = px(e->y);
    (*r)[0] = x - kBoxHalfWidth;
    (*r)[1] = y - kBoxHeight;
    (*r)[2] = x + kBoxHalfWidth;
    (*r)[3] = y;
}

ASprite* heroSprite(cEntity* hero) {
    HeroProgress& h = heroProgress();
    if (!hero->sprite && !h.heroSpriteTried) {
        h.heroSpriteTried = 1;
        if (String* name = String::initFromCString(kHeroPack)) PackOpen(name);
        hero->sprite = PackSpriteLoad(0, kFirstPaletteOnly, 0, 0, true, true);
        PackStreamClose();
        dropPendingException();
    }
    return hero->sprite;
}

// Below the map: back to the checkpoint when one is set, and the section restarts.
void heroFellOut(cEntity* hero) {
    EntityTable& t = entityTable();
    if (t.checkpointX != kNoCheckpoint || t.checkpointY != kNoCheckpoint) {
        hero->x = hero->prevX = t.checkpointX;
        hero->y = hero->prevY = t.checkpointY;
        hero->facing = t.checkpointFacing;
        EntityStandInStatics& s = entityStandIn();
        s.respawnX = px(t.checkpointX);
        s.respawnY = px(t.checkpointY);
    }
    hero->vx = hero->vy = 0;
    levelLoad().sectionReady = 0;
}

} // namespace

HeroProgress& heroProgress() {
    static HeroProgress statics;
    return statics;
}

void HeroProgressReset() {
    heroProgress() = HeroProgress{};
}

void HeroStandInInstall() {
    EntityRegisterType(kHeroType,
                       EntityTypeHandlers{.paint = StandInHeroDraw, .box = heroBox, .order = FamilyOrder{}});
}

void StandInHeroUpdate(cEntity* hero) {
    if (!hero) return;
    // The hero's ground states set the following camera whenever they begin; a scripted sequence can
    // leave the camera standing still (both axis modes 0). Outside sequences this hero takes it back.
    CameraState& cam = camera();
    if (!levels().play.sequenceActive && cam.cameraModeX == 0 && cam.cameraModeY == 0)
        CameraSetMode(0, 0, kFollowModeX, kFollowModeY);
    hero->prevX = hero->x;
    hero->prevY = hero->y;
    // Standing lasts while something supports the hero; the tile collision lands a falling one.
    const bool onGround = hero->hasFlag(kFlagOnGround) && !EntityNoSupportProbe(hero);
    if (held(3, 10)) {
        hero->vx = -kHeroWalkSpeed;
        hero->facing = 1;
    } else if (held(4, 12)) {
        hero->vx = kHeroWalkSpeed;
        hero->facing = 0;
    } else {
        hero->vx = 0;
    }
    // A step into a solid tile is not taken: the hero stops against walls without the push-back of the
    // collision, which would lift it off the ground.
    const int32_t dx = int32_t(int64_t{hero->vx} * zrlib().frameDelta / 1000);
    if (dx != 0 && !EntityBoxHitsTestRectAt(hero, hero->x + dx, hero->y)) hero->vx = 0;
    hero->setFlag(kFlagFalls);
    // The ground's slope splits this speed into the hero's velocity after the tile collision.
    hero->speed = kHeroWalkSpeed;
    if (onGround) {
        hero->vy = 0;
        if (ZRLib::isKeyPressed(1) || ZRLib::isKeyPressed(8)) {
            hero->vy = -kHeroJumpSpeed;
            hero->clearFlag(kFlagOnGround);
        }
    } else {
        hero->clearFlag(kFlagOnGround);
        hero->accelerateY(entityConstants().gravity);
        hero->vy = std::min(hero->vy, kHeroMaxFallSpeed);
    }
    hero->moveByVelocity();
    // The tile collision that follows in the frame sweeps the box at the new position.
    EntityRectUpdate(hero);
    if (px(hero->y) - kBoxHeight > PlayMapHeight()) heroFellOut(hero);
}

void StandInHeroDraw(cEntity* hero) {
    if (!hero) return;
    ASprite* sprite = heroSprite(hero);
    if (!sprite) return;
    const CameraState& c = camera();
    const int32_t frame = hero->vx != 0 ? (px(hero->x) / kStepFramePixels) & 1 : 0;
    SpriteFrameDraw(sprite, zrlib().currentGraphics, frame, px(hero->x - c.cameraX), px(hero->y - c.cameraY),
                    hero->facing ? 1 : 0, 0, 0);
}

void StandInHeroHitBoxCheck(cEntity*) {}

void Type90NearHeroUpdate() {}

bool HeroHeldObjectIsKind10(const cEntity*) {
    return false;
}

ASprite* StandInHeroSprite(cEntity* hero) {
    return hero ? heroSprite(hero) : nullptr;
}

int32_t HeroHeldAnchor(const cEntity*) {
    return -1;
}

} // namespace kelvra
