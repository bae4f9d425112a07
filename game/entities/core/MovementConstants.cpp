/*
 * Holds one compile-time table that ties a constant's kelvra_vga number to the rule for its
 * kelvra_qvga number and to the EntityConstants member that keeps it. Small builders fill the
 * rows, and two static_asserts stop the build when the table breaks its own rules. movementValue
 * computes a row's number for a program, readMovementConstant follows the row's member pointer to
 * the number held now, and applyMovementConstants runs movementValue over the table and stores the
 * results that differ. The table never changes; the live values belong to the EntityConstants
 * object passed in, which must already hold the kelvra_vga numbers because only differences are
 * written.
 */
#include "game/entities/core/MovementConstants.h"

#include <array>

namespace kelvra {

namespace {

using E = EntityConstants;
using Rule = MovementRule;

// The builders initialise MovementConstant by position, so their lists must follow the order of
// the struct's members. The -1 is the element index of a row that is no array element, and the 0
// fills qvga, which this rule does not read. They are constexpr so that the static_asserts below
// can examine the finished table.
constexpr MovementConstant half(int16_t place, const char* name, int32_t E::*field, int32_t vga) {
    return {place, name, field, nullptr, nullptr, -1, vga, Rule::half, 0, false};
}
// Differs from half only in the rule: both programs get the same number, so applyMovementConstants
// never writes such a row.
constexpr MovementConstant keep(int16_t place, const char* name, int32_t E::*field, int32_t vga) {
    return {place, name, field, nullptr, nullptr, -1, vga, Rule::keep, 0, false};
}
// For a constant kept in an int8_t member. The rule is fixed to keep because the apply step writes
// through the int field pointer alone, which is null here.
constexpr MovementConstant flag(int16_t place, const char* name, int8_t E::*field, int32_t vga) {
    return {place, name, nullptr, field, nullptr, -1, vga, Rule::keep, 0, false};
}
// Names one element of an int array that the constants hold by pointer; the array may be absent or
// too short at run time, which readMovementConstant checks. The rule is fixed to keep for the same
// reason as in flag.
constexpr MovementConstant element(int16_t place, const char* name, IntArray* E::*array, int8_t index,
                                   int32_t vga) {
    return {place, name, nullptr, nullptr, array, index, vga, Rule::keep, 0, false};
}
// Sets the derived mark, which makes applyMovementConstants pass the row over whatever its rule
// says; movementValue still answers for it. The qvga argument matters only with Rule::value: place
// 64 gives 91000, where halving 364080 would have given 182040.
constexpr MovementConstant derived(int16_t place, const char* name, int32_t E::*field, int32_t vga, Rule rule,
                                   int32_t qvga = 0) {
    return {place, name, field, nullptr, nullptr, -1, vga, rule, qvga, true};
}
// A row with no name and no member pointer, so it can be neither read nor stored. Its number and
// rule still count for movementValue, and its place keeps the numbering without gaps.
constexpr MovementConstant unread(int16_t place, int32_t vga, Rule rule) {
    return {place, nullptr, nullptr, nullptr, nullptr, -1, vga, rule, 0, false};
}

// Names follow the entity constants; the jump take-off speeds and the creature run speed the hero and
// creature code will read are named here first. The anchor swing kick (64) is the push times a factor
// that kelvra_qvga halves on top of the halved push.
constexpr std::array kRows{
    keep(1, "respawnDelay", &EntityConstants::respawnDelay, 5000),
    element(2, "comboPushSpeeds", &EntityConstants::comboPushSpeeds, 0, 1024),
    element(3, "comboPushSpeeds", &EntityConstants::comboPushSpeeds, 1, 1280),
    element(4, "comboPushSpeeds", &EntityConstants::comboPushSpeeds, 2, 1792),
    element(5, "comboPushSpeeds", &EntityConstants::comboPushSpeeds, 3, 2560),
    element(6, "comboPushSpeeds", &EntityConstants::comboPushSpeeds, 4, 3072),
    unread(7, 512, Rule::keep),
    half(8, "heroWalkSpeed", &EntityConstants::heroWalkSpeed, 81920),
    unread(9, 135680, Rule::half),
    unread(10, 46080, Rule::half),
    half(11, "heroState19Speed", &EntityConstants::heroState19Speed, 102400),
    half(12, "heroState19ValueA", &EntityConstants::heroState19ValueA, 51200),
    half(13, "heroLeapSpeedX", &EntityConstants::heroLeapSpeedX, 102400),
    half(14, "heroLeapSpeedY", &EntityConstants::heroLeapSpeedY, -138240),
    half(15, "heroState9Value", &EntityConstants::heroState9Value, 102400),
    half(16, "heroJumpValue", &EntityConstants::heroJumpValue, -158720),
    unread(17, -158720, Rule::half),
    half(18, "heroRiseVelocityLimit", &EntityConstants::heroRiseVelocityLimit, -168960),
    half(19, "heroShortJumpSpeedX", &EntityConstants::heroShortJumpSpeedX, 76800),
    half(20, "heroShortJumpSpeedY", &EntityConstants::heroShortJumpSpeedY, -124708),
    half(21, "heroHighJumpSpeedY", &EntityConstants::heroHighJumpSpeedY, -105600),
    half(22, "gravity", &EntityConstants::gravity, 384000),
    half(23, "gravityLow", &EntityConstants::gravityLow, 256000),
    unread(24, -13200, Rule::half),
    half(25, "climbUpSpeed", &EntityConstants::climbUpSpeed, -61440),
    half(26, "climbDownSpeed", &EntityConstants::climbDownSpeed, 92160),
    half(27, "heroState12Value", &EntityConstants::heroState12Value, -15360),
    half(28, "climbDropSpeed", &EntityConstants::climbDropSpeed, 179200),
    half(29, "zoneSpeedX", &EntityConstants::zoneSpeedX, 38400),
    half(30, "zoneSpeedY", &EntityConstants::zoneSpeedY, 48640),
    half(31, "zoneDiagonalSpeedX", &EntityConstants::zoneDiagonalSpeedX, 27136),
    half(32, "zoneDiagonalSpeedY", &EntityConstants::zoneDiagonalSpeedY, 34304),
    unread(33, 25600, Rule::half),
    unread(34, 38400, Rule::half),
    half(35, "heroAirAcceleration", &EntityConstants::heroAirAcceleration, 184320),
    keep(36, "heroState18TimeLimit", &EntityConstants::heroState18TimeLimit, 4000),
    half(37, "heroSlopeJumpSpeedX", &EntityConstants::heroSlopeJumpSpeedX, 34133),
    half(38, "heroShortJumpVelocity", &EntityConstants::heroShortJumpVelocity, -79360),
    half(39, "heroSlopeJumpVelocity", &EntityConstants::heroSlopeJumpVelocity, -84480),
    half(40, "heroState18SpeedMax", &EntityConstants::heroState18SpeedMax, 204800),
    half(41, "heroState18Acceleration", &EntityConstants::heroState18Acceleration, 81920),
    half(42, "heroState22Speed", &EntityConstants::heroState22Speed, 61440),
    half(43, "hitKnockbackSpeed", &EntityConstants::hitKnockbackSpeed, 76800),
    unread(44, 38400, Rule::half),
    half(45, "heroState2Value", &EntityConstants::heroState2Value, -38400),
    half(46, "heroState36Value", &EntityConstants::heroState36Value, 102400),
    half(47, "dashSpeed", &EntityConstants::dashSpeed, 148480),
    half(48, "heroState6ValueA", &EntityConstants::heroState6ValueA, 358400),
    half(49, "heroState6ValueB", &EntityConstants::heroState6ValueB, 409600),
    half(50, "heroState5Brake", &EntityConstants::heroState5Brake, 262144),
    half(51, "attackStepSpeed", &EntityConstants::attackStepSpeed, 46080),
    unread(52, 122880, Rule::half),
    unread(53, 7680, Rule::half),
    unread(54, 15360, Rule::half),
    half(55, "heroState19Push", &EntityConstants::heroState19Push, 4551),
    half(56, "heroState19ValueB", &EntityConstants::heroState19ValueB, 20480),
    half(57, "heroState19ValueC", &EntityConstants::heroState19ValueC, 46080),
    half(58, "heroState19ValueD", &EntityConstants::heroState19ValueD, 92160),
    half(59, "beamWalkSpeed", &EntityConstants::beamWalkSpeed, 38400),
    half(60, "beamRiseSpeed", &EntityConstants::beamRiseSpeed, 122880),
    half(61, "heroHopSpeedX", &EntityConstants::heroHopSpeedX, 117760),
    half(62, "heroHopSpeedY", &EntityConstants::heroHopSpeedY, -25600),
    keep(63, "heroState19ValueE", &EntityConstants::heroState19ValueE, 51200),
    derived(64, "heroState19ValueF", &EntityConstants::heroState19ValueF, 364080, Rule::value, 91000),
    half(65, "heroState19SlopeMin", &EntityConstants::heroState19SlopeMin, 20480),
    half(66, "heroState19SlopeMax", &EntityConstants::heroState19SlopeMax, 133120),
    half(67, "heroState19SlopeStep", &EntityConstants::heroState19SlopeStep, 10240),
    derived(68, "lineSpeed", &EntityConstants::lineSpeed, 655360, Rule::half),
    derived(69, "lineSpeedB", &EntityConstants::lineSpeedB, 655360, Rule::half),
    derived(70, "lineSpeedC", &EntityConstants::lineSpeedC, 655360, Rule::half),
    half(71, "knockSpeed", &EntityConstants::knockSpeed, 102400),
    keep(72, "knockAngleRight", &EntityConstants::knockAngleRight, 96),
    keep(73, "knockAngleLeft", &EntityConstants::knockAngleLeft, 32),
    keep(74, "heroAimCursorSpeed", &EntityConstants::heroAimCursorSpeed, 2560),
    unread(75, 76800, Rule::keep),
    unread(76, 96, Rule::keep),
    unread(77, 32, Rule::keep),
    half(78, "targetRingNear", &EntityConstants::targetRingNear, 56320),
    half(79, "targetRingMid", &EntityConstants::targetRingMid, 66560),
    half(80, "targetRingFar", &EntityConstants::targetRingFar, 81920),
    keep(81, "screenFlashFrames", &EntityConstants::screenFlashFrames, 25),
    keep(82, "creatureStunTime", &EntityConstants::creatureStunTime, 1000),
    flag(83, "heroMayLetGo", &EntityConstants::heroMayLetGo, 1),
    keep(84, "chainSwingPump", &EntityConstants::chainSwingPump, 2048),
    keep(85, "chainHitPush", &EntityConstants::chainHitPush, 65536),
    half(86, "type26PatrolSpeed", &EntityConstants::type26PatrolSpeed, 23040),
    half(87, "type26RunSpeed", &EntityConstants::type26RunSpeed, 61440),
    half(88, "type26SlideSpeed", &EntityConstants::type26SlideSpeed, 46080),
    half(89, "type26LeapSpeed", &EntityConstants::type26LeapSpeed, 102400),
    half(90, "type26MoveSpeed", &EntityConstants::type26MoveSpeed, 102400),
    half(91, "knockBackSpeed", &EntityConstants::knockBackSpeed, 76800),
    half(92, "type26SlideBrake", &EntityConstants::type26SlideBrake, 76800),
    keep(93, "type26LeapAngleLeft", &EntityConstants::type26LeapAngleLeft, 124),
    keep(94, "type26LeapAngleRight", &EntityConstants::type26LeapAngleRight, 3),
    keep(95, "knockBackAngleRight", &EntityConstants::knockBackAngleRight, 96),
    keep(96, "knockBackAngleLeft", &EntityConstants::knockBackAngleLeft, 32),
    keep(97, "type26ChargeSpeed", &EntityConstants::type26ChargeSpeed, 64000),
    half(98, "type37RunSpeed", &EntityConstants::type37RunSpeed, 102400),
    unread(99, 122880, Rule::half),
    unread(100, 81920, Rule::half),
    half(101, "type37ChargeSpeed", &EntityConstants::type37ChargeSpeed, 102400),
    unread(102, 122880, Rule::half),
    unread(103, 122880, Rule::half),
    keep(104, "type37RiseAngle", &EntityConstants::type37RiseAngle, 64),
    keep(105, "type37DropAngle", &EntityConstants::type37DropAngle, 192),
    keep(106, "type37LeapAngleLeft", &EntityConstants::type37LeapAngleLeft, 103),
    keep(107, "type37LeapAngleRight", &EntityConstants::type37LeapAngleRight, 24),
    half(108, "type37LeapSpeed", &EntityConstants::type37LeapSpeed, 243200),
    half(109, "type37RiseSpeed", &EntityConstants::type37RiseSpeed, 524288),
    half(110, "type37HitPushSpeed", &EntityConstants::type37HitPushSpeed, 256000),
    half(111, "type92ChargeSpeed", &EntityConstants::type92ChargeSpeed, 51200),
    unread(112, 128000, Rule::keep),
    half(113, "type40to42State6Speed", &EntityConstants::type40to42State6Speed, 23040),
    half(114, "creatureRunSpeed", &EntityConstants::creatureRunSpeed, 46080),
    half(115, "fallOutSpeed", &EntityConstants::fallOutSpeed, 158720),
    keep(116, "type40to42AngleA", &EntityConstants::type40to42AngleA, 128),
    keep(117, "type40to42AngleC", &EntityConstants::type40to42AngleC, 128),
    unread(118, 128, Rule::keep),
    keep(119, "type40to42AimAngleA", &EntityConstants::type40to42AimAngleA, 42),
    keep(120, "type40to42AimAngleB", &EntityConstants::type40to42AimAngleB, 32),
    keep(121, "type40to42AimAngleC", &EntityConstants::type40to42AimAngleC, -32),
    keep(122, "mode1PlayerSpeedX", &EntityConstants::mode1PlayerSpeedX, 46080),
    keep(123, "mode1PlayerSpeedXB", &EntityConstants::mode1PlayerSpeedXB, 46080),
    keep(124, "mode1PlayerValue", &EntityConstants::mode1PlayerValue, 61440),
    keep(125, "mode1PlayerSpeedYB", &EntityConstants::mode1PlayerSpeedYB, 46080),
    derived(126, "mode1PlayerStartX", &EntityConstants::mode1PlayerStartX, 81920, Rule::half),
    derived(127, "mode1PlayerStartY", &EntityConstants::mode1PlayerStartY, 92160, Rule::half),
    derived(128, "mode1PlayerMaxY", &EntityConstants::mode1PlayerMaxY, 98304, Rule::half),
    keep(129, "mode1PlayerRiseA", &EntityConstants::mode1PlayerRiseA, 30720),
    keep(130, "mode1PlayerRiseB", &EntityConstants::mode1PlayerRiseB, 12800),
    keep(131, "mode1PlayerRiseC", &EntityConstants::mode1PlayerRiseC, -56320),
    keep(132, "mode1PlayerRiseD", &EntityConstants::mode1PlayerRiseD, 25600),
    keep(133, "mode1ShotSpeed", &EntityConstants::mode1ShotSpeed, -143360),
    keep(134, "moverDrawValue", &EntityConstants::moverDrawValue, 40),
    keep(135, "type90WalkSpeed", &EntityConstants::type90WalkSpeed, 11520),
    keep(136, "type90ChargeSpeed", &EntityConstants::type90ChargeSpeed, 51200),
    keep(137, "type90SlideSpeed", &EntityConstants::type90SlideSpeed, 23040),
    keep(138, "type90LeapSpeed", &EntityConstants::type90LeapSpeed, 51200),
    keep(139, "type90HopSpeed", &EntityConstants::type90HopSpeed, 35840),
    unread(140, 56320, Rule::keep),
    keep(141, "type90SlideBrake", &EntityConstants::type90SlideBrake, 38400),
    keep(142, "type90LeapAngleLeft", &EntityConstants::type90LeapAngleLeft, 92),
    keep(143, "type90LeapAngleRight", &EntityConstants::type90LeapAngleRight, 28),
    keep(144, "type90HopAngleRight", &EntityConstants::type90HopAngleRight, 96),
    keep(145, "type90HopAngleLeft", &EntityConstants::type90HopAngleLeft, 32),
};

// The row at index i must carry place i + 1, so index 0 holds place 1 and index 63 holds place 64.
// A row left out, doubled or put out of order fails the build, and inserting one in the middle
// means renumbering all rows after it. The check does not see whether a place is paired with the
// right name or number.
constexpr bool placesRunFromOne() {
    for (size_t i = 0; i < kRows.size(); ++i)
        if (kRows[i].place != static_cast<int16_t>(i + 1)) return false;
    return true;
}
static_assert(placesRunFromOne(), "every place from 1 on has its row, in order");

// The table is applied to int fields only; the byte flag and the array elements must keep their values.
constexpr bool onlyIntFieldsChange() {
    // A row fails when its rule is not keep, it has a name and it has no int field, since its new
    // value would then have nowhere to go. Unread rows may carry Rule::half without a field: their
    // null name lets them through.
    for (const MovementConstant& row : kRows)
        if (row.rule != Rule::keep && row.name && !row.field) return false;
    return true;
}
static_assert(onlyIntFieldsChange(), "a changing constant is an int field");

} // namespace

// The span looks at the table itself, which has static storage, so it stays valid for the whole
// run and nothing is copied.
std::span<const MovementConstant> movementConstants() {
    return kRows;
}

// Uses only the row, never the live constants, so the answer is the same before and after
// applyMovementConstants. It also answers for unread and derived rows.
int32_t movementValue(const MovementConstant& row, ProgramId program) {
    // kelvra_vga's number is the stored one under every rule, so the rules below matter only for
    // the other program.
    if (program == ProgramId::vga) return row.vga;
    switch (row.rule) {
    case Rule::half:
        // Integer division drops the fraction toward zero: 81920 gives 40960, and the odd 4551
        // gives 2275. A right shift would not be the same for a negative odd number: -5 / 2 is -2,
        // while shifting yields -3.
        return row.vga / 2;
    case Rule::keep:
        return row.vga;
    case Rule::value:
        // The qvga member is meaningful under this rule alone; the other rows of the table hold 0
        // there.
        return row.qvga;
    }
    // Reached only by a rule without a case above. A new MovementRule that is not handled in the
    // switch would quietly keep kelvra_vga's number.
    return row.vga;
}

// Tries the three kinds of storage in turn; the builders set at most one of them in a row. On
// false, value is left as the caller had it, so the result must be tested before value is used.
bool readMovementConstant(const EntityConstants& e, const MovementConstant& row, int32_t& value) {
    if (row.field) {
        // The member access row.field binds tighter than .*, so this takes the pointer out of the
        // row first and then applies it to e. Applying a null member pointer is undefined, hence
        // the test before it.
        value = e.*row.field;
        return true;
    }
    if (row.byteField) {
        // The int8_t is widened to int32_t with its sign kept, so callers compare all kinds of
        // rows in one type.
        value = e.*row.byteField;
        return true;
    }
    // Two different nulls meet here: the row may have no array member at all, as unread rows do,
    // or the member may exist while the array pointer in e is null. Both end as a null array and a
    // false answer.
    const IntArray* array = row.array ? e.*row.array : nullptr;
    // The index must lie within the array as it is now: comboPushSpeeds element 4 needs a length
    // of at least 5. The test for a negative index covers the -1 of rows built without an element.
    if (!array || row.element < 0 || row.element >= array->length()) return false;
    value = (*array)[row.element];
    return true;
}

// Each number comes from the table and not from the field, so a second call for kelvra_qvga stores
// heroWalkSpeed as 40960 again instead of halving it to 20480. It does overwrite whatever those
// fields held. For kelvra_vga every value equals the row's own and nothing is stored, so such a
// call does not bring back the numbers after a kelvra_qvga one.
void applyMovementConstants(EntityConstants& e, ProgramId program) {
    for (const MovementConstant& row : kRows) {
        const int32_t value = movementValue(row, program);
        // Derived rows are left as the initialiser computed them, even where the table's numbers
        // differ, as at place 64. Unread rows under Rule::half, such as place 9 with 135680
        // against 67840, get past this test and are stopped by the null field below.
        if (row.derived || value == row.vga) continue;
        // Only int fields differ between the programs; the byte and array rows keep their values.
        if (row.field) e.*row.field = value;
    }
}

} // namespace kelvra
