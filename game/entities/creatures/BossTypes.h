#pragma once
// The record readers and behaviour states of the level boss (type 37), the corner-hopping boss (92), the
// spawned attackers (90) and the launcher that throws the hero (22). The types' dispatch, paint, update and
// stun are CreatureTypes.h's; the dispatch sends the states built here to these handlers (messages 0
// enter, 1 update, 2 paint, 3 leave). Every request goes through cEntity::requestState; where one update
// makes several, they follow the rule in order and the last accepted one wins. Game thread only.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class cEntity;

// ---- Type 37 (Type37.cpp) ----
// Reads the 11-byte record at data[offset]: position, the x range, 180 health; answers 11.
int32_t Type37RecordInit(cEntity* e, ByteArray* data, int32_t offset);
void Type37State0(cEntity* e, int32_t message);
void Type37State2(cEntity* e, int32_t message);
void Type37State4(cEntity* e, int32_t message);
void Type37State5(cEntity* e, int32_t message);
void Type37State6(cEntity* e, int32_t message);
void Type37State7(cEntity* e, int32_t message);
void Type37State8(cEntity* e, int32_t message);
void Type37State9(cEntity* e, int32_t message);
void Type37State10(cEntity* e, int32_t message);
// The size of the slam's shadow for a creature `height` pixels above its ground line: {width, height}.
struct ShadowSize {
    int32_t width, height;
};
ShadowSize Type37ShadowSize(int32_t frameWidth, int32_t frameHeight, int32_t height, int32_t canvasHeight);

// The level end (game state 23) after the boss's defeat, with the game sounds stopped; nothing while the
// level end is current, pending or just left (BossLevelEnd.cpp).
void BossLevelEndRequest();

// ---- Type 92 (Type92.cpp) ----
// Reads the 11-byte record at data[offset]: the corner rectangle, 180 health, first state 7; answers 11.
int32_t Type92RecordInit(cEntity* e, ByteArray* data, int32_t offset);
void Type92State0(cEntity* e, int32_t message);
void Type92State2(cEntity* e, int32_t message);
void Type92State4(cEntity* e, int32_t message);
void Type92State5(cEntity* e, int32_t message);
void Type92State6(cEntity* e, int32_t message);
void Type92State7(cEntity* e, int32_t message);
void Type92State9(cEntity* e, int32_t message);
void Type92State10(cEntity* e, int32_t message);
// The paint of state 10: stores the beam segment (map pixels) from the shown frame's marker 0 and draws
// its layers.
void Type92BeamDraw(cEntity* e);
// The beam segment of beam `shot` (0 along the row, 1 across, 2 along the column) from a start point on
// the screen, for the corner the creature was last placed at: {sx, sy, ex, ey} on the screen.
struct BeamSegment {
    int32_t sx, sy, ex, ey;
};
BeamSegment Type92BeamSegment(const cEntity* e, int32_t shot, int32_t sx, int32_t sy, int32_t viewX,
                              int32_t viewY);

// ---- Type 90 (Type90States.cpp) ----
// Reads the 9-byte record the spawner builds; answers 0 (the spawner ignores the length).
int32_t Type90RecordInit(cEntity* e, ByteArray* data, int32_t offset);
// The preferred distance for a generator draw n: 90..119 for every n.
int32_t Type90PreferredDistance(int32_t n);
void Type90State0(cEntity* e, int32_t message);
void Type90State2(cEntity* e, int32_t message);
void Type90State4(cEntity* e, int32_t message);
void Type90State5(cEntity* e, int32_t message);
void Type90State6(cEntity* e, int32_t message);
void Type90State8(cEntity* e, int32_t message);
void Type90State9(cEntity* e, int32_t message);
void Type90State10(cEntity* e, int32_t message);
void Type90State11(cEntity* e, int32_t message);
void Type90CrouchStart(cEntity* e);
// The table index of the one type-90 creature allowed to charge; -1 free.
int32_t& type90AttackerSlot();
// At a restart after the hero's defeat (hero state 34): the type-90 creatures back to their spawners,
// dormant, and the table's count one past the last of them. Nothing in any other hero state.
void Type90RecallToSpawners();

// ---- Type 22 (Type22.cpp) ----
// Reads the 13-byte record at data[offset]: the throw velocity (always upward) and the variant; answers 13.
int32_t Type22RecordInit(cEntity* e, ByteArray* data, int32_t offset);
void Type22State0Body(cEntity* e);
void Type22HeroLaunch(cEntity* e);

} // namespace kelvra
