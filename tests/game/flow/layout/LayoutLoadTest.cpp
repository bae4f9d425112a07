// The layout pack loaded into its table: words, links, the item chain, players, touch tables and the
// screen-2 selectors; and damaged packs refused whole.
#include "gamelib/sprite/AnimationPlayer.h"
#include "tests/game/flow/layout/LayoutFixture.h"

namespace kelvra::test {
namespace {

using nlohmann::json;

// Four screens: 0 with duplicate names, two rectangles and a touch button it keeps no table for; 1 a
// chain of three items over list 1; 2 a level selector with a linked name and number; 3 only a touch
// button.
json fourScreens() {
    return json::parse(R"([
      { "records": [
        { "rect": { "x": 1, "y": 2, "width": 3, "height": 4 } },
        { "text": { "name": "a", "x": 10, "y": 20, "width": 100, "height": 30, "text": 200, "font": 1,
                    "anchor": 3, "flags": 4, "link": "b", "palette": 2, "highlight": 3, "scroll": 24 } },
        { "text": { "name": "b", "x": 11, "y": 21, "width": 50, "height": 10, "text": 7 } },
        { "frame": { "name": "a", "x": 5, "y": 6, "frame": 9 } },
        { "number": { "name": "n", "x": 1, "y": 2, "width": 3, "height": 4, "value": -5, "link": "a",
                      "font": 2, "anchor": 17, "flags": 1, "digits": 3 } },
        { "touch": { "x": 0, "y": 0, "width": 9, "height": 9, "slot": 3 } },
        { "rect": { "x": 7, "y": 8, "width": 600, "height": 400 } },
        { "anim": { "x": 30, "y": 40, "animation": 1 } } ] },
      { "records": [
        { "item": { "name": "i1", "y": 100, "state": 1, "animation": 2, "next": "i2", "text": "t1" } },
        { "item": { "name": "i2", "y": 173, "animation": 2, "next": "i3", "text": "t2" } },
        { "item": { "name": "i3", "y": 246, "animation": 2, "text": "t3" } },
        { "text": { "name": "t1", "list": 1, "link": "s1" } },
        { "text": { "name": "s1", "list": 3 } },
        { "text": { "name": "t2", "list": 1 } },
        { "text": { "name": "t3", "list": 1 } },
        { "selection": { "kind": 1, "link": "i1", "trigger": 1 } },
        { "touch": { "x": -5, "y": 3, "width": -7, "height": 9, "slot": 10 } },
        { "touch": { "x": 600, "y": 400, "width": 31, "height": 17, "slot": 11 } },
        { "touch": { "x": 1, "y": 2, "width": 3, "height": 4, "slot": 1 } } ] },
      { "records": [
        { "selector": { "name": "sel", "x": 3, "y": 4, "animation": 5, "previous": 5, "next": 6 } },
        { "text": { "name": "lvl", "list": 2, "link": "sel" } },
        { "number": { "name": "num", "link": "sel", "digits": 2, "value": 1 } },
        { "selection": { "kind": 2, "link": "sel", "trigger": 1, "target": 3 } },
        { "selection": { "kind": 0, "trigger": 2 } },
        { "progress": { "x": 1, "y": 2, "animation": 3 } },
        { "touch": { "x": 10, "y": 10, "width": 5, "height": 5, "slot": 1 } },
        { "touch": { "x": 20, "y": 20, "width": 7, "height": 3, "slot": 2 } } ] },
      { "records": [ { "touch": { "x": 1, "y": 1, "width": 1, "height": 1, "slot": 1 } } ] }
    ])");
}

// The table the four screens load into, with the screen-2 selector starting at `selector`.
std::vector<int32_t> expectedTable(int32_t selector) {
    std::vector<int32_t> t = {5, 54, 144, 190, 190};
    auto add = [&t](std::initializer_list<int32_t> words) { t.insert(t.end(), words); };
    // Screen 0: text a links b (21); the number links the later "a", the frame (37).
    add({0, 200, 21, 10, 20, 100, 30, 1, 3, 4, 0, 2, 2, 3, 24, 0});
    add({0, 7, -1, 11, 21, 50, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    add({1, 9, 5, 6});
    add({8, -5, 37, 1, 2, 3, 4, 2, 17, 1, 3});
    add({2, 0});
    // Screen 1: the items (word 2 resolves id 0, word 3 the previous item); list 1 starts with two hidden
    // entries, so the chain shows entries 2, 3 and 4, and the second text of the first item entry 2.
    add({7, 1, 54, -1, 61, 1, 75});
    add({7, 0, 54, 54, 68, 2, 107});
    add({7, 0, 54, 61, -1, 3, 123});
    add({0, 2, 91, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0});
    add({0, 2, -1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0});
    add({0, 3, -1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0});
    add({0, 4, -1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0});
    add({3, 1, 54, 1, 0});
    // Screen 2: the back selection's missing link is id 3, which only screen 1 carries: none here.
    add({4, selector, 3, 4, 5, 5, 6});
    add({0, 0, 144, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0});
    add({8, 1, 144, 0, 0, 0, 0, 0, 0, 0, 2});
    add({3, 2, 144, 1, 3});
    add({3, 0, -1, 2, 0});
    add({6, 4});
    // The rectangles: screen 0's second one, the others the default.
    add({7, 8, 600, 400, 0, 0, 640, 480, 0, 0, 640, 480, 0, 0, 640, 480});
    return t;
}

class LayoutLoadTest : public LayoutFixture {};

TEST_F(LayoutLoadTest, FourScreensLoadWordByWord) {
    for (auto [level, selector] : {std::pair{0, 0}, {4, 3}}) {
        SCOPED_TRACE("currentLevel " + std::to_string(level));
        levels().play.currentLevel = level;
        TouchTables& t = flow().touch;
        for (IntArray* table : {t.touchRectsScreen1, t.touchRectsScreen4, t.touchRectsScreen6})
            (*table)[0] = 99; // a load rebuilds the tables from scratch
        std::string why;
        ASSERT_TRUE(load(fourScreens(), &why)) << why;
        const std::vector<int32_t> words = tableWords(), expected = expectedTable(selector);
        ASSERT_EQ(words.size(), expected.size());
        for (size_t i = 0; i < words.size(); ++i)
            EXPECT_EQ(words[i], expected[i]) << "word " << i;
        EXPECT_EQ(LayoutScreenCount(), 4);

        std::vector<int32_t> screen1(44, 0);
        for (auto [at, values] :
             {std::pair{0, std::vector<int32_t>{1, 2, 3, 4}}, {36, {-5, 3, -7, 9}}, {40, {600, 400, 31, 17}}})
            std::copy(values.begin(), values.end(), screen1.begin() + at);
        EXPECT_EQ(ints(t.touchRectsScreen1), screen1);
        // Halves toward minus infinity: -7 / 2 is -4 here.
        EXPECT_EQ(ints(t.touchCentresScreen1), (std::vector<int32_t>{-9, 7, 615, 408}));
        EXPECT_EQ(ints(t.touchRectsScreen2), (std::vector<int32_t>{10, 10, 5, 5, 20, 20, 7, 3, 0, 0, 0, 0}));
        EXPECT_EQ(ints(t.touchCentresScreen2), (std::vector<int32_t>{12, 12, 23, 21}));
        for (IntArray* untouched :
             {t.touchRectsScreen4, t.touchRectsSoftkeys, t.touchRectsScreen6, t.touchRectsScreen11})
            EXPECT_EQ(ints(untouched), std::vector<int32_t>(size_t(untouched->length()), 0));

        // One player per anim, item and progress record, in pack order, at its place, from frame 0.
        ObjectArray* players = flow().layout.layoutPlayers;
        ASSERT_EQ(players->length(), 5);
        const int32_t places[5][3] = {{30, 40, 1}, {0, 100, 2}, {0, 173, 2}, {0, 246, 2}, {1, 2, 3}};
        for (int32_t i = 0; i < 5; ++i) {
            auto* p = static_cast<ZRLibPlayer*>((*players)[i]);
            EXPECT_EQ((std::vector<int32_t>{p->m_x, p->m_y, p->m_animation, p->m_aframe, p->m_loops,
                                            p->m_finished}),
                      (std::vector<int32_t>{places[i][0], places[i][1], places[i][2], 0, -2, 0}))
                << "player " << i;
        }
        EXPECT_EQ(flow().layout.menuFocusItem, 54) << "the focused item of the first page's screen";
        EXPECT_EQ(flow().layout.menuListTopItem, 54);
        EXPECT_TRUE(programStopReason().empty());
    }
}

TEST_F(LayoutLoadTest, AnEmptyScreenHasNoRecordsAndTheWholeScreen) {
    ASSERT_TRUE(
        load(json::parse(R"([ { "records": [] }, { "records": [ { "frame": { "frame": 1 } } ] } ])")));
    EXPECT_EQ(tableWords(), (std::vector<int32_t>{3, 3, 7, 1, 1, 0, 0, 0, 0, 640, 480, 0, 0, 640, 480}));
}

TEST_F(LayoutLoadTest, DamagedPacksAreRefusedWholeWithOneDiagnostic) {
    auto text = [](int8_t id, int8_t link) {
        std::vector<uint8_t> r(19, 0);
        r[1] = uint8_t(id);
        r[14] = uint8_t(link);
        return r;
    };
    std::vector<uint8_t> touchSlot0(11, 0);
    touchSlot0[0] = 9;
    const std::vector<uint8_t> frame = {1, 0, 0, 0, 0, 0, 5};
    std::vector<uint8_t> frameThenType10 = frame;
    frameThenType10.push_back(10);
    const struct {
        const char* name;
        std::vector<std::vector<uint8_t>> screens;
        const char* diagnostic;
    } cases[] = {
        {"cut inside a record",
         {frame, {0, 0, 1}},
         "screen 1, byte 0: the entry ends inside a record of type 0"},
        {"type 10", {{}, frameThenType10}, "screen 1, byte 7: record type 10 is unknown"},
        {"a link above the largest id", {text(2, 3)}, "screen 0, byte 14: link 3 is above the largest id 2"},
        {"an id above 127", {text(-1, 0)}, "screen 0, byte 1: id 255 is above 127"},
        {"slot 0 on screen 1",
         {{}, touchSlot0},
         "screen 1, byte 10: touch slot 0 is outside the screen's table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        programStopReset();
        ASSERT_TRUE(load(fourScreens()));
        serveScreens(c.screens);
        std::string why;
        EXPECT_FALSE(InterfaceLayoutLoad(&why));
        EXPECT_EQ(why, std::string("pack \"/layouts\" ") + c.diagnostic);
        EXPECT_NE(programStopReason().find(why), std::string::npos) << programStopReason();
        EXPECT_EQ(flow().layout.layoutTable, nullptr) << "the old layout is dropped with the bad one";
        EXPECT_EQ(ints(flow().touch.touchRectsScreen1), std::vector<int32_t>(44, 0));
        // Everything that reads the layout answers "none".
        EXPECT_EQ(LayoutScreenCount(), 0);
        EXPECT_EQ(LayoutFirstSelectable(1), -1);
        EXPECT_EQ(LayoutItemTextId(54), -1);
        LayoutDraw(1, 0, 0);
        LayoutScreenUpdate(1);
    }
}

TEST_F(LayoutLoadTest, ResetDropsEverythingAndMayRunTwice) {
    ASSERT_TRUE(load(fourScreens()));
    ObjectArray* players = flow().layout.layoutPlayers;
    LayoutStateReset();
    EXPECT_EQ((*players)[0], nullptr);
    EXPECT_EQ(flow().layout.layoutTable, nullptr);
    EXPECT_EQ(flow().layout.layoutPlayers, nullptr);
    EXPECT_EQ(flow().canvas.layoutElementSprite, nullptr);
    EXPECT_EQ(flow().menus.menuPageScreens, nullptr);
    LayoutStateReset();
    EXPECT_EQ(flow().layout.layoutTable, nullptr);
}

} // namespace
} // namespace kelvra::test
