// The hero's target choice among the creatures filed around it, the aim pose at the edges of its angle
// windows, and the crosshair it paints.
#include <cmath>
#include <map>
#include <vector>

#include "gamelib/core/FixedMath.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "runtime/platform/Variant.h"
#include "tests/game/entities/hero/HeroCombatFixture.h"

namespace kelvra::test {
namespace {

// Checks how the hero picks and rates a target, which pose it takes for an angle, and when its
// crosshair is drawn. Each test sets the hero on the fixture's combat floor. Targeting answers in
// two places that are checked together: the returned ring, and camera().heldTarget, which the
// search may replace or leave alone. The aim pose is read back from the hero's player, and the
// crosshair from the pixels of an off-screen image that has to be the current graphics while
// heroOverlayDraw runs.
class HeroTargetingTest : public HeroCombatFixture {};

constexpr int32_t kHeroX = 300;

// The return value packs side and ring: positive for a foe ahead, negative for one behind, with a
// size of 3 for near down to 1 for far, and 0 for none. The ring is compared first, so -200 in the
// near ring beats 240 in the middle one. Inside one ring a foe ahead wins even when it is farther,
// as 150 does against -50.
TEST_F(HeroTargetingTest, TheNearestRingWinsThenAheadBeforeBehindAndTheNearerOnOneSide) {
    struct Foe {
        int32_t type, dx, layer = kPlayMode;
    };
    const struct {
        const char* what;
        std::vector<Foe> foes;
        int32_t chosen; // index into foes, -1 the old target
        int32_t ring;
    } kCases[] = {
        {"one ahead, near", {{26, 100}}, 0, 3},
        {"near behind beats mid ahead", {{26, 240}, {26, -200}}, 1, -3},
        {"ahead: the nearer", {{26, 150}, {26, 50}}, 1, 3},
        {"behind: the smaller signed distance, the farther", {{26, -50}, {26, -150}}, 1, -3},
        {"across sides: the one ahead", {{26, -50}, {26, 150}}, 1, 3},
        {"across sides, ahead listed first", {{26, 150}, {26, -50}}, 0, 3},
        {"far ring", {{26, 300}}, 0, 1},
        {"beyond the far ring: none", {{26, 330}}, -1, 0},
        {"type 91 and another layer are skipped", {{91, 50}, {26, 60, 2}, {26, 250}}, 2, 2},
        {"nothing qualifies: the old target stays", {{91, 30}}, -1, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        useMap(combatFloor());
        cEntity* h = hero(kHeroX, kCombatFloorY, 0);
        // This foe stands 700 px away, past the 330 that is already out of reach, so it stays held
        // only when the search finds nothing.
        cEntity* old = foe(9, 26, 1000, kCombatFloorY);
        camera().heldTarget = old;
        std::vector<cEntity*> made;
        for (size_t i = 0; i < c.foes.size(); ++i) {
            made.push_back(foe(int32_t(i) + 1, c.foes[i].type, kHeroX + c.foes[i].dx, kCombatFloorY));
            made.back()->moveMode = c.foes[i].layer;
        }
        EXPECT_EQ(FindNearestTarget(h), c.ring);
        EXPECT_EQ(camera().heldTarget, c.chosen < 0 ? old : made[c.chosen]);
    }
}

// The foe at +40 would win a free search with ring 3. With flag 20 set, the held one at -250 keeps
// its place and is rated -2, behind in the middle ring.
TEST_F(HeroTargetingTest, WithFlagTwentyTheHeldTargetIsOnlyRated) {
    useMap(combatFloor());
    cEntity* h = hero(kHeroX, kCombatFloorY, 0);
    cEntity* held = foe(1, 26, kHeroX - 250, kCombatFloorY);
    foe(2, 26, kHeroX + 40, kCombatFloorY);
    camera().heldTarget = held;
    h->setFlag(20);
    EXPECT_EQ(FindNearestTarget(h), -2);
    EXPECT_EQ(camera().heldTarget, held);
    EXPECT_EQ(heroStatics().announcedTarget, held->poolIndex);
}

// The angle windows by their edges; the points are found on a circle round the point two tiles above
// the hero, so the pose is checked against the rounded angle the game measures.
TEST_F(HeroTargetingTest, TheAimPoseFollowsTheAngleWindowsToTheirEdges) {
    useMap(combatFloor());
    cEntity* h = hero(kHeroX, kCombatFloorY, 32);
    const int32_t baseY = h->y - (64 << 8);
    std::map<int32_t, std::pair<int32_t, int32_t>> pointAt;
    constexpr int32_t kSteps = 16384, kRadius = 200 << 8;
    // try_emplace keeps the first point met for each rounded angle, so a row's point may lie close
    // to the edge of its unit rather than in the middle.
    for (int32_t i = 0; i < kSteps; ++i) {
        const double t = 2 * M_PI * i / kSteps;
        const int32_t dx = int32_t(std::lround(kRadius * std::cos(t))),
                      dy = int32_t(std::lround(kRadius * std::sin(t)));
        pointAt.try_emplace((VectorAngle(dx, dy) + 128) >> 8, dx, dy);
    }
    // Neighbouring rows stand on either side of a window's edge: 19 still gives 110, while 20
    // gives 112.
    const struct {
        int32_t angle, anim;
    } kCases[] = {{9, 108},   {10, 110},  {19, 110},  {20, 112},  {108, 112}, {109, 110},
                  {118, 110}, {119, 108}, {148, 108}, {149, 114}, {159, 114}, {160, 116},
                  {224, 116}, {225, 114}, {235, 114}, {236, 108}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.angle);
        // Indexing the map with a missing angle would insert a zero offset and aim at nothing, so
        // its presence is asserted first.
        ASSERT_TRUE(pointAt.count(c.angle));
        const auto [dx, dy] = pointAt[c.angle];
        // Reset so that a pose left by the previous row cannot pass for a new one.
        h->player->m_animation = 0;
        HeroAimPose(h, h->x + dx, baseY + dy);
        EXPECT_EQ(h->player->m_animation, c.anim);
        EXPECT_LT(h->player->m_loops, 0) << "looping";
    }
}

// The crosshair's circle and arms come from the program's values (16 and 24 px, 8 and 12 in kelvra_qvga).
TEST_F(HeroTargetingTest, TheCrosshairBlinksRedAndWhiteOnlyWhileAnAimAnimationShows) {
    useMap(combatFloor());
    cEntity* h = hero(kHeroX, kCombatFloorY, 32);
    Image* image = Image::createImage(640, 480);
    Graphics* g = image->getGraphics();
    zrlib().currentGraphics = g;
    heroStatics().aimX = 200 << 8;
    heroStatics().aimY = 150 << 8;
    auto colourAt = [&](int32_t x, int32_t y) {
        IntArray* px = newIntArray(1);
        image->getRGB(px, 0, 1, x, y, 1, 1);
        return uint32_t((*px)[0]) & 0xFFFFFF;
    };
    const struct {
        const Variant* variant;
        int32_t radius, arm;
    } kPrograms[] = {{&vgaVariant(), 16, 24}, {&qvgaVariant(), 8, 12}};
    // Animations 108 and 117 still show the crosshair, while 107 and 118 just outside them do not.
    const struct {
        int32_t anim, frameCount;
        uint32_t colour; // 0: nothing drawn
    } kCases[] = {{108, 4, 0xFF0000}, {117, 5, 0xFFFFFF}, {112, 19, 0xFFFFFF}, {107, 0, 0}, {118, 0, 0}};
    for (const auto& p : kPrograms) {
        selectVariant(*p.variant);
        for (const auto& c : kCases) {
            SCOPED_TRACE(testing::Message() << p.variant->program << " animation " << c.anim);
            // The image goes black before each row, so colour 0 means nothing was drawn and no
            // earlier crosshair remains.
            g->setColor(0);
            g->fillRect(0, 0, 640, 480);
            h->player->m_animation = c.anim;
            zrlib().frameCount = c.frameCount;
            heroOverlayDraw(h);
            EXPECT_EQ(colourAt(200 - p.arm, 150), c.colour) << "the level arm's end";
            EXPECT_EQ(colourAt(200, 150 + p.arm), c.colour) << "the upright arm's end";
            EXPECT_EQ(colourAt(200 + p.radius, 150), c.colour) << "the circle";
            // For a radius of 16 this point is (8, 8) from the centre, about 11 px away.
            EXPECT_EQ(colourAt(200 + p.radius / 2, 150 + p.radius / 2), 0u) << "inside, off the arms";
            EXPECT_EQ(colourAt(200 + p.arm + 2, 150), 0u);
        }
    }
    // The checks above are all EXPECT, so a failed one still reaches this clean-up of shared
    // state.
    selectVariant(vgaVariant());
    zrlib().currentGraphics = nullptr;
}

} // namespace
} // namespace kelvra::test
