// The hero at walls and ledges on maps drawn as text, driven through the hero's own frame (input checks,
// enter, update, motion, the wall probes, gravity, the apply step) followed by the play update's tile
// collision: the grab and the pull up to the top, the climb and the climb over, the ledge lost during the
// pull, the double tap, the drop with and without the feet below the wall, catching the ledge behind
// after a crouch at an edge, and the jump off the wall.
#include <algorithm>
#include <string>
#include <vector>

#include "game/GameValues.h"
#include "game/entities/core/EntityBoxes.h"
#include "game/entities/core/EntityFrame.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/core/EntityTileContact.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroFrame.h"
#include "game/entities/hero/HeroLedge.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/levels/LevelsState.h"
#include "game/world/camera/Camera.h"
#include "game/world/camera/CameraState.h"
#include "game/world/pool/Emitters.h"
#include "game/world/pool/PoolState.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/platform/Variant.h"
#include "tests/game/entities/hero/HeroMapFixture.h"
#include "tools/lib/SpriteWriter.h"

namespace kelvra::test {
namespace {

constexpr int32_t kIdleForm = 4;
constexpr int32_t kWalk = 81920;
// The hero's box: 20 wide, 128 high, standing on its position; hanging, its head is at the wall's top
// and the climb over (128 px up) stands it on the top.
constexpr int32_t kHalfWidth = 10, kHeight = 128;
// Frames (of 40 ms) of the animations whose length matters: the pull, the two halves of the climb over,
// the turn to catch the ledge behind.
constexpr int kPullFrames = 10, kOverFrames = 3, kOverEndFrames = 2, kCatchFrames = 2;

void typeMessage(cEntity* e, int32_t state, int32_t message) {
    (void)state;
    HeroStateDispatcher(e, message);
}

// What a frame ended with, and where the hero's own frame had put it (before the tile collision).
struct Shown {
    int32_t state, anim, x, y;
    int32_t heroX = 0, heroY = 0;
};

class HeroLedgeTest : public HeroMapFixture {
  protected:
    void SetUp() override {
        heroStart.health = 3;
        heroStart.onGround = false;
        heroStart.params = 2;
        HeroMapFixture::SetUp();
        HeroFrameHooksReset();
        HeroStateHandler* h = heroFrameHooks().handlers;
        h[12] = HeroState12;
        h[14] = HeroState14;
        h[35] = HeroState35;
        registerHero(typeMessage, heroBoxOf<kHalfWidth, kHeight>);
    }
    void TearDown() override {
        HeroFrameHooksReset();
        HeroMapFixture::TearDown();
    }

    // A rectangle per animation of one 40 ms aframe, the few above longer.
    ASprite* heroSprite() override {
        tools::SpriteSource s =
            tools::rectangleSprite(std::vector<tools::RectangleFrame>(40, heroRect(2 * kHalfWidth, kHeight)));
        s.aframes[s.anims[23].first].time = kPullFrames;
        s.aframes[s.anims[24].first].time = kOverFrames;
        s.aframes[s.anims[25].first].time = kOverEndFrames;
        s.aframes[s.anims[26].first].time = kCatchFrames;
        return loadSprite(s);
    }

    // The map, and the emitters the grab's dust needs.
    void useMap(const std::vector<std::string>& rows) {
        HeroMapFixture::useMap(rows);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(EmitterTableInit());
    }

    // The hero at pixel (x, y) in state s (entered at the next frame), coming from `from`.
    cEntity* heroAt(int32_t x, int32_t y, int32_t s, int32_t facing, int32_t from = 10) {
        return placeHero(x, y, s, facing, from);
    }

    static void releaseAll() {
        for (int32_t k = 0; k < kGameKeyCount; ++k)
            release(k);
    }

    // One play frame of the hero: its own frame, then the tile collision and the slope step.
    Shown frame(cEntity* h, int32_t ms = 40) {
        stepFrame(ms);
        ZRLib::updateKeys();
        HeroUpdate(h);
        const int32_t heroX = h->x, heroY = h->y;
        EntityResolveTileCollision(h);
        EntitySlopeVelocity(h);
        return {h->state, h->player->m_animation, (h->x + 128) >> 8, (h->y + 128) >> 8, heroX, heroY};
    }
    // Frames until the hero is in state s at a frame's end (at most n); false when it never got there.
    bool runUntil(cEntity* h, int32_t s, int n = 60) {
        for (int i = 0; i < n; ++i)
            if (frame(h).state == s) return true;
        return false;
    }
};

// 40 x 16 cells, ground on rows 14 and 15 (y 448). A climbable block (code 24) in columns 10 to 13, its
// top at y 192 (row 6), reaching down to the ground (`tall`) or two rows only (its bottom at y 256).
std::vector<std::string> wallMap(bool tall) {
    std::vector<std::string> rows(16, std::string(40, '.'));
    rows[14] = rows[15] = std::string(40, 'S');
    for (int r = 6; r <= (tall ? 13 : 7); ++r)
        rows[r].replace(10, 4, "WWWW");
    return rows;
}
constexpr int32_t kWallLeft = 320, kWallTop = 192;
// Hanging facing right against the wall: the box's right edge one pixel short of it.
constexpr int32_t kHangX = kWallLeft - 1 - kHalfWidth;

TEST_F(HeroLedgeTest, ItGrabsTheWallPullsUpToTheTopHangsClimbsAndClimbsOver) {
    useMap(wallMap(true));
    // Falling beside the wall and moving into it, the head below the top: the wall contact marks the
    // hero and the grab check starts the hang.
    cEntity* h = heroAt(kHangX - 4, 400, 10, 0);
    h->vx = 100 << 8;
    ASSERT_TRUE(runUntil(h, 12, 10));
    const int32_t y0 = (h->y + 128) >> 8;
    std::vector<Shown> pull{frame(h)};
    EXPECT_EQ(pull[0].anim, 23) << "the pull";
    EXPECT_NE(effectState().emitterListHead, -1) << "dust at the hand";
    EXPECT_FALSE(h->hasFlag(kFlagOnGround));

    // The pull rises at 60 px/s while the wall is ahead of the head, then it hangs.
    while (pull.size() < 20 && pull.back().anim == 23)
        pull.push_back(frame(h));
    EXPECT_EQ(pull.back().anim, 20) << "hanging once the pull is over";
    EXPECT_EQ(pull.back().state, 12);
    EXPECT_NEAR(y0 - pull.back().y, (pull.size() - 1) * 60 * 40 / 1000.0, 2);
    EXPECT_EQ(pull.back().x, kHangX);
    const int32_t hangY = pull.back().y;
    for (const Shown& s : {frame(h), frame(h)}) {
        EXPECT_EQ(s.state, 12) << "no key: it keeps hanging, no gravity";
        EXPECT_EQ(s.y, hangY);
    }

    // Up climbs at 240 px/s until the top is reached, then climbs over without moving in that frame.
    hold(1);
    std::vector<Shown> climb;
    for (int i = 0; i < 60 && h->state != 14; ++i)
        climb.push_back(frame(h));
    ASSERT_EQ(h->state, 14);
    EXPECT_EQ(std::count_if(climb.begin(), climb.end(), [](const Shown& s) { return s.anim == 21; }) > 3,
              true);
    EXPECT_EQ(climb.back().y - kHeight, kWallTop) << "the head at the top of the wall";
    release(1);

    // Climbing over: nothing moves during 24; as it ends, +56 and -128 in one step, then 25 and the stand.
    const Shown atTop = climb.back();
    std::vector<Shown> over;
    for (int i = 0; i < 20 && h->state != 0; ++i)
        over.push_back(frame(h));
    ASSERT_EQ(h->state, 0);
    int moves = 0;
    int32_t x = atTop.heroX, y = atTop.heroY;
    for (const Shown& s : over) {
        if (s.heroX != x || s.heroY != y) {
            ++moves;
            EXPECT_EQ(s.heroX - atTop.heroX, 56 << 8);
            EXPECT_EQ(atTop.heroY - s.heroY, 128 << 8);
            EXPECT_EQ(s.anim, 25) << "the move comes as 24 ends";
        }
        x = s.x << 8;
        y = s.y << 8;
    }
    EXPECT_EQ(moves, 1);
    EXPECT_FALSE(h->hasFlag(8));
    // On the top the ground takes over: the hero stands there, on the top's own surface.
    const Shown standing = frame(h);
    for (int i = 0; i < 3; ++i) {
        const Shown s = frame(h);
        EXPECT_EQ(s.state, 0);
        EXPECT_EQ(s.y, standing.y) << "no fall";
    }
    EXPECT_EQ((h->x + 128) >> 8, atTop.x + 56);
    EXPECT_NEAR(standing.y, kWallTop, 3);
}

// A request made by another part during 24 takes the hero on from where it is.
TEST_F(HeroLedgeTest, AnotherStateDuringTheFirstHalfOfTheClimbOverLeavesTheHeroInPlace) {
    useMap(wallMap(true));
    cEntity* h = heroAt(kHangX, kWallTop + kHeight, 14, 0, 13);
    frame(h);
    EXPECT_EQ(h->player->m_animation, 24);
    h->requestState(10);
    frame(h);
    EXPECT_EQ(h->state, 10);
    EXPECT_EQ((h->x + 128) >> 8, kHangX);
    EXPECT_GE((h->y + 128) >> 8, kWallTop + kHeight);
}

// The pull with the wall not ahead of the head: the hero drops 28 px off the wall into the fall.
TEST_F(HeroLedgeTest, ALedgeLostDuringThePullDropsTheHeroOffTheWall) {
    struct Case {
        const char* what;
        int32_t facing, x, dx;
    } cases[] = {
        {"facing right", 0, kHangX, -28},
        {"facing left", 1, kWallLeft + 4 * 32 + kHalfWidth + 1, 28},
    };
    for (const Case& c : cases) {
        useMap(wallMap(false));
        // The head a row above the wall's top.
        cEntity* h = heroAt(c.x, kWallTop - 32 + kHeight, 12, c.facing);
        h->setFlag(kFlagNoGravity);
        const Shown s = frame(h);
        EXPECT_EQ(s.state, 10) << c.what;
        EXPECT_EQ(s.anim, 29) << c.what;
        EXPECT_EQ(s.x - c.x, c.dx) << c.what;
        EXPECT_EQ(h->prevX, h->x) << c.what;
        EXPECT_FALSE(h->hasFlag(kFlagNoGravity)) << c.what;
    }
}

// Hanging at the top of the wall, a double tap of down (within 520 ms) starts the fast slide; a single
// press does nothing while the feet are at the wall, and lets go once they are below it.
TEST_F(HeroLedgeTest, DownDoubleTappedSlidesFastAndASinglePressDropsOnlyWithTheFeetBelowTheWall) {
    struct Case {
        const char* what;
        bool tall;     // else the feet hang below the short block
        int32_t gapMs; // between the two presses, 0: one press only
        int32_t state; // after the second press (or the one) and a frame more
    } cases[] = {
        {"one press, feet at the wall: nothing", true, 0, 12},
        {"two presses 480 ms apart: the fast slide", true, 480, 13},
        {"two presses 600 ms apart: nothing", true, 600, 12},
        {"one press, feet below the wall: the drop", false, 0, 10},
    };
    for (const Case& c : cases) {
        useMap(wallMap(c.tall));
        cEntity* h = heroAt(kHangX, kWallTop + kHeight, 12, 0, 13);
        frame(h);
        frame(h);
        EXPECT_EQ(h->hasFlag(10), !c.tall) << c.what;
        if (c.gapMs) {
            hold(2);
            frame(h);
            release(2);
            for (int32_t t = 40; t < c.gapMs; t += 40)
                frame(h);
            EXPECT_EQ(h->state, 12) << c.what << ": the first press alone";
        }
        hold(2);
        frame(h);
        frame(h);
        EXPECT_EQ(h->state, c.state) << c.what;
        if (c.state == 13) {
            EXPECT_TRUE(h->hasFlag(11)) << c.what;
            EXPECT_NE(effectState().heroEmitter, -1) << c.what;
            EXPECT_EQ(h->player->m_animation, 20) << c.what << ": the fast slide shows the hang";
            EXPECT_EQ(h->vy, entityConstants().climbDropSpeed) << c.what;
        }
        if (c.state == 10) {
            EXPECT_EQ((h->x + 128) >> 8, kHangX - 28) << c.what;
            EXPECT_EQ(h->player->m_animation, 29) << c.what;
        }
        if (c.state == 12) {
            EXPECT_EQ((h->y + 128) >> 8, kWallTop + kHeight) << c.what;
        }
        releaseAll();
    }
}

// State 13's update, key by key, from the hang on the tall wall.
TEST_F(HeroLedgeTest, TheWallStateClimbsSlidesStandsAtTheFootAndReturnsToTheHang) {
    const EntityConstants& k = entityConstants();
    struct Case {
        const char* what;
        std::vector<int32_t> keys;
        int32_t flags; // set before the update
        int32_t request, vy, anim, facing, dx;
    } cases[] = {
        {"up climbs", {1}, 0, -1, k.climbUpSpeed, 21, 0, 0},
        {"the key toward the wall climbs", {4}, 0, -1, k.climbUpSpeed, 21, 0, 0},
        {"the forward diagonal climbs", {9}, 0, -1, k.climbUpSpeed, 21, 0, 0},
        {"up with the top reached climbs over", {8}, 1 << 8, 14, 0, 20, 0, 0},
        {"up and down: down wins", {1, 2}, 0, -1, k.climbDownSpeed, 22, 0, 0},
        {"down fast after a double tap", {14}, 1 << 11, -1, k.climbDropSpeed, 20, 0, 0},
        {"down with the feet below the wall stops", {2}, 1 << 10, -1, 0, 22, 0, 0},
        {"down at the foot turns away and stands", {2}, 1 << kFlagOnGround, 0, k.climbDownSpeed, 22, 1, -1},
        {"no key: back to the hang", {}, 0, 12, 0, 20, 0, 0},
    };
    for (const Case& c : cases) {
        useMap(wallMap(true));
        cEntity* h = heroAt(kHangX, 400, 13, 0, 12);
        EntityStateEnterByType(h);
        HeroPlayLooping(h, 20);
        h->flags |= c.flags | 1 << kFlagNoGravity;
        for (int32_t key : c.keys)
            (*zrlib().liveKeys)[key] = 3;
        ZRLib::updateKeys();
        HeroState13Body(h);
        EXPECT_EQ(requested(h), c.request) << c.what;
        EXPECT_EQ(h->vy, c.vy) << c.what;
        EXPECT_EQ(h->player->m_animation, c.anim) << c.what;
        EXPECT_EQ(h->facing, c.facing) << c.what;
        EXPECT_EQ(h->player->m_flipFlags, c.facing) << c.what;
        EXPECT_EQ(((h->x + 128) >> 8) - kHangX, c.dx) << c.what;
        if (c.request == 14) {
            EXPECT_TRUE(h->hasFlag(kFlagFrozen)) << c.what;
            EXPECT_FALSE(h->hasFlag(8)) << c.what;
            EXPECT_FALSE(h->hasFlag(kFlagNoGravity)) << c.what;
        }
        if (c.request == 0) {
            EXPECT_FALSE(h->hasFlag(kFlagNoGravity)) << c.what;
        }
    }
}

// A key pressed away from the wall leaps off it from 12, 13 and 35; a held one does not.
TEST_F(HeroLedgeTest, AKeyPressedAwayFromTheWallJumpsOff) {
    struct Case {
        const char* what;
        int32_t state, facing, key;
        bool fresh; // pressed this frame, else held from before
        int32_t request;
    } cases[] = {
        {"hanging facing right, left", 12, 0, 3, true, 7},
        {"hanging facing right, the second left", 12, 0, 10, true, 7},
        {"hanging facing right, up-left", 12, 0, 7, true, 7},
        {"on the wall facing left, right", 13, 1, 4, true, 7},
        {"on the wall facing left, up-right", 13, 1, 9, true, 7},
        {"caught behind facing left, the second right", 35, 1, 12, true, 7},
        {"hanging facing right, left held from before", 12, 0, 3, false, -1},
        {"hanging facing right, right toward the wall climbs", 12, 0, 4, true, 13},
    };
    for (const Case& c : cases) {
        useMap(wallMap(true));
        const int32_t x = c.facing == 0 ? kHangX : 500;
        cEntity* h = heroAt(x, 400, c.state, c.facing, 12);
        h->stateJustEntered = 0;
        HeroPlayLooping(h, c.state == 35 ? 27 : 20);
        h->flags |= 1 << kFlagOnGround | 1 << kFlagNoGravity;
        (*zrlib().liveKeys)[c.key] = c.fresh ? 1 : 4;
        ZRLib::updateKeys();
        if (c.state == 12)
            HeroState12(h, kMsgUpdate);
        else if (c.state == 13)
            HeroState13Body(h);
        else
            HeroState35(h, kMsgUpdate);
        EXPECT_EQ(requested(h), c.request) << c.what;
        if (c.request != 7) continue;
        EXPECT_EQ(h->facing, c.facing ^ 1) << c.what;
        EXPECT_EQ(h->vx, c.facing == 0 ? -1 : 1) << c.what;
        EXPECT_EQ(h->x - (x << 8), c.facing == 0 ? -256 : 256) << c.what << ": one pixel off";
        EXPECT_EQ(h->prevX, h->x) << c.what;
        EXPECT_EQ(h->player->m_animation, 32) << c.what;
        EXPECT_TRUE(h->hasFlag(kFlagFrozen)) << c.what;
        EXPECT_FALSE(h->hasFlag(kFlagOnGround)) << c.what;
        EXPECT_FALSE(h->hasFlag(kFlagFalls)) << c.what;
    }
}

// 12 rows of ground in columns 0 to 9 (top at y 320), the edge column climbable (`catchable`) or plain;
// beyond it a pit.
std::vector<std::string> edgeMap(bool catchable) {
    std::vector<std::string> rows(16, std::string(40, '.'));
    for (int r = 10; r < 16; ++r)
        rows[r].replace(0, 10, std::string(9, 'S') + (catchable ? "W" : "S"));
    return rows;
}
constexpr int32_t kEdgeX = 320, kEdgeTop = 320;

// Crouched just past an edge, the hero goes back one tile against the edge, turns to it and drops into
// the hang; where the edge is climbable it hangs there as 12.
TEST_F(HeroLedgeTest, FromACrouchAtAnEdgeItCatchesTheLedgeBehind) {
    useMap(edgeMap(true));
    cEntity* h = heroAt(kEdgeX + 12, kEdgeTop, 35, 0, 17);
    h->setFlag(kFlagOnGround);
    const Shown s = frame(h);
    EXPECT_EQ(s.anim, 26);
    EXPECT_EQ(h->boxLeft, kEdgeX + 1) << "back against the edge, one pixel off";
    EXPECT_EQ(h->prevX, h->x);
    EXPECT_EQ(h->vx | h->vy | h->speed, 0);
    EXPECT_FALSE(h->hasFlag(kFlagOnGround));
    EXPECT_FALSE(h->hasFlag(kFlagFalls));
    EXPECT_EQ(camera().cameraModeY, 5);

    ASSERT_TRUE(runUntil(h, 12, kCatchFrames + 2));
    EXPECT_EQ(h->facing, 1) << "turned to the edge";
    EXPECT_EQ((h->y + 128) >> 8, kEdgeTop + 128);
    EXPECT_EQ(h->speed, kWalk) << "given back on leaving";
    EXPECT_TRUE(h->hasFlag(kFlagFalls));
    frame(h);
    EXPECT_EQ(h->player->m_animation, 20) << "hanging at once, no pull";
    EXPECT_EQ(h->state, 12);
}

// Caught behind at a plain edge the hero stays in 35: only keys pressed while it hangs count, and the
// camera call repeats every frame once 800 ms have passed.
TEST_F(HeroLedgeTest, CaughtBehindOnlyPressedKeysCountAndTheCameraCallRepeatsFrom800ms) {
    useMap(edgeMap(false));
    cEntity* h = heroAt(kEdgeX + 12, kEdgeTop, 35, 0, 17);
    hold(1); // held from before the catch
    std::vector<int> cameraCalls;
    for (int i = 1; i <= 24; ++i) {
        CameraSetMode(0, 0, 3, 3);
        frame(h);
        if (camera().cameraModeY == 5) cameraCalls.push_back(i);
    }
    EXPECT_EQ(h->state, 35);
    EXPECT_EQ(h->player->m_animation, 27);
    EXPECT_EQ(cameraCalls, (std::vector<int>{1, 21, 22, 23, 24})) << "the enter, then from 800 ms on";

    struct Case {
        const char* what;
        int32_t key, request;
    } cases[] = {{"up pressed climbs over", 8, 14}, {"down pressed drops", 2, 10}};
    for (const Case& c : cases) {
        releaseAll();
        frame(h);
        hold(c.key);
        stepFrame(40);
        ZRLib::updateKeys();
        const int32_t x = h->x;
        HeroState35(h, kMsgUpdate);
        EXPECT_EQ(requested(h), c.request) << c.what;
        if (c.request == 14) {
            EXPECT_TRUE(h->hasFlag(kFlagFrozen)) << c.what;
            h->clearFlag(kFlagFrozen);
        } else {
            EXPECT_EQ(h->x - x, 28 << 8) << c.what << ": facing left, away to the right";
            EXPECT_EQ(h->player->m_animation, 29) << c.what;
        }
        h->requestedState = -1;
        h->stateChangeRequested = 0;
        h->x = x;
        HeroPlayLooping(h, 27);
    }
}

// Onto the hang from a level object: a held point is freed once; -1 or a point already freed is left
// alone, and the hero is off the object either way.
TEST_F(HeroLedgeTest, EnteringTheHangFromAnObjectFreesALiveHeldPointOnly) {
    struct Case {
        const char* what;
        int held; // 0: -1, 1: a live point, 2: a point freed already
    } cases[] = {{"no point", 0}, {"a live point", 1}, {"a point freed already", 2}};
    for (const Case& c : cases) {
        useMap(wallMap(true));
        const int32_t object = LevelObjectCreateDefault(2, 96, 300, 4, 16);
        ASSERT_GE(object, 0);
        const std::vector<int32_t> links = chain(object);
        int32_t p = -1;
        if (c.held) {
            p = ChainPointAlloc(object, links[1], pt(links[1], cpt::kX), pt(links[1], cpt::kY), 0);
            ASSERT_GE(p, 0);
            if (c.held == 2) ChainPointFree(p);
        }
        const int32_t freeBefore = levelObjectState().chainPointFreeCount;
        cEntity* h = heroAt(kHangX, 400, 12, 0, 9);
        h->onLevelObject = 1;
        h->heldSegment = p;
        h->heldObject = object;
        EntityStateEnterByType(h);
        EXPECT_EQ(h->onLevelObject, 0) << c.what;
        EXPECT_EQ(h->heldSegment, -1) << c.what;
        EXPECT_EQ(h->heldObject, -1) << c.what;
        EXPECT_EQ(levelObjectState().chainPointFreeCount - freeBefore, c.held == 1 ? 1 : 0) << c.what;
        EXPECT_EQ(chain(object), links) << c.what;
        expectIntact();
    }
}

// The lengths follow the running program: the step off the wall, the drop into the hang, the climb over.
TEST_F(HeroLedgeTest, TheLengthsAreTheProgramsOwn) {
    for (const Variant* v : {&vgaVariant(), &qvgaVariant()}) {
        selectVariant(*v);
        const GameValues::HeroLedgeMoves& m = gameValues().heroLedgeMoves;
        const int32_t half = v == &qvgaVariant() ? 2 : 1;
        EXPECT_EQ(m.stepAway * half, 28);
        EXPECT_EQ(m.hangDrop * half, 128);
        EXPECT_EQ(m.overForward * half, 56);
        EXPECT_EQ(m.overUp * half, 128);

        useMap(std::vector<std::string>(16, std::string(40, '.')));
        cEntity* h = heroAt(300, 300, 14, 1, 35);
        EntityStateEnterByType(h);
        h->player->m_finished = 1;
        HeroState14(h, kMsgUpdate);
        EXPECT_EQ((h->x >> 8) - 300, -56 / half) << "facing left";
        EXPECT_EQ(300 - (h->y >> 8), 128 / half);

        cEntity* c = heroAt(300, 300, 35, 0, 17);
        EntityStateEnterByType(c);
        HeroPlayLooping(c, 27);
        const int32_t x = c->x;
        (*zrlib().liveKeys)[14] = 1;
        ZRLib::updateKeys();
        HeroState35(c, kMsgUpdate);
        EXPECT_EQ((c->x - x) >> 8, -28 / half) << "facing right, away to the left";
        (*zrlib().liveKeys)[14] = 0;
        ZRLib::updateKeys();

        // Down from a chain onto the hang; with no wall ahead of the head it is put a tile higher (the feet
        // end on a row boundary, where the probe of the feet leaves them).
        cEntity* d = heroAt(300, 320, 12, 0, 19);
        EntityStateEnterByType(d);
        EXPECT_EQ((d->y >> 8) - 320, 128 / half - EntityTileSize());
    }
    selectVariant(vgaVariant());
}

} // namespace
} // namespace kelvra::test
