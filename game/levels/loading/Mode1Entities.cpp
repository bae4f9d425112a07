// The entities of a play-mode-1 level: each chunk's movers and pick-ups spawned once per section that uses
// the chunk (a mover's filter byte may keep it to one section), shifted to that section's top; the
// trigger tables sized for the triggers the chunk objects will file; and the hero, which stays outside
// the pool.
#include <string>

#include "classlib/vm/StaticClass.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityContacts.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/movers/Movers.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/flow/loading/Transition.h"
#include "game/levels/loading/LevelBytes.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/loading/LevelLoaders.h"
#include "game/levels/loading/Mode1Load.h"
#include "game/levels/loading/Mode1LoadState.h"
#include "game/world/WorldState.h"
#include "game/world/camera/CameraState.h"
#include "game/world/map/PlayMap.h"
#include "game/world/map/SpatialGrid.h"
#include "game/world/pickups/Pickups.h"
#include "gamelib/data/Pack.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {

namespace {

constexpr int32_t kNoFilter = -1;

int32_t px(int32_t v) {
    return (v + 128) >> 8;
}

bool pathMover(int32_t type) {
    return type == 46 || (type >= 75 && type <= 85);
}

// The byte that keeps a mover to one section, -1 for every section; 0 past the types that have one.
int32_t filterByteOffset(int32_t type) {
    if (type == 48 || type == 57) return 8;
    if (pathMover(type)) return 12;
    return 0;
}

// The entity the last spawn filled, or null when it took no slot.
cEntity* spawned(int32_t countBefore) {
    const int32_t count = entityTable().entityCount;
    return count > countBefore ? entityAt(count - 1) : nullptr;
}

// Places the new entity of record `type` in section s, whose top is `top` pixels down the map.
void placeInSection(cEntity* e, int32_t type, int32_t s, int32_t top) {
    if (!e) return;
    if (type == 48) {
        EntityShiftCellOffset(e, top);
    } else if (type == 57) {
        e->y += top << 8;
        e->prevY = e->y;
        if (ShortArray* grid = world().grid.entityGrid) {
            if (e->gridCell != -1) GridRemoveEntity(grid, e);
            GridInsertEntity(grid, e, GridCellAt(grid, px(e->x), px(e->y)));
        }
    } else if (pathMover(type)) {
        EntityRecordWordSet(e, 1, s);
    }
}

// A new entity outside the pool, as a spawn makes one.
cEntity* heroCreate() {
    auto* hero = newObject<cEntity>();
    if (!hero) return nullptr;
    hero->gridCell = -1;
    hero->health = 1;
    hero->attachedObject = -1;
    hero->poolIndex = -1;
    hero->type = kCraftType;
    return hero;
}

} // namespace

bool Mode1LevelEntitiesSetup() {
    Mode1LoadStatics& m = mode1Load();
    const int32_t t = Mode1TileSize();
    const int32_t columns = t > 0 ? PlayMapWidth() / t : 0;
    if (columns < 1) {
        LoadFailureDetail("the play-mode-1 map has no columns to place the entities in");
        return false;
    }
    m.mode1ChunkCursor = 0;
    if (!EntityTableInit()) return false;
    const int32_t pack = Mode1ObjectPack();
    if (!LevelPackOpen(pack)) return false;

    int32_t triggers = 0;
    for (; mode1Load().mode1ChunkCursor < Mode1ChunkCount(); mode1Load().mode1ChunkCursor += 1) {
        const int32_t k = mode1Load().mode1ChunkCursor;
        ByteArray* data = LevelEntryRead(pack, k + 1);
        if (!data) {
            PackStreamClose();
            return false;
        }
        bool reported = false;
        for (int32_t s = 0; s < Mode1SectionCount(); ++s) {
            if (Mode1SectionChunk(s) != k) continue;
            IntArray* offsets = mode1Load().mode1SectionOffsets;
            const int32_t top = offsets && s < offsets->length() ? (*offsets)[s] * t / columns : 0;
            const int32_t end = Mode1ObjectWalk(data, [&](int32_t offset, int32_t) {
                const int32_t type = s8At(data, offset);
                if (le16At(data, offset) == kMode1TriggerRecord) {
                    triggers += 1;
                } else if (type == 30) {
                    LevelPickupSpawn(data, offset, top);
                } else {
                    const int32_t filter = s8At(data, offset + filterByteOffset(type));
                    if (filter != kNoFilter && filter != s) return;
                    const int32_t before = entityTable().entityCount;
                    LevelEntitySpawn(data, offset);
                    placeInSection(spawned(before), type, s, top);
                }
            });
            if (end < data->length() && !reported) {
                reported = true;
                DebugPrintf(
                    "%s entry %d stops at byte %d: a record of type %d has no known size, or does not "
                    "fit\n",
                    LevelPackLabel(pack).c_str(), k + 1, end, s8At(data, end));
            }
        }
    }
    PackStreamClose();
    dropPendingException();

    // The trigger tables, filled as the chunk objects are filed.
    TriggerTables& tt = levelLoad().triggers;
    tt.triggerTable = newShortArray(trigger::kWords * triggers);
    tt.triggerTableCopy = newShortArray(trigger::kWords * triggers);
    camera().cameraZones = nullptr;
    tt.fallingPlatformStates = nullptr;
    tt.triggerTouchCount = newByteArray(trigger::kWords * triggers);
    tt.triggerTouchedNow = newByteArray(trigger::kWords * triggers);
    mode1Load().mode1ChunkCursor = 0;
    if (!tt.triggerTable || !tt.triggerTableCopy || !tt.triggerTouchCount || !tt.triggerTouchedNow)
        return false;

    // The hero of this mode is not a level record and takes no pool slot.
    cEntity* hero = heroCreate();
    if (!hero) return false;
    entityTable().heroEntity = hero;
    Type47RecordInit(hero, nullptr, 0);
    hero->drawParam = -1;
    hero->drawParamTarget = -1;
    return LevelStepClean(LevelPackLabel(pack) + " chunk objects");
}

} // namespace kelvra
