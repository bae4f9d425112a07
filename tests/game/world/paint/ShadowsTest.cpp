#include "game/world/paint/Shadows.h"

#include <set>

#include "game/world/features/FeatureTables.h"
#include "game/world/features/Pendulums.h"
#include "game/world/map/PlayMap.h"
#include "game/world/paint/GeneratedImages.h"
#include "game/world/paint/PaintState.h"
#include "tests/game/world/WorldFixture.h"
#include "tests/game/world/paint/PaintSupport.h"

namespace kelvra::test {

namespace {

constexpr int32_t kWhite = 0xFFFFFF;
using Pixels = std::set<std::pair<int32_t, int32_t>>;

// The hero over text-art maps on a white picture; the shadow's pixels are those left darker.
class ShadowsTest : public WorldFixture {
  protected:
    void SetUp() override {
        WorldFixture::SetUp();
        FeatureTablesReset(); // its tables outlive a test's pools
        canvas = std::make_unique<Canvas>(640, 480);
        canvas->clear(kWhite);
        ShadowImagesCreate();
        hero = entityWithBox(0, 0, 0, 10, 10);
        hero->triggerIndex = -1;
        hero->pathIndex = -1;
        entityTable().heroEntity = hero;
    }
    void TearDown() override {
        canvas.reset();
        FeatureTablesReset();
        WorldFixture::TearDown();
    }
    static Image* image(int32_t k) { return static_cast<Image*>((*paintState().shadowImages)[k]); }
    Pixels shaded() const {
        Pixels out;
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x)
                if (canvas->at(x, y) != kWhite) out.insert({x, y});
        return out;
    }
    // The covered pixels of columns [srcX, srcX + width) of image k drawn with its top-left at (x, top),
    // mirrored in place for a right half.
    static void piece(Pixels& out, int32_t k, int32_t srcX, int32_t width, int32_t x, int32_t top,
                      bool mirrored) {
        Image* img = image(k);
        IntArray* px = newIntArray(1);
        for (int32_t c = 0; c < width; ++c)
            for (int32_t r = 0; r < img->getHeight(); ++r) {
                img->getRGB(px, 0, 1, srcX + c, r, 1, 1);
                if (uint32_t((*px)[0]) >> 24) out.insert({x + (mirrored ? width - 1 - c : c), top + r});
            }
    }
    // Both halves of image k level with their middle row at y, centred on x.
    static Pixels level(int32_t k, int32_t x, int32_t y) {
        Pixels out;
        const int32_t w = image(k)->getWidth();
        piece(out, k, 0, w, x - w, y - 12, false);
        piece(out, k, 0, w, x, y - 12, true);
        return out;
    }
    void draw(const std::vector<std::string>& art, int32_t x, int32_t feet) {
        installMap(art);
        canvas->clear(kWhite);
        HeroShadowDraw(x, feet, hero);
    }
    std::unique_ptr<Canvas> canvas;
    cEntity* hero = nullptr;
};

// Twenty rows of 20 columns: row n of the given art at row n, the rest empty.
std::vector<std::string> rows(std::initializer_list<std::pair<int, char>> filled) {
    std::vector<std::string> art(20, std::string(20, '.'));
    for (auto [row, c] : filled)
        art[size_t(row)] = std::string(20, c);
    return art;
}

TEST_F(ShadowsTest, DepthBelowTheFeetChoosesTheImage) {
    // On flat ground, grounded: image 0 centred on the feet line.
    hero->setFlag(1);
    draw(rows({{10, '0'}}), 200, 320);
    EXPECT_EQ(shaded(), level(0, 200, 320));
    // In the air, ground 70 and 134 pixels below the feet (their row tops 38 + 32 and 102 + 32 below).
    hero->clearFlag(1);
    draw(rows({{12, '0'}}), 200, 314);
    EXPECT_EQ(shaded(), level(1, 200, 314 + 70));
    draw(rows({{14, '0'}}), 200, 314);
    EXPECT_EQ(shaded(), level(2, 200, 314 + 134));
    // A floor a quarter down its cell (code 1) adds its 8 pixels.
    draw(rows({{11, '1'}}), 200, 320);
    EXPECT_EQ(shaded(), level(0, 200, 320 + 32 + 8));
}

TEST_F(ShadowsTest, TheSearchStopsOnCode68AndAfterOneViewHeight) {
    std::vector<std::string> art = rows({{12, '0'}});
    art[11] = std::string(20, 'D'); // 68 above the floor
    draw(art, 200, 320);
    EXPECT_TRUE(shaded().empty()) << "code 68";
    // With a view of 64 pixels the floor 64 below the feet is out of reach; 32 below it is not.
    getStaticClass().screen.viewHeight = 64;
    draw(rows({{12, '0'}}), 200, 320);
    EXPECT_TRUE(shaded().empty()) << "beyond one view height";
    draw(rows({{11, '0'}}), 200, 320);
    EXPECT_EQ(shaded(), level(0, 200, 352));
}

TEST_F(ShadowsTest, ATriggerOrThePendulumBobGivesALevelShadowAtTheFeet) {
    hero->triggerIndex = 3;
    draw(rows({}), 200, 320);
    EXPECT_EQ(shaded(), level(0, 200, 320)) << "nothing below, in a trigger";
    hero->triggerIndex = -1;

    // The bob's frame (16 x 16 from the bob position) covers the left half's column only.
    setLevelSprite(kPendulumSpriteSlot, squareSprite({0xFF0000}, 16));
    features().pendulumTable = newShortArray(16);
    (*features().pendulumTable)[pendulum::kBobX] = 180;
    (*features().pendulumTable)[pendulum::kBobY] = 330;
    hero->setFlag(14);
    hero->pathIndex = 0;
    draw(rows({}), 200, 320);
    Pixels left;
    piece(left, 0, 0, 36, 200 - 36, 320 - 12, false);
    EXPECT_EQ(shaded(), left);
}

TEST_F(ShadowsTest, SlopesAreThreeSlicesAndStepsTwoHalves) {
    // '/' (26) a 1:1 slope up to the right one row below the feet: a 16, b 16, direction 1; in the air.
    draw(rows({{11, '/'}}), 200, 320);
    const int32_t y0 = 320 + 32 - 12, q = 9, s = 8;
    Pixels want;
    // Left half: slices from the centre line out, each s / 2 lower; right half each s / 2 higher.
    piece(want, 0, 36 - q, q, 200 - q, y0 + 16 - 3 * s / 2, false);
    piece(want, 0, 36 - 2 * q, q, 200 - 2 * q, y0 + 16 - 3 * s / 2 + s / 2, false);
    piece(want, 0, 0, 2 * q, 200 - 4 * q, y0 + 16 - 3 * s / 2 + s, false);
    piece(want, 0, 36 - q, q, 200, y0 + 16 + 2 * s, true);
    piece(want, 0, 36 - 2 * q, q, 200 + q, y0 + 16 + 2 * s - s / 2, true);
    piece(want, 0, 0, 2 * q, 200 + 2 * q, y0 + 16 + 2 * s - s, true);
    EXPECT_EQ(shaded(), want);

    // Code 10 (3/4 of the cell down, rising 1/4 over the half, direction 1), grounded: a counts as 0.
    hero->setFlag(1);
    installMap(rows({{10, '0'}}));
    (*world().map.collisionCodes)[TileCellIndex((200 - 16) / 32, 10)] = 10;
    (*world().map.collisionCodes)[TileCellIndex((200 + 16) / 32, 10)] = 10;
    canvas->clear(kWhite);
    HeroShadowDraw(200, 320, hero);
    const int32_t top = 320 - 12, b = 8;
    Pixels steps;
    piece(steps, 0, 0, 18, 200 - 36, top, false);          // outer, level
    piece(steps, 0, 18, 18, 200 - 18, top - b / 2, false); // inner, raised
    piece(steps, 0, 0, 18, 200 + 18, top - b / 2, true);   // outer, raised
    piece(steps, 0, 18, 18, 200, top, true);               // inner, level
    EXPECT_EQ(shaded(), steps);
}

} // namespace

} // namespace kelvra::test
