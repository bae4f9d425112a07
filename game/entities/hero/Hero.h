#pragma once
// The hero's operations that its parts call across files: the frame and the record, the box, paints and
// action input, the controls and ground states, the bounds-zone states and the zone overlay. The hero is
// the entity of type 7 (entityTable().heroEntity). Every request goes through cEntity::requestState.
//
// Game thread only.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class cEntity;

// Messages of a hero state handler: 0 enter, 1 update, 2 paint, 3 leave.
using HeroStateHandler = void (*)(cEntity* hero, int32_t message);

// ---- The frame and the record (HeroFrame.cpp, HeroRecord.cpp) ----
void HeroUpdate(cEntity* hero);
void HeroDraw(cEntity* hero);
void HeroStateDispatcher(cEntity* hero, int32_t message);
void HeroHitBoxCheck(cEntity* hero);
void HeroFallCheck(cEntity* hero);
// Reads the hero's 7-byte level record at data[offset]; answers 7.
int32_t HeroRecordInit(cEntity* hero, ByteArray* data, int32_t offset);

// ---- Box, paints and action input (HeroBox.cpp, HeroPaint.cpp, HeroAction.cpp) ----
// The hero's box into the shared rectangle (left, top, right, bottom).
void HeroRect(cEntity* hero);
void HeroFollowHeldPoint(cEntity* hero);
void HeroAfterImagesDraw(cEntity* hero);
void HeroLevelTimerImageDraw(cEntity* hero);
void HeroRopeDraw(cEntity* hero);
void HeroActionInput(cEntity* hero);
void HeroTargetedAction(cEntity* hero, int32_t range);
void HeroBaseAnimApply(cEntity* hero);
void HeroTrailRecord(cEntity* hero);

// ---- Controls and ground states (HeroControls.cpp, HeroGround.cpp) ----
void doubleTapDetect();
void HeroWallGrabCheck(cEntity* hero);
int32_t heroActionKeyCheck(cEntity* hero);
bool HeroTurnKeyHeld(cEntity* hero);
int32_t HeroJumpInput(cEntity* hero);
// With the stored key 1, 7, 8 or 9: vx by the key and the held direction keys, state 7 requested, true.
bool HeroJumpByStoredKey(cEntity* hero);
bool HeroWithinHeldTarget(cEntity* hero);
void HeroState0(cEntity* hero, int32_t message);
void HeroState5(cEntity* hero, int32_t message);
void HeroState6(cEntity* hero, int32_t message);
// 0 when it requested the fall (the caller stops), 1 to go on.
int32_t HeroStepOffObject(cEntity* hero);
// Whether the hero stands on a live chain point. With onLevelObject set and heldSegment -1 or a point
// freed since, onLevelObject and flag 7 are cleared with a diagnostic and the answer is false.
bool HeroOnLevelObject(cEntity* hero);

// ---- Bounds-zone states and the zone overlay (HeroZone.cpp) ----
void HeroZoneCamera(cEntity* hero);
void HeroState13(cEntity* hero, int32_t message);
void HeroState15(cEntity* hero, int32_t message);
void HeroState16(cEntity* hero, int32_t message);
void HeroState16Body(cEntity* hero);
void HeroZoneOverlayDraw(cEntity* entity);

// ---- Jumps, falls, crouching, crawling and sliding (HeroJump.cpp, HeroFall.cpp) ----
// The landing state's update after a jump or a bounce.
void HeroState11Step(cEntity* hero);
// The dust of a landing on a level object of `kind`, at the hero's feet (HeroDust.cpp).
void HeroDustBurst(cEntity* hero, int32_t kind);

// ---- Walls and ledges (HeroLedge.cpp; the state handlers are in HeroLedge.h) ----
// The update of the wall state 13: jump off, action key, climb up, slide down (down overrides up).
void HeroState13Body(cEntity* hero);

// ---- Targets and aim (HeroTargeting.cpp; the fight's states are in HeroCombat.h) ----
// Chooses heldTarget among the creatures around the hero: the nearest ring wins, ahead before behind
// in one ring. The ring of the choice (3 nearest, 1 farthest, negative behind); 0 and heldTarget kept
// when none qualifies. With flag 20 the held target is kept and only rated.
int32_t FindNearestTarget(cEntity* hero);
// The aim animation (108..116, looping) toward a 24.8 point seen from two tiles above the hero.
void HeroAimPose(cEntity* hero, int32_t tx, int32_t ty);
// The blinking crosshair at (aimX, aimY) during the aim animations 108..117.
void heroOverlayDraw(cEntity* hero);
void HeroSideStripsDraw(int32_t x, int32_t bottom, cEntity* hero);
void OverlayImagesDraw(cEntity* entity, int32_t x, int32_t y, int32_t width, int32_t height);
// The play update's questions about what the hero holds: whether its held level object is of kind 10,
// and the anchor it holds (-1 none).
bool HeroHeldObjectIsKind10(const cEntity* hero);
int32_t HeroHeldAnchor(const cEntity* hero);

// ---- Chains and level objects (HeroGrip.cpp, HeroLevelContact.cpp; the rest is in HeroChain.h) ----
// The hero's box swept over this frame's movement through the level objects not masked out: 1 when it
// grabbed, landed, was hurt or knocked a rider off (0 for a landing the movement keys turn into a move).
int32_t HeroBoxVsLevelObjects(cEntity* hero, int32_t mask);
// On a breakable object's chain, at or above yLimit, the hero crossed the attach point since its jump
// began: it lets go and the chain is cut; 1 then, else 0.
int32_t HeroChainEndCheck(cEntity* hero, int32_t yLimit);
// Moves the grip along the chain by a signed speed (24.8 per second); the hero turns that way. On a chain
// without an attach point, or crossing a breakable one's, the hero lets go.
void HeroMoveAlongChain(cEntity* hero, int32_t v);

// ---- Animation helpers every hero state shares (HeroAnim.cpp) ----
// Starts animation a once (looping: for ever) unless it already plays unfinished.
void HeroPlayOnce(cEntity* hero, int32_t animation);
void HeroPlayLooping(cEntity* hero, int32_t animation);
// No animation, or a counted one that has finished.
bool HeroAnimOver(const cEntity* hero);
// Plays game sound id while game sound is on; -1 (a sound the program does not play there) plays nothing.
void HeroSoundCue(int32_t id);

} // namespace kelvra
