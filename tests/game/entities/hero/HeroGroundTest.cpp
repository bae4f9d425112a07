// The hero's ground states on maps drawn as text, driven frame by frame as the hero's frame and the play
// update drive them: the keys counted by the game library, the fake frame clock, the state messages, the
// animation, the motion and the tile collision. Standing, turning, walking into a run, the brake, the
// turn round, the crouches and the step up; on a level object's chain, its ends and a stale held point.
#include <algorithm>
#include <string>
#include <vector>

#include "game/entities/core/EntityBoxes.h"
#include "game/entities/core/EntityFrame.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/core/EntityTileContact.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/world/camera/Camera.h"
#include "game/world/camera/CameraState.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/features/Pendulums.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "tests/game/entities/hero/HeroMapFixture.h"
#include "tools/lib/SpriteWriter.h"

namespace kelvra::test {
namespace {

// Speeds are in 1/256 pixel per second, as positions are in 1/256 pixel: 320 * 256 = 81920. A 40
// ms frame at this speed moves the hero 12.8 pixels.
constexpr int32_t kWalk = 81920; // 320 px/s
// Both the form written to heroBaseAnim and the animation a standing hero is expected to show.
constexpr int32_t kIdleForm = 4;
// With a half width of 10 a hero at x 437 has his right edge at 447; several cases below place
// walls by this.
constexpr int32_t kBoxHalfWidth = 10, kBoxHeight = 40;

// Runs the real code for the three states under test. Another state is logged by name and
// otherwise does nothing, so a hero who enters one stays in it and keeps the animation he came
// with.
void heroMessage(cEntity* e, int32_t state, int32_t message) {
    switch (state) {
    case 0:
        HeroState0(e, message);
        break;
    case 5:
        HeroState5(e, message);
        break;
    case 6:
        HeroState6(e, message);
        break;
    default:
        // Paint messages are left out of the log, so the tests can compare it as a plain list of
        // enters, leaves and updates.
        if (message != kMsgPaint)
            HeroMapFixture::otherStates().push_back(std::string(message == kMsgEnter   ? "enter "
                                                                : message == kMsgLeave ? "leave "
                                                                                       : "update ") +
                                                    std::to_string(state));
    }
}

// One row per frame: the state whose update ran, and the animation, x and speed at the frame's end.
struct Shown {
    // x is rounded to whole pixels, speed is left in 1/256 pixel per second. The state may differ
    // from the hero's state after the frame, since a requested change is applied after the update.
    int32_t state, anim, x, speed;
};

// Drives the hero in two ways: frame() runs a whole game frame on a drawn map, while other tests
// set the state, animation and keys by hand and send one message to check a single decision. The
// rows frame() returns are compared directly or reduced by changes() to the order of states and
// animations.
class HeroGroundTest : public HeroMapFixture {
  protected:
    void SetUp() override {
        HeroMapFixture::SetUp();
        registerHero(heroMessage, heroBoxOf<kBoxHalfWidth, kBoxHeight>);
    }
    void TearDown() override {
        // The pendulum test puts its own table into the shared feature state; it is reset here,
        // before the base fixture is taken down.
        FeatureTablesReset();
        HeroMapFixture::TearDown();
    }

    // A rectangle per animation, one aframe of 40 ms, except a 6-aframe walk (7) and a 400 ms brake (8).
    ASprite* heroSprite() override {
        // Fifty animations, so that the numbers the states ask for, up to 46 here, exist. The
        // rectangles have the size of the hero's box, 20 by 40.
        tools::SpriteSource s = tools::rectangleSprite(
            std::vector<tools::RectangleFrame>(50, heroRect(2 * kBoxHalfWidth, kBoxHeight)));
        // The first aframe's index is the list's size before the loop below appends to it; read
        // after the loop it would point past the walk's six aframes.
        s.anims[7] = {6, static_cast<int>(s.aframes.size())};
        for (int i = 0; i < 6; ++i)
            s.aframes.push_back({7, 1, 0, 0, 0});
        // Time counts in units of 40 ms, so 10 is 400 ms. That is longer than the slide needs to
        // reach speed 0, which lets the tests see the stop before the animation ends.
        s.aframes[s.anims[8].first].time = 10;
        return loadSprite(s);
    }

    // One frame: the key snapshot, the hero's input checks, enter, update, animation, motion, gravity and
    // the apply step, then the play update's tile collision and slope step.
    Shown frame(cEntity* h, int32_t ms = 40) {
        // The clock moves and the keys are snapshotted before anything reads them; a key set by
        // hold() or release() between two frames counts from the next one.
        stepFrame(ms);
        ZRLib::updateKeys();
        // The place at the frame's start is kept before the states or the motion can change it.
        h->prevX = h->x;
        h->prevY = h->y;
        doubleTapDetect();
        HeroWallGrabCheck(h);
        // Called each frame, but an enter goes out only for a newly applied state: the slide test
        // below logs one "enter 17" and two updates.
        EntityStateEnterByType(h);
        EntityStateMessage(h, kMsgUpdate);
        // Read before EntityApplyStateChange, which may replace the state. A walk that asks for
        // the stand in this frame is thus still reported as 5, and the next row shows 0.
        const int32_t ran = h->state;
        EntityAnimTick(h);
        // A frozen hero, as one standing on a level object is, does not move by his own velocity.
        if (!h->hasFlag(kFlagFrozen) && (h->vx != 0 || h->vy != 0)) h->moveByVelocity();
        h->applyGravity();
        // The state change comes after the motion, and the box is rebuilt after both, so the tile
        // collision works with the place the hero has just reached.
        EntityApplyStateChange(h);
        EntityRectUpdate(h);
        EntityResolveTileCollision(h);
        EntitySlopeVelocity(h);
        // Adding 128, half a pixel, before the shift rounds to the nearest pixel: 437.6 becomes
        // 438.
        return {ran, h->player->m_animation, (h->x + 128) >> 8, h->speed};
    }
    std::vector<Shown> frames(cEntity* h, int n) {
        std::vector<Shown> out;
        for (int i = 0; i < n; ++i)
            out.push_back(frame(h));
        return out;
    }
    // The states and the animations as they changed, without repeats.
    static std::vector<std::pair<int32_t, int32_t>> changes(const std::vector<Shown>& run) {
        std::vector<std::pair<int32_t, int32_t>> out;
        // Only neighbours are compared, so a pair may come back later: rows (5,7) (5,7) (6,6)
        // (5,7) give (5,7) (6,6) (5,7).
        for (const Shown& s : run)
            if (out.empty() || out.back() != std::pair{s.state, s.anim}) out.push_back({s.state, s.anim});
        return out;
    }
};

// 40 x 12 cells, a floor of solid ground on row 10: the hero stands at y 319.
std::vector<std::string> floorMap() {
    std::vector<std::string> rows(12, std::string(40, '.'));
    rows[10] = rows[11] = std::string(40, 'S');
    return rows;
}
// Cells are 32 pixels high, so row 10 starts at y 320 and 319 is the last pixel row above the
// ground.
constexpr int32_t kFloorY = 319;

TEST_F(HeroGroundTest, ItStandsStillFacingItsWayAndSetsTheStandingCamera) {
    useMap(floorMap());
    cEntity* h = heroAt(200, kFloorY);
    // A leftover speed the stand has to clear: 5000 is about 19.5 pixels a second, which would
    // carry the hero some 2 pixels in three frames and fail the check on x.
    h->vx = 5000;
    const std::vector<Shown> run = frames(h, 3);
    EXPECT_EQ(changes(run), (std::vector<std::pair<int32_t, int32_t>>{{0, kIdleForm}}));
    EXPECT_EQ(run.back().x, 200);
    EXPECT_EQ(h->vx, 0);
    EXPECT_TRUE(h->hasFlag(kFlagOnGround));
    EXPECT_EQ(camera().cameraModeX, 7) << "facing right";
    EXPECT_EQ(camera().cameraModeY, 1);
    EXPECT_TRUE(otherStates().empty());
}

// Each state's camera as it is entered: the preset, its second value and the axis modes; a pendulum
// rider's follow mode instead.
TEST_F(HeroGroundTest, EachGroundStateSetsItsCameraAsItIsEntered) {
    useMap(floorMap());
    features().pendulumTable = newShortArray(kPendulumWords);
    (*features().pendulumTable)[pendulum::kCameraSide] = 1;
    struct Case {
        const char* what;
        // The previous state picks the second preset value of the stand: 2000 when it comes from
        // 10, 0 when it comes from 11 or 14.
        int32_t state, prevState;
        bool pendulum;
        int32_t preset, extra, modeX, modeY;
    } cases[] = {
        {"standing", 0, 10, false, 0, 2000, 0, 1},
        {"standing after a landing", 0, 11, false, 0, 0, 0, 1},
        {"standing after a climb over", 0, 14, false, 0, 0, 0, 1},
        {"walking", 5, 0, false, 0, 0, 2, 1},
        {"stopping", 6, 5, false, 0, 0, 1, 1},
        {"standing on a pendulum", 0, 10, true, 8, 0, 7, 1},
        {"walking on a pendulum", 5, 0, true, 8, 0, 7, 1},
        {"stopping on a pendulum", 6, 5, true, 8, 0, 7, 1},
    };
    for (const Case& c : cases) {
        cEntity* h = heroAt(200, kFloorY, c.state);
        h->prevState = c.prevState;
        if (c.pendulum) {
            h->setFlag(kFlagOnPendulum);
            // Ties the rider to pendulum 0, the one whose camera side was set to 1 above.
            h->pathIndex = 0;
        }
        // No case expects a 5, so a value left over from this call cannot pass for one that the
        // enter has set.
        CameraSetMode(5, 5, 5, 5);
        EntityStateEnterByType(h);
        const CameraState& cam = camera();
        EXPECT_EQ(cam.deferredPresetFrame, c.preset) << c.what;
        EXPECT_EQ(cam.deferredPresetExtra, c.extra) << c.what;
        EXPECT_EQ(cam.cameraModeX, c.modeX) << c.what;
        EXPECT_EQ(cam.cameraModeY, c.modeY) << c.what;
    }
}

// The stand's other inputs: the stored-key jump, the hold action and the aim at a targeted creature.
TEST_F(HeroGroundTest, StandingItJumpsHoldsTheActionAndAimsAtItsTarget) {
    useMap(floorMap());
    // The box runs from y 250 to 310 and x is set to 520, so the expected aim is (520, 280): the
    // target's x and the middle of its box height.
    cEntity* target = entityWithBox(1, 500, 250, 540, 310);
    target->type = 26;
    target->x = 520 << 8;
    struct Case {
        const char* what;
        std::vector<int32_t> held, pressed;
        bool holdFlag;
        int32_t form;
        int32_t request, vx;
        bool aims;
    } cases[] = {
        {"up jumps", {}, {1}, false, kIdleForm, 7, 0, false},
        {"up with right held jumps right", {4}, {1}, false, kIdleForm, 7, 1, false},
        {"up-left jumps left", {}, {7}, false, kIdleForm, 7, -1, false},
        {"fire with the hold flag", {}, {5}, true, kIdleForm, 48, 0, false},
        {"the second fire key with the hold flag", {}, {11}, true, kIdleForm, 48, 0, false},
        {"fire without it", {}, {5}, false, kIdleForm, -1, 0, false},
        {"in form 2 it aims at a type-26 target", {}, {}, false, 2, -1, 0, true},
    };
    for (const Case& c : cases) {
        useMap(floorMap());
        (*entityTable().entities)[1] = target;
        // The target is present in each case, yet only form 2 expects an aim; the other rows show
        // that having a target is not enough.
        camera().heldTarget = target;
        levels().play.heroBaseAnim = c.form;
        cEntity* h = heroAt(200, kFloorY);
        // The update is sent without an enter before it, so the mark of a fresh state is cleared
        // by hand.
        h->stateJustEntered = 0;
        if (c.holdFlag) h->setFlag(25);
        // A live count of 5 stands for a key already held, 1 for one just pressed. "Up with right
        // held" puts 5 at key 4 and 1 at key 1.
        for (int32_t k : c.held)
            (*zrlib().liveKeys)[k] = 5;
        for (int32_t k : c.pressed)
            (*zrlib().liveKeys)[k] = 1;
        // The state reads the snapshot, not the live counts, so this has to follow the writes
        // above.
        ZRLib::updateKeys();
        HeroState0(h, kMsgUpdate);
        EXPECT_EQ(requested(h), c.request) << c.what;
        // For a jump vx carries just the direction, 1 right, -1 left or 0 straight up, and not a
        // speed.
        EXPECT_EQ(h->vx, c.vx) << c.what;
        EXPECT_EQ(heroStatics().aimX, c.aims ? 520 << 8 : -1) << c.what;
        EXPECT_EQ(heroStatics().aimY, c.aims ? 280 << 8 : -1) << c.what;
    }
    // The form is shared play state and the last case leaves it at 2, so the usual one is put
    // back.
    levels().play.heroBaseAnim = kIdleForm;
}

// Let go of a chain onto an object below it, the hero stands on that object unless it is carried.
TEST_F(HeroGroundTest, StandingUpFromAChainItStandsOnTheObjectUnlessItIsCarried) {
    useMap(floorMap());
    // Kind 10 is the carried one: there the hero is on the ground but neither on the object nor
    // frozen, while kind 2 gives him both.
    for (int32_t kind : {2, 10}) {
        const int32_t object = LevelObjectCreateDefault(kind, 100, 200, 3, 16);
        ASSERT_GE(object, 0);
        const int32_t p = ChainPointAlloc(object, chain(object)[1], 120 << 8, 200 << 8, 0);
        cEntity* h = heroAt(120, 198);
        // State 19 is the hang on a chain. The stand's enter looks at where the hero came from, so
        // it must be set before the enter is sent.
        h->prevState = 19;
        h->heldObject = object;
        h->heldSegment = p;
        // The hero is at y 198, 2 pixels above the point at 200, the same gap heroOn uses further
        // down.
        EntityStateEnterByType(h);
        EXPECT_EQ(h->onLevelObject, kind != 10 ? 1 : 0) << kind;
        EXPECT_EQ(h->hasFlag(kFlagFrozen), kind != 10) << kind;
        EXPECT_TRUE(h->hasFlag(kFlagOnGround)) << kind;
    }
}

TEST_F(HeroGroundTest, OneFrameOfTheOppositeKeyTurnsOnTheSpotAndThreeFramesWalk) {
    struct Case {
        const char* what;
        int held; // frames the left key is down
        bool walks;
    } cases[] = {
        {"one frame turns", 1, false},
        {"the second frame asks for the walk", 2, true},
        {"three frames walk", 3, true},
    };
    for (const Case& c : cases) {
        useMap(floorMap());
        cEntity* h = heroAt(300, kFloorY);
        // One frame without keys lets the stand be entered first, so the frames counted below are
        // all frames of the held key.
        frame(h);
        for (int i = 0; i < c.held; ++i) {
            hold(3);
            frame(h);
        }
        release(3);
        // With the key down for two frames, the walk is asked for in the second and applied at its
        // end. This frame, with the key already up, is then the walk's first update, and it still
        // moves the hero left.
        const Shown after = frame(h);
        EXPECT_EQ(h->facing, 1) << c.what;
        EXPECT_EQ(h->player->m_flipFlags, 1) << c.what;
        if (c.walks) {
            EXPECT_EQ(after.state, 5) << c.what;
            EXPECT_EQ(after.anim, 7) << c.what;
            EXPECT_LT(after.x, 300) << c.what;
            continue;
        }
        EXPECT_EQ(camera().cameraModeX, 8) << c.what << ": the standing camera faces left";
        // A turn on the spot must not start a walk late: three more frames keep state 0 and x 300.
        for (const Shown& s : frames(h, 3)) {
            EXPECT_EQ(s.state, 0) << c.what;
            EXPECT_EQ(s.x, 300) << c.what;
        }
    }
}

TEST_F(HeroGroundTest, WalkingBecomesRunningAfter400msAndOnlyARunBrakesToAStop) {
    struct Case {
        // 6 frames held give 200 ms of walk, below the 400 ms of a run; 12 frames give 440 ms,
        // above it.
        int heldFrames;
        bool brakes;
    } cases[] = {{6, false}, {12, true}};
    for (const Case& c : cases) {
        useMap(floorMap());
        cEntity* h = heroAt(100, kFloorY);
        frame(h);
        hold(4);
        const std::vector<Shown> walk = frames(h, c.heldFrames);
        EXPECT_EQ(walk.back().state, 5);
        EXPECT_EQ(walk.back().anim, 7);
        // The first held frame is still the stand's, which asks for the walk, so one frame fewer
        // is counted: 6 frames give 5 * 40 = 200.
        EXPECT_EQ(heroStatics().heroWalkTime, (c.heldFrames - 1) * 40) << "counted while the walk plays";
        // 320 px/s on flat ground: 12 or 13 pixels a frame.
        EXPECT_NEAR(walk.back().x - walk[walk.size() - 2].x, 13, 1);
        release(4);
        const std::vector<Shown> after = frames(h, 20);
        // The first frame showing the brake animation; the end of the list means there was no
        // brake.
        const auto braked =
            std::find_if(after.begin(), after.end(), [](const Shown& s) { return s.anim == 8; });
        ASSERT_EQ(braked != after.end(), c.brakes) << c.heldFrames;
        EXPECT_EQ(after.back().state, 0) << c.heldFrames;
        EXPECT_EQ(after.back().anim, kIdleForm);
        if (!c.brakes) {
            // The release stops the walk at once: the stand begins the frame after.
            EXPECT_EQ(after[0].state, 5);
            EXPECT_EQ(after[1].state, 0);
            EXPECT_EQ(after[1].x, after[2].x);
            continue;
        }
        // The brake slides on, slower each frame, to exactly 0, and the hero stands once it is over.
        std::vector<int32_t> speeds;
        for (auto s = braked; s != after.end() && s->anim == 8; ++s)
            speeds.push_back(s->speed);
        // Each 40 ms takes 10485 off. Six steps bring 81920 to 19010; the seventh would leave
        // 8525, which is below a fifth of the walk speed and becomes 0. With the row that leaves
        // for the stand this makes at least 8.
        ASSERT_GE(speeds.size(), 8u);
        EXPECT_EQ(speeds.back(), kWalk) << "leaving for the stand gives the walk speed back";
        // That last row holds the restored walk speed, not a braking speed, and would break the
        // order checked next.
        speeds.pop_back();
        // Read from back to front the speeds must not fall, so in time order they must not rise;
        // several rows at 0 are allowed.
        EXPECT_TRUE(std::is_sorted(speeds.rbegin(), speeds.rend()));
        EXPECT_EQ(speeds.back(), 0);
        EXPECT_GT(after.back().x, braked->x);
        const int32_t stoppedAt = after.back().x;
        // Three more frames prove that no speed is left over, although the speed field is back at
        // its walking value.
        EXPECT_EQ(frames(h, 3).back().x, stoppedAt);
    }
}

TEST_F(HeroGroundTest, TheRunBeginsAt400msOfTheWalkAnimation) {
    useMap(floorMap());
    struct Case {
        int32_t walkTime;
        // Request 0 leaves for the stand. -1 means no request: the hero stays in state 5 and just
        // changes to the brake animation.
        int32_t request, anim;
    } cases[] = {{360, 0, 7}, {399, 0, 7}, {400, -1, 8}};
    for (const Case& c : cases) {
        cEntity* h = heroAt(100, kFloorY, 5);
        h->stateJustEntered = 0;
        HeroPlayOnce(h, 7);
        heroStatics().heroWalkTime = c.walkTime;
        ZRLib::updateKeys(); // no key
        // This frame's 40 ms does not help to reach the limit: 360 + 40 would be 400, yet 360
        // still stops without a brake.
        stepFrame(40);
        HeroState5(h, kMsgUpdate);
        EXPECT_EQ(requested(h), c.request) << c.walkTime;
        EXPECT_EQ(h->player->m_animation, c.anim) << c.walkTime;
    }
}

TEST_F(HeroGroundTest, TheBrakeTakesItsDecelerationAndDropsToZeroAtAFifthOfTheWalkSpeed) {
    useMap(floorMap());
    struct Case {
        // The limit is 81920 / 5 = 16384. From 26870 a 40 ms step leaves 16385, one above it,
        // which is kept; from 26869 it leaves 16384, which becomes 0. An 80 ms step takes 20970,
        // more than the 20000 there is.
        int32_t speed, ms, after;
    } cases[] = {
        {kWalk, 40, kWalk - 10485},
        {26870, 40, 16385},
        {26869, 40, 0}, // exactly a fifth of the walk speed
        {20000, 80, 0}, // would go below 0
        {0, 40, 0},
    };
    for (const Case& c : cases) {
        cEntity* h = heroAt(100, kFloorY, 5);
        h->stateJustEntered = 0;
        // The slowing belongs to the brake animation, so it is started by hand, and the walk time
        // below is set well past the 400 ms of a run.
        HeroPlayOnce(h, 8);
        h->speed = c.speed;
        heroStatics().heroWalkTime = 800;
        ZRLib::updateKeys();
        stepFrame(c.ms);
        HeroState5(h, kMsgUpdate);
        EXPECT_EQ(h->speed, c.after) << c.speed << " over " << c.ms << " ms";
        // Even at speed 0 no stand is asked for yet: the brake ends with its animation, which has
        // only just begun.
        EXPECT_EQ(requested(h), -1);
    }
}

TEST_F(HeroGroundTest, AnOppositeKeyWhileWalkingStopsTurnsAndWalksBack) {
    struct Case {
        const char* what;
        // 4 frames stay well short of a run, 14 frames are past it. Only the second case can
        // therefore brake when the key is released.
        int runFrames;
        bool releaseFirst; // brake before the turn key
        std::vector<std::pair<int32_t, int32_t>> changes;
    } cases[] = {
        {"from a walk: the stop, the turn, the walk", 4, false, {{5, 7}, {6, 5}, {6, 6}, {5, 7}}},
        {"from the brake: the turn at once", 14, true, {{5, 8}, {6, 6}, {5, 7}}},
    };
    for (const Case& c : cases) {
        useMap(floorMap());
        cEntity* h = heroAt(100, kFloorY);
        frame(h);
        hold(4);
        frames(h, c.runFrames);
        release(4);
        if (c.releaseFirst) {
            // Two frames of brake before the opposite key. The first pair expected is (5,8), since
            // the frame that sees the key still runs state 5; the stop animation 5 is then skipped
            // and the turn 6 follows.
            frames(h, 2);
            ASSERT_EQ(h->player->m_animation, 8) << c.what;
        }
        hold(3);
        const std::vector<Shown> run = frames(h, 14);
        EXPECT_EQ(changes(run), c.changes) << c.what;
        EXPECT_EQ(h->facing, 1) << c.what;
        EXPECT_EQ(h->player->m_flipFlags, 1) << c.what;
        EXPECT_LT(run.back().x, run[run.size() - 2].x) << c.what << ": walking back";
    }
}

TEST_F(HeroGroundTest, DownCrouchesCrawlsOrLandsOnABeamByTheKeysAndTheGround) {
    std::vector<std::string> rows = floorMap();
    // Beam cells in columns 20 to 25 cover x 640 to 831, so the cases at x 720 stand in their
    // middle and those at 200 on plain ground.
    rows[10].replace(20, 6, "CCCCCC");
    struct Case {
        const char* what;
        std::vector<int32_t> held, pressed;
        // On beam cells the previous state decides: from 10 the hero goes to 44, from 11 or 41 he
        // crouches as on other ground.
        int32_t x, prevState, request, facing;
    } cases[] = {
        {"down", {2}, {}, 200, 10, 17, 0},
        {"the second down key", {14}, {}, 200, 10, 17, 0},
        {"down and left", {2}, {3}, 200, 10, 22, 1},
        {"down and the second right key", {14}, {12}, 200, 10, 22, 0},
        {"down-left", {}, {13}, 200, 10, 22, 1},
        {"down-right", {}, {15}, 200, 10, 22, 0},
        {"down on beam cells", {2}, {}, 720, 10, 44, 0},
        {"down on beam cells after a landing", {2}, {}, 720, 11, 17, 0},
        {"down on beam cells off a beam", {2}, {}, 720, 41, 17, 0},
    };
    for (const Case& c : cases) {
        useMap(rows);
        cEntity* h = heroAt(c.x, kFloorY);
        h->stateJustEntered = 0;
        h->prevState = c.prevState;
        for (int32_t k : c.held)
            (*zrlib().liveKeys)[k] = 5;
        for (int32_t k : c.pressed)
            (*zrlib().liveKeys)[k] = 1;
        ZRLib::updateKeys();
        HeroState0(h, kMsgUpdate);
        EXPECT_EQ(requested(h), c.request) << c.what;
        // Facing is 0 for right and 1 for left. The sprite's flip has to follow it in the same
        // update, not a frame later.
        EXPECT_EQ(h->facing, c.facing) << c.what;
        EXPECT_EQ(h->player->m_flipFlags, c.facing) << c.what;
    }
}

TEST_F(HeroGroundTest, DownWhileRunningPlaysTheCrouchingSlideThenCrouches) {
    // 5 frames of the right key leave the hero walking, 14 make it a run of more than 400 ms.
    for (int runFrames : {5, 14}) {
        useMap(floorMap());
        cEntity* h = heroAt(100, kFloorY);
        frame(h);
        hold(4);
        frames(h, runFrames);
        // The right key stays down as well, which is why the walking hero crawls (22) and does not
        // crouch.
        hold(2);
        const std::vector<Shown> run = frames(h, 5);
        if (runFrames < 10) {
            EXPECT_EQ(otherStates().front(), "enter 22") << "walking: down crawls at once";
            continue;
        }
        EXPECT_EQ(changes(run), (std::vector<std::pair<int32_t, int32_t>>{{5, 46}, {17, 46}}));
        EXPECT_EQ(otherStates(), (std::vector<std::string>{"enter 17", "update 17", "update 17"}));
    }
}

TEST_F(HeroGroundTest, WalkingIntoALedgeEdgeAtHeadHeightStepsUpIntoTheHang) {
    std::vector<std::string> rows = floorMap();
    // Row 8 spans y 256 to 287 and the hero's 40 pixel box starts near y 280, so the block meets
    // his head and leaves the way below it open.
    rows[8][14] = 'W';
    useMap(rows);
    cEntity* h = heroAt(300, kFloorY);
    frame(h);
    hold(4);
    int n = 0;
    // The walk from 300 to the ledge takes about 11 frames; the cap of 20 turns a missing step
    // into a failed check instead of an endless loop.
    while (h->state != 12 && n++ < 20)
        frame(h);
    ASSERT_EQ(h->state, 12) << "the hang is entered next";
    EXPECT_EQ(h->prevState, 5);
    EXPECT_TRUE(h->hasFlag(8)) << "the step-up flag";
    EXPECT_EQ(h->boxRight, 14 * 32 - 1) << "against the ledge's column";

    // The step itself: a tile on, then back against the wall.
    cEntity* w = heroAt(410, kFloorY, 5);
    w->stateJustEntered = 0;
    HeroPlayOnce(w, 7);
    ZRLib::updateKeys();
    HeroState5(w, kMsgUpdate);
    EXPECT_EQ(requested(w), 12);
    EXPECT_FALSE(w->hasFlag(kFlagOnGround));
    // From 410 a tile on is 442, with the right edge at 452, inside column 14. The wall starts at
    // 448, so the hero is set back to 437, where his edge is 447.
    EXPECT_EQ(w->x, 437 << 8);
    // The earlier x is moved along, so the jump of 27 pixels does not look like motion in this
    // frame.
    EXPECT_EQ(w->prevX, w->x);
    // Only during the walk animation.
    cEntity* b = heroAt(410, kFloorY, 5);
    // The same place and state as above with just the animation changed to the brake: no request
    // and no move.
    b->stateJustEntered = 0;
    HeroPlayOnce(b, 8);
    heroStatics().heroWalkTime = 800;
    HeroState5(b, kMsgUpdate);
    EXPECT_EQ(requested(b), -1);
    EXPECT_EQ(b->x, 410 << 8);
}

TEST_F(HeroGroundTest, UnsupportedItFallsOrCatchesTheLedgeBehind) {
    struct Case {
        const char* what;
        // The state decides what happens to the fall distance: a fall from the stand starts at 0,
        // a fall from the walk keeps the 777 set below.
        int32_t state;
        bool wallBehind;
        int32_t request, anim, fallDistance;
    } cases[] = {
        {"standing", 0, false, 10, 29, 0},
        {"walking keeps the distance fallen", 5, false, 10, 29, 777},
        {"a wall behind while standing", 0, true, 35, kIdleForm, 777},
        {"a wall behind while walking", 5, true, 35, 7, 777},
    };
    for (const Case& c : cases) {
        std::vector<std::string> rows(12, std::string(40, '.'));
        // Column 8 ends at x 287 and the hero's left edge is at 290, so the wall stands right
        // behind a hero who faces right, with no ground under him.
        if (c.wallBehind) rows[8][8] = rows[9][8] = rows[10][8] = 'W';
        useMap(rows);
        cEntity* h = heroAt(300, kFloorY, c.state);
        h->stateJustEntered = 0;
        h->vx = 99;
        HeroPlayOnce(h, c.state == 0 ? kIdleForm : 7);
        heroStatics().fallDistance = 777;
        ZRLib::updateKeys();
        EntityStateMessage(h, kMsgUpdate);
        EXPECT_EQ(requested(h), c.request) << c.what;
        EXPECT_EQ(h->player->m_animation, c.anim) << c.what;
        EXPECT_EQ(heroStatics().fallDistance, c.fallDistance) << c.what;
        // vx starts at 99 and must be cleared for the ledge; the falling cases make no claim about
        // it.
        if (c.request == 35) {
            EXPECT_EQ(h->vx, 0) << c.what;
        }
    }
}

// ---- On a level object ----

// A horizontal chain of four points 32 px apart from (96, 1087), in the lower object cell row; below
// it row 34 holds ground from column 6 on, so the chain's right end meets ground and its left end air.
class HeroOnChainTest : public HeroGroundTest {
  protected:
    void SetUp() override {
        HeroGroundTest::SetUp();
        std::vector<std::string> rows(40, std::string(40, '.'));
        // Row 34 starts at y 1088, just below the chain at 1087. The points lie at x 96, 128, 160
        // and 192, and column 6 starts at 192, so of the four only the last has ground beneath it.
        rows[34].replace(6, 34, std::string(34, '0'));
        useMap(rows);
        object = LevelObjectCreateDefault(2, 96, 1087, 4, 16);
        ASSERT_GE(object, 0);
        links = chain(object);
        ASSERT_EQ(links.size(), 4u);
    }
    // The hero's point put into the chain before `before` (-1: after the last), at that point's place.
    int32_t holdPoint(int32_t before) {
        // With -1 there is no point to take the place from, so the last one's is used.
        const int32_t at = before == -1 ? links.back() : before;
        return ChainPointAlloc(object, before, pt(at, cpt::kX), pt(at, cpt::kY), 0);
    }
    // Builds a hero who already stands on the chain, without sending an enter: 2 pixels above his
    // point, facing the way vx points, and with vx 0 facing right.
    cEntity* heroOn(int32_t point, int32_t state, int32_t vx) {
        const int32_t x = mapX(object, point), y = mapY(object, point) - 2;
        cEntity* h = heroAt(x, y, state, vx < 0 ? 1 : 0);
        h->stateJustEntered = 0;
        h->onLevelObject = 1;
        h->heldSegment = point;
        h->heldObject = object;
        // Letting go of the object is expected to clear this flag, so it has to be set for the
        // tests to see that happen.
        h->setFlag(kFlagFrozen);
        h->vx = vx;
        HeroPlayOnce(h, state == 6 ? 5 : 7);
        return h;
    }

    int32_t object = -1;
    std::vector<int32_t> links;
};

TEST_F(HeroOnChainTest, WhereTheChainEndsUnderTheHeroItFalls) {
    for (int32_t state : {5, 6}) {
        // Linked after the last point, the hero's own point becomes the chain's end and nothing is
        // left ahead of him.
        const int32_t p = holdPoint(-1);
        cEntity* h = heroOn(p, state, kWalk);
        ZRLib::updateKeys();
        EntityStateMessage(h, kMsgUpdate);
        EXPECT_EQ(requested(h), 10) << state;
        EXPECT_EQ(h->player->m_animation, 29) << state;
        // Leaving for the fall lets go of the point.
        EntityApplyStateChange(h);
        if (state == 5) {
            EXPECT_EQ(h->onLevelObject, 0);
            EXPECT_EQ(h->heldSegment, -1);
            EXPECT_EQ(h->heldObject, object);
            EXPECT_FALSE(h->hasFlag(kFlagFrozen));
            EXPECT_EQ(chain(object), links);
        } else {
            // Only the walk's leave is expected to free the point; for the stop the test takes it
            // out of the chain itself.
            ChainPointFree(p);
        }
        expectIntact();
    }
}

TEST_F(HeroOnChainTest, AtAnEndOverGroundItStepsOffAndOverAirItFalls) {
    struct Case {
        const char* what;
        bool lastEnd;
        int32_t vx;
        bool stepsOff;
    } cases[] = {
        {"walking right off the end over ground", true, kWalk, true},
        {"walking left off the end over air", false, -kWalk, false},
        {"standing still at the end over ground", true, 0, true},
    };
    for (const Case& c : cases) {
        // Next to the end with no length left: the point sits on it.
        const int32_t p =
            c.lastEnd ? holdPoint(links.back())
                      : ChainPointAlloc(object, links[1], pt(links[0], cpt::kX), pt(links[0], cpt::kY), 0);
        ASSERT_GE(p, 0);
        // A segment length is measured to the previous point, here the chain's first, so 0 puts
        // the hero's point exactly on that end.
        if (!c.lastEnd) pt(p, cpt::kSegmentLength) = 0;
        cEntity* h = heroOn(p, 5, c.vx);
        const int32_t end = c.lastEnd ? links.back() : links.front();
        h->y = 0; // far off: the step puts it at the end's height
        // The result is 0 just for the fall. In both cases y is set from the chain's end, even
        // when the hero does not step off.
        EXPECT_EQ(HeroStepOffObject(h), c.stepsOff ? 1 : 0) << c.what;
        EXPECT_EQ((h->y + 128) >> 8, mapY(object, end) - 2) << c.what << ": 2 px above the end";
        if (c.stepsOff) {
            EXPECT_EQ(h->onLevelObject, 0) << c.what;
            EXPECT_EQ(h->heldSegment, -1) << c.what;
            EXPECT_EQ(h->heldObject, -1) << c.what;
            EXPECT_FALSE(h->hasFlag(kFlagFrozen)) << c.what;
            EXPECT_EQ(chain(object), links) << c.what << ": the hero's point is freed";
        } else {
            EXPECT_EQ(requested(h), 10) << c.what;
            EXPECT_EQ(h->player->m_animation, 29) << c.what;
            // The fall is requested but not yet applied, so the hero still counts as on the object
            // and his point is still linked; the test frees it.
            EXPECT_EQ(h->onLevelObject, 1) << c.what;
            ChainPointFree(p);
        }
        expectIntact();
    }
}

TEST_F(HeroOnChainTest, AwayFromTheEndsTheWalkWeighsThePointDownAndGoesOn) {
    const int32_t p = holdPoint(links[2]);
    // 8 pixels past the previous point, so the hero is at neither end of the chain.
    pt(p, cpt::kSegmentLength) = 8 << 8;
    cEntity* h = heroOn(p, 5, kWalk);
    hold(4);
    ZRLib::updateKeys();
    EntityStateMessage(h, kMsgUpdate);
    EXPECT_EQ(requested(h), -1);
    EXPECT_EQ(h->onLevelObject, 1);
    EXPECT_EQ(pt(p, cpt::kPushX), kWalk);
    // The hero's weight: an eighth of gravity pushes the point down, while his walking speed
    // pushes it sideways.
    EXPECT_EQ(pt(p, cpt::kPushY), entityConstants().gravity / 8);
    // 1 does not by itself mean that he stepped off: away from the ends it is returned as well,
    // with the hero staying on the object.
    EXPECT_EQ(HeroStepOffObject(h), 1);
    ChainPointFree(p);
}

// Down on an object: below a kind-1 object the hero hangs from it (the keys start afresh), on another
// kind nothing happens while standing and the walk crawls.
TEST_F(HeroOnChainTest, DownOnAnObjectHangsBelowKindOneOnly) {
    struct Case {
        const char* what;
        int32_t kind, state, request;
    } cases[] = {
        {"standing on kind 1", 1, 0, 19},
        {"standing on kind 2", 2, 0, -1},
        {"walking on kind 1", 1, 5, 19},
        {"walking on kind 2", 2, 5, 22},
    };
    for (const Case& c : cases) {
        // The kind is overwritten on the one chain the fixture built, so the cases differ in
        // nothing else about the object.
        objects()[object + lobj::kKind] = static_cast<int16_t>(c.kind);
        const int32_t p = holdPoint(links[2]);
        pt(p, cpt::kSegmentLength) = 8 << 8;
        cEntity* h = heroOn(p, c.state, kWalk);
        // The case before left down and right held, and the next one must not start from those
        // counts.
        for (int32_t k = 0; k < kGameKeyCount; ++k)
            (*zrlib().liveKeys)[k] = 0;
        hold(2);
        // Right is held with down, so the walk on kind 2 has a direction to crawl in (22).
        hold(4);
        ZRLib::updateKeys();
        EntityStateMessage(h, kMsgUpdate);
        EXPECT_EQ(requested(h), c.request) << c.what;
        EXPECT_EQ(ZRLib::isKeyHeld(2) != 0, c.request != 19) << c.what << ": the keys are reset for the hang";
        ChainPointFree(p);
    }
}

// Standing on an object with a held point that is -1 or was freed: the hero stands on nothing, with one
// diagnostic, and neither the point table nor its free list is touched.
TEST_F(HeroOnChainTest, AStaleHeldPointCountsAsStandingOnNothing) {
    struct Case {
        const char* what;
        int32_t state;
        bool freed;      // else -1
        // -1 is not a message here: it selects a direct call of HeroStepOffObject in place of
        // sending one.
        int32_t message; // -1: HeroStepOffObject
        int32_t leaveTo;
    } cases[] = {
        {"stepping off, a freed point", 5, true, -1, -1},
        {"stepping off, point -1", 6, false, -1, -1},
        {"standing, point -1", 0, false, kMsgUpdate, -1},
        {"standing, a freed point", 0, true, kMsgUpdate, -1},
        {"walking, point -1", 5, false, kMsgUpdate, -1},
        {"walking, a freed point", 5, true, kMsgUpdate, -1},
        {"stopping, a freed point", 6, true, kMsgUpdate, -1},
        {"stopping, point -1", 6, false, kMsgUpdate, -1},
        {"leaving the stand for a fall, a freed point", 0, true, kMsgLeave, 10},
        {"leaving the walk for the hang, a freed point", 5, true, kMsgLeave, 12},
        {"entering the stand, point -1", 0, false, kMsgEnter, -1},
    };
    for (const Case& c : cases) {
        int32_t stale = -1;
        if (c.freed) {
            // Allocating a point and freeing it again gives an index that is in range but belongs
            // to the free list, unlike the plain -1.
            stale = holdPoint(links[2]);
            ChainPointFree(stale);
        }
        // Placed by a live point, because the map position is read from it; the stale index is put
        // in afterwards.
        cEntity* h = heroOn(links[1], c.state, kWalk);
        h->heldSegment = stale;
        // A leave message depends on where the hero is going, so the target state is filled in
        // first.
        if (c.leaveTo >= 0) h->requestedState = c.leaveTo;
        // A copy of the whole table, so that a write to any point, in the chain or free, shows up
        // in the comparison below.
        const std::vector<int32_t> before(points().data(), points().data() + points().length());
        const int32_t freeHead = levelObjectState().chainPointFreeHead;
        ZRLib::updateKeys();
        testing::internal::CaptureStdout();
        if (c.message < 0) {
            EXPECT_EQ(HeroStepOffObject(h), 1) << c.what;
        } else {
            EntityStateMessage(h, c.message);
        }
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(h->onLevelObject, 0) << c.what;
        EXPECT_FALSE(h->hasFlag(kFlagFrozen)) << c.what;
        // One line break means one diagnostic: the update must not report the same stale point
        // again at a later step.
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << c.what << ": " << printed;
        EXPECT_NE(printed.find("level object"), std::string::npos) << c.what;
        EXPECT_EQ(std::vector<int32_t>(points().data(), points().data() + points().length()), before)
            << c.what;
        // Freeing the stale point a second time would disturb the free list; the unchanged head
        // and table rule that out.
        EXPECT_EQ(levelObjectState().chainPointFreeHead, freeHead) << c.what;
        expectIntact();
    }
}

} // namespace
} // namespace kelvra::test
