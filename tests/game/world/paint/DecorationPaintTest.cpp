#include "game/world/paint/DecorationPaint.h"

#include "game/flow/FlowState.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/paint/PaintState.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "tests/game/world/WorldFixture.h"
#include "tests/game/world/paint/PaintSupport.h"

namespace kelvra::test {

namespace {

// Decoration slot 0: frames (and animations of two aframes, 100 ms each) of 16 x 16 squares of one
// colour each, over a 640 x 480 canvas.
class DecorationPaintTest : public WorldFixture {
  protected:
    void SetUp() override {
        WorldFixture::SetUp();
        FeatureTablesReset(); // its tables outlive a test's pools
        installMap(std::vector<std::string>(30, std::string(40, '.')));
        flow().canvas.screenWidth = 640;
        flow().canvas.screenHeight = 480;
        canvas = std::make_unique<Canvas>(640, 480);
        sprite = squareSprite({0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00}, 16, {2, 2, 2, 1});
        features().decorationSprites = newObjectArray(nullptr, 5);
        (*features().decorationSprites)[0] = sprite;
    }
    void TearDown() override {
        canvas.reset();
        FeatureTablesReset();
        WorldFixture::TearDown();
    }
    // Static decorations (x, y, slot, frame) with their layer starts.
    static void statics(const std::vector<std::array<int32_t, 4>>& entries, std::array<int32_t, 5> starts) {
        FeatureTables& f = features();
        f.decorationFrames = newIntArray(static_cast<int32_t>(entries.size()) * 4);
        for (size_t i = 0; i < entries.size(); ++i)
            for (int32_t w = 0; w < 4; ++w)
                (*f.decorationFrames)[static_cast<int32_t>(i) * 4 + w] = entries[i][size_t(w)];
        f.decorationFrameStarts = newIntArray(5);
        for (int32_t n = 0; n < 5; ++n)
            (*f.decorationFrameStarts)[n] = starts[size_t(n)] * 4;
    }
    // Animated decorations (x, y, animation), looping, with their layer starts.
    void animated(const std::vector<std::array<int32_t, 3>>& entries, std::array<int32_t, 5> starts) {
        FeatureTables& f = features();
        f.decorationPlayers = newObjectArray(nullptr, static_cast<int32_t>(entries.size()));
        f.decorationPositions = newIntArray(static_cast<int32_t>(entries.size()) * 2);
        f.decorationPlayerStarts = newIntArray(5);
        for (size_t i = 0; i < entries.size(); ++i) {
            auto* p = newObject<ZRLibPlayer>();
            p->setSprite(sprite);
            AnimPlayerSetAnim(p, entries[i][2], -1);
            p->m_x = p->m_y = -999;
            (*f.decorationPlayers)[static_cast<int32_t>(i)] = p;
            (*f.decorationPositions)[static_cast<int32_t>(i) * 2] = entries[i][0];
            (*f.decorationPositions)[static_cast<int32_t>(i) * 2 + 1] = entries[i][1];
        }
        for (int32_t n = 0; n < 5; ++n)
            (*f.decorationPlayerStarts)[n] = starts[size_t(n)];
    }
    static ZRLibPlayer* player(int32_t k) {
        return static_cast<ZRLibPlayer*>((*features().decorationPlayers)[k]);
    }
    std::unique_ptr<Canvas> canvas;
    ASprite* sprite = nullptr;
};

TEST_F(DecorationPaintTest, AnimatedDecorationsGoUnderStaticOnesAndOnlyVisibleOnesMove) {
    // Layer 2: an animated one and a static one at the same place: the static frame ends on top.
    statics({{100, 100, 0, 3}}, {0, 0, 0, 1, 1});
    // Layer 2's players: on the canvas, touching its left and bottom edges, and just outside them.
    animated({{100, 100, 0}, {-16, 50, 1}, {50, 480, 1}, {-17, 50, 1}, {50, 481, 1}}, {0, 0, 0, 5, 5});
    DecorationsDraw(2, 0, 0);
    EXPECT_EQ(canvas->at(108, 108), Canvas::shown(0xFFFF00));
    EXPECT_EQ(canvas->at(100, 99), 0);
    EXPECT_EQ(player(0)->m_x, 100);
    EXPECT_EQ(player(1)->m_x, -16) << "its right edge touches the canvas";
    EXPECT_EQ(player(2)->m_y, 480) << "its top touches the bottom";
    EXPECT_EQ(player(3)->m_x, -999) << "outside: not moved";
    EXPECT_EQ(player(4)->m_x, -999);
    // The view moves them all on the screen; the frame time, not painting, advances them.
    canvas->clear();
    DecorationsDraw(2, 90, 90);
    EXPECT_EQ(player(0)->m_x, 10);
    EXPECT_EQ(canvas->at(18, 18), Canvas::shown(0xFFFF00));
    // Painting left every player where a fresh one stands; the update moves each as far as one it drives.
    auto* fresh = newObject<ZRLibPlayer>();
    fresh->setSprite(sprite);
    AnimPlayerSetAnim(fresh, 1, -1);
    for (int32_t k = 1; k < 5; ++k)
        EXPECT_EQ(player(k)->m_time, fresh->m_time) << k;
    DecorationPlayersUpdate(60);
    fresh->update(60);
    ASSERT_NE(fresh->m_time, 0);
    for (int32_t k = 1; k < 5; ++k) {
        EXPECT_EQ(player(k)->m_time, fresh->m_time) << "off screen too, " << k;
        EXPECT_EQ(player(k)->m_aframe, fresh->m_aframe) << k;
    }
}

TEST_F(DecorationPaintTest, EachLayerDrawsItsOwnRangeAndLayerFourRunsToTheEnd) {
    // Layer 0: entry 0; layer 1: none; layer 2: entries 1, 2; layer 3: none; layer 4: entries 3, 4.
    statics({{0, 0, 0, 0}, {20, 0, 0, 1}, {40, 0, 0, 1}, {60, 0, 0, 2}, {80, 0, 0, 2}}, {0, 1, 1, 3, 3});
    const std::vector<std::vector<int32_t>> shown = {{0}, {}, {20, 40}, {}, {60, 80}};
    for (int32_t layer = 0; layer < 5; ++layer) {
        canvas->clear();
        DecorationsDraw(layer, 0, 0);
        std::vector<int32_t> xs;
        for (int32_t x = 0; x < 100; x += 20)
            if (canvas->at(x + 1, 1) != 0) xs.push_back(x);
        EXPECT_EQ(xs, shown[size_t(layer)]) << "layer " << layer;
    }
}

TEST_F(DecorationPaintTest, ASlotWithoutASpriteDrawsNothing) {
    // Slot -2 is placed against the play map, but no sprite stands behind it; slot 7 is outside the table
    // and slot 3 is empty.
    statics({{100, 100, -2, 0}, {200, 100, 7, 0}, {300, 100, 3, 0}, {400, 100, 0, 9}}, {0, 0, 0, 0, 0});
    DecorationsDraw(4, 0, 0);
    EXPECT_EQ(canvas->count(0), 640 * 480);
    EXPECT_EQ(paintState().tableIndexReported, 1);
}

} // namespace

} // namespace kelvra::test
