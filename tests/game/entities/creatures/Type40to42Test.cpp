// Types 40-42: sighting and losing the hero by behaviour kind and type, the throw's speed, the sweep's
// turn, rest and fire rate, the close attack and what blocks it, and the count of a fall-out and a death.
#include <string>
#include <vector>

#include "game/entities/core/EntityConstants.h"
#include "game/entities/creatures/CreatureValues.h"
#include "game/entities/creatures/Type40to42.h"
#include "game/world/pool/PoolState.h"
#include "gamelib/core/ZRLib.h"
#include "runtime/platform/Variant.h"
#include "tests/game/entities/creatures/CreatureFixture.h"

namespace kelvra::test {
namespace {

// Top edge of the hero's 16-pixel box when he stands in the creature's row, so the box covers 300
// to 316.
constexpr int32_t kHeroTop = 300;

// Puts one creature and a hero at exact distances, with sprite frames rebuilt so that sight and
// striking reach are known numbers. Tests either let the creature find its state through sight, or
// place the hero out of its row and request the state by hand, so that sight does not interfere.
class Type40to42Test : public CreatureFixture {
  protected:
    // The base set-up runs first and its frames are then edited. They are lengthened before the
    // markers are set, so the added frames get one too, and installed last, when all changes are
    // in.
    void SetUp() override {
        CreatureFixture::SetUp();
        // Frame 2 is the sight area, 400 pixels ahead in the creature's row; the strikes (7, 11) reach
        // 120 pixels; every frame has a marker at its centre, where shots start.
        std::vector<tools::RectangleFrame> f = frames();
        f.resize(44, f[1]); // the look-around (37-39) and fall-out (43) animations
        for (tools::RectangleFrame& frame : f)
            frame.markers = {{8, 8}};
        f[2].width = 400;
        for (int32_t strike : {7, 11}) {
            // The strikes need their rectangle widened along with the frame, while the sight area
            // gets by with the frame's width.
            f[strike].width = 120;
            f[strike].rects = {{0, 0, 120, kPoolFrameSide}};
        }
        installSprites(tools::rectangleSprite(f));
    }
    void TearDown() override {
        // The throw test ends with the half-scale program selected, so the usual one is restored
        // before the base cleans up.
        selectVariant(vgaVariant());
        CreatureFixture::TearDown();
    }
    // The hero with its left edge at x, in the creature's row (in sight when ahead) or far above it.
    void heroAt(int32_t x, bool inRow = true) {
        const int32_t top = inRow ? kHeroTop : 40;
        // The previous position is set along with the new one, so moving the hero does not look
        // like a movement of his own.
        hero->x = hero->prevX = x << 8;
        hero->y = hero->prevY = (top + 16) << 8;
        hero->boxLeft = x;
        hero->boxRight = x + 16;
        hero->boxTop = top;
        hero->boxBottom = top + 16;
    }
    // The kind is the last byte of the record: 2 makes an ambusher. The extent may be negative, as
    // its high byte is masked.
    cEntity* spawn(int32_t type, int32_t kind, int32_t x = 300, int32_t extent = 0, int32_t y = kStandY) {
        cEntity* e = entityWithBox(1, 0, 0, 0, 0);
        e->type = type;
        e->triggerIndex = -1; // as the record parser leaves it
        ByteArray* r = newByteArray(10);
        const int32_t bytes[] = {
            type, 7, 0, x & 255, x >> 8, y & 255, y >> 8, extent & 255, (extent >> 8) & 255, kind};
        for (int32_t i = 0; i < 10; ++i)
            (*r)[i] = int8_t(bytes[i]);
        EXPECT_EQ(Type40to42RecordInit(e, r, 0), 10);
        return e;
    }
    // Frames (at most limit) until the entity is in state s; whether it got there.
    bool reaches(cEntity* e, int32_t s, int32_t limit = 200) {
        // No frame runs if the state is already there. A false result means that the limit was
        // used up.
        for (int32_t n = 0; n < limit && e->state != s; ++n)
            frame(e);
        return e->state == s;
    }
    // Records of the pool kind made in the frame just run.
    int32_t shotsThisFrame(int32_t kind) {
        // Matches the creation frame as well as the kind, so a shot still flying from earlier is
        // not counted again. It must be called before the next frame moves the counter on.
        int32_t n = 0;
        for (int32_t i = 0; i < kPoolRecordCount; ++i)
            if (kindOf(i) == kind && field(i, poolrec::kCreatedFrame) == zrlib().frameCount) ++n;
        return n;
    }
};

TEST_F(Type40to42Test, SightingLosingAndRegainingTheHeroByKindAndType) {
    // The ranged state of each type, indexed by type - 40: type 40 uses 11, type 41 uses 10 and
    // type 42 uses 9.
    const int32_t kRanged[] = {11, 10, 9};
    for (int32_t type = 40; type <= 42; ++type) {
        for (int32_t kind = 0; kind <= 2; ++kind) {
            SCOPED_TRACE("type " + std::to_string(type) + " kind " + std::to_string(kind));
            const int32_t ranged = kRanged[type - 40];
            heroAt(500);
            cEntity* e = spawn(type, kind);
            EXPECT_TRUE(reaches(e, ranged)) << "the hero 200 pixels ahead";

            // A second creature is put into its ranged attack by hand with the hero out of sight.
            // Two frames settle it, and two more take over the request and run its first update,
            // where it notices the loss.
            heroAt(500, false);
            e = spawn(type, kind);
            frame(e);
            frame(e);
            e->requestState(ranged);
            frame(e);
            frame(e);
            if (kind == 2)
                EXPECT_NE(e->state, 12) << "an ambusher never searches";
            else
                EXPECT_EQ(e->state, 12) << "the others search for a hero they lost";
            // The ambusher has no search to return from, so the last part is for kinds 0 and 1.
            if (kind == 2) continue;
            heroAt(500);
            EXPECT_TRUE(reaches(e, ranged, 10)) << "found again once it has looked around";
        }
    }
}

// 2000 ms are 50 updates, so a limit of 100 leaves ample time. A count that reaches 100 means the
// creature stayed in state 5.
TEST_F(Type40to42Test, OnlyType41AmbushersReactWithoutSeeingTheHero) {
    heroAt(500, false);
    for (int32_t type = 40; type <= 42; ++type) {
        SCOPED_TRACE(type);
        cEntity* e = spawn(type, 2);
        EXPECT_TRUE(reaches(e, 5));
        EXPECT_EQ(framesIn(e, 5, 100) < 100, type == 41) << "after its 2000 ms wait";
        if (type == 41) {
            EXPECT_EQ(e->state, 10);
        }
    }
}

TEST_F(Type40to42Test, TheThrowIsFasterTheFartherTheHeroUnderBothPrograms) {
    // Speed grows with distance between two limits: 128 to 256 in one program, 64 to 128 in the
    // other. The cases at 40 and 100, and at 480 and 600, show the full-scale limits holding.
    const struct {
        int32_t distance, vga, qvga;
    } kCases[] = {{40, 128, 64},   {100, 128, 80},  {240, 175, 128},
                  {290, 192, 128}, {480, 256, 128}, {600, 256, 128}};
    for (const Variant* v : {&vgaVariant(), &qvgaVariant()}) {
        selectVariant(*v);
        for (const auto& c : kCases) {
            SCOPED_TRACE(std::to_string(c.distance) + (v->id == ProgramId::qvga ? " qvga" : " vga"));
            // A fresh pool for each case puts the throw into record 0, where the checks look for
            // it.
            ASSERT_TRUE(EffectPoolCreate());
            heroAt(300 + c.distance, false);
            cEntity* e = spawn(40, 1);
            frame(e);
            frame(e);
            // Called directly, so the speed is tested without waiting for the throwing state to
            // reach its release.
            Type40to42Throw(e);
            const int32_t speed = v->id == ProgramId::qvga ? c.qvga : c.vga;
            EXPECT_EQ(kindOf(0), 3);
            EXPECT_EQ(field(0, poolrec::kVx), speed * ZRLib::sin(0)) << "thrown to the right";
            EXPECT_EQ(field(0, poolrec::kVy), speed * ZRLib::sin(64));
            EXPECT_TRUE(e->hasFlag(8)) << "one throw out";
        }
    }
}

TEST_F(Type40to42Test, TheSweepTurnsAtThirtyTwoRestsAfterMinusThirtyTwoAndFiresEvery200Ms) {
    heroAt(500, false);
    cEntity* e = spawn(42, 2);
    frame(e);
    frame(e);
    e->requestState(9);
    frame(e);
    std::vector<int32_t> shotUpdates;
    // -1 means not seen yet. For restFrom it also makes sure that just the first update of the
    // rest is recorded.
    int32_t restFrom = -1, topAnim = -1;
    for (int32_t n = 1; n <= 160; ++n) {
        frame(e);
        if (shotsThisFrame(5) > 0) shotUpdates.push_back(n);
        // Nineteen updates of 430 give 8170, just short of 32 * 256 = 8192. The twentieth passes
        // it, so the top is read at update 20.
        if (n == 20) topAnim = e->player->m_animation;
        if (restFrom < 0 && e->hasFlag(9)) {
            restFrom = n;
            EXPECT_EQ((*e->params)[type40::kSweepAngle], 0) << "back to level for the rest";
        }
    }
    EXPECT_EQ(topAnim, 16) << "the top of the sweep, 32 units up";
    // Up 20 updates of 430, down 39; a shot every fifth update while sweeping; 3500 ms without shots.
    EXPECT_EQ(restFrom, 59);
    // 200 ms are five updates. The rest starts at 59 and takes 3500 / 40, about 88 updates, so it
    // lasts until about 147 and the next shot comes at 150.
    const std::vector<int32_t> expected{5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 150, 155, 160};
    EXPECT_EQ(shotUpdates, expected);
}

TEST_F(Type40to42Test, TheCloseAttackStrikesAHeroInReachOnce) {
    // The reach includes 100 pixels and excludes 101. A request of 2 already waiting on the hero
    // keeps the knock from being entered, but the damage still counts. State 36 and the flag each
    // prevent the damage, though the attack still runs its time.
    const struct {
        const char* name;
        int32_t type, distance, heroState, heroRequest;
        bool flag6;
        int32_t damage, next;
        bool waits;
    } kCases[] = {
        {"type 40 at 100 pixels", 40, 100, 0, -1, false, 1, 0, true},
        {"type 41 at 60 pixels", 41, 60, 0, -1, false, 1, 0, true},
        {"type 40 at 101 pixels", 40, 101, 0, -1, false, 0, 0, false},
        {"type 42 sweeps instead", 42, 50, 0, -1, false, 0, 9, true},
        {"a hero in state 36", 40, 60, 36, -1, false, 0, 0, true},
        {"a hero that cannot be hit", 40, 60, 0, -1, true, 0, 0, true},
        {"a refused knock still hurts", 40, 60, 0, 2, false, 1, 0, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        heroAt(300 + c.distance);
        // The hero is set anew because the case before may have hurt him or left a request.
        hero->health = 6;
        hero->state = c.heroState;
        hero->requestedState = c.heroRequest;
        hero->flags = c.flag6 ? 1 << kFlagNotHit : 0;
        // An ambusher waits 2000 ms before it looks: the close attack is asked for meanwhile.
        cEntity* e = spawn(c.type, 2);
        frame(e);
        frame(e);
        e->requestState(8);
        ASSERT_TRUE(reaches(e, 8));
        const int32_t n = framesIn(e, 8);
        // 25 updates are one second. An attack that finds nobody in reach must end sooner than
        // that.
        EXPECT_EQ(n >= 25, c.waits) << n << " updates in the attack";
        EXPECT_EQ(6 - hero->health, c.damage);
        EXPECT_EQ(e->state, c.next);
        // The knock can be checked just where no other request was waiting.
        if (c.damage && c.heroRequest == -1) {
            EXPECT_EQ(hero->requestedState, 36);
            EXPECT_TRUE(hero->hasFlag(16)) << "struck from the left";
        }
    }
}

// Two creatures share one counter: the first is counted when it starts to fall and must not be
// counted again in state 4, the second when it is beaten, which brings the total to 2.
TEST_F(Type40to42Test, AFallOutAndADeathCountOnceEach) {
    heroAt(600, false);
    cEntity* falling = spawn(41, 1, 300, 0, 100);
    ASSERT_TRUE(reaches(falling, 13));
    // State 13 has just been taken over. Its first update, run here, does the counting.
    frame(falling);
    EXPECT_EQ(entityTable().hudDefeatCount, 1) << "counted as the fall begins";
    EXPECT_TRUE(reaches(falling, 4));
    frame(falling);
    EXPECT_EQ(entityTable().hudDefeatCount, 1) << "not again when it dies";

    cEntity* beaten = spawn(40, 1);
    frame(beaten);
    // Health of 0 is noticed by the next update, and the frame after it runs the entry of state 4,
    // where the count is checked.
    beaten->health = 0;
    frame(beaten);
    frame(beaten);
    EXPECT_EQ(beaten->state, 4);
    EXPECT_EQ(entityTable().hudDefeatCount, 2);
    for (int32_t n = 0; n < 10; ++n)
        frame(beaten);
    EXPECT_EQ(beaten->type, -1) << "removed once its death has played";
}

} // namespace
} // namespace kelvra::test
