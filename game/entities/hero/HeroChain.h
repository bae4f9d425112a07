#pragma once
// The hero on beams, chains and ropes: the beam states 41-44 and 46, the hold of state 19, the hook rope
// of states 20 and 21, the rope pull of 45, the catch on a line of 47, and the grip operations they share.
// The hero's grip is a chain point of its own (heldSegment) linked into the held object's chain, so the
// chain solver moves it with the rest. A grip of -1 is no grip: pushes on it, reads of it and frees of it
// do nothing.
//
// Game thread only.
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace kelvra {

class cEntity;

// ---- Beams (HeroBeam.cpp) ----
void HeroState41(cEntity* hero, int32_t message);
void HeroState42(cEntity* hero, int32_t message);
void HeroState43(cEntity* hero, int32_t message);
void HeroState44(cEntity* hero, int32_t message);
void HeroState46(cEntity* hero, int32_t message);

// ---- The grip (HeroGrip.cpp) ----
// One grip step of `speed` (24.8 per second, > 0) toward the chain's first (back) or last (forward) point.
void HeroGripStepBack(cEntity* hero, int32_t speed);
void HeroGripStepForward(cEntity* hero, int32_t speed);
// HeroDustBurst one time in three, by the shared generator.
void HeroDustBurstMaybe(cEntity* hero, int32_t kind);
// The hero lets go (state 10 asked for, onLevelObject cleared even when refused) and the chain is cut at
// `point`.
void HeroChainRelease(int32_t object, int32_t point);
// Each frame of state 19: the swing pose by the grip's angle from the chain's first point, and the snap
// of a breakable object whose swing stands or turns after 200 ms of holding.
void HeroSegmentPose(cEntity* hero);
// The held object of the grip (its owner), -1 without a grip.
int32_t HeroGripObject(const cEntity* hero);
// Frees the hero's grip point when it has one; heldSegment becomes -1.
void HeroGripFree(cEntity* hero);
// Adds to the grip's push (nothing without a grip).
void HeroGripPush(cEntity* hero, int32_t dx, int32_t dy);
// An emitter started at map pixel (x, y) with these (field, value) pairs and restarted; its offset, or -1.
int32_t HeroEmitterBurst(int32_t x, int32_t y, std::initializer_list<std::pair<int32_t, int32_t>> fields);
// Apply now: the pending change applied with its leave message, and the new state entered in this frame.
void HeroApplyNow(cEntity* hero);

// ---- State 19 (HeroHang.cpp) ----
void HeroState19(cEntity* hero, int32_t message);
void HeroState19Body(cEntity* hero);

// ---- The hook rope (HeroHook.cpp) ----
void HeroState20(cEntity* hero, int32_t message);
void HeroState21(cEntity* hero, int32_t message);
// The farthest anchor a throw from a ledge takes (pixels): three quarters of the screen height.
int32_t HeroAnchorReach();

// ---- The rope pull and the catch on a line (HeroLine.cpp) ----
void HeroState45(cEntity* hero, int32_t message);
void HeroState47(cEntity* hero, int32_t message);
void HeroState47Body(cEntity* hero);

// ---- Level objects and platform triggers (HeroLevelContact.cpp) ----
// HeroBoxVsLevelObjects is declared in Hero.h. The trigger runner's actions: the sinking platform of
// entry n (trigger kind 8) and the falling platform of entry n (kind 5).
void HeroZoneEnter(int32_t n);
void HeroZoneLand(int32_t n);

} // namespace kelvra
