// One frame of state 21 against recording calls: the entry's section start (not after the pause or a
// popup answer), the update's order with what the hero's states leave out, the level end that waits for
// the restarting frame cycle, the scroll easing, the type-57 contact, the answer to the control question;
// the paint's passes (level 6 skips passes 2 and 4), the wrapping strip, the translucent flash, and the
// entity layers by draw scale.
#include <algorithm>
#include <string>
#include <vector>

#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityFrame.h"
#include "game/entities/movers/Movers.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/popup/Popup.h"
#include "game/levels/hud/Hud.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/loading/Mode1LoadState.h"
#include "game/levels/play/Mode1Play.h"
#include "game/levels/play/PlayState.h"
#include "game/levels/progress/HiddenSequences.h"
#include "game/levels/script/TriggerDetect.h"
#include "game/world/camera/CameraState.h"
#include "game/world/camera/Parallax.h"
#include "game/world/map/SpatialGrid.h"
#include "game/world/pool/EffectPool.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "tests/game/world/WorldFixture.h"

namespace kelvra::test {
namespace {

using Calls = std::vector<std::string>;
// The recorders below capture nothing and so write to this one shared log. The fixture's update,
// paint and enterFrom empty it before they run the code, which means a test sees the calls of one
// step only.
Calls g_calls;

void rec(const std::string& s) {
    g_calls.push_back(s);
}
// Builds one log entry out of a name and its arguments, so "back" with 3 becomes "back 3". Tests
// compare these strings exactly, so a change of the separator breaks the expected lists.
std::string n(const char* name, std::initializer_list<int32_t> args) {
    std::string s = name;
    for (int32_t a : args)
        s += " " + std::to_string(a);
    return s;
}

// The log entry is the field's own name turned into a string, so renaming a field in the call
// tables also renames what the tests must expect. RECORD_ONE is for calls with one argument,
// whatever its type, and the argument is dropped.
#define RECORD(calls, field) calls.field = [] { rec(#field); }
#define RECORD_ONE(calls, field) calls.field = [](auto) { rec(#field); }

// Fills both call tables, the one for play in general and the one for play mode 1, so that the
// real update and paint run while their steps only leave a name in the log. A step that has no
// recorder here would run its own routine and not show up in the lists.
void installRecorders() {
    PlayCalls& c = playCalls();
    RECORD(c, cameraModeUpdate);
    RECORD(c, effectPoolFrameUpdate);
    RECORD(c, levelStartSetup);
    RECORD(c, sceneFadeStep);
    RECORD(c, playMode1AreaUpdate);
    RECORD(c, cutsceneStep);
    // Answers no and records nothing, which is why it is absent from every expected list.
    c.sequenceSkipping = [] { return false; };
    c.tileLayerDraw = [](Graphics*, int32_t layer) { rec(n("tileLayerDraw", {layer})); };
    c.zoneFeaturesDraw = [](int32_t pass) { rec(n("zoneFeaturesDraw", {pass})); };
    c.decorationsDraw = [](int32_t pass, int32_t x, int32_t y) { rec(n("decorationsDraw", {pass, x, y})); };
    RECORD_ONE(c, entityDraw);
    RECORD(c, pickupsDraw);
    RECORD(c, eventPlayersDraw);
    RECORD(c, poolRecordsDraw);
    RECORD(c, hudDraw);
    RECORD_ONE(c, cutsceneDraw);
    RECORD(c, sceneFadeDraw);

    Mode1PlayCalls& m = mode1PlayCalls();
    RECORD(m, entitiesUpdateAll);
    RECORD_ONE(m, heroUpdate);
    RECORD_ONE(m, tileHazardCheck);
    RECORD(m, triggerCheck);
    // Unlike the plain recorders this one has an effect: it marks the section ready, so a frame
    // that begins with sectionReady at 0 does not leave the section unready behind it.
    m.sectionReset = [] {
        rec("sectionReset");
        levelLoad().sectionReady = 1;
    };
    RECORD_ONE(m, entityRectUpdate);
    m.heroDamage = [](cEntity*, int32_t amount) { rec(n("heroDamage", {amount})); };
    // The pool index tells a test which mover was destroyed, as in "moverDestroy 4".
    m.moverDestroy = [](cEntity* e) { rec(n("moverDestroy", {e->poolIndex})); };
    m.entitiesDrawBackLayer = [](int32_t pass) { rec(n("back", {pass})); };
    m.entitiesDrawFrontLayer = [](int32_t pass) { rec(n("front", {pass})); };
    m.stripFrameDraw = [](Graphics*, int32_t x, int32_t y) { rec(n("strip", {x, y})); };
    RECORD(m, onScreenMoversDestroy);
}

// The calls of a plain frame, in order.
const Calls kPlainUpdate = {"cameraModeUpdate", "entitiesUpdateAll",     "heroUpdate",
                            "tileHazardCheck",  "effectPoolFrameUpdate", "triggerCheck",
                            "sceneFadeStep",    "playMode1AreaUpdate",   "cutsceneStep"};

// Takes the list by value, so kPlainUpdate itself stays whole, and keeps the order of what
// remains. Each name is removed wherever it occurs; a misspelt name removes nothing and shows up
// as a failed comparison.
Calls without(Calls calls, std::initializer_list<const char*> names) {
    for (const char* name : names)
        std::erase(calls, std::string(name));
    return calls;
}

// Runs single steps of state 21 with a hero in slot 0 and a real picture to paint on, while the
// steps around them are recorders. The state lives in globals, so SetUp and TearDown both reset it
// and no test depends on the one before.
class Mode1PlayTest : public WorldFixture {
  protected:
    void SetUp() override {
        WorldFixture::SetUp();
        PlayStaticsReset();
        LevelLoadStaticsReset();
        Mode1LoadStaticsReset();
        EntityStandInReset();
        TriggerRunReset();
        hiddenSequences() = HiddenSequenceState{};
        installRecorders();
        g_calls.clear();
        zrlib().frameKeys = newByteArray(kGameKeyCount);
        // A ready section is the normal case: with 0 here each update would also log a section
        // reset.
        levelLoad().sectionReady = 1;
        // The hero's box is 20 by 28 pixels, from 300, 300 to 320, 328. The contact test places
        // its movers against these numbers.
        hero = entityWithBox(0, 300, 300, 320, 328);
        hero->type = kCraftType;
        hero->requestedState = -1;
        entityTable().heroEntity = hero;
        // An ordinary level; kMode1EndlessLevel leaves out some of the passes, so the tests that
        // need it set it themselves.
        levels().play.currentLevel = 3;
        world().map.playMode = 1;
        canvas = Image::createImage(640, 480);
        zrlib().currentGraphics = zrlib().drawGraphics = canvas->getGraphics();
    }
    // The call tables are reset first so that no recorder outlives the test. The graphics and fill
    // pointers are cleared because they would otherwise still point at this test's picture and
    // buffers.
    void TearDown() override {
        PlayCallsReset();
        Mode1PlayCallsReset();
        PlayStaticsReset();
        LevelLoadStaticsReset();
        Mode1LoadStaticsReset();
        EntityStandInReset();
        TriggerRunReset();
        hiddenSequences() = HiddenSequenceState{};
        zrlib().frameKeys = nullptr;
        zrlib().currentGraphics = zrlib().drawGraphics = nullptr;
        zrlib().fillImage = nullptr;
        zrlib().fillBuffer = nullptr;
        zrlib().fillColour = 0;
        WorldFixture::TearDown();
    }

    // Returns a copy of the log, so a test can keep the calls of one frame and compare them after
    // running another.
    Calls update(int32_t frameTime) {
        g_calls.clear();
        zrlib().frameDelta = frameTime;
        Mode1PlayStateUpdate();
        return g_calls;
    }
    Calls paint() {
        g_calls.clear();
        Mode1PlayStateDraw();
        return g_calls;
    }
    // Goes through the state's message handler rather than the update routine, because the
    // previous state is what the entry looks at to tell a real start from a return.
    Calls enterFrom(int32_t previous) {
        g_calls.clear();
        flow().machine.previousState = previous;
        State21Play(nullptr, kMsgEnter);
        return g_calls;
    }

    cEntity* hero = nullptr;
    Image* canvas = nullptr;
};

TEST_F(Mode1PlayTest, OnlyARealStartRunsTheSectionStart) {
    // A map of 40 rows of 32 pixels: the respawn point is a screen above its bottom.
    installMap(std::vector<std::string>(40, std::string(20, '.')));
    // A start from state 20 runs the section start but leaves the lives alone; only the one from
    // the main menu sets them.
    const struct {
        int32_t previous;
        bool sectionStart;
        bool livesSet;
    } cases[] = {{kStateMainMenu, true, true},
                 {20, true, false},
                 {kStatePause, false, false},
                 {kStatePopupResult, false, false}};
    for (const auto& c : cases) {
        PlayState& p = levels().play;
        // Each value is set to something the section start would change, and set again for every
        // row, so a start that was left out shows as an untouched value and no row inherits the
        // result of the last.
        mode1Load().mode1ChunkCursor = 5;
        entityTable().checkpointY = -256;
        hiddenSequences().levelEndRequested = 1;
        p.livesLeft = 0;
        p.pauseRequested = 1;
        levelLoad().levelPlayTime = 900;
        const Calls calls = enterFrom(c.previous);
        EXPECT_EQ(calls, c.sectionStart ? Calls{"sectionReset"} : Calls{}) << c.previous;
        // The map is 40 * 32 = 1280 pixels high and the screen 480, so the respawn point is at
        // 800, stored with 8 fraction bits as 204800.
        EXPECT_EQ(entityTable().checkpointY, c.sectionStart ? (1280 - 480) << 8 : -256) << c.previous;
        EXPECT_EQ(mode1Load().mode1ChunkCursor, c.sectionStart ? 4 : 5) << c.previous;
        EXPECT_EQ(hiddenSequences().levelEndRequested, c.sectionStart ? 0 : 1) << c.previous;
        EXPECT_EQ(levelLoad().levelPlayTime, c.sectionStart ? 0 : 900) << c.previous;
        EXPECT_EQ(p.livesLeft != 0, c.livesSet) << c.previous;
        // These last two hold for every entry, also after a pause or a popup answer: a pause
        // request left over from before is dropped and play is marked as running.
        EXPECT_EQ(p.pauseRequested, 0) << c.previous;
        EXPECT_EQ(p.inPlay, 1) << c.previous;
    }
    State21Play(nullptr, kMsgLeave);
    EXPECT_EQ(levels().play.inPlay, 0);
}

TEST_F(Mode1PlayTest, Level6AsksTheControlQuestionOnItsStartAndTheAnswerSetsTheOption) {
    levels().play.currentLevel = kMode1EndlessLevel;
    enterFrom(kStateMainMenu);
    PopupState& popup = flow().popup;
    EXPECT_EQ(popup.popupTextId, gameValues().texts.objectiveQuestion);
    EXPECT_EQ(popup.popupQuestion, 1);
    EXPECT_EQ(popup.popupUp, 1) << "raised by the transition's first step";
    EXPECT_EQ(levels().play.transitionStepPending, 1);
    update(40);
    EXPECT_EQ(levels().play.transitionStepPending, 0);
    EXPECT_EQ(flow().menus.menuTransitionTime, 300) << "the next frame's step opened the popup";

    // The rows are a yes, a no, and an answer to some other text. The no stores 0, which is also
    // the value set beforehand, so only the popup and transition fields prove that it was taken.
    // The other text must leave everything alone, its closed flag included.
    const struct {
        int32_t textId, selection;
        int8_t option;
        bool taken;
    } answers[] = {{gameValues().texts.objectiveQuestion, 1, 1, true},
                   {gameValues().texts.objectiveQuestion, 0, 0, true},
                   {212, 1, 0, false}};
    for (const auto& a : answers) {
        levels().progress.controlOption = 0;
        popup.popupClosed = 1;
        popup.popupTextId = a.textId;
        popup.popupSelection = a.selection;
        flow().menus.menuTransitionPhase = 0;
        flow().menus.menuTransitionTime = 300;
        update(40);
        EXPECT_EQ(levels().progress.controlOption, a.option) << a.textId << " " << a.selection;
        EXPECT_EQ(popup.popupClosed, a.taken ? 0 : 1) << a.textId;
        EXPECT_EQ(flow().menus.menuTransitionPhase, a.taken ? 1 : 0) << a.textId;
        EXPECT_EQ(flow().menus.menuTransitionTime, a.taken ? 0 : 300) << a.textId;
    }
}

// Each case is written as the plain frame minus the steps it leaves out, so a new step in the
// frame has to be added in kPlainUpdate only, unless one of these states skips it too.
TEST_F(Mode1PlayTest, APlainFrameRunsInOrderAndTheHeroStatesLeaveOutTheirSteps) {
    EXPECT_EQ(update(40), kPlainUpdate);
    const struct {
        const char* what;
        int32_t state;
        bool sequence;
        Calls expected;
    } cases[] = {
        {"defeated: no camera, entities or triggers, and the frame ends", kEntityStateDead, false,
         without(kPlainUpdate, {"cameraModeUpdate", "entitiesUpdateAll", "triggerCheck", "cutsceneStep"})},
        {"respawning likewise", kHeroStateRespawn, false,
         without(kPlainUpdate, {"cameraModeUpdate", "entitiesUpdateAll", "triggerCheck", "cutsceneStep"})},
        {"a sequence holds the scroll and the entities, not the triggers", 0, true,
         without(kPlainUpdate, {"cameraModeUpdate", "entitiesUpdateAll"})},
    };
    for (const auto& c : cases) {
        hero->state = c.state;
        levels().play.sequenceActive = c.sequence;
        EXPECT_EQ(update(40), c.expected) << c.what;
    }
    hero->state = 0;
    levels().play.sequenceActive = 0;
    // 500 ms is far more than the 40 ms of the frame, so the hero is still immune when the frame
    // reaches its last step.
    entityTable().invulnerableTime = 500;
    EXPECT_EQ(update(40), without(kPlainUpdate, {"cutsceneStep"})) << "an immune hero ends the frame early";
    entityTable().invulnerableTime = 0;
    playStatics().flashActive = 1;
    EXPECT_EQ(update(40), without(kPlainUpdate, {"effectPoolFrameUpdate"})) << "the flash holds the effects";
    playStatics().flashActive = 0;
    levelLoad().sectionReady = 0;
    levelLoad().levelStartPending = 1;
    // The two section steps belong after the trigger check and before the fade step. The place is
    // found by name, so it stays right if steps are added earlier in the list.
    Calls restart = kPlainUpdate;
    restart.insert(std::find(restart.begin(), restart.end(), "sceneFadeStep"),
                   {"sectionReset", "levelStartSetup"});
    EXPECT_EQ(update(40), restart);
}

// Two equal frames give both outcomes: the first leaves the cycle at 40 and the request standing,
// the second restarts the cycle and takes the request. The immunity is set beforehand to show that
// the level end clears it.
TEST_F(Mode1PlayTest, TheLevelEndWaitsForTheFrameWhereTheCycleRestarts) {
    hiddenSequences().levelEndRequested = 1;
    camera().hazardImmune = 1;
    EXPECT_EQ(update(40), kPlainUpdate) << "cycle at 40: the frame goes on";
    EXPECT_EQ(flow().machine.pendingState, -1);
    EXPECT_EQ(hiddenSequences().levelEndRequested, 1);
    EXPECT_EQ(update(40), Calls{}) << "cycle restarted: the level ends and the frame with it";
    EXPECT_EQ(entityTable().frameCycleTime, 0);
    EXPECT_EQ(flow().machine.pendingState, kStateLevelEnd);
    EXPECT_EQ(hiddenSequences().levelEndRequested, 0);
    EXPECT_EQ(camera().hazardImmune, 0);
}

TEST_F(Mode1PlayTest, TheScrollMovesAQuarterOfTheWayToItsTarget) {
    camera().scrollSpeed = 25600;
    triggerRun().scrollSpeedTarget = 38400;
    std::vector<int32_t> speeds;
    for (int i = 0; i < 3; ++i) {
        update(40);
        speeds.push_back(camera().scrollSpeed);
    }
    // Each frame adds a quarter of the distance that is left: 12800 / 4 = 3200 gives 28800, 9600 /
    // 4 = 2400 gives 31200, and 7200 / 4 = 1800 gives 33000.
    EXPECT_EQ(speeds, (std::vector<int32_t>{28800, 31200, 33000}));
    // Down by an arithmetic shift: -7401 >> 2 is -1851, where a division would give -1850.
    triggerRun().scrollSpeedTarget = 33000 - 7401;
    update(40);
    EXPECT_EQ(camera().scrollSpeed, 33000 - 1851);
}

TEST_F(Mode1PlayTest, ATypeFiftySevenMoverMeetingTheHeroKillsItAndEndsTheFrame) {
    installMap(std::vector<std::string>(40, std::string(20, '.')), 32, 0, 200);
    const int32_t vy = TileLayerOrigin(3);
    ShortArray* grid = GridCreate(10, 10, 100, 100);
    world().grid.entityGrid = grid;
    // In map coordinates: over the hero's box once the view's y is taken off, and one beside it.
    auto mover = [&](int32_t slot, int32_t type, int32_t state, int32_t left) {
        // The box alone decides the contact, while the position set below only picks the grid
        // cell. As entityRectUpdate is a recorder here, nothing recomputes the box from the
        // position and the numbers given stay in force.
        cEntity* e = entityWithBox(slot, left, 300 + vy, left + 20, 320 + vy);
        e->type = type;
        e->state = state;
        e->x = 50 << 8;
        e->y = (vy + 50) << 8;
        GridInsertEntity(grid, e, GridCellAt(grid, 50, vy + 50));
        return e;
    };
    // The first two have boxes that overlap the hero's 300 to 320, but one is dead and the other
    // of the wrong type. The third is a live one of the right type, at 400 to 420 and so clear of
    // the hero.
    mover(1, kMode1ContactType, kEntityStateDead, 305);
    mover(2, 46, 0, 305);
    mover(3, kMode1ContactType, 0, 400);
    const Calls missed = update(40);
    EXPECT_EQ(std::count(missed.begin(), missed.end(), "entityRectUpdate"), 1)
        << "the dead one is not looked at";
    EXPECT_EQ(missed.back(), "cutsceneStep");
    mover(4, kMode1ContactType, 0, 310);
    const Calls hit = update(40);
    ASSERT_GE(hit.size(), 2u);
    // The damage comes before the mover is destroyed, and nothing is logged after the two. Slots 1
    // to 3 are still in the grid, so the index 4 also shows that the right mover was picked.
    EXPECT_EQ(Calls(hit.end() - 2, hit.end()), (Calls{"heroDamage 9999", "moverDestroy 4"}));
    EXPECT_EQ(std::count(hit.begin(), hit.end(), "cutsceneStep"), 0) << "the frame ends at the contact";
}

TEST_F(Mode1PlayTest, ThePassesPaintByThePlayModeOneMasks) {
    // This must be set before the view is read below. The strip moves by 2 * 100 = 200, so one
    // copy is at -200 and the other a screen height of 480 lower, at 280.
    camera().cameraY = 100 << 8;
    const int32_t vx = TileLayerViewX(3), vy = TileLayerOrigin(3);
    const Calls tail = {"hudDraw", "cutsceneDraw", "sceneFadeDraw"};
    Calls expected = {"tileLayerDraw 1", "tileLayerDraw 2",
                      // The strip: two copies a column, a screen apart, moving at twice the scroll.
                      "strip 182 280", "strip 182 -200", "strip 475 280", "strip 475 -200", "tileLayerDraw 3",
                      "tileLayerDraw 0", "zoneFeaturesDraw 3", n("decorationsDraw", {3, vx, vy}), "back 3",
                      "entityDraw", "pickupsDraw", "eventPlayersDraw", "poolRecordsDraw", "front 4"};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(paint(), expected);

    // Only the passes that differ are counted here: layers 0 and 2 and the front entities go,
    // layer 3 stays.
    levels().play.currentLevel = kMode1EndlessLevel;
    const Calls endless = paint();
    EXPECT_EQ(std::count(endless.begin(), endless.end(), "tileLayerDraw 2"), 0);
    EXPECT_EQ(std::count(endless.begin(), endless.end(), "front 4"), 0) << "pass 4 is not drawn";
    EXPECT_EQ(std::count(endless.begin(), endless.end(), "tileLayerDraw 0"), 0);
    EXPECT_EQ(std::count(endless.begin(), endless.end(), "tileLayerDraw 3"), 1);

    flow().machine.pendingState = kStateLevelEnd;
    EXPECT_EQ(paint(), Calls{}) << "nothing while the level ends";
}

TEST_F(Mode1PlayTest, TheEndlessLevelShowsItsMapAtTheWrapWhileTheCameraRestsAtTheTop) {
    installMap(std::vector<std::string>(40, std::string(20, '.')));
    levels().play.currentLevel = kMode1EndlessLevel;
    mode1Load().mode1MapChunkHeight = 600;
    camera().endlessScrollOffset = 150;
    // Logs where the map stands at the moment of drawing, since the paint puts the position back
    // afterwards and a look from outside would miss the shift.
    playCalls().tileLayerDraw = [](Graphics*, int32_t) { rec(std::to_string(TileLayerOrigin(3))); };
    camera().cameraY = 0;
    TileLayerSetPosition(3, 0, 0);
    const Calls atTop = paint();
    ASSERT_FALSE(atTop.empty());
    // With a chunk height of 600 and an offset of 150 the map is drawn at 450.
    EXPECT_EQ(std::stoi(atTop.front()), 600 - 150) << "where the tiles' hazard test sees the map too";
    EXPECT_EQ(TileLayerOrigin(3), 0) << "put back after the paint";
    camera().cameraY = 40 << 8;
    TileLayerSetPosition(3, 0, 40);
    EXPECT_EQ(paint().front(), "40") << "below the top the map shows where the camera is";
}

TEST_F(Mode1PlayTest, TheFlashFadesInOverTwentySixPaintsAndItsLastCostsAHeart) {
    ASSERT_TRUE(EffectPoolCreate());
    // Two records are put in use, the first and the sixth, so that the check at the end can tell a
    // pool that was emptied from one that was never filled.
    poolField(0, poolrec::kKind) = 2;
    poolField(5 * kPoolRecordInts, poolrec::kKind) = 7;
    levels().play.screenClearStock = 3;
    playStatics().flashActive = 1;
    int32_t paints = 0, pathPasses = 0;
    std::vector<uint32_t> alphas;
    // The limit of 100 paints turns a flash that never ends into a failed count instead of a
    // hanging test.
    while (playStatics().flashActive && paints < 100) {
        const Calls calls = paint();
        ++paints;
        // The alpha is the top byte. The cast to unsigned comes before the shift because a full
        // alpha makes the signed colour negative, and its sign would be carried down.
        alphas.push_back(uint32_t(zrlib().fillColour) >> 24);
        EXPECT_EQ(zrlib().fillColour & 0xFFFFFF, 0xFFFFFF) << "white";
        pathPasses += int32_t(std::count(calls.begin(), calls.end(), "onScreenMoversDestroy"));
        // While the flash is still running the stock must stay at 3; the paint that ends it is the
        // one that takes one off.
        if (playStatics().flashActive) {
            EXPECT_EQ(levels().play.screenClearStock, 3) << paints;
        }
    }
    ASSERT_EQ(alphas.size(), size_t(kFlashLength + 1));
    // The alpha grows by the frame number over the length of 25: frame 12 gives 12 * 255 / 25 =
    // 122, rounded down, and frame 25 gives 255. The size is asserted first because the last index
    // would otherwise be out of range.
    EXPECT_EQ((std::vector<uint32_t>{alphas[0], alphas[12], alphas[25]}),
              (std::vector<uint32_t>{0, 122, 255}));
    EXPECT_EQ(paints, kFlashLength + 1);
    EXPECT_EQ(pathPasses, 1);
    EXPECT_EQ(levels().play.screenClearStock, 2);
    EXPECT_EQ(playStatics().flashFrame, 0);
    for (int32_t r = 0; r < kPoolRecordCount; ++r)
        ASSERT_EQ(poolField(r * kPoolRecordInts, poolrec::kKind), poolrec::kFree) << r;

    // A flash of no length is white at once and ends on its first paint instead of dividing by zero.
    playStatics().flashLength = 0;
    playStatics().flashActive = 1;
    paint();
    EXPECT_EQ(uint32_t(zrlib().fillColour) >> 24, 255u);
    EXPECT_EQ(playStatics().flashActive, 0);
    // Even a flash of no length costs one, from 2 down to 1.
    EXPECT_EQ(levels().play.screenClearStock, 1);
}

TEST_F(Mode1PlayTest, TheLayersTakeTheEntitiesByDrawScale) {
    // Static because the paint handler captures nothing and still has to reach it. It is therefore
    // emptied by hand, as it would keep its entries if the test ran again in the same process.
    static std::vector<int32_t> drawn;
    drawn.clear();
    for (int32_t type : {20, 48})
        EntityRegisterType(type,
                           EntityTypeHandlers{.paint = [](cEntity* e) { drawn.push_back(e->poolIndex); },
                                              .order = FamilyOrder{}});
    // Slots 1 to 6 in order. Type 20 is tried on both sides of the limit: -1 and 100 go to the
    // back, 101 to the front. Type 48 goes to the back at 50, and the entity of type -1 is in
    // neither list although its scale would fit the back.
    const struct {
        int32_t type, scale;
    } entities[] = {{20, -1}, {20, 100}, {20, 101}, {48, 150}, {48, 50}, {-1, 50}};
    for (int32_t i = 0; i < 6; ++i) {
        cEntity* e = entityWithBox(i + 1, 0, 0, 1, 1);
        e->type = entities[i].type;
        e->drawParam = entities[i].scale;
    }
    hero->drawParam = 50;
    // The real layer routines are called directly, since the call table holds only recorders for
    // them.
    EntitiesDrawBackLayer(3);
    EXPECT_EQ(drawn, (std::vector<int32_t>{1, 2, 5}));
    drawn.clear();
    EntitiesDrawFrontLayer(4);
    EXPECT_EQ(drawn, (std::vector<int32_t>{3})) << "a type-48 entity above 100 is drawn by neither";
}

} // namespace
} // namespace kelvra::test
