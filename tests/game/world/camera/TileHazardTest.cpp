// Play mode 1's deadly walls: which contacts kill, the sweep of the frame's scroll, and the box moved
// into map coordinates even when no damage may be dealt.
#include "game/world/camera/TileHazard.h"
#include "game/levels/LevelsState.h"
#include "game/world/map/TileCollision.h"
#include "tests/game/world/camera/CameraFixture.h"

namespace kelvra::test {
namespace {

using TileHazardTest = CameraFixture;

constexpr int32_t P = 256;

TEST_F(TileHazardTest, ContactsThatKill) {
    const std::vector<std::string> wallAndSteps = {"........", "...W....", "...W....",
                                                   "........", "..123...", "........"};
    const std::vector<std::string> solidRow = {"........", "........", "SSSSSSSS",
                                               "........", "........", "........"};
    struct Case {
        const char* what;
        const std::vector<std::string>* art;
        int32_t prevX, prevY, x, y; // pixels, view coordinates
        std::array<int32_t, 4> box;
        int32_t scrollPixels; // the view's rise this frame
        int8_t immune;
        int32_t moversDestroyed;
        bool killed;
    };
    const Case cases[] = {
        {"walking right into a wall", &wallAndSteps, 60, 80, 70, 80, {76, 40, 100, 80}, 0, 0, 0, true},
        {"standing on codes 1 to 3", &wallAndSteps, 86, 150, 86, 150, {70, 130, 100, 150}, 0, 0, 0, false},
        {"into a wall while immune", &wallAndSteps, 60, 80, 70, 80, {76, 40, 100, 80}, 0, 1, 0, false},
        {"into a wall while the movers are destroyed",
         &wallAndSteps,
         60,
         80,
         70,
         80,
         {76, 40, 100, 80},
         0,
         0,
         10,
         false},
        {"into a wall with moversDestroyed 9",
         &wallAndSteps,
         60,
         80,
         70,
         80,
         {76, 40, 100, 80},
         0,
         0,
         9,
         true},
        {"standing above a solid row, no scroll",
         &solidRow,
         40,
         50,
         40,
         50,
         {30, 20, 50, 50},
         0,
         0,
         0,
         false},
        {"standing while the view rose 96 px past the row",
         &solidRow,
         40,
         50,
         40,
         50,
         {30, 20, 50, 50},
         96,
         0,
         0,
         true},
    };
    world().map.playMode = 1;
    for (const Case& k : cases) {
        installMap(*k.art);
        seamLog().damage.clear();
        CameraState& c = camera();
        c.hazardImmune = k.immune;
        c.moversDestroyed = k.moversDestroyed;
        stepFrame(40);
        c.scrollSpeed = k.scrollPixels * P * 1000 / 40;
        cEntity* h = hero(0, 0);
        h->prevX = k.prevX * P;
        h->prevY = k.prevY * P;
        h->x = k.x * P;
        h->y = k.y * P;
        h->boxLeft = k.box[0];
        h->boxTop = k.box[1];
        h->boxRight = k.box[2];
        h->boxBottom = k.box[3];
        TileHazardCheck(h);
        EXPECT_EQ(seamLog().damage, k.killed ? std::vector<int32_t>{kHazardDamage} : std::vector<int32_t>{})
            << k.what;
    }
}

// The box in map coordinates: the view origin added, prevY lowered by the scroll, the contact row reset;
// level 6 at the top of its map runs on from the endless offset.
TEST_F(TileHazardTest, BoxInMapCoordinates) {
    world().map.playMode = 1;
    installMap({"........", "........", "........", "........"}, 32, 64, 32);
    CameraState& c = camera();
    c.hazardImmune = 1;
    c.scrollSpeed = 25600;
    c.endlessScrollLength = 500;
    c.endlessScrollOffset = 120;
    stepFrame(40);
    cEntity* h = hero(10, 20);
    h->prevY = 19 * P;
    IntArray& box = *world().map.tileCollisionBox;
    for (int32_t level : {0, 6}) {
        levels().play.currentLevel = level;
        box[kBoxContactRow] = 99;
        TileHazardCheck(h);
        const int32_t oy = 32; // the view is not at the top of the map, so level 6 uses it too
        EXPECT_EQ(box[kBoxX], (10 + 64) * P) << level;
        EXPECT_EQ(box[kBoxY], (20 + oy) * P) << level;
        EXPECT_EQ(box[kBoxPrevY], (19 + oy) * P + 1024) << level;
        EXPECT_EQ(box[kBoxVy], P - 1024) << level;
        EXPECT_EQ(box[kBoxLeft], h->boxLeft + 64) << level;
        EXPECT_EQ(box[kBoxBottom], h->boxBottom + oy) << level;
        EXPECT_EQ(box[kBoxContactRow], 0) << level;
    }
    TileLayerSetPosition(3, 64, 0);
    TileHazardCheck(h);
    EXPECT_EQ(box[kBoxY], (20 + 500 - 120) * P);
    levels().play.currentLevel = 0;
    TileHazardCheck(h);
    EXPECT_EQ(box[kBoxY], 20 * P);
    EXPECT_TRUE(seamLog().damage.empty());
}

} // namespace
} // namespace kelvra::test
