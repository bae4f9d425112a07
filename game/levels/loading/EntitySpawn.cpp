// Level entity records: the spawn of one record into the next pool slot, the walk over a level's entity
// layer, and the type-90 creatures of the spawner triggers.
#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/creatures/BossTypes.h"
#include "game/entities/creatures/CreatureTypes.h"
#include "game/entities/creatures/Type40to42.h"
#include "game/entities/creatures/Type8.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/movers/Movers.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/flow/loading/Transition.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelBytes.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/loading/LevelLoaders.h"
#include "game/world/WorldState.h"
#include "game/world/map/SpatialGrid.h"
#include "game/world/objects/LevelObjects.h"
#include "game/world/pickups/Pickups.h"
#include "gamelib/data/Pack.h"
#include "runtime/StringPool.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/Allocation.h"

namespace kelvra {

namespace {

constexpr int32_t kPickupRecordType = 30;
constexpr int32_t kSpawnerType = 90;
constexpr int32_t kSpawnerTriggerKind = 21;
constexpr int32_t kSpawnerRecordBytes = 9;
constexpr int32_t kSpawnerAux = 2;
constexpr int32_t kHeroLayer = 3;
// The entity table's "no respawn point": -1 pixel in both coordinates.
constexpr int32_t kNoRespawnPoint = -256;
// Indexed by level number; -1 marks a level without an entity layer. Level 4 reads entry 3 and
// level 7 entry 5.
constexpr int32_t kEntityLayerEntries[kLevelCount] = {-1, 1, 2, -1, 3, 4, -1, 5};

// Keeps the full-pool message to one per layer load; LevelEntityLayerLoad clears it.
bool g_poolFullReported = false;

// Types that LevelEntitySpawn keeps out of the entity grid.
bool moverType(int32_t type) {
    return type == 46 || (type >= 75 && type <= 85);
}

// The record length of a type, as its initialiser answers it; 0 for a type outside the table.
int32_t recordLengthOf(int32_t type) {
    // Used when the pool is full and no initialiser runs. The lengths must agree with those
    // LevelEntityRecordParse answers, or the walk would land in the middle of a record.
    switch (type) {
    case 7:
    case 91:
        return 7;
    case 8:
        return 21;
    case 22:
        return 13;
    case 26:
    case 40:
    case 41:
    case 42:
        return 10;
    case 37:
    case 92:
        return 11;
    case 46:
        return 17;
    case 48:
    case 57:
        return 12;
    case kSpawnerType:
        return kSpawnerRecordBytes;
    default:
        return type >= 75 && type <= 85 ? 14 : 0;
    }
}

// Rounds a coordinate with 8 fraction bits to the nearest pixel: 384 gives 2, and -256 gives -1.
int32_t px(int32_t v) {
    return (v + 128) >> 8;
}

} // namespace

// Fills e from the record at offset and answers the record's length, which the layer walk uses as
// its step. The shared fields are set first, then the type's initialiser reads the rest.
int32_t LevelEntityRecordParse(cEntity* e, ByteArray* data, int32_t offset) {
    const int32_t type = s8At(data, offset);
    e->type = type;
    e->recordId = le16At(data, offset + 1);
    e->lastHitId = -1;
    e->triggerIndex = -1;
    int32_t length = 0;
    // A creature killed before a section restart keeps its slot and stays dead.
    const bool dead = e->health < 1;
    switch (type) {
    case 7:
        // With a respawn point stored the record keeps the hero where the restart put it.
        entityTable().heroEntity = e;
        EntityLayerSet(e, kHeroLayer);
        length = HeroRecordInit(e, data, offset);
        break;
    case 8:
        // A dead creature skips its initialiser, so its health stays below 1, but the length is
        // still needed to step over the record. The same holds for the other types that test dead.
        length = dead ? 21 : Type8RecordInit(e, data, offset);
        break;
    case 22:
        length = Type22RecordInit(e, data, offset);
        break;
    case 26:
        length = dead ? 10 : Type26RecordInit(e, data, offset);
        break;
    case 37:
        length = dead ? 11 : Type37RecordInit(e, data, offset);
        break;
    case 40:
    case 41:
    case 42:
        length = dead ? 10 : Type40to42RecordInit(e, data, offset);
        break;
    case 46:
        length = Type46RecordInit(e, data, offset);
        break;
    case 48:
        length = Type48RecordInit(e, data, offset);
        break;
    case 57:
        length = Type57RecordInit(e, data, offset);
        break;
    case kSpawnerType:
        length = Type90RecordInit(e, data, offset);
        break;
    case 91:
        length = Type91RecordInit(e, data, offset);
        break;
    case 92:
        length = dead ? 11 : Type92RecordInit(e, data, offset);
        break;
    default:
        if (type >= 75 && type <= 85) {
            length = Type75to85RecordInit(e, data, offset);
        } else {
            // The length of 0 for an unknown type makes LevelEntityLayerLoad stop, since the start
            // of the next record cannot be known.
            e->type = -1;
            length = 0;
        }
    }
    // kelvra_qvga's record keeps no draw depth.
    if (gameValues().entityDrawDepth) {
        e->drawParam = -1;
        e->drawParamTarget = -1;
    }
    return length;
}

// Takes the slot at entityCount, reusing the entity already there or making one, parses the record
// into it and then updates the grid and the id index. Answers the record's length, or 0 when there
// is no table or no entity could be made.
int32_t LevelEntitySpawn(ByteArray* data, int32_t offset) {
    EntityTable& t = entityTable();
    if (!t.entities) return 0;
    // A full pool takes no more entities; the walk goes on past the record.
    if (t.entityCount >= t.entities->length()) {
        if (!g_poolFullReported) {
            g_poolFullReported = true;
            DebugPrintf("The entity pool is full (%d entities): further level entities are not created\n",
                        t.entities->length());
        }
        return recordLengthOf(s8At(data, offset));
    }
    auto* e = static_cast<cEntity*>((*t.entities)[t.entityCount]);
    if (!e) {
        e = newObject<cEntity>();
        if (!e) return 0;
        // No grid cell and no attached object yet: the clean-up steps below test for these values
        // and leave a new entity alone.
        e->gridCell = -1;
        e->health = 1;
        e->attachedObject = -1;
        (*entityTable().entities)[entityTable().entityCount] = e;
    }
    if (e->type == kSpawnerType) {
        e->health = e->startHealth;
        return 0;
    }
    // The type is still the one from the slot's earlier use. Its object has to go before the
    // parse, while attachedObject still names it.
    if (e->type == 8 && e->attachedObject != -1) {
        LevelObjectDestroy(e->attachedObject);
        e->attachedObject = -1;
    }
    e->poolIndex = t.entityCount;
    t.entityCount += 1;
    const int32_t length = LevelEntityRecordParse(e, data, offset);
    // The entity is taken out of its old cell before it is put in the one for its new position, so
    // it is not listed twice. Type 48 is removed but not inserted again.
    ShortArray* grid = world().grid.entityGrid;
    if (grid) {
        if (e->gridCell != -1 && !moverType(e->type) && e->type != 47) GridRemoveEntity(grid, e);
        if (!moverType(e->type) && e->type != 47 && e->type != 48)
            GridInsertEntity(grid, e, GridCellAt(grid, px(e->x), px(e->y)));
    }
    const int32_t id = e->recordId;
    // An id of -1 means the entity is not looked up by id. When two records share an id, the later
    // one takes the index entry.
    if (id != -1) {
        ShortArray* index = entityTable().entityIdToIndex;
        if (index && id >= 0 && id < index->length())
            (*index)[id] = static_cast<int16_t>(e->poolIndex);
        else
            DebugPrintf("Level entity record at byte %d has id %d, outside 0..255: it is not indexed\n",
                        offset, id);
    }
    return length;
}

// Reads the level's entity entry and walks its records from byte 0, handing each to the pickup or
// the entity spawn and moving on by the length that comes back. The level must have an entry in
// kEntityLayerEntries, or the load fails with a detail.
bool LevelEntityLayerLoad() {
    LevelLoadStatics& l = levelLoad();
    // EntityLayerReload has already loaded the layer, so this one call succeeds without doing it
    // again.
    if (l.entityLayerSkipOnce) {
        l.entityLayerSkipOnce = 0;
        return true;
    }
    const int32_t level = levels().play.currentLevel;
    const int32_t e = level >= 0 && level < kLevelCount ? kEntityLayerEntries[level] : -1;
    if (e == -1) {
        LoadFailureDetail("level " + std::to_string(level) + " has no entity layer");
        return false;
    }
    if (!LevelPackOpen(pool::kPackEntities)) return false;
    ByteArray* data = LevelEntryRead(pool::kPackEntities, e);
    // Asked once before the walk, so pickups that the walk itself places cannot change the answer.
    const bool pickupsPlaced = LevelPickupsPresent();
    PackStreamClose();
    if (!data) return false;
    // Starting at slot 0 again makes the records fall on the same pool slots in the same order,
    // which is how a killed creature meets its own record after a restart.
    entityTable().entityCount = 0;
    l.levelPlayTime = 0;
    l.moverCounter = 0;
    l.pickupSpawnCounter = 0;
    g_poolFullReported = false;
    // A dead type-8 creature at byte 0, for example, moves the walk to byte 21.
    for (int32_t offset = 0; offset < data->length();) {
        const int32_t type = s8At(data, offset);
        int32_t step = 0;
        // Pickups already in place are stepped over by their fixed length.
        if (type == kPickupRecordType)
            step = pickupsPlaced ? kPickupLevelRecordBytes : LevelPickupSpawn(data, offset, 0);
        else
            step = LevelEntitySpawn(data, offset);
        if (step <= 0) {
            // A record that takes no bytes would hold the walk in place for ever.
            DebugPrintf("The entity layer (entry %d) stops at byte %d: a record of type %d spawns nothing\n",
                        e, offset, type);
            break;
        }
        offset += step;
    }
    // A read past the entry gives 0 and leaves an exception pending, which is looked at here,
    // after the walk.
    return LevelStepClean("the entity layer entry " + std::to_string(e));
}

// Loads the layer from a fresh entity table. The respawn point is cleared before the load because
// the hero's record depends on it, and the skip flag is set after it, once the load has succeeded,
// so that the next call of LevelEntityLayerLoad does not repeat the work.
bool EntityLayerReload() {
    if (!EntityTableInit()) return false;
    EntityStandInStatics& s = entityStandIn();
    s.stageIndex = 0;
    EntityTable& t = entityTable();
    t.checkpointX = t.checkpointY = kNoRespawnPoint;
    if (!LevelEntityLayerLoad()) return false;
    levelLoad().entityLayerSkipOnce = 1;
    return true;
}

// Builds type-90 records in memory for the triggers of kind 21 and spawns them the way the level's
// own records are spawned. One buffer serves them all, since only its position and trigger fields
// change: type in byte 0, id in 1, x in 3, y in 5, trigger offset in 7.
void SpawnerEntitiesCreate() {
    ByteArray* record = newByteArray(kSpawnerRecordBytes);
    if (!record) return;
    (*record)[0] = kSpawnerType;
    // Id -1 keeps these entities out of the id index.
    zrpack::putShortLE(record, 1, -1);
    for (int32_t n = 0;; n += trigger::kWords) {
        ShortArray* table = levelLoad().triggers.triggerTable;
        // Stops before a trigger record that would reach past the table.
        if (!table || n + trigger::kWords > table->length()) break;
        if ((*table)[n + trigger::kKind] != kSpawnerTriggerKind) continue;
        (*table)[n + trigger::kAux] = kSpawnerAux;
        zrpack::putShortLE(record, 3, (*table)[n + trigger::kX]);
        zrpack::putShortLE(record, 5, (*table)[n + trigger::kY]);
        // The word offset of the trigger record in the table, not its number.
        zrpack::putShortLE(record, 7, n);
        const int32_t count = (*table)[n + trigger::kParam];
        for (int32_t i = 0; i < count; ++i)
            LevelEntitySpawn(record, 0);
    }
    entityStandIn().spawnerReleased = 0;
    entityStandIn().currentSpawner = -1;
    type90AttackerSlot() = -1;
}

} // namespace kelvra
