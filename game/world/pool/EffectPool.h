#pragma once
// The effect pool: 256 records of 14 ints in effectPool and 256 animation players, record i owning
// player i. Every short-lived projectile, shot, rolling object, effect and particle of a level lives here;
// nothing is allocated while playing. A spawn takes the first free record; with none free only a particle
// may take over the oldest listed particle, never one created in the current frame.
//
// The particle recycle list holds each record at most once, and only records whose current fill is a
// particle or that were freed since: every fill first unlinks a listed record, and a particle fill pushes
// it at the head. So a takeover, which only happens with every record live, always meets a live particle.
// A record is freed by writing -1 into its kind and nothing else.
//
// Without a pool (between levels) nothing spawns and the frame update does nothing. Game thread only.
#include <cstdint>

#include "game/world/pool/PoolState.h"

namespace kelvra {

class ASprite;
class ZRLibPlayer;

// Creates poolRect, the records and the players, then resets the pool (PoolPlayersCreate). False when
// the object pool ran out.
bool EffectPoolCreate();
// New players in every slot, every record free, the recycle list empty and the emitters reset: every
// live record, player and emitter is dropped.
bool PoolPlayersCreate();
// Drops the players, the records, poolRect and the emitters.
void PoolRelease();

// The index of the filled record, or -1 when nothing was spawned. x, y in 24.8; vx, vy in 24.8 per
// second.
int32_t EffectPoolAlloc(ASprite* sprite, int32_t kind, int32_t anim, int32_t x, int32_t y, int32_t vx,
                        int32_t vy, int32_t damage, int32_t flags = 0, int32_t launcher = 0);
// Fills the record at offset; returns its player index.
int32_t PoolRecordFill(int32_t offset, ASprite* sprite, int32_t kind, int32_t anim, int32_t x, int32_t y,
                       int32_t vx, int32_t vy, int32_t damage, int32_t flags, int32_t launcher);
// The list operations; unlinking leaves the record's own links as they were.
void PoolRecycleListPush(int32_t offset);
void PoolRecycleListUnlink(int32_t offset);

// Once per play frame, after the entities have moved: the emitters (not in levels 4 and 5), then per live
// record the cull, gravity, motion, the kind step and the player's update.
void EffectPoolFrameUpdate();
// Player index gets animation anim, looping (no restart while it plays unfinished).
void PoolPlayerSetAnim(int32_t index, int32_t anim);

// Record access for the kinds, emitters and spawners. No checks: offsets come from the pool itself.
inline int32_t& poolField(int32_t offset, int32_t field) {
    return (*effectState().effectPool)[offset + field];
}
ZRLibPlayer* poolPlayer(int32_t index);
inline void poolRecordFree(int32_t offset) {
    poolField(offset, poolrec::kKind) = poolrec::kFree;
}

} // namespace kelvra
