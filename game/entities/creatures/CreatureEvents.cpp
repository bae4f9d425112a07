// Level events bound to movers, movers started by triggers, and the movers against the play-mode-1 hero
// (see CreatureHelpers.h).
#include "classlib/io/PrintStream.h"
#include "classlib/vm/StaticClass.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/creatures/CreatureHelpers.h"
#include "game/entities/creatures/CreatureRecord.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelLoaders.h"
#include "game/levels/script/LevelEvents.h"
#include "game/world/camera/CameraState.h"
#include "game/world/camera/Parallax.h"
#include "gamelib/core/Geometry.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/StringPool.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

using creature::recordAt;
using creature::recordSet;

namespace {

// A mover's record entries.
constexpr int32_t kSequence = 0, kTriggerA = 1, kTrack = 2, kTrackEnd = 3, kTriggerB = 4;
// Has to differ from 0, which is the start of a track and therefore a running mover.
constexpr int32_t kStopped = -1;
constexpr int32_t kTrainLeader = 75, kTrainFirst = 76, kTrainLast = 85;
// These split the train by event mode: types 76 to 79 belong to mode 1, types 80 to 85 to mode 2.
constexpr int32_t kModeOneHittableLast = 79, kModeTwoHittableFirst = 80;
constexpr int32_t kPlayMapLayer = 3;
constexpr int32_t kHeroFlashAnim = 7;
constexpr int32_t kFatalDamage = 9999;
constexpr int32_t kHeroStartStock = 3, kHeroStockAfterFlash = 1, kHeroTypeCounter = 3;

bool inTrain(int32_t type) {
    return type >= kTrainFirst && type <= kTrainLast;
}

// The line event 113 leaves on the game's System.out: label, id, label, value, label, mode, label,
// option.
void assignEventLine(int32_t id, int32_t value, int32_t mode, int32_t option) {
    java_io_PrintStream* out = getStaticClass().system.out;
    if (!out) return;
    out->print(StringLiteralPool(pool::kEventDebugId));
    out->print(id);
    out->print(StringLiteralPool(pool::kEventDebugValue));
    out->print(value);
    out->print(StringLiteralPool(pool::kEventDebugMode));
    out->print(mode);
    out->print(StringLiteralPool(pool::kEventDebugOption));
    out->println(option);
}

} // namespace

void EntityAssignEvent(cEntity* e, int32_t id, int32_t value, int32_t mode, int32_t option) {
    if (e && id != -1) {
        const int32_t s = EventIdFind(id);
        // The sequence is looked up before anything is written, so an unknown id cannot leave a
        // new index beside an old track end. Track position 0 sets the mover running at once,
        // without a trigger.
        if (s >= 0) {
            recordSet(e, kSequence, s);
            recordSet(e, kTrack, 0);
            recordSet(e, kTrackEnd, EventLastByte(s));
        } else {
            DebugPrintf("assign event: no sequence carries id %d; the track is left as it is\n", id);
        }
    }
    if (e && mode != -1) {
        e->eventMode = mode;
        // The flag is cleared only when mode and type belong together: mode 1 opens type 78 to
        // hits but not type 82. The leader, type 75, keeps its flag in both modes.
        if ((mode == 1 && e->type >= kTrainFirst && e->type <= kModeOneHittableLast) ||
            (mode == 2 && e->type >= kModeTwoHittableFirst && e->type <= kTrainLast))
            e->clearFlag(kFlagNotHit);
    }
    if (e && value != -1) e->palette = value;
    // Does not depend on the entity, so the option takes effect even when the entity is null.
    if (option == 1) {
        PlayState& play = levels().play;
        if (cEntity* hero = entityTable().heroEntity) {
            hero->timer = 0;
            hero->setFlag(kFlagNotHit);
        }
        // Must be saved before the next line clears it, or the saved value would be 0.
        play.savedHeroBaseAnim = play.heroBaseAnim;
        play.heroBaseAnim = 0;
        camera().hazardImmune = 1;
    }
    assignEventLine(id, value, mode, option);
}

int32_t MoverTrackReset(cEntity* m) {
    if (!m) return -1;
    // EventLastByte answers -1 for a mover whose sequence index names no sequence.
    const int32_t end = EventLastByte(recordAt(m, kSequence));
    // Leaves the mover in the one state that MoverTriggerStart accepts.
    recordSet(m, kTrack, kStopped);
    recordSet(m, kTrackEnd, end);
    return end;
}

void MoverTriggerStart(cEntity* m, int32_t a, int32_t b) {
    // A mover under way ignores triggers, so a repeated trigger cannot send it back to the start
    // of its track. One without a record reads 0 here and is also passed over.
    if (!m || recordAt(m, kTrack) != kStopped) return;
    EntityTable& table = entityTable();
    const bool leader = m->type == kTrainLeader;
    const bool answers = a == recordAt(m, kTriggerA) && b == recordAt(m, kTriggerB);
    // A leader also answers the trigger value just below its own.
    const bool leadsEarly = leader && b == recordAt(m, kTriggerB) && a == recordAt(m, kTriggerA) - 1;
    if (answers || leadsEarly) {
        recordSet(m, kTrack, 0);
        if (leader) table.moverTrainStart = 1;
    }
    // The flag in the entity table carries the start from one call to the next. The cars start
    // whatever their own trigger values are, but they must come after the leader in the pass, and
    // type 85 closes the train by clearing the flag.
    if (table.moverTrainStart && inTrain(m->type)) {
        recordSet(m, kTrack, 0);
        if (m->type == kTrainLast) table.moverTrainStart = 0;
    }
}

void EntityAttackHero(cEntity* m) {
    cEntity* hero = entityTable().heroEntity;
    if (!m || !hero) return;
    // Mode 0, modes above 2 and dead movers do no harm. Mode 1 also leaves out types from 80 on,
    // while mode 2 has no such limit on the type.
    if (m->eventMode == 0 || m->eventMode > 2 || m->state == kStateDead) return;
    if (m->eventMode == 1 && m->type >= kModeTwoHittableFirst) return;
    const int32_t vx = TileLayerViewX(kPlayMapLayer), vy = TileLayerOrigin(kPlayMapLayer);
    // The mover's box is moved into view coordinates first, because the hero's box is compared as
    // it stands: a left edge of 500 with the view at 300 is tested at 200.
    const bool touch = RectsOverlap(m->boxLeft - vx, m->boxTop - vy, m->boxRight - m->boxLeft,
                                    m->boxBottom - m->boxTop, hero->boxLeft, hero->boxTop,
                                    hero->boxRight - hero->boxLeft, hero->boxBottom - hero->boxTop) != 0;
    if (!touch || entityTable().invulnerableTime >= 1) return;
    hero->applyDamage(kFatalDamage);
    // The hero's flash (animation 7) takes the mover with it and leaves one screen clear.
    if (hero->player && hero->player->m_animation == kHeroFlashAnim) {
        m->applyDamage(kFatalDamage);
        levels().play.screenClearStock = kHeroStockAfterFlash;
    } else {
        m->applyDamage(1);
    }
    // Written directly instead of requested, so it cannot be refused, and it replaces whatever
    // state the damage above may have set.
    m->state = kStateHit;
}

void EntityInitFromStatics(cEntity* e) {
    if (!e) return;
    const EntityConstants& k = entityConstants();
    // Setting the previous position as well keeps the placement from counting as movement.
    e->x = e->prevX = k.mode1PlayerStartX;
    e->y = e->prevY = k.mode1PlayerStartY;
}

void Type47Reset(cEntity* hero) {
    if (!hero) return;
    PlayState& play = levels().play;
    play.screenClearStock = kHeroStartStock;
    play.actionKeyLatch = 0;
    entityTable().invulnerableTime = 0;
    // Set without a request, so the reset works from any state the hero was in.
    hero->state = kStateDefault;
    hero->health = hero->startHealth = 1;
    hero->timer = 0;
    play.heroBaseAnim = 1;
    hero->typeCounter = kHeroTypeCounter;
}

} // namespace kelvra
