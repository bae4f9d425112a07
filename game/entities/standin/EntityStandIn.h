#pragma once
// Stand-in until the entity subsystem lands: the per-type record initialisers of the level entity records
// (each sets the fields the level record gives and nothing more) and the few hero and spawner statics the
// level load touches. The real entity code replaces this file.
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
    // The entity the hero holds (null none), set and cleared by hero and entity code.
    cEntity* heldEntity = nullptr;
    // The hero's time-out timer in ms; -1 for none.
    int32_t heroTimeLeft = -1;
};

EntityStandInStatics& entityStandIn();
void EntityStandInReset();
void installEntityStandIn();

// Word n of the entity's per-type record (made on first use).
void EntityRecordWordSet(cEntity* entity, int32_t n, int32_t value);
int32_t EntityRecordWord(const cEntity* entity, int32_t n);

// The per-type record initialisers: each reads its record at data[offset] and answers its length.
int32_t Type8RecordInit(cEntity* e, ByteArray* data, int32_t offset);
int32_t Type22RecordInit(cEntity* e, ByteArray* data, int32_t offset);
int32_t Type37RecordInit(cEntity* e, ByteArray* data, int32_t offset);
int32_t Type40to42RecordInit(cEntity* e, ByteArray* data, int32_t offset);
int32_t Type90RecordInit(cEntity* e, ByteArray* data, int32_t offset);
int32_t Type92RecordInit(cEntity* e, ByteArray* data, int32_t offset);

} // namespace kelvra
