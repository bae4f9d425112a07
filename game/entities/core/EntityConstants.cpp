/*
 * Holds the single set of tuning values for the hero and the creatures, and fills it at start-up.
 * EntityConstantsInit clears the set, writes the defaults and allocates the small tables, lets the
 * movement table replace values for the running program, and then computes the fields that depend
 * on them. It reads the library's turn and fixed-point unit and the screen size, so those must be
 * set before it runs. installEntityConstants registers the array fields with the collector, which
 * keeps the tables alive while nothing else refers to them.
 */
#include "game/entities/core/EntityConstants.h"

#include "classlib/vm/StaticClass.h"
#include "game/ConstantTables.h"
#include "game/GameValues.h"
#include "game/entities/core/MovementConstants.h"
#include "game/world/WorldState.h"
#include "gamelib/core/ZRLib.h"

namespace kelvra {

namespace {

// The table receives the addresses of the fields, not their present values, so arrays assigned
// later are covered too. A new array field in EntityConstants has to be added here, or the
// collector will not know of it.
void addEntityConstantRoots(StaticRootTable& table) {
    EntityConstants& e = entityConstants();
    for (IntArray** field :
         {&e.comboPushSpeeds, &e.sharedRect, &e.heroShotSpeeds, &e.attackDamageTable, &e.attackHitStateTable,
          &e.type92BeamColours, &e.type92BeamWindows, &e.attackChoiceTable, &e.levelEntityEntries})
        table.add(field);
    table.add(&e.levelTimeLimits);
    table.add(&e.comboAnims);
}

} // namespace

// The object is created on the first call and stays at one address. Reset and EntityConstantsInit
// assign over it in place, so the registered field addresses remain valid.
EntityConstants& entityConstants() {
    static EntityConstants constants;
    return constants;
}

void EntityConstantsReset() {
    // This also drops every array, sharedRect among them. EntityRectUpdate then returns without
    // touching a box until EntityConstantsInit has run again.
    entityConstants() = EntityConstants{};
}

void installEntityConstants() {
    addStaticRootSource(addEntityConstantRoots);
}

int32_t angleFromDegrees(int32_t degrees) {
    // Multiplying before dividing keeps the precision. With a turn of 256, 135 degrees gives 96,
    // while 175 gives 124 (from 124.4) and 5 gives 3 (from 3.6).
    return zrlib().angleFull * degrees / 360;
}

bool EntityConstantsInit() {
    EntityConstants& e = entityConstants();
    // Starting from a blank set gives the fields not named below, such as type92Beaming, their
    // declared defaults, and a second run carries nothing over from the first.
    e = EntityConstants{};
    const ScreenStatics& screen = getStaticClass().screen;
    const int32_t one = zrlib().FIXED_ONE;

    e.respawnDelay = 5000;
    // A failed allocation leaves at once: fields above it are set, those below keep their
    // defaults, and neither the movement table nor the derived values are applied. The caller must
    // not go on with such a set.
    if (!fillInts(e.comboPushSpeeds, {1024, 1280, 1792, 2560, 3072})) return false;
    e.heroWalkSpeed = 81920;
    e.heroState19Speed = 102400;
    e.heroState19ValueA = 51200;
    e.heroState9Value = 102400;
    e.heroLeapSpeedX = 102400;
    e.heroLeapSpeedY = -138240;
    e.heroJumpValue = -158720;
    e.heroRiseVelocityLimit = -168960;
    e.heroShortJumpSpeedX = 76800;
    e.heroShortJumpSpeedY = -124708;
    e.heroHighJumpSpeedY = -105600;
    e.gravity = 384000;
    e.gravityLow = 256000;
    // Vertical speeds follow the y axis, which grows downward: climbing up is negative and
    // climbing down positive, and gravity is positive.
    e.climbUpSpeed = -61440;
    e.climbDownSpeed = 92160;
    e.heroState12Value = -15360;
    e.climbDropSpeed = 179200;
    e.zoneSpeedX = 38400;
    e.zoneSpeedY = 48640;
    e.zoneDiagonalSpeedX = 27136;
    e.zoneDiagonalSpeedY = 34304;
    e.heroAirAcceleration = 184320;
    e.heroState18TimeLimit = 4000;
    e.heroSlopeJumpSpeedX = 34133;
    e.heroShortJumpVelocity = -79360;
    e.heroSlopeJumpVelocity = -84480;
    e.heroState18SpeedMax = 204800;
    e.heroState18Acceleration = 81920;
    e.heroState22Speed = 61440;
    e.hitKnockbackSpeed = 76800;
    e.heroState2Value = -38400;
    e.heroState36Value = 102400;
    e.dashSpeed = 148480;
    e.heroState6ValueA = 358400;
    e.heroState6ValueB = 409600;
    e.heroState5Brake = 262144;
    e.attackStepSpeed = 46080;
    e.heroState19Push = 4551;
    e.heroState19ValueB = 20480;
    e.heroState19ValueC = 46080;
    e.heroState19ValueD = 92160;
    e.beamWalkSpeed = 38400;
    e.beamRiseSpeed = 122880;
    e.heroHopSpeedX = 117760;
    e.heroHopSpeedY = -25600;
    e.heroTimedOut = 0;
    // The outer array goes into its registered field before the rows are allocated, and a row is
    // stored in it before the next is made. Each level gets a row of its own, so changing one
    // level's limits leaves the others alone.
    e.levelTimeLimits = newObjectArray(nullptr, kLevelCount);
    if (!e.levelTimeLimits) return false;
    for (int32_t level = 0; level < kLevelCount; ++level) {
        IntArray* row = nullptr;
        if (!fillInts(row, {-1})) return false;
        (*e.levelTimeLimits)[level] = row;
    }
    if (!(e.sharedRect = newIntArray(4))) return false;
    e.heroState19ValueE = 51200;
    e.heroState19SlopeMin = 20480;
    e.heroState19SlopeMax = 133120;
    e.heroState19SlopeStep = 10240;
    e.heroAirTimer = 0;
    e.heroMoveAttack = 0;
    e.knockSpeed = 102400;
    e.knockAngleRight = angleFromDegrees(135);
    e.knockAngleLeft = angleFromDegrees(45);
    e.heroWallContact = 0;
    if (!fillBytes(e.comboAnims, {73, 74, 75, -1, -1, 76, 77, 78, 79, 85}) ||
        !fillInts(e.heroShotSpeeds, {480, 600, 800, 1200}))
        return false;
    e.heroAimCursorSpeed = 2560;
    e.targetRingNear = 56320;
    e.targetRingMid = 66560;
    e.targetRingFar = 81920;
    if (!fillInts(e.attackDamageTable, {0, 0, 0, 0, 8, 0, 0, 4, 8, 0, 0, 3, 8, 0, 0, 3, 8, 2, 0, 3}) ||
        !fillInts(e.attackHitStateTable, {2, 3, 3, 4, 3, 2, 3, 3, 4, 3}))
        return false;
    e.screenFlashCount = 0;
    e.screenFlashFrames = 25;
    e.creatureStunTime = 1000;
    e.heroMayLetGo = 1;
    e.chainSwingPump = 2048;
    e.chainHitPush = 65536;
    e.type26PatrolSpeed = 23040;
    e.type26RunSpeed = 61440;
    e.type26SlideSpeed = 46080;
    e.type26LeapSpeed = 102400;
    e.type26MoveSpeed = 102400;
    e.knockBackSpeed = 76800;
    e.type26SlideBrake = 76800;
    // Truncation makes this pair slightly uneven: 124 lies 4 units short of the half turn at 128,
    // while the right angle is 3 units from 0.
    e.type26LeapAngleLeft = angleFromDegrees(175);
    e.type26LeapAngleRight = angleFromDegrees(5);
    e.knockBackAngleRight = angleFromDegrees(135);
    e.knockBackAngleLeft = angleFromDegrees(45);
    e.type26ChargeSpeed = 64000;
    e.type26AttackKind = 0;
    e.type37RunSpeed = 102400;
    e.type37ChargeSpeed = 102400;
    e.type37RiseAngle = angleFromDegrees(90);
    e.type37DropAngle = angleFromDegrees(270);
    e.type37LeapAngleLeft = angleFromDegrees(145);
    e.type37LeapAngleRight = angleFromDegrees(35);
    e.type37LeapSpeed = 243200;
    e.type37RiseSpeed = 524288;
    e.type37DropSpeed = 0;
    e.type37HitPushSpeed = 256000;
    e.type92ChargeSpeed = 51200;
    if (!fillInts(e.type92BeamColours, {0xFFFFFF, 0x7FF9F1, 0x1ADBCF}) ||
        !fillInts(e.type92BeamWindows, {500, 125, 62}))
        return false;
    e.type92BeamX1 = e.type92BeamY1 = e.type92BeamX2 = e.type92BeamY2 = -1;
    e.type40to42State6Speed = 23040;
    e.creatureRunSpeed = 46080;
    e.fallOutSpeed = 158720;
    e.type40to42AngleA = angleFromDegrees(180);
    e.type40to42AngleB = 0;
    e.type40to42AngleC = angleFromDegrees(180);
    e.type40to42AngleD = 0;
    e.type40to42AimAngleA = angleFromDegrees(60);
    e.type40to42AimAngleB = angleFromDegrees(45);
    // A negative angle stays negative here: with a turn of 256 this stores -32 and not 224.
    e.type40to42AimAngleC = angleFromDegrees(-45);
    if (!fillInts(e.attackChoiceTable, {0, 0, 0, 0, 0, 1, 1, 2, 1, 1, 2, 0, 0, 1, 2})) return false;
    e.mode1PlayerSpeedX = 46080;
    e.mode1PlayerSpeedXB = 46080;
    e.mode1PlayerValue = 61440;
    e.mode1PlayerSpeedYB = 46080;
    e.mode1PlayerRiseA = 30720;
    e.mode1PlayerRiseB = 12800;
    e.mode1PlayerRiseC = -56320;
    e.mode1PlayerRiseD = 25600;
    e.mode1ShotSpeed = -143360;
    e.moverDrawValue = 40;
    e.type90WalkSpeed = 11520;
    e.type90ChargeSpeed = 51200;
    e.type90SlideSpeed = 23040;
    e.type90LeapSpeed = 51200;
    e.type90HopSpeed = 35840;
    e.type90SlideBrake = 38400;
    e.type90LeapAngleLeft = angleFromDegrees(130);
    e.type90LeapAngleRight = angleFromDegrees(40);
    e.type90HopAngleRight = angleFromDegrees(135);
    e.type90HopAngleLeft = angleFromDegrees(45);
    if (!fillInts(e.levelEntityEntries, {-1, 1, 2, -1, 3, 4, -1, 5})) return false;

    // The values above are kelvra_vga's; the program's own take their place before anything is derived.
    applyMovementConstants(e, currentVariant().id);
    // Derived values come after the movement table so that they follow the program's own figures.
    // Anything the table might put into the fields assigned from here on is overwritten.
    e.heroState19ValueF = e.heroState19Push * gameValues().anchorSwingKickFactor;
    // The three line speeds start equal at eight times the walk speed; a walk speed of 81920 gives
    // 655360.
    e.lineSpeed = e.lineSpeedB = e.lineSpeedC = e.heroWalkSpeed * 8;
    e.mode1PlayerStartX = screen.viewWidth / 2 * one;
    // The factors apply from left to right, so the position is cut to a whole pixel before it is
    // scaled to fixed point. A view height of 240 gives 180 here and 192 for the limit below.
    e.mode1PlayerStartY = screen.viewHeight * 3 / 4 * one;
    e.mode1PlayerMaxY = screen.viewHeight * 4 / 5 * one;

    // The world's falling trigger objects move at half the gravity. Its own initialiser runs before the
    // gravity exists and would leave them at 0, never falling.
    world().tables.triggerObjectGravity = e.gravity / 2;
    return true;
}

} // namespace kelvra
