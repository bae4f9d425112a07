// The play-mode-0 loads on the sample data set's level 1 (its packs built by the data builder and
// served from memory): what the 83 steps of kind 3 leave, the release of kind 4, the restart of kind 7,
// a section reload of the entity layer, a data set without the level's trigger entry, box moves over the
// level's collision entry, its chains made by the section start and ticked, and its sequences run
// through the interpreter with their dialogue paged by the fire key.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "game/entities/core/Entity.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/loading/Transition.h"
#include "game/flow/text/BitmapText.h"
#include "game/levels/loading/LevelLoad.h"
#include "game/levels/loading/LevelLoaders.h"
#include "game/levels/script/DialogueBox.h"
#include "game/levels/script/LevelEvents.h"
#include "game/levels/script/Sequences.h"
#include "game/world/camera/CameraState.h"
#include "game/world/map/PlayMap.h"
#include "game/world/map/TileCollision.h"
#include "game/world/objects/LevelObjects.h"
#include "game/world/pickups/Pickups.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/data/Pack.h"
#include "gamelib/data/TextPack.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/lang/String.h"
#include "gamelib/tile/TileLayers.h"
#include "host/Files.h"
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
    ObjectArray* slots = world().level.gameSprites;
    for (int slot = 0; slot < kFeatureSlotCount; ++slot) {
        const bool drawn = named.count(slot) > 0;
        EXPECT_EQ((*slots)[slot] != nullptr, drawn) << "feature slot " << slot;
    }

    // The triggers in record order, after resolution and the spawner set-up.
    ASSERT_EQ(levelLoad().triggers.triggerTable->length(), 18 * 10);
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
        {"the arrow beside the hero", 15, 1, 0},
        {"the arrow taken away", 15, -1, 0},
        {"the exit's pin names the second scripted event", 17, 6, 0},
        {"the checkpoint's ring names the third", 17, 12, 0},
        {"the gate's sign names the fourth", 17, 18, 0},
        {"the gate's sequence", 3, 8, 0},
    };
    for (int n = 0; n < 18; ++n) {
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

    // The event tables: sequences 7, 8, 20 and 145, header lengths 4 and 6 (the intro's bird track, of
    // type 3) at the end of each track.
    EventTables& e = levelLoad().events;
    ASSERT_EQ(e.eventIds->length(), 4);
    const std::vector<int> ids{7, 8, 20, 145};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(at(e.eventIds, i), ids[size_t(i)]);
    const std::vector<std::vector<int>> headers{{4, 4, 6}, {4, 4}, {4, 4}, {4}};
    for (int i = 0; i < 4; ++i) {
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

    // The hero at the left, the walker and the crawler, then the spawner's two creatures.
    EntityTable& pool = entityTable();
    ASSERT_EQ(pool.entityCount, 5);
    EXPECT_EQ(pool.hero, entityAt(0));
    EXPECT_EQ(pool.hero->x, 64 << 8);
    EXPECT_EQ(pool.hero->y, 416 << 8);
    EXPECT_EQ(entityAt(1)->type, 26);
    EXPECT_EQ(entityAt(2)->type, 40);
    for (int i : {3, 4}) {
        EXPECT_EQ(entityAt(i)->type, 90);
        EXPECT_EQ(EntityRecordWord(entityAt(i), 0), 20) << "the spawner's entry";
        EXPECT_EQ(entityAt(i)->x, 768 << 8);
    }
    EXPECT_EQ(camera().cameraTarget, pool.hero);
    EXPECT_TRUE(LevelPickupsPresent());
    EXPECT_EQ(features().decorationFrames->length(), 4);
    EXPECT_EQ(features().decorationPlayers->length(), 1);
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
            {"feature sprites", world().level.gameSprites},
            {"decoration sprites", features().decorationSprites},
            {"decorations", features().decorationFrames},
            {"collision", world().map.collisionCodes},
            {"link points", effectState().linkTable},
            {"entities", entityTable().entities},
            {"hero", entityTable().hero},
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
    EXPECT_EQ(entityTable().entityCount, 3) << "the spawners' creatures are not read again";
    EXPECT_EQ(entityAt(3)->type, 90);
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
    for (const void* loaded : {static_cast<const void*>(world().level.gameSprites),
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
    // The codes under the drawn cells: the ground, a platform, the exit's face, the ledges at the gap, the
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
        {"falling onto the ground stops with the bottom on row 13", 160, 320, 160, 440, 0, 1, kContactFloor,
         160, 416},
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
    const std::vector<std::pair<int32_t, int32_t>> strung{{1472, 96}, {1728, 96}, {1728, 96}, {1472, 96}};
    EXPECT_EQ(chainEnds(), strung) << "each chain runs from its trigger to the linked one";
    EXPECT_EQ(pointAt(kHanging, lobj::kLastPoint), (std::pair{480, 224 + 80}));
    EXPECT_EQ(o[object(kTimed) + lobj::kParamC], lobj::kTimedDown);

    // The play state's hero holds nothing; a new entity's 0 would name point 0, the hanging chain's.
    entityTable().hero->heldSegment = -1;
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
