/*
 * Checks how an animation player turns elapsed time into the current aframe, and how that aframe's
 * offset and flips, together with the player's own, decide its markers, rectangle and pixels.
 * Cases load a small sprite built in memory, bind a player to it, choose an animation with
 * AnimPlayerSetAnim, then step with update or jump with AnimPlayerSetFrame. The animation has to
 * come first: without one the frame queries answer -1 or null, and a render paints nothing. Effect
 * flags and the current graphics are globals shared with the drawing code, so the fixture clears
 * them after each test.
 */
#include <gtest/gtest.h>

#include "classlib/vm/ObjectFactory.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/lang/Runnable.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "tests/gamelib/sprite/SpriteFixture.h"

namespace kelvra::test {
namespace {

class AnimationPlayerTest : public SpriteFixture {
  protected:
    void afterSetUp() override {
        SpriteFixture::afterSetUp();
        AnimationPlayerStaticInit();
        zrlib().effectFlags = 0;
    }
    void TearDown() override {
        zrlib().effectFlags = 0;
        // The graphics comes from an image made inside a test, so the global must not keep
        // pointing at it afterwards.
        zrlib().currentGraphics = nullptr;
        ZRLib::resetEffects();
        SpriteFixture::TearDown();
    }

    // Frame 0: a 4x4 filled rectangle with markers at (1, 2) and (3, -1). Animation 0: aframes of
    // durations 2 and 3, the second at offset (5, 6). Animation 1: five aframes of duration 1. Animation
    // 2: one aframe of duration 0. Animation 3: frame 0 flipped horizontally (aframe flags 1).
    ASprite* sprite() {
        SpriteSource s;
        s.flags = 0x8000; // frame rectangles from the table: frame 0 has (1, 2, 4, 3)
        s.rectTable = {{1, 2, 4, 3}};
        tools::SpriteModule rect, marker;
        rect.kind = 2;
        rect.width = rect.height = 4;
        rect.colour = 0xFFFF0000;
        marker.kind = 5;
        s.modules = {rect, marker};
        // Each row is a module index, an x, a y and flags, so the last two rows place the marker
        // module at (1, 2) and (3, -1).
        s.fmodules = {{0, 0, 0, 0}, {1, 1, 2, 0}, {1, 3, -1, 0}};
        s.frames = {{3, 0, 1, {0, 0, 4, 4}}};
        s.aframes = {{0, 2, 0, 0, 0}, {0, 3, 5, 6, 0}, {0, 1, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 1, 0, 0, 0},
                     {0, 1, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 1, 2, 0, 1}};
        // Each row is an aframe count and the index of the first aframe: {5, 2} covers rows 2 to
        // 6. The flipped aframe in row 8 also has an x offset of 2, which the marker test relies
        // on.
        s.anims = {{2, 0}, {5, 2}, {1, 7}, {1, 8}};
        return load(s);
    }
    ZRLibPlayer* player() {
        ASprite* s = sprite();
        // EXPECT is used because the fatal ASSERT forms work only in functions that return void.
        EXPECT_NE(s, nullptr);
        auto* p = newObject<ZRLibPlayer>();
        EXPECT_EQ(p->init(s, 10, 20), -1);
        return p;
    }
};

TEST_F(AnimationPlayerTest, FreshAndInitialisedFields) {
    auto* p = newObject<ZRLibPlayer>();
    p->initDefault();
    EXPECT_EQ(p->m_animation, -1);
    EXPECT_EQ(p->m_loops, 1);
    EXPECT_TRUE(p->m_finished);
    EXPECT_TRUE(p->isAnimOver());
    EXPECT_EQ(p->getFrame(), -1);
    EXPECT_EQ(p->getAFrameCount(), -1);
    EXPECT_EQ(p->getAFrameDuration(), 0);
    // Without a sprite there is nothing to select from: the call answers -1 and the aframe stays
    // at 0.
    EXPECT_EQ(AnimPlayerSetFrame(p, 3), -1);
    EXPECT_EQ(p->m_aframe, 0);

    ZRLibPlayer* q = player();
    EXPECT_EQ(q->m_x, 10);
    EXPECT_EQ(q->m_y, 20);
    // After init the player is unfinished but has no animation, with loops at -2. setSprite treats
    // this state differently from a player that has an animation.
    EXPECT_EQ(q->m_loops, -2);
    EXPECT_FALSE(q->m_finished);
}

// A sprite without animations, or an animation past the sprite's last, is started without reading the
// sprite's tables and shows nothing.
TEST_F(AnimationPlayerTest, AnAnimationTheSpriteLacksStartsWithoutReadingItsTables) {
    SpriteSource bare;
    tools::SpriteModule rect;
    rect.kind = 2;
    rect.width = rect.height = 4;
    bare.modules = {rect};
    bare.fmodules = {{0, 0, 0, 0}};
    bare.frames = {{1, 0, 0, {0, 0, 4, 4}}};
    ASprite* noAnims = load(bare);
    ASSERT_NE(noAnims, nullptr);
    ASSERT_EQ(noAnims->m_animCount, 0);
    auto* p = newObject<ZRLibPlayer>();
    p->init(noAnims, 0, 0);
    AnimPlayerSetAnim(p, 0, 1);
    EXPECT_EQ(p->m_aframe, 0);
    EXPECT_EQ(p->getFrame(), -1);

    ZRLibPlayer* q = player();
    AnimPlayerSetAnim(q, 9, 1);
    // The sprite has animations 0 to 3, so 9 gives no aframe count to wrap by and the requested 3
    // comes back as it is.
    EXPECT_EQ(AnimPlayerSetFrame(q, 3), 3);
    EXPECT_EQ(q->getFrame(), -1);
}

// update first compares the time gathered so far with the duration and only then adds the new
// elapsed time, so a step shows one call late: after two calls of 50 the time is 100, yet the
// aframe is still 0.
TEST_F(AnimationPlayerTest, StepsOneAFrameWhenTheTimeReachesItsDurationBeforeAddingTheElapsed) {
    ZRLibPlayer* p = player();
    AnimPlayerSetAnim(p, 0, 1);
    // The sprite stores durations 2 and 3, which read back as 80 and 120, so one unit is 40.
    EXPECT_EQ(p->getAFrameDuration(), 80);
    p->update(50);
    p->update(50);
    EXPECT_EQ(p->m_aframe, 0);
    p->update(50); // time 100 >= 80: step, 20 carried
    EXPECT_EQ(p->m_aframe, 1);
    // The third call takes 80 from 100 and then adds its own 50, giving 70.
    EXPECT_EQ(p->m_time, 70);
    EXPECT_EQ(p->getAFrameDuration(), 120);
    p->update(50);
    EXPECT_FALSE(p->isAnimOver());
    p->update(50); // 120 >= 120 on the last aframe of the only play
    EXPECT_TRUE(p->isAnimOver());
    EXPECT_EQ(p->m_aframe, 1);
    // A finished player gathers no more time, so the value must hold through another update.
    const int32_t time = p->m_time;
    p->update(50);
    EXPECT_EQ(p->m_time, time);

    ZRLibPlayer* q = player();
    AnimPlayerSetAnim(q, 0, 1);
    q->update(1000);
    q->update(1000); // one step whatever the elapsed time
    EXPECT_EQ(q->m_aframe, 1);

    AnimPlayerSetAnim(q, 2, 1); // duration 0 freezes
    q->update(1000);
    q->update(1000);
    EXPECT_EQ(q->m_aframe, 0);
    EXPECT_EQ(q->m_time, 0);
}

// Plays are stored less one: 0 becomes -1, which never runs out, and 2 becomes 1.
TEST_F(AnimationPlayerTest, EndlessPlaysRestartAndTheSameAnimationDoesNotRestart) {
    ZRLibPlayer* p = player();
    AnimPlayerSetAnim(p, 1, 0);
    EXPECT_EQ(p->m_loops, -1);
    for (int i = 0; i < 20; ++i) {
        p->update(40);
        EXPECT_FALSE(p->isAnimOver());
    }
    // The first update finds time 0 and only adds 40. The other 19 each find 40 and step, and 19
    // steps through five aframes end on 4.
    EXPECT_EQ(p->m_aframe, 19 % 5);

    AnimPlayerSetAnim(p, 1, 3); // playing: goes on, plays ignored
    EXPECT_EQ(p->m_aframe, 19 % 5);
    EXPECT_EQ(p->m_loops, -1);

    AnimPlayerSetAnim(p, 0, 1);
    for (int i = 0; i < 10; ++i)
        p->update(100);
    ASSERT_TRUE(p->isAnimOver());
    AnimPlayerSetAnim(p, 0, 2); // finished: the same animation restarts
    EXPECT_EQ(p->m_aframe, 0);
    EXPECT_EQ(p->m_loops, 1);
    EXPECT_FALSE(p->isAnimOver());
}

// The number is taken modulo the five aframes: 7 gives 2, 5 gives 0 and 4 stays. The jump also
// drops the 10 already gathered, so the chosen aframe gets its full duration.
TEST_F(AnimationPlayerTest, SetFrameWrapsIntoTheAnimation) {
    ZRLibPlayer* p = player();
    AnimPlayerSetAnim(p, 1, 1);
    p->update(10);
    EXPECT_EQ(AnimPlayerSetFrame(p, 7), 2);
    EXPECT_EQ(p->m_time, 0);
    EXPECT_EQ(AnimPlayerSetFrame(p, 5), 0);
    EXPECT_EQ(AnimPlayerSetFrame(p, 4), 4);
}

TEST_F(AnimationPlayerTest, TransformCodesAndFlipFlagsMapBothWays) {
    ZRLibPlayer* p = player();
    // The table swaps 1 with 2, 4 with 5 and 6 with 7 and leaves 0 and 3 alone. It is therefore
    // its own inverse, and the same pairs serve both directions.
    const int32_t flags[8] = {0, 2, 1, 3, 5, 4, 7, 6};
    for (int32_t code = 0; code < 8; ++code) {
        p->setTransform(code);
        EXPECT_EQ(p->m_flipFlags, flags[code]) << code;
        EXPECT_EQ(p->getTransform(), code) << code;
    }
    p->setTransform(4);
    p->setTransform(8); // other codes change nothing
    EXPECT_EQ(p->m_flipFlags, 5);
    // Flags above 7 match no transform code, so the answer is -1.
    p->m_flipFlags = 9;
    EXPECT_EQ(p->getTransform(), -1);
}

TEST_F(AnimationPlayerTest, SetSpriteDropsTheAnimationUnlessUnfinishedWithoutOne) {
    ZRLibPlayer* p = player();
    ASprite* other = sprite();
    p->setSprite(other); // unfinished, no animation: only the sprite changes
    EXPECT_EQ(p->m_sprite, other);
    EXPECT_EQ(p->m_loops, -2);
    AnimPlayerSetAnim(p, 1, 3);
    AnimPlayerSetFrame(p, 2);
    // The animation is dropped even though the sprite is the one already set. The aframe number
    // stays at 2, so it must not be taken as a sign that an animation is chosen.
    p->setSprite(other);
    EXPECT_EQ(p->m_animation, -1);
    EXPECT_EQ(p->m_loops, -2);
    EXPECT_EQ(p->m_aframe, 2);
}

TEST_F(AnimationPlayerTest, MarkersOfTheShownFrameWithTheMirrorRule) {
    ZRLibPlayer* p = player();
    EXPECT_EQ(AnimPlayerFrameRect(p, 0, 0), nullptr);
    AnimPlayerSetAnim(p, 0, 1);
    AnimPlayerSetFrame(p, 1); // aframe offset (5, 6)
    // The result is an x, y pair per marker: 100 + 5 + 1 = 106 and 200 + 6 + 2 = 208, then 108 and
    // 205 for the marker at (3, -1).
    EXPECT_EQ(ints(AnimPlayerFrameRect(p, 100, 200)), (std::vector<int32_t>{106, 208, 108, 205}));
    p->setTransform(1); // transform code bit 1 off: no mirror
    EXPECT_EQ(ints(AnimPlayerFrameRect(p, 100, 200)), (std::vector<int32_t>{106, 208, 108, 205}));
    p->setTransform(2); // code 2: mirrored
    // Mirroring negates the aframe's x offset together with the marker's x: 100 - (5 + 1) = 94 and
    // 100 - (5 + 3) = 92. The y values do not change.
    EXPECT_EQ(ints(AnimPlayerFrameRect(p, 100, 200)), (std::vector<int32_t>{94, 208, 92, 205}));
    AnimPlayerSetAnim(p, 3, 1); // the aframe's own mirror cancels the player's
    // With both mirrors cancelled the offset of 2 is added as usual: 100 + 2 + 1 = 103 and 100 + 2
    // + 3 = 105.
    EXPECT_EQ(ints(AnimPlayerFrameRect(p, 100, 200)), (std::vector<int32_t>{103, 202, 105, 199}));
}

TEST_F(AnimationPlayerTest, FrameRectAtGivesLeftTopRightBottomOfTheShownAFrame) {
    ZRLibPlayer* p = player();
    IntArray* out = newIntArray(4);
    (*out)[0] = 77;
    PlayerFrameRectAt(p, 100, 200, 0, out); // no animation: untouched
    EXPECT_EQ((*out)[0], 77);
    AnimPlayerSetAnim(p, 0, 1);
    AnimPlayerSetFrame(p, 1); // aframe offset (5, 6)
    PlayerFrameRectAt(p, 100, 200, 0, out);
    // The table rectangle (1, 2, 4, 3) gives left 100 + 5 + 1 = 106 and top 208, then right 106 +
    // 4 = 110 and bottom 208 + 3 = 211.
    EXPECT_EQ(ints(out), (std::vector<int32_t>{106, 208, 110, 211}));
    p->m_flipFlags = 1; // mirrored about the origin: x = -(1 + 4), then the offset
    PlayerFrameRectAt(p, 100, 200, 0, out);
    // Unlike the markers, the rectangle keeps its aframe offset unmirrored: -5 + 5 = 0, so it
    // spans 100 to 104.
    EXPECT_EQ(ints(out), (std::vector<int32_t>{100, 208, 104, 211}));
}

TEST_F(AnimationPlayerTest, RenderPaintsThroughTheScaleEffectAndClearsTheEffectBits) {
    ZRLib::initScreenBuffer();
    auto* image = javax_microedition_lcdui_Image::createImage(16, 16);
    zrlib().currentGraphics = image->getGraphics();
    ZRLib::setGraphics(zrlib().currentGraphics);
    ZRLibPlayer* p = player();
    p->m_x = p->m_y = 2;
    PlayerRender(p); // no animation: nothing
    AnimPlayerSetAnim(p, 0, 1);
    p->m_scale = 150;
    p->m_alpha = 128;
    PlayerRender(p);
    EXPECT_EQ(zrlib().effectFlags & kBlitterEffects, 0);
    // The render hands its scale and alpha over in this shared record, which keeps the values
    // after the effect bits are cleared.
    auto* record = static_cast<IntArray*>((*zrlib().effectParams)[11]);
    EXPECT_EQ((*record)[1], 150);
    EXPECT_EQ((*record)[2], 128);
    IntArray* px = newIntArray(1);
    image->getRGB(px, 0, 1, 3, 3, 1, 1);
    // The mask leaves out the alpha byte, so only colour counts as paint.
    EXPECT_NE((*px)[0] & 0xFFFFFF, 0); // the rectangle reached the target
}

// A creature on a placeholder sprite asks for animations the sprite does not have: they are no
// animation, not a read past the sprite's tables.
TEST_F(AnimationPlayerTest, AnAnimationTheSpriteLacksIsPaintedAndPlayedAsNone) {
    ZRLib::initScreenBuffer();
    auto* image = javax_microedition_lcdui_Image::createImage(16, 16);
    zrlib().currentGraphics = image->getGraphics();
    ZRLibPlayer* p = player();
    // The fields are set directly to look like a running animation. Number 4 is one past the
    // sprite's last, so render, update and the queries each have to check the range for
    // themselves.
    p->m_animation = 4;
    p->m_aframe = 0;
    p->m_loops = 1;
    p->m_finished = 0;
    PlayerRender(p);
    p->update(1000);
    EXPECT_EQ(p->getAFrameCount(), -1);
    EXPECT_EQ(p->getFrame(), -1);
    EXPECT_EQ(AnimPlayerFrameRect(p, 0, 0), nullptr);
    IntArray* px = newIntArray(1);
    image->getRGB(px, 0, 1, 1, 1, 1, 1);
    EXPECT_EQ((*px)[0] & 0xFFFFFF, 0) << "nothing painted";
}

TEST_F(AnimationPlayerTest, IsARunnableMadeByTheFactory) {
    registerAnimationPlayerCreators();
    Object* made = objectCreatorOf(Cls::ZRLibPlayer)();
    ASSERT_NE(made, nullptr);
    // Being static, the pointer can be reached by a lambda that captures nothing.
    static ZRLibPlayer* ran = nullptr;
    animationPlayerStatics().worker = [](ZRLibPlayer* p) { ran = p; };
    asRunnable(made)->run();
    // The worker hook is a shared static, so it is cleared before later tests can run it.
    animationPlayerStatics().worker = nullptr;
    EXPECT_EQ(ran, made);
}

} // namespace
} // namespace kelvra::test
