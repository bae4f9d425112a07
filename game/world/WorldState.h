#pragma once
// The statics of the world subsystem, one struct per concern, reached through world(): the play map's
// collision codes and the shared moving box, the grid query buffers, and the game tables the first static
// initialiser makes (GameTablesInit). Their reference fields are collector roots from installGameWorld
// on. Game thread only.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class ZRLibPlayer;
class cEntity;
class javax_microedition_lcdui_Image;

inline constexpr int32_t kLevelCount = 8;
inline constexpr int32_t kTileCollisionBoxSize = 11;
inline constexpr int32_t kGridCellsCapacity = 128;
inline constexpr int32_t kGridLinksCapacity = 128;
inline constexpr int32_t kGridEntitiesCapacity = 64;

struct MapState {
    int32_t playMode = 0;                 // 0 ordinary levels, 1 play-mode-1 levels
    ByteArray* collisionCodes = nullptr;  // one signed code per cell of map layer 3, row-major
    int32_t groundAngle = 0;              // written by every TileGroundOffset
    IntArray* tileCollisionBox = nullptr; // int[11], the box TileCollideBox moves
    int8_t outsideReadReported = 0;       // a read past the code table has been reported
};

struct GridState {
    ShortArray* gridCellsResult = nullptr;     // short[128]
    ShortArray* gridLinksResult = nullptr;     // short[128]
    ObjectArray* gridEntitiesResult = nullptr; // cEntity[64]
    cEntity* alwaysListedEntity = nullptr;
    ShortArray* entityGrid = nullptr; // the level's entities by position
    int8_t overflowReported = 0;      // a full result buffer has been reported
};

// The level and world tables of the first static initialiser, and the start values derived from the
// picture size.
struct GameTables {
    // Per-level pack entries (8 entries, -1 none).
    ByteArray* levelDataEntries111 = nullptr;
    ByteArray* levelDataEntries112 = nullptr; // the collision codes of each level
    ByteArray* levelTriggerEntries = nullptr;
    IntArray* levelDataEntries118 = nullptr;
    IntArray* levelPlayModes = nullptr;
    ByteArray* mode1LevelSlot = nullptr;
    int32_t pendingLoadLevel = -1;
    IntArray* levelLayerEntries = nullptr; // 5 a level
    IntArray* difficultyHealthFactor = nullptr;
    IntArray* levelObjectiveValues = nullptr;
    IntArray* levelTimedEventValues = nullptr;
    ByteArray* levelChunkEntries = nullptr;
    ByteArray* playStartOffsets = nullptr;
    int32_t mode1LoadStepA = 0, mode1LoadStepB = 1, mode1LoadStepC = 2, mode1LoadStepD = 3;
    int32_t mode1ChunkObjectBase = 0;
    IntArray* levelMusic = nullptr;
    IntArray* mode1PaintValues = nullptr;
    IntArray* resultStatTexts = nullptr;
    int32_t resultStatCount = 4;
    IntArray* levelTargetTimes = nullptr;

    // World.
    IntArray* chainColours = nullptr; // 18 rows of middle, side 1, side 2
    IntArray* chainKindSprites = nullptr;
    int32_t levelObjectTickPeriod = 32;
    IntArray* hookLooks = nullptr;
    IntArray* chainContactProbe = nullptr;
    int32_t tileSizeCopyB = 0;
    ByteArray* contactResolverByCase = nullptr;
    ByteArray* decorationEntries = nullptr;
    int32_t holdActionCount = 0;
    ByteArray* levelZoneEntries = nullptr;
    int8_t sequenceFollowUp = 0;
    // Half of the entities' gravity; set once the entity constants exist.
    int32_t triggerObjectGravity = 0;
    int32_t heroHangDrop = 0;
    ByteArray* anchorEntries = nullptr;
    IntArray* anchorHitRect = nullptr;
    ByteArray* launcherEntries = nullptr;
    ByteArray* attachZoneLevels = nullptr;
    int8_t heroOnAttachZone = 0;
    int8_t carryMode = 0;
    int8_t levelTwoSwitch = 0;
    int8_t backgroundGapVisible = 0;
    IntArray* sceneLayerMask = nullptr;
    javax_microedition_lcdui_Image* overlayBaseImage = nullptr; // 256 x 128, mutable
    IntArray* overlayPixels = nullptr;                          // its ARGB pixels
    int32_t overlayPixelsState = 0;
    int32_t zoneAnimCounter = 0;
    int32_t hitImpact = 0;
    int64_t vibrationNextAllowed = 0;
    int8_t sceneFadeWhite = 0;
    IntArray* backgroundBandSizes = nullptr;
    int32_t backgroundBandStep = 768;
    int32_t backgroundBandScale = 2048;
    ByteArray* levelParticleKinds = nullptr; // 3 a level
    ByteArray* pendulumEntries = nullptr;
    int32_t mode1ScrollSpeed = 25600;

    // Places on the picture, derived from its size.
    int32_t menuSpriteX = 0, menuSpriteY = 0;
    int32_t menuBottomY = 0;
    int32_t cutsceneBoxCentreX = 0;
    int32_t cutsceneBoxLeft = 0, cutsceneFrameLeft = 0;
    int32_t cutsceneTextLeft = 0, cutsceneTextRight = 0;
    int32_t cutscenePortraitX = 0;
    int32_t cutsceneFrameRight = 0;
    int32_t cutsceneArrowX = 0;
};

// The current level's tables that the level load fills and the release steps drop.
struct LevelData {
    ObjectArray* featureSprites = nullptr; // the level's sprite slots (41)
    ObjectArray* gameSpriteData = nullptr; // the data read with them
    ByteArray* levelInfoTable = nullptr;   // 16 signed bytes a level
    ByteArray* tileAttributes = nullptr;   // 4 bits a tile image, the even tile in the high nibble
    ShortArray* pickups = nullptr;
    ShortArray* pickupGrid = nullptr;
    int32_t showerCount = 0; // items of the running shower, 0 none
    int32_t showerBase = 0;  // the collected count when it started
    ZRLibPlayer* hudIndicatorPlayer = nullptr;
};

struct WorldStatics {
    MapState map;
    GridState grid;
    LevelData level;
    GameTables tables;
};

WorldStatics& world();
// Every field back to its start value.
void WorldStaticsReset();
// Makes the world's reference fields collector roots, and the game tables and the entity constants the
// static initialiser's world and entity hooks. The program calls it before start-up.
void installGameWorld();

// The first static initialiser's tables: the menu and layout lists, the progress tables, the level and
// world tables, the grid buffers and the moving box. Runs after the tile and picture sizes are set and
// before the game library's initialiser. False when the object pool ran out.
bool GameTablesInit();
// True once GameTablesInit has run to its end.
bool GameTablesMade();

} // namespace kelvra
