// The hero's level record (type byte, record id, x and y as little-endian shorts) and the reset of the
// hero's statics. A short record leaves the read's exception pending for the entity layer's load step to
// report.
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityBoxes.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelBytes.h"
#include "game/world/WorldState.h"
#include "game/world/camera/CameraState.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/vm/Allocation.h"

namespace kelvra {

namespace {

// Sets up the hero from its level record, or leaves it alone when the entity table already holds a
// checkpoint. The time limit and special percent are refreshed on both paths. A full setup stores
// the record's position as the checkpoint, so the next call takes the short path until that
// checkpoint is cleared. The record length is returned on every path, which lets the reader move
// on.
constexpr int32_t kRecordLength = 7;
constexpr int32_t kHeroSpriteSlot = 0, kHookSpriteSlot = 13;
constexpr int32_t kTrailShorts = 25;
constexpr int32_t kRecordWords = 2;
// The table's "no checkpoint": -1 pixel.
constexpr int32_t kNoCheckpoint = -256;
constexpr int32_t kCarryLevel = 1, kFormCarry = 2, kFormFree = 4;
constexpr int32_t kPlayLayer = 3;

ZRLibPlayer* newPlayer(ASprite* sprite) {
    auto* p = newObject<ZRLibPlayer>();
    if (p) p->init(sprite, 0, 0);
    return p;
}

// The level's time limit at the current checkpoint, -1 for none.
int32_t levelTimeLimit() {
    // Each level has a row with one limit per stage. A missing or empty row, a first entry of -1
    // or a stage outside the row means no limit.
    ObjectArray* limits = entityConstants().levelTimeLimits;
    const int32_t level = levels().play.currentLevel;
    auto* row =
        limits && level >= 0 && level < limits->length() ? static_cast<IntArray*>((*limits)[level]) : nullptr;
    if (!row || row->length() == 0 || (*row)[0] == -1) return -1;
    const int32_t stage = entityStandIn().stageIndex;
    return stage >= 0 && stage < row->length() ? (*row)[stage] : -1;
}

} // namespace

int32_t HeroRecordInit(cEntity* hero, ByteArray* data, int32_t offset) {
    HeroStatics& s = heroStatics();
    s.specialPercent = 100;
    entityStandIn().heroTimeLeft = levelTimeLimit();
    EntityTable& t = entityTable();
    // A stored respawn point: the restart state puts the hero there.
    if (t.checkpointX != kNoCheckpoint && t.checkpointY != kNoCheckpoint) return kRecordLength;
    // The time limit is already set by now, so it holds for a level without a hero as well.
    if (!hero) return kRecordLength;

    hero->onLevelObject = 0;
    hero->heldSegment = -1;
    hero->heldObject = -1;
    s.heroAnchor = -1;
    hero->hangLength = 0;
    s.heroExtraAnim = newPlayer(levelSprite(kHookSpriteSlot));

    // The reset comes before the request, so that it cannot wipe the state asked for.
    hero->resetState();
    hero->requestState(10);

    // Pixels become fixed point with 8 fraction bits: 100 is stored as 25600. Setting the previous
    // position too keeps the first update from seeing a jump.
    hero->x = hero->prevX = t.checkpointX = le16At(data, offset + 3) << 8;
    hero->y = hero->prevY = t.checkpointY = le16At(data, offset + 5) << 8;
    hero->pathIndex = -1;

    hero->params = newIntArray(kRecordWords);
    hero->sprite = levelSprite(kHeroSpriteSlot);
    hero->player = newPlayer(hero->sprite);
    // Needs the position, sprite and player set above.
    EntityRectUpdate(hero);

    hero->flags = 0;
    hero->setFlag(kFlagFalls);
    hero->setFlag(kFlagSolid);
    hero->facing = 0;
    s.heroWalkTime = 0;
    hero->initHitPoints();
    hero->pathIndex = -1;
    s.heroKeyPressed = -1;
    hero->recordParam = -1;

    // All -1 marks every record as empty, so no pose from before the reset is painted.
    s.heroTrail = newShortArray(kTrailShorts);
    if (s.heroTrail)
        for (int32_t i = 0; i < kTrailShorts; ++i)
            (*s.heroTrail)[i] = -1;

    s.doubleTapKey = -1;
    s.doubleTapTime = 0;
    s.doubleTapped = 0;

    int32_t& form = levels().play.heroBaseAnim;
    const int32_t level = levels().play.currentLevel;
    // On level 1 any form but 4 becomes 2 and switches carry mode on. A hero already in form 4
    // keeps it there, and every other level sets 4.
    if (level == kCarryLevel && form != kFormFree) {
        form = kFormCarry;
        world().tables.carryMode = 1;
    } else {
        form = kFormFree;
        if (level > 2) world().tables.levelTwoSwitch = 1;
    }

    s.heroBaseAnimForce = 0;
    camera().heldTarget = nullptr;
    hero->moveMode = kPlayLayer;
    EntityLayerSet(hero, kPlayLayer);
    hero->speed = entityConstants().heroWalkSpeed;
    s.fallDistance = 0;
    return kRecordLength;
}

} // namespace kelvra
