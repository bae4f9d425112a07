// The hero in the air and low on the ground, on maps drawn as text and driven frame by frame as the
// hero's frame and the play update drive them (40 ms frames): the jumps from each start with the key held
// or let go, the turn of a long jump into a fall, the fall's landings by height, the bounce off an object,
// the landing's update, and the crouch, the crawl and the slide.
#include <string>
#include <vector>

#include "game/GameValues.h"
#include "game/entities/core/EntityBoxes.h"
#include "game/entities/core/EntityFrame.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/core/EntityTileContact.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroJump.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/world/camera/Camera.h"
#include "game/world/camera/CameraState.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/map/GroundProbes.h"
#include "game/world/pool/Emitters.h"
#include "game/world/pool/PoolState.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/platform/Variant.h"
#include "tests/game/entities/hero/HeroMapFixture.h"
#include "tools/lib/SpriteWriter.h"

namespace kelvra::test {
namespace {

constexpr int32_t kWalk = 81920;
constexpr int32_t kIdleForm = 4;
constexpr int32_t kBoxHalfWidth = 10, kBoxHeight = 40;
constexpr int32_t kFullJump = -168960;

void heroMessage(cEntity* e, int32_t state, int32_t message) {
    static const HeroStateHandler handlers[] = {
        HeroState0, nullptr,     nullptr,     nullptr, nullptr, HeroState5, HeroState6, HeroState7,
        nullptr,    HeroState9,  HeroState10, nullptr, nullptr, nullptr,    nullptr,    nullptr,
        nullptr,    HeroState17, HeroState18, nullptr, nullptr, nullptr,    HeroState22};
    if (state >= 0 && state < int32_t(std::size(handlers)) && handlers[state]) {
        handlers[state](e, message);
    } else if (message == kMsgEnter || message == kMsgLeave) {
        // The states outside the ones built here, as they were entered and left ("enter 11").
        HeroMapFixture::otherStates().push_back((message == kMsgEnter ? "enter " : "leave ") +
                                                std::to_string(state));
    }
}

class HeroJumpTest : public HeroMapFixture {
  protected:
    void SetUp() override {
        HeroMapFixture::SetUp();
        registerHero(heroMessage, heroBoxOf<kBoxHalfWidth, kBoxHeight>);
    }
    void TearDown() override {
        FeatureTablesReset();
        HeroMapFixture::TearDown();
    }

    // Every animation one 40 ms aframe, except the wind-ups 9, 14, 32, 133 and the backward one (5),
    // three each.
    ASprite* heroSprite() override {
        tools::SpriteSource s = tools::rectangleSprite({heroRect(2 * kBoxHalfWidth, kBoxHeight)});
        s.aframes.clear();
        s.anims.clear();
        for (int a = 0; a <= 212; ++a) {
            const int n = a == 5 || a == 9 || a == 14 || a == 32 || a == 133 ? 3 : 1;
            s.anims.push_back({n, static_cast<int>(s.aframes.size())});
            for (int i = 0; i < n; ++i)
                s.aframes.push_back({0, 1, 0, 0, 0});
        }
        return loadSprite(s);
    }

    // A hero already in state s (no enter due) showing animation a, finished when `over`.
    cEntity* heroIn(int32_t s, int32_t a, bool over, int32_t x = 200, int32_t y = 319, int32_t facing = 0) {
        cEntity* h = heroAt(x, y, s, facing);
        h->stateJustEntered = 0;
        HeroPlayOnce(h, a);
        if (over) h->player->m_finished = 1;
        return h;
    }

    static void keysNow(std::initializer_list<int32_t> down) {
        for (int32_t k = 0; k < kGameKeyCount; ++k)
            (*zrlib().liveKeys)[k] = 0;
        for (int32_t k : down)
            (*zrlib().liveKeys)[k] = 5;
        ZRLib::updateKeys();
    }

    // One hero frame in the frame's order, then the play update's tile collision and slope step.
    void frame(cEntity* h, int32_t ms = 40) {
        stepFrame(ms);
        ZRLib::updateKeys();
        h->prevX = h->x;
        h->prevY = h->y;
        EntityStateEnterByType(h);
        EntityStateMessage(h, kMsgUpdate);
        EntityAnimTick(h);
        if (!h->hasFlag(kFlagFrozen) && (h->vx != 0 || h->vy != 0)) {
            h->moveByVelocity();
            if (!h->hasFlag(kFlagOnGround))
                heroStatics().fallDistance += static_cast<int32_t>(int64_t{h->vy} * ms / 1000);
        }
        h->applyGravity();
        EntityApplyStateChange(h);
        HeroFallCheck(h);
        EntityRectUpdate(h);
        EntityResolveTileCollision(h);
        EntitySlopeVelocity(h);
    }
};

// 60 x 16 cells, solid ground on rows 10 and 11: the hero stands at y 319.
std::vector<std::string> floorMap() {
    std::vector<std::string> rows(16, std::string(60, '.'));
    rows[10] = rows[11] = std::string(60, 'S');
    return rows;
}
constexpr int32_t kFloorY = 319;

// A jump from each start, the jump key held through the wind-up or let go after the first frame: the
// frame of the take-off (counted from the frame the key went down), the take-off speeds, the short-jump
// flag, and the state the landing asks for. The wind-ups last three aframes: a jump asked for in frame 1 is
// entered in frame 2 and takes off in frame 6, once the wind-up is over; a wind-up already playing when
// the jump is entered takes off in frame 5.
TEST_F(HeroJumpTest, JumpsTakeOffByTheirStartAndTheKeyAndLandByTheKeysHeld) {
    struct Case {
        const char* what;
        int32_t startState, startAnim; // -1: the stand's idle form
        std::vector<int32_t> keys;     // pressed on frame 1; the first is the jump key
        bool keyHeld;                  // else the jump key goes up after frame 1
        int32_t takeOffFrame, vx, vy;
        bool shortJump;
        int32_t landing;
    } cases[] = {
        {"standing, up held", 0, -1, {1}, true, 6, 0, kFullJump, false, 11},
        {"standing, up let go", 0, -1, {1}, false, 6, 0, -105600, true, 11},
        {"standing, up-right held", 0, -1, {9}, true, 6, 102400, -158720, false, 11},
        {"standing, up-right let go", 0, -1, {9}, false, 6, 76800, -124708, true, 11},
        {"walking, up held", 5, 7, {1, 4}, true, 6, 102400, -158720, false, 5},
        {"walking, up let go", 5, 7, {1}, false, 6, 102400, -158720, false, 11},
        {"wind-up 32", 7, 32, {}, true, 5, 102400, -138240, false, 11},
        {"wind-up 133", 7, 133, {}, true, 5, 117760, -25600, false, 11},
    };
    for (const Case& c : cases) {
        useMap(floorMap());
        cEntity* h = heroAt(600, kFloorY, c.startState);
        if (c.startState == 5) {
            hold(4);
            frame(h);
            frame(h);
            release(4);
        } else if (c.startState == 7) {
            h->prevState = 13;
            h->vx = 1; // the direction the leap was given
            h->clearFlag(kFlagOnGround);
            HeroPlayOnce(h, c.startAnim);
        } else {
            frame(h);
        }
        for (int32_t k : c.keys)
            hold(k);
        const int32_t x0 = (h->x + 128) >> 8;
        int32_t takeOff = -1, vx = 0, vy = 0;
        for (int n = 1; n <= 60 && otherStates().empty() && takeOff == -1; ++n) {
            frame(h);
            if (n == 1 && !c.keyHeld)
                for (int32_t k = 0; k < kGameKeyCount; ++k)
                    release(k);
            if (h->vy < 0) {
                takeOff = n;
                // The speeds the take-off set, before the frame's gravity.
                vx = h->vx;
                vy = h->vy - static_cast<int32_t>(int64_t{entityConstants().gravity} * 40 / 1000);
            }
        }
        EXPECT_EQ(takeOff, c.takeOffFrame) << c.what;
        EXPECT_EQ(vx, c.vx) << c.what;
        EXPECT_EQ(vy, c.vy) << c.what;
        EXPECT_EQ(h->hasFlag(13), c.shortJump) << c.what;
        if (c.startState == 7) {
            EXPECT_EQ(((h->prevX + 128) >> 8) - x0, 28) << c.what << ": 28 px forward";
        }
        int n = 0;
        while (otherStates().empty() && h->state != 5 && n++ < 200)
            frame(h);
        const int32_t landed = h->state == 5 ? 5 : otherStates().empty() ? -1 : 11;
        EXPECT_EQ(landed, c.landing) << c.what;
        if (c.landing == 11) {
            EXPECT_EQ(otherStates(), (std::vector<std::string>{"enter 11"})) << c.what;
        }
    }
}

// Out of the slide the jump leaves at once, with the slope speed unless the key stays held.
TEST_F(HeroJumpTest, AJumpOutOfTheSlideLeavesAtOnceWithTheSlopeSpeeds) {
    for (const bool keyHeld : {true, false}) {
        useMap(floorMap());
        cEntity* h = heroAt(600, kFloorY, 7);
        h->prevState = 18;
        h->vx = -90000;
        heroStatics().heroKeyPressed = 1;
        keysNow(keyHeld ? std::initializer_list<int32_t>{1} : std::initializer_list<int32_t>{});
        EntityStateEnterByType(h);
        EXPECT_EQ(h->vy, keyHeld ? -158720 : -79360) << keyHeld;
        EXPECT_EQ(h->vx, -90000) << "the slide's own speed";
        EXPECT_EQ(h->player->m_animation, 10);
        EXPECT_FALSE(h->hasFlag(kFlagFrozen)) << "no wind-up";
        EXPECT_EQ(heroStatics().heroKeyPressed, -1);
        EXPECT_EQ(h->facing, 1) << "turned to the jump";
        // The straight take-off after a slide, key let go: the slope's short speed and flag 13.
        cEntity* s = heroIn(7, 9, true);
        s->prevState = 18;
        s->vx = 0;
        heroStatics().heroKeyPressed = 1;
        keysNow(keyHeld ? std::initializer_list<int32_t>{1} : std::initializer_list<int32_t>{});
        HeroState7(s, kMsgUpdate);
        EXPECT_EQ(s->vy, keyHeld ? kFullJump : -84480) << keyHeld;
        EXPECT_EQ(s->hasFlag(13), !keyHeld);
    }
}

TEST_F(HeroJumpTest, TheJumpsEnterIsSkippedWhileABeamIsAskedFor) {
    useMap(floorMap());
    cEntity* h = heroAt(600, kFloorY, 7);
    h->requestedState = 41;
    h->stateChangeRequested = 1;
    const int32_t anim = h->player->m_animation;
    EntityStateEnterByType(h);
    EXPECT_TRUE(h->hasFlag(kFlagOnGround));
    EXPECT_EQ(h->player->m_animation, anim);
    EXPECT_EQ(heroStatics().jumpStartX, 0);
}

// Air control works only while the hero moves vertically and not during the wind-ups and the sideways
// flight; the right keys go first, so both held leave the hero facing left at the same speed.
TEST_F(HeroJumpTest, AirControlByTheKeysOnlyInFreeFlight) {
    struct Case {
        const char* what;
        int32_t anim, vy;
        std::initializer_list<int32_t> keys;
        int32_t vx, facing;
    } cases[] = {
        {"right", 11, 1000, {4}, 7372, 0},
        {"left", 11, 1000, {10}, -7372, 1},
        {"both: right first, then left", 11, 1000, {4, 3}, 0, 1},
        {"vy 0", 11, 0, {4}, 0, 1},
        {"rising during 16", 16, -1000, {4}, 0, 1},
        {"during 134", 134, 1000, {9}, 7372, 0},
    };
    for (const Case& c : cases) {
        useMap(floorMap());
        cEntity* h = heroIn(7, c.anim, false, 600, 200, 1);
        h->clearFlag(kFlagOnGround);
        h->vy = c.vy;
        keysNow(c.keys);
        stepFrame(40);
        HeroState7(h, kMsgUpdate);
        EXPECT_EQ(h->vx, c.vx) << c.what;
        EXPECT_EQ(h->facing, c.facing) << c.what;
    }
}

// Each state's camera as it is entered, by the state it came from.
TEST_F(HeroJumpTest, EachStateSetsItsCameraAsItIsEntered) {
    useMap(floorMap());
    struct Case {
        const char* what;
        int32_t state, from, bounces, attachZone;
        int32_t preset, modeX, modeY;
    } cases[] = {
        {"jump from the stand", 7, 0, 0, -1, 0, 2, 0},
        {"jump after a landing", 7, 11, 0, -1, 4, 2, 2},
        {"jump on an attach zone", 7, 11, 0, 3, 4, 2, 0},
        {"bouncing", 7, 11, 2, -1, 4, 1, 2},
        {"jump off a beam: only y", 7, 41, 0, -1, 5, 5, 0},
        {"forward jump", 9, 5, 0, -1, 0, 2, 0},
        {"fall", 10, 5, 0, -1, 6, 1, 2},
        {"fall off a beam", 10, 41, 0, -1, 9, 0, 2},
        {"crawl", 22, 17, 0, -1, 0, 2, 1},
        {"slide", 18, 10, 0, -1, 5, 2, 2},
    };
    for (const Case& c : cases) {
        cEntity* h = heroAt(600, kFloorY, c.state);
        h->prevState = c.from;
        heroStatics().heroBounceCount = c.bounces;
        features().currentAttachZone = c.attachZone;
        CameraSetMode(5, 5, 5, 5);
        keysNow({});
        EntityStateEnterByType(h);
        EXPECT_EQ(camera().deferredPresetFrame, c.preset) << c.what;
        EXPECT_EQ(camera().cameraModeX, c.modeX) << c.what;
        EXPECT_EQ(camera().cameraModeY, c.modeY) << c.what;
    }
    features().currentAttachZone = -1;
    heroStatics().heroBounceCount = 0;
}

// The air attack starts only in the sideways flight (15, 16) of the walking form.
TEST_F(HeroJumpTest, TheAirAttackStartsOnlyInTheSidewaysFlightOfTheWalkingForm) {
    useMap(floorMap());
    struct Case {
        int32_t state, anim, form;
        bool attacks;
    } cases[] = {
        {7, 16, 4, true},  {7, 15, 4, true},  {9, 16, 4, true},
        {7, 16, 2, false}, {7, 11, 4, false}, {9, 17, 4, false},
    };
    for (const Case& c : cases) {
        levels().play.heroBaseAnim = c.form;
        cEntity* h = heroIn(c.state, c.anim, false, 600, 200);
        h->clearFlag(kFlagOnGround);
        h->vy = -1000;
        entityConstants().heroMoveAttack = 0;
        keysNow({5});
        stepFrame(40);
        EntityStateMessage(h, kMsgUpdate);
        EXPECT_EQ(h->player->m_animation == 211, c.attacks) << c.state << " " << c.anim << " form " << c.form;
        EXPECT_EQ(entityConstants().heroMoveAttack, c.attacks ? 1 : 0) << c.state << " " << c.anim;
    }
    levels().play.heroBaseAnim = kIdleForm;
}

// A jump whose fall reaches 300 px, rounded, turns into a fall: 29 in state 7, 30 in state 9.
TEST_F(HeroJumpTest, AFallOf300PixelsTurnsAJumpIntoAFall) {
    struct Case {
        int32_t state, anim, fall, vy;
        int32_t request, shown;
    } cases[] = {
        {7, 11, 300 * 256 - 128, 0, 10, 29},     {7, 11, 300 * 256 - 129, 0, -1, 11},
        {7, 17, 300 * 256, 5000, 10, 29},        {7, 11, 300 * 256, -1, -1, 11},
        {7, 15, 400 * 256, 5000, -1, 15},        {9, 16, 300 * 256 - 128, 5000, 10, 30},
        {9, 16, 300 * 256 - 129, -8000, -1, 16}, {9, 15, 400 * 256, 5000, -1, 15},
    };
    for (const Case& c : cases) {
        useMap(floorMap());
        cEntity* h = heroIn(c.state, c.anim, false, 600, 200);
        h->clearFlag(kFlagOnGround);
        h->vy = c.vy;
        h->jumpReference = 2 * -158720;
        heroStatics().fallDistance = c.fall;
        keysNow({});
        stepFrame(40);
        EntityStateMessage(h, kMsgUpdate);
        EXPECT_EQ(requested(h), c.request) << c.state << " " << c.anim << " " << c.fall;
        EXPECT_EQ(h->player->m_animation, c.shown) << c.state << " " << c.anim << " " << c.fall;
    }
}

// 60 x 16 cells: ground on rows 10-11 with a 1:1 slope ('/') on row 9 from column 30.
std::vector<std::string> slopeMap() {
    std::vector<std::string> rows = floorMap();
    rows[9].replace(30, 6, "//////");
    rows[9].replace(36, 24, std::string(24, 'S'));
    return rows;
}

// The fall's landing by its height (rounded to whole pixels): a slide on slope cells up to 540 px,
// walking on with a facing key up to 300 px, else the landing state; below the play layer the defeat.
TEST_F(HeroJumpTest, TheFallLandsByItsHeight) {
    struct Case {
        const char* what;
        bool onSlope;
        int32_t fall;
        std::initializer_list<int32_t> keys;
        int32_t request;
    } cases[] = {
        {"300 px, facing key", false, 300 * 256 + 127, {4}, 5},
        {"301 px, facing key", false, 300 * 256 + 128, {4}, 11},
        {"300 px, the other key", false, 300 * 256, {3}, 11},
        {"300 px, no key", false, 300 * 256, {}, 11},
        {"540 px onto slope cells", true, 540 * 256, {}, 18},
        {"541 px onto slope cells", true, 541 * 256, {}, 11},
        {"300 px onto slope cells, facing key", true, 300 * 256, {4}, 18},
    };
    for (const Case& c : cases) {
        useMap(slopeMap());
        cEntity* h = c.onSlope ? heroIn(10, 29, false, 32 * 32 + 16, 9 * 32 + 15)
                               : heroIn(10, 29, false, 300, kFloorY);
        h->slopeVx = 70000;
        h->slopeVy = 1000;
        heroStatics().fallDistance = c.fall;
        keysNow(c.keys);
        stepFrame(40);
        HeroState10(h, kMsgUpdate);
        EXPECT_EQ(requested(h), c.request) << c.what;
        if (c.request == 5) {
            EXPECT_EQ(h->vx, 70000) << c.what;
            EXPECT_EQ(h->speed, kWalk) << c.what;
        }
    }
    // Below the play layer: defeat. In a zone: state 15. In the air: nothing, and the wind-up flag goes.
    useMap(floorMap());
    cEntity* below = heroIn(10, 29, false, 300, 16 * 32 + 1);
    HeroState10(below, kMsgUpdate);
    EXPECT_EQ(requested(below), 4);
    cEntity* zone = heroIn(10, 29, false, 300, 100);
    zone->setFlag(12);
    HeroState10(zone, kMsgUpdate);
    EXPECT_EQ(requested(zone), 15);
    cEntity* air = heroIn(10, 29, false, 300, 100);
    air->clearFlag(kFlagOnGround);
    air->setFlag(kFlagFrozen);
    HeroState10(air, kMsgUpdate);
    EXPECT_EQ(requested(air), -1);
    EXPECT_FALSE(air->hasFlag(kFlagFrozen));
}

// The fall keeps a jump's height and is slowed sideways by the opposite key, never turned round.
TEST_F(HeroJumpTest, TheFallBrakesSidewaysButNeverTurnsRound) {
    useMap(floorMap());
    struct Case {
        int32_t facing, vx;
        std::initializer_list<int32_t> keys;
        int32_t after;
    } cases[] = {
        {0, 20000, {3}, 20000 - 7372}, {0, 5000, {10}, 0},     {1, -5000, {12}, 0},
        {1, -20000, {3}, -20000},      {0, 20000, {4}, 20000},
    };
    for (const Case& c : cases) {
        cEntity* h = heroIn(10, 29, false, 300, 100, c.facing);
        h->clearFlag(kFlagOnGround);
        h->vx = c.vx;
        keysNow(c.keys);
        stepFrame(40);
        HeroState10(h, kMsgUpdate);
        EXPECT_EQ(h->vx, c.after) << c.facing << " " << c.vx;
    }
    for (const int32_t from : {7, 9, 5}) {
        cEntity* h = heroAt(300, 100, 10);
        h->prevState = from;
        heroStatics().fallDistance = 5000;
        EntityStateEnterByType(h);
        EXPECT_EQ(heroStatics().fallDistance, from == 5 ? 0 : 5000) << from;
        EXPECT_EQ(h->player->m_animation, 29);
        EXPECT_FALSE(h->hasFlag(kFlagOnGround));
    }
}

// ---- The bounce off an object ----

// A bouncing object of four points 32 px apart (its half-length 48 px) and the hero's point on it.
class HeroOnObjectTest : public HeroJumpTest {
  protected:
    void SetUp() override {
        HeroJumpTest::SetUp();
        useMap(std::vector<std::string>(40, std::string(40, '.')));
        object = LevelObjectCreateDefault(6, 96, 1087, 4, 16);
        ASSERT_GE(object, 0);
        links = chain(object);
        ASSERT_EQ(links.size(), 4u);
        firstX = pt(links.front(), cpt::kX);
        half = (pt(links.back(), cpt::kX) - firstX) / 2;
        ASSERT_EQ(half, 48 << 8);
    }
    // The hero winding up on its point, `off` (24.8) right of the centre, after state `from`.
    cEntity* bouncer(int32_t off, int32_t from) {
        const int32_t p = ChainPointAlloc(object, links[2], firstX + half + off, pt(links[2], cpt::kY), 0);
        EXPECT_GE(p, 0);
        cEntity* h = heroIn(7, 9, true, 100, 100);
        h->prevState = from;
        h->onLevelObject = 1;
        h->heldSegment = p;
        h->vx = 0;
        heroStatics().heroBounceCount = 2;
        return h;
    }
    void param(int32_t word, int32_t value) { objects()[object + word] = static_cast<int16_t>(value); }

    int32_t object = -1, firstX = 0, half = 0;
    std::vector<int32_t> links;
};

TEST_F(HeroOnObjectTest, TheBounceWeakensTowardTheEndsAndPushesNeverLeft) {
    param(lobj::kParamA, 0);
    param(lobj::kParamB, 20);
    const int32_t h40 = (half * 40 + 99) / 100; // the first distance that is 40 % off
    struct Case {
        const char* what;
        int32_t off, from;
        int32_t request, vx, vy;
    } cases[] = {
        {"at the centre", 0, 7, -1, 0, kFullJump},
        {"just under 40 % off", h40 - 1, 7, -1, 0, kFullJump},
        {"40 % off", h40, 7, -1, h40, int32_t(int64_t{kFullJump} * ((int64_t{half - h40} << 8) / half) >> 8)},
        {"40 % off to the left", -h40, 7, -1, h40,
         int32_t(int64_t{kFullJump} * ((int64_t{half - h40} << 8) / half) >> 8)},
        {"weak, not after a landing: the full jump", half * 3 / 4, 7, -1, half * 3 / 4, kFullJump},
        {"weak after a landing: the bouncing ends", half * 3 / 4, 11, 0, half * 3 / 4, 0},
    };
    for (const Case& c : cases) {
        cEntity* h = bouncer(c.off, c.from);
        const int32_t p = h->heldSegment;
        keysNow({});
        stepFrame(40);
        HeroState7(h, kMsgUpdate);
        EXPECT_EQ(requested(h), c.request) << c.what;
        EXPECT_EQ(h->vx, c.vx) << c.what;
        EXPECT_EQ(h->vy, c.vy) << c.what;
        EXPECT_EQ(h->onLevelObject, c.request == 0 ? 1 : 0) << c.what;
        if (c.request == 0) {
            EXPECT_EQ(h->player->m_animation, 9) << c.what << ": the update ended";
            ChainPointFree(p);
        } else {
            EXPECT_EQ(h->player->m_animation, 10) << c.what;
            EXPECT_EQ(heroStatics().heroBounceTime, c.vy) << c.what;
        }
        expectIntact();
    }
}

// Each bounce is stronger by element 6 (<< 8) until element 7's cap (x tile size x -512).
TEST_F(HeroOnObjectTest, BouncesGrowByElementSixUpToTheCap) {
    param(lobj::kParamA, 40);
    param(lobj::kParamB, 12);
    const int32_t cap = 12 * 32 * -512;
    std::vector<int32_t> got;
    for (int i = 0; i < 5; ++i) {
        cEntity* h = bouncer(0, 11);
        heroStatics().heroBounceTime = got.empty() ? 0 : got.back();
        keysNow({});
        HeroState7(h, kMsgUpdate);
        got.push_back(h->vy);
    }
    EXPECT_EQ(got, (std::vector<int32_t>{kFullJump - 10240, kFullJump - 20480, cap, cap, cap}));
}

// An object whose ends share x has no half-length: the bounce is the centre's, without a division.
TEST_F(HeroOnObjectTest, AnObjectWithoutWidthBouncesAsAtItsCentre) {
    param(lobj::kParamA, 0);
    param(lobj::kParamB, 20);
    pt(links.back(), cpt::kX) = firstX;
    cEntity* h = bouncer(5000, 7);
    keysNow({});
    HeroState7(h, kMsgUpdate);
    EXPECT_EQ(h->vx, 0);
    EXPECT_EQ(h->vy, kFullJump);
    EXPECT_EQ(requested(h), -1);
}

// A held point of -1 with the object flag set is no object: the straight jump, nothing freed.
TEST_F(HeroOnObjectTest, AHeldPointOfMinusOneIsNoObject) {
    cEntity* h = bouncer(0, 7);
    const int32_t p = h->heldSegment;
    h->heldSegment = -1;
    const int32_t freeHead = levelObjectState().chainPointFreeHead;
    keysNow({});
    testing::internal::CaptureStdout();
    HeroState7(h, kMsgUpdate);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(h->vy, -105600) << "the short straight jump";
    EXPECT_EQ(h->onLevelObject, 0);
    EXPECT_EQ(levelObjectState().chainPointFreeHead, freeHead);
    ChainPointFree(p);
    expectIntact();
}

// The landing's update: a bounce goes on unless a down key is held; down ends it with 19, then 0.
TEST_F(HeroOnObjectTest, TheLandingBouncesOnOrStopsOnADownKey) {
    cEntity* h = bouncer(0, 7);
    h->state = 11;
    HeroPlayOnce(h, 156);
    keysNow({});
    HeroState11Step(h);
    EXPECT_EQ(requested(h), 7);

    cEntity* d = bouncer(0, 7);
    const int32_t p = d->heldSegment;
    d->state = 11;
    d->vy = 1000;
    HeroPlayOnce(d, 156);
    heroStatics().heroBounceTime = -150000;
    keysNow({2});
    HeroState11Step(d);
    EXPECT_EQ(requested(d), -1);
    EXPECT_EQ(heroStatics().heroBounceCount, 1);
    EXPECT_EQ(heroStatics().heroBounceTime, 0);
    EXPECT_EQ(pt(p, cpt::kPushY), -7000);
    EXPECT_EQ(d->player->m_animation, 19);
    d->player->m_finished = 1;
    HeroState11Step(d);
    EXPECT_EQ(requested(d), 0);
}

// The deadly landing: no health, and the defeat entered at once without a leave message.
TEST_F(HeroJumpTest, TheDeadlyLandingDefeatsAtOnce) {
    useMap(floorMap());
    cEntity* h = heroIn(11, 57, true);
    h->health = 3;
    keysNow({1});
    HeroState11Step(h);
    EXPECT_EQ(h->health, 0);
    EXPECT_EQ(h->state, 4);
    EXPECT_EQ(h->prevState, 11);
    EXPECT_EQ(h->stateChangeRequested, 0);
    EXPECT_EQ(h->requestedState, -1);
    EXPECT_EQ(h->stateJustEntered, 1);
    EntityApplyStateChange(h); // the frame's apply step has nothing left to do
    EXPECT_EQ(h->state, 4);
    EXPECT_TRUE(otherStates().empty()) << "no leave message to the landing";
    // Any other landing ends into the stand, unless a jump key starts the next jump.
    cEntity* l = heroIn(11, 54, true);
    keysNow({});
    HeroState11Step(l);
    EXPECT_EQ(requested(l), 0);
    cEntity* j = heroIn(11, 54, false);
    keysNow({});
    (*zrlib().liveKeys)[1] = 1;
    ZRLib::updateKeys();
    HeroState11Step(j);
    EXPECT_EQ(requested(j), 7);
    EXPECT_FALSE(j->hasFlag(kFlagOnGround));
}

// Crawling off either end of the object lets go of it (the point freed once); away from the ends, or
// moving away from the end reached, the hero stays on.
TEST_F(HeroOnObjectTest, CrawlingLetsGoOfTheObjectAtEitherEnd) {
    struct Case {
        const char* what;
        bool lastEnd;
        int32_t key, facing;
        bool letsGo;
    } cases[] = {
        {"right at the last end", true, 15, 0, true},
        {"left at the first end", false, 13, 1, true},
        {"left at the last end", true, 13, 1, false},
    };
    for (const Case& c : cases) {
        const int32_t end = c.lastEnd ? links.back() : links.front();
        const int32_t p = ChainPointAlloc(object, c.lastEnd ? links.back() : links[1], pt(end, cpt::kX),
                                          pt(end, cpt::kY), 0);
        ASSERT_GE(p, 0);
        if (c.lastEnd)
            pt(links.back(), cpt::kSegmentLength) = 0;
        else
            pt(p, cpt::kSegmentLength) = 0;
        cEntity* h = heroIn(22, 53, false, 100, 100, c.facing);
        h->onLevelObject = 1;
        h->heldSegment = p;
        h->setFlag(kFlagFrozen);
        h->slopeVx = 61440;
        h->vx = c.facing == 1 ? -61440 : 61440;
        keysNow({c.key});
        HeroState22(h, kMsgUpdate);
        EXPECT_EQ(h->onLevelObject, c.letsGo ? 0 : 1) << c.what;
        EXPECT_EQ(h->heldSegment, c.letsGo ? -1 : p) << c.what;
        EXPECT_EQ(h->hasFlag(kFlagFrozen), !c.letsGo) << c.what;
        if (c.letsGo) {
            EXPECT_EQ(requested(h), 10) << c.what << ": nothing under the end";
        } else {
            ChainPointFree(p);
        }
        EXPECT_EQ(chain(object), links) << c.what;
        expectIntact();
    }
}

// The backward jump winds up facing its way, turns round, then winds up and takes off forward.
TEST_F(HeroJumpTest, TheBackwardJumpTurnsRoundBeforeItsTakeOff) {
    useMap(floorMap());
    cEntity* h = heroAt(600, kFloorY, 9, 0);
    h->prevState = 5;
    h->vx = -1;
    keysNow({});
    EntityStateEnterByType(h);
    EXPECT_EQ(h->player->m_animation, 5);
    EXPECT_TRUE(h->hasFlag(kFlagFrozen));
    EXPECT_FALSE(h->hasFlag(kFlagFalls));
    h->player->m_finished = 1;
    HeroState9(h, kMsgUpdate);
    EXPECT_EQ(h->facing, 1);
    EXPECT_EQ(h->player->m_flipFlags, 1);
    EXPECT_EQ(h->player->m_animation, 14);
    h->player->m_finished = 1;
    HeroState9(h, kMsgUpdate);
    EXPECT_EQ(h->player->m_animation, 15);
    EXPECT_EQ(h->vx, -102400);
    EXPECT_EQ(h->vy, -158720);
    EXPECT_EQ(h->jumpReference, 2 * -158720);
    EXPECT_FALSE(h->hasFlag(kFlagFrozen));
    EXPECT_TRUE(h->hasFlag(kFlagFalls));
    EXPECT_FALSE(h->hasFlag(kFlagOnGround));
}

// A zone with limits takes a jump into zone state 15, but a jump out of the zone states only once its
// first 750 ms are over.
TEST_F(HeroJumpTest, AZoneTakesTheJumpExceptRightAfterLeavingAZoneState) {
    useMap(floorMap());
    struct Case {
        int32_t state, from, msIntoJump, request;
    } cases[] = {
        {7, 0, 40, 15}, {7, 16, 40, -1}, {7, 15, 720, -1}, {7, 15, 760, 15}, {9, 16, 40, -1}, {9, 5, 40, 15},
    };
    for (const Case& c : cases) {
        cEntity* h = heroIn(c.state, 16, false, 600, 200);
        h->clearFlag(kFlagOnGround);
        h->prevState = c.from;
        h->vy = -1000;
        h->setFlag(12);
        entityConstants().heroAirTimer = 750 - c.msIntoJump + 40;
        keysNow({});
        stepFrame(40);
        EntityStateMessage(h, kMsgUpdate);
        EXPECT_EQ(requested(h), c.request) << c.state << " from " << c.from << " at " << c.msIntoJump;
    }
}

// kelvra_qvga's picture is half the size: the take-off step, the jump's fall limit and the walk-on limit
// are halved. (Its slope probes measure in 16-pixel tiles, which the 32-pixel test maps do not have.)
TEST_F(HeroJumpTest, TheLengthsAreHalvedInTheSmallProgram) {
    selectVariant(qvgaVariant());
    struct Case {
        const char* what;
        int32_t state, anim, fall;
        std::initializer_list<int32_t> keys;
        int32_t request;
    } cases[] = {
        {"jump, 150 px", 7, 11, 150 * 256 - 128, {}, 10},
        {"jump, 149 px", 7, 11, 150 * 256 - 129, {}, -1},
        {"forward jump, 150 px", 9, 16, 150 * 256, {}, 10},
        {"fall of 150 px, facing key", 10, 29, 150 * 256, {4}, 5},
        {"fall of 151 px, facing key", 10, 29, 151 * 256, {4}, 11},
    };
    for (const Case& c : cases) {
        useMap(floorMap());
        cEntity* h = heroIn(c.state, c.anim, false, 300, kFloorY);
        if (c.state != 10) h->clearFlag(kFlagOnGround);
        h->vy = c.state == 10 ? 0 : 1000;
        heroStatics().fallDistance = c.fall;
        keysNow(c.keys);
        stepFrame(40);
        EntityStateMessage(h, kMsgUpdate);
        EXPECT_EQ(requested(h), c.request) << c.what;
    }
    cEntity* leap = heroIn(7, 32, true, 300, 100);
    leap->vx = 1;
    keysNow({});
    HeroState7(leap, kMsgUpdate);
    EXPECT_EQ(leap->x, 314 << 8) << "14 px forward";
    selectVariant(vgaVariant());
}

// ---- Crouch, crawl, slide ----

TEST_F(HeroJumpTest, CrouchingItStandsUpOnlyWhereItFitsAndCrawlsByTheKeys) {
    useMap(floorMap());
    struct Case {
        const char* what;
        std::initializer_list<int32_t> keys;
        bool lowCeiling;
        int32_t request, facing;
    } cases[] = {
        {"down let go", {}, false, 0, 0},          {"down let go under a low ceiling", {}, true, -1, 0},
        {"down held", {2}, false, -1, 0},          {"left under a low ceiling", {3}, true, 22, 1},
        {"down and right", {2, 12}, false, 22, 0},
    };
    for (const Case& c : cases) {
        cEntity* h = heroIn(17, 47, false, 600, kFloorY);
        heroStatics().heroKeyPressed = 2;
        entityConstants().heroWallContact = c.lowCeiling ? 1 : 0;
        keysNow(c.keys);
        HeroState17(h, kMsgUpdate);
        EXPECT_EQ(requested(h), c.request) << c.what;
        EXPECT_EQ(h->facing, c.facing) << c.what;
    }
    entityConstants().heroWallContact = 0;
}

TEST_F(HeroJumpTest, CrouchingAtAPlatformEdgeMovesOntoTheEdgesNextTileAndCatchesTheLedge) {
    std::vector<std::string> rows = floorMap();
    rows[10].replace(20, 40, std::string(40, '.'));
    rows[11].replace(20, 40, std::string(40, '.'));
    rows[10][19] = rows[11][19] = 'W'; // a climbable edge
    useMap(rows);
    cEntity* h = heroIn(17, 47, false, 20 * 32 - 12, kFloorY, 0);
    keysNow({2});
    const int32_t edge = EntityLedgeAhead(h);
    ASSERT_EQ(edge, 19 * 32) << "the edge's column";
    HeroState17(h, kMsgUpdate);
    EXPECT_EQ(requested(h), 35);
    EXPECT_EQ(h->x, (edge + 32) << 8);
    EXPECT_EQ(h->prevX, h->x);
    EXPECT_EQ(h->y, 320 << 8) << "the next row boundary below";
}

TEST_F(HeroJumpTest, CrawlingStandsCrouchesOrTurnsByTheKeys) {
    useMap(floorMap());
    struct Case {
        const char* what;
        std::initializer_list<int32_t> keys;
        bool lowCeiling;
        int32_t request, facing, vx, stored;
    } cases[] = {
        {"no key", {}, false, 0, 0, 0, -1},
        {"no key under a low ceiling: crouches", {}, true, 17, 0, 0, -1},
        {"down alone: crouches", {14}, false, 17, 0, 0, 14},
        {"down-left crawls left", {13}, false, -1, 1, -70000, -1},
        {"down and right", {2, 4}, false, -1, 0, 70000, -1},
    };
    for (const Case& c : cases) {
        cEntity* h = heroIn(22, 53, false, 600, kFloorY, 0);
        h->slopeVx = 70000;
        h->slopeVy = 0;
        h->vx = 0;
        heroStatics().heroKeyPressed = -1;
        entityConstants().heroWallContact = c.lowCeiling ? 1 : 0;
        keysNow(c.keys);
        HeroState22(h, kMsgUpdate);
        EXPECT_EQ(requested(h), c.request) << c.what;
        EXPECT_EQ(h->facing, c.facing) << c.what;
        EXPECT_EQ(h->vx, c.vx) << c.what;
        EXPECT_EQ(h->speed, 61440) << c.what;
        EXPECT_EQ(heroStatics().heroKeyPressed, c.stored) << c.what;
    }
    entityConstants().heroWallContact = 0;
}

// The slide faces down the slope, speeds up to 800 px/s and no more, jumps on a forward jump key, and
// its dust emitter goes when it is left.
TEST_F(HeroJumpTest, TheSlideFacesDownhillIsCappedAndReleasesItsDust) {
    useMap(slopeMap());
    ASSERT_TRUE(EmitterTableInit());
    cEntity* h = heroAt(33 * 32 + 16, 9 * 32 + 15, 18, 0);
    h->prevState = 10;
    keysNow({});
    EntityStateEnterByType(h);
    EXPECT_EQ(h->facing, 1) << "a slope rising to the right falls to the left";
    EXPECT_EQ(h->player->m_animation, 48);
    const int32_t dust = effectState().heroEmitter;
    ASSERT_NE(dust, -1);
    EXPECT_EQ(EmitterField(dust, emitter::kAngle), 208);
    std::vector<int32_t> speeds;
    h->speed = 190000;
    for (int i = 0; i < 4; ++i) {
        stepFrame(40);
        HeroState18(h, kMsgUpdate);
        speeds.push_back(h->speed);
    }
    EXPECT_EQ(speeds, (std::vector<int32_t>{193276, 196552, 199828, 203104}));
    for (int i = 0; i < 3; ++i)
        HeroState18(h, kMsgUpdate);
    EXPECT_EQ(h->speed, 204800);
    keysNow({2});
    HeroState18(h, kMsgUpdate);
    EXPECT_EQ(h->player->m_animation, 49);
    keysNow({});
    (*zrlib().liveKeys)[7] = 1;
    ZRLib::updateKeys();
    HeroState18(h, kMsgUpdate);
    EXPECT_EQ(requested(h), 7) << "up-left jumps facing left";
    HeroState18(h, kMsgLeave);
    EXPECT_EQ(effectState().heroEmitter, -1);
    EXPECT_FALSE(h->hasFlag(kFlagOnGround));
}

} // namespace
} // namespace kelvra::test
