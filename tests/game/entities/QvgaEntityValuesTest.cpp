// The entity and hero values that differ between the programs, as one table: each row runs one case of
// the real entity, hero or creature code under each program and gives what that program shows. The maps
// are the fixtures' 32-px ones under both programs (the map art has no 16-px tiles), so no row rests on
// kelvra_qvga's tile contact; the free move shows its 16-px step.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "classlib/vm/StaticClass.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/creatures/BossTypes.h"
#include "game/entities/creatures/CreatureStates.h"
#include "game/entities/creatures/CreatureTypes.h"
#include "game/entities/creatures/Type40to42.h"
#include "game/entities/hero/HeroHit.h"
#include "game/entities/hero/HeroJump.h"
#include "game/levels/loading/LevelLoaders.h"
#include "game/world/WorldState.h"
#include "game/world/map/PlayMap.h"
#include "game/world/pool/Anchors.h"
#include "game/world/pool/EffectPool.h"
#include "runtime/platform/Variant.h"
#include "tests/game/entities/hero/HeroChainFixture.h"

namespace kelvra::test {
namespace {

class QvgaEntityValuesTest;

struct Row {
    const char* name;
    int32_t vga, qvga;
    int32_t (*run)(QvgaEntityValuesTest&);
};

class QvgaEntityValuesTest : public HeroChainFixture,
                             public ::testing::WithParamInterface<std::tuple<Row, const Variant*>> {
  public:
    using HeroChainFixture::frame;
    using HeroChainFixture::gripOn;
    using HeroChainFixture::groundMap;
    using HeroChainFixture::heroAt;
    using HeroChainFixture::hold;
    using HeroChainFixture::installMap;
    using HeroChainFixture::kGroundY;
    using HeroChainFixture::makeObject;
    using HeroChainFixture::placeHero;
    using HeroChainFixture::requested;
    using HeroChainFixture::stepFrame;
    using ObjectsFixture::chain;
    using ObjectsFixture::pt;
    using ObjectsFixture::word;

    // kelvra_qvga reads the play map in 16-pixel cells: the same map in pixels has each cell doubled both
    // ways, so every row measures the same ground under both programs.
    void useMap(const std::vector<std::string>& rows) {
        const int32_t tile = PlayMapTileSize();
        if (tile >= 32) {
            HeroChainFixture::useMap(rows);
            return;
        }
        const size_t k = static_cast<size_t>(32 / tile);
        std::vector<std::string> cells;
        for (const std::string& row : rows) {
            std::string wide;
            for (char c : row)
                wide.append(k, c);
            cells.insert(cells.end(), k, wide);
        }
        HeroChainFixture::useMap(cells, tile);
    }

    // The hero in state `state` on the ground map, as it entered from `from`.
    cEntity* grounded(int32_t state, int32_t from, int32_t x = 300) {
        useMap(groundMap());
        return placeHero(x, kGroundY, state, 0, from);
    }

    // A creature of `type` on the ground map at x 300 facing right, shown by the hero's test sprite, with
    // a record of 12 words; the hero `dx` px to the right and `dy` px below it.
    cEntity* creatureBesideHero(int32_t type, int32_t dx, int32_t dy = 0) {
        useMap(groundMap());
        placeHero(300 + dx, kGroundY + dy, 0, 1, 0);
        cEntity* e = entityWithBox(1, 290, kGroundY - 64, 310, kGroundY, 0);
        e->type = type;
        e->x = e->prevX = 300 << 8;
        e->y = e->prevY = kGroundY << 8;
        e->requestedState = -1;
        e->lastHitId = -1;
        e->health = 10;
        e->params = newIntArray(12);
        e->sprite = sprite;
        e->player = newObject<ZRLibPlayer>();
        e->player->setSprite(sprite);
        e->player->m_animation = 0;
        e->setFlag(kFlagOnGround);
        return e;
    }

    // A fresh anchor grid with these anchors.
    static void anchorsAlone(const std::vector<std::array<int16_t, 4>>& list) {
        ASSERT_TRUE(AnchorGridCreate());
        anchors(list);
    }
    // A hook thrown from state `from` at the anchors: true once the hero hangs on the rope (state 19)
    // within ten frames.
    bool hangsAfterThrow(int32_t from) {
        cEntity* h = placeHero(200, kGroundY, 20, 0, from);
        heroStatics().actionKeyState = from;
        for (int i = 0; i < 10; ++i) {
            frame(h);
            if (h->state == 19) return true;
        }
        return false;
    }

  protected:
    // The program's entity constants over the fixture's tables.
    void SetUp() override {
        HeroChainFixture::SetUp();
        previous = &currentVariant();
        selectVariant(*std::get<1>(GetParam()));
        // The picture statics as start-up sets them from the program's picture.
        ScreenStatics& screen = getStaticClass().screen;
        screen.gameScreenWidth = currentVariant().pictureWidth;
        screen.gameScreenHeight = currentVariant().pictureHeight;
        ASSERT_TRUE(EntityConstantsInit());
    }
    void TearDown() override {
        selectVariant(*previous);
        HeroChainFixture::TearDown();
    }

  private:
    const Variant* previous = nullptr;
};

// After a fall of `px` pixels, a hero in state 10 with its facing key held: the state it asks for (5 walks
// on, 11 lands).
int32_t walkOnAfterFall(QvgaEntityValuesTest& t, int32_t px) {
    cEntity* h = t.grounded(10, 10);
    HeroPlayLooping(h, 29);
    heroStatics().fallDistance = px << 8;
    t.hold(4);
    t.stepFrame(40);
    ZRLib::updateKeys();
    HeroState10(h, kMsgUpdate);
    return t.requested(h);
}

// The landing after a fall of `px` pixels: the animation state 11 enters with (54 soft, 55 hard, 56 hurt,
// 57 fatal), and 100 more when it took a point of health.
int32_t landingAfterFall(QvgaEntityValuesTest& t, int32_t px) {
    cEntity* h = t.grounded(11, 10);
    const int32_t health = h->health;
    heroStatics().fallDistance = px << 8;
    HeroState11(h, kMsgEnter);
    return h->player->m_animation + (h->health < health ? 100 : 0);
}

// A jump (state 7, animation 11) falling `fall` (24.8): the state it asks for (10 the fall).
int32_t jumpTurnsIntoFall(QvgaEntityValuesTest& t, int32_t fall) {
    cEntity* h = t.grounded(7, 0);
    h->clearFlag(kFlagOnGround);
    HeroPlayLooping(h, 11);
    h->vy = 1000;
    heroStatics().fallDistance = fall;
    t.stepFrame(40);
    ZRLib::updateKeys();
    EntityStateMessage(h, kMsgUpdate);
    return t.requested(h);
}

// The speed of a type-40 throw at a hero `dx` pixels away.
int32_t throwSpeed(QvgaEntityValuesTest& t, int32_t dx) {
    cEntity* e = t.creatureBesideHero(40, dx);
    EXPECT_TRUE(EffectPoolCreate());
    Type40to42Throw(e);
    for (int32_t i = 0; i < kPoolRecordCount; ++i)
        if (poolField(i * kPoolRecordInts, poolrec::kKind) == 3)
            return poolField(i * kPoolRecordInts, poolrec::kVx) / ZRLib::sin(0);
    return -1;
}

// The animation of a type-42 sweep held at angle `a` (256ths of a turn; a frame of 0 ms does not move it).
int32_t sweepAnimation(QvgaEntityValuesTest& t, int32_t a) {
    cEntity* e = t.creatureBesideHero(42, 200);
    (*e->params)[type40::kKind] = type40::kAmbush;
    (*e->params)[type40::kSweepDown] = 1;
    (*e->params)[type40::kSweepAngle] = a << 8;
    (*e->params)[type40::kTimer] = 100000;
    zrlib().frameDelta = 0;
    Type40to42State9(e, kMsgUpdate);
    return e->player->m_animation;
}

// A type-37 creature hit in a combo with the hero `dx` pixels ahead: 1 when it strikes back (state 5).
int32_t type37StrikesBack(QvgaEntityValuesTest& t, int32_t dx) {
    cEntity* e = t.creatureBesideHero(37, dx);
    entityTable().attackCombo = 2;
    Type37State2(e, kMsgUpdate);
    return t.requested(e) == 5 ? 1 : 0;
}

// A type-26 hold entered with the hero at (dx, dy): 1 when it takes the hero.
int32_t type26Holds(QvgaEntityValuesTest& t, int32_t dx, int32_t dy) {
    cEntity* e = t.creatureBesideHero(26, dx, dy);
    Type26State8(e, kMsgEnter);
    return entityTable().heroEntity->hasFlag(kFlagAnimOnly) ? 1 : 0;
}

// The hero on a rope whose held segment lies at angle `a` from its first point, the swing just turning
// toward the side the hero does not face: 1 when the turn animation (40) starts.
int32_t turnAtAngle(QvgaEntityValuesTest& t, int32_t a) {
    t.useMap(std::vector<std::string>(20, std::string(40, '.')));
    const int32_t o = t.makeObject(0);
    cEntity* h = t.heroAt(200, 300, 19, 1);
    const int32_t g = t.gripOn(h, o, 1, 50 << 8);
    const int32_t f = t.chain(o).front();
    // A point 150 px from the first one that the angle measure puts at exactly a.
    int32_t dx = 0, dy = 0;
    for (int32_t step = -4096; step <= 4096; step += 16) {
        const double r = 2 * M_PI * (a * 256 + step) / 65536.0;
        dx = static_cast<int32_t>(std::lround(150 * 256 * std::cos(r)));
        dy = static_cast<int32_t>(std::lround(150 * 256 * std::sin(r)));
        if (VectorAngle(dx, dy) >> 8 == a) break;
    }
    EXPECT_EQ(VectorAngle(dx, dy) >> 8, a);
    t.pt(g, cpt::kX) = t.pt(f, cpt::kX) + dx;
    t.pt(g, cpt::kY) = t.pt(f, cpt::kY) + dy;
    HeroStatics& s = heroStatics();
    s.swingLastAngle = a + 1;
    s.swingLastDelta = 1;
    HeroSegmentPose(h);
    return h->player->m_animation == 40 ? 1 : 0;
}

// A rope fastened 120 px above the hand: the segment argument its object was made with (its length is six
// segments of twice that).
int32_t ropeSegmentAt120(QvgaEntityValuesTest& t) {
    t.useMap(t.groundMap());
    // The view over the ground, so the anchor above the hero lies on kelvra_qvga's 240-row picture too.
    (*static_cast<IntArray*>((*tileLayers().layerInfo)[3]))[kTileViewY] = t.kGroundY + 1 - 240;
    t.anchorsAlone({{200, int16_t(t.kGroundY - 10 - 120), 0, 0}});
    if (!t.hangsAfterThrow(0)) return -1;
    const int32_t rope = HeroGripObject(entityTable().heroEntity);
    return rope == -1 ? -1 : t.word(rope, lobj::kLength) / 12;
}

// A hook thrown from `from` at an anchor nearer than its shortest rope: 1 when it fastens.
int32_t hookAtNearAnchor(QvgaEntityValuesTest& t, int32_t from) {
    t.useMap(t.groundMap());
    t.anchorsAlone({{300, 200, 400, 0}});
    return t.hangsAfterThrow(from) ? 1 : 0;
}

// Letting go of a rope into a fall: how far down the hero's position moves (hands to feet).
int32_t letGoDrop(QvgaEntityValuesTest& t) {
    t.useMap(std::vector<std::string>(20, std::string(40, '.')));
    const int32_t o = t.makeObject(0);
    cEntity* h = t.placeHero(200, 200, 19, 0, 10);
    h->clearFlag(kFlagOnGround);
    t.gripOn(h, o, 1, 50 << 8);
    const int32_t y = h->y;
    h->requestState(10);
    HeroState19(h, kMsgLeave);
    return (h->y - y) >> 8;
}

// A hook thrown at nothing from the stand: how far right of the hand its tip arrives.
int32_t freeThrowReach(QvgaEntityValuesTest& t) {
    t.useMap(t.groundMap());
    cEntity* h = t.placeHero(200, t.kGroundY, 20, 0, 0);
    for (int i = 0; i < 20 && h->hangLength < 65536; ++i)
        t.frame(h);
    return h->hangX - 200;
}

// With the screen lock on and the camera's target at x 0, a hero at x 1000: where the frame leaves it.
int32_t screenLockRight(QvgaEntityValuesTest& t) {
    cEntity* h = t.grounded(0, 0, 1000);
    heroStatics().heroScreenLock = 1;
    camera().cameraTargetX = 0;
    t.frame(h);
    return h->x >> 8;
}

// One frame of the debug free move with key 12 held: how far right the hero goes.
int32_t freeMoveStep(QvgaEntityValuesTest& t) {
    cEntity* h = t.grounded(0, 0);
    heroStatics().debugFreezeFlags = heroStatics().debugFreezeFlagsB = 1;
    t.hold(12);
    t.frame(h);
    return (h->x >> 8) - 300;
}

// On a beam (state 41), down pressed: how far down the hero drops at once.
int32_t beamDrop(QvgaEntityValuesTest& t) {
    cEntity* h = t.grounded(41, 0);
    const int32_t y = h->y;
    t.hold(2);
    t.stepFrame(40);
    ZRLib::updateKeys();
    HeroState41(h, kMsgUpdate);
    return (h->y - y) >> 8;
}

// A type-91 level record read into an entity whose draw depth is 7: the depth after it.
int32_t depthAfterRecord(QvgaEntityValuesTest& t) {
    cEntity* e = t.creatureBesideHero(0, 100);
    e->drawParam = e->drawParamTarget = 7;
    ByteArray* record = newByteArray(7);
    const int8_t bytes[] = {91, 3, 0, 100, 0, int8_t(200), 1};
    for (int32_t i = 0; i < 7; ++i)
        (*record)[i] = bytes[i];
    LevelEntityRecordParse(e, record, 0);
    EXPECT_EQ(e->drawParamTarget, e->drawParam);
    return e->drawParam;
}

// A map of 700 x 500 pixels (20-px tiles): the entity grid's columns x 10 + rows.
int32_t entityGridOf700x500(QvgaEntityValuesTest& t) {
    t.installMap(std::vector<std::string>(25, std::string(35, '.')), 20);
    world().grid.entityGrid = nullptr;
    EXPECT_TRUE(EntityTableInit());
    const ShortArray* g = world().grid.entityGrid;
    return g ? (*g)[2] * 10 + (*g)[3] : -1;
}

const Row kRows[] = {
    {"EntityGrid700x500", 22, 33, entityGridOf700x500},
    {"JumpFalling149px", -1, -1,
     [](QvgaEntityValuesTest& t) { return jumpTurnsIntoFall(t, 150 * 256 - 129); }},
    {"JumpFalling150px", -1, 10,
     [](QvgaEntityValuesTest& t) { return jumpTurnsIntoFall(t, 150 * 256 - 128); }},
    {"WalkOnAfter150px", 5, 5, [](QvgaEntityValuesTest& t) { return walkOnAfterFall(t, 150); }},
    {"WalkOnAfter151px", 5, 11, [](QvgaEntityValuesTest& t) { return walkOnAfterFall(t, 151); }},
    {"LandAfter150px", 54, 54, [](QvgaEntityValuesTest& t) { return landingAfterFall(t, 150); }},
    {"LandAfter270px", 54, 55, [](QvgaEntityValuesTest& t) { return landingAfterFall(t, 270); }},
    {"LandAfter271px", 54, 156, [](QvgaEntityValuesTest& t) { return landingAfterFall(t, 271); }},
    {"LandAfter411px", 55, 57, [](QvgaEntityValuesTest& t) { return landingAfterFall(t, 411); }},
    {"ThrowAt50px", 128, 64, [](QvgaEntityValuesTest& t) { return throwSpeed(t, 50); }},
    {"ThrowAt240px", 175, 128, [](QvgaEntityValuesTest& t) { return throwSpeed(t, 240); }},
    {"SweepAtMinus22", 17, 20, [](QvgaEntityValuesTest& t) { return sweepAnimation(t, -22); }},
    {"SweepAtMinus8", 18, 17, [](QvgaEntityValuesTest& t) { return sweepAnimation(t, -8); }},
    {"Type37At100px", 1, 1, [](QvgaEntityValuesTest& t) { return type37StrikesBack(t, 100); }},
    {"Type37At101px", 1, 0, [](QvgaEntityValuesTest& t) { return type37StrikesBack(t, 101); }},
    {"Type26HoldAt10000", 1, 1, [](QvgaEntityValuesTest& t) { return type26Holds(t, 100, 0); }},
    {"Type26HoldAt10001", 1, 0, [](QvgaEntityValuesTest& t) { return type26Holds(t, 100, 1); }},
    {"TurnAtAngle30", 0, 1, [](QvgaEntityValuesTest& t) { return turnAtAngle(t, 30); }},
    {"TurnAtAngle64", 0, 0, [](QvgaEntityValuesTest& t) { return turnAtAngle(t, 64); }},
    {"TurnAtAngle120", 1, 1, [](QvgaEntityValuesTest& t) { return turnAtAngle(t, 120); }},
    {"RopeSegmentAt120px", 10, 20, ropeSegmentAt120},
    {"HookFromJumpAtNearAnchor", 0, 1, [](QvgaEntityValuesTest& t) { return hookAtNearAnchor(t, 7); }},
    {"HookFromStandAtNearAnchor", 0, 0, [](QvgaEntityValuesTest& t) { return hookAtNearAnchor(t, 0); }},
    {"LetGoOfRope", 128, 64, letGoDrop},
    {"FreeThrowReach", 255, 170, freeThrowReach},
    {"ScreenLockRight", 640, 320, screenLockRight},
    {"FreeMoveStep", 32, 16, freeMoveStep},
    {"BeamDrop", 195, 99, beamDrop},
    {"DepthAfterRecord", -1, 7, depthAfterRecord},
};

TEST_P(QvgaEntityValuesTest, GivesTheProgramsValue) {
    const auto& [row, program] = GetParam();
    EXPECT_EQ(row.run(*this), program->id == ProgramId::qvga ? row.qvga : row.vga);
}

INSTANTIATE_TEST_SUITE_P(Rows, QvgaEntityValuesTest,
                         ::testing::Combine(::testing::ValuesIn(kRows),
                                            ::testing::Values(&vgaVariant(), &qvgaVariant())),
                         [](const ::testing::TestParamInfo<QvgaEntityValuesTest::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param)->id == ProgramId::qvga ? "_qvga" : "_vga");
                         });

} // namespace
} // namespace kelvra::test
