// Moves of a box over small drawn maps: the contact flags, where the walk stopped, the box in cells, and
// the beam row.
#include "game/world/map/TileCollision.h"
#include "tests/game/world/WorldFixture.h"

namespace kelvra::test {
namespace {

using TileCollisionTest = WorldFixture;

constexpr int32_t P = 256; // one pixel in 24.8

// One row of the table: the move and box fed in, then what must come back. Rows are filled by
// position, so a field added in the middle shifts the values after it in all of them.
struct Move {
    const char* what;
    std::vector<std::string> art;
    int32_t playMode;
    int32_t prevX, prevY, x, y; // 24.8
    // The direction picks which sides count: in the pocket rows start and end are equal, yet 0, 0
    // reports four sides and 1, 1 only two.
    int32_t vx, vy;
    std::array<int32_t, 4> box; // pixels at (x, y): left, top, right, bottom
    // Bits as the rows use them: 1 above, 2 floor, 4 wall on the left, 8 wall on the right; the
    // closed pocket gives 1 + 2 + 4 + 8 = 15.
    int32_t flags;
    int32_t endX, endY;
    // With a contact the sides come back as cells, pixels / 32 at the stopping point: 40, 10, 100,
    // 100 becomes 1, 0, 3, 3. In the rows without one they keep their pixels.
    std::array<int32_t, 4> boxAfter;
    int32_t contactRow;
};

TEST_F(TileCollisionTest, MovesOverDrawnMaps) {
    const std::vector<std::string> wallBeside = {"......", "...W..", "...W..", "000000", "......"};
    const std::vector<std::string> pocket = {"SSSSS", "S...S", "S...S", "SSSSS"};
    // The floor cell lies in column 0, straight under the wall. The box covers columns 0 to 2 of
    // row 3, so that corner is its only floor, and the row expects 4 without 2.
    const std::vector<std::string> cornerFloor = {".....", "W....", "W....", "0....", "....."};
    // The floor is row 4, from y 128. Falling from 40 in 32-pixel steps gives 72, 104, 136; the
    // last is the first inside row 4, hence the end at 136 instead of 200.
    const std::vector<std::string> drop = {"....", "....", "....", "....", "0000", "....", "....", "...."};
    const std::vector<std::string> ledge = {"....", "....", "....", "0000"};
    // Four columns wide, so a right side at 130 falls in column 4, one past the last.
    const std::vector<std::string> edge = {"....", "....", "..W.", "..0."};
    const std::vector<std::string> beam = {"....", ".C..", "....", "...."};
    // The post fills column 1, x 32 to 63. At the requested end the box spans 195 to 205, clear of
    // it; only the step at x 52, where it spans 47 to 57, meets the post.
    const std::vector<std::string> post = {".W......", ".W......", "........"};
    const Move moves[] = {
        {"walking right into a wall over a floor",
         wallBeside,
         0,
         60 * P,
         100 * P,
         70 * P,
         100 * P,
         1,
         0,
         {40, 10, 100, 100},
         2 | 8,
         70 * P,
         100 * P,
         {1, 0, 3, 3},
         0},
        {"walking left, the wall on the right is not counted",
         wallBeside,
         0,
         80 * P,
         100 * P,
         70 * P,
         100 * P,
         -1,
         0,
         {40, 10, 100, 100},
         2,
         70 * P,
         100 * P,
         {1, 0, 3, 3},
         0},
        {"standing still counts every side",
         pocket,
         0,
         80 * P,
         100 * P,
         80 * P,
         100 * P,
         0,
         0,
         {10, 10, 150, 100},
         15,
         80 * P,
         100 * P,
         {0, 0, 4, 3},
         0},
        {"moving down and right counts two sides",
         pocket,
         0,
         80 * P,
         100 * P,
         80 * P,
         100 * P,
         1,
         1,
         {10, 10, 150, 100},
         2 | 8,
         80 * P,
         100 * P,
         {0, 0, 4, 3},
         0},
        {"a floor only at the corner of a wall is the wall's",
         cornerFloor,
         0,
         40 * P,
         100 * P,
         40 * P,
         100 * P,
         0,
         0,
         {10, 10, 80, 100},
         4,
         40 * P,
         100 * P,
         {0, 0, 2, 3},
         0},
        {"a fall of five tiles stops at the first floor step",
         drop,
         0,
         45 * P,
         40 * P,
         45 * P,
         200 * P,
         0,
         1,
         {40, 180, 50, 200},
         2,
         45 * P,
         136 * P,
         {1, 3, 1, 4},
         0},
        {"rising in play mode 1 still stands on the floor",
         ledge,
         1,
         45 * P,
         100 * P,
         45 * P,
         96 * P,
         0,
         -1,
         {40, 76, 50, 96},
         2,
         45 * P,
         96 * P,
         {1, 2, 1, 3},
         0},
        {"rising in play mode 0 leaves the floor",
         ledge,
         0,
         45 * P,
         100 * P,
         45 * P,
         96 * P,
         0,
         -1,
         {40, 76, 50, 96},
         0,
         45 * P,
         96 * P,
         {40, 76, 50, 96},
         0},
        {"one column past the map: the corner floor is the wall's",
         edge,
         0,
         100 * P,
         99 * P,
         99 * P,
         100 * P,
         -1,
         1,
         {70, 70, 130, 100},
         4,
         99 * P,
         100 * P,
         {2, 2, 4, 3},
         0},
        {"one column past the map in play mode 1: the left cell counts twice",
         edge,
         1,
         100 * P,
         99 * P,
         99 * P,
         100 * P,
         -1,
         1,
         {70, 70, 130, 100},
         2 | 4,
         99 * P,
         100 * P,
         {2, 2, 4, 3},
         0},
        {"a beam cell in the top row without any contact",
         beam,
         0,
         40 * P,
         70 * P,
         40 * P,
         70 * P,
         0,
         0,
         {10, 40, 80, 70},
         0,
         40 * P,
         70 * P,
         {10, 40, 80, 70},
         1},
        // The first step lies one tile along x from the start; y there is 40 px + 8192 x 1792 / 46080 units,
        // 318.58 truncated to 318.
        {"a long diagonal stops at its first step, y truncated",
         post,
         0,
         20 * P,
         40 * P,
         200 * P,
         47 * P,
         1,
         1,
         {195, 27, 205, 47},
         8,
         52 * P,
         40 * P + 318,
         {1, 0, 1, 1},
         0},
    };
    for (const Move& m : moves) {
        installMap(m.art);
        world().map.playMode = m.playMode;
        IntArray& b = *world().map.tileCollisionBox;
        // The array is both input and output: the call overwrites position and sides in place, so
        // the checks below compare against m, which keeps the values fed in.
        const int32_t in[11] = {m.prevX,  m.prevY,  m.x,      m.y,      m.vx, m.vy,
                                m.box[0], m.box[1], m.box[2], m.box[3], 0};
        for (int32_t i = 0; i < 11; ++i)
            b[i] = in[i];
        EXPECT_EQ(TileCollideBox(), m.flags) << m.what;
        EXPECT_EQ(b[kBoxX], m.endX) << m.what;
        EXPECT_EQ(b[kBoxY], m.endY) << m.what;
        EXPECT_EQ((std::array<int32_t, 4>{b[kBoxLeft], b[kBoxTop], b[kBoxRight], b[kBoxBottom]}), m.boxAfter)
            << m.what;
        EXPECT_EQ(b[kBoxContactRow], m.contactRow) << m.what;
        // The starting x must survive the call, even where the end was pulled back.
        EXPECT_EQ(b[kBoxPrevX], m.prevX) << m.what;
    }
}

} // namespace
} // namespace kelvra::test
