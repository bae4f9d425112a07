// HUD slots (opening, shown, closing, the close of every slot, events already shown or no slot free) and
// HUD pins (the same pin again, the pin farthest behind the hero given up, removal by label, the leader
// line and its label).
#include <algorithm>
#include <string>

#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelLoaders.h"
#include "tests/game/levels/hud/HudFixture.h"

namespace kelvra::test {
namespace {

constexpr int32_t kSlotSpriteSlot = 28;
constexpr int32_t kEventWords = 6;

class HudSlotsTest : public HudFixture {
  protected:
    void SetUp() override {
        HudFixture::SetUp();
        // A slot sprite with animations 0 to 8 of two 40 ms frames each: a 6 x 6 square of its own colour.
        tools::SpriteSource s;
        for (int32_t a = 0; a < 9; ++a) {
            tools::SpriteModule m;
            m.kind = 2;
            m.width = m.height = 6;
            m.colour = 0xFF000000u | uint32_t(20 * (a + 1)) << 16 | 0x80u;
            s.modules.push_back(m);
            s.fmodules.push_back({a, -3, -3, 0});
            s.frames.push_back({1, a, 0, {-3, -3, 6, 6}});
            s.aframes.push_back({a, 1, 0, 0, 0});
            s.aframes.push_back({a, 1, 0, 0, 0});
            s.anims.push_back({2, 2 * a});
        }
        s.flags = tools::fitSpriteFlags(s);
        setSlot(kSlotSpriteSlot, spriteOf(s));
        HudPlayersCreate();
        // Events 0..6 at (100 + 10 e, 200 + e), kind e % 2.
        ShortArray* events = newShortArray(7 * kEventWords);
        for (int32_t e = 0; e < 7; ++e) {
            (*events)[kEventWords * e] = int16_t(100 + 10 * e);
            (*events)[kEventWords * e + 1] = int16_t(200 + e);
            (*events)[kEventWords * e + 3] = int16_t(e % 2);
        }
        levelLoad().triggers.scriptedEventTable = events;
    }
    static ZRLibPlayer* player(int32_t k) {
        return static_cast<ZRLibPlayer*>((*levelLoad().hud.hudSlotPlayers)[k]);
    }
    static std::vector<int32_t> ints(IntArray* a) {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < a->length(); ++i)
            out.push_back((*a)[i]);
        return out;
    }
    static std::vector<int32_t> entries() { return ints(levelLoad().hud.hudSlotEntries); }
    static std::vector<int32_t> states() { return ints(levelLoad().hud.hudSlotStates); }
    static int32_t event(int32_t e) { return kEventWords * e; }
    // What the closing call of the level events does to a slot.
    static void close(int32_t k) {
        (*levelLoad().hud.hudSlotStates)[k] = 2;
        AnimPlayerSetAnim(player(k), (*levelLoad().hud.hudSlotAnims)[k] + 1, 1);
    }
};

TEST_F(HudSlotsTest, OpenShowCloseAndClearAll) {
    HudSlotStart(event(0));
    HudSlotStart(event(1));
    EXPECT_EQ(entries(), (std::vector<int32_t>{event(0), event(1), -1, -1, -1}));
    EXPECT_EQ(states(), (std::vector<int32_t>{0, 0, -1, -1, -1}));
    EXPECT_EQ(player(0)->m_animation, 3) << "kind 0 opens with 3";
    EXPECT_EQ(player(1)->m_animation, 6) << "kind 1 opens with 6";
    EXPECT_EQ(player(0)->m_loops, 0);

    setView(40, 30);
    HudSlotsUpdate();
    EXPECT_EQ(std::pair(player(1)->m_x, player(1)->m_y), std::pair(110 - 40, 201 - 30)) << "on screen";

    // The opening plays once (two 40 ms frames), then the shown animation repeats for ever.
    for (int i = 0; i < 4; ++i)
        HudSlotsUpdate();
    EXPECT_EQ(states(), (std::vector<int32_t>{1, 1, -1, -1, -1}));
    EXPECT_EQ(player(0)->m_animation, 4);
    EXPECT_EQ(player(0)->m_loops, -2);
    for (int i = 0; i < 20; ++i)
        HudSlotsUpdate();
    EXPECT_EQ(states(), (std::vector<int32_t>{1, 1, -1, -1, -1})) << "shown never ends by itself";

    clearScreen();
    HudSlotsDraw();
    EXPECT_NE(pixel(screen, player(0)->m_x, player(0)->m_y), 0);
    EXPECT_NE(pixel(screen, player(1)->m_x, player(1)->m_y), 0);

    // Held while a sequence runs.
    levels().play.sequenceActive = 1;
    const int32_t aframe = player(0)->m_aframe, time = player(0)->m_time;
    HudSlotsUpdate();
    EXPECT_EQ(std::pair(player(0)->m_aframe, player(0)->m_time), std::pair(aframe, time));
    clearScreen();
    HudSlotsDraw();
    EXPECT_EQ(paintedBox(screen), Box{});
    levels().play.sequenceActive = 0;

    // The first closing animation that ends closes every slot.
    close(1);
    for (int i = 0; i < 4 && entries()[0] != -1; ++i)
        HudSlotsUpdate();
    EXPECT_EQ(entries(), (std::vector<int32_t>(5, -1)));
    EXPECT_EQ(states(), (std::vector<int32_t>(5, -1)));
    EXPECT_EQ(player(0)->m_animation, -1);
    EXPECT_EQ(player(1)->m_animation, -1);
}

TEST_F(HudSlotsTest, AnEventAlreadyShownOrNoFreeSlotChangesNothing) {
    for (int32_t e = 0; e < 5; ++e)
        HudSlotStart(event(e));
    HudSlotsUpdate();
    const std::vector<int32_t> before = entries();
    const int32_t aframe = player(0)->m_aframe;
    HudSlotStart(event(0));
    HudSlotStart(event(6));
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(player(0)->m_aframe, aframe) << "the shown slot's player is not restarted";
}

// Event data can name a kind whose animations the slot sprite lacks: the slot holds still, reported once.
TEST_F(HudSlotsTest, AnimationTheSpriteLacksHoldsTheSlotWithOneDiagnostic) {
    (*levelLoad().triggers.scriptedEventTable)[event(2) + 3] = 5; // animations 18 to 20 of 0 to 8
    HudSlotStart(event(2));
    testing::internal::CaptureStdout();
    for (int i = 0; i < 5; ++i) {
        HudSlotsUpdate();
        HudSlotsDraw();
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(states(), (std::vector<int32_t>{0, -1, -1, -1, -1}));
    EXPECT_EQ(player(0)->m_animation, 18) << "opening";
    EXPECT_EQ(std::pair(player(0)->m_x, player(0)->m_y), std::pair(120, 202)) << "still placed";
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

class HudPinsTest : public HudFixture {
  protected:
    void SetUp() override {
        HudFixture::SetUp();
        HudPinTableCreate();
        hero->x = 500 << 8;
        setTexts({{274, u"AB"}, {275, u"C"}});
    }
    static std::vector<int32_t> pin(int32_t p) {
        IntArray* t = levelLoad().hud.hudPinTable;
        return {(*t)[5 * p], (*t)[5 * p + 1], (*t)[5 * p + 2], (*t)[5 * p + 3], (*t)[5 * p + 4]};
    }
    static std::vector<int32_t> xs() {
        std::vector<int32_t> out;
        for (int32_t p = 0; p < kHudPinCount; ++p)
            out.push_back(pin(p)[0]);
        return out;
    }
};

TEST_F(HudPinsTest, AddKeepsSixAndGivesUpTheOneFarthestBehind) {
    HudPinAdd(600, 10, 0, 1, 3);
    HudPinRemove(9);
    HudPinAdd(600, 10, 0, 0, 3);
    EXPECT_EQ(xs(), (std::vector<int32_t>{600, -1, -1, -1, -1, -1})) << "the same pin again, with free pins";
    EXPECT_EQ(pin(0), (std::vector<int32_t>{600, 10, 0, 1, 3}));

    // Six pins at or right of the hero: a seventh is dropped.
    for (int32_t x : {500, 700, 800, 900, 1000})
        HudPinAdd(x, 20, 0, 1, 4);
    HudPinAdd(1100, 20, 0, 1, 5);
    EXPECT_EQ(xs(), (std::vector<int32_t>{600, 500, 700, 800, 900, 1000}));

    // Behind the hero: the farthest behind goes, the first of equals.
    hero->x = 850 << 8;
    HudPinAdd(1100, 20, 0, 1, 5);
    EXPECT_EQ(xs(), (std::vector<int32_t>{600, 1100, 700, 800, 900, 1000}));
    HudPinAdd(1200, 20, 0, 1, 6);
    EXPECT_EQ(xs(), (std::vector<int32_t>{1200, 1100, 700, 800, 900, 1000}));

    // Two pins share label 4: only the first goes.
    HudPinRemove(4);
    EXPECT_EQ(xs(), (std::vector<int32_t>{1200, 1100, -1, 800, 900, 1000}));
    EXPECT_EQ(pin(2), (std::vector<int32_t>(5, -1)));
}

// The label sits on a white rule as long as itself, one end at the pinned point, with a 10-pixel tick
// going down and away from the label.
TEST_F(HudPinsTest, LeaderLineAndLabel) {
    setView(100, 50);
    HudPinAdd(300, 200, 0, 1, 0); // label right of (200, 150)
    HudPinAdd(300, 300, 0, 0, 1); // label left of (200, 250)
    HudPinsDraw();
    const int32_t right = 2 * 6 + 4 + 5; // "  AB  ": four spaces of 3 and A, B
    const int32_t left = 2 * 6 + 6;      // "  C  "
    for (auto [x, y, white] : {std::tuple{200, 150, true},
                               {200 + right, 150, true},
                               {201 + right, 150, false},
                               {195, 155, true},
                               {205, 155, false},
                               {190, 160, true},
                               {200 - left, 250, true},
                               {199 - left, 250, false},
                               {205, 255, true},
                               {195, 255, false},
                               {210, 260, true}})
        EXPECT_EQ(pixel(screen, x, y) == 0xFFFF, white) << x << ", " << y;
    // The text stands on the rule: right of the point for side 1, left of it for side 0.
    const Box box = paintedBox(screen);
    EXPECT_EQ(box.x0, 200 - left);
    EXPECT_EQ(box.x1, 200 + right + 1);
    EXPECT_NE(pixel(screen, 200 + 6 + 2, 145), 0) << "A, above the rule";
    EXPECT_NE(pixel(screen, 200 - 6 - 3, 245), 0) << "C, above the rule";
}

} // namespace
} // namespace kelvra::test
