// Stand-in until the entity subsystem lands (see EntityStandIn.h).
#include "game/entities/standin/EntityStandIn.h"

#include <algorithm>

#include "classlib/util/Random.h"
#include "classlib/vm/StaticClass.h"
#include "game/entities/core/Entity.h"
#include "game/flow/FlowState.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelBytes.h"
#include "game/world/WorldState.h"
#include "game/world/map/PlayMap.h"
#include "game/world/map/SpatialGrid.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/ASprite.h"

namespace kelvra {

namespace {

constexpr int32_t kFlagsCreature = (1 << 1) | (1 << 4) | (1 << 5);
constexpr int32_t kDefaultLayer = 3;

void addStandInRoots(StaticRootTable& table) {
    EntityStandInStatics& s = entityStandIn();
    for (cEntity*& ref : s.entityRefs)
        table.add(&ref);
    table.add(&s.heldEntity);
}

int32_t healthFactor() {
    IntArray* table = world().tables.difficultyHealthFactor;
    const int32_t d = levels().progress.difficulty;
    return table && d >= 0 && d < table->length() ? (*table)[d] : 1;
}

void placeAt(cEntity* e, ByteArray* data, int32_t offset) {
    e->x = e->prevX = le16At(data, offset + 3) << 8;
    e->y = e->prevY = le16At(data, offset + 5) << 8;
}

} // namespace

EntityStandInStatics& entityStandIn() {
    static EntityStandInStatics statics;
    return statics;
}

void EntityStandInReset() {
    entityStandIn() = EntityStandInStatics{};
}

void installEntityStandIn() {
    addStaticRootSource(addStandInRoots);
}

void EntityRecordWordSet(cEntity* entity, int32_t n, int32_t value) {
    if (!entity || n < 0 || n >= kEntityRecordWords) return;
    if (!entity->params) entity->params = newIntArray(kEntityRecordWords);
    if (entity->params) (*entity->params)[n] = value;
}

int32_t EntityRecordWord(const cEntity* entity, int32_t n) {
    if (!entity || !entity->params || n < 0 || n >= entity->params->length()) return 0;
    return (*entity->params)[n];
}

int32_t Type46RecordInit(cEntity* e, ByteArray* data, int32_t offset) {
    EntityRecordWordSet(e, 10, le16At(data, offset + 3));
    EntityRecordWordSet(e, 11, le16At(data, offset + 5));
    EntityRecordWordSet(e, 0, s8At(data, offset + 9));
    EntityRecordWordSet(e, 5, u8At(data, offset + 10));
    EntityRecordWordSet(e, 6, s8At(data, offset + 11));
    e->sprite = levelSprite(s8At(data, offset + 13));
    EntityRecordWordSet(e, 7, s8At(data, offset + 14));
    EntityRecordWordSet(e, 8, s8At(data, offset + 15));
    EntityRecordWordSet(e, 9, s8At(data, offset + 16));
    EntityRecordWordSet(e, 1, -1);
    EntityRecordWordSet(e, 2, -1);
    EntityRecordWordSet(e, 4, -1);
    e->x = e->y = e->prevX = e->prevY = 0;
    e->timer = -1;
    e->state = 0;
    e->health = e->startHealth = healthFactor() * 10;
    EntityLayerSet(e, kDefaultLayer);
    return 17;
}

int32_t Type48RecordInit(cEntity* e, ByteArray* data, int32_t offset) {
    EntityRecordWordSet(e, 3, le16At(data, offset + 3));
    EntityRecordWordSet(e, 4, le16At(data, offset + 5));
    EntityRecordWordSet(e, 0, s8At(data, offset + 7));
    e->sprite = levelSprite(s8At(data, offset + 9));
    EntityRecordWordSet(e, 5, s8At(data, offset + 10));
    EntityRecordWordSet(e, 6, s8At(data, offset + 11));
    e->x = e->y = e->prevX = e->prevY = 0;
    EntityLayerSet(e, kDefaultLayer);
    return 12;
}

int32_t Type57RecordInit(cEntity* e, ByteArray* data, int32_t offset) {
    placeAt(e, data, offset);
    EntityRecordWordSet(e, 0, s8At(data, offset + 7));
    e->sprite = levelSprite(s8At(data, offset + 9));
    EntityRecordWordSet(e, 1, s8At(data, offset + 10));
    EntityRecordWordSet(e, 2, s8At(data, offset + 11));
    EntityLayerSet(e, kDefaultLayer);
    return 12;
}

int32_t Type75to85RecordInit(cEntity* e, ByteArray* data, int32_t offset) {
    EntityRecordWordSet(e, 4, s8At(data, offset + 7));
    EntityRecordWordSet(e, 0, s8At(data, offset + 9));
    EntityRecordWordSet(e, 5, s8At(data, offset + 10));
    EntityRecordWordSet(e, 6, s8At(data, offset + 11));
    EntityRecordWordSet(e, 7, s8At(data, offset + 13));
    EntityRecordWordSet(e, 1, -1);
    EntityRecordWordSet(e, 2, -1);
    e->sprite = levelSprite(6);
    e->x = e->y = e->prevX = e->prevY = 0;
    e->timer = -1;
    e->state = 0;
    e->health = e->startHealth = 100;
    EntityLayerSet(e, kDefaultLayer);
    return 14;
}

} // namespace kelvra
