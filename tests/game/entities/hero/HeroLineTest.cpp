// The rope pull of state 45 (the meter by the press rhythm, the rope end turning above 50) and the catch
// on a creature's line: state 47 entered at once without a leave message, the break free on the second
// press while allowed, and the catches that cannot happen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/entities/core/EntityConstants.h"
#include "tests/game/entities/core/MessageTrace.h"
#include "tests/game/entities/hero/HeroChainFixture.h"

namespace kelvra::test {
namespace {

class HeroLineTest : public HeroChainFixture {
  protected:
    void update45(cEntity* h, int32_t ms = 40) {
        stepFrame(ms);
        ZRLib::updateKeys();
        HeroState45(h, kMsgUpdate);
    }
    // Presses the pull key (left, facing right) in one update.
    void pull(cEntity* h, int32_t ms) {
        hold(3);
        update45(h, ms);
        release(3);
        stepFrame(0);
        ZRLib::updateKeys();
    }
};

TEST_F(HeroLineTest, ThePullMeterFillsWithQuickPressesDrainsWhenIdleAndTurnsTheRopeEndAboveFifty) {
    useMap(std::vector<std::string>(20, std::string(40, '.')));
    // A rope hanging from (200, 100), its end swung out down to the left; the hero left of it, facing
    // right, pulls it toward its back.
    const int32_t rope = makeObject(0);
    const std::vector<int32_t> points = chain(rope);
    const int32_t end = points.back();
    pt(end, cpt::kX) = pt(points[0], cpt::kX) - (100 << 8);
    pt(end, cpt::kY) = pt(points[0], cpt::kY) + (200 << 8);
    cEntity* h = heroAt(50, 400, 45, 0);
    HeroStatics& s = heroStatics();
    s.ropePoint = end;
    s.ropePointCell = word(rope, lobj::kGridCell);
    HeroState45(h, kMsgEnter);
    EXPECT_EQ(s.pullMeterMax, 100);
    for (int i = 0; i < 5; ++i)
        pull(h, 40);
    EXPECT_EQ(s.pullMeter, 25) << "+5 a press";
    // Frames are at most 80 ms: three idle ones are 240 ms, the press after them comes 320 ms late.
    for (int i = 0; i < 3; ++i)
        update45(h, 80);
    EXPECT_EQ(s.pullMeter, 25) << "not yet idle 300 ms";
    pull(h, 80);
    EXPECT_EQ(s.pullMeter, 25) << "a slow press adds nothing at 20 or more";
    for (int i = 0; i < 3; ++i)
        update45(h, 80);
    update45(h, 80);
    EXPECT_EQ(s.pullMeter, 24);
    update45(h, 40);
    EXPECT_EQ(s.pullMeter, 23) << "-1 a frame after 300 ms";
    // Quick presses again: the end stays until the meter passes 50, then turns with the press.
    const int32_t x = pt(end, cpt::kX);
    for (int i = 0; i < 20 && s.pullMeter <= 50; ++i) {
        EXPECT_EQ(pt(end, cpt::kX), x) << s.pullMeter;
        pull(h, 40);
    }
    EXPECT_EQ(s.pullMeter, 53);
    EXPECT_NE(pt(end, cpt::kX), x);
    EXPECT_EQ(h->state, 45);
    // Fire pulls the rope back.
    hold(5);
    update45(h);
    EXPECT_EQ(requested(h), 21);
}

TEST_F(HeroLineTest, ACaughtHeroEntersFortySevenAtOnceAndBreaksFreeOnTheSecondPressWhileAllowed) {
    useMap(std::vector<std::string>(20, std::string(40, '.')));
    const int32_t line = makeObject(0);
    cEntity* creature = entityWithBox(4, 0, 0, 10, 10);
    creature->attachedObject = line;
    cEntity* h = heroAt(300, 300, 5, 0);
    h->stateJustEntered = 0;
    messageTrace() = MessageTrace{};
    const int32_t lastBefore = word(line, lobj::kLastPoint);
    creature->catchHeroOnLine();
    EXPECT_EQ(h->state, 47);
    EXPECT_EQ(h->prevState, 5);
    EXPECT_EQ(h->stateJustEntered, 0) << "entered at once";
    EXPECT_EQ(anim(h), 145);
    EXPECT_EQ(word(line, lobj::kLastPoint), h->heldSegment) << "appended after the line's last point";
    EXPECT_EQ(pt(h->heldSegment, cpt::kPrev), lastBefore);

    entityConstants().heroMayLetGo = 0;
    hold(5);
    stepFrame(40);
    ZRLib::updateKeys();
    HeroState47Body(h);
    EXPECT_EQ((*h->params)[1], 0) << "presses do not count while it may not let go";
    entityConstants().heroMayLetGo = 1;
    for (int press = 1; press <= 2; ++press) {
        releaseAll();
        stepFrame(40);
        ZRLib::updateKeys();
        hold(11);
        stepFrame(40);
        ZRLib::updateKeys();
        HeroState47Body(h);
        EXPECT_EQ(requested(h), press == 2 ? 10 : -1) << press;
    }
    const int32_t freePoints = levelObjectState().chainPointFreeCount;
    h->applyPendingState();
    EXPECT_EQ(h->heldSegment, -1);
    EXPECT_EQ(levelObjectState().chainPointFreeCount, freePoints + 1) << "the grip freed on leaving";
    expectIntact();
}

TEST_F(HeroLineTest, NoCatchWithoutALineOrWhenFortySevenIsRefused) {
    useMap(std::vector<std::string>(20, std::string(40, '.')));
    const int32_t line = makeObject(0);
    cEntity* creature = entityWithBox(4, 0, 0, 10, 10);
    cEntity* h = heroAt(300, 300, 5, 0);
    h->stateJustEntered = 0;
    const int32_t freePoints = levelObjectState().chainPointFreeCount;
    creature->attachedObject = -1;
    creature->catchHeroOnLine();
    EXPECT_EQ(h->state, 5);
    // A dying hero refuses 47: the new point is given back, the state stays.
    creature->attachedObject = line;
    h->state = 4;
    creature->catchHeroOnLine();
    EXPECT_EQ(h->state, 4);
    EXPECT_EQ(h->heldSegment, -1);
    EXPECT_EQ(levelObjectState().chainPointFreeCount, freePoints);
    expectIntact();
}

} // namespace
} // namespace kelvra::test
