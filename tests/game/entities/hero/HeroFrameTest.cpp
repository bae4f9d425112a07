#include <gtest/gtest.h>

#include <vector>

#include "game/entities/core/EntityConstants.h"
#include "game/entities/hero/HeroFrame.h"
#include "game/world/camera/CameraState.h"
#include "game/world/camera/Parallax.h"
#include "game/world/features/FeatureTables.h"
#include "gamelib/tile/TileLayers.h"
#include "tests/game/entities/hero/HeroFrameFixture.h"

namespace kelvra::test {

using Log = std::vector<std::string>;

class HeroFrameTest : public HeroFrameFixture {
  protected:
    cEntity* recordedHero(int32_t state) {
        cEntity* h = makeHero();
        h->state = state;
        recordHero();
        return h;
    }
};

// The input checks run before the enter message and may already request; the update's request is left at
// the frame's end and that frame's paint still goes to the state left.
TEST_F(HeroFrameTest, RequestsAreLeftAtTheFrameEndAndEnteredAfterTheInputChecks) {
    cEntity* hero = recordedHero(5);
    messageTrace().on(5, kMsgUpdate, [](cEntity* e) { e->requestState(6); });
    frame(hero);
    EXPECT_EQ(messageTrace().log, (Log{"input", "update 5", "leave 5", "paint 5"}));
    EXPECT_EQ(hero->state, 6);

    messageTrace().clear();
    messageTrace().on(-1, -1, [](cEntity* e) {
        if (e->state == 6) e->requestState(12);
    });
    frame(hero);
    EXPECT_EQ(messageTrace().log, (Log{"input", "enter 6", "update 6", "leave 6", "paint 6"}));
    EXPECT_EQ(hero->state, 12);
    EXPECT_EQ(hero->prevState, 6);
}

// During a scripted sequence: no input and no motion; the animation ticks before the enter message.
TEST_F(HeroFrameTest, SequenceOrderTicksTheAnimationFirstAndReadsNoInput) {
    cEntity* hero = recordedHero(5);
    giveSprite(hero, 1);
    hero->stateJustEntered = 1;
    hero->vx = 100 << 8;
    const int32_t x0 = hero->x;
    levels().play.sequenceActive = 1;
    int32_t timeAtEnter = -1;
    messageTrace().on(5, kMsgEnter, [&](cEntity* e) { timeAtEnter = e->player->m_time; });
    messageTrace().on(5, kMsgUpdate, [](cEntity* e) { e->requestState(1); });
    frame(hero, 10, false);
    EXPECT_EQ(messageTrace().log, (Log{"enter 5", "update 5", "leave 5"}));
    EXPECT_EQ(timeAtEnter, 10);
    EXPECT_EQ(hero->x, x0);
    EXPECT_EQ(hero->state, 1);

    // The normal order ticks it after the update.
    levels().play.sequenceActive = 0;
    hero->state = 5;
    hero->stateJustEntered = 1;
    hero->player->m_time = 0;
    frame(hero, 10, false);
    EXPECT_EQ(timeAtEnter, 0);
}

// Flag 15: only animation 192 advances; no message, no box, no invulnerability count. State 4 ignores it.
TEST_F(HeroFrameTest, AnimationOnlyFrameAdvancesAnimation192Alone) {
    std::vector<tools::RectangleFrame> frames(kHeroAnimOnlyAnimation + 1);
    cEntity* hero = recordedHero(0);
    giveSprite(hero, kHeroAnimOnlyAnimation);
    hero->player->setSprite(loadSprite(tools::rectangleSprite(frames)));
    hero->player->m_animation = kHeroAnimOnlyAnimation;
    hero->player->m_finished = 0;
    hero->setFlag(kFlagAnimOnly);
    hero->stateJustEntered = 1;
    hero->boxLeft = -99;
    entityTable().invulnerableTime = 500;
    frame(hero, 40, false);
    EXPECT_TRUE(messageTrace().log.empty());
    EXPECT_EQ(hero->player->m_time, 40);
    EXPECT_EQ(hero->boxLeft, -99);
    EXPECT_EQ(entityTable().invulnerableTime, 500);

    hero->player->m_animation = 3;
    hero->player->m_time = 0;
    frame(hero, 40, false);
    EXPECT_EQ(hero->player->m_time, 0);
    EXPECT_TRUE(messageTrace().log.empty());

    hero->state = kStateDead;
    frame(hero, 40, false);
    EXPECT_EQ(messageTrace().log, (Log{"input", "enter 4", "update 4"}));
    EXPECT_EQ(entityTable().invulnerableTime, 460);
}

// Free-move: each held key moves a tile (16 pixels in the QVGA program), the state machine does not run
// and the box is left as it was.
TEST_F(HeroFrameTest, FreeMoveStepsByTheTileAndRunsNoState) {
    struct Case {
        int32_t tile, key, dx, dy;
    };
    for (const Case& c : {Case{32, 12, 32, 0}, Case{32, 10, -32, 0}, Case{32, 14, 0, 32}, Case{32, 8, 0, -32},
                          Case{16, 12, 16, 0}}) {
        SCOPED_TRACE(testing::Message() << "tile " << c.tile << " key " << c.key);
        getStaticClass().screen.tileSize = c.tile;
        cEntity* hero = recordedHero(0);
        hero->requestState(5);
        hero->speed = 0;
        hero->boxLeft = -99;
        heroStatics().debugFreezeFlags = heroStatics().debugFreezeFlagsB = 1;
        holdKey(c.key);
        const int32_t x0 = hero->x, y0 = hero->y;
        frame(hero, 40, false);
        EXPECT_EQ(hero->x - x0, c.dx << 8);
        EXPECT_EQ(hero->y - y0, c.dy << 8);
        EXPECT_EQ(hero->prevX, hero->x);
        EXPECT_EQ(hero->speed, entityConstants().heroWalkSpeed);
        EXPECT_TRUE(messageTrace().log.empty());
        EXPECT_EQ(hero->requestedState, 5);
        EXPECT_EQ(hero->boxLeft, -99);
        EXPECT_EQ(camera().cameraModeX, 1);
        EXPECT_EQ(camera().cameraModeY, 1);
    }
    // One flag alone is the normal frame.
    cEntity* hero = recordedHero(0);
    heroStatics().debugFreezeFlagsB = 0;
    frame(hero, 40, false);
    EXPECT_EQ(messageTrace().log, (Log{"input", "update 0"}));
}

// The time-out counts below 0 and asks for 52; a pending defeat refuses it and the count goes on; the
// states that hold the clock leave it as it is; -1 never counts.
TEST_F(HeroFrameTest, TimeOutCountsOnWhileItsRequestIsRefused) {
    cEntity* hero = recordedHero(0);
    int32_t& left = entityStandIn().heroTimeLeft;
    left = 30;
    frame(hero, 40, false);
    EXPECT_EQ(left, -10);
    EXPECT_EQ(hero->state, kHeroStateTimeOut);
    frame(hero, 40, false);
    EXPECT_EQ(left, -10);
    EXPECT_EQ(hero->state, kHeroStateTimeOut);

    cEntity* dying = recordedHero(0);
    left = 30;
    stepFrame(40);
    dying->requestState(kStateDead);
    HeroUpdate(dying);
    EXPECT_EQ(left, -10);
    EXPECT_EQ(dying->state, kStateDead);
    frame(dying, 40, false);
    EXPECT_EQ(left, -10); // state 4 holds the clock
    EXPECT_EQ(dying->state, kStateDead);

    for (int32_t held : {1, 34, 48, 51}) {
        cEntity* h = recordedHero(held);
        left = 500;
        frame(h, 40, false);
        EXPECT_EQ(left, 500) << held;
    }
    cEntity* h = recordedHero(0);
    left = -1;
    frame(h, 40, false);
    EXPECT_EQ(left, -1);
    EXPECT_EQ(h->state, 0);
}

// The pendulum carries the hero by the bob's move and puts its feet a pixel above the bob; a record the
// table does not hold leaves the hero where it is.
TEST_F(HeroFrameTest, PendulumRideFollowsTheBob) {
    cEntity* hero = recordedHero(0);
    ShortArray* table = newShortArray(14);
    (*table)[7 + 5] = 210;
    (*table)[7 + 6] = 400;
    features().pendulumTable = table;
    features().heroPendulumLastX = 200;
    hero->setFlag(kFlagOnPendulum);
    hero->pathIndex = 7;
    hero->setFlag(kFlagOnGround);
    frame(hero, 40, false);
    EXPECT_EQ(hero->x, (300 + 10) << 8);
    EXPECT_EQ(hero->y, 399 << 8);
    EXPECT_EQ(features().heroPendulumLastX, 210);

    hero->pathIndex = 8;
    frame(hero, 40, false);
    EXPECT_EQ(hero->x, 310 << 8);
    EXPECT_EQ(hero->y, 399 << 8);
}

// The screen lock keeps the hero between the camera target and a picture width to its right.
TEST_F(HeroFrameTest, ScreenLockClampsToTheView) {
    struct Case {
        int32_t width, x, expected;
    };
    for (const Case& c :
         {Case{640, 900, 740}, Case{640, 50, 100}, Case{640, 400, 400}, Case{320, 900, 420}}) {
        getStaticClass().screen.gameScreenWidth = c.width;
        cEntity* hero = recordedHero(0);
        hero->setFlag(kFlagOnGround);
        hero->x = c.x << 8;
        camera().cameraTargetX = 100 << 8;
        heroStatics().heroScreenLock = 1;
        frame(hero, 40, false);
        EXPECT_EQ(hero->x, c.expected << 8) << c.width << " " << c.x;
    }
}

// The blink hides the invulnerable hero, paint message included, whenever bit 6 of the tick is set;
// a defeated hero always shows.
TEST_F(HeroFrameTest, BlinkHidesTheHeroInTheSet64MsPhase) {
    struct Case {
        int64_t tick;
        int32_t invulnerable, state;
        bool painted;
    };
    static int64_t tick = 0;
    zrlibServices().clock = [] { return tick; };
    for (const Case& c : {Case{64, 100, 0, false}, Case{127, 100, 0, false}, Case{1001 * 64 + 5, 1, 5, false},
                          Case{63, 100, 0, true}, Case{128, 100, 0, true}, Case{64, 0, 0, true},
                          Case{64, 100, kStateDead, true}}) {
        tick = c.tick;
        cEntity* hero = recordedHero(c.state);
        hero->drawnOnce = 0;
        entityTable().invulnerableTime = c.invulnerable;
        HeroDraw(hero);
        EXPECT_EQ(hero->drawnOnce, c.painted ? 1 : 0) << c.tick;
        EXPECT_EQ(messageTrace().log, c.painted ? Log{"paint " + std::to_string(c.state)} : Log{}) << c.tick;
    }
}

TEST_F(HeroFrameTest, HitBoxMaskByState) {
    struct Case {
        int32_t state, anchor;
        std::optional<int32_t> mask;
    };
    for (const Case& c :
         {Case{0, -1, -6255}, Case{5, -1, -6255}, Case{6, -1, -13}, Case{12, -1, -4109}, Case{13, -1, -4109},
          Case{17, -1, -4109}, Case{22, -1, -4109}, Case{7, -1, 0}, Case{9, -1, 0}, Case{10, -1, 0},
          Case{15, -1, 0}, Case{16, -1, 0}, Case{18, -1, 0}, Case{21, 3, 0}, Case{32, -1, 0}, Case{20, -1, 0},
          Case{20, 3, std::nullopt}, Case{1, -1, std::nullopt}, Case{34, -1, std::nullopt}}) {
        cEntity* hero = makeHero();
        hero->state = c.state;
        heroStatics().heroAnchor = c.anchor;
        EXPECT_EQ(HeroHitBoxMask(hero), c.mask) << c.state << " " << c.anchor;
    }
}

TEST_F(HeroFrameTest, DispatcherIgnoresStatesWithoutHandlers) {
    cEntity* hero = makeHero();
    for (int32_t s : {29, 50, 52, 53, -1, 1000}) {
        hero->state = s;
        hero->requestedState = -1;
        HeroStateDispatcher(hero, kMsgEnter);
        HeroStateDispatcher(hero, kMsgUpdate);
        EXPECT_EQ(hero->requestedState, -1) << s;
    }
}

// A hero over a slope cell with nothing under its box slides (18); not in 7 or 18, not while frozen, and
// not when supported or off the slope.
TEST_F(HeroFrameTest, FallCheckAsksForTheSlideOverAnUnsupportedSlope) {
    struct Case {
        char below, feet;
        int32_t state;
        bool frozen;
        int32_t requested;
    };
    for (const Case& c :
         {Case{'.', '/', 0, false, 18}, Case{'.', '/', 5, false, 18}, Case{'.', '/', 7, false, -1},
          Case{'.', '/', 18, false, -1}, Case{'.', '/', 0, true, -1}, Case{'S', '/', 0, false, -1},
          Case{'.', '.', 0, false, -1}}) {
        SCOPED_TRACE(testing::Message() << c.below << c.feet << " state " << c.state);
        std::vector<std::string> rows(10, std::string(10, '.'));
        rows[5][3] = c.feet;
        rows[6][3] = c.below;
        installMap(rows, 32);
        cEntity* hero = makeHero(3 * 32 + 4, 5 * 32 + 10);
        giveSprite(hero);
        hero->triggerIndex = -1; // on no trigger platform
        hero->state = c.state;
        if (c.frozen) hero->setFlag(kFlagFrozen);
        HeroFallCheck(hero);
        EXPECT_EQ(hero->requestedState, c.requested);
    }
}

// The registered type: the entity paint is the hero's, and the core's apply step sends the leave of
// state 1 to the hero's own handler instead of the common hold.
TEST_F(HeroFrameTest, InstalledTypeRoutesPaintAndLeaveThroughTheHero) {
    HeroInstall();
    cEntity* hero = recordedHero(1);
    hero->drawnOnce = 0;
    EntityDrawByType(hero);
    EXPECT_EQ(hero->drawnOnce, 1);
    hero->statusFlags = 0x10;
    hero->requestState(0);
    hero->applyPendingState();
    EXPECT_EQ(messageTrace().log, (Log{"paint 1", "leave 1"}));
    EXPECT_EQ(hero->statusFlags, 0x10);
    EXPECT_EQ(hero->state, 0);
}

// The paint puts the player at the hero's pixel position in the view.
TEST_F(HeroFrameTest, PaintPlacesThePlayerInTheView) {
    cEntity* hero = recordedHero(0);
    giveSprite(hero);
    hero->x = (700 << 8) + 100;
    hero->y = (600 << 8) + 200;
    HeroDraw(hero);
    EXPECT_EQ(hero->player->m_x, 700 - TileLayerViewX(3));
    EXPECT_EQ(hero->player->m_y, 601 - TileLayerOrigin(3));
    EXPECT_EQ(TileLayerViewX(3), 640);
}

// The percent counter follows the game time over 3000 ms and stops at 100; a stopped one stays.
TEST_F(HeroFrameTest, PercentCounterRunsOverThreeSeconds) {
    struct Case {
        int32_t before, start, now, after;
    };
    for (const Case& c : {Case{0, 1000, 2500, 50}, Case{0, 1000, 1029, 0}, Case{0, 1000, 4000, 100},
                          Case{7, 1000, 90000, 100}, Case{100, 5000, 5300, 100}}) {
        cEntity* hero = recordedHero(0);
        heroStatics().specialPercent = c.before;
        heroStatics().specialStart = c.start;
        zrlib().elapsedTotal = c.now;
        HeroUpdate(hero);
        EXPECT_EQ(heroStatics().specialPercent, c.after) << c.now;
    }
}

// Velocity moves the hero unless flag 7 holds it; the fall distance grows only while unsupported.
TEST_F(HeroFrameTest, MotionAndFallDistance) {
    struct Case {
        bool supported, frozen;
        int32_t dy, fallen;
    };
    for (const Case& c : {Case{false, false, 4, 4}, Case{true, false, 4, 0}, Case{false, true, 0, 0}}) {
        cEntity* hero = recordedHero(0);
        heroStatics().fallDistance = 0;
        if (c.supported) hero->setFlag(kFlagOnGround);
        if (c.frozen) hero->setFlag(kFlagFrozen);
        hero->vy = 100 << 8;
        const int32_t y0 = hero->y;
        frame(hero, 40, false);
        EXPECT_EQ(hero->y - y0, c.dy << 8) << c.supported << c.frozen;
        EXPECT_EQ(heroStatics().fallDistance, c.fallen << 8) << c.supported << c.frozen;
    }
}

} // namespace kelvra::test
