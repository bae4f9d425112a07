#pragma once
// The entity and hero constants the game's last static initialiser sets (EntityConstantsInit): speeds,
// accelerations and angles, timings and small tables. It runs after the game library's initialiser, so
// the turn and the fixed-point unit are known, and angles are given here in degrees.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

struct EntityConstants {
    int32_t respawnDelay = 0; // ms a defeated type-26 entity stays away; the save loader sets it anew
    IntArray* comboPushSpeeds = nullptr;
    int32_t heroWalkSpeed = 0;
    int32_t heroState19Speed = 0, heroState19ValueA = 0;
    int32_t heroState9Value = 0;
    int32_t heroJumpValue = 0;
    int32_t heroRiseVelocityLimit = 0;
    int32_t gravity = 0, gravityLow = 0;
    int32_t climbUpSpeed = 0, climbDownSpeed = 0;
    int32_t heroState12Value = 0;
    int32_t climbDropSpeed = 0;
    int32_t zoneSpeedX = 0, zoneSpeedY = 0, zoneDiagonalSpeedX = 0, zoneDiagonalSpeedY = 0;
    int32_t heroAirAcceleration = 0;
    int32_t heroState18TimeLimit = 0;
    int32_t heroShortJumpVelocity = 0;
    int32_t heroState18SpeedMax = 0, heroState18Acceleration = 0;
    int32_t heroState22Speed = 0;
    int32_t hitKnockbackSpeed = 0;
    int32_t heroState2Value = 0, heroState36Value = 0;
    int32_t dashSpeed = 0;
    int32_t heroState6ValueA = 0, heroState6ValueB = 0;
    int32_t heroState5Brake = 0;
    int32_t attackStepSpeed = 0;
    int32_t heroState19Push = 0, heroState19ValueB = 0, heroState19ValueC = 0, heroState19ValueD = 0;
    int32_t beamWalkSpeed = 0, beamRiseSpeed = 0;
    int8_t heroTimedOut = 0;
    ObjectArray* levelTimeLimits = nullptr; // int[8][]: per level its section time limits, {-1} none
    IntArray* sharedRect = nullptr;
    int32_t heroState19ValueE = 0, heroState19ValueF = 0;
    int32_t heroState19SlopeMin = 0, heroState19SlopeMax = 0, heroState19SlopeStep = 0;
    int32_t lineSpeed = 0, lineSpeedB = 0, lineSpeedC = 0;
    int32_t heroAirTimer = 0;
    int8_t heroMoveAttack = 0;
    int32_t knockSpeed = 0, knockAngleRight = 0, knockAngleLeft = 0;
    int8_t heroWallContact = 0;
    ByteArray* comboAnims = nullptr;
    IntArray* heroShotSpeeds = nullptr;
    int32_t heroAimCursorSpeed = 0;
    int32_t targetRingNear = 0, targetRingMid = 0, targetRingFar = 0;
    IntArray* attackDamageTable = nullptr;
    IntArray* attackHitStateTable = nullptr;
    int32_t screenFlashCount = 0, screenFlashFrames = 0;
    int32_t creatureStunTime = 0;
    int8_t heroMayLetGo = 0;
    int32_t chainSwingPump = 0, chainHitPush = 0;
    int32_t type26PatrolSpeed = 0, type26RunSpeed = 0, type26SlideSpeed = 0, type26LeapSpeed = 0;
    int32_t type26MoveSpeed = 0;
    int32_t knockBackSpeed = 0;
    int32_t type26SlideBrake = 0;
    int32_t type26LeapAngleLeft = 0, type26LeapAngleRight = 0;
    int32_t knockBackAngleRight = 0, knockBackAngleLeft = 0;
    int32_t type26ChargeSpeed = 0;
    int32_t type26AttackKind = 0;
    int32_t type37RunSpeed = 0, type37ChargeSpeed = 0;
    int32_t type37RiseAngle = 0, type37DropAngle = 0, type37LeapAngleLeft = 0, type37LeapAngleRight = 0;
    int32_t type37LeapSpeed = 0, type37RiseSpeed = 0, type37DropSpeed = 0, type37HitPushSpeed = 0;
    int8_t type92AtRowB = 0, type92Defeated = 0;
    int8_t type92CornerBits = 0; // the corner type 92 was last placed at
    int32_t type92ChargeSpeed = 0;
    int8_t type92HitHero = 0;
    int32_t type92ShotIndex = 0;
    int8_t type92Beaming = 0;
    IntArray* type92BeamColours = nullptr;
    IntArray* type92BeamWindows = nullptr;
    int32_t type92BeamX1 = 0, type92BeamY1 = 0, type92BeamX2 = 0, type92BeamY2 = 0;
    int8_t type92BeamHitDone = 0;
    int8_t type40to42State11Flag = 0;
    int32_t type40to42State6Speed = 0;
    int32_t fallOutSpeed = 0;
    int32_t type40to42AngleA = 0, type40to42AngleB = 0, type40to42AngleC = 0, type40to42AngleD = 0;
    int32_t type40to42AimAngleA = 0, type40to42AimAngleB = 0, type40to42AimAngleC = 0;
    IntArray* attackChoiceTable = nullptr;
    int32_t mode1PlayerSpeedX = 0, mode1PlayerSpeedXB = 0, mode1PlayerValue = 0, mode1PlayerSpeedYB = 0;
    int32_t mode1PlayerStartX = 0, mode1PlayerStartY = 0, mode1PlayerMaxY = 0;
    int32_t mode1PlayerRiseA = 0, mode1PlayerRiseB = 0, mode1PlayerRiseC = 0, mode1PlayerRiseD = 0;
    int32_t mode1ShotSpeed = 0;
    int32_t moverDrawValue = 0;
    int8_t mode1PlayerFlag = 0;
    int32_t type90WalkSpeed = 0, type90ChargeSpeed = 0, type90SlideSpeed = 0, type90LeapSpeed = 0;
    int32_t type90HopSpeed = 0, type90SlideBrake = 0;
    int32_t type90LeapAngleLeft = 0, type90LeapAngleRight = 0, type90HopAngleRight = 0,
            type90HopAngleLeft = 0;
    IntArray* levelEntityEntries = nullptr;
    // The jump take-off speeds of hero states 7 and 9 beside the ones above, and the type 40-42 run speed.
    int32_t heroLeapSpeedX = 0, heroLeapSpeedY = 0;
    int32_t heroShortJumpSpeedX = 0, heroShortJumpSpeedY = 0, heroHighJumpSpeedY = 0;
    int32_t heroSlopeJumpSpeedX = 0, heroSlopeJumpVelocity = 0;
    int32_t heroHopSpeedX = 0, heroHopSpeedY = 0;
    int32_t creatureRunSpeed = 0;
};

EntityConstants& entityConstants();
void EntityConstantsReset();
// Sets every field to the running program's value (kelvra_vga's, then the movement table's column for the
// program); also the world's falling speed of trigger objects, which is half the gravity. False
// when the object pool ran out.
bool EntityConstantsInit();
// An angle in degrees as 256ths of a turn (the library's turn), truncated toward zero.
int32_t angleFromDegrees(int32_t degrees);
// Makes the constants' reference fields collector roots (part of installGameEntities).
void installEntityConstants();

} // namespace kelvra
