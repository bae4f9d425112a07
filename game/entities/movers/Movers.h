#pragma once
// The movers of play mode 1 and its craft. Types 46 and 75-85 follow a level sequence from a screen
// origin, type 48 is a turret at a map origin that may follow one too, type 57 a crate on the map; all of
// them die by damage. Type 47 is the craft the player steers in a band of the picture; it is the hero of
// this mode (entityTable().heroEntity).
//
// Sequence time counts mover ticks: updates in which entityTable().frameCycleTime is 0. A mover's
// sequence index -1 (an unknown id) runs nothing and its track cursor is -1.
//
// Per-type record words (params):
//   46:    0 sequence, 1 its section (play mode 1), 2 sequence time (-1 idle), 3 cursor, 4 -1,
//          5 and 6 the screen origin, 7 drop kind (-1 none), 8 health after a reset, 9 palette,
//          10 and 11 the record's x and y;
//   75-85: the same 0-3 and 5-7, 4 the record's byte 7, 8-11 zero;
//   48:    0 sequence, 1 sequence time (-1 restarts), 2 cursor, 3 and 4 the map origin, 5 the record's
//          byte 10, 6 start health;
//   57:    0 animation, 1 destruction animation, 2 start health.
//
// Game thread only.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class cEntity;

inline constexpr int32_t kMoverType46 = 46, kCraftType = 47, kTurretType = 48, kCrateType = 57;
inline constexpr int32_t kMoverFirst75 = 75, kMoverLast85 = 85;

inline bool IsScriptMover(int32_t type) {
    return type == kMoverType46 || (type >= kMoverFirst75 && type <= kMoverLast85);
}

// What the movers and the craft reach outside the entity code: the host clock of the craft's blink.
struct MoverServices {
    int64_t (*clockMs)() = nullptr;
};
MoverServices& moverServices();

struct MoverStatics {
    // frameCount when moversDestroyed last reached 4 or 10 at a type 76-85 death burst.
    int32_t moverKillFrame = 0;
    // A track that ran past its end has been reported.
    int8_t badTrackReported = 0;
    // The craft's exit: set while no fire key is held, it turns the wind-up into the charge.
    int8_t chargeRequest = 0;
};
MoverStatics& moverStatics();
// Statics and services back to their start.
void MoversReset();

// ---- Records and resets (MoverRecords.cpp) ----
// Each reads its level record at data[offset] and answers its length (17, 14, 12, 12).
int32_t Type46RecordInit(cEntity* e, ByteArray* data, int32_t offset);
int32_t Type75to85RecordInit(cEntity* e, ByteArray* data, int32_t offset);
int32_t Type48RecordInit(cEntity* e, ByteArray* data, int32_t offset);
int32_t Type57RecordInit(cEntity* e, ByteArray* data, int32_t offset);
// The craft has no record: the data is not read. Answers 0.
int32_t Type47RecordInit(cEntity* e, ByteArray* data, int32_t offset);
// 46 and 75-85 back to their start, idle; 75-85 on sequence 31, parked off screen.
void MoverReset(cEntity* e);
void Type48Reset(cEntity* e);
void Type57Reset(cEntity* e);
// By type: 46, 75-85, 47, 48, 57; others are left alone.
void MovingEntityReset(cEntity* e);
// Every entity of the table but the hero.
void MovingEntitiesReset();
// The two emitters of a mover's destruction at map pixel (x, y).
void MoverBurst(int32_t x, int32_t y);
// A type-57 crate dies at once: its destruction animation, state 4, the burst.
void MoverDestroy(cEntity* e);
// The screen clear: 46 and 48 on screen take 9999, 57 on screen is destroyed (not in state 4); flag 7
// of every entity is cleared.
void OnScreenMoversDestroy();

// ---- The sequence step (MoverStep.cpp) ----
// One mover tick of sequence `script` at time `now` for the entity from `cursor`; the new cursor. At
// the end of every track a type-48 entity gets time -1, any other MoverTrackReset.
int32_t MoverStep(int32_t script, int32_t now, cEntity* entity, int32_t cursor);

// ---- Updates and paints (MoverUpdates.cpp, MoverPaint.cpp) ----
void Type46Update(cEntity* e);
void Type75to85Update(cEntity* e);
void Type48Update(cEntity* e);
void Type57Update(cEntity* e);
void Type46Draw(cEntity* e);
// kelvra_qvga's offset copy of a mover or the craft: the player's current frame drawn at (x, y) from level
// sprite `slot` with the player's transform, no palette or screen effect touched; nothing without a
// player, a shown frame, flip flags in 0..7 or that frame in the sprite.
void MoverFrameCopyDraw(const cEntity* e, int32_t slot, int32_t x, int32_t y);
void Type75to85Draw(cEntity* e);
void Type48Draw(cEntity* e);
void Type57Draw(cEntity* e);
// The offset copies of 46 and the craft are drawn small: the scaling screen effect on, and the
// player's scale set for its next render.
inline constexpr int32_t kMoverShadeEffect = 11, kMoverShadeScale = 30;
void MoverShadeScaleSet(cEntity* e);
// Effect pattern `pattern` at each anchor of the entity's shown frame; `value` is not read.
void EntityEffectSpawn(cEntity* e, int32_t pattern, int32_t value);

// ---- The craft (Craft.cpp) ----
void Type47Update(cEntity* e);
void Type47Move(cEntity* e);
void Type47SmashCheck(cEntity* e);
void Type47Draw(cEntity* e);

// Registers types 46, 47, 48, 57 and 75-85 with the entity frame.
void MoverTypesInstall();

} // namespace kelvra
