#pragma once
// Level objects: chains of points that hang, stretch, sag, hook and blink, kept in two preallocated tables
// with free lists (256 objects of 15 shorts, 512 points of 11 ints), filed in a grid of 1024-pixel cells.
// Positions and rest lengths are 24.8 fixed point relative to the origin of the owner's grid cell.
//
// An object or a point is named by the index of its first word. Creation refuses (-1, reported once)
// when the tables cannot hold the whole chain, so the callers that get -1 do nothing more. Game thread
// only; nothing is allocated after the tables are made.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

inline constexpr int32_t kLevelObjectCount = 256;
inline constexpr int32_t kLevelObjectWords = 15;
inline constexpr int32_t kChainPointCount = 512;
inline constexpr int32_t kChainPointInts = 11;
inline constexpr int32_t kLevelObjectRecordBytes = 14;
inline constexpr int32_t kTriggerWords = 10;

namespace lobj {
inline constexpr int32_t kGridCell = 0;
inline constexpr int32_t kGridPrev = 1;
inline constexpr int32_t kGridNext = 2;
inline constexpr int32_t kKind = 3;
inline constexpr int32_t kLength = 4;
inline constexpr int32_t kPointCount = 5;
inline constexpr int32_t kParamA = 6;
inline constexpr int32_t kParamB = 7;
inline constexpr int32_t kParamC = 8;
inline constexpr int32_t kAttachPoint = 9;
inline constexpr int32_t kFirstPoint = 10;
inline constexpr int32_t kLastPoint = 11;
inline constexpr int32_t kValue = 12;
inline constexpr int32_t kDisplayState = 13;
inline constexpr int32_t kTimer = 14;
static_assert(kTimer + 1 == kLevelObjectWords);
// paramC of a timed kind-0 chain: down, retracting, coming down.
inline constexpr int32_t kTimedDown = 8;
inline constexpr int32_t kTimedUp = 3;
inline constexpr int32_t kTimedComingDown = 4;
} // namespace lobj

namespace cpt {
inline constexpr int32_t kOwner = 0;
inline constexpr int32_t kPrev = 1;
inline constexpr int32_t kNext = 2;
inline constexpr int32_t kSegmentLength = 3;
inline constexpr int32_t kX = 4;
inline constexpr int32_t kY = 5;
inline constexpr int32_t kOldX = 6;
inline constexpr int32_t kOldY = 7;
inline constexpr int32_t kPushX = 8;
inline constexpr int32_t kPushY = 9;
inline constexpr int32_t kFlags = 10;
static_assert(kFlags + 1 == kChainPointInts);
inline constexpr int32_t kPinned = 1;
inline constexpr int32_t kHidden = 2;
} // namespace cpt

// The trigger entry words the chains read: map position, kind code and the linked entry.
namespace trig {
inline constexpr int32_t kX = 3;
inline constexpr int32_t kY = 4;
inline constexpr int32_t kWidth = 5;
inline constexpr int32_t kHeight = 6;
inline constexpr int32_t kKindCode = 7;
inline constexpr int32_t kParameter = 8;
} // namespace trig

struct LevelObjectStatics {
    ShortArray* levelObjects = nullptr;
    IntArray* chainPoints = nullptr;
    ShortArray* levelObjectGrid = nullptr;
    int32_t levelObjectFreeHead = -1;
    int32_t chainPointFreeHead = -1;
    int32_t levelObjectFreeCount = 0;
    int32_t chainPointFreeCount = 0;
    int32_t levelObjectGridColumns = 0;
    int32_t levelObjectGridRows = 0;
    int32_t levelObjectListCount = 0;
    int32_t levelObjectTickTime = 0; // carried from frame to frame
    // The level's trigger table and grid, and the objective check that fires an entry, until the level
    // loader and the trigger runner own them.
    ShortArray* levelTriggers = nullptr;
    ShortArray* levelTriggerGrid = nullptr;
    void (*triggerObjectiveCheck)(int32_t entry) = nullptr;
    // The update run each object was last updated in, so none is updated twice in one run.
    int32_t updateRun = 0;
    int32_t updatedInRun[kLevelObjectCount] = {};
    int8_t tablesFullReported = 0;
    int8_t badRecordReported = 0;
    int8_t hookLookReported = 0;
    int8_t badTriggerReported = 0;
};

LevelObjectStatics& levelObjectState();
void LevelObjectStaticsReset();
// Makes the reference fields collector roots. Part of installGameWorld.
void installLevelObjects();

// ---- Tables, grid and chain lists ----
bool LevelObjectTableCreate();
bool ChainPointTableCreate();
bool LevelObjectGridCreate();
// The three above in this order; false when the object pool ran out.
bool LevelObjectsCreate();
void LevelObjectTablesDrop();
int32_t LevelObjectFile(int32_t object, int32_t x, int32_t y);
void LevelObjectUnfile(int32_t object);
int32_t LevelObjectGridCell(int32_t x, int32_t y);
// A new point linked into the owner's chain; -1 (nothing linked) when no point is free.
int32_t ChainPointAlloc(int32_t object, int32_t before, int32_t x, int32_t y, int32_t flags);
int32_t ChainPointAdd(int32_t object, int32_t before, int32_t x, int32_t y);
void ChainPointFree(int32_t point);
void ChainPointLink(int32_t point, int32_t object, int32_t before);
void ChainPointUnlink(int32_t point);
int32_t ChainSegmentLength(int32_t point);
bool LevelObjectKindIs6or7(int32_t object);
// The origin of a grid cell in pixels; the object's own cell for CellOrigin of its gridCell.
int32_t LevelObjectCellOriginX(int32_t cell);
int32_t LevelObjectCellOriginY(int32_t cell);

// ---- Records ----
// -1 when the record does not fit in the data or the object cannot be made.
int32_t LevelObjectRecordLoad(ByteArray* data, int32_t offset);
int32_t LevelObjectCreate(int32_t kind, int32_t x, int32_t y, int32_t count, int32_t halfSpacing,
                          int32_t paramA, int32_t paramB, int32_t paramC, int32_t attachIndex, int32_t value);
// Every record of a level's entry, at offsets 0, 14, 28, ... below the data's length; a record that
// cannot be made is skipped. Returns how many were made.
int32_t LevelObjectRecordsLoad(ByteArray* data);
// Destroys every filed object, cell by cell from each cell's head (the restart's first step).
void LevelObjectsDestroyAll();
int32_t LevelObjectCreateDefault(int32_t kind, int32_t x, int32_t y, int32_t count, int32_t halfSpacing);
void LevelObjectDestroy(int32_t object);

// ---- Geometry and queries ----
int32_t LevelObjectsInView();
int32_t LevelObjectsAtPoint(int32_t x, int32_t y);
int32_t LevelObjectsInRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int32_t ChainPointNearestInView(int32_t x, int32_t y, int32_t facing);
void LevelObjectChainEnds(int32_t object, int32_t amount);
void LevelObjectHalt(int32_t object);
bool ChainLengthAdjust(int32_t object, int32_t step);
bool ChainShorten(int32_t object, int32_t step);
bool ChainLengthen(int32_t object, int32_t amount);
int32_t ChainLengthBetween(int32_t a, int32_t b);

// ---- Motion and behaviour ----
void LevelObjectsTick();
void LevelObjectsUpdateAll(int32_t step);
void LevelObjectUpdate(int32_t object, int32_t step);
void ChainPointMove(int32_t point, int32_t step);
void ChainSegmentConstrain(int32_t object, int32_t a, int32_t b);
void LevelObjectMoveTo(int32_t object, int32_t x, int32_t y);
void TriggersInRectCheck(int32_t kindCode, int32_t x, int32_t y, int32_t w, int32_t h);

// ---- Cuts and trigger chains ----
int32_t ChainCut(int32_t object, int32_t point);
void TriggerChainsCreate();

// ---- Contact probe (reads and writes the game tables' chainContactProbe) ----
int32_t LevelObjectContactResolve();
int32_t LevelObjectsFirstContact();
int32_t LevelObjectContactTest(int32_t object);

} // namespace kelvra
