#pragma once
// What is left of the entity stand-in: the words of an entity's per-type record, and the few hero and
// spawner statics the level load and release touch. The per-type record readers live with their types.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class cEntity;

inline constexpr int32_t kEntityRecordWords = 12;

struct EntityStandInStatics {
    int32_t stageIndex = 0;
    int32_t spawnerReleased = 0;
    int32_t currentSpawner = -1;
    // The entity reference statics the level release clears (the level-2 special entity among them).
    cEntity* entityRefs[4] = {};
    // The hero's time-out timer in ms; -1 for none.
    int32_t heroTimeLeft = -1;
};

EntityStandInStatics& entityStandIn();
void EntityStandInReset();
void installEntityStandIn();

// Word n of the entity's per-type record (made on first use).
void EntityRecordWordSet(cEntity* entity, int32_t n, int32_t value);
int32_t EntityRecordWord(const cEntity* entity, int32_t n);

} // namespace kelvra
