// The entity core on the sample level 1, loaded from the data builder's packs and played by the play
// state's own update (its triggers and sequences left out, so nothing takes the hero away): every
// entity stays out of the solid cells and is filed where it stands, and the hero climbs the 1:1 slope
// and stops at the exit's face where the map's art puts them.
#include <fstream>
#include <string>
#include <vector>

#include "game/entities/core/EntityBoxes.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/creatures/CreatureTypes.h"
#include "game/entities/hero/HeroFrame.h"
#include "game/levels/LevelsState.h"
#include "game/levels/play/PlayState.h"
#include "game/world/map/PlayMap.h"
#include "game/world/map/SpatialGrid.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "tests/game/levels/loading/SampleLevelFixture.h"

namespace kelvra::test {
namespace {

constexpr int32_t kTile = 32;
constexpr int32_t kKeyRight = 4;
constexpr int32_t kHeroFlagLedge = 9;

int32_t px(int32_t v) {
    return (v + 128) >> 8;
}

// Level 1's play map as drawn in its source, row by row.
std::vector<std::string> level1Art() {
    std::ifstream in(KELVRA_SOURCE_DIR "/data/levels/level1/play.txt");
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) rows.push_back(line);
    return rows;
}

class SampleLevelEntitiesTest : public SampleLevelFixture {
  protected:
    void SetUp() override {
        SampleLevelFixture::SetUp();
        zrlib().frameKeys = newByteArray(kGameKeyCount);
        zrlib().liveKeys = newByteArray(kGameKeyCount);
        loadLevel();
        installCosineTable(); // the boot's, not the level's
        HeroInstall();
        CreatureTypesInstall();
        // Nothing scripted: the triggers and sequences of the level are other checks' business.
        PlayCalls& c = playCalls();
        c.triggersFindTouched = [] {};
        c.cutsceneStep = [] {};
        art = level1Art();
        ASSERT_EQ(art.size(), 15u);
        hero = entityTable().heroEntity;
        ASSERT_NE(hero, nullptr);
    }
    void TearDown() override {
        PlayCallsReset();
        EntityTypesReset();
        zrlib().frameKeys = zrlib().liveKeys = nullptr;
        zrlib().trigTable = nullptr;
        SampleLevelFixture::TearDown();
    }

    void playFrame(bool walkRight) {
        (*zrlib().liveKeys)[kKeyRight] = walkRight ? 5 : 0;
        stepFrame(40);
        ZRLib::updateKeys();
        PlayStateUpdate();
    }

    char cell(int32_t column, int32_t row) const {
        if (row < 0 || row >= static_cast<int32_t>(art.size()) || column < 0 ||
            column >= static_cast<int32_t>(art[row].size()))
            return '.';
        return art[row][column];
    }
    // The art's solid ground (G g D R, code 25) and its walls and ledges (E W w, code 24).
    bool solid(int32_t column, int32_t row) const {
        const char c = cell(column, row);
        return c == 'G' || c == 'g' || c == 'D' || c == 'R' || c == 'E' || c == 'W' || c == 'w';
    }
    // A solid cell under any pixel of the box, its edges read as the tile code reads them.
    std::string solidUnder(const cEntity* e) const {
        if (e->boxRight <= e->boxLeft || e->boxBottom <= e->boxTop) return "";
        for (int32_t r = e->boxTop / kTile; r <= e->boxBottom / kTile; ++r)
            for (int32_t c = e->boxLeft / kTile; c <= e->boxRight / kTile; ++c)
                if (solid(c, r))
                    return "cell (" + std::to_string(c) + ", " + std::to_string(r) + ") '" + cell(c, r) + "'";
        return "";
    }

    std::vector<std::string> art;
    cEntity* hero = nullptr;
};

TEST_F(SampleLevelEntitiesTest, TwoHundredFramesKeepEveryoneOutOfTheGroundAndFiledWhereTheyAre) {
    ShortArray* grid = world().grid.entityGrid;
    ASSERT_NE(grid, nullptr);
    int32_t creatures = 0;
    for (int32_t frame = 0; frame < 200; ++frame) {
        playFrame(false);
        for (int32_t i = 0; i < entityTable().entityCount; ++i) {
            cEntity* e = entityAt(i);
            if (!e || e->type == -1) continue;
            if (frame == 0 && e != hero) ++creatures;
            EXPECT_EQ(solidUnder(e), "") << "frame " << frame << ": entity " << i << " of type " << e->type;
            // The hero is filed where the level put it; its own frame does not move it in the grid.
            if (e == hero) continue;
            EXPECT_EQ(e->gridCell, GridCellAt(grid, px(e->x), px(e->y)))
                << "frame " << frame << ": entity " << i << " of type " << e->type;
        }
        if (HasFailure()) return;
    }
    EXPECT_GE(creatures, 4) << "the walker, the crawler, the wheel and the imp";
}

// The hero set on the 1:1 slope's lowest pixels walks up it, its feet on the slope's surface (the cell's
// bottom-left to top-right corner), onto the platform at its top; set on the ground before the exit, it
// walks into the exit's face and stops with its box one pixel left of the face's column, never in it,
// and with the flag that lets it take hold of the face's edge.
TEST_F(SampleLevelEntitiesTest, TheHeroClimbsTheSlopeAndStopsAtTheExitsFace) {
    int32_t slopeColumn = -1, slopeRow = -1;
    for (int32_t r = 0; r < static_cast<int32_t>(art.size()); ++r)
        if (const auto c = art[r].find('/'); c != std::string::npos) {
            slopeColumn = static_cast<int32_t>(c);
            slopeRow = r;
        }
    ASSERT_GE(slopeColumn, 0) << "the art has a 1:1 slope";
    const int32_t left = slopeColumn * kTile, bottom = (slopeRow + 1) * kTile;
    const int32_t platformTop = slopeRow * kTile;
    ASSERT_EQ(cell(slopeColumn + 1, slopeRow), 'P') << "a platform at its top";

    const auto place = [&](int32_t x, int32_t y) {
        hero->x = hero->prevX = x << 8;
        hero->y = hero->prevY = y << 8;
        hero->vx = hero->vy = 0;
        hero->flags |= 1 << kFlagOnGround;
        hero->triggerIndex = -1;
        EntityRectUpdate(hero);
    };
    // The level's first frames settle the hero in its start state on the ground.
    for (int32_t frame = 0; frame < 10; ++frame)
        playFrame(false);
    ASSERT_EQ(hero->state, 0);

    place(left + 4, bottom - 5);
    int32_t onSlope = 0, onPlatform = 0, lastFeet = 0;
    for (int32_t frame = 0; frame < 12; ++frame) {
        playFrame(true);
        const int32_t x = px(hero->x), feet = px(hero->y);
        if (hero->boxRight < left + kTile) {
            // The surface under the box's leading edge, 1 up for 1 across; the feet keep 3 pixels above
            // the ground.
            const int32_t surface = bottom - 1 - (hero->boxRight - left);
            EXPECT_NEAR(feet, surface - 3, 2) << "frame " << frame << " edge " << hero->boxRight;
            ++onSlope;
        } else if (x < (slopeColumn + 4) * kTile) {
            // Carried up off the slope's top, the hero may hop before it lands; it never sinks in.
            EXPECT_LE(feet, platformTop - 3 + 2) << "on the platform, frame " << frame;
            lastFeet = feet;
            ++onPlatform;
        }
    }
    EXPECT_GE(onSlope, 3);
    EXPECT_GE(onPlatform, 2);
    EXPECT_NEAR(lastFeet, platformTop - 3, 2) << "landed on the platform";
    EXPECT_TRUE(hero->hasFlag(kFlagOnGround)) << "standing on the platform";

    // The exit's face: the first column of 'W' and 'w' standing on the ground row.
    const int32_t groundRow = 13;
    int32_t face = -1;
    for (int32_t c = 0; c < static_cast<int32_t>(art[groundRow].size()) && face < 0; ++c)
        if (cell(c, groundRow) == 'W' && cell(c, groundRow - 1) == 'w') face = c;
    ASSERT_GT(face, 5);
    place((face - 8) * kTile, groundRow * kTile - 1);
    int32_t rightmost = 0;
    bool ledge = false;
    for (int32_t frame = 0; frame < 40; ++frame) {
        playFrame(true);
        EXPECT_EQ(solidUnder(hero), "") << "frame " << frame;
        rightmost = std::max(rightmost, hero->boxRight);
        // Facing the face with open air before it, the hero may take hold of its edge.
        if (hero->boxRight == face * kTile - 1 && hero->hasFlag(kHeroFlagLedge)) ledge = true;
        if (HasFailure()) return;
    }
    EXPECT_EQ(rightmost, face * kTile - 1) << "one pixel left of the face";
    EXPECT_TRUE(ledge);
}

} // namespace
} // namespace kelvra::test
