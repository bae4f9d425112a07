// The play-mode-0 loads on the sample data set's level 1 (its packs built by the data builder and
// served from memory): what the 83 steps of kind 3 leave, the release of kind 4, the restart of kind 7,
// a section reload of the entity layer, a data set without the level's trigger entry, box moves over the
// level's collision entry, its chains made by the section start and ticked, the sprites its hero, imp and
// wheel play and its exit's water basin, and its sequences run through the interpreter with their
// dialogue paged by the fire key.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "classlib/vm/StaticClass.h"
#include "game/entities/core/Entity.h"
#include "game/entities/creatures/CreatureHelpers.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/loading/Transition.h"
#include "game/flow/text/BitmapText.h"
#include "game/levels/loading/LevelLoad.h"
#include "game/levels/loading/LevelLoaders.h"
#include "game/levels/play/PlayState.h"
#include "game/levels/script/DialogueBox.h"
#include "game/levels/script/LevelEvents.h"
#include "game/levels/script/Sequences.h"
#include "game/world/LevelTables.h"
#include "game/world/camera/Camera.h"
#include "game/world/camera/CameraState.h"
#include "game/world/camera/Parallax.h"
#include "game/world/features/AttachZones.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/features/LevelZones.h"
#include "game/world/features/Pendulums.h"
#include "game/world/features/SceneFade.h"
#include "game/world/features/SurfaceOverlay.h"
#include "game/world/map/PlayMap.h"
#include "game/world/map/TileCollision.h"
#include "game/world/objects/LevelObjects.h"
#include "game/world/pickups/Pickups.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/data/Pack.h"
#include "gamelib/data/TextPack.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/tile/TileLayers.h"
#include "host/Files.h"
#include "runtime/lang/String.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "tests/game/levels/loading/LevelLoadFixture.h"
#include "tests/game/levels/loading/SampleLevelFixture.h"
#include "tests/tools/support/TempFolder.h"
#include "tools/lib/DataSet.h"

namespace kelvra::test {
namespace {

class SampleLevelTest : public SampleLevelFixture {};

TEST_F(SampleLevelTest, Kind3LeavesWhatLevel1sDataSays) {
    loadLevel();
    // The layers: a 20 x 15 background in slot 1 wrapping horizontally, the 60 x 15 play map in slot 0.
    ObjectArray* tileSprites = levelLoad().sprites.levelSprites;
    ASSERT_EQ(tileSprites->length(), 2);
    EXPECT_EQ(layerWord(2, kTileColumns), 20);
    EXPECT_EQ(layerWord(2, kTileRows), 15);
    EXPECT_EQ(layerWord(3, kTileColumns), 60);
    EXPECT_EQ(layerWord(3, kTileRows), 15);
    EXPECT_EQ(layerSprite(2), (*tileSprites)[1]);
    EXPECT_EQ(layerSprite(3), (*tileSprites)[0]);
    EXPECT_NE(layerSprite(3), nullptr);
    EXPECT_TRUE(layerWord(2, kTileFlags) & kTileWrapX);
    EXPECT_EQ(layerSprite(0), nullptr) << "level 1 has no layer 0";
    EXPECT_EQ(world().map.collisionCodes->length(), 60 * 15);
    // The feature slots level 1's source names, and none of the others.
    std::ifstream source(KELVRA_SOURCE_DIR "/data/levels/level1/level.json");
    const auto level = nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(source), {}), nullptr,
                                             true, /*ignore_comments=*/true);
    const std::set<int> named = level.at("featureSlots").get<std::set<int>>();
    ASSERT_FALSE(named.empty());
    ObjectArray* slots = world().level.featureSprites;
    for (int slot = 0; slot < kFeatureSlotCount; ++slot) {
        const bool drawn = named.count(slot) > 0;
        EXPECT_EQ((*slots)[slot] != nullptr, drawn) << "feature slot " << slot;
    }

    // The triggers in record order, after resolution and the spawner set-up.
    ASSERT_EQ(levelLoad().triggers.triggerTable->length(), 21 * 10);
    struct Case {
        const char* what;
        int kind, param, aux;
    } cases[] = {
        {"the signpost names the scripted event", 17, 0, 0},
        {"the checkpoint", 1, 1, 0},
        {"the spawner: 2 creatures, aux 2", 21, 2, 2},
        {"the falling platform names its state", 5, 0, 0},
        {"the sinking platform rests at its y", 8, 416, 0},
        {"the camera zone", 2, 0, 0},
        {"the camera bounds", 11, 0, 0},
        {"the barrier: sequence 8, its own record id", 4, 8, 11},
        {"the end", 3, 20, 0},
        {"the left chain point names the right one's entry", 6, 100, 0},
        {"the right chain point names the left one's entry", 6, 90, 0},
        {"the section start before the checkpoint", 9, 0, 0},
        {"the goal left of the start, with no sequence", 20, -1, 0},
        {"the arrow beside the hero", 15, 1, 0},
        {"the arrow taken away", 15, -1, 0},
        {"the exit's pin names the second scripted event", 17, 6, 0},
        {"the checkpoint's ring names the third", 17, 12, 0},
        {"the gate's sign names the fourth", 17, 18, 0},
        {"the gate's sequence", 3, 8, 0},
        {"the imp's sequence", 3, 9, 0},
    };
    for (int n = 0; n < 20; ++n) {
        EXPECT_EQ(trig(n, 7), cases[n].kind) << cases[n].what;
        EXPECT_EQ(trig(n, 8), cases[n].param) << cases[n].what;
        EXPECT_EQ(trig(n, 9), cases[n].aux) << cases[n].what;
    }
    IntArray* falling = levelLoad().triggers.fallingPlatformStates;
    ASSERT_EQ(falling->length(), 9);
    EXPECT_EQ((std::vector<int>{at(falling, 0), at(falling, 1), at(falling, 2), at(falling, 4),
                                at(falling, 5), at(falling, 7)}),
              (std::vector<int>{30, 0, 1200, 416, 416 << 8, 2000}));
    TriggerTables& t = levelLoad().triggers;
    for (int i = 0; i < t.triggerTable->length(); ++i)
        ASSERT_EQ(at(t.triggerTableCopy, i), at(t.triggerTable, i)) << "checkpoint copy word " << i;
    for (int i = 0; i < t.triggerGrid->length(); ++i)
        ASSERT_EQ(at(t.triggerGridCopy, i), at(t.triggerGrid, i)) << "grid copy word " << i;
    EXPECT_EQ(camera().cameraZones->length(), 7);
    EXPECT_EQ(camera().cameraBoundsTable->length(), 4);
    EXPECT_EQ(at(camera().cameraBoundsTable, 0), 1280);
    EXPECT_EQ(t.scriptedEventTable->length(), 4 * 6);

    // The event tables: sequences 7, 8, 20, 145 and 9, header lengths 4 and 6 (the intro's bird track, of
    // type 3, and the imp's track, of type 2) at the end of each track.
    EventTables& e = levelLoad().events;
    ASSERT_EQ(e.eventIds->length(), 5);
    const std::vector<int> ids{7, 8, 20, 145, 9};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(at(e.eventIds, i), ids[size_t(i)]);
    const std::vector<std::vector<int>> headers{{4, 4, 6}, {4, 4}, {4, 4}, {4}, {6}};
    for (int i = 0; i < 5; ++i) {
        auto* tracks = static_cast<ObjectArray*>((*e.eventTracks)[i]);
        auto* positions = static_cast<IntArray*>((*e.eventTrackPositions)[i]);
        ASSERT_EQ(tracks->length(), static_cast<int>(headers[size_t(i)].size()));
        for (int j = 0; j < tracks->length(); ++j) {
            const Bytes track = bytesOf((*tracks)[j]);
            const int h = headers[size_t(i)][size_t(j)];
            EXPECT_EQ(at(positions, j), h);
            ASSERT_GE(track.size(), size_t(h + 2));
            EXPECT_EQ(track[track.size() - 2], h) << "sequence " << i << " track " << j;
            EXPECT_EQ(track[track.size() - 1], 0);
        }
    }

    // The hero at the left, the walker, the crawler, the wheel, the imp and the creature on the sky
    // platform, then the spawner's two creatures.
    EntityTable& pool = entityTable();
    ASSERT_EQ(pool.entityCount, 8);
    EXPECT_EQ(pool.heroEntity, entityAt(0));
    EXPECT_EQ(pool.heroEntity->x, 64 << 8);
    EXPECT_EQ(pool.heroEntity->y, 416 << 8);
    EXPECT_EQ(entityAt(1)->type, 26);
    EXPECT_EQ(entityAt(2)->type, 40);
    EXPECT_EQ(entityAt(3)->type, 91);
    EXPECT_EQ(entityAt(4)->type, 26);
    EXPECT_EQ(entityAt(5)->type, 26);
    EXPECT_EQ(entityAt(5)->y, 160 << 8);
    for (int i : {6, 7}) {
        EXPECT_EQ(entityAt(i)->type, 90);
        EXPECT_EQ(EntityRecordWord(entityAt(i), 0), 20) << "the spawner's entry";
        EXPECT_EQ(entityAt(i)->x, 768 << 8);
    }
    EXPECT_EQ(camera().cameraTarget, pool.heroEntity);
    EXPECT_TRUE(LevelPickupsPresent());
    EXPECT_EQ(features().decorationFrames->length(), 3 * 4) << "the tree, the spire and the banner";
    EXPECT_EQ(features().decorationPlayers->length(), 2) << "the flag and the lantern";
    EXPECT_EQ(effectState().linkTable->length(), 10);
    EXPECT_NE(levelLoad().hud.worldAnimPlayers, nullptr) << "level 1 loads feature slot 22";
    EXPECT_NE(world().level.hudIndicatorPlayer, nullptr);
}

TEST_F(SampleLevelTest, Kind4LeavesTheLevelStaticsAtNoneAndReleasingTwiceIsHarmless) {
    loadLevel();
    for (int pass = 0; pass < 2; ++pass) {
        releaseLevel();
        const std::vector<std::pair<const char*, const void*>> statics{
            {"trigger table", levelLoad().triggers.triggerTable},
            {"trigger grid", levelLoad().triggers.triggerGrid},
            {"scripted events", levelLoad().triggers.scriptedEventTable},
            {"camera zones", camera().cameraZones},
            {"event tracks", levelLoad().events.eventTracks},
            {"HUD slots", levelLoad().hud.hudSlotPlayers},
            {"world players", levelLoad().hud.worldAnimPlayers},
            {"indicator", world().level.hudIndicatorPlayer},
            {"tile sprites", levelLoad().sprites.levelSprites},
            {"level info", world().level.levelInfoTable},
            {"feature sprites", world().level.featureSprites},
            {"decoration sprites", features().decorationSprites},
            {"decorations", features().decorationFrames},
            {"collision", world().map.collisionCodes},
            {"link points", effectState().linkTable},
            {"entities", entityTable().entities},
            {"hero", entityTable().heroEntity},
            {"pick-ups", world().level.pickups},
            {"effect pool", effectState().effectPool}};
        for (const auto& [what, value] : statics)
            EXPECT_EQ(value, nullptr) << what << " after release " << pass;
        EXPECT_EQ(layerSprite(3), nullptr);
        EXPECT_EQ(pendingException(), nullptr);
    }
}

TEST_F(SampleLevelTest, Kind7Runs101StepsAndLeavesWhatAFreshKind3Leaves) {
    loadLevel();
    const std::vector<int> fresh = summary();
    TransitionState& t = flow().transition;
    t.restartPhase = 0;
    int loadSteps = 0;
    for (int step = 0; step < kRestartSteps; ++step) {
        t.loadStep = step;
        const int phase = t.restartPhase;
        ASSERT_TRUE(RestartStepDispatcher(nullptr)) << "step " << step;
        EXPECT_EQ(t.restartPhase, step < 18 ? 0 : 1) << "step 18 switches to loading; step " << step;
        if (step == 17) {
            EXPECT_EQ(levelLoad().triggers.triggerTable, nullptr) << "released";
        }
        loadSteps += phase;
    }
    EXPECT_EQ(loadSteps, 82) << "load steps 0..81; step 82 is never run";
    EXPECT_EQ(summary(), fresh);
    EXPECT_GT(textStatics().textCount, 0) << "the texts are loaded again after load step 81";
}

TEST_F(SampleLevelTest, ASectionReloadSkipsAKilledCreatureAndReinitialisesALivingOne) {
    loadLevel();
    cEntity* walker = entityAt(1);
    cEntity* crawler = entityAt(2);
    walker->health = 0;
    walker->x = 5 << 8;
    crawler->x = 7 << 8;
    // The first section start only clears the skip flag set by the load.
    ASSERT_TRUE(LevelEntityLayerLoad());
    EXPECT_EQ(crawler->x, 7 << 8);
    ASSERT_TRUE(LevelEntityLayerLoad());
    EXPECT_EQ(entityAt(1), walker);
    EXPECT_EQ(walker->health, 0);
    EXPECT_EQ(walker->x, 5 << 8) << "a dead creature's record is skipped";
    EXPECT_EQ(crawler->x, 1280 << 8);
    EXPECT_EQ(crawler->health, 39);
    EXPECT_EQ(entityTable().entityCount, 6) << "the spawners' creatures are not read again";
    EXPECT_EQ(entityAt(6)->type, 90);
}

TEST_F(SampleLevelTest, WithoutTheTriggerEntryTheLoadStopsAtStep69AndNeverReportsDone) {
    g_packFiles().erase("/triggers");
    servePack("/triggers", {{0, {}}});
    TransitionStart(kLoadKindLevel);
    TransitionState& t = flow().transition;
    for (int frame = 0; frame < 200 && !t.loadFailed && !t.loadDone; ++frame)
        LoadStepDriver(nullptr);
    EXPECT_EQ(t.loadFailed, 1);
    EXPECT_EQ(t.loadDone, 0);
    EXPECT_EQ(t.loadStep, 69);
    EXPECT_EQ(t.loadActive, 0);
    EXPECT_FALSE(TransitionEnd());
    for (const void* loaded : {static_cast<const void*>(world().level.featureSprites),
                               static_cast<const void*>(levelLoad().sprites.levelSprites),
                               static_cast<const void*>(world().map.collisionCodes)})
        EXPECT_EQ(loaded, nullptr) << "what was loaded is released";
    EXPECT_EQ(pendingException(), nullptr);
}

TEST_F(SampleLevelTest, BoxMovesOverLevel1sCollisionEntryStopAtItsDrawnGroundAndWall) {
    loadLevel();
    ASSERT_EQ(PlayMapColumns(), 60);
    ASSERT_EQ(PlayMapRows(), 15);
    ASSERT_EQ(PlayMapTileSize(), 32);
    // The codes under the drawn cells: the ground, a platform, the exit's face, the block near the start
    // (its left side a wall, its right side solid, the walk passing under it), the ledges at the gap, the
    // step, the slopes and the beam; the gap and the sky are empty.
    const struct {
        const char* what;
        int column, row, code;
    } cells[] = {
        {"ground", 5, 13, kCodeSolid},
        {"under the ground", 5, 14, kCodeSolid},
        {"a platform", 16, 9, kCodeFloor},
        {"the exit's face", 50, 10, kCodeWall},
        {"the exit's top", 52, 6, kCodeSolid},
        {"the wall of the block near the start", 3, 9, kCodeWall},
        {"the block's right side", 4, 9, kCodeSolid},
        {"under the block", 3, 11, kCodeEmpty},
        {"the ledge left of the gap", 27, 13, kCodeWall},
        {"the ledge right of the gap", 34, 14, kCodeWall},
        {"the gap", 30, 13, kCodeEmpty},
        {"the pit after the checkpoint", 17, 14, kCodeEmpty},
        {"the step", 20, 12, 2},
        {"the 1:1 slope", 25, 10, 4},
        {"the first 1:2 slope", 14, 9, 6},
        {"the second 1:2 slope", 15, 9, 7},
        {"the beam", 37, 7, kCodeBeamC},
        {"the beam's D", 38, 7, kCodeBeamD},
        {"the sky", 5, 3, kCodeEmpty},
    };
    for (const auto& c : cells)
        EXPECT_EQ(TileCodeAt(c.column, c.row), c.code) << c.what;

    constexpr int32_t P = 256;
    // A 16 x 48 box whose position is its bottom centre.
    const struct {
        const char* what;
        int32_t prevX, prevY, x, y, vx, vy;
        int32_t flags, endX, endY;
    } moves[] = {
        {"falling onto the ground stops with the bottom on row 13", 224, 320, 224, 440, 0, 1, kContactFloor,
         224, 416},
        {"falling onto a platform", 512, 224, 512, 310, 0, 1, kContactFloor, 512, 288},
        // The walk goes a tile at a time: it stops at x 1616, the first step whose box (right edge 1624)
        // reaches column 50, the face, which also lies over the box's top.
        {"walking right into the exit's face", 1520, 352, 1640, 352, 1, 0, kContactRight | kContactCeiling,
         1616, 352},
        {"falling into the gap meets nothing", 960, 320, 960, 400, 0, 1, 0, 960, 400},
        {"falling onto the beam's C", 1200, 160, 1200, 260, 0, 1, kContactFloor, 1200, 224},
        {"falling through the beam's D", 1232, 160, 1232, 260, 0, 1, 0, 1232, 260},
    };
    world().map.playMode = 0;
    for (const auto& m : moves) {
        IntArray& b = *world().map.tileCollisionBox;
        const int32_t in[11] = {m.prevX * P, m.prevY * P, m.x * P, m.y * P, m.vx, m.vy,
                                m.x - 8,     m.y - 48,    m.x + 8, m.y,     0};
        for (int32_t i = 0; i < 11; ++i)
            b[i] = in[i];
        EXPECT_EQ(TileCollideBox(), m.flags) << m.what;
        EXPECT_EQ(b[kBoxX], m.endX * P) << m.what;
        EXPECT_EQ(b[kBoxY], m.endY * P) << m.what;
    }
}

// Level 1's background (layer 2, twice the picture's width: factors 2 and 1) slides at its share of the
// map's motion as the camera moves: its range over the map's.
TEST_F(SampleLevelTest, Level1sBackgroundSlidesAtItsFactorsShareOfTheMap) {
    loadLevel();
    EXPECT_NE(LevelByteTableGet(3), -1) << "level 1 has background layer 2";
    EXPECT_EQ(LevelByteTableGet(6 + 2 * 2), 2);
    EXPECT_EQ(LevelByteTableGet(7 + 2 * 2), 1);
    EXPECT_EQ(LevelByteTableGet(1), -1) << "and no layer 0";
    CameraState& c = camera();
    c.cameraMode = 1; // stays where it is put
    const int32_t mapRange = PlayMapWidth() - zrlib().screenWidth;
    const int32_t backRange = TileLayerPixelWidth(2) * 2 - zrlib().screenWidth;
    ASSERT_EQ(c.cameraRangeX, mapRange << 8);
    ASSERT_GT(backRange, 0);
    for (const int32_t x : {0, 400, 1000, mapRange}) {
        c.cameraX = x << 8;
        CameraModeUpdate();
        EXPECT_EQ(TileLayerViewX(3), x);
        EXPECT_EQ(TileLayerViewX(2), x * backRange / mapRange) << "map view x " << x;
    }
}

TEST_F(SampleLevelTest, TheSectionStartMakesLevel1sChainsAndTickingMovesThem) {
    loadLevel();
    ASSERT_TRUE(LevelObjectsReload());
    LevelObjectStatics& s = levelObjectState();
    const ShortArray& o = *s.levelObjects;
    const IntArray& c = *s.chainPoints;
    // Handed out in index order: the five records of the entry, then one chain per kind-6 trigger.
    enum { kHanging, kStretched, kSlack, kTimed, kHook, kChainLeft, kChainRight, kObjects };
    const int kinds[kObjects] = {0, 1, 6, 0, 7, 13, 13};
    for (int i = 0; i < kObjects; ++i)
        ASSERT_EQ(o[i * kLevelObjectWords + lobj::kKind], kinds[i]) << "object " << i;
    EXPECT_EQ(s.levelObjectFreeCount, kLevelObjectCount - kObjects);
    auto object = [](int i) { return i * kLevelObjectWords; };
    // A point's map position in pixels.
    auto pointAt = [&](int i, int32_t word) {
        const int32_t point = o[object(i) + word];
        const int32_t cell = o[object(i) + lobj::kGridCell];
        return std::pair{(c[point + cpt::kX] >> 8) + LevelObjectCellOriginX(cell),
                         (c[point + cpt::kY] >> 8) + LevelObjectCellOriginY(cell)};
    };
    auto middle = [&](int i) {
        int32_t p = o[object(i) + lobj::kFirstPoint];
        for (int n = 0; n < 4; ++n)
            p = c[p + cpt::kNext];
        return c[p + cpt::kY];
    };
    const auto chainEnds = [&] {
        return std::vector{pointAt(kChainLeft, lobj::kFirstPoint), pointAt(kChainLeft, lobj::kLastPoint),
                           pointAt(kChainRight, lobj::kFirstPoint), pointAt(kChainRight, lobj::kLastPoint)};
    };
    const std::vector<std::pair<int32_t, int32_t>> strung{{1472, 16}, {1728, 16}, {1728, 16}, {1472, 16}};
    EXPECT_EQ(chainEnds(), strung) << "each chain runs from its trigger to the linked one";
    EXPECT_EQ(pointAt(kHanging, lobj::kLastPoint), (std::pair{480, 224 + 80}));
    EXPECT_EQ(o[object(kTimed) + lobj::kParamC], lobj::kTimedDown);

    // The play state's hero holds nothing; a new entity's 0 would name point 0, the hanging chain's.
    entityTable().heroEntity->heldSegment = -1;
    const auto hangingEnd = pointAt(kHanging, lobj::kLastPoint);
    const int32_t stretchedMiddle = middle(kStretched), slackMiddle = middle(kSlack);
    const auto stretchedEnd = pointAt(kStretched, lobj::kLastPoint);
    std::vector<int> timedPhases{o[object(kTimed) + lobj::kParamC]};
    zrlib().frameDelta = 40;
    for (int frame = 0; frame < 250; ++frame) {
        LevelObjectsTick();
        const int phase = o[object(kTimed) + lobj::kParamC];
        if (phase != timedPhases.back()) timedPhases.push_back(phase);
    }
    EXPECT_NE(pointAt(kHanging, lobj::kLastPoint), hangingEnd) << "the hanging chain's free end swings";
    EXPECT_GT(middle(kStretched), stretchedMiddle) << "the stretched chain sags";
    EXPECT_GT(middle(kSlack), slackMiddle) << "the slack chain sags";
    EXPECT_EQ(pointAt(kStretched, lobj::kLastPoint), stretchedEnd) << "a pinned end stays";
    ASSERT_GE(timedPhases.size(), 4u);
    EXPECT_EQ((std::vector<int>(timedPhases.begin(), timedPhases.begin() + 4)),
              (std::vector<int>{lobj::kTimedDown, lobj::kTimedUp, lobj::kTimedComingDown, lobj::kTimedDown}))
        << "the timed chain goes up and comes down again";
    EXPECT_EQ(chainEnds(), strung) << "the trigger chains' ends are pinned";
    EXPECT_EQ(pendingException(), nullptr);
}

TEST_F(SampleLevelTest, Level1sHookFiresTheBarriersObjectiveOnceItsEndIsInside) {
    loadLevel();
    ASSERT_TRUE(LevelObjectsReload());
    entityTable().heroEntity->heldSegment = -1;
    constexpr int kHook = 4 * kLevelObjectWords, kBarrierEntry = 7;
    const ShortArray& o = *levelObjectState().levelObjects;
    ASSERT_EQ(o[kHook + lobj::kKind], 7);
    zrlib().frameDelta = 40;
    for (int frame = 0; frame < 10; ++frame)
        LevelObjectsTick();
    ASSERT_EQ(trig(kBarrierEntry, 7), 4) << "the hook hangs clear of the barrier";
    // Lowered by 200 pixels, the hook's end lies inside the barrier's rectangle.
    IntArray& c = *levelObjectState().chainPoints;
    for (int32_t p = o[kHook + lobj::kFirstPoint]; p != -1; p = c[p + cpt::kNext])
        for (int32_t w : {cpt::kY, cpt::kOldY})
            c[p + w] += 200 * 256;
    LevelObjectsTick();
    EXPECT_EQ(trig(kBarrierEntry, 7), 0) << "the level's objective check fired the entry";
    EXPECT_EQ(pendingException(), nullptr);
}

TEST_F(SampleLevelTest, Level1sFramedAreaAndColumnStandInTheOpenAndAnimateByPhase) {
    loadLevel();
    ShortArray* zones = features().zoneTable;
    ASSERT_NE(zones, nullptr);
    ASSERT_GE(zones->length(), 4 * kZoneWords);
    struct Feature {
        const char* what;
        int zone, kind;
    } features_[] = {{"the framed area", 2, 0}, {"the column", 3, 6}};
    for (const Feature& f : features_) {
        const int z = f.zone * kZoneWords;
        EXPECT_EQ(ZoneAttributeGet(z), zone::kFeature) << f.what;
        EXPECT_EQ(ZoneFeatureKindGet(z), f.kind) << f.what;
        // Painted behind the play layer, the pieces show only where the map is open (a framed area's
        // bottom edge and a column's foot hang one tile below the zone).
        const int x = at(zones, z + zone::kX), y = at(zones, z + zone::kY);
        const int w = at(zones, z + zone::kWidth), h = at(zones, z + zone::kHeight);
        for (int c = x / 32; c < (x + w) / 32; ++c)
            for (int r = y / 32; r <= (y + h) / 32; ++r)
                EXPECT_EQ(TileCodeAt(c, r), kCodeEmpty) << f.what << " at " << c << ", " << r;
    }

    // The column's head shows the mark of the phase, each body row the next phase on (painted into a
    // small picture of its own).
    zrlib().screenWidth = getStaticClass().screen.viewWidth = 64;
    zrlib().screenHeight = getStaticClass().screen.viewHeight = 256;
    Image* image = Image::createImage(64, 256);
    zrlib().currentGraphics = image->getGraphics();
    IntArray* px = newIntArray(1);
    const auto read = [&](int x, int y) {
        image->getRGB(px, 0, 1, x, y, 1, 1);
        return (*px)[0] & 0xFFFFFF;
    };
    std::vector<int> heads;
    for (int phase = 0; phase < 4; ++phase) {
        world().tables.zoneAnimCounter = phase;
        ZoneColumnDraw(0, 0, 32, 224, false);
        heads.push_back(read(2, 2));
    }
    EXPECT_EQ(std::set<int>(heads.begin(), heads.end()).size(), 4u) << "a shade of its own for each phase";
    for (int phase = 0; phase < 4; ++phase) {
        world().tables.zoneAnimCounter = phase;
        ZoneColumnDraw(0, 0, 32, 224, false);
        for (int row = 0; row < 5; ++row)
            EXPECT_EQ(read(2, 32 + 32 * row + 2), heads[(phase + row) % 4])
                << "phase " << phase << " row " << row;
    }
    zrlib().currentGraphics = nullptr;
}

TEST_F(SampleLevelTest, Level1sPlatformsGlideWaitAndLoop) {
    loadLevel();
    AttachZonesReset();
    const FeatureTables& f = features();
    ASSERT_NE(f.attachZoneTable, nullptr);
    ASSERT_EQ(f.attachZoneTable->length(), 2 * kAttachZoneWords);
    ASSERT_EQ(f.attachPointTable->length(), 6 * kAttachPointWords);
    using namespace attachzone;
    const auto place = [&](int z) {
        return std::pair<int, int>{at(f.attachZoneTable, z + kX), at(f.attachZoneTable, z + kY)};
    };
    constexpr int kGlide = 0, kLoop = kAttachZoneWords;
    EXPECT_EQ(place(kGlide), (std::pair{1376, 128}));
    EXPECT_EQ(place(kLoop), (std::pair{1320, 96}));
    // 40 ms frames for 12 s: the glider's longest stay in one place is its end wait, and it visits both
    // ends; the looping one comes back to its first point by the jump.
    zrlib().frameDelta = 40;
    std::set<std::pair<int, int>> glided, looped;
    int still = 0, longestStill = 0, loopsBack = 0;
    auto last = place(kGlide);
    for (int frame = 0; frame < 300; ++frame) {
        for (int z : {kGlide, kLoop})
            AttachZoneUpdate(z);
        const auto now = place(kGlide);
        still = now == last ? still + 1 : 0;
        longestStill = std::max(longestStill, still);
        last = now;
        glided.insert(now);
        const auto loop = place(kLoop);
        if (loop == std::pair{1320, 96} && !looped.empty() && looped.count({1368, 256})) ++loopsBack;
        looped.insert(loop);
    }
    EXPECT_TRUE(glided.count({1504, 192})) << "the glider reaches its path's end";
    EXPECT_TRUE(glided.count({1376, 128})) << "and comes back to its start";
    EXPECT_GE(longestStill, 1000 / 40) << "it waits about a second at an end";
    EXPECT_LE(longestStill, 13 * 80 / 40 + 2);
    EXPECT_TRUE(looped.count({1368, 256})) << "the looping platform reaches its last point";
    EXPECT_GT(loopsBack, 0) << "and jumps back to its first";
}

TEST_F(SampleLevelTest, Level2sPendulumsSwingAsMirrorImagesAndItsSparksRiseFromTheGround) {
    levels().play.currentLevel = 2;
    // The swing reads the quarter-turn cosine table (8.8) that the boot loads from the math pack;
    // the loader places the bobs with it.
    IntArray* trig = newIntArray(65);
    for (int32_t i = 0; i <= 64; ++i)
        (*trig)[i] = static_cast<int32_t>(std::lround(256 * std::cos(i * M_PI / 128)));
    zrlib().trigTable = trig;
    loadLevel();
    const FeatureTables& f = features();
    ASSERT_NE(f.pendulumTable, nullptr);
    ASSERT_EQ(f.pendulumTable->length(), 2 * kPendulumWords);
    using namespace pendulum;
    const auto word = [&](int p, int w) { return int{at(f.pendulumTable, p * kPendulumWords + w)}; };
    entityTable().heroEntity->x = 480 << 8;
    entityTable().heroEntity->y = 400 << 8;
    zrlib().frameDelta = 40;
    std::set<int> swing;
    for (int frame = 0; frame < 60; ++frame) {
        PendulumsUpdate();
        const int left = word(0, kBobX) - word(0, kPivotX), right = word(1, kBobX) - word(1, kPivotX);
        EXPECT_LE(std::abs(left + right), 1) << "frame " << frame << ": mirror images but for rounding";
        EXPECT_EQ(word(0, kBobY), word(1, kBobY)) << "frame " << frame;
        swing.insert(left);
    }
    EXPECT_GT(swing.size(), 8u) << "the bobs swing";

    // The section start turns effect mode 2 on; its orange sparks start in the floor cells and rise
    // above their tops, never into the rock below (a view two cells wide over the map's full height).
    levels().play.sceneFadeState = kFadeCovered;
    LevelStartSetup();
    ASSERT_EQ(f.levelEffectFlags, 106);
    zrlib().frameDelta = 41; // a tick of the overlay's clock every frame
    getStaticClass().screen.viewWidth = 64;
    getStaticClass().screen.viewHeight = 240;
    Image* image = Image::createImage(64, 480);
    Graphics* g = image->getGraphics();
    zrlib().currentGraphics = zrlib().drawGraphics = g;
    IntArray* pixels = newIntArray(64 * 480);
    constexpr int kFloorTop = 13 * 32, kRockTop = kFloorTop + 32;
    int above = 0, below = 0;
    for (int frame = 0; frame < 40; ++frame) {
        g->setColor(0);
        g->fillRect(0, 0, 64, 480);
        TimedTileOverlayDraw();
        image->getRGB(pixels, 0, 64, 0, 0, 64, 480);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 64; ++x)
                if (((*pixels)[y * 64 + x] & 0xFFFFFF) != 0) {
                    if (y < kFloorTop) ++above;
                    if (y >= kRockTop) ++below;
                }
    }
    zrlib().currentGraphics = zrlib().drawGraphics = nullptr;
    EXPECT_GT(above, 0) << "sparks over the floor";
    EXPECT_EQ(below, 0) << "none inside the rock";
    zrlib().trigTable = nullptr; // it lived in this test's pools
}

TEST_F(SampleLevelTest, Level2sSkyPlatformHoldsATypeTwentySixCreatureOutOfTheGroundRoutesSight) {
    levels().play.currentLevel = 2;
    loadLevel();
    // The hero, the creature on the platform over the start, the boss.
    EntityTable& pool = entityTable();
    ASSERT_EQ(pool.entityCount, 3);
    EXPECT_EQ(pool.heroEntity, entityAt(0));
    cEntity* creature = entityAt(1);
    ASSERT_EQ(creature->type, 26);
    EXPECT_EQ(entityAt(2)->type, 37);
    ASSERT_NE(levelSprite(3), nullptr) << "level 2 loads the type-26 sprite";
    EXPECT_EQ(creature->sprite, levelSprite(3));
    EXPECT_EQ(creature->moveMode, 3) << "on the play layer";
    EXPECT_EQ((std::pair{creature->x >> 8, creature->y >> 8}), (std::pair{336, 160}));

    // It walks a platform floor with nothing in its way; a ledged block below reaches up towards it, the
    // ground 256 pixels below the platform.
    const int32_t column = (creature->x >> 8) / 32, row = (creature->y >> 8) / 32;
    for (int32_t x : {EntityRecordWord(creature, 0), EntityRecordWord(creature, 2)}) {
        EXPECT_EQ(TileCodeAt(x / 32, row), kCodeFloor) << "the platform under x " << x;
        EXPECT_EQ(TileCodeAt(x / 32, row - 1), kCodeEmpty) << "nothing beside the creature at x " << x;
    }
    EXPECT_EQ(TileCodeAt(column, row + 8), kCodeFloor) << "the ground";
    EXPECT_EQ(TileCodeAt(3, 8), kCodeWall) << "the block's ledge";

    // Its sight reaches a hero on the platform, never one walking the ground to the arena or standing on
    // the block, whichever way it faces (a box larger than the hero's).
    cEntity* hero = pool.heroEntity;
    const auto standAt = [&](int32_t x, int32_t y) {
        hero->boxLeft = x - 16;
        hero->boxRight = x + 16;
        hero->boxTop = y - 80;
        hero->boxBottom = y;
    };
    for (int facing : {0, 1}) {
        creature->facing = facing;
        for (int32_t x = 0; x < 64 * 32; x += 16) {
            standAt(x, 416);
            EXPECT_FALSE(EntityAreaHasHero(creature))
                << "facing " << facing << ", the hero on the ground at " << x;
        }
        standAt(128, 256);
        EXPECT_FALSE(EntityAreaHasHero(creature)) << "facing " << facing << ", the hero on the block";
        standAt(facing == 0 ? 370 : 200, 160);
        EXPECT_TRUE(EntityAreaHasHero(creature)) << "facing " << facing << ", the hero on the platform";
    }
}

// A frame's bounds placed at (0, 0), as the boxes measure it: left, top, right, bottom.
std::array<int, 4> frameBounds(ASprite* sprite, int frame) {
    IntArray* r = newIntArray(4);
    SpriteFrameBounds(sprite, r, frame, 0, 0, 0);
    return {(*r)[0], (*r)[1], (*r)[2], (*r)[3]};
}

// Every module of the frame is a marker: measured, never painted.
bool markersOnly(ASprite* sprite, int frame) {
    const int n = sprite->getFModuleCount(frame);
    for (int i = 0; i < n; ++i)
        if (sprite->getModuleKind(sprite->getFModuleModule(frame, i)) != sprite::kMarker) return false;
    return n > 0;
}

// The sum of an opaque colour's channels; the palest of two colours has the larger.
int lightness(int32_t argb) {
    return (argb >> 16 & 0xFF) + (argb >> 8 & 0xFF) + (argb & 0xFF);
}

TEST_F(SampleLevelTest, TheHeroCreatureAndWheelSpritesHoldWhatTheirEntitiesPlay) {
    loadLevel();
    struct Case {
        const char* what;
        int slot;
        std::map<int, int> aframes; // animation: its aframes
    } cases[] = {
        {"the hero: idle forms, stop, turn, walk, brake, fall, water, crouch",
         0,
         {{2, 1},
          {4, 2},
          {5, 1},
          {6, 1},
          {7, 6},
          {8, 1},
          {29, 1},
          {33, 2},
          {34, 1},
          {35, 2},
          {46, 2},
          {47, 2}}},
        {"the imp: idle, hit flashes, falling back, lying, getting up",
         3,
         {{0, 2}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {9, 3}, {10, 3}, {25, 4}}},
        {"the rope hook", 13, {{0, 1}}},
        {"the wheel turning", 38, {{2, 4}}},
    };
    for (const Case& c : cases) {
        ASprite* sprite = levelSprite(c.slot);
        ASSERT_NE(sprite, nullptr) << c.what;
        for (const auto& [anim, count] : c.aframes) {
            ASSERT_LT(anim, sprite->m_animCount) << c.what;
            EXPECT_EQ(sprite->getAFrameCount(anim), count) << c.what << ": animation " << anim;
            for (int k = 0; k < count; ++k)
                EXPECT_FALSE(markersOnly(sprite, sprite->getAFrameFrame(anim, k)))
                    << c.what << ": animation " << anim << " shows a picture";
        }
    }
    ASprite* hero = levelSprite(0);
    EXPECT_GE(hero->m_animCount, 193) << "the hold's animation 192 exists";
    std::set<int> walkFrames;
    for (int k = 0; k < 6; ++k)
        walkFrames.insert(hero->getAFrameFrame(7, k));
    EXPECT_EQ(walkFrames.size(), 6u) << "six different steps";

    // The boxes, bottom-centred on the feet: standing, rising (legs tucked: same top, higher bottom),
    // crouching (lower top) and on a beam (narrower).
    for (int frame : {0, 1, 2, 3})
        EXPECT_TRUE(markersOnly(hero, frame)) << "hero frame " << frame;
    const auto standing = frameBounds(hero, 1), rising = frameBounds(hero, 0),
               crouching = frameBounds(hero, 2), beam = frameBounds(hero, 3);
    EXPECT_EQ(standing, (std::array<int, 4>{-8, -42, 8, 0}));
    EXPECT_EQ(rising[1], standing[1]);
    EXPECT_LT(rising[3], 0);
    EXPECT_GT(crouching[1], standing[1]);
    EXPECT_EQ(crouching[3], 0);
    EXPECT_LT(beam[2] - beam[0], standing[2] - standing[0]);
    ASprite* imp = levelSprite(3);
    EXPECT_TRUE(markersOnly(imp, 1) && markersOnly(imp, 6));
    EXPECT_EQ(frameBounds(imp, 1), (std::array<int, 4>{-10, -28, 10, 0}));
    EXPECT_EQ(frameBounds(imp, 6), (std::array<int, 4>{-13, -16, 13, 0}));
    EXPECT_FALSE(markersOnly(imp, 0)) << "the stand-in painters show frame 0";

    // The hero's five palettes as the load leaves them: 3 and 4 paler, see-through after-images; the
    // imp's palette 1 is lighter than palette 0 in every colour it paints.
    ASSERT_EQ(hero->m_paletteCount, 5);
    IntArray* plain = hero->getPalette(0);
    for (int p : {3, 4}) {
        IntArray* tint = hero->getPalette(p);
        ASSERT_NE(tint, nullptr);
        for (int i = 0; i < plain->length(); ++i) {
            if (uint32_t(at(plain, i)) >> 24 != 0xFF) continue;
            EXPECT_LT(uint32_t(at(tint, i)) >> 24, 0xFFu) << "palette " << p << " colour " << i;
            EXPECT_GT(lightness(at(tint, i)), lightness(at(plain, i)) - 1)
                << "palette " << p << " colour " << i;
        }
    }
    ASSERT_GE(imp->m_paletteCount, 2);
    IntArray *impPlain = imp->getPalette(0), *flash = imp->getPalette(1);
    for (int i = 0; i < impPlain->length(); ++i) {
        if (uint32_t(at(impPlain, i)) >> 24 == 0xFF && lightness(at(impPlain, i)) < 3 * 248) {
            EXPECT_GT(lightness(at(flash, i)), lightness(at(impPlain, i))) << "imp colour " << i;
        }
    }

    // The wheel near the start and the imp a screen further, on the flat ground between the pit and the
    // gap, drawn from their slots.
    cEntity* wheel = entityAt(3);
    cEntity* impEntity = entityAt(4);
    EXPECT_EQ(wheel->sprite, levelSprite(38));
    EXPECT_EQ(impEntity->sprite, imp);
    EXPECT_GE((impEntity->x - wheel->x) >> 8, 480);
    const int32_t column = (impEntity->x >> 8) / 32, row = (impEntity->y >> 8) / 32;
    for (int c = column - 1; c <= column + 1; ++c) {
        EXPECT_EQ(TileCodeAt(c, row), kCodeSolid) << "ground under column " << c;
        EXPECT_EQ(TileCodeAt(c, row - 1), kCodeEmpty) << "nothing beside the imp at column " << c;
    }
    EXPECT_EQ(EntityRecordWord(impEntity, 0), 816);
    EXPECT_EQ(EntityRecordWord(impEntity, 2), 848);
}

TEST_F(SampleLevelTest, TheExitsBasinHoldsABoundsZoneUnderItsRimAndWaterOverIt) {
    loadLevel();
    ShortArray* zones = features().zoneTable;
    ASSERT_NE(zones, nullptr);
    ASSERT_GE(zones->length(), 4 * kZoneWords);
    const auto zoneAt = [&](int z) {
        std::vector<int> w;
        for (int i : {zone::kX, zone::kY, zone::kWidth, zone::kHeight, zone::kCode})
            w.push_back(at(zones, z * kZoneWords + i));
        return w;
    };
    const std::vector<int> bounds = zoneAt(0), water = zoneAt(1);
    EXPECT_EQ(bounds[4], zone::kBounds);
    EXPECT_EQ(water[4], zone::kFeature | 0x200) << "code 13 with the overlay's 0x200";
    // The bounds zone fills the basin: its top is the rim the hero walks off, its sides the basin's walls,
    // its bottom the floor; the water lies inside it.
    const int left = bounds[0] / 32, right = (bounds[0] + bounds[2]) / 32, top = bounds[1] / 32,
              floor = (bounds[1] + bounds[3]) / 32;
    EXPECT_EQ(TileCodeAt(left - 1, top), kCodeSolid) << "the rim";
    EXPECT_EQ(TileCodeAt(right, top), kCodeSolid) << "the far rim";
    EXPECT_EQ(TileCodeAt(left - 1, top - 1), kCodeEmpty) << "open above the rim";
    for (int c = left; c < right; ++c) {
        for (int r = top; r < floor; ++r)
            EXPECT_EQ(TileCodeAt(c, r), kCodeEmpty) << "the basin at " << c << ", " << r;
        EXPECT_EQ(TileCodeAt(c, floor), kCodeSolid) << "the floor at " << c;
    }
    EXPECT_GT(floor * 32 - bounds[1], 128 + 32) << "deep enough to be taken 128 pixels under the rim";
    EXPECT_GE(water[0], bounds[0]);
    EXPECT_GT(water[1], bounds[1]);
    EXPECT_LE(water[0] + water[2], bounds[0] + bounds[2]);
    EXPECT_LE(water[1] + water[3], bounds[1] + bounds[3]);
    EXPECT_NE(levelSprite(kZoneFeatureSpriteSlot), nullptr) << "the water's tiles";

    // The zone check takes the hero falling from the rim once it is 128 pixels in.
    cEntity* hero = entityTable().heroEntity;
    const auto fallTo = [&](int y) {
        hero->x = (bounds[0] + 40) << 8;
        hero->y = y << 8;
        hero->boxLeft = bounds[0] + 32;
        hero->boxRight = bounds[0] + 48;
        hero->boxTop = y - 42;
        hero->boxBottom = y;
        HeroZoneChecks();
        return (hero->flags >> 12) & 1;
    };
    EXPECT_EQ(fallTo(bounds[1] + 100), 0);
    EXPECT_EQ(fallTo(bounds[1] + 128), 1);
    EXPECT_EQ(features().zoneBoundsLeft, bounds[0]);
    EXPECT_EQ(features().zoneBoundsTop, bounds[1]);
}

TEST_F(SampleLevelTest, TheGapsBottomHoldsAKillZoneClearOfAHeroLettingGoOfAnEdge) {
    loadLevel();
    ShortArray* zones = features().zoneTable;
    ASSERT_NE(zones, nullptr);
    ASSERT_EQ(zones->length(), 5 * kZoneWords);
    const auto word = [&](int w) { return int{at(zones, 4 * kZoneWords + w)}; };
    ASSERT_EQ(word(zone::kCode), zone::kKill);
    const int x = word(zone::kX), y = word(zone::kY), width = word(zone::kWidth),
              height = word(zone::kHeight);
    // Inside the gap (columns 28-33, its walls the ledges of columns 27 and 34) at the map's bottom,
    // below the ground's top.
    const int groundRow = 13, nearWall = 28 * 32, farWall = 34 * 32;
    EXPECT_EQ(y + height, 15 * 32) << "down to the map's bottom";
    EXPECT_EQ(x, nearWall + 32) << "a cell clear of the near wall";
    EXPECT_EQ(x + width, farWall - 32) << "a cell clear of the far wall";
    EXPECT_GT(y, groundRow * 32);
    EXPECT_EQ(TileCodeAt(27, groundRow), kCodeWall) << "the gap's near edge";
    EXPECT_EQ(TileCodeAt(34, groundRow), kCodeWall) << "the gap's far edge";
    for (int c = nearWall / 32; c < farWall / 32; ++c)
        for (int r = groundRow; r < 15; ++r)
            EXPECT_EQ(TileCodeAt(c, r), kCodeEmpty) << "the gap at " << c << ", " << r;

    // A hero box 16 wide, 42 high, its bottom at BOTTOM and its left side at LEFT.
    cEntity* hero = entityTable().heroEntity;
    const auto fallTo = [&](int left, int bottom) {
        hero->state = 10;
        hero->requestedState = -1;
        hero->x = (left + 8) << 8;
        hero->y = bottom << 8;
        hero->boxLeft = left;
        hero->boxRight = left + 16;
        hero->boxTop = bottom - 42;
        hero->boxBottom = bottom;
        HeroZoneChecks();
        return hero->requestedState;
    };
    // Falling in the middle: above the zone nothing happens; once its box is inside, defeat is requested.
    EXPECT_EQ(fallTo(x + 88, y), -1) << "touching its top";
    EXPECT_EQ(fallTo(x + 88, y + 8), 4);
    // Let go of an edge, the hero is put 128 pixels lower at once (its box down to 491 under the far
    // edge, from 23 pixels out), past the platforms' top: the platform catches it later in the frame, so
    // the zone must not have defeated it first.
    EXPECT_EQ(fallTo(farWall - 23, 491), -1) << "dropped from the far edge";
    EXPECT_EQ(fallTo(nearWall + 7, 491), -1) << "dropped from the near edge";
}

// Level 1's sequences, each started as the game starts it and run one frame at a time, the fire key
// pressed in every frame in which the dialogue box waits.
class SampleSequenceTest : public SampleLevelTest {
  protected:
    struct Box {
        int text, speaker, side;
        bool onePage;
        bool operator==(const Box&) const = default;
    };
    struct Run {
        std::vector<Box> boxes;
        int frames = 0;
        bool ended = false;
    };
    void SetUp() override {
        SampleLevelTest::SetUp();
        // Font 1, which the dialogue box wraps and pages its texts in, as start-up loads it.
        PackOpen(String::initFromCString("/fonts"));
        auto* map = static_cast<ShortArray*>(PackReadEntryArray(0));
        ASprite* font = PackSpriteLoad(2, 0xFFFFFF, 0, 0, false, false);
        PackStreamClose();
        ASSERT_NE(map, nullptr);
        ASSERT_NE(font, nullptr);
        font->setCharMap(map);
        flow().canvas.fontSlots = newObjectArray(nullptr, 3);
        (*flow().canvas.fontSlots)[1] = font;
        // The game's texts, as leaving the main menu loads them.
        PackLoadTextPack(String::initFromCString("/en"), 1);
        ASSERT_EQ(pendingException(), nullptr);
    }
    void TearDown() override {
        SequencesReset();
        DialogueBoxReset();
        zrlib().frameKeys = zrlib().liveKeys = nullptr;
        SampleLevelTest::TearDown();
    }
    Run run(int id, const std::function<void()>& eachFrame = {}) {
        constexpr int kFire = 5, kMostFrames = 400;
        Run r;
        const int s = EventIdFind(id);
        EXPECT_GE(s, 0) << "sequence " << id;
        ObjectiveFlagSet(s);
        for (; r.frames < kMostFrames && levels().play.sequenceActive; ++r.frames) {
            zrlib().frameKeys = newByteArray(kGameKeyCount);
            zrlib().liveKeys = newByteArray(kGameKeyCount);
            if (levels().play.cutsceneTextActive) {
                const DialogueBoxStatics& d = dialogueBox();
                const int lines = d.textBoxLines ? at(d.textBoxLines, 0) : 0;
                r.boxes.push_back({d.textBoxTextId, d.textBoxSpeaker, d.textBoxSide,
                                   lines > 0 && d.textBoxLinesPerPage >= lines});
                (*zrlib().frameKeys)[kFire] = 1;
            }
            CutsceneStep();
            if (eachFrame) eachFrame();
        }
        r.ended = !levels().play.sequenceActive;
        return r;
    }
};

TEST_F(SampleLevelTest, TheScriptSpritesHoldTheFramesAndAnimationsTheGameShows) {
    loadLevel();
    struct Case {
        const char* what;
        int slot;
        std::vector<int> frames, anims;
    } cases[] = {
        {"signs: the sign and the arrow", 22, {}, {0, 1}},
        {"sequences: the bird and the film mark", 23, {}, {0, 1}},
        {"HUD slots: the ring's three animations", 28, {}, {3, 4, 5}},
        {"dialogue: portrait, boxes, dot and arrow", 36, {0, 10, 13, 14, 15}, {}},
    };
    for (const Case& c : cases) {
        ASprite* sprite = levelSprite(c.slot);
        ASSERT_NE(sprite, nullptr) << c.what;
        for (int frame : c.frames) {
            ASSERT_LT(frame, sprite->getFrameCount()) << c.what;
            EXPECT_GT(sprite->getFModuleCount(frame), 0) << c.what << ": frame " << frame;
        }
        for (int anim : c.anims) {
            ASSERT_LT(anim, sprite->m_animCount) << c.what;
            EXPECT_GT(sprite->getAFrameCount(anim), 0) << c.what << ": animation " << anim;
        }
    }
}

TEST_F(SampleSequenceTest, TheIntroShowsTheExitWithABirdThenTwoBoxesOfAPageEach) {
    loadLevel();
    int birdFirstX = -1, birdLastX = -1, cameraRightmost = 0;
    const Run r = run(7, [&] {
        EventTables& e = levelLoad().events;
        if (at(e.eventPlayerIds, 0) != -1) {
            if (birdFirstX == -1) birdFirstX = at(e.eventValuePairs, 0);
            birdLastX = at(e.eventValuePairs, 0);
        }
        cameraRightmost = std::max(cameraRightmost, camera().cameraTargetX >> 8);
    });
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.boxes, (std::vector<Box>{{320, 10, 0, true}, {321, 0, 0, true}}))
        << "the narrator, then the hero: two confirms";
    EXPECT_EQ(birdFirstX, 1960) << "placed beyond the map's right edge on the first tick";
    EXPECT_LT(birdLastX, 1280) << "and gone past the left edge of the exit's view";
    EXPECT_EQ(cameraRightmost, 1280) << "the view reaches the map's right edge";
    EXPECT_EQ(camera().cameraTargetX >> 8, 0) << "and comes back to the start";
    EXPECT_EQ(flow().machine.stateSwitchRequested, 0);
}

TEST_F(SampleSequenceTest, TheImpsSequenceFellsTheImpAndNoOneElse) {
    loadLevel();
    cEntity* imp = entityAt(4);
    ASSERT_EQ(imp->type, 26);
    const Run r = run(9);
    ASSERT_TRUE(r.ended);
    EXPECT_TRUE(r.boxes.empty());
    EXPECT_EQ(imp->health, 0) << "event 109 on the track's entity";
    EXPECT_EQ(imp->requestedState, 4);
    for (int i : {0, 1, 2})
        EXPECT_GT(entityAt(i)->health, 0) << "entity " << i;
}

TEST_F(SampleSequenceTest, TheGateSequenceLiftsTheBarrierAndTheEndingsLeaveTheLevel) {
    loadLevel();
    constexpr int kBarrierEntry = 7;
    ASSERT_EQ(trig(kBarrierEntry, 7), 4);
    Run r = run(8);
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(trig(kBarrierEntry, 7), 0) << "event 110 names the barrier's record";
    EXPECT_EQ(r.boxes, (std::vector<Box>{{322, 10, 0, true}}));
    EXPECT_EQ(flow().machine.stateSwitchRequested, 0);

    r = run(20);
    ASSERT_TRUE(r.ended);
    EXPECT_TRUE(r.boxes.empty());
    EXPECT_EQ(flow().machine.pendingState, 23) << "event 108, mode 0: the results";
    EXPECT_EQ(r.frames, 17) << "the pan's 12 ticks, then the event on tick 16";

    flow().machine.stateSwitchRequested = 0;
    const int level = levels().play.currentLevel;
    r = run(145);
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.boxes, (std::vector<Box>{{323, 10, 0, true}, {324, 0, 1, true}, {325, 10, 0, true}}));
    EXPECT_EQ(flow().machine.pendingState, kStateLoading) << "event 108, mode 1: released to the menu";
    EXPECT_EQ(flow().transition.stateAfterLoad, kStateMainMenu);
    EXPECT_EQ(levels().play.currentLevel, level + 1);
}

} // namespace
} // namespace kelvra::test
