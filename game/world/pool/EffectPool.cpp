/*
 * Holds the fixed pool of moving effects, each a record of ints with an animation player of the
 * same index. EffectPoolAlloc finds a record and PoolRecordFill sets it up; EffectPoolFrameUpdate
 * then moves every live record, runs the step of its kind and advances its player. Kind 6 records
 * also sit in a linked list, newest at the head, so that the oldest can be taken over when the
 * pool is full. EffectPoolCreate must succeed first, as it makes the arrays that the list and the
 * players depend on.
 */
#include "game/world/pool/EffectPool.h"

#include "classlib/vm/StaticClass.h"
#include "game/entities/core/EntityConstants.h"
#include "game/levels/LevelsState.h"
#include "game/world/WorldState.h"
#include "game/world/map/PlayMap.h"
#include "game/world/pool/EffectRecords.h"
#include "game/world/pool/Emitters.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/JavaInt.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/vm/Allocation.h"

namespace kelvra {

using namespace poolrec;

namespace {

// Kinds 5, 6 and 12 play their animation once; the others loop.
bool playsOnce(int32_t kind) {
    return kind == 5 || kind == 6 || kind == 12;
}

} // namespace

// The answer is null for a number outside the level's sprites or when none are loaded, so callers
// test it.
ASprite* levelSprite(int32_t n) {
    ObjectArray* sprites = world().level.featureSprites;
    if (!sprites || n < 0 || n >= sprites->length()) return nullptr;
    return static_cast<ASprite*>((*sprites)[n]);
}

ZRLibPlayer* poolPlayer(int32_t index) {
    return static_cast<ZRLibPlayer*>((*effectState().effectPlayers)[index]);
}

bool EffectPoolCreate() {
    PoolStatics& p = effectState();
    p.poolRect = newIntArray(4);
    p.effectPool = newIntArray(kPoolInts);
    p.effectPlayers = newObjectArray(nullptr, kPoolRecordCount);
    if (!p.poolRect || !p.effectPool || !p.effectPlayers) return false;
    return PoolPlayersCreate();
}

// Needs the arrays from EffectPoolCreate. It empties every record and the recycle list together,
// since a list entry left over would point at a record that is free.
bool PoolPlayersCreate() {
    PoolStatics& p = effectState();
    if (!p.effectPool || !p.effectPlayers) return false;
    for (int32_t i = 0; i < kPoolRecordCount; ++i) {
        auto* player = newObject<ZRLibPlayer>();
        if (!player) return false;
        player->initDefault();
        (*p.effectPlayers)[i] = player;
        poolRecordFree(i * kPoolRecordInts);
        p.recycleListed[i] = 0;
    }
    p.recycleHead = p.recycleTail = -1;
    return EmitterTableInit();
}

void PoolRelease() {
    PoolStatics& p = effectState();
    if (p.effectPlayers)
        for (int32_t i = 0; i < p.effectPlayers->length(); ++i)
            (*p.effectPlayers)[i] = nullptr;
    p.effectPlayers = nullptr;
    p.effectPool = nullptr;
    p.poolRect = nullptr;
    p.emitters = nullptr;
    p.recycleHead = p.recycleTail = -1;
    for (uint8_t& listed : p.recycleListed)
        listed = 0;
}

// Returns the index of the record, or -1. A free record is preferred; only kind 6 may take over a
// used one, so other kinds fail when the pool is full.
int32_t EffectPoolAlloc(ASprite* sprite, int32_t kind, int32_t anim, int32_t x, int32_t y, int32_t vx,
                        int32_t vy, int32_t damage, int32_t flags, int32_t launcher) {
    PoolStatics& p = effectState();
    if (!p.effectPool || !p.effectPlayers) return -1;
    for (int32_t offset = 0; offset < kPoolInts; offset += kPoolRecordInts)
        if (poolField(offset, kKind) == kFree)
            return PoolRecordFill(offset, sprite, kind, anim, x, y, vx, vy, damage, flags, launcher);
    if (kind != 6) return -1;
    // New records are pushed at the head, so the tail is the oldest one in the list.
    const int32_t tail = p.recycleTail;
    if (tail == -1) return -1;
    // A particle never takes over one created in the same frame.
    if (poolField(tail, kCreatedFrame) == zrlib().frameCount) return -1;
    return PoolRecordFill(tail, sprite, kind, anim, x, y, vx, vy, damage, flags, launcher);
}

int32_t PoolRecordFill(int32_t offset, ASprite* sprite, int32_t kind, int32_t anim, int32_t x, int32_t y,
                       int32_t vx, int32_t vy, int32_t damage, int32_t flags, int32_t launcher) {
    PoolStatics& p = effectState();
    const int32_t index = offset / kPoolRecordInts;
    // A record taken over is still in the list. It must be unlinked before it is pushed again, or
    // its neighbours would keep links to its old place.
    if (p.recycleListed[index]) PoolRecycleListUnlink(offset);
    poolField(offset, kCreatedFrame) = zrlib().frameCount;
    poolField(offset, kKind) = kind;
    poolField(offset, kX) = poolField(offset, kPrevX) = x;
    poolField(offset, kY) = poolField(offset, kPrevY) = y;
    poolField(offset, kVx) = vx;
    poolField(offset, kVy) = vy;
    poolField(offset, kDamage) = damage;
    poolField(offset, kFlags) = flags;
    poolField(offset, kLauncher) = launcher;

    ZRLibPlayer* player = poolPlayer(index);
    player->setSprite(sprite);
    if (kind == 6) {
        // For kind 6 the upper 16 bits of damage hold the emitter number. When that emitter is in
        // the timed state, no animation is started here.
        if (!EmitterHasState(damage >> 16, emitter::kTimed)) AnimPlayerSetAnim(player, anim, 1);
        PoolRecycleListPush(offset);
    } else if (playsOnce(kind)) {
        AnimPlayerSetAnim(player, anim, 1);
    } else if (kind == 9) {
        // The fire timer; the spawner gives the direction animation.
        poolField(offset, kCreatedFrame) = 0;
    } else {
        AnimPlayerSetAnim(player, anim, -1);
    }
    // Kinds below 7 are mirrored when they move left; from 7 on the flags are cleared whatever the
    // direction.
    player->m_flipFlags = (vx < 0 && kind < 7) ? 1 : 0;
    return index;
}

// After pushing A, B and C the head is C and the tail is A. The first push into an empty list sets
// both ends.
void PoolRecycleListPush(int32_t offset) {
    PoolStatics& p = effectState();
    poolField(offset, kRecyclePrev) = -1;
    poolField(offset, kRecycleNext) = p.recycleHead;
    if (p.recycleHead != -1)
        poolField(p.recycleHead, kRecyclePrev) = offset;
    else
        p.recycleTail = offset;
    p.recycleHead = offset;
    p.recycleListed[offset / kPoolRecordInts] = 1;
}

// The record must be in the list, because its links are followed as they stand. At either end the
// head or tail moves to the neighbour, and removing the only record leaves both at -1.
void PoolRecycleListUnlink(int32_t offset) {
    PoolStatics& p = effectState();
    const int32_t prev = poolField(offset, kRecyclePrev);
    const int32_t next = poolField(offset, kRecycleNext);
    if (prev != -1)
        poolField(prev, kRecycleNext) = next;
    else
        p.recycleHead = next;
    if (next != -1)
        poolField(next, kRecyclePrev) = prev;
    else
        p.recycleTail = prev;
    p.recycleListed[offset / kPoolRecordInts] = 0;
}

void EffectPoolFrameUpdate() {
    PoolStatics& p = effectState();
    if (!p.effectPool || !p.effectPlayers) return;
    const int32_t level = levels().play.currentLevel;
    if (level != 4 && level != 5) EffectEmittersUpdate();

    const int32_t viewX = PlayMapViewX();
    const int32_t viewY = TileLayerOrigin(kPlayMapLayer);
    const int32_t half = zrlib().FIXED_ONE / 2;
    const int32_t dt = zrlib().frameDelta;
    const int32_t gravity = entityConstants().gravity;
    using namespace jint;
    for (int32_t i = 0; i < kPoolRecordCount; ++i) {
        const int32_t r = i * kPoolRecordInts;
        const int32_t kind = poolField(r, kKind);
        if (kind == kFree) continue;
        // Records live within one screen's margin around the view.
        const int32_t px = add(poolField(r, kX), half) >> 8;
        const int32_t py = add(poolField(r, kY), half) >> 8;
        // With a picture 240 wide and the view at 1000, a record lives from 760 to 1480. The test
        // uses the position before this frame's move, so one that crosses the edge now is freed in
        // the next update.
        if (px < viewX - PlayPictureWidth() || px > viewX + 2 * PlayPictureWidth() ||
            py < viewY - PlayPictureHeight() || py > viewY + 2 * PlayPictureHeight()) {
            poolRecordFree(r);
            continue;
        }
        // The previous position is saved before the move, so that it and the new one together span
        // this frame's path.
        poolField(r, kPrevX) = poolField(r, kX);
        poolField(r, kPrevY) = poolField(r, kY);
        // Gravity is added before the move, so this frame's step already uses the new speed.
        if (poolField(r, kFlags) & kFlagGravity)
            poolField(r, kVy) = add(poolField(r, kVy), div(mul(gravity, dt), 1000));
        // Speeds are in 1/256 pixel a second: 15360 (60 pixels) over 16 ms adds 245, just under
        // one pixel, and the fraction stays in the position.
        poolField(r, kX) = add(poolField(r, kX), div(mul(poolField(r, kVx), dt), 1000));
        poolField(r, kY) = add(poolField(r, kY), div(mul(poolField(r, kVy), dt), 1000));
        EffectRecordUpdate(kind, r, i);
        // A kind step reaches the hero, whose code may drop the pool.
        if (!p.effectPlayers) return;
        poolPlayer(i)->update(dt);
    }
}

// Restarts the player with a looping animation, even for kinds that PoolRecordFill plays once.
void PoolPlayerSetAnim(int32_t index, int32_t anim) {
    AnimPlayerSetAnim(poolPlayer(index), anim, -1);
}

} // namespace kelvra
