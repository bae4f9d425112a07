// Type 92, the corner-hopping boss: its record, where it comes out, what it does from each corner, the
// beams' ends, layers and hits, the strike and the hit that a queued combo keeps in place.
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityHeld.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelLoaders.h"
#include "game/world/camera/Parallax.h"
#include "gamelib/core/FixedMath.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/platform/Variant.h"
#include "tests/game/entities/creatures/BossFixture.h"

namespace kelvra::test {
namespace {

// The rectangle: x0 = 400, y0 = 200, A = 600, B = 100; corners 0 (1000, 300), 1 (400, 300), 2 (400, 200),
// 3 (1000, 200).
constexpr int32_t kX0 = 400, kY0 = 200, kA = 600, kB = 100;
constexpr int32_t kCornerX[] = {kX0 + kA, kX0, kX0, kX0 + kA};
constexpr int32_t kCornerY[] = {kY0 + kB, kY0 + kB, kY0, kY0};

class Type92Test : public BossFixture {
  protected:
    // The charge frames 5 to 9 carry the beam's start marker at (8, 8), as frame 0 does.
    void SetUp() override {
        BossFixture::SetUp();
        std::vector<tools::RectangleFrame> f = frames();
        for (int32_t i = 5; i <= 9; ++i)
            f[i].markers = {{8, 8}};
        tools::SpriteSource source = tools::rectangleSprite(f);
        installSprites(source);
    }
    void TearDown() override {
        heroStatics().comboQueued = 0;
        BossFixture::TearDown();
    }
    cEntity* boss() {
        cEntity* e = fromRecord(Type92RecordInit, 92, {kX0, kY0, kA, kB});
        e->state = 0;
        e->requestedState = -1;
        e->stateChangeRequested = 0;
        e->stateJustEntered = 0;
        return e;
    }
    // The creature entered into `state` (and its first update run).
    void enter(cEntity* e, int32_t state) {
        e->requestState(state);
        EntityApplyStateChange(e);
        frame(e);
    }
};

TEST_F(Type92Test, TheRecordSetsTheRectangleAndTheStartCorner) {
    entityConstants().type92CornerBits = 5;
    entityConstants().type92Defeated = 1;
    cEntity* e = fromRecord(Type92RecordInit, 92, {kX0, kY0, kA, kB});
    EXPECT_EQ(e->requestedState, 7);
    const int32_t expected[] = {kA << 8, kB << 8,         kX0 << 8, kY0 << 8,        0,
                                0,       (kY0 + kB) << 8, kY0 << 8, (kX0 + kA) << 8, kX0 << 8};
    ASSERT_EQ(e->params->length(), 10);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ((*e->params)[i], expected[i]) << "word " << i;
    EXPECT_EQ(e->health, 180);
    EXPECT_EQ(entityConstants().type92CornerBits, 10);
    EXPECT_EQ(entityConstants().type92Defeated, 0);
    EXPECT_EQ(e->flags, (1 << kFlagOnGround) | (1 << kFlagSolid) | (1 << kFlagTargetable));
}

TEST_F(Type92Test, ItComesOutAtTheNextCornerWhenTheHeroIsNear) {
    for (bool qvga : {false, true}) {
        selectVariant(qvga ? qvgaVariant() : vgaVariant());
        const int32_t near = qvga ? 100 : 200;
        for (int64_t seed = 1; seed <= 8; ++seed) {
            SharedRandomSeed(seed);
            const int32_t p = ZRLib::random(0, 4);
            // The hero at the distance from corner p (still near), then a pixel beyond it.
            for (int32_t off : {near, near + 1}) {
                SCOPED_TRACE(testing::Message()
                             << (qvga ? "qvga" : "vga") << " corner " << p << " hero at " << off);
                placeHero(kCornerX[p] + off, kCornerY[p]);
                cEntity* e = boss();
                SharedRandomSeed(seed);
                enter(e, 7);
                const int32_t at = off <= near ? (p + 1) % 4 : p;
                EXPECT_EQ(e->x, kCornerX[at] << 8);
                EXPECT_EQ(e->prevX, e->x);
                EXPECT_EQ(e->player->m_animation, 19);
            }
        }
    }
    selectVariant(vgaVariant());
}

TEST_F(Type92Test, ItChargesOnlyFromTheUpperRowWithTheHeroLevelElseItBeams) {
    const struct {
        int32_t corner, dy, state;
    } kCases[] = {{2, 0, 6},     {3, 199, 6}, {3, -199, 6}, {2, 200, 10},
                  {3, -200, 10}, {0, 0, 10},  {1, 0, 10},   {1, 50, 10}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "corner " << c.corner << " dy " << c.dy);
        cEntity* e = boss();
        placeAtRecordPoint(e, c.corner);
        placeHero(700, kCornerY[c.corner] + c.dy);
        enter(e, 0);
        EXPECT_EQ(framesIn(e, 0), 24) << "a second's wait with the entering frame";
        EXPECT_EQ(e->state, c.state);
    }
}

TEST_F(Type92Test, TheBeamsRunAlongTheRowAcrossAndAlongTheColumn) {
    // From a start point (sx, sy) on the screen with the view at (100, 50): the other column, then the
    // other corner, then the other row.
    const struct {
        int32_t corner, x, y;
    } kCases[] = {{0, kX0, kY0}, {1, kX0 + kA, kY0}, {2, kX0 + kA, kY0 + kB}, {3, kX0, kY0 + kB}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.corner);
        cEntity* e = boss();
        placeAtRecordPoint(e, c.corner);
        const int32_t sx = 123, sy = 77, vx = 100, vy = 50;
        const BeamSegment row = Type92BeamSegment(e, 0, sx, sy, vx, vy);
        const BeamSegment across = Type92BeamSegment(e, 1, sx, sy, vx, vy);
        const BeamSegment column = Type92BeamSegment(e, 2, sx, sy, vx, vy);
        EXPECT_EQ(row.ex, c.x - vx);
        EXPECT_EQ(row.ey, sy);
        EXPECT_EQ(across.ex, c.x - vx);
        EXPECT_EQ(across.ey, c.y - vy);
        EXPECT_EQ(column.ex, sx);
        EXPECT_EQ(column.ey, c.y - vy);
    }
}

// The beam state from the upper row (k = 2): beams from the charge frames' marker, each hitting the hero at
// most once, and the layers drawn by the beam's timer.
TEST_F(Type92Test, EachBeamHitsTheHeroOnceAndTheNextOneAgain) {
    cEntity* e = boss();
    placeAtRecordPoint(e, 2);
    e->flags &= ~(1 << kFlagFalls);
    canvas();
    placeHero(420, kY0 - 4); // across the row beam and the diagonal near their start, clear of the column
    messageTrace().clear();
    enter(e, 10);
    std::vector<int32_t> anims;
    int32_t hits = 0, lastHealth = hero->health;
    for (int32_t n = 0; n < 200 && e->state == 10; ++n) {
        // The beam sees the hero's box as it is; the hero is hit again only by a later beam.
        hero->state = 0;
        hero->requestedState = -1;
        both(e);
        e->y = kY0 << 8; // held on its row
        if (hero->health < lastHealth) {
            ++hits;
            lastHealth = hero->health;
            EXPECT_EQ(entityConstants().type92BeamHitDone, 1);
        }
        if (anims.empty() || anims.back() != e->player->m_animation) anims.push_back(e->player->m_animation);
    }
    // Animation 4 plays out in the entering frame.
    EXPECT_EQ(anims, (std::vector<int32_t>{5, 10, 8, 13, 9, 14})) << "the upper row's shots";
    EXPECT_EQ(hits, 2) << "the row and the diagonal cross the hero's box, the column does not";
    EXPECT_EQ(e->state, 9);
    EXPECT_EQ(entityConstants().type92Beaming, 0);
}

TEST_F(Type92Test, TheBeamLayersShowAroundTheMiddleOfTheBeam) {
    const struct {
        int32_t timer;
        bool outer, middle, inner;
    } kCases[] = {{0, true, false, false},  {124, true, false, false}, {125, true, true, false},
                  {187, true, true, false}, {188, true, true, true},   {312, true, true, true},
                  {313, true, true, false}, {375, true, true, false},  {376, true, false, false},
                  {500, true, false, false}};
    Image* image = canvas();
    Graphics* g = zrlib().currentGraphics;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.timer);
        g->setColor(0);
        g->fillRect(0, 0, 640, 480);
        cEntity* e = boss();
        placeAtRecordPoint(e, 2);
        e->player->m_animation = 5;
        e->player->m_loops = 0;
        e->player->m_finished = 1;
        (*e->params)[4] = c.timer;
        entityConstants().type92ShotIndex = 0;
        Type92BeamDraw(e);
        // Marker 0 of frame 0 at (8, 8): the beam along the row at y = 208, layer i on y = 208 +- i.
        const int32_t x = 600 - TileLayerViewX(3), y = kY0 + 8 - TileLayerOrigin(3);
        EXPECT_EQ(pixel(image, x, y), c.outer ? 0xFFFFFFu : 0u);
        EXPECT_EQ(pixel(image, x, y + 1) != 0, c.middle);
        EXPECT_EQ(pixel(image, x, y + 2) != 0, c.inner);
        EXPECT_EQ(entityConstants().type92BeamY1, kY0 + 8) << "stored in map pixels";
        EXPECT_EQ(entityConstants().type92BeamX2, kX0 + kA);
    }
}

TEST_F(Type92Test, AHitWithACombooQueuedKeepsItInPlace) {
    for (bool queued : {false, true}) {
        SCOPED_TRACE(queued);
        heroStatics().comboQueued = queued ? 1 : 0;
        cEntity* e = boss();
        enter(e, kStateHit);
        course(e, 20, queued ? 0 : 9);
        EXPECT_EQ(e->state, queued ? 0 : 9);
    }
}

TEST_F(Type92Test, TheChargeThatTouchesTheHeroEndsInAStrike) {
    cEntity* e = boss();
    placeAtRecordPoint(e, 2);
    placeHero(700, kY0);
    messageTrace().clear();
    enter(e, 6);
    const std::vector<int32_t> states = course(e, 100, 9, [e] {
        if (e->player->m_animation == 2) e->setFlag(8);
    });
    EXPECT_EQ(states, (std::vector<int32_t>{6, 5, 9}));
    EXPECT_EQ(heroEnters(), (std::vector<std::string>{"enter 38"})) << "on the ground: carried";
    EXPECT_EQ(hero->health, 9);
    EXPECT_EQ(entityConstants().type92HitHero, 0);
}

// A level without event id 25 (no event tables at all) has no objective to raise: the defeat only marks
// the boss beaten and removes it.
TEST_F(Type92Test, TheDefeatMarksItBeatenAlsoWithoutEventId25) {
    ASSERT_EQ(EventIdFind(25), -1);
    cEntity* e = boss();
    camera().heldTarget = e;
    enter(e, kStateDead);
    EXPECT_EQ(camera().heldTarget, nullptr);
    for (int32_t n = 0; n < 10 && e->type == 92; ++n)
        frame(e);
    EXPECT_EQ(e->type, -1);
    EXPECT_EQ(entityConstants().type92Defeated, 1);
    EXPECT_EQ(levels().play.sequenceActive, 0) << "no sequence was started";
}

} // namespace
} // namespace kelvra::test
