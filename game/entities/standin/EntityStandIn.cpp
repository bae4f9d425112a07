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

void creature(cEntity* e, int32_t spriteSlot, int32_t health) {
    e->sprite = levelSprite(spriteSlot);
    e->flags |= kFlagsCreature;
    e->health = e->startHealth = health;
}

int32_t px(int32_t v) {
    return (v + 128) >> 8;
}

// Words 0..3 of a patrolling creature: its x range in increasing order and the top and bottom of its
// sprite's first animation frame.
void patrol(cEntity* e, int32_t d) {
    const int32_t a = px(e->x), b = px(e->x) + d;
    EntityRecordWordSet(e, 0, std::min(a, b));
    EntityRecordWordSet(e, 2, std::max(a, b));
    int32_t top = 0, bottom = 0;
    if (e->sprite) {
        if (IntArray* rect = newIntArray(4)) {
            SpriteAnimFrameBounds(e->sprite, rect, 0, 0, 0, 0, 0);
            top = (*rect)[1];
            bottom = (*rect)[3];
        }
    }
    EntityRecordWordSet(e, 1, top);
    EntityRecordWordSet(e, 3, bottom);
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

int32_t Type8RecordInit(cEntity* e, ByteArray* data, int32_t offset) {
    placeAt(e, data, offset);
    const int32_t sub = s8At(data, offset + 7);
    EntityRecordWordSet(e, 0, sub);
    for (int32_t w = 3; w <= 8; ++w) {
        int32_t v = le16At(data, offset + 8 + 2 * (w - 3));
        if (w == 5) v = v * PlayMapTileSize() / 5;
        EntityRecordWordSet(e, w, v);
    }
    EntityRecordWordSet(e, 9, s8At(data, offset + 20));
    const int32_t w3 = EntityRecordWord(e, 3), w4 = EntityRecordWord(e, 4), w6 = EntityRecordWord(e, 6);
    EntityRecordWordSet(e, 1, sub == 4 ? (w4 + w6) * 80 : sub == 3 ? (w4 + w3) * 80 : 0);
    EntityRecordWordSet(e, 10, sub == 4 ? 6 : 0);
    EntityRecordWordSet(e, 11, sub == 4 ? 8 : 0);
    e->sprite = levelSprite(sub == 0 || sub == 3 || sub == 5 ? 1 : 24);
    e->requestedState = sub == 2 || sub == 5 ? 10 : sub == 3 ? 6 : 0;
    e->health = e->startHealth = healthFactor() * 20;
    EntityLayerSet(e, kDefaultLayer);
    return 21;
}

int32_t Type22RecordInit(cEntity* e, ByteArray* data, int32_t offset) {
    placeAt(e, data, offset);
    e->vx = le16At(data, offset + 7) << 8;
    e->vy = -(std::abs(le16At(data, offset + 9)) << 8);
    EntityRecordWordSet(e, 0, le16At(data, offset + 11));
    e->sprite = levelSprite(4);
    e->health = e->startHealth = 8;
    EntityLayerSet(e, kDefaultLayer);
    return 13;
}

int32_t Type37RecordInit(cEntity* e, ByteArray* data, int32_t offset) {
    placeAt(e, data, offset);
    EntityRecordWordSet(e, 0, le16At(data, offset + 7) << 8);
    EntityRecordWordSet(e, 1, le16At(data, offset + 9) << 8);
    EntityRecordWordSet(e, 3, e->x);
    EntityRecordWordSet(e, 4, e->y);
    EntityRecordWordSet(e, 5, 0);
    EntityRecordWordSet(e, 6, 0);
    creature(e, 20, 180);
    EntityLayerSet(e, kDefaultLayer);
    return 11;
}

int32_t Type40to42RecordInit(cEntity* e, ByteArray* data, int32_t offset) {
    placeAt(e, data, offset);
    const int32_t d = le16At(data, offset + 7);
    creature(e, 25, healthFactor() * 39);
    patrol(e, d);
    e->facing = d < 0 ? 1 : 0;
    EntityRecordWordSet(e, 4, s8At(data, offset + 9));
    EntityLayerSet(e, kDefaultLayer);
    return 10;
}

int32_t Type90RecordInit(cEntity* e, ByteArray* data, int32_t offset) {
    placeAt(e, data, offset);
    EntityRecordWordSet(e, 0, le16At(data, offset + 7));
    EntityRecordWordSet(e, 1, 0);
    EntityRecordWordSet(e, 2, 0);
    java_util_Random* random = zrlib().sharedRandom;
    const int32_t r = random ? random->nextInt() : 0;
    EntityRecordWordSet(e, 3, 90 + (r == INT32_MIN ? 0 : std::abs(r)) % 30);
    creature(e, 29, healthFactor() * 19);
    e->facing = 0;
    EntityLayerSet(e, kDefaultLayer);
    return 9;
}

int32_t Type92RecordInit(cEntity* e, ByteArray* data, int32_t offset) {
    placeAt(e, data, offset);
    const int32_t w0 = le16At(data, offset + 7) << 8, w1 = le16At(data, offset + 9) << 8;
    EntityRecordWordSet(e, 0, w0);
    EntityRecordWordSet(e, 1, w1);
    EntityRecordWordSet(e, 2, e->x);
    EntityRecordWordSet(e, 3, e->y);
    EntityRecordWordSet(e, 9, e->x);
    EntityRecordWordSet(e, 7, e->y);
    EntityRecordWordSet(e, 8, e->x + w0);
    EntityRecordWordSet(e, 6, e->y + w1);
    creature(e, 39, 180);
    EntityLayerSet(e, kDefaultLayer);
    return 11;
}

} // namespace kelvra
