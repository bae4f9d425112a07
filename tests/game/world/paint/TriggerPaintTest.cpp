/*
 * Paints trigger objects from a small hand-made table and identifies the sprite frame that appears
 * at each place. A test fills the table and its grid through triggers(), places the hero's box,
 * calls TriggerObjectsDraw and reads the frame back by its colour. Drawing also changes state: it
 * selects a palette, advances platform counters, ends a platform's state and sets world animation
 * players. The tests therefore check those records as well as pixels, and successive draws within
 * a test build on one another.
 */
#include "game/world/paint/TriggerPaint.h"

#include "game/levels/loading/LevelLoadState.h"
#include "game/world/map/SpatialGrid.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "tests/game/world/WorldFixture.h"
#include "tests/game/world/paint/PaintSupport.h"

namespace kelvra::test {

namespace {

// A colour's index is its frame number, which frameAt relies on, so the colours must stay distinct
// after the picture drops their low bits. Black is left out because it is the background.
const std::vector<uint32_t> kColours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00,
                                        0x00FFFF, 0xFFFFFF, 0x808000, 0x008080};

// A trigger table filed in a grid of picture-sized cells over an open map, the view at (0, 0), and the
// hero's box wherever a test puts it.
class TriggerPaintTest : public WorldFixture {
  protected:
    void SetUp() override {
        WorldFixture::SetUp();
        // The load state is static and outlives a test, so it is reset before use as well as
        // afterwards.
        LevelLoadStaticsReset();
        installMap(std::vector<std::string>(30, std::string(40, '.')));
        canvas = std::make_unique<Canvas>(640, 480);
        hero = entityWithBox(0, 0, 0, 0, 0);
        entityTable().heroEntity = hero;
    }
    void TearDown() override {
        canvas.reset();
        LevelLoadStaticsReset(); // the triggers and world players lived in this test's pools
        WorldFixture::TearDown();
    }
    // Entries of x, y, width, height, kind code, parameter.
    void triggers(const std::vector<std::array<int16_t, 6>>& entries) {
        TriggerTables& t = levelLoad().triggers;
        t.triggerTable = newShortArray(static_cast<int32_t>(entries.size()) * trigger::kWords);
        // Cells are as large as the view, so every trigger these tests place falls in the first
        // cell.
        t.triggerGrid = GridCreate(4, 4, 640, 480);
        for (size_t i = 0; i < entries.size(); ++i) {
            const int32_t e = static_cast<int32_t>(i) * trigger::kWords;
            // The six values go into consecutive words starting at kX, so the order in the braces
            // must match the table's layout.
            for (int32_t w = 0; w < 6; ++w)
                (*t.triggerTable)[e + trigger::kX + w] = entries[i][size_t(w)];
            // The grid is given the entry's word offset, not its index: entry 1 is filed as
            // kWords. Its cell is the one holding its top-left corner.
            GridInsert(t.triggerGrid, t.triggerTable, e,
                       GridCellAt(t.triggerGrid, entries[i][0], entries[i][1]));
        }
    }
    void heroAt(int32_t x, int32_t y) {
        hero->boxLeft = x;
        hero->boxTop = y;
        hero->boxRight = x + 10;
        hero->boxBottom = y + 10;
    }
    // The colour index at (x, y), -1 for none.
    int32_t frameAt(int32_t x, int32_t y) const {
        // Both sides are compared as the picture stores them; a raw 0x808000 might not equal what
        // is read back.
        const int32_t c = canvas->at(x, y);
        for (size_t i = 0; i < kColours.size(); ++i)
            if (c == Canvas::shown(static_cast<int32_t>(kColours[i]))) return static_cast<int32_t>(i);
        return -1;
    }
    std::unique_ptr<Canvas> canvas;
    cEntity* hero = nullptr;
};

TEST_F(TriggerPaintTest, OnlyTheCurrentRestartPointLightsUpAndItsPaletteStays) {
    ASprite* marker = squareSprite(kColours, 4);
    // Palette 1 is a valid index only with a count of at least two, and squareSprite's colours
    // don't ask for a second one.
    marker->m_paletteCount = 2;
    setLevelSprite(12, marker);
    triggers({{100, 200, 32, 64, 1, 0}});
    EntityTable& e = entityTable();
    struct Case {
        const char* what;
        int32_t heroX;
        int32_t checkpointX;
        int32_t palette;
    };
    // The order matters: the second case leaves palette 1 selected, so the third proves that a
    // draw puts it back to 0. The restart point is the trigger's bottom centre, 100 + 32 / 2 = 116
    // and 200 + 64 = 264.
    const Case cases[] = {
        {"touched, another restart point is current", 110, 500, 0},
        {"touched and current", 110, 116, 1},
        {"current but not touched", 400, 116, 0},
    };
    for (const Case& c : cases) {
        heroAt(c.heroX, 220);
        e.checkpointX = c.checkpointX << 8;
        e.checkpointY = 264 << 8;
        canvas->clear();
        TriggerObjectsDraw();
        EXPECT_EQ(marker->getCurrentPalette(), c.palette) << c.what;
        EXPECT_EQ(frameAt(116 + 1, 264 + 1), 0) << c.what << ": frame 0 at the bottom centre";
    }
}

TEST_F(TriggerPaintTest, APlatformAnimatesAtHalfRateAndComesToRestAtItsLastAframe) {
    // Animation 0: four aframes (frames 0-3); animation 5: three (frames 5-7).
    setLevelSprite(14, squareSprite(kColours, 4, {4, 1, 1, 1, 1, 3}));
    // The last value, 9, is where this platform's record starts in the state array, so it uses the
    // second of two records of 9 ints.
    triggers({{100, 200, 96, 16, 5, 9}});
    IntArray* records = levelLoad().triggers.fallingPlatformStates = newIntArray(18);
    std::vector<int32_t> shown;
    for (int32_t n = 0; n < 8; ++n) {
        canvas->clear();
        TriggerObjectsDraw();
        shown.push_back(frameAt(101, 201));
    }
    // Draw n shows aframe (n + 1) / 2 modulo 4: draws 1 and 2 both give 1, and draw 7 gives 4,
    // which wraps to 0.
    EXPECT_EQ(shown, (std::vector<int32_t>{0, 1, 1, 2, 2, 3, 3, 0}));

    // State 4 from counter 0, drawn at the record's y.
    (*records)[9 + 1] = 4;
    (*records)[9 + 6] = 300 << 8;
    (*records)[9 + 8] = 0;
    // The state is read after the draw, and 100 is added once it is no longer 4, so the list shows
    // both the frame and the moment the state ended.
    shown.clear();
    for (int32_t n = 0; n < 5; ++n) {
        canvas->clear();
        TriggerObjectsDraw();
        shown.push_back((*records)[9 + 1] == 4 ? frameAt(101, 301) : 100 + frameAt(101, 201));
    }
    // Aframes 0, 1, 1 of animation 5, then its last (2) puts the platform back to state 0 with counter 0.
    EXPECT_EQ(shown, (std::vector<int32_t>{5, 6, 6, 100 + -1, 100 + 0}));
    // The fourth draw reset the counter to 0 and the fifth, at rest again, advanced it to 1.
    EXPECT_EQ((*records)[9 + 8], 1);

    // A parameter outside the records draws nothing.
    levelLoad().triggers.fallingPlatformStates = newIntArray(9);
    canvas->clear();
    TriggerObjectsDraw();
    EXPECT_EQ(canvas->count(0), 640 * 480);
}

TEST_F(TriggerPaintTest, TheHoldTargetShowsTheProgressAndItsWorldAnimationOutsideTheHoldState) {
    // Animation 2 owns frames 2 to 5, so aframe 2 is frame 4. Animation 4 has frame 4 as its
    // single aframe, which is why both targets below expect 4.
    setLevelSprite(12, squareSprite(kColours, 4, {1, 1, 4, 1, 1}));
    triggers({{100, 200, 32, 64, 20, 0}, {300, 200, 32, 64, -20, 0}});
    HudTables& hud = levelLoad().hud;
    hud.worldAnimPlayers = newObjectArray(nullptr, 4);
    // Twelve ints for four players give three a player; the first two hold the place, here the
    // trigger's centre x and its top y.
    hud.worldAnimSlots = newIntArray(12);
    for (int32_t k = 0; k < 4; ++k) {
        auto* p = newObject<ZRLibPlayer>();
        // Animation -1 marks a player with nothing to show, so a 17 found later was set by the
        // draw.
        p->m_animation = -1;
        (*hud.worldAnimPlayers)[k] = p;
    }
    auto shows17 = [&] { return static_cast<ZRLibPlayer*>((*hud.worldAnimPlayers)[0])->m_animation == 17; };
    world().tables.holdActionCount = 2;
    heroAt(110, 220);
    hero->state = 48;
    TriggerObjectsDraw();
    EXPECT_EQ(frameAt(117, 265), 4) << "animation 2 at aframe 2";
    EXPECT_FALSE(shows17()) << "holding";
    EXPECT_EQ(frameAt(317, 265), 4) << "the used target: animation 4";
    // The hero still touches the target, so leaving state 48 is the one change that brings up
    // animation 17.
    hero->state = 0;
    TriggerObjectsDraw();
    EXPECT_TRUE(shows17());
    EXPECT_EQ((*hud.worldAnimSlots)[0], 116);
    EXPECT_EQ((*hud.worldAnimSlots)[1], 200);
    // Stepping off must also take animation 17 away again, not merely stop it from being set.
    heroAt(400, 50);
    canvas->clear();
    TriggerObjectsDraw();
    EXPECT_EQ(frameAt(117, 265), 1) << "untouched: animation 1";
    EXPECT_FALSE(shows17());
}

} // namespace

} // namespace kelvra::test
