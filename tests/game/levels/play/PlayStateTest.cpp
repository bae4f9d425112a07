// One frame of state 19 against recording calls: the update's order with its skipped steps, the frame
// time it hands on (slow motion, a running sequence), the level end and the pause that let the frame go
// on; the paint's painters per pass, the dimmed scene, and the flash that costs one health; the entity
// loops that reach only the 3 x 3 grid cells around the hero.
#include <algorithm>
#include <string>
#include <vector>

#include "game/entities/hero/HeroStatics.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/menus/MenuScreens.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/play/PlayState.h"
#include "game/levels/progress/HiddenSequences.h"
#include "game/levels/script/Sequences.h"
#include "game/world/camera/Parallax.h"
#include "game/world/map/SpatialGrid.h"
#include "game/world/objects/LevelObjects.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "tests/game/world/WorldFixture.h"

namespace kelvra::test {
namespace {

// Checks one frame of play by replacing the steps that PlayStateUpdate and PlayStateDraw call with
// recorders. Each recorder appends its name, and sometimes its arguments, to g_calls; update() and
// paint() clear that log, run one frame and return it for comparison with an expected list. Tests
// change a flag, a hero state or a level table and derive the expected list from plainUpdate by
// removing or inserting names. The entity loops, the menu entry and the translucent darkening are
// run directly or judged by state and pixels, since a call list cannot show them.
std::vector<std::string> g_calls;
int g_skipSteps = 0;

void rec(const std::string& s) {
    g_calls.push_back(s);
}
// Joins a name and its arguments with spaces, for example "decorationsDraw 1 0 0". Recorders and
// expected lists both use this format, so comparing strings compares the arguments too.
std::string n(const char* name, std::initializer_list<int32_t> args) {
    std::string s = name;
    for (int32_t a : args)
        s += " " + std::to_string(a);
    return s;
}

// The field name serves as both the assignment target and, through #field, the recorded text, so
// the two cannot drift apart. The macros need a local named c.
#define RECORD(field) c.field = [] { rec(#field); }
#define RECORD_HERO(field) c.field = [](cEntity*) { rec(#field); }

// Overwrites the entries of the shared call table, which stays changed until PlayCallsReset in
// TearDown. A new step that gets no recorder here would not show up in the logs.
void installRecorders() {
    PlayCalls& c = playCalls();
    RECORD(levelObjectsTick);
    RECORD(launchersUpdate);
    RECORD(pendulumsUpdate);
    // Records its argument because this is where the update lists see the frame time after slow
    // motion or a sequence has changed it.
    c.decorationPlayersUpdate = [](int32_t t) { rec(n("decorationPlayersUpdate", {t})); };
    RECORD(entitiesUpdateAll);
    RECORD_HERO(heroUpdate);
    RECORD(mapVisibleRangeUpdate);
    RECORD_HERO(resolveTileCollision);
    RECORD_HERO(slopeVelocity);
    RECORD_HERO(clampToLevelBounds);
    RECORD(effectPoolFrameUpdate);
    RECORD(attachZonesUpdate);
    RECORD_HERO(heroHitBoxCheck);
    RECORD(heroContactPass);
    RECORD(pendulumsHeroCheck);
    RECORD(heroZoneChecks);
    RECORD(triggersFindTouched);
    RECORD(cutsceneStep);
    RECORD(cameraModeUpdate);
    RECORD(levelRestart);
    RECORD(levelStartSetup);
    RECORD(sceneFadeStep);
    RECORD(proceduralBackgroundUpdate);
    RECORD(backgroundGapCheck);
    RECORD(backgroundLayerUpdate);
    RECORD(pickupsUpdate);
    RECORD(playMode1AreaUpdate);
    RECORD(hudSlotsUpdate);
    // Answers without recording, so the query never appears in a call list and the update may ask
    // as often as it likes.
    c.sequenceSkipping = [] { return g_skipSteps > 0; };
    c.textBoxRevealStep = [] {
        rec("textBoxRevealStep");
        --g_skipSteps;
    };
    c.tileLayerDraw = [](Graphics*, int32_t layer) { rec(n("tileLayerDraw", {layer})); };
    RECORD(hudSlotsDraw);
    RECORD(hudPinsDraw);
    // Keeps the layer alone; the other three arguments are dropped and so are not checked by any
    // test.
    c.screenParticlesDraw = [](int32_t layer, int32_t, int32_t, int32_t) {
        rec(n("screenParticlesDraw", {layer}));
    };
    RECORD(backgroundBandsTopDraw);
    RECORD(backgroundBandsDraw);
    RECORD(parallaxLayerDraw);
    c.zoneFeaturesDraw = [](int32_t pass) { rec(n("zoneFeaturesDraw", {pass})); };
    c.decorationsDraw = [](int32_t pass, int32_t x, int32_t y) { rec(n("decorationsDraw", {pass, x, y})); };
    RECORD(triggerObjectsDraw);
    c.entitiesDrawAll = [](int32_t pass) { rec(n("entitiesDrawAll", {pass})); };
    c.levelObjectsDrawVisible = [](int32_t x, int32_t y) { rec(n("levelObjectsDrawVisible", {x, y})); };
    c.anchorPointsDraw = [](int32_t x, int32_t y) { rec(n("anchorPointsDraw", {x, y})); };
    RECORD(launchersDraw);
    RECORD(attachZonesDraw);
    RECORD(pendulumsDraw);
    RECORD_HERO(entityDraw);
    RECORD(pickupsDraw);
    RECORD(eventPlayersDraw);
    RECORD(poolRecordsDraw);
    RECORD(timedTileOverlayDraw);
    RECORD(bannerSlideDraw);
    RECORD(activeSlotsDraw);
    RECORD(bossHealthBarDraw);
    RECORD(hudDraw);
    c.cutsceneDraw = [](Graphics*) { rec("cutsceneDraw"); };
    RECORD(sceneFadeDraw);
    RECORD_HERO(heroDraw);
    RECORD(screenCreaturesKill);
    RECORD(hudTimeLimitDraw);
}

using Calls = std::vector<std::string>;

// The calls of a plain frame, in order, with the frame time the decoration players get.
Calls plainUpdate(int32_t frameTime) {
    // Some recorded update steps are left out because they need a condition: levelRestart,
    // levelStartSetup and textBoxRevealStep. The tests that set those conditions add the names
    // themselves.
    return {"levelObjectsTick",
            "launchersUpdate",
            "pendulumsUpdate",
            n("decorationPlayersUpdate", {frameTime}),
            "entitiesUpdateAll",
            "heroUpdate",
            "mapVisibleRangeUpdate",
            "resolveTileCollision",
            "slopeVelocity",
            "clampToLevelBounds",
            "effectPoolFrameUpdate",
            "attachZonesUpdate",
            "heroHitBoxCheck",
            "heroContactPass",
            "pendulumsHeroCheck",
            "heroZoneChecks",
            "triggersFindTouched",
            "cutsceneStep",
            "cameraModeUpdate",
            "sceneFadeStep",
            "proceduralBackgroundUpdate",
            "backgroundGapCheck",
            "backgroundLayerUpdate",
            "pickupsUpdate",
            "playMode1AreaUpdate",
            "hudSlotsUpdate"};
}

// Works on its own copy and removes every entry equal to a name. A name that is not in the list
// removes nothing and gives no error, so a misspelt one leaves the expected list complete.
Calls without(Calls calls, std::initializer_list<const char*> names) {
    for (const char* name : names)
        std::erase(calls, std::string(name));
    return calls;
}

// Puts the names, in the given order, directly behind the first entry equal to after. That entry
// must exist: if it is not found, the insert position would lie beyond the end.
Calls inserted(Calls calls, const char* after, std::initializer_list<const char*> names) {
    auto at = std::find(calls.begin(), calls.end(), after);
    calls.insert(at + 1, names.begin(), names.end());
    return calls;
}

// Sets up a frame with nothing special going on: section ready, hero alive with 5 health in slot
// 0, no sequence and no pending state. A test then changes just the condition it is about.
class PlayStateTest : public WorldFixture {
  protected:
    void SetUp() override {
        WorldFixture::SetUp();
        PlayStaticsReset();
        LevelLoadStaticsReset();
        EntityStandInReset();
        hiddenSequences() = HiddenSequenceState{};
        // Comes after the resets, so none of them can undo the recorders, and the log is emptied
        // last.
        installRecorders();
        g_calls.clear();
        g_skipSteps = 0;
        zrlib().frameKeys = newByteArray(kGameKeyCount);
        // With 0 here the update would also call levelRestart, and the plain list would no longer
        // match.
        levelLoad().sectionReady = 1;
        hero = entityWithBox(0, 0, 0, 10, 10);
        hero->type = kHeroType;
        hero->requestedState = -1;
        hero->health = 5;
        entityTable().heroEntity = hero;
        // Has to agree with layerSlots, which fills row 1 of the level info table.
        levels().play.currentLevel = 1;
        canvas = Image::createImage(640, 480);
        zrlib().currentGraphics = zrlib().drawGraphics = canvas->getGraphics();
    }
    void TearDown() override {
        // The call table is global, so the real steps go back in before another test can run a
        // frame.
        PlayCallsReset();
        PlayStaticsReset();
        LevelLoadStaticsReset();
        EntityStandInReset();
        hiddenSequences() = HiddenSequenceState{};
        // These globals point at objects made for this test. They are cleared before the base
        // fixture is torn down so that none of them is left dangling.
        zrlib().frameKeys = nullptr;
        zrlib().currentGraphics = zrlib().drawGraphics = nullptr;
        // The translucent fill's tile lived in this test's pools.
        zrlib().fillImage = nullptr;
        zrlib().fillBuffer = nullptr;
        zrlib().fillColour = 0;
        WorldFixture::TearDown();
    }

    // Writes frameDelta on every call because the update may overwrite it with a shorter time.
    // Returns a copy of the log, so earlier results survive the next frame.
    Calls update(int32_t frameTime) {
        g_calls.clear();
        zrlib().frameDelta = frameTime;
        PlayStateUpdate();
        return g_calls;
    }
    Calls paint() {
        g_calls.clear();
        PlayStateDraw();
        return g_calls;
    }
    void press(int32_t key) { (*zrlib().frameKeys)[key] = 1; }
    // The level's tile sprite slots of layers 0..4 (255 none), in row 1 of the level info table.
    static void layerSlots(std::initializer_list<int32_t> slots) {
        // Two rows are allocated so that row 1 exists. Layer n goes to byte 1 + n of that row, so
        // layer 3 lands on byte 4; the value 255 is stored in a signed byte as -1.
        ByteArray* info = newByteArray(2 * kLevelInfoRowBytes);
        int32_t layer = 0;
        for (int32_t s : slots)
            (*info)[kLevelInfoRowBytes + 1 + layer++] = static_cast<int8_t>(s);
        world().level.levelInfoTable = info;
    }

    cEntity* hero = nullptr;
    Image* canvas = nullptr;
};

TEST_F(PlayStateTest, APlainFrameRunsTheWorldTheHeroAndTheSceneInOrder) {
    EXPECT_EQ(update(40), plainUpdate(40));
    EXPECT_EQ(levelLoad().levelPlayTime, 40);
    // -1 means that no state change is waiting, which is what later tests compare against when
    // they ask for the pause or the level end.
    EXPECT_EQ(flow().machine.pendingState, -1);
}

TEST_F(PlayStateTest, TheHeroStatesLeaveOutTheirSteps) {
    struct Case {
        const char* what;
        int32_t state;
        Calls expected;
    };
    // Each case names the steps that its state drops from the plain list. Everything else must
    // still run, and in the same order.
    const Case cases[] = {
        {"state 47 keeps its own slope speed", kHeroStateSlope, without(plainUpdate(40), {"slopeVelocity"})},
        {"state 51 runs no effects or attach zones", kHeroStateNoEffects,
         without(plainUpdate(40), {"effectPoolFrameUpdate", "attachZonesUpdate"})},
        {"state 19 holding no kind-10 object skips the tiles", kHeroStateHolding,
         without(plainUpdate(40), {"resolveTileCollision", "slopeVelocity", "clampToLevelBounds"})},
    };
    for (const Case& c : cases) {
        hero->state = c.state;
        EXPECT_EQ(update(40), c.expected) << c.what;
    }
    // What the hero holds decides in states 19 and 20.
    const Calls skipped =
        without(plainUpdate(40), {"resolveTileCollision", "slopeVelocity", "clampToLevelBounds"});
    ShortArray* objects = newShortArray(2 * kLevelObjectWords);
    // Two records, of kind 10 and kind 9. heldObject is a word offset into this table and not an
    // index, so 0 selects the first and kLevelObjectWords the second.
    levelObjectState().levelObjects = objects;
    (*objects)[lobj::kKind] = 10;
    (*objects)[kLevelObjectWords + lobj::kKind] = 9;
    hero->state = kHeroStateHolding;
    hero->heldObject = 0;
    EXPECT_EQ(update(40), plainUpdate(40)) << "state 19 holding a kind-10 object";
    hero->heldObject = kLevelObjectWords;
    EXPECT_EQ(update(40), skipped) << "state 19 holding a kind-9 object";
    hero->state = kHeroStateAnchored;
    // In state 20 the anchor decides instead of the held object: 3 counts as an anchor and skips
    // the tile steps, -1 means none and runs them.
    heroStatics().heroAnchor = 3;
    EXPECT_EQ(update(40), skipped) << "state 20 holding an anchor";
    heroStatics().heroAnchor = -1;
    EXPECT_EQ(update(40), plainUpdate(40)) << "state 20 without an anchor";
    // Undoes the held object and the state, so the skipped steps in the last check can only come
    // from the two freeze flags.
    levelObjectState().levelObjects = nullptr;
    hero->heldObject = -1;
    hero->state = 0;
    hiddenSequences().debugFreezeFlags[0] = hiddenSequences().debugFreezeFlags[1] = 1;
    EXPECT_EQ(update(40),
              without(plainUpdate(40), {"resolveTileCollision", "slopeVelocity", "clampToLevelBounds"}))
        << "the free camera";
}

TEST_F(PlayStateTest, SlowMotionDividesTheFrameTimeAfterASequenceForcedIt) {
    playStatics().slowMotionDivisor = 2;
    // 80 ms divided by 2 gives the 40 that the decoration players receive.
    EXPECT_EQ(update(80), plainUpdate(40));
    EXPECT_EQ(zrlib().frameDelta, 40) << "later steps of the frame see the changed time";
    EXPECT_EQ(levelLoad().levelPlayTime, 80) << "play time counts the whole frame";

    // The order matters: the sequence first turns 80 into 40, then the divisor makes it 20.
    // Dividing first and forcing afterwards would end at 40.
    levels().play.sequenceActive = 1;
    EXPECT_EQ(update(80), plainUpdate(20)) << "a sequence forces 40 ms first";
    EXPECT_EQ(levelLoad().levelPlayTime, 80) << "no play time while a sequence runs";
}

TEST_F(PlayStateTest, TheFrameCycleRestartsAtSixtySixMilliseconds) {
    std::vector<int32_t> seen;
    for (int i = 0; i < 4; ++i) {
        update(30);
        seen.push_back(entityTable().frameCycleTime);
    }
    // The third frame would reach 90. Being past 66, the counter goes back to 0 and does not keep
    // the remainder of 24, so the fourth frame reads 30 again.
    EXPECT_EQ(seen, (std::vector<int32_t>{30, 60, 0, 30}));
}

TEST_F(PlayStateTest, TheLevelEndAndThePauseAreTakenAfterTheWholeFrame) {
    hiddenSequences().levelEndRequested = 1;
    EXPECT_EQ(update(40), plainUpdate(40));
    // The request is used up by the frame that acts on it, so it cannot end the level a second
    // time.
    EXPECT_EQ(hiddenSequences().levelEndRequested, 0);
    EXPECT_EQ(flow().machine.pendingState, kStateLevelEnd);

    // Clears the level end left by the first half; otherwise the pause state could not be told
    // apart from a leftover.
    flow().machine.pendingState = -1;
    press(kKeyPause);
    EXPECT_EQ(update(40), plainUpdate(40));
    EXPECT_EQ(flow().machine.pendingState, kStatePause);
    EXPECT_EQ(levels().play.pauseRequested, 1);
    EXPECT_EQ(levelLoad().levelPlayTime, 80) << "the paused frame's time is not play time";
}

TEST_F(PlayStateTest, TheSectionCycleAndTheStartFadeRunAfterTheCamera) {
    levelLoad().sectionReady = 0;
    levelLoad().levelStartPending = 1;
    // Both extra steps sit between cameraModeUpdate and sceneFadeStep, the restart before the
    // start setup.
    EXPECT_EQ(update(40), inserted(plainUpdate(40), "cameraModeUpdate", {"levelRestart", "levelStartSetup"}));
}

TEST_F(PlayStateTest, ASkippedSequenceRunsToItsEndBeforeThePauseKey) {
    g_skipSteps = 3;
    flow().softkeys.softkeyLeft = 5;
    const Calls calls = update(40);
    // Three steps to skip give three pairs of cutsceneStep and textBoxRevealStep, all ahead of the
    // frame's first normal call.
    const Calls skip = {"cutsceneStep",      "textBoxRevealStep", "cutsceneStep",
                        "textBoxRevealStep", "cutsceneStep",      "textBoxRevealStep"};
    ASSERT_GE(calls.size(), skip.size());
    EXPECT_EQ(Calls(calls.begin(), calls.begin() + 6), skip);
    // After the skip the frame still runs in full, including its own cutsceneStep, and with the
    // unchanged 40 ms.
    EXPECT_EQ(Calls(calls.begin() + 6, calls.end()), plainUpdate(40));
    // The left softkey is used up by the skip, so its press does not linger for a later step.
    EXPECT_EQ(flow().softkeys.softkeyLeft, -1);
}

// A skipped sequence that never ends does not hold the frame: the skip stops and play goes on.
TEST_F(PlayStateTest, ASkipThatNeverEndsStopsAndTheFrameGoesOn) {
    // Follows the real flag this time. The two empty steps below never clear it, so the loop can
    // only end if the update itself gives up and sets it to 0. Being silent, they also keep a long
    // loop out of the log.
    playCalls().sequenceSkipping = [] { return sequences().sequenceSkip != 0; };
    playCalls().textBoxRevealStep = [] {};
    playCalls().cutsceneStep = [] {};
    sequences().sequenceSkip = 1;
    update(40);
    EXPECT_EQ(sequences().sequenceSkip, 0);
    // hudSlotsUpdate is the last call of a plain frame, so finding it shows that the frame reached
    // its end.
    EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "hudSlotsUpdate"), g_calls.end());
}

TEST_F(PlayStateTest, ThePassesPaintByTheirMasks) {
    // Layers 0 and 2 have no tile sprite; 1, 3 and 4 have one.
    layerSlots({255, 1, 255, 0, 2});
    // The passes 2 to 4 hand the view position of layer 3 to their painters. Pass 1 below draws
    // its decorations at 0, 0 instead.
    const int32_t vx = TileLayerViewX(3), vy = TileLayerOrigin(3);
    const std::string deco2 = n("decorationsDraw", {2, vx, vy}), deco3 = n("decorationsDraw", {3, vx, vy}),
                      deco4 = n("decorationsDraw", {4, vx, vy});
    // 180 is 128 + 32 + 16 + 4, so bits 2, 4, 5 and 7. Passes 2 and 4 share it, yet only pass 4
    // draws tiles, because layer 2 has slot 255. Slot 0, as on layer 3, is a real sprite.
    const Calls scene = {
        // Pass 2: 180, its layer without a sprite draws no tiles.
        "zoneFeaturesDraw 2", deco2, "entitiesDrawAll 2",
        // Pass 3: 2044, everything from bit 2 to bit 10.
        "tileLayerDraw 3", "hudSlotsDraw", "hudPinsDraw", "zoneFeaturesDraw 3", deco3, "triggerObjectsDraw",
        "entitiesDrawAll 3", n("levelObjectsDrawVisible", {vx, vy}), n("anchorPointsDraw", {vx, vy}),
        "launchersDraw", "attachZonesDraw", "pendulumsDraw", "entityDraw", "pickupsDraw", "eventPlayersDraw",
        "poolRecordsDraw", "timedTileOverlayDraw",
        // Pass 4: 180.
        "tileLayerDraw 4", "backgroundBandsDraw", "zoneFeaturesDraw 4", deco4, "entitiesDrawAll 4"};
    // Painted once after the last pass, so they cover the scene whichever layers are on.
    const Calls overlays = {"bannerSlideDraw", "activeSlotsDraw", "bossHealthBarDraw",
                            "hudDraw",         "cutsceneDraw",    "sceneFadeDraw"};
    Calls expected = scene;
    expected.insert(expected.end(), overlays.begin(), overlays.end());
    EXPECT_EQ(paint(), expected) << "background layers off: passes 0 and 1 are skipped";

    playStatics().backgroundLayersOn = 1;
    // Pass 0: 52, a layer without a sprite shows the parallax and no decorations; pass 1: 38.
    Calls background = {"parallaxLayerDraw",     "zoneFeaturesDraw 0",     "tileLayerDraw 1",
                        "screenParticlesDraw 1", "backgroundBandsTopDraw", n("decorationsDraw", {1, 0, 0})};
    // The two background passes go in front of the unchanged rest: turning them on must add calls
    // and alter none.
    background.insert(background.end(), expected.begin(), expected.end());
    EXPECT_EQ(paint(), background);
}

TEST_F(PlayStateTest, TheDimmedScenePaintsTheCreaturesUnderTheFadeAndTheHeroAbove) {
    levels().play.darkPhaseLength = 100;
    // The order is the point: the entities of all three passes come before sceneFadeDraw and are
    // dimmed by it, while the calls after it, entityDraw among them, stay bright.
    const Calls dimmed = {"entitiesDrawAll 2",  "entitiesDrawAll 3", "entitiesDrawAll 4", "sceneFadeDraw",
                          "triggerObjectsDraw", "entityDraw",        "pickupsDraw",       "eventPlayersDraw"};
    EXPECT_EQ(paint(), dimmed);

    levels().play.darkPhaseLength = 0;
    // A second way into the same picture, with the dark phase off: the hero's flag together with a
    // scene fade in progress.
    hero->setFlag(kHeroFlagAnimOnly);
    levels().play.sceneFadeState = 1;
    EXPECT_EQ(paint(), dimmed) << "a hero held for a bonus while the fade uncovers";

    // The flag and the fade state are still set here, so the pending level end has to outrank
    // them.
    flow().machine.pendingState = kStateLevelEnd;
    EXPECT_NE(paint(), dimmed) << "the level end paints the whole scene";
}

TEST_F(PlayStateTest, TheFlashLastsTwentySixPaintsAndCostsOneHealthOnTheLast) {
    layerSlots({255, 255, 255, 0, 255});
    playStatics().flashActive = 1;
    // Stops at the first bad paint because of the ASSERTs. Health must not drop early: it stays at
    // 5 through paint 25.
    for (int i = 1; i <= 25; ++i) {
        const Calls calls = paint();
        ASSERT_EQ(calls.back(), "heroDraw") << "paint " << i;
        ASSERT_EQ(hero->health, 5) << "paint " << i;
    }
    // Paint 26 still draws the hero and only then kills the creatures. It takes the one health, 5
    // to 4, and puts flashActive and flashFrame back to 0 so that a later flash starts from the
    // beginning.
    const Calls last = paint();
    EXPECT_EQ(Calls(last.end() - 2, last.end()), (Calls{"heroDraw", "screenCreaturesKill"}));
    EXPECT_EQ(hero->health, 4);
    EXPECT_EQ(playStatics().flashActive, 0);
    EXPECT_EQ(playStatics().flashFrame, 0);
    EXPECT_EQ(hero->requestedState, kEntityStateDefault);
    // Paint 27 ends with the last overlay again, so the flash adds no more calls.
    EXPECT_EQ(paint().back(), "sceneFadeDraw") << "over";
}

TEST_F(PlayStateTest, TheTimeLimitShowsWhileTheHeroPlays) {
    // With time left on the clock, the hero's state alone decides. The limit is the last thing
    // painted, which is why looking at the final call is enough.
    entityStandIn().heroTimeLeft = 3000;
    for (auto [state, shown] : {std::pair{0, true}, {kEntityStateHeld, false}, {kEntityStateDead, false}}) {
        hero->state = state;
        EXPECT_EQ(paint().back() == "hudTimeLimitDraw", shown) << "hero state " << state;
    }
}

// The real entity loops, against a grid of 100-pixel cells.
TEST_F(PlayStateTest, TheEntityLoopsReachOnlyTheCellsAroundTheHero) {
    ShortArray* grid = GridCreate(10, 10, 100, 100);
    world().grid.entityGrid = grid;
    const EntityTypeHandlers counting{.update = [](cEntity* e) { ++e->counted; }, .order = FamilyOrder{}};
    EntityRegisterType(50, counting);
    EntityRegisterType(8, counting);
    // Places an entity of type 50. Entity positions have 8 fraction bits while the grid is asked
    // in whole pixels, so x is shifted for the entity but not for GridCellAt.
    auto place = [&](int32_t slot, int32_t x, int32_t y, int32_t layer) {
        cEntity* e = entityWithBox(slot, 0, 0, 0, 0);
        e->type = 50;
        e->x = x << 8;
        e->y = y << 8;
        EntityLayerSet(e, layer);
        GridInsertEntity(grid, e, GridCellAt(grid, x, y));
        return e;
    };
    hero->x = 450 << 8;
    hero->y = 450 << 8;
    GridInsertEntity(grid, hero, GridCellAt(grid, 450, 450));
    // The hero at 450, 450 stands in cell 4, 4, so cells 3 to 5 are reached both ways. These
    // entities fall in cells 3, 5 and 5, 3, then 6, 4 just outside, and 9, 9 in the far corner.
    cEntity* near = place(1, 350, 550, 3);      // the cell down-left
    cEntity* nearOther = place(2, 540, 360, 2); // up-right, in another layer
    cEntity* far = place(3, 650, 450, 3);       // two cells right
    cEntity* roaming = place(4, 950, 950, 3);   // type 8 of kind 3: everywhere
    roaming->type = 8;
    EntityRecordWordSet(roaming, 0, 3);

    // Called directly and not through the call table, whose entry is a recorder here.
    EntitiesUpdateAll();
    EXPECT_EQ(near->counted, 1);
    EXPECT_EQ(nearOther->counted, 1);
    EXPECT_EQ(far->counted, 0);
    EXPECT_EQ(roaming->counted, 1);

    // Registering type 50 again gives it a paint handler that counts in drawParam, so the drawing
    // is measured apart from the update above.
    EntityRegisterType(
        50, EntityTypeHandlers{.paint = [](cEntity* e) { e->drawParam += 1; }, .order = FamilyOrder{}});
    EntitiesDrawAll(3);
    EXPECT_EQ(near->drawParam, 1);
    EXPECT_EQ(nearOther->drawParam, 0) << "layer 2 is painted in pass 2";
    EXPECT_EQ(far->drawParam, 0);
    // Handlers are registered globally; dropping them keeps these counting ones out of other
    // tests.
    EntityTypesReset();
}

} // namespace
} // namespace kelvra::test

namespace kelvra::test {
namespace {

TEST_F(PlayStateTest, AFreshStartFromTheMenuSetsTheLivesAndTheBannerAndEveryEntryClearsThePause) {
    PlayStateRegister();
    // Registration also sets this hook, so the check has to follow PlayStateRegister.
    EXPECT_EQ(SceneBehindMenuDraw, PlaySceneBehindMenuDraw) << "the pause screens paint the frozen scene";
    ProgressState& progress = levels().progress;
    PlayState& p = levels().play;
    // Ends the test here if the table is missing, since the loop below writes into it.
    ASSERT_NE(levels().upgrades.upgradeValues, nullptr);
    // Upgrade and difficulty change together, so the table fixes the lives for these three pairs
    // and not the effect of either value alone.
    struct Case {
        int32_t upgrade, difficulty, lives;
    } cases[] = {{20, 0, 12}, {100, 1, 9}, {300, 2, 7}};
    for (const Case& c : cases) {
        (*levels().upgrades.upgradeValues)[0] = c.upgrade;
        progress.difficulty = c.difficulty;
        // The previous state decides what an entry does: from the main menu it starts afresh, from
        // the pause it keeps the run.
        flow().machine.previousState = kStateMainMenu;
        p.pauseRequested = 1;
        p.darkPhaseLength = 7;
        State19Play(nullptr, kMsgEnter);
        EXPECT_EQ(p.livesLeft, c.lives) << "upgrade " << c.upgrade << ", difficulty " << c.difficulty;
        EXPECT_EQ(p.hudBannerTimer, kBannerStartTime);
        EXPECT_EQ(p.darkPhaseLength, 0);
        EXPECT_EQ(p.pauseRequested, 0);
        EXPECT_EQ(p.inPlay, 1);
    }
    // Back from the pause: only the pause request, the softkeys and inPlay.
    State19Play(nullptr, kMsgLeave);
    EXPECT_EQ(p.inPlay, 0);
    flow().machine.previousState = kStatePause;
    // None of the three fresh starts gives 3 lives, so a wrongly repeated setup would show.
    p.livesLeft = 3;
    p.pauseRequested = 1;
    State19Play(nullptr, kMsgEnter);
    EXPECT_EQ(p.livesLeft, 3);
    EXPECT_EQ(p.pauseRequested, 0);
    EXPECT_EQ(p.inPlay, 1);
}

TEST_F(PlayStateTest, TheSceneBehindTheMenusIsTheWholeCanvasPaintedWithoutAnUpdate) {
    layerSlots({255, 255, 255, 0, 255});
    // A small leftover clip, which the painter has to widen to the canvas or just a 20-pixel
    // square would be painted.
    zrlib().currentGraphics->setClip(10, 10, 20, 20);
    // The painter is called without paint(), so the log has to be cleared by hand, here and before
    // the second call.
    g_calls.clear();
    PlaySceneBehindMenuDraw();
    EXPECT_EQ(zrlib().currentGraphics->getClipWidth(), 640);
    EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "tileLayerDraw 3"), g_calls.end());
    EXPECT_EQ(std::find(g_calls.begin(), g_calls.end(), "heroUpdate"), g_calls.end());
    EXPECT_EQ(std::find(g_calls.begin(), g_calls.end(), "tileLayerDraw 0"), g_calls.end());
    // A play-mode-1 level shows its own scene, which lays layer 0 over the map.
    levels().play.mode1Active = 1;
    g_calls.clear();
    PlaySceneBehindMenuDraw();
    const auto map = std::find(g_calls.begin(), g_calls.end(), "tileLayerDraw 3");
    ASSERT_NE(map, g_calls.end());
    // Layer 0 must be the very next call after the map. Its slot is 255 in the table above, so the
    // play-mode-1 scene draws it regardless of that slot.
    EXPECT_EQ(std::find(map, g_calls.end(), "tileLayerDraw 0"), map + 1);
}

} // namespace
} // namespace kelvra::test

namespace kelvra::test {
namespace {

TEST_F(PlayStateTest, ADefeatedHeroDarkensTheScreenToHalfOverHalfASecond) {
    // No layer has tiles and the recorders draw nothing, so the white canvas can only be changed
    // by the translucent fill.
    layerSlots({255, 255, 255, 255, 255});
    hero->state = kEntityStateDead;
    // Paints over a fresh white canvas each time, so the darkening of one call does not add to the
    // next, and returns the red of the pixel at 320, 240.
    auto centre = [&](int32_t timer) {
        Graphics* g = canvas->getGraphics();
        g->setClip(0, 0, 640, 480);
        g->setColor(0xFFFFFF);
        g->fillRect(0, 0, 640, 480);
        hero->timer = timer;
        paint();
        // The stride counts bytes and a pixel takes two, so half of it is the row length in
        // pixels. Red is the top five bits, 0 to 31, and is scaled up: 31 gives 255 and 15 gives
        // 123.
        const uint16_t p =
            static_cast<uint16_t>((*canvas->getPixelArray())[240 * (canvas->m_stride / 2) + 320]);
        return (p >> 11) * 255 / 31; // red, 0..255
    };
    // The blend is that of the translucent fill; only its alpha is this state's.
    EXPECT_EQ(centre(0), 255);
    // Samples at a quarter of the half second and at its end. The bounds of 100 and 140 accept red
    // values 13 to 17 of 31 (106 to 139), about half of white, which leaves room for the rounding
    // of the blend.
    const int quarter = centre(125), half = centre(500);
    EXPECT_GT(quarter, half) << "darker as the timer runs";
    EXPECT_GT(half, 100) << "at most alpha 128";
    EXPECT_LT(half, 140);
    // Ten times the fade length gives the same pixel, so the alpha stops at its limit and the
    // screen never goes fully black.
    EXPECT_EQ(centre(5000), half) << "held at alpha 128";
}

} // namespace
} // namespace kelvra::test
