// The hero's box against level objects, one table over the object kinds and the masks of the hero's
// states: grabs, landings, hazards (hurt, or refused while invulnerable and still reported), riders
// knocked off without a leave message, and the fall length that turns a landing into a grab.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/entities/core/EntityFrame.h"
#include "game/entities/hero/HeroFrame.h"
#include "tests/game/entities/hero/HeroChainFixture.h"

namespace kelvra::test {
namespace {

constexpr int32_t kRiderType = 60;

// The state handler registered below is a lambda without captures, so it reaches its log through
// this function. The log outlives a test, so whoever reads it must clear it first.
std::vector<std::string>& riderLog() {
    static std::vector<std::string> log;
    return log;
}

// Builds on the chain fixture: a test draws a map, makes one object, sets the hero moving across
// it, then calls the contact check directly instead of running a whole frame.
class HeroLevelContactTest : public HeroChainFixture {
  protected:
    // The hero moving from (200, fromY) to (200, toY) (feet), in state s.
    cEntity* moving(int32_t s, int32_t fromY, int32_t toY, bool onGround) {
        // Must be set before heroAt, which turns it into the hero's flags.
        heroStart.onGround = onGround;
        cEntity* h = heroAt(200, toY, s, 0);
        // heroAt puts the previous position on the current one; moving it back gives the step a
        // direction. Positions are 8.8 fixed point, so 290 is stored as 74240.
        h->prevY = fromY << 8;
        h->vy = toY > fromY ? 100 << 8 : -(100 << 8);
        h->stateJustEntered = 0;
        // heroAt updated the rect before the movement fields changed, so it is run again on the
        // final values.
        EntityRectUpdate(h);
        return h;
    }
};

TEST_F(HeroLevelContactTest, EachKindUnderEachStatesMaskGrabsLandsHurtsThrowsARiderOrIsLeftOut) {
    struct Case {
        const char* what;
        int32_t state, kind;
        bool onGround;
        int32_t result, stateAfter;
        bool onObject;
    };
    // A set mask bit leaves out the kind of that number. -13 clears just bits 2 and 3, so state 6
    // meets kind 2 but not kind 6; -6255 has bits 0 and 13 set, so a standing hero passes both the
    // rope and the line.
    const Case cases[] = {
        {"rope, falling: grabbed", 10, 0, false, 1, 19, false},
        {"rope, standing (mask -6255): left out", 0, 0, true, 0, 0, false},
        {"horizontal rope, falling: landed", 10, 1, false, 1, 11, true},
        {"horizontal rope, standing: stays standing on it", 0, 1, true, 1, 0, true},
        {"hazard, falling: hurt", 10, 2, false, 1, 2, false},
        {"hazard, in state 6 (mask -13): hurt", 6, 2, true, 1, 2, false},
        {"sinking platform, standing: landed", 0, 5, true, 1, 11, true},
        {"sinking platform, on a ledge (mask -4109): left out", 12, 5, false, 0, 12, false},
        {"swaying platform, in state 6: left out", 6, 6, true, 0, 6, false},
        {"line, falling: grabbed", 10, 13, false, 1, 19, false},
        {"line, standing: left out", 0, 13, true, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useMap(std::vector<std::string>(20, std::string(40, '.')));
        makeObject(c.kind);
        cEntity* h = moving(c.state, 290, 310, c.onGround);
        // A hero on a ledge is at rest, so this row has no downward step.
        if (c.state == 12) h->y = h->prevY = 310 << 8;
        const int32_t mask = *HeroHitBoxMask(h);
        EXPECT_EQ(HeroBoxVsLevelObjects(h, mask), c.result);
        // A contact may switch the state at once or leave a request pending; a pending request
        // wins here, so both forms compare with one expected value.
        EXPECT_EQ(requested(h) != -1 ? requested(h) : h->state, c.stateAfter);
        EXPECT_EQ(h->onLevelObject != 0, c.onObject);
        if (c.stateAfter == 19) {
            EXPECT_NE(h->heldSegment, -1) << "its own new point";
        }
        if (c.kind == 2) {
            EXPECT_EQ(h->health, 2);
        }
        expectIntact();
    }
}

TEST_F(HeroLevelContactTest, AHazardIsReportedEvenWhenTheHitIsRefusedAndNothingLandsWhileRising) {
    useMap(std::vector<std::string>(20, std::string(40, '.')));
    makeObject(2);
    cEntity* h = moving(10, 290, 310, false);
    // The contact still returns 1, but state and health stay as they were.
    entityTable().invulnerableTime = 500;
    EXPECT_EQ(HeroBoxVsLevelObjects(h, 0), 1);
    EXPECT_EQ(h->state, 10);
    EXPECT_EQ(h->health, 3);
    entityTable().invulnerableTime = 0;

    useMap(std::vector<std::string>(20, std::string(40, '.')));
    makeObject(1);
    h = moving(7, 330, 300, false);
    EXPECT_EQ(HeroBoxVsLevelObjects(h, 0), 0) << "rising through a platform";
    EXPECT_EQ(h->onLevelObject, 0);
}

TEST_F(HeroLevelContactTest, WithNoChainPointFreeAGrabOrALandingDoesNothing) {
    for (int32_t kind : {0, 1}) {
        SCOPED_TRACE(kind);
        useMap(std::vector<std::string>(20, std::string(40, '.')));
        makeObject(kind);
        // The object under test is made first, while points remain. Each filler takes at most 16,
        // so 20 free points would go as 16 and then 4. A failed creation ends the test instead of
        // looping forever.
        while (levelObjectState().chainPointFreeCount > 0)
            ASSERT_NE(LevelObjectCreateDefault(2, 2000, 1500,
                                               std::min(16, levelObjectState().chainPointFreeCount), 1),
                      -1);
        cEntity* h = moving(10, 290, 310, false);
        EXPECT_EQ(HeroBoxVsLevelObjects(h, 0), 0);
        EXPECT_EQ(h->state, 10);
        EXPECT_EQ(h->heldSegment, -1);
        EXPECT_EQ(h->onLevelObject, 0);
    }
}

TEST_F(HeroLevelContactTest, AFallOfMoreThanThreeHundredPixelsOntoAHorizontalRopeIsCaughtByTheHands) {
    // The limit is exclusive: exactly 300 pixels still lands in state 11, one more gives state 19.
    for (const auto& [fall, state] : {std::pair{300, 11}, std::pair{301, 19}}) {
        SCOPED_TRACE(fall);
        useMap(std::vector<std::string>(20, std::string(40, '.')));
        makeObject(1);
        cEntity* h = moving(10, 290, 310, false);
        // Set after useMap, which resets the hero's statics.
        heroStatics().fallDistance = fall << 8;
        EXPECT_EQ(HeroBoxVsLevelObjects(h, 0), 1);
        EXPECT_EQ(h->state, state);
    }
}

TEST_F(HeroLevelContactTest, ARiderInItsJumpIsThrownOffWithoutALeaveMessage) {
    useMap(std::vector<std::string>(20, std::string(40, '.')));
    // Logs the message number, then the state, so "0 8" is message 0 for state 8.
    EntityRegisterType(kRiderType, EntityTypeHandlers{.stateMessage =
                                                          [](cEntity* e, int32_t s, int32_t m) {
                                                              (void)e;
                                                              riderLog().push_back(std::to_string(m) + " " +
                                                                                   std::to_string(s));
                                                          },
                                                      .order = FamilyOrder{}});
    cEntity* rider = entityWithBox(3, 0, 0, 10, 10);
    rider->type = kRiderType;
    rider->state = 7;
    rider->requestedState = -1;
    rider->heldSegment = -1;
    // ~3 is the complement of the rider's index 3 and ties the object to it.
    const int32_t o = makeObject(11, ~3);
    (void)o;
    riderLog().clear();
    cEntity* h = moving(10, 290, 310, false);
    EXPECT_EQ(HeroBoxVsLevelObjects(h, 0), 1);
    EXPECT_EQ(rider->state, 8);
    EXPECT_EQ(rider->prevState, 7);
    // The whole log is compared, so a leave message for state 7 would fail as an extra entry.
    EXPECT_EQ(riderLog(), std::vector<std::string>({"0 8"})) << "entered, never left";
    // A rider in another state keeps its place, and the hero is not stopped.
    rider->state = 5;
    // The hero is placed afresh, since the first contact may have changed it.
    h = moving(10, 290, 310, false);
    EXPECT_EQ(HeroBoxVsLevelObjects(h, 0), 0);
    EXPECT_EQ(rider->state, 5);
}

} // namespace
} // namespace kelvra::test
