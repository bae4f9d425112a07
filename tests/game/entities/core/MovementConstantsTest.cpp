// The entity constants of both programs against the one table that gives them.
#include "game/entities/core/MovementConstants.h"

#include <cstdlib>
#include <string>

#include "tests/game/world/WorldFixture.h"

namespace kelvra::test {
namespace {

class MovementConstantsTest : public WorldFixture, public ::testing::WithParamInterface<const Variant*> {
  protected:
    void SetUp() override {
        WorldFixture::SetUp();
        selectVariant(*GetParam());
        ScreenStatics& screen = getStaticClass().screen;
        screen.viewWidth = GetParam()->pictureWidth;
        screen.viewHeight = GetParam()->pictureHeight;
        ASSERT_TRUE(EntityConstantsInit());
    }
    ProgramId program() const { return GetParam()->id; }
};

const MovementConstant& row(int place) {
    return movementConstants()[place - 1];
}

// kelvra_vga's column must be what the initialiser stores, so a row matched to the wrong constant shows
// here; kelvra_qvga's column is what its initialiser leaves, derived constants included.
TEST_P(MovementConstantsTest, EveryKeptRowHoldsTheProgramsValue) {
    int kept = 0;
    for (const MovementConstant& r : movementConstants()) {
        int32_t value = 0;
        if (!r.name) {
            EXPECT_FALSE(readMovementConstant(entityConstants(), r, value)) << r.place;
            continue;
        }
        ASSERT_TRUE(readMovementConstant(entityConstants(), r, value)) << r.name;
        EXPECT_EQ(value, movementValue(r, program())) << "place " << r.place << " " << r.name;
        ++kept;
    }
    EXPECT_EQ(kept, 124);
}

// Halving goes toward zero, keeping keeps, and only the kick is given anew, as 40 times the halved push.
TEST_P(MovementConstantsTest, TheRulesHoldForWhatTheInitialiserStored) {
    for (const MovementConstant& r : movementConstants()) {
        int32_t value = 0;
        if (!readMovementConstant(entityConstants(), r, value)) continue;
        const int32_t vga = r.vga;
        if (program() == ProgramId::vga || r.rule == MovementRule::keep) {
            EXPECT_EQ(value, vga) << r.name;
        } else if (r.rule == MovementRule::half) {
            EXPECT_EQ(std::abs(value) * 2, std::abs(vga) - std::abs(vga) % 2) << r.name;
            EXPECT_TRUE(value == 0 || (value < 0) == (vga < 0)) << r.name;
        }
    }
    const int32_t push = entityConstants().heroState19Push;
    EXPECT_EQ(entityConstants().heroState19ValueF, push * (program() == ProgramId::qvga ? 40 : 80));
    for (const MovementConstant& r : movementConstants()) {
        if (r.rule == MovementRule::value) {
            EXPECT_EQ(r.place, 64) << "only the kick is given anew";
        }
    }
}

// The worked values, and the rows whose names are easy to take for another.
TEST_P(MovementConstantsTest, NamedRowsAndTheirValues) {
    struct Case {
        int place;
        const char* name;
        int32_t vga, qvga;
    };
    const Case cases[] = {
        {8, "heroWalkSpeed", 81920, 40960},
        {22, "gravity", 384000, 192000},
        {23, "gravityLow", 256000, 128000},
        {20, "heroShortJumpSpeedY", -124708, -62354},
        {55, "heroState19Push", 4551, 2275},
        {37, "heroSlopeJumpSpeedX", 34133, 17066},
        {123, "mode1PlayerSpeedXB", 46080, 46080},
        {126, "mode1PlayerStartX", 81920, 40960},
        {64, "heroState19ValueF", 364080, 91000},
        {21, "heroHighJumpSpeedY", -105600, -52800},
        {38, "heroShortJumpVelocity", -79360, -39680},
        {134, "moverDrawValue", 40, 40},
        {114, "creatureRunSpeed", 46080, 23040},
        {63, "heroState19ValueE", 51200, 51200},
    };
    for (const Case& c : cases) {
        const MovementConstant& r = row(c.place);
        ASSERT_NE(r.name, nullptr) << c.place;
        EXPECT_EQ(std::string(r.name), c.name) << c.place;
        int32_t value = 0;
        ASSERT_TRUE(readMovementConstant(entityConstants(), r, value)) << c.name;
        EXPECT_EQ(value, program() == ProgramId::qvga ? c.qvga : c.vga) << c.name;
    }
    // The world's falling trigger objects follow the program's gravity.
    EXPECT_EQ(world().tables.triggerObjectGravity, program() == ProgramId::qvga ? 96000 : 192000);
}

KELVRA_BOTH_VARIANTS(MovementConstantsTest);

} // namespace
} // namespace kelvra::test
