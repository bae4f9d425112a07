// The hero's landing, hit, knock-back, struggle, defeat and sequence states on small text-art maps,
// driven by the hero's frame (HeroUpdate) with the play update's tile collision after it. The landing is
// weighed by the height of the fall; the hit's push runs down frame by frame; the struggle's meter
// rises with presses and falls without; the defeat ends at the checkpoint; the sequence hands over to
// its follow-up.
#include <string>
#include <vector>

#include "game/entities/core/EntityBoxes.h"
#include "game/entities/core/EntityFrame.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/core/EntityTileContact.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroFrame.h"
#include "game/entities/hero/HeroHit.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/flow/FlowState.h"
#include "game/levels/play/PlayState.h"
#include "game/levels/progress/HiddenSequences.h"
#include "game/world/camera/CameraState.h"
#include "game/world/pool/Emitters.h"
#include "game/world/pool/PoolState.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "tests/game/entities/hero/HeroMapFixture.h"
#include "tools/lib/SpriteWriter.h"

namespace kelvra::test {
namespace {

constexpr int32_t kWalk = 81920;
constexpr int32_t kIdleForm = 4;
constexpr int32_t kBoxHalfWidth = 10, kBoxHeight = 40;
constexpr int32_t kFloorY = 319;
// The hold point the struggle's target names in its frame (words 4 and 5 of its frame points).
constexpr int32_t kHoldX = 12, kHoldY = -30;

// States left out of a test are recorded in the fixture's log ("enter 10").
void recordOther(cEntity* e, int32_t message) {
    if (message == kMsgPaint) return;
    HeroMapFixture::otherStates().push_back(std::string(message == kMsgEnter   ? "enter "
                                                        : message == kMsgLeave ? "leave "
                                                                               : "update ") +
                                            std::to_string(e->state));
}

void typeMessage(cEntity* e, int32_t, int32_t message) {
    HeroStateDispatcher(e, message);
}

// 40 x 12 cells; a floor on row 10, and slope cells under columns 20..29 when asked.
std::vector<std::string> floorMap(bool slope = false) {
    std::vector<std::string> rows(12, std::string(40, '.'));
    rows[10] = rows[11] = std::string(40, 'S');
    if (slope) rows[10].replace(20, 10, std::string(10, '/'));
    return rows;
}

class HeroHitTest : public HeroMapFixture {
  protected:
    void SetUp() override {
        heroStart.prevState = 0;
        heroStart.health = 3;
        HeroMapFixture::SetUp();
        HeroFrameHooksReset();
        EntityStandInReset();
        registerHero(typeMessage, heroBoxOf<kBoxHalfWidth, kBoxHeight>);
        HeroFrameHooks& h = heroFrameHooks();
        for (HeroStateHandler& handler : h.handlers)
            handler = recordOther;
        h.handlers[0] = HeroState0;
        h.handlers[1] = HeroState1;
        h.handlers[2] = HeroState2;
        h.handlers[3] = HeroState3;
        h.handlers[4] = HeroState4;
        h.handlers[8] = HeroState8;
        h.handlers[11] = HeroState11;
        h.handlers[34] = HeroState34;
        h.handlers[36] = HeroState36;
        h.handlers[37] = HeroState37;
        h.handlers[38] = HeroState38;
        h.handlers[39] = HeroState39;
        h.handlers[40] = HeroState40;
        h.handlers[49] = HeroState49;
        h.inputChecks = nullptr;
    }
    void TearDown() override {
        HeroFrameHooksReset();
        EntityStandInReset();
        hiddenSequences().heroInvulnerable = 0;
        HeroMapFixture::TearDown();
    }

    // A rectangle per animation of one 40 ms aframe; the hit (50) and the ground defeat (52) last 400 ms,
    // and frame 0 of animation 0 (the target's) names the hands and the hold point.
    ASprite* heroSprite() override {
        std::vector<tools::RectangleFrame> frames(160, heroRect(2 * kBoxHalfWidth, kBoxHeight));
        frames[0].markers = {{-5, -20}, {5, -20}, {kHoldX, kHoldY}};
        tools::SpriteSource s = tools::rectangleSprite(frames);
        s.aframes[s.anims[50].first].time = 10;
        s.aframes[s.anims[52].first].time = 10;
        return loadSprite(s);
    }

    // One play frame: the hero's frame, then the play update's tile collision and slope step.
    void frame(cEntity* h, int32_t ms = 40) {
        stepFrame(ms);
        ZRLib::updateKeys();
        HeroUpdate(h);
        EntityResolveTileCollision(h);
        EntitySlopeVelocity(h);
    }
    static int32_t anim(const cEntity* h) { return h->player->m_animation; }
};

// The landing after a fall of each height: 300 px are free, up to 540 hard, up to 820 cost a point, more
// is the fatal landing; slope cells soften all but a last point; a bouncing object takes the fall.
TEST_F(HeroHitTest, TheLandingIsWeighedByTheHeightOfTheFall) {
    struct Case {
        const char* what;
        int32_t height; // px fallen
        bool slope, bouncing, noDamage;
        int32_t health;
        int32_t anim, healthAfter, impact, bounceCount;
    } cases[] = {
        {"300 px", 300, false, false, false, 3, 54, 3, 0, 0},
        {"301 px", 301, false, false, false, 3, 55, 3, 4, 0},
        {"540 px", 540, false, false, false, 3, 55, 3, 4, 0},
        {"541 px", 541, false, false, false, 3, 56, 2, 8, 0},
        {"820 px", 820, false, false, false, 3, 56, 2, 8, 0},
        {"821 px", 821, false, false, false, 3, 57, 3, 10, 0},
        {"600 px at 1 health", 600, false, false, false, 1, 57, 1, 8, 0},
        {"600 px onto slope cells", 600, true, false, false, 3, 54, 2, 8, 0},
        {"600 px onto slope cells at 1 health", 600, true, false, false, 1, 57, 1, 8, 0},
        {"900 px onto slope cells", 900, true, false, false, 3, 54, 3, 10, 0},
        {"900 px without damage", 900, false, false, true, 3, 55, 3, 0, 3},
        {"600 px without damage", 600, false, false, true, 3, 56, 3, 8, 0},
        {"300 px onto a bouncing object", 300, false, true, false, 3, 54, 3, 0, 1},
        {"500 px onto a bouncing object", 500, false, true, false, 3, 55, 3, 0, 1},
        {"600 px onto a bouncing object", 600, false, true, false, 3, 56, 3, 0, 2},
        {"900 px onto a bouncing object", 900, false, true, false, 3, 55, 3, 0, 3},
    };
    for (const Case& c : cases) {
        useMap(floorMap(c.slope));
        world().tables.hitImpact = 0;
        hiddenSequences().heroInvulnerable = c.noDamage ? 1 : 0;
        const int32_t x = c.slope ? 25 * 32 : 200;
        cEntity* h = heroAt(x, kFloorY, 11);
        ASSERT_EQ(EntityOnSlopeProbe(h), c.slope) << c.what;
        int32_t point = -1;
        if (c.bouncing) {
            const int32_t object = LevelObjectCreateDefault(6, 150, kFloorY + 2, 3, 16);
            ASSERT_GE(object, 0);
            point = ChainPointAlloc(object, chain(object)[1], x << 8, (kFloorY + 2) << 8, 0);
            h->onLevelObject = 1;
            h->heldSegment = point;
            h->heldObject = object;
        }
        h->prevState = 10;
        h->health = c.health;
        h->vy = 1000;
        heroStatics().fallDistance = c.height << 8;
        EntityStateEnterByType(h);
        EXPECT_EQ(anim(h), c.anim) << c.what;
        EXPECT_EQ(h->health, c.healthAfter) << c.what;
        EXPECT_EQ(world().tables.hitImpact, c.impact) << c.what;
        EXPECT_EQ(heroStatics().heroBounceCount, c.bounceCount) << c.what;
        EXPECT_EQ(std::vector<int32_t>({h->vx, h->vy, h->jumpStartVx, h->jumpReference}),
                  std::vector<int32_t>(4, 0))
            << c.what;
        EXPECT_TRUE(h->hasFlag(kFlagFrozen)) << c.what;
        if (c.bouncing) {
            // Pressed down by 8 x vy; a bounce throws back 7 x vy of it.
            const int32_t push = (*levelObjectState().chainPoints)[point + cpt::kPushY];
            EXPECT_EQ(push, c.bounceCount == 1 ? 1000 : 8000) << c.what;
        }
    }
}

// How two landings end, run by the landing's enter and its update together: the fatal landing takes the
// last point and is the defeat at once, without a leave message to the landing; a strong landing on a
// bouncing object throws the hero up into the next jump.
void recordLeaving11(cEntity* e, int32_t message) {
    if (message == kMsgLeave) HeroMapFixture::otherStates().push_back("leave 11");
    HeroState11(e, message);
}

TEST_F(HeroHitTest, TheFatalLandingDefeatsAtOnceAndABounceJumpsOn) {
    heroFrameHooks().handlers[11] = recordLeaving11;
    for (bool bouncing : {false, true}) {
        useMap(floorMap());
        cEntity* h = heroAt(200, kFloorY, 11);
        if (bouncing) {
            const int32_t object = LevelObjectCreateDefault(6, 150, kFloorY + 2, 3, 16);
            ASSERT_GE(object, 0);
            h->onLevelObject = 1;
            h->heldSegment = ChainPointAlloc(object, chain(object)[1], 200 << 8, (kFloorY + 2) << 8, 0);
            h->heldObject = object;
        }
        h->prevState = 10;
        h->vy = 1000;
        heroStatics().fallDistance = (bouncing ? 600 : 821) << 8;
        std::vector<int32_t> states;
        for (int i = 0; i < 8 && (states.empty() || states.back() == 11); ++i) {
            frame(h);
            states.push_back(h->state);
        }
        if (bouncing) {
            EXPECT_EQ(states.back(), 7) << "the next bounce";
            EXPECT_EQ(h->health, 3);
            EXPECT_EQ(otherStates(), (std::vector<std::string>{"leave 11"}));
        } else {
            EXPECT_EQ(states.back(), kStateDead);
            EXPECT_EQ(h->health, 0);
            EXPECT_EQ(world().tables.hitImpact, 10);
            EXPECT_TRUE(otherStates().empty()) << otherStates().front();
        }
        otherStates().clear();
    }
}

// Landing on a level object raises its kind's dust at the hero's feet: a still puff for kind 5, a spray
// for kind 1, and for other kinds an emitter that is never lit.
TEST_F(HeroHitTest, ALandingOnAnObjectRaisesTheDustOfItsKind) {
    using namespace emitter;
    struct Case {
        int32_t kind;
        bool lit;
        int32_t spread, speed, animLow, animHigh;
    } cases[] = {{5, true, 0, 0, 4, 5}, {1, true, 8, 20, 1, 2}, {0, false, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        useMap(floorMap());
        ASSERT_TRUE(EmitterTableInit());
        cEntity* h = heroAt(200, kFloorY, 11);
        const int32_t object = LevelObjectCreateDefault(c.kind, 150, kFloorY + 2, 3, 16);
        ASSERT_GE(object, 0);
        h->onLevelObject = 1;
        h->heldSegment = ChainPointAlloc(object, chain(object)[1], 200 << 8, (kFloorY + 2) << 8, 0);
        h->heldObject = object;
        h->prevState = 10;
        heroStatics().fallDistance = 100 << 8;
        EntityStateEnterByType(h);
        const int32_t e = effectState().emitterListHead;
        ASSERT_GE(e, 0) << c.kind;
        EXPECT_EQ(EmitterField(e, kX), (h->x + 128) >> 8) << c.kind;
        EXPECT_EQ(EmitterField(e, kAvailable), c.lit ? 1 : 0) << c.kind;
        if (!c.lit) continue;
        EXPECT_EQ(EmitterField(e, kState), kOneBatch) << c.kind;
        EXPECT_EQ(EmitterField(e, kAngle), 64) << c.kind;
        EXPECT_EQ(EmitterField(e, kAngleSpread), c.spread) << c.kind;
        EXPECT_EQ(EmitterField(e, kSpeed), c.speed) << c.kind;
        const int32_t anim = EmitterField(e, kParticleAnim);
        EXPECT_TRUE(anim == c.animLow || anim == c.animHigh) << c.kind << ": " << anim;
    }
}

// On an object without a held point (-1) the hero lands and is hit as off the object: nothing is pushed
// or freed.
TEST_F(HeroHitTest, WithoutAHeldPointTheHeroIsOffTheObject) {
    useMap(floorMap());
    cEntity* h = heroAt(200, kFloorY, 11);
    h->onLevelObject = 1;
    h->prevState = 10;
    h->vy = 1000;
    heroStatics().fallDistance = 300 << 8;
    EntityStateEnterByType(h);
    EXPECT_EQ(h->onLevelObject, 0);
    EXPECT_EQ(anim(h), 54);
    EXPECT_EQ(camera().cameraModeX, 0) << "the ground landing's camera";
    h->state = 2;
    h->onLevelObject = 1;
    h->stateJustEntered = 1;
    frame(h);
    EXPECT_EQ(h->onLevelObject, 0);
    EXPECT_EQ(h->heldSegment, -1);
}

TEST_F(HeroHitTest, AfterAJumpTheLandingIsShortOrFull) {
    useMap(floorMap());
    for (bool shortJump : {true, false}) {
        cEntity* h = heroAt(200, kFloorY, 11);
        h->prevState = 7;
        if (shortJump) h->setFlag(13);
        heroStatics().fallDistance = 900 << 8;
        EntityStateEnterByType(h);
        EXPECT_EQ(anim(h), shortJump ? 54 : 13);
        EXPECT_FALSE(h->hasFlag(13));
        EXPECT_EQ(h->health, 3) << "only a fall is weighed";
    }
}

// The push of a hit loses a quarter each frame; once the hit is over the hero stands, and for 1200 ms a
// second hit is refused.
TEST_F(HeroHitTest, AHitPushesTheHeroAwayAndLeavesItUntouchableFor1200Ms) {
    useMap(floorMap());
    cEntity* h = heroAt(200, kFloorY);
    frame(h);
    ASSERT_TRUE(h->requestState(2));
    frame(h); // applied
    std::vector<int32_t> speeds;
    for (int i = 0; i < 20 && h->state == 2; ++i) {
        frame(h);
        speeds.push_back(h->speed);
    }
    // 76800 entered; one quarter off per update, until the 400 ms animation is over and 0 is applied
    // (the leave puts the walking speed back).
    EXPECT_EQ(speeds, (std::vector<int32_t>{57600, 43200, 32400, 24300, 18225, 13669, 10252, 7689, 5767, 4326,
                                            3245, kWalk}));
    EXPECT_EQ(h->state, 0);
    EXPECT_EQ(entityTable().invulnerableTime, 1200);
    EXPECT_EQ(anim(h), 50) << "the stand is entered next frame";
    int ms = 0;
    while (ms < 1160) {
        frame(h);
        ms += 40;
        ASSERT_FALSE(h->requestState(2)) << ms;
    }
    frame(h);
    EXPECT_TRUE(h->requestState(2)) << "1200 ms on";
}

// Unsupported, the hit runs its animation out; the stand it then asks for becomes the fall.
TEST_F(HeroHitTest, AHitWithoutSupportEndsInAFall) {
    useMap(floorMap());
    cEntity* h = heroAt(200, 100, 2); // over empty cells
    h->clearFlag(kFlagOnGround);
    std::vector<int32_t> states;
    for (int i = 0; i < 13; ++i) {
        frame(h);
        states.push_back(h->state);
    }
    std::vector<int32_t> expected(11, 2);
    expected.push_back(10);
    expected.push_back(10);
    EXPECT_EQ(states, expected);
    EXPECT_EQ(anim(h), 29);
    EXPECT_EQ(h->speed, kWalk);
    EXPECT_EQ(otherStates(), (std::vector<std::string>{"enter 10", "update 10"}));
}

TEST_F(HeroHitTest, OnAnAttachZoneAHitDoesNotMoveTheHero) {
    useMap(floorMap());
    world().tables.heroOnAttachZone = 1;
    cEntity* h = heroAt(200, kFloorY, 2);
    h->vx = 1;
    EntityStateEnterByType(h);
    EXPECT_EQ(h->speed, 0);
    EXPECT_EQ(h->vx, 0);
    EXPECT_TRUE(h->hasFlag(kFlagOnGround));
    world().tables.heroOnAttachZone = 0;
}

// The knock-back moves the hero away from the hitter while the sprite keeps facing it, and runs down by
// 400 px/s each second.
TEST_F(HeroHitTest, TheKnockBackInvertsTheFacingButNotTheSprite) {
    useMap(floorMap());
    cEntity* h = heroAt(200, kFloorY, 36, 1);
    h->setFlag(17); // knocked from the right-hand side
    frame(h);
    EXPECT_EQ(h->facing, 1);
    EXPECT_EQ(h->player->m_flipFlags, 0);
    EXPECT_FALSE(h->hasFlag(17));
    EXPECT_EQ(h->speed, 76800 - 4096);
    int frames = 1;
    while (h->state == 36 && frames < 40) {
        frame(h);
        ++frames;
    }
    EXPECT_EQ(frames, 19) << "76800 / 4096 frames of 40 ms";
    EXPECT_EQ(h->state, 0);
    EXPECT_EQ(h->facing, 0) << "turned back on leaving";
    EXPECT_EQ(h->speed, kWalk);
}

class HeroStruggleTest : public HeroHitTest {
  protected:
    void SetUp() override {
        HeroHitTest::SetUp();
        useMap(floorMap());
        target = entityWithBox(1, 280, 280, 320, 320);
        target->type = 26;
        target->x = 300 << 8;
        target->y = 300 << 8;
        target->requestedState = -1;
        target->params = newIntArray(12);
        target->player = newObject<ZRLibPlayer>();
        target->player->setSprite(sprite);
        target->player->m_animation = 0;
        target->player->m_aframe = 0;
        camera().heldTarget = target;
        hero = heroAt(300, kFloorY, 40);
    }
    void TearDown() override {
        camera().heldTarget = nullptr;
        HeroHitTest::TearDown();
    }
    cEntity* target = nullptr;
    cEntity* hero = nullptr;
};

TEST_F(HeroStruggleTest, APressEveryFrameThrowsTheTargetOffAtExactly100) {
    std::vector<int32_t> meter;
    for (int i = 0; i < 12 && hero->state == 40; ++i) {
        (*zrlib().liveKeys)[i % 2 ? 11 : 5] = 1;
        frame(hero);
        (*zrlib().liveKeys)[5] = (*zrlib().liveKeys)[11] = 0;
        meter.push_back(heroStatics().pullMeter);
    }
    EXPECT_EQ(meter, (std::vector<int32_t>{32, 39, 46, 53, 60, 67, 74, 81, 88, 95, 100}));
    EXPECT_EQ(hero->state, 8);
    EXPECT_TRUE(target->hasFlag(10));
    EXPECT_EQ(requested(target), 3);
    EXPECT_EQ((*target->params)[7], 4);
    EXPECT_EQ(std::vector<int32_t>({(hero->x + 128) >> 8, (hero->y + 128) >> 8}),
              std::vector<int32_t>({300 + kHoldX, 300 + kHoldY}))
        << "held at the target's hold point";
}

TEST_F(HeroStruggleTest, WithoutAPressTheMeterFallsEachTimeMoreThan150MsGather) {
    for (int i = 0; i < 3; ++i)
        frame(hero, 50);
    EXPECT_EQ(heroStatics().pullMeter, 25) << "150 ms exactly takes nothing";
    EXPECT_EQ(heroStatics().pullTimer, 150);
    frame(hero, 1);
    EXPECT_EQ(heroStatics().pullMeter, 22);
    EXPECT_EQ(heroStatics().pullTimer, 1);
    EXPECT_EQ(anim(hero), 136);
    EXPECT_EQ((*target->params)[7], 1);
    for (int i = 0; i < 9; ++i) // 451 ms: three drops
        frame(hero, 50);
    EXPECT_EQ(heroStatics().pullMeter, 13);
    EXPECT_EQ(heroStatics().pullTimer, 1);
    int frames = 0;
    while (hero->state == 40 && frames < 100) {
        frame(hero, 40);
        ++frames;
    }
    EXPECT_EQ(heroStatics().pullMeter, 0) << "clamped at 0";
    EXPECT_EQ(hero->state, 37);
    EXPECT_TRUE(target->hasFlag(8));
    EXPECT_FALSE(target->hasFlag(10));
}

// Pulled at 180 px/s once the target stands still, turned to face the way it does, into the struggle at
// its hold point.
TEST_F(HeroStruggleTest, ThePullEndsAtTheTargetsHoldPointInTheStruggle) {
    hero = heroAt(200, kFloorY, 39);
    target->facing = 1;
    target->vx = 100;
    frame(hero);
    EXPECT_EQ(requested(target), 10) << "the target is asked to drop";
    EXPECT_EQ(hero->vx, 0) << "nothing while the target moves";
    EXPECT_EQ(hero->facing, 0);
    target->vx = 0;
    frame(hero);
    EXPECT_EQ(std::vector<int32_t>({hero->vx, hero->vy}), std::vector<int32_t>({40680, -21780}))
        << "180 px/s";
    int frames = 1;
    while (hero->state == 39 && frames < 40) {
        frame(hero);
        ++frames;
    }
    EXPECT_EQ(hero->state, 40);
    EXPECT_EQ(hero->facing, 1);
    // The 49 px rise is crossed first, in the 15th frame; the hero is then put on the point.
    EXPECT_EQ(frames, 15);
    EXPECT_EQ(std::vector<int32_t>({hero->x, hero->y}),
              std::vector<int32_t>({(300 + kHoldX) << 8, (300 + kHoldY) << 8}));
}

TEST_F(HeroStruggleTest, ACatchingCreatureDefeatsTheHeroWhenItsAnimationEnds) {
    hero = heroAt(200, kFloorY);
    hero->setFlag(kFlagAnimOnly);
    target->player->m_loops = 0;
    target->player->m_finished = 0;
    (*target->params)[10] = 6;
    target->defeatHeroOnAnimEnd();
    EXPECT_EQ(requested(hero), -1);
    EXPECT_TRUE(hero->hasFlag(kFlagAnimOnly));
    target->player->m_finished = 1;
    target->defeatHeroOnAnimEnd();
    EXPECT_EQ(requested(hero), 4);
    EXPECT_FALSE(hero->hasFlag(kFlagAnimOnly));
    EXPECT_EQ(requested(target), 0);
    (*target->params)[10] = 5;
    target->requestedState = -1;
    target->stateChangeRequested = 0;
    target->defeatHeroOnAnimEnd();
    EXPECT_EQ(requested(target), -1) << "other catchers stay as they are";
}

// The knock-backs land: 37 into the 500 ms stun and then the stand, 8 into the landing.
TEST_F(HeroHitTest, TheKnockBacksEndOnLanding) {
    struct Case {
        int32_t state;
        std::vector<int32_t> after; // the states after landing, frame by frame
    } cases[] = {
        {37, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0}},
        {8, {11}},
    };
    for (const Case& c : cases) {
        useMap(floorMap());
        cEntity* h = heroAt(200, kFloorY - 50, c.state);
        h->clearFlag(kFlagOnGround);
        frame(h);
        EXPECT_LT(h->vx, 0) << c.state << ": thrown back against its facing";
        EXPECT_EQ(anim(h), c.state == 8 ? 29 : 50) << c.state;
        int frames = 0;
        while (h->state == c.state && frames < 50) {
            frame(h);
            ++frames;
        }
        std::vector<int32_t> after{h->state};
        for (size_t i = 1; i < c.after.size(); ++i) {
            frame(h);
            after.push_back(h->state);
        }
        EXPECT_EQ(after, c.after) << c.state;
        EXPECT_EQ(h->speed, kWalk) << c.state;
    }
}

TEST_F(HeroHitTest, HeldTheHeroWaitsUntilTheCreatureLetsGo) {
    useMap(floorMap());
    cEntity* h = heroAt(200, kFloorY, 38);
    for (int i = 0; i < 5; ++i)
        frame(h);
    EXPECT_EQ(h->state, 38);
    EXPECT_EQ(anim(h), 141);
    h->clearFlag(21);
    frame(h);
    EXPECT_EQ(h->state, 0);
}

// Defeated in the air with a request waiting: 31, then 52 on landing; at 1000 ms the respawn and the
// continue question, once; no other request is taken meanwhile; back at the checkpoint with full health.
TEST_F(HeroHitTest, TheDefeatEndsAtTheCheckpointAfter1000Ms) {
    useMap(floorMap());
    CheckpointSet(100, kFloorY, 1);
    flow().machine.pendingState = -1;
    cEntity* h = heroAt(200, kFloorY - 60, 4);
    h->player->m_animation = kIdleForm;
    h->clearFlag(kFlagOnGround);
    h->health = 0;
    h->vy = -5000;
    frame(h);
    EXPECT_EQ(anim(h), 31);
    EXPECT_GE(h->vy, 0) << "no rise while dying";
    // A request that was waiting when the hero fell.
    h->requestedState = 5;
    h->stateChangeRequested = 0;
    int ms = 40;
    bool landed = false;
    while (h->state == 4 && ms < 2000) {
        EXPECT_FALSE(h->requestState(2)) << ms;
        EXPECT_FALSE(h->requestState(0)) << ms;
        frame(h);
        ms += 40;
        if (!landed && h->hasFlag(kFlagOnGround)) {
            landed = true;
            frame(h);
            ms += 40;
            EXPECT_EQ(anim(h), 52) << "in the frame after it lands";
        }
    }
    EXPECT_TRUE(landed);
    EXPECT_EQ(ms, 1000) << "the frame that reached 1000 ms applied the respawn";
    EXPECT_EQ(h->state, 34);
    EXPECT_EQ(flow().machine.pendingState, kGameStateContinue);
    EXPECT_EQ(levels().play.heroHealthBefore, -1);
    flow().machine.pendingState = -1;
    flow().machine.stateSwitchRequested = 0;
    frame(h); // 34 entered; its first update asks for 0
    EXPECT_EQ(h->health, 3);
    EXPECT_EQ(playStatics().levelDeathCount, 1);
    EXPECT_EQ(h->state, 0);
    frame(h);
    EXPECT_EQ(std::vector<int32_t>({(h->x + 128) >> 8, (h->y + 128) >> 8, h->facing}),
              std::vector<int32_t>({100, kFloorY, 1}));
    EXPECT_EQ(h->state, 0);
    EXPECT_EQ(flow().machine.pendingState, -1) << "the continue question is asked once";
    EXPECT_EQ(anim(h), kIdleForm);
}

TEST_F(HeroHitTest, LeavingASequenceWithItsFollowUpGoesThrough49) {
    useMap(floorMap());
    levels().play.currentLevel = 1;
    for (bool followUp : {true, false}) {
        levels().play.heroBaseAnim = 2;
        world().tables.carryMode = 1;
        world().tables.sequenceFollowUp = followUp ? 1 : 0;
        cEntity* h = heroAt(200, kFloorY, 1);
        std::vector<int32_t> states;
        for (int i = 0; i < 3; ++i) {
            frame(h);
            states.push_back(h->state);
        }
        EXPECT_EQ(states, followUp ? std::vector<int32_t>({49, 0, 0}) : std::vector<int32_t>({0, 0, 0}));
        EXPECT_EQ(world().tables.sequenceFollowUp, 0);
        EXPECT_EQ(levels().play.heroBaseAnim, followUp ? kIdleForm : 2);
        EXPECT_EQ(world().tables.carryMode, followUp ? 0 : 1);
    }
    levels().play.heroBaseAnim = kIdleForm;
}

} // namespace
} // namespace kelvra::test
