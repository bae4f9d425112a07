/*
 * Owns the single world record and builds its constant tables at start-up. installGameWorld
 * registers the record's reference fields as roots and hangs the builders on the static
 * initialiser's hooks. When its hook runs, GameTablesInit makes the lists, query buffers and
 * tables in order, then derives the screen positions and raises the flag that GameTablesMade
 * reports. A failed allocation ends the build at once with that flag still down.
 */
#include "game/world/WorldState.h"

#include "classlib/vm/StaticClass.h"
#include "classlib/vm/StaticInitialiser.h"
#include "game/ConstantTables.h"
#include "game/GameValues.h"
#include "game/entities/core/EntityConstants.h"
#include "game/levels/LevelsState.h"
#include "game/world/camera/CameraState.h"
#include "game/world/objects/LevelObjects.h"
#include "game/world/paint/PaintState.h"
#include "game/world/pool/PoolState.h"
#include "runtime/lcdui/Image.h"
#include "runtime/platform/Debug.h"

namespace kelvra {

namespace {

// Kept outside the world record, so replacing the record does not lower it; the reset and the
// builder each do that themselves.
bool g_tablesMade = false;

// Field addresses are handed over, not the arrays, so a field that is null now and filled later is
// still covered. A new reference field in these structs needs its own entry here, or an object
// held only by that field has no root.
void addWorldRoots(StaticRootTable& table) {
    WorldStatics& w = world();
    table.add(&w.map.collisionCodes);
    table.add(&w.map.tileCollisionBox);
    table.add(&w.grid.gridCellsResult);
    table.add(&w.grid.gridLinksResult);
    table.add(&w.grid.gridEntitiesResult);
    table.add(&w.grid.alwaysListedEntity);
    table.add(&w.grid.entityGrid);
    LevelData& l = w.level;
    table.add(&l.featureSprites);
    table.add(&l.gameSpriteData);
    table.add(&l.levelInfoTable);
    table.add(&l.tileAttributes);
    table.add(&l.pickups);
    table.add(&l.pickupGrid);
    table.add(&l.hudIndicatorPlayer);
    GameTables& t = w.tables;
    // A braced list takes pointers of one type, hence one loop for byte tables, one for int tables
    // and a separate call for the image.
    for (ByteArray** field :
         {&t.levelDataEntries111, &t.levelDataEntries112, &t.levelTriggerEntries, &t.mode1LevelSlot,
          &t.levelChunkEntries, &t.playStartOffsets, &t.contactResolverByCase, &t.decorationEntries,
          &t.levelZoneEntries, &t.anchorEntries, &t.launcherEntries, &t.attachZoneLevels,
          &t.levelParticleKinds, &t.pendulumEntries})
        table.add(field);
    for (IntArray** field : {&t.levelDataEntries118, &t.levelPlayModes, &t.levelLayerEntries,
                             &t.difficultyHealthFactor, &t.levelObjectiveValues, &t.levelTimedEventValues,
                             &t.levelMusic, &t.mode1PaintValues, &t.resultStatTexts, &t.levelTargetTimes,
                             &t.chainColours, &t.chainKindSprites, &t.hookLooks, &t.chainContactProbe,
                             &t.anchorHitRect, &t.sceneLayerMask, &t.overlayPixels, &t.backgroundBandSizes})
        table.add(field);
    table.add(&t.overlayBaseImage);
}

void worldHook() {
    // The hook returns nothing, so the failure can only be printed here; GameTablesMade then stays
    // false.
    if (!GameTablesInit()) DebugPrintf("game tables: the object pool is full; start-up cannot go on\n");
}

// The saved game's size follows the number of levels it keeps.
Array* savedLevelsTable() {
    return layoutList(kLayoutListLevelTimes);
}

} // namespace

WorldStatics& world() {
    // Built on the first call, so start-up code can use it in whatever order it runs. The address
    // never changes, which the registered roots depend on.
    static WorldStatics statics;
    return statics;
}

void WorldStaticsReset() {
    // Assigning over the record keeps its address and drops the references it held, so the roots
    // stay valid and need no new registration.
    world() = WorldStatics{};
    PoolStaticsReset();
    LevelObjectStaticsReset();
    CameraStaticsReset();
    PaintStaticsReset();
    g_tablesMade = false;
}

// Must run before the static initialiser, as a hook set afterwards misses that run. The hooks are
// only stored here; no table is built yet.
void installGameWorld() {
    addStaticRootSource(addWorldRoots);
    installEffectPool();
    installLevelObjects();
    installCamera();
    installPaint();
    StaticInitHooks& hooks = staticInitHooks();
    hooks.worldConstantTables = worldHook;
    hooks.entityConstantTables = [] {
        if (!EntityConstantsInit()) DebugPrintf("entity constants: the object pool is full\n");
    };
    // A function is stored and not the array, because the layout lists do not exist until
    // cGameConstantTablesInit has run.
    hooks.perLevelTable = savedLevelsTable;
}

bool GameTablesMade() {
    return g_tablesMade;
}

// Can be called again: the flag drops first and the tables start empty, so a second build replaces
// the first. After a failure the tables made so far stay in place, so callers must go by the
// result or by GameTablesMade, not by a single table being present.
bool GameTablesInit() {
    g_tablesMade = false;
    // The menu and layout lists and the progress tables first: later tables name nothing in them, but the
    // game flow's lists were always made first.
    if (!cGameConstantTablesInit()) return false;

    // The view size and tile size must be set before this point. The positions at the end are
    // worked out from them once and do not follow a later change.
    const ScreenStatics& screen = getStaticClass().screen;
    const int32_t viewW = screen.viewWidth;
    const int32_t viewH = screen.viewHeight;
    WorldStatics& w = world();
    GameTables& t = w.tables;
    // Without this, a table that is skipped below, such as backgroundBandSizes, would keep its
    // array from an earlier build. The level tables that follow are linked by index:
    // levelPlayModes has 1 at 3 and 6, the same places where mode1LevelSlot is not 0 and
    // levelTriggerEntries is -1, so changing one calls for a look at the others.
    t = GameTables{};

    // Level tables.
    if (!fillBytes(t.levelDataEntries111, {-1, 1, 2, -1, 3, 4, -1, 5}) ||
        !fillBytes(t.levelDataEntries112, {-1, 2, 3, -1, 4, 5, -1, 6}) ||
        !fillBytes(t.levelTriggerEntries, {-1, 1, 2, -1, 3, 4, -1, 5}) ||
        !fillInts(t.levelDataEntries118, {-1, 1, -1, -1, -1, -1, -1, -1}) ||
        !fillInts(t.levelPlayModes, {0, 0, 0, 1, 0, 0, 1, 0}) ||
        !fillBytes(t.mode1LevelSlot, {0, 0, 0, -3, 0, 0, -5, 0}) ||
        !fillInts(t.levelLayerEntries,
                  {-1, -1, -1, -1, -1, 15, -1, 21, 24, -1, -1, -1, 36, 39, -1, -1, -1, -1, -1, -1,
                   45, -1, 51, 54, -1, 60, -1, 66, 69, -1, -1, -1, -1, -1, -1, 75, -1, 81, 84, -1}) ||
        !fillInts(t.difficultyHealthFactor, {1, 2, 4}) ||
        !fillInts(t.levelObjectiveValues, {-1, 7, 19, 19, 82, 140, -1, 24}) ||
        !fillInts(t.levelTimedEventValues, {-1, 40, 87, 124, 147, 158, -1, 182}) ||
        !fillBytes(t.levelChunkEntries, {-1, 1, 2, -1, 3, 4, -1, 5}) ||
        !fillBytes(t.playStartOffsets, {0, 1, 2}) || !fillInts(t.levelMusic, {-1, -1, -1, -1, -1, -1, -1}) ||
        !fillInts(t.mode1PaintValues, {0, 4, 4, 1724, 128}) ||
        !fillInts(t.resultStatTexts, {236, 237, 238, 239}) ||
        !fillInts(t.levelTargetTimes, {90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100}))
        return false;

    // The grid query buffers and the moving box, kept for the whole run.
    w.grid.gridCellsResult = newShortArray(kGridCellsCapacity);
    // These buffers sit in w.grid and w.map, outside the tables just cleared; a repeated build
    // replaces them one by one.
    if (!w.grid.gridCellsResult) return false;
    w.grid.gridLinksResult = newShortArray(kGridLinksCapacity);
    if (!w.grid.gridLinksResult) return false;
    w.grid.gridEntitiesResult = newObjectArray(nullptr, kGridEntitiesCapacity);
    if (!w.grid.gridEntitiesResult) return false;
    w.map.tileCollisionBox = newIntArray(kTileCollisionBoxSize);
    if (!w.map.tileCollisionBox) return false;

    // Chain colours: 18 rows of middle, side 1, side 2; 0xFF00FF draws nothing.
    constexpr int32_t kPlain[3] = {0xAF9562, 0x725542, 0x887953};
    constexpr int32_t kRed[3] = {0xD81230, 0x780027, 0xFF6D3D};
    // The third value is the one that draws nothing, so row 4, the only row using this set, has no
    // side 2.
    constexpr int32_t kBrown[3] = {0xA66C43, 0x8B532C, 0xFF00FF};
    constexpr int32_t kViolet[3] = {0xBA56B6, 0x6A3A79, 0x904B8A};
    constexpr int32_t kOrange[3] = {0xF05E00, 0x871B01, 0xFFB015};
    constexpr int32_t kLilac[3] = {0xD98CF0, 0xB339F0, 0xB300EA};
    constexpr int32_t kGreen[3] = {0x81E133, 0x79FF0C, 0x6DD01D};
    constexpr int32_t kRust[3] = {0xB9522A, 0xD2420A, 0xAB4218};
    // The position in this list is the row number, so inserting a row shifts the colours of all
    // rows after it.
    const int32_t* const rows[18] = {kPlain, kPlain, kRed, kRed,    kBrown, kPlain,  kViolet, kPlain, kPlain,
                                     kPlain, kPlain, kRed, kOrange, kPlain, kViolet, kLilac,  kGreen, kRust};
    t.chainColours = newIntArray(18 * 3);
    if (!t.chainColours) return false;
    // Rows are laid end to end: row 12, kOrange, fills 36 to 38, with its middle colour at 36.
    for (int32_t r = 0; r < 18; ++r)
        for (int32_t k = 0; k < 3; ++k)
            (*t.chainColours)[r * 3 + k] = rows[r][k];

    // The two plain newIntArray calls assign inside the condition, so a null result ends the build
    // just as a failed fill does. Their contents are not set here.
    if (!fillInts(t.chainKindSprites, {7, 7, 8, 8, -1, -1, -1, -1, -1, 7, 7, -1, -1, 7}) ||
        !fillInts(t.hookLooks, {0, 0, 2, 1}) || !(t.chainContactProbe = newIntArray(10)) ||
        !fillBytes(t.contactResolverByCase, {0, 2, 1, 10, 4, 8, 6, 4, 3, 7, 5, 3, 9, 9, 1, 10}) ||
        !fillBytes(t.decorationEntries, {-1, 1, -1, -1, 3, 4, -1, 5}) ||
        !fillBytes(t.levelZoneEntries, {-1, 1, 2, -1, 3, 4, -1, 5}) ||
        !fillBytes(t.anchorEntries, {-1, 1, 2, -1, 3, 4, -1, 5}) || !(t.anchorHitRect = newIntArray(4)) ||
        !fillBytes(t.launcherEntries, {-1, 1, -1, -1, 3, 4, -1, 5}) ||
        !fillBytes(t.attachZoneLevels, {-1, 1, 2, -1, -1, 4, -1, 5}) ||
        !fillInts(t.sceneLayerMask, {52, 38, 180, 2044, 180}) ||
        !fillBytes(t.levelParticleKinds, {-1, -1, -1, -1, -1, 9,  -1, -1, -1, -1, -1, -1,
                                          -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}) ||
        !fillBytes(t.pendulumEntries, {-1, -1, 2, -1, 3, 4, -1, 5}))
        return false;
    // Only a program with the sky bands has their tables.
    if (gameValues().worldPaint.backgroundBands) {
        if (!fillInts(t.backgroundBandSizes, {30, 10, 4})) return false;
    } else {
        // In this case backgroundBandSizes stays null from the clearing above.
        t.backgroundBandStep = t.backgroundBandScale = 0;
    }
    // The overlay image and its pixel buffer are the running program's size.
    const int32_t overlayW = gameValues().overlayBaseWidth, overlayH = gameValues().overlayBaseHeight;
    t.overlayBaseImage = javax_microedition_lcdui_Image::createImage(overlayW, overlayH);
    if (!t.overlayBaseImage) return false;
    // One int per image pixel, so the image and the buffer must share the same width and height;
    // 240 by 320 would need 76800.
    t.overlayPixels = newIntArray(overlayW * overlayH);
    if (!t.overlayPixels) return false;

    // The camera's extra climb in play mode 1 lives in the camera block; this initialiser gives it its
    // start value.
    camera().scrollBoostSpeed = kScrollBoostSpeed;

    // Values that follow the tile and picture size.
    t.tileSizeCopyB = screen.tileSize;
    // Three quarters of the height, with the remainder kept: 321 gives 321 - 80 = 241, where 321 *
    // 3 / 4 would give 240.
    t.heroHangDrop = viewH - viewH / 4;
    t.menuSpriteX = viewW / 4;
    t.menuSpriteY = viewH / 4;
    t.menuBottomY = viewH - 36;
    t.cutsceneBoxCentreX = viewW / 2;
    // The cutscene offsets are fixed pixels from the centre and do not scale. With viewW = 640 the
    // centre is 320, the box and frame start at 147, the text runs from 150 to 491 and the frame's
    // right side is at 482.
    t.cutsceneBoxLeft = t.cutsceneFrameLeft = t.cutsceneBoxCentreX - 173;
    t.cutsceneTextLeft = t.cutsceneBoxCentreX - 170;
    t.cutsceneTextRight = t.cutsceneBoxCentreX + 171;
    t.cutscenePortraitX = t.cutsceneBoxCentreX - 150;
    t.cutsceneFrameRight = t.cutsceneBoxCentreX + 162;
    // Measured from the right edge of the view and not from the centre, so 640 gives 539.
    t.cutsceneArrowX = viewW - 101;
    // Raised last, so a partly built set never counts as made.
    g_tablesMade = true;
    return true;
}

} // namespace kelvra
