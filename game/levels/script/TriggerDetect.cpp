/*
 * Finds the triggers the hero touches in a frame and carries out their effects.
 * TriggersFindTouched moves the falling platforms, asks the grid for candidates and walks the
 * hero's box along this frame's path; at each stop TriggersRunTouched counts touches and passes
 * entries to LevelTriggerRun, which switches on the entry's kind. The trigger table also holds
 * state: a used entry gets kind 0 or a negative kind, which no case matches, and platforms move by
 * having their y rewritten. The touch counters are settled after the last stop, and then the hero
 * is set on its platform.
 */
#include "game/levels/script/TriggerDetect.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/hero/HeroChain.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/flow/FlowState.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/loading/LevelLoaders.h"
#include "game/levels/script/LevelEvents.h"
#include "game/levels/script/Sequences.h"
#include "game/levels/script/SoundCues.h"
#include "game/levels/script/WorldAnims.h"
#include "game/world/WorldState.h"
#include "game/world/camera/Camera.h"
#include "game/world/camera/Parallax.h"
#include "game/world/map/SpatialGrid.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/Geometry.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/tile/TileLayers.h"

namespace kelvra {

namespace {

constexpr int32_t kHeroFlagOnPlatform = 1, kHeroFlagAtGoal = 25;
constexpr int32_t kHeroStateGrabbed = 4, kHeroStateAiming = 32, kHeroStateFall = 10,
                  kHeroStateNoPlatforms = 51;
constexpr int32_t kFallMs = 800;
constexpr int32_t kSinkSpeed = 50; // pixels per second
constexpr int32_t kFollowX = 20, kFollowY = 300;
constexpr int32_t kSpawnedType = 90, kSpawnedRelease = 10, kSpawnerLimit = 2;
constexpr int32_t kGoalSprite = 12, kGoalAnim = 2;
constexpr int32_t kStageCount = 3;

int32_t pixel(int32_t v) {
    return (v + 128) >> 8;
}
// n is the offset of the entry's first word, not its number, and the touch counters are indexed by
// the same n. Outside the table the word is 0, a kind LevelTriggerRun ignores.
int32_t word(int32_t n, int32_t w) {
    ShortArray* t = levelLoad().triggers.triggerTable;
    return t && n >= 0 && n + w < t->length() ? (*t)[n + w] : 0;
}
void setWord(int32_t n, int32_t w, int32_t value) {
    ShortArray* t = levelLoad().triggers.triggerTable;
    if (t && n >= 0 && n + w < t->length()) (*t)[n + w] = static_cast<int16_t>(value);
}
int8_t* counter(ByteArray* a, int32_t n) {
    return a && n >= 0 && n < a->length() ? &(*a)[n] : nullptr;
}
int32_t frameMs() {
    return zrlib().frameDelta;
}
// The state record of the falling platform of entry n, -1 none.
int32_t fallingRecord(int32_t n) {
    // Answers the record's offset in the int table, not its number, so callers add falling::kPhase
    // and the like to it.
    IntArray* s = levelLoad().triggers.fallingPlatformStates;
    for (int32_t r = 0; s && r + falling::kInts <= s->length(); r += falling::kInts)
        if ((*s)[r + falling::kEntry] == n) return r;
    return -1;
}
void leavePlatform(cEntity* hero) {
    hero->triggerIndex = -1;
    EntityClearFlag(hero, kHeroFlagOnPlatform);
}

// Kind 20: the hero is inside the goal; once enough is collected the goal is reached for good (also in
// the checkpoint copy, so a restart keeps it).
void goalTouched(int32_t n, int32_t param) {
    cEntity* hero = entityTable().heroEntity;
    if (hero) EntitySetFlag(hero, kHeroFlagAtGoal);
    ASprite* sprite = levelSprite(kGoalSprite);
    const int32_t goal = animExists(sprite, kGoalAnim) ? sprite->getAFrameCount(kGoalAnim) : 0;
    // The hold action's steps are what the goal collects: one counter, raised by hero state 48 and
    // painted by the goal's painter.
    int32_t& collected = world().tables.holdActionCount;
    if (collected < goal) return;
    collected = goal - 1;
    setWord(n, trigger::kKind, -20);
    if (ShortArray* copy = levelLoad().triggers.triggerTableCopy;
        copy && n >= 0 && n + trigger::kKind < copy->length())
        (*copy)[n + trigger::kKind] = -20;
    levels().play.sceneFadeState = 3;
    levels().play.sceneFadeAlpha = 0;
    world().tables.sceneFadeWhite = 1;
    IntArray* upgrades = levels().upgrades.upgradeValues;
    const int32_t upgrade = upgrades && upgrades->length() > 1 ? (*upgrades)[1] : 0;
    levelEventServices().pickupShowerStart(upgrade >= levels().upgrades.upgradeLevel1Value ? 15 : 10);
    if (upgrade == levels().upgrades.upgradeMaxValue && hero) hero->initHitPoints();
    if (param != -1) ObjectiveStartById(param);
}

// Kind 28: the next stage of a timed level takes its time; the HUD counts the stages down.
void stageReached() {
    int32_t& stage = entityStandIn().stageIndex;
    ++stage;
    // When the stage becomes 3, the time and the HUD are left alone. A step from 0 to 1 takes
    // entry 1 of the level's row, unless the row starts with -1.
    if (stage == kStageCount) return;
    ObjectArray* limits = entityConstants().levelTimeLimits;
    const int32_t level = levels().play.currentLevel;
    auto* row =
        limits && level >= 0 && level < limits->length() ? static_cast<IntArray*>((*limits)[level]) : nullptr;
    if (row && row->length() > 0 && (*row)[0] != -1 && stage >= 0 && stage < row->length())
        entityStandIn().heroTimeLeft = (*row)[stage];
    int32_t& left = levelLoad().hud.hudStagesLeft;
    if (left > 0) --left;
}

} // namespace

TriggerRunStatics& triggerRun() {
    static TriggerRunStatics statics;
    return statics;
}

void TriggerRunReset() {
    triggerRun() = TriggerRunStatics{};
}

// Really moves the hero to (x, y), box included, because the handlers read both from the entity.
// ox and oy are the box's offset from the position. The candidates come from the shared grid
// result list, so the caller has to fill it before each call.
void TriggersRunTouched(int32_t x, int32_t y, int32_t ox, int32_t oy, int32_t count) {
    cEntity* hero = entityTable().heroEntity;
    TriggerTables& t = levelLoad().triggers;
    ShortArray* list = world().grid.gridLinksResult;
    if (!hero || !list) return;
    const int32_t w = hero->boxRight - hero->boxLeft, h = hero->boxBottom - hero->boxTop;
    hero->x = x * 256;
    hero->y = y * 256;
    hero->boxLeft = x + ox;
    hero->boxTop = y + oy;
    hero->boxRight = hero->boxLeft + w;
    hero->boxBottom = hero->boxTop + h;
    bool held = false;
    for (int32_t i = 0; i < count && i < list->length(); ++i) {
        const int32_t n = (*list)[i];
        int8_t* now = counter(t.triggerTouchedNow, n);
        int8_t* touches = counter(t.triggerTouchCount, n);
        // An entry already counted in this frame is passed over, so a trigger runs at most once
        // however many stops overlap it.
        if (!now || !touches || *now > 0) continue;
        if (!RectsOverlap(word(n, trigger::kX), word(n, trigger::kY), word(n, trigger::kWidth),
                          word(n, trigger::kHeight), hero->boxLeft, hero->boxTop, w, h))
            continue;
        // Held at the top: a wrapped count would come back to 1 and fire first-touch kinds again.
        *touches = static_cast<int8_t>(std::min<int32_t>(kTouchCountMax, *touches + 1));
        *now = static_cast<int8_t>(std::min<int32_t>(kTouchCountMax, *now + 1));
        // The touch is counted even when a sequence or the grabbed state holds back the run. Once
        // the count has passed 1 that way, the first-touch action does not come later in the same
        // stay.
        if (!levels().play.sequenceActive && hero->state != kHeroStateGrabbed) LevelTriggerRun(n);
        if (word(n, trigger::kKind) == 26) held = true;
    }
    triggerRun().cameraZoneHeld = held ? 1 : 0;
}

void TriggersFindTouched() {
    cEntity* hero = entityTable().heroEntity;
    TriggerTables& t = levelLoad().triggers;
    if (!hero) return;
    EntityClearFlag(hero, kHeroFlagAtGoal);
    if (!t.triggerTable) return;
    if (hero->state != kHeroStateNoPlatforms) FallingPlatformsUpdate();
    const int32_t px = pixel(hero->prevX), py = pixel(hero->prevY);
    const int32_t cx = pixel(hero->x), cy = pixel(hero->y);
    const int32_t w = hero->boxRight - hero->boxLeft, h = hero->boxBottom - hero->boxTop;
    // This also guards the division by the box height below; a width of 0 is caught in the loop
    // condition.
    if (h == 0) return;
    const int32_t count = GridQueryRect(t.triggerGrid, hero->boxLeft, hero->boxTop, hero->boxRight,
                                        hero->boxBottom, t.triggerTable);
    // The runs below may query the grid again: keep this pass's candidates.
    std::vector<int32_t> candidates;
    for (int32_t i = 0; i < count; ++i)
        candidates.push_back((*world().grid.gridLinksResult)[i]);
    const int32_t ox = hero->boxLeft - cx, oy = hero->boxTop - cy;
    const int32_t mx = cx - px, my = cy - py;
    // TriggersRunTouched reads the shared list, which a run at the stop before may have
    // overwritten, so the candidates are written back for each stop.
    auto runAt = [&](int32_t x, int32_t y) {
        ShortArray* list = world().grid.gridLinksResult;
        for (int32_t i = 0; i < count && list && i < list->length(); ++i)
            (*list)[i] = static_cast<int16_t>(candidates[i]);
        TriggersRunTouched(x, y, ox, oy, count);
    };
    // The longer axis sets the stops, one box size apart, and the other follows in proportion. A
    // box 20 wide that moves 50 right and 10 down is tested at offsets (0, 0) and (20, 4), then at
    // the end point. On equal lengths the vertical axis leads.
    if (std::abs(mx) > std::abs(my)) {
        const int32_t step = px < cx ? w : -w;
        for (int32_t k = 0; w > 0 && k < std::abs(mx) / w; ++k)
            runAt(px + k * step, py + (k * step * my) / mx);
    } else if (my != 0) {
        const int32_t step = py < cy ? h : -h;
        for (int32_t k = 0; k < std::abs(my) / std::abs(h); ++k)
            runAt(px + (k * step * mx) / my, py + k * step);
    }
    // This has to be the last stop: each one leaves the hero where it tested, and this one is the
    // current position, rounded to whole pixels.
    runAt(cx, cy);
    for (int32_t n : candidates) {
        // Kind 8 is stepped for every candidate, touched or not, since the platform also has to
        // rise when the hero is not on it.
        if (word(n, trigger::kKind) == 8) TriggerHeroCrossing(n);
        int8_t* now = counter(t.triggerTouchedNow, n);
        int8_t* touches = counter(t.triggerTouchCount, n);
        if (!now || !touches) continue;
        // A candidate not touched in this frame turns its count negative once and then goes to 0,
        // as in 3, -3, 0, so leaving shows for one frame.
        if (*now == 0) *touches = *touches > 0 ? static_cast<int8_t>(-*touches) : 0;
        *now = 0;
    }
    // Read after the runs, which may have changed the platform. The hero follows its height, one
    // pixel below the top: top 200 gives y 201 * 256. A kind 5 platform in phase 2 sends the hero
    // into the fall state instead, and one in phase 3 no longer carries it.
    const int32_t on = hero->triggerIndex;
    if (on == -1) return;
    if (word(on, trigger::kKind) == 5) {
        const int32_t r = fallingRecord(on);
        const int32_t phase = r >= 0 ? (*t.fallingPlatformStates)[r + falling::kPhase] : 0;
        if (phase == 2) {
            EntityRequestState(hero, kHeroStateFall);
            return;
        }
        if (phase == 3) return;
    }
    hero->y = (word(on, trigger::kY) + 1) * 256;
}

// first holds only while the count is exactly 1, which kinds 2, 17 and 18 use to act once per
// stay; a kind without such a test acts in every touched frame until its entry is rewritten.
void LevelTriggerRun(int32_t n) {
    cEntity* hero = entityTable().heroEntity;
    TriggerTables& t = levelLoad().triggers;
    int8_t* touches = counter(t.triggerTouchCount, n);
    const bool first = touches && *touches == 1;
    const int32_t x = word(n, trigger::kX), y = word(n, trigger::kY), width = word(n, trigger::kWidth);
    const int32_t param = word(n, trigger::kParam);
    switch (word(n, trigger::kKind)) {
    case 1:
        CheckpointSet(x + width / 2, y + word(n, trigger::kHeight), param);
        // Marked before the backup, so the backup is taken from a table in which the checkpoint is
        // already used.
        setWord(n, trigger::kKind, -1);
        TriggerTableBackup();
        break;
    case 3:
        ObjectiveStartById(param);
        setWord(n, trigger::kKind, 0);
        break;
    case 5:
        HeroZoneLand(n);
        break;
    case 8:
        HeroZoneEnter(n);
        break;
    case 10:
        TriggerMovingObjectsAct(n);
        setWord(n, trigger::kKind, -10);
        break;
    case 14:
        if (param == 0) break;
        sequences().unskippableSequences = 1;
        ObjectiveStartById(param);
        setWord(n, trigger::kKind, 0);
        break;
    case 17:
        if (first) ScriptedEventRun(param);
        if (t.triggerGrid) GridRemove(t.triggerGrid, t.triggerTable, n);
        break;
    case 20:
        goalTouched(n, param);
        break;
    case 21:
        TriggerHeroContact(n);
        break;
    case 22:
        triggerRun().heroState49AfterSequence = 1;
        ObjectiveStartById(param);
        setWord(n, trigger::kKind, 0);
        break;
    case 24:
        if (hero) levelEventServices().heroBaseAnimApply(hero, 1);
        break;
    case 28:
        stageReached();
        setWord(n, trigger::kKind, 0);
        break;
    case 2:
        if (first) CameraZoneApply(param);
        break;
    case 4: {
        if (!hero) break;
        const int32_t push = gameValues().triggerPlay.barrierPush;
        // The hero goes out on the side of the middle it stands on: x 100, width 20 and push 8 put
        // a hero at 115 to 128 and one at 105 to 92.
        hero->x = (x + width / 2 < pixel(hero->x) ? x + width + push : x - push) * 256;
        break;
    }
    case 9:
        levels().play.sceneFadeState = 3;
        levels().play.sceneFadeAlpha = 0;
        levelLoad().levelStartPending = 1;
        setWord(n, trigger::kKind, 0);
        break;
    case 11:
        // A fight's bounds hold only while a creature is left inside them.
        if (touches && *touches > 0) {
            CameraBoundsSelect(param);
            CameraBoundsReleaseIfClear();
        }
        setWord(n, trigger::kKind, 0);
        break;
    case 12:
        triggerRun().scrollSpeedTarget = param * kScrollSpeedBase / 100;
        setWord(n, trigger::kKind, -12);
        break;
    case 13:
        triggerRun().moverEffectLevel = param;
        setWord(n, trigger::kKind, -13);
        break;
    case 15:
        if (param < 0) {
            WorldAnimFind(-param);
            levelLoad().hud.followAnimId = -1;
        } else {
            WorldAnimShow(param, -1, kFollowX, kFollowY, true);
            levelLoad().hud.followAnimId = param;
        }
        break;
    case 18:
        // With sound cues only a cue played once is used up; the others play again at the next touch.
        if (first && (!gameValues().triggerPlay.soundCues || SoundCuePlayQvga(param) == 1))
            setWord(n, trigger::kKind, 0);
        break;
    case 19:
        if (gameValues().triggerPlay.soundCues) SoundStopIfCuesQvga(param);
        break;
    case 23:
        if (hero && hero->state != kHeroStateAiming) levels().play.heroBaseAnim = 0;
        break;
    case 26:
        CameraZoneEnter(param);
        break;
    default:
        break;
    }
}

void FallingPlatformsUpdate() {
    TriggerTables& t = levelLoad().triggers;
    IntArray* states = t.fallingPlatformStates;
    if (!states) return;
    // The platform's own y stands in for the hero's in the overlap test, so only the horizontal
    // position decides whether the hero has walked off. Kind 8 is left out because
    // TriggerHeroCrossing makes that check itself.
    if (cEntity* hero = entityTable().heroEntity; hero && hero->triggerIndex != -1) {
        const int32_t on = hero->triggerIndex;
        if (word(on, trigger::kKind) != 8) {
            const int32_t r = fallingRecord(on);
            const bool fallen = r >= 0 && (*states)[r + falling::kPhase] == 3;
            const bool over =
                RectsOverlap(word(on, trigger::kX), word(on, trigger::kY), word(on, trigger::kWidth),
                             word(on, trigger::kHeight), hero->boxLeft, word(on, trigger::kY),
                             hero->boxRight - hero->boxLeft, hero->boxBottom - hero->boxTop);
            if (!over || fallen) leavePlatform(hero);
        }
    }
    const int32_t ms = frameMs();
    for (int32_t r = 0; r + falling::kInts <= states->length(); r += falling::kInts) {
        IntArray& s = *states;
        // Phase 1 waits out kArmDelay, phase 2 falls for 800 ms and phase 3 waits out kResetDelay;
        // a record in phase 4 rests until its phase is changed elsewhere.
        switch (s[r + falling::kPhase]) {
        case 1:
            s[r + falling::kTimer] += ms;
            if (s[r + falling::kTimer] >= s[r + falling::kArmDelay]) {
                s[r + falling::kFallStartY] = s[r + falling::kFallY];
                s[r + falling::kAnimTime] = 0;
                s[r + falling::kTimer] = 0;
                s[r + falling::kPhase] = 2;
            }
            break;
        case 2:
            s[r + falling::kTimer] += ms;
            // kFallY keeps the height in 1/256 pixel, so fractions add up over the frames, and the
            // table gets the rounded pixel. A speed of 25600 over 40 ms adds 1024, which is 4
            // pixels.
            s[r + falling::kFallY] += triggerRun().fallingPlatformSpeed * ms / 1000;
            setWord(s[r + falling::kEntry], trigger::kY, (s[r + falling::kFallY] + 128) >> 8);
            if (s[r + falling::kTimer] >= kFallMs) {
                s[r + falling::kAnimTime] = 0;
                s[r + falling::kTimer] = 0;
                s[r + falling::kPhase] = 3;
            }
            break;
        case 3:
            s[r + falling::kTimer] += ms;
            if (s[r + falling::kTimer] >= s[r + falling::kResetDelay]) {
                s[r + falling::kAnimTime] = 0;
                TriggerStateClear(r);
                // Written after TriggerStateClear, so that phase 4 stands whatever that call
                // leaves in the record.
                s[r + falling::kPhase] = 4;
            }
            break;
        default:
            break;
        }
    }
}

// With the hero on it, the entry waits out sinkingPlatformDelay, one counter shared by all
// entries, and then sinks 50 pixels a second, 2 in 40 ms. Otherwise it rises at that speed to the
// rest height in kParam and no further: from 101 with rest 100, a step of 2 ends at 100.
void TriggerHeroCrossing(int32_t n) {
    cEntity* hero = entityTable().heroEntity;
    if (!hero) return;
    TriggerRunStatics& r = triggerRun();
    const int32_t x = word(n, trigger::kX), width = word(n, trigger::kWidth);
    int32_t y = word(n, trigger::kY);
    const int32_t rest = word(n, trigger::kParam);
    const int32_t ms = frameMs();
    if (hero->triggerIndex == n) {
        if (hero->boxRight >= x && hero->boxLeft < x + width) {
            if (r.sinkingPlatformDelay >= 1)
                r.sinkingPlatformDelay -= ms;
            else
                setWord(n, trigger::kY, y + kSinkSpeed * ms / 1000);
        } else {
            leavePlatform(hero);
        }
        return;
    }
    if (y > rest) {
        y += (-kSinkSpeed * ms) / 1000;
        setWord(n, trigger::kY, std::max(y, rest));
    }
}

// Releases at most one waiting entity per call, and only one in view whose record word 0 names
// this entry. kAux is how many releases the entry has left, and nothing is released while
// spawnerReleased stands at 2 or more.
void TriggerHeroContact(int32_t n) {
    cEntity* hero = entityTable().heroEntity;
    EntityStandInStatics& spawners = entityStandIn();
    if (!hero || hero->state == kHeroStateGrabbed || hero->state == kHeroStateRestart) return;
    if (spawners.spawnerReleased >= kSpawnerLimit || word(n, trigger::kAux) < 1) return;
    const int32_t vx = TileLayerViewX(3), vy = TileLayerOrigin(3);
    const CanvasState& c = flow().canvas;
    const int32_t count = world().grid.entityGrid ? GridQueryEntities(world().grid.entityGrid, vx, vy,
                                                                      vx + c.screenWidth, vy + c.screenHeight)
                                                  : 0;
    ObjectArray* found = world().grid.gridEntitiesResult;
    for (int32_t i = 0; found && i < count && i < found->length(); ++i) {
        auto* e = static_cast<cEntity*>((*found)[i]);
        // An entity already asked to go may still be in state 0, so the requested state is checked
        // too; otherwise it could be released and counted twice.
        if (!e || e->type != kSpawnedType || e->state != 0 || e->requestedState == kSpawnedRelease) continue;
        if (EntityRecordWord(e, 0) != n) continue;
        EntityRequestState(e, kSpawnedRelease);
        ++spawners.spawnerReleased;
        setWord(n, trigger::kParam, word(n, trigger::kParam) - 1);
        setWord(n, trigger::kAux, word(n, trigger::kAux) - 1);
        return;
    }
}

// Starts every entity of type 46 or 75 to 85 in the whole table, wherever it is, with the same two
// words of the entry. LevelTriggerRun then sets kind -10, so the entry does this once.
void TriggerMovingObjectsAct(int32_t n) {
    const int32_t param = word(n, trigger::kParam), aux = word(n, trigger::kAux);
    for (int32_t i = 0; i < kEntityTableSize; ++i) {
        cEntity* e = entityAt(i);
        if (e && (e->type == 46 || (e->type >= 75 && e->type <= 85)))
            levelEventServices().moverTriggerStart(e, param, aux);
    }
}

// Kind 4 is the barrier that LevelTriggerRun pushes the hero out of; setting it to 0 once its
// objective is started ends the pushing.
void TriggerObjectiveCheck(int32_t n) {
    if (word(n, trigger::kKind) != 4) return;
    ObjectiveStartById(word(n, trigger::kParam));
    setWord(n, trigger::kKind, 0);
}

} // namespace kelvra
