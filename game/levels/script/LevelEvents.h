#pragma once
// Level events and objectives: starting and ending sequences, the level event codes run by sequence
// tracks, and the scripted event actions. Game thread only.
//
// A sequence is named by its index in the event tables (EventIdFind turns a level's id into it). Starting
// one holds the creatures and the keys until ObjectiveReached; an index the tables do not have starts
// nothing. Event 108 finishes the level: every path that unlocks the next level saves the game before
// the load it requests, so the reload (whose first step reads the saved game back) keeps the unlock.
#include <array>
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class cEntity;

// Per level: the sequence id started when the level is entered from the main menu (-1 none).
inline constexpr std::array<int32_t, 8> kLevelStartEvents = {-1, 7, 19, 19, 82, 140, -1, 24};

// The calls the events and triggers make into the HUD and into entity and world code (stand-ins where
// that code is not built yet). Tests install recording ones; LevelEventServicesReset puts the program's
// back.
struct LevelEventServices {
    void (*hudPinAdd)(int32_t x, int32_t y, int32_t a, int32_t side, int32_t id) = nullptr;
    void (*hudPinRemove)(int32_t id) = nullptr;
    void (*hudSlotStart)(int32_t event) = nullptr;
    void (*entityEffectSpawn)(cEntity* entity, int32_t a, int32_t b) = nullptr;
    void (*entityAssignEvent)(cEntity* entity, int32_t id, int32_t value, int32_t mode,
                              int32_t option) = nullptr;
    void (*moverTriggerStart)(cEntity* mover, int32_t a, int32_t b) = nullptr;
    void (*heroBaseAnimApply)(cEntity* entity, int32_t value) = nullptr;
    void (*pickupShowerStart)(int32_t n) = nullptr;
};
LevelEventServices& levelEventServices();
void LevelEventServicesReset();

// The start of the first step of track 0 of sequence s (what entity code follows as a path); -1 when the
// sequence or its track 0 does not exist.
int32_t EventLastByte(int32_t s);
// Starts sequence s. Sequence index 11 of level 1 starts at most once per level load (in kelvra_qvga,
// ObjectiveFlagSetQvga).
void ObjectiveFlagSet(int32_t s);
// The start itself, with no softkeys set: the hero stopped, the camera free, the sequence at its first
// tick, skippable unless marked otherwise, the creatures frozen, the keys reset. False when sequence s
// does not exist.
bool ObjectiveSequenceStart(int32_t s);
// Ends sequence s (every track of it has finished).
void ObjectiveReached(int32_t s);
// Starts the sequence whose id is id; nothing when no sequence carries it.
void ObjectiveStartById(int32_t id);
// Runs level event `code` whose arguments start at byte p of the track's bytes when the tick t equals
// the step's key time; returns the number of argument bytes in every case.
int32_t LevelEventHandle(int32_t code, ByteArray* track, int32_t p, int32_t t, int32_t keyTime,
                         cEntity* entity);
int32_t LevelEventArgCount(int32_t code);
// Event 108 with its mode: 0 the results; otherwise the next level is unlocked and the game saved, then
// the main menu (mode 1, or after the last level) or the next level is loaded.
void LevelEventEnd(int32_t mode);
// Scripted event i (the index of its first word in the scripted event table); -1 closes the HUD slots.
void ScriptedEventRun(int32_t i);
void EventActionRun(int32_t i, int32_t x, int32_t y, int32_t action, int32_t p1, int32_t p2, int32_t p3);
void HudSlotsClose();

} // namespace kelvra
