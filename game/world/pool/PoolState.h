#pragma once
// The statics of the effect pool and the features that feed it: the pool's records and players, the
// particle recycle list, the particle emitters, the launchers with their clock, the shot patterns and the
// link table, and the anchor points. Reached through effectState(); the reference fields are collector roots
// from installEffectPool on. Game thread only.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class ASprite;
class ZRLibPlayer;

// Pool records: 14 ints each, named by offset (index x 14); record i owns player i.
inline constexpr int32_t kPoolRecordCount = 256;
inline constexpr int32_t kPoolRecordInts = 14;
inline constexpr int32_t kPoolInts = kPoolRecordCount * kPoolRecordInts;
namespace poolrec {
inline constexpr int32_t kCreatedFrame = 0;
inline constexpr int32_t kRecyclePrev = 1;
inline constexpr int32_t kRecycleNext = 2;
inline constexpr int32_t kKind = 3;
inline constexpr int32_t kX = 4;
inline constexpr int32_t kY = 5;
inline constexpr int32_t kPrevX = 6;
inline constexpr int32_t kPrevY = 7;
inline constexpr int32_t kVx = 8;
inline constexpr int32_t kVy = 9;
inline constexpr int32_t kAux = 10;
inline constexpr int32_t kDamage = 11;
inline constexpr int32_t kFlags = 12;
inline constexpr int32_t kLauncher = 13;
static_assert(kLauncher + 1 == kPoolRecordInts);
inline constexpr int32_t kFree = -1;
inline constexpr int32_t kFlagGravity = 1;
} // namespace poolrec

// Emitters: 20 ints each, named by offset (index x 20).
inline constexpr int32_t kEmitterCount = 8;
inline constexpr int32_t kEmitterInts = 20;
inline constexpr int32_t kEmitterTableInts = kEmitterCount * kEmitterInts;
namespace emitter {
inline constexpr int32_t kStartFrame = 0;
inline constexpr int32_t kListPrev = 1;
inline constexpr int32_t kListNext = 2;
inline constexpr int32_t kParticleAnim = 3;
inline constexpr int32_t kSizeStart = 4;
inline constexpr int32_t kSizeEnd = 5;
inline constexpr int32_t kAvailable = 6;
inline constexpr int32_t kCapacity = 7;
inline constexpr int32_t kX = 8;
inline constexpr int32_t kY = 9;
inline constexpr int32_t kAngle = 10;
inline constexpr int32_t kAngleSpread = 11;
inline constexpr int32_t kSpeed = 12;
inline constexpr int32_t kSpeedSpread = 13;
inline constexpr int32_t kState = 14;
inline constexpr int32_t kLife = 15;
inline constexpr int32_t kColourStart = 16;
inline constexpr int32_t kColourEnd = 17;
inline constexpr int32_t kMinPerUpdate = 18;
inline constexpr int32_t kMaxPerUpdate = 19;
static_assert(kMaxPerUpdate + 1 == kEmitterInts);
// State bits.
inline constexpr int32_t kGravity = 1;
inline constexpr int32_t kTimed = 2;
inline constexpr int32_t kFreeRecord = 4;
inline constexpr int32_t kReleased = 8;
inline constexpr int32_t kOneBatch = 16;
} // namespace emitter

// Launchers: 12 shorts each (words 0-2 the grid link), named by offset (index x 12).
inline constexpr int32_t kLauncherWords = 12;
inline constexpr int32_t kLauncherRecordBytes = 13;
namespace launcher {
inline constexpr int32_t kX = 3;
inline constexpr int32_t kY = 4;
inline constexpr int32_t kAppearance = 5;
inline constexpr int32_t kSpawnValue = 6;
inline constexpr int32_t kFirstDuration = 7;
inline constexpr int32_t kSecondDuration = 8;
inline constexpr int32_t kDirection = 9;
inline constexpr int32_t kReach = 10;
inline constexpr int32_t kCycle = 11;
static_assert(kCycle + 1 == kLauncherWords);
} // namespace launcher

// Anchor points: 7 shorts each (words 0-2 the grid link), named by offset (index x 7).
inline constexpr int32_t kAnchorWords = 7;
inline constexpr int32_t kAnchorRecordBytes = 8;
namespace anchor {
inline constexpr int32_t kX = 3;
inline constexpr int32_t kY = 4;
inline constexpr int32_t kParameter = 5;
inline constexpr int32_t kState = 6;
inline constexpr int32_t kReady = 0, kActive = 1, kStruck = 2, kRecovering = 3;
} // namespace anchor

// Both feature grids hold picture-sized cells.
inline constexpr int32_t kFeatureGridCellWidth = 640;
inline constexpr int32_t kFeatureGridCellHeight = 480;

// Link table records: x, y, id, link, back link.
inline constexpr int32_t kLinkRecordInts = 5;

struct PoolStatics {
    IntArray* effectPool = nullptr;
    ObjectArray* effectPlayers = nullptr; // ZRLibPlayer[256]
    IntArray* poolRect = nullptr;         // left, top, right, bottom in pixels
    int32_t recycleHead = -1, recycleTail = -1;
    // Whether a record sits in the recycle list, so a refill never lists it twice.
    uint8_t recycleListed[kPoolRecordCount] = {};

    IntArray* emitters = nullptr;
    int32_t emitterListHead = -1, emitterListTail = -1;
    int32_t heroEmitter = -1;
    int8_t badEmitterReported = 0;

    ShortArray* launchers = nullptr;
    ShortArray* launcherGrid = nullptr;
    ObjectArray* launcherPlayers = nullptr;
    int32_t launcherTimeAccumulator = 0;
    int32_t launcherTick = 0;
    int32_t launcherQueryCount = 0;
    ObjectArray* shotPatterns = nullptr; // byte arrays of 5-byte entries
    int8_t badShotEntryReported = 0;
    IntArray* linkTable = nullptr;

    ShortArray* anchorPoints = nullptr;
    ShortArray* anchorGrid = nullptr;
    int32_t anchorAnimCounter = 0;
    int32_t heroAnchor = -1;
};

PoolStatics& effectState();
// Every field back to its start value.
void PoolStaticsReset();
// Makes the pool's reference fields collector roots. Part of installGameWorld.
void installEffectPool();

} // namespace kelvra
