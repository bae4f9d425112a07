// The contact tests of particular types, the movers' drop, the offset filing and the meter bar; and the
// entity values that differ between the programs.
#include "game/entities/core/EntityContacts.h"

#include "game/entities/core/EntityTileContact.h"
#include "game/levels/LevelsState.h"
#include "game/world/pickups/Pickups.h"
#include "tests/game/entities/core/EntityFixture.h"
#include "tests/gamelib/core/LibraryFixture.h"

namespace kelvra::test {
namespace {

// The library tests' pictures.
struct Pictures : LibraryFixture {
    using LibraryFixture::picture;
    using LibraryFixture::pixel;
};

using EntityContactsTest = EntityFixture;

TEST_F(EntityContactsTest, TheBeamHitsOnceAndDamagesFirst) {
    cEntity* hero = makeHero();
    hero->boxLeft = 100;
    hero->boxTop = 100;
    hero->boxRight = 120;
    hero->boxBottom = 140;
    hero->health = 5;
    EntityConstants& c = entityConstants();
    c.type92BeamX1 = 50;
    c.type92BeamY1 = 110;
    c.type92BeamX2 = 200;
    c.type92BeamY2 = 120;
    entityTable().invulnerableTime = 500; // the hit state is refused
    Type92BeamHitTest(nullptr);
    EXPECT_EQ(hero->health, 4);
    EXPECT_EQ(hero->requestedState, -1);
    EXPECT_EQ(c.type92BeamHitDone, 1);
    Type92BeamHitTest(nullptr);
    EXPECT_EQ(hero->health, 4) << "once per beam";
    c.type92BeamHitDone = 0;
    entityTable().invulnerableTime = 0;
    c.type92BeamY1 = c.type92BeamY2 = 90; // above the box
    Type92BeamHitTest(nullptr);
    EXPECT_EQ(hero->health, 4);
    EXPECT_EQ(c.type92BeamHitDone, 0);
}

TEST_F(EntityContactsTest, Type26ChoosesItsAttackByDistance) {
    cEntity* hero = makeHero();
    hero->boxLeft = 290;
    hero->boxRight = 310;
    hero->boxTop = 280;
    hero->boxBottom = 320; // centre (300, 300)
    cEntity* e = creature(1, 26, 599, 300);
    e->boxTop = 280;
    e->boxBottom = 320;
    EntityConstants& c = entityConstants();
    Type26ChooseAttack(e);
    EXPECT_EQ(c.type26AttackKind, 1) << "299 pixels away";
    int seen[4] = {};
    e->x = 600 << 8; // exactly 300 pixels: not close
    for (int i = 0; i < 200; ++i) {
        Type26ChooseAttack(e);
        ASSERT_TRUE(c.type26AttackKind == 2 || c.type26AttackKind == 3);
        ++seen[c.type26AttackKind];
    }
    EXPECT_GT(seen[2], seen[3]) << "8 in 10 choose 2";
}

TEST_F(EntityContactsTest, TheLauncherContact) {
    cEntity* launcher = creature(1, 22, 100, 100);
    // Animations 0 to 3, each a frame whose rectangle is 16 x 16: (100, 100) to (116, 116) at the
    // launcher, its middle half 104 to 112.
    tools::RectangleFrame f;
    f.width = f.height = 16;
    f.rects = {{0, 0, 16, 16}};
    giveSprite(launcher, 2);
    launcher->sprite = loadSprite(tools::rectangleSprite({f, f, f, f}));
    launcher->player->setSprite(launcher->sprite);
    launcher->player->m_animation = 2;
    cEntity* other = creature(2, 7);
    auto place = [&](int32_t left, int32_t width) {
        other->boxLeft = left;
        other->boxRight = left + width;
        other->boxTop = 90;
        other->boxBottom = 110;
    };
    place(90, 20); // centre 100: its strip 97..103 misses the middle half
    EXPECT_FALSE(Type22ContactTest(launcher, other));
    place(96, 20); // centre 106
    EXPECT_TRUE(Type22ContactTest(launcher, other));
    place(90, 20);
    launcher->player->m_animation = 3; // the whole box against the whole frame
    EXPECT_TRUE(Type22ContactTest(launcher, other));
}

TEST_F(EntityContactsTest, MoversDropByMode) {
    ASSERT_TRUE(PickupTableCreate());
    cEntity* m = creature(1, 80);
    EXPECT_GE(MoverDropPickup(m, 100, 100, 0), 0);
    entityTable().specialPlayMode = 1;
    EXPECT_EQ(MoverDropPickup(m, 100, 100, 0), -1);
    EXPECT_GE(MoverDropPickup(m, 100, 100, 1), 0);
    levels().play.heroBaseAnim = 3;
    EXPECT_EQ(MoverDropPickup(m, 100, 100, 1), -1);
    EXPECT_GE(MoverDropPickup(m, 100, 100, 2), 0);
}

TEST_F(EntityContactsTest, TheShiftWrapsAsSixteenBits) {
    cEntity* m = creature(1, 48, 50, 50);
    m->params = newIntArray(5);
    (*m->params)[3] = 700;
    (*m->params)[4] = 32760;
    EntityShiftCellOffset(m, 10);
    EXPECT_EQ((*m->params)[4], 32770 - 65536);
    EXPECT_EQ(m->gridCell, GridCellAt(world().grid.entityGrid, 750, 50 + 32770 - 65536));
}

// The meter bar: the fill grows from the top by value / maximum, capped at the bar, its colour capped at
// full green; a maximum of 0 draws only the outline.
TEST_F(EntityContactsTest, TheMeterBar) {
    struct Case {
        const char* what;
        int32_t value, maximum, frameCount;
        int32_t filledRows;
    };
    const Case cases[] = {
        {"half", 50, 100, 1, 64},
        {"a flicker of 3", 50, 100, 3, 66},
        {"nothing at 0", 0, 100, 1, 0},
        {"two rows at 0", 0, 100, 3, 2},
        {"above the maximum", 300, 100, 1, 128},
        {"no maximum", 50, 0, 3, 0},
        {"a negative maximum", 50, -4, 3, 0},
    };
    for (const Case& c : cases) {
        Image* image = Pictures::picture(40, 140, 0x000000);
        zrlib().screenGraphics = image->getGraphics();
        ZRLib::setGraphics(nullptr);
        zrlib().frameCount = c.frameCount;
        healthBarDraw(0, 0, c.value, c.maximum);
        // Rows 0 and 128 are the outline's.
        int32_t rows = 0;
        for (int32_t y = 1; y < 128; ++y)
            rows += Pictures::pixel(image, 10, y) != 0;
        EXPECT_EQ(rows, std::max(c.filledRows - 1, 0)) << c.what;
        EXPECT_EQ(Pictures::pixel(image, 0, 60), 0x001F) << c.what << ": the outline";
        if (c.filledRows == 128) {
            EXPECT_EQ(Pictures::pixel(image, 10, 127) & 0xF800, 0) << "no red left at full";
        }
    }
    zrlib().screenGraphics = nullptr;
}

class EntityVariantTest : public EntityFixture, public ::testing::WithParamInterface<const Variant*> {
  protected:
    void SetUp() override {
        EntityFixture::SetUp();
        selectVariant(*GetParam());
    }
    void TearDown() override {
        selectVariant(vgaVariant());
        EntityFixture::TearDown();
    }
    bool qvga() const { return GetParam()->id == ProgramId::qvga; }
};

TEST_P(EntityVariantTest, GridCellsAndTileSize) {
    // A map of 700 x 500 pixels.
    installMap(std::vector<std::string>(16, std::string(22, '.')));
    world().grid.entityGrid = nullptr;
    ASSERT_TRUE(EntityTableInit());
    ShortArray* g = world().grid.entityGrid;
    const int32_t cells = qvga() ? 3 : 2;
    EXPECT_EQ((std::array{(*g)[2], (*g)[3]}), (std::array<int16_t, 2>{int16_t(cells), int16_t(cells)}));
    EXPECT_EQ((*g)[0], qvga() ? 320 : 640);

    // Below a ceiling: the first row under the tile of the box top, by the program's tile size.
    cEntity* e = creature(1, 9, 60, 60);
    e->boxTop = 40;
    e->boxBottom = 60;
    e->vy = -100;
    EntityStopBelowCeiling(e);
    const int32_t t = qvga() ? 16 : 32;
    EXPECT_EQ(e->y >> 8, (40 / t + 1) * t + 1 + 20);
}

TEST_P(EntityVariantTest, DiagnosticsAndDepth) {
    installMap({"......", "......"});
    cEntity* e = creature(1, 9);
    testing::internal::CaptureStdout();
    EntityContactResolve(e, 99);
    EntityContactResolve(e, 15);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.empty(), qvga()) << out;

    giveSprite(e);
    e->drawParam = 10;
    e->drawParamTarget = 50;
    EntityAnimTick(e);
    EXPECT_EQ(e->drawParam, qvga() ? 10 : 20) << "no depth in kelvra_qvga";

    // The depth reaches the player only in play mode 1, and only where entities keep one.
    e->drawParam = 130;
    EntityDraw(e);
    EXPECT_EQ(e->player->m_scale, -1) << "play mode 0";
    world().map.playMode = 1;
    EntityDraw(e);
    world().map.playMode = 0;
    EXPECT_EQ(e->player->m_scale, qvga() ? -1 : 130);
}

KELVRA_BOTH_VARIANTS(EntityVariantTest);

} // namespace
} // namespace kelvra::test
