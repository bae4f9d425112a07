#pragma once
// Play mode 0's trigger pass: the entries the hero touched since the last frame (swept along its move
// so a fast hero cannot pass through one), run by kind, and the per-frame steps of the falling and
// sinking platforms. Touch counters go 0, then up while in contact (held at 127), then negated for the
// first frame without contact, then 0. Game thread only.
#include <cstdint>

namespace kelvra {

inline constexpr int32_t kTouchCountMax = 127;

struct TriggerRunStatics {
    int8_t cameraZoneHeld = 0;
    int32_t sinkingPlatformDelay = 0; // ms before the platform under the hero sinks
    int32_t fallingPlatformSpeed = 0; // 24.8 units per second
    int32_t scrollSpeedTarget = 0;    // 24.8 units per second
    int32_t moverEffectLevel = 0;
    int8_t heroState49AfterSequence = 0; // the hero enters state 49 when the sequence releases it
};
inline constexpr int32_t kScrollSpeedBase = 25600;
TriggerRunStatics& triggerRun();
void TriggerRunReset();

void TriggersFindTouched();
void TriggersRunTouched(int32_t x, int32_t y, int32_t ox, int32_t oy, int32_t count);
// Runs entry n by its kind.
void LevelTriggerRun(int32_t n);
void FallingPlatformsUpdate();
// The sinking platform n under or after the hero.
void TriggerHeroCrossing(int32_t n);
// Spawner n releases the first of its waiting creatures on screen; at most two released ones are active.
void TriggerHeroContact(int32_t n);
// Starts the waiting path movers whose record matches entry n's param and aux.
void TriggerMovingObjectsAct(int32_t n);
// A barrier (kind 4) starts the sequence its param names and is used up; other kinds: nothing.
void TriggerObjectiveCheck(int32_t n);

} // namespace kelvra
