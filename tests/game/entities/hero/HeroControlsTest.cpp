// The hero's shared key checks, each as a table over the frame's key states: the double tap over a run
// of frames, the wall grab, the action key, the turn key, both jump inputs and the held-target test.
#include <string>
#include <vector>

#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/levels/LevelsState.h"
#include "game/world/camera/CameraState.h"
#include "tests/game/entities/core/EntityFixture.h"

namespace kelvra::test {
namespace {

// A key of the frame: 1 pressed, 2 held, -2 released.
struct Key {
    // The key is an index into the frame's key array, so it has to stay below kGameKeyCount. The
    // state is stored there as a signed byte.
    int32_t key, state;
};
constexpr int32_t kPressed = 1, kHeld = 2, kReleased = -2;

// The rows of a test share one hero, built once in SetUp. reset() puts the hero back between rows
// but leaves the hero statics and the animation alone, so a row that depends on those sets them
// itself.
class HeroControlsTest : public EntityFixture {
  protected:
    void SetUp() override {
        EntityFixture::SetUp();
        // The double-tap window, the stored key and the action key state live outside the hero, so
        // a new hero alone would not clear what an earlier test left there.
        HeroStaticsReset();
        hero = makeHero();
        giveSprite(hero, 7);
    }
    void TearDown() override {
        HeroStaticsReset();
        // Drops the array that keys() installed, so this test's keys do not outlive it.
        zrlib().frameKeys = nullptr;
        EntityFixture::TearDown();
    }
    static void keys(const std::vector<Key>& frame) {
        // Each call installs a new array instead of editing the old one, so a key pressed in one
        // frame is not still pressed in the next unless that frame lists it.
        zrlib().frameKeys = newByteArray(kGameKeyCount);
        for (const Key& k : frame)
            (*zrlib().frameKeys)[k.key] = static_cast<int8_t>(k.state);
    }
    // The hero in state s with nothing pending and its flags cleared.
    void reset(int32_t s, int32_t facing = 0) {
        hero->state = s;
        hero->prevState = 0;
        hero->requestedState = -1;
        hero->stateChangeRequested = 0;
        hero->flags = 0;
        hero->facing = facing;
        hero->vx = hero->vy = 0;
        hero->onLevelObject = 0;
    }
    // The flag decides, not the number: without a pending change the answer is -1, which the
    // tables use for no request.
    int32_t requested() const { return hero->stateChangeRequested ? hero->requestedState : -1; }

    cEntity* hero = nullptr;
};

TEST_F(HeroControlsTest, ASecondPressOfTheSameKeyWithinTheWindowIsADoubleTap) {
    struct Frame {
        int32_t key, ms; // key pressed this frame, -1 none
    };
    struct Case {
        const char* what;
        std::vector<Frame> frames;
        // One entry per frame. The window runs from the first press: after {4, 40} the next frames
        // add 440 + 80 = 520, still in, while 440 + 81 = 521 is out. With gaps of 300 and 300 the
        // second press taps at 300, but the third stands at 600 and fails, because the tap left
        // the window's start where it was.
        std::vector<int> tapped;
    } cases[] = {
        {"key, key", {{4, 40}, {4, 40}}, {0, 1}},
        {"key, other key, key: the other key restarts the window", {{4, 40}, {3, 40}, {4, 40}}, {0, 0, 0}},
        {"a third press inside the window counts again", {{4, 40}, {4, 40}, {4, 40}}, {0, 1, 1}},
        {"the tap does not restart the window", {{4, 40}, {4, 300}, {4, 300}}, {0, 1, 0}},
        {"the time is summed before the test: 520 ms is in", {{4, 40}, {-1, 440}, {4, 80}}, {0, 0, 1}},
        {"521 ms is out", {{4, 40}, {-1, 440}, {4, 81}}, {0, 0, 0}},
        {"a press after the window starts a new one", {{4, 40}, {-1, 600}, {4, 40}, {4, 40}}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        // The window carries over from frame to frame within a case, so it is cleared between
        // cases only.
        HeroStaticsReset();
        std::vector<int> tapped;
        for (const Frame& f : c.frames) {
            keys(f.key >= 0 ? std::vector<Key>{{f.key, kPressed}} : std::vector<Key>{});
            zrlib().frameDelta = f.ms;
            doubleTapDetect();
            tapped.push_back(heroStatics().doubleTapped);
        }
        EXPECT_EQ(tapped, c.tapped) << c.what;
    }
}

TEST_F(HeroControlsTest, TheWallGrabAsksForTheHangOutsideTheStatesThatKeepIt) {
    struct Case {
        const char* what;
        // actionKeyState is the state in which the action key was last taken. The value 12 marks a
        // rope thrown from the hang, and grabbing the wall again at once would undo that throw.
        int32_t state, anim, actionKeyState;
        // noGravity stands for the contact with a climbable wall, and onGround overrules it.
        // onObject matters for state 19, where the hang is refused without an object and granted
        // on one.
        bool onObject, noGravity, onGround, hangs;
    } cases[] = {
        {"falling at a climbable wall", 10, 29, -1, false, true, false, true},
        {"without the wall contact", 10, 29, -1, false, false, false, false},
        {"on the ground", 0, 4, -1, false, true, true, false},
        {"during the leap off a wall", 7, 32, -1, false, true, false, false},
        {"already hanging", 12, 23, -1, false, true, false, false},
        {"climbing", 13, 23, -1, false, true, false, false},
        {"climbing over", 14, 24, -1, false, true, false, false},
        {"restarting", 34, 0, -1, false, true, false, false},
        {"caught on a chain", 47, 145, -1, false, true, false, false},
        {"on a chain without an object", 19, 39, -1, false, true, false, false},
        {"on a chain on an object", 19, 39, -1, true, true, false, true},
        {"the rope thrown from the hang", 20, 0, 12, false, true, false, false},
        {"the rope thrown from elsewhere", 21, 0, 9, false, true, false, true},
    };
    for (const Case& c : cases) {
        reset(c.state);
        hero->player->m_animation = c.anim;
        hero->onLevelObject = c.onObject;
        // Set for each row because reset() does not touch the statics, and a 12 left from another
        // row could block the hang.
        heroStatics().actionKeyState = c.actionKeyState;
        if (c.noGravity) hero->setFlag(kFlagNoGravity);
        if (c.onGround) hero->setFlag(kFlagOnGround);
        HeroWallGrabCheck(hero);
        EXPECT_EQ(requested(), c.hangs ? 12 : -1) << c.what;
    }
}

TEST_F(HeroControlsTest, TheActionKeyAsksForTheRopeAndAnswersOneEvenWhenRefused) {
    struct Case {
        const char* what;
        int32_t state, prevState, form, pendingRequest;
        std::vector<Key> keys;
        // result tells that the key was taken, not that the rope was granted: behind a pending 2
        // it is still 1 while the request stays 2. actionKeyState keeps the state at the press, so
        // the climb records 13 although the hero's state then becomes 12.
        int32_t result, actionKeyState, stateAfter, requestAfter;
    } cases[] = {
        {"fire in the air", 10, 9, 0, -1, {{5, kPressed}}, 1, 10, 10, 20},
        {"the second fire key", 7, 0, 0, -1, {{11, kPressed}}, 1, 7, 7, 20},
        {"fire only held", 10, 9, 0, -1, {{5, kHeld}}, 0, -1, 10, -1},
        {"another form", 10, 9, 4, -1, {{5, kPressed}}, 0, -1, 10, -1},
        {"just off the chain catch", 10, 47, 0, -1, {{5, kPressed}}, 0, -1, 10, -1},
        {"while climbing: the climb becomes the hang", 13, 12, 0, -1, {{5, kPressed}}, 1, 13, 12, 20},
        {"refused behind a pending hit", 10, 9, 0, 2, {{5, kPressed}}, 1, 10, 10, 2},
    };
    for (const Case& c : cases) {
        reset(c.state);
        hero->prevState = c.prevState;
        levels().play.heroBaseAnim = c.form;
        // -1 is no state, so a check that refuses the key shows by leaving it there.
        heroStatics().actionKeyState = -1;
        if (c.pendingRequest >= 0) {
            // The request has to be accepted first, or the row would not test a refusal at all.
            ASSERT_TRUE(hero->requestState(c.pendingRequest));
        }
        keys(c.keys);
        EXPECT_EQ(heroActionKeyCheck(hero), c.result) << c.what;
        EXPECT_EQ(heroStatics().actionKeyState, c.actionKeyState) << c.what;
        EXPECT_EQ(hero->state, c.stateAfter) << c.what;
        // A change through the apply step would store the state left, giving 13 for the climbing
        // row; the expected 12 shows that the state was overwritten directly.
        EXPECT_EQ(hero->prevState, c.prevState) << c.what << ": the state was changed in place";
        EXPECT_EQ(requested(), c.requestAfter) << c.what;
    }
}

TEST_F(HeroControlsTest, TheTurnKeyIsAnOppositeKeyHeldOrJustReleasedWithNoFacingKeyHeld) {
    struct Case {
        int32_t facing;
        // Facing 0 is right, with 4 and 12 as facing keys and 3 and 10 as opposite ones; facing 1
        // swaps the roles. A facing key that is down wins over an opposite one, so 3 and 4 held
        // together give no turn.
        std::vector<Key> keys;
        bool turn;
    } cases[] = {
        {0, {{3, kHeld}}, true},
        {0, {{10, kPressed}}, true},
        {0, {{3, kReleased}}, true},
        {0, {{3, kHeld}, {4, kHeld}}, false},
        {0, {{10, kHeld}, {12, kPressed}}, false},
        {0, {{4, kHeld}}, false},
        {0, {}, false},
        {1, {{12, kHeld}}, true},
        {1, {{4, kReleased}}, true},
        {1, {{4, kHeld}, {3, kHeld}}, false},
        {1, {{3, kHeld}}, false},
    };
    for (const Case& c : cases) {
        reset(0, c.facing);
        keys(c.keys);
        // These rows have no label, so the failure text is built from the facing and the keys.
        std::string what = "facing " + std::to_string(c.facing);
        for (const Key& k : c.keys)
            what += ", key " + std::to_string(k.key) + " state " + std::to_string(k.state);
        EXPECT_EQ(HeroTurnKeyHeld(hero), c.turn) << what;
    }
}

TEST_F(HeroControlsTest, TheJumpInputSetsTheSideAndAsksForTheJump) {
    // 320 << 8, a speed of 320 pixels a second in 24.8 fixed point.
    constexpr int32_t kRun = 81920;
    struct Case {
        const char* what;
        int32_t facing, anim, vx;
        std::vector<Key> keys;
        // A vxAfter of 1 or -1 gives only the side of the jump, not a real speed. Animation 7
        // leads to state 9 and the brake, animation 8, to state 7. A backward diagonal negates a
        // running velocity, 81920 to -81920; from a stand there is nothing to negate, so the side
        // is written as 1 or -1.
        int32_t result, vxAfter, request;
    } cases[] = {
        {"up keeps the running velocity", 0, 7, kRun, {{1, kPressed}}, 1, kRun, 9},
        {"up with left", 0, 7, kRun, {{1, kPressed}, {3, kPressed}}, 1, -1, 9},
        {"up with both sides: the right one wins",
         0,
         7,
         kRun,
         {{8, kPressed}, {10, kPressed}, {12, kPressed}},
         1,
         1,
         9},
        {"a held side is not a pressed one", 0, 7, kRun, {{1, kPressed}, {3, kHeld}}, 1, kRun, 9},
        {"the forward diagonal facing right", 0, 7, kRun, {{9, kPressed}}, 1, kRun, 9},
        {"the forward diagonal facing left", 1, 7, -kRun, {{7, kPressed}}, 1, -kRun, 9},
        {"out of the brake straight up", 0, 8, kRun, {{1, kPressed}}, 1, 0, 7},
        {"out of the brake forward right", 0, 8, kRun, {{9, kPressed}}, 1, 1, 7},
        {"out of the brake forward left", 1, 8, -kRun, {{7, kPressed}}, 1, -1, 7},
        {"out of the brake the second up key goes straight up",
         0,
         8,
         kRun,
         {{8, kPressed}, {9, kPressed}},
         1,
         0,
         7},
        {"the backward diagonal turns a running velocity round", 0, 7, kRun, {{7, kPressed}}, 1, -kRun, 9},
        {"the backward diagonal facing left", 1, 7, -kRun, {{9, kPressed}}, 1, kRun, 9},
        {"the backward diagonal from a stand, facing right", 0, 7, 0, {{7, kPressed}}, 1, -1, 9},
        {"the backward diagonal from a stand, facing left", 1, 7, 0, {{9, kPressed}}, 1, 1, 9},
        {"no jump key", 0, 7, kRun, {{4, kPressed}}, 0, kRun, -1},
        {"an up key only held", 0, 7, kRun, {{1, kHeld}}, 0, kRun, -1},
    };
    for (const Case& c : cases) {
        reset(5, c.facing);
        hero->player->m_animation = c.anim;
        hero->vx = c.vx;
        // Set beforehand so that its removal can be seen: a jump that is taken clears the flag,
        // and a refused one must leave it.
        hero->setFlag(kFlagNoGravity);
        keys(c.keys);
        EXPECT_EQ(HeroJumpInput(hero), c.result) << c.what;
        EXPECT_EQ(hero->vx, c.vxAfter) << c.what;
        EXPECT_EQ(requested(), c.request) << c.what;
        EXPECT_EQ(hero->hasFlag(kFlagNoGravity), c.result == 0) << c.what;
    }
}

TEST_F(HeroControlsTest, TheStoredKeyJumpsWithTheHeldDirection) {
    struct Case {
        int32_t key;
        // Each up key looks at its own pair of side keys: 1 at 3 and 4, 8 at 10 and 12. So 8 with
        // 3 held goes straight up. The diagonals 7 and 9 bring their own side and ignore the held
        // keys, and 4 wins when both 3 and 4 are held.
        std::vector<int32_t> held;
        bool jumps;
        int32_t vx;
    } cases[] = {
        {1, {}, true, 0},   {1, {3}, true, -1}, {1, {3, 4}, true, 1}, {8, {10}, true, -1},
        {8, {12}, true, 1}, {8, {3}, true, 0},  {1, {10}, true, 0},   {7, {4}, true, -1},
        {9, {}, true, 1},   {9, {3}, true, 1},  {5, {3}, false, 77},  {-1, {}, false, 77},
        {3, {}, false, 77},
    };
    for (const Case& c : cases) {
        reset(0);
        std::vector<Key> held;
        for (int32_t k : c.held)
            held.push_back({k, kHeld});
        keys(held);
        // The jump key comes from this stored value, not from the frame's keys, which here supply
        // only the held directions.
        heroStatics().heroKeyPressed = c.key;
        // A value no jump produces, so a refused key, which keeps 77, differs from a jump straight
        // up, which writes 0.
        hero->vx = 77;
        EXPECT_EQ(HeroJumpByStoredKey(hero), c.jumps) << c.key;
        EXPECT_EQ(hero->vx, c.vx) << c.key;
        EXPECT_EQ(requested(), c.jumps ? 7 : -1) << c.key;
    }
}

TEST_F(HeroControlsTest, TheHeroIsWithinAHeldTargetOfType37InState6ByItsPixelX) {
    cEntity* target = creature(1, 37);
    target->boxLeft = 100;
    target->boxRight = 120;
    struct Case {
        const char* what;
        // The position is rounded to the nearest pixel before the test, and both edges count as
        // inside. With the right edge at 120, a fraction of 127 gives (30720 + 127 + 128) >> 8 =
        // 120, inside; a fraction of 128 gives 121, outside.
        int32_t type, state, x; // x in 24.8
        bool held, within;
    } cases[] = {
        {"on the left edge", 37, 6, 100 << 8, true, true},
        {"on the right edge", 37, 6, 120 << 8, true, true},
        {"rounded onto the right edge", 37, 6, (120 << 8) + 127, true, true},
        {"rounded past it", 37, 6, (120 << 8) + 128, true, false},
        {"left of it", 37, 6, 99 << 8, true, false},
        {"another state", 37, 5, 110 << 8, true, false},
        {"another type", 26, 6, 110 << 8, true, false},
        {"no target", 37, 6, 110 << 8, false, false},
    };
    for (const Case& c : cases) {
        // Type and state are rewritten for every row because the rows share one target. In the
        // last row both match and the position lies inside, so only the empty camera pointer can
        // refuse it.
        target->type = c.type;
        target->state = c.state;
        hero->x = c.x;
        camera().heldTarget = c.held ? target : nullptr;
        EXPECT_EQ(HeroWithinHeldTarget(hero), c.within) << c.what;
    }
}

} // namespace
} // namespace kelvra::test
