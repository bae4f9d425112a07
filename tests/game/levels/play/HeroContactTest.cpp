// The hero's contact pass against solid entities on maps drawn as text, the attach-zone frame, and the
// particles of special tiles under the hero.
#include "game/levels/play/HeroContact.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "classlib/util/Random.h"
#include "game/entities/core/EntityBoxes.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/world/LevelTables.h"
#include "game/world/features/AttachZonesStandIn.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/pool/Emitters.h"
#include "gamelib/core/FixedMath.h"
#include "tests/game/entities/core/EntityFixture.h"

namespace kelvra::test {
namespace {

constexpr int32_t kCreatureType = 9;
constexpr int32_t kSolid = 1 << 4;
constexpr int32_t kTouchLeft = 1 << 2, kTouchRight = 1 << 3;

class HeroContactTest : public EntityFixture {
  protected:
    void SetUp() override {
        EntityFixture::SetUp();
        EntityStandInReset();
        // A 16 x 40 body standing on its origin: the box is (x - 8, y - 40) to (x + 8, y).
        tools::RectangleFrame frame;
        frame.width = 16;
        frame.height = 40;
        tools::SpriteSource s = tools::rectangleSprite({frame});
        s.fmodules[0].x = -8;
        s.fmodules[0].y = -40;
        body = loadSprite(s);
    }
    void TearDown() override {
        EntityStandInReset(); // its layer table lived in this test's pools
        attachZoneStandIn() = AttachZoneStandIn{};
        EntityFixture::TearDown();
    }

    // A fresh grid over the installed map (screen-sized cells), as the level load makes it.
    void newGrid() { world().grid.entityGrid = GridCreate(2, 2, 640, 480); }
    void file(cEntity* e) {
        ShortArray* g = world().grid.entityGrid;
        GridInsertEntity(g, e, GridCellAt(g, (e->x + 128) >> 8, (e->y + 128) >> 8));
    }
    // A body at x (24.8, so a case can carry a fraction) that was at prevX when its frame started.
    void place(cEntity* e, int32_t x, int32_t prevX, int32_t py) {
        e->sprite = body;
        e->player = newObject<ZRLibPlayer>();
        e->player->setSprite(body);
        e->player->m_animation = 0;
        e->player->m_loops = -2;
        e->x = x;
        e->prevX = prevX;
        e->y = e->prevY = py << 8;
        EntityRectUpdate(e);
    }

    ASprite* body = nullptr;
};

int32_t box(const cEntity* e, int32_t i) {
    const int32_t b[] = {e->boxLeft, e->boxTop, e->boxRight, e->boxBottom};
    return b[i];
}

// The edge cases of the contact pass. Bodies stand at y 80 (rows 1 and 2); x values are pixels, and each
// position carries a fraction, which a moved entity loses and a kept one keeps. Walls are columns of 'S'.
TEST_F(HeroContactTest, ResolvesEachCaseByWhoMoved) {
    const std::string open = "....................";
    const std::string wallAt8 = "........S..........."; // cells 256..287: a hero at 294 is walled in
    const std::string wallAt10 =
        "..........S........."; // cells 320..351: an entity at 313 and on is walled in
    struct Case {
        const char* what;
        std::string row;
        int32_t heroPrev, hero, ePrev, e;
        int32_t heroAfter, eAfter; // pixels
        int32_t heroFlags, eFlags;
    };
    const Case cases[] = {
        {"both still: half the overlap each", open, 300, 300, 310, 310, 297, 313, kTouchRight, kTouchLeft},
        {"both still, hero on the right", open, 310, 310, 300, 300, 313, 297, kTouchLeft, kTouchRight},
        {"both still, the entity walled in", wallAt10, 300, 300, 310, 310, 297, 310, kTouchRight, kTouchLeft},
        {"both still, the hero walled in", wallAt10, 310, 310, 300, 300, 310, 297, kTouchLeft, kTouchRight},
        {"hero walks in: pushed back by the overlap", open, 290, 300, 310, 310, 294, 310, kTouchRight,
         kTouchLeft},
        {"hero walks in with a wall behind it: the entity is pushed", wallAt8, 290, 300, 310, 310, 300, 316,
         kTouchRight, kTouchLeft},
        {"hero walks onto the same x: back against its move", open, 295, 300, 300, 300, 284, 300, kTouchLeft,
         kTouchRight},
        {"entity walks in: pushed back", open, 300, 300, 320, 310, 300, 316, kTouchRight, kTouchLeft},
        {"entity walks in, walled behind: the hero is pushed", wallAt10, 300, 300, 320, 310, 294, 310,
         kTouchRight, kTouchLeft},
        {"closing in: both back where the frame started", open, 296, 300, 314, 310, 296, 314, kTouchRight,
         kTouchLeft},
        {"moving apart: nothing changes", open, 304, 300, 306, 310, 300, 310, kTouchRight, kTouchLeft},
        {"same way, hero behind: set back without a tile test", wallAt8, 296, 300, 305, 310, 294, 310,
         kTouchRight, kTouchLeft},
        {"same way, entity behind: set back against its move", open, 305, 300, 315, 310, 300, 316,
         kTouchRight, kTouchLeft},
        {"edges touching: sides marked, nobody moves", open, 300, 300, 316, 316, 300, 316, kTouchRight,
         kTouchLeft},
        {"apart", open, 300, 300, 317, 317, 300, 317, 0, 0},
    };
    constexpr int32_t kFraction = 100; // rounds down to the same pixel
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        installMap({c.row, c.row, c.row, c.row});
        newGrid();
        cEntity* hero = makeHero();
        cEntity* e = creature(1, kCreatureType);
        place(hero, (c.hero << 8) + kFraction, (c.heroPrev << 8) + kFraction, 80);
        place(e, (c.e << 8) + kFraction, (c.ePrev << 8) + kFraction, 80);
        hero->flags = kSolid | kTouchLeft | kTouchRight;
        e->flags = kSolid | kTouchLeft | kTouchRight;
        file(hero);
        file(e);
        const std::array heroBox{hero->boxLeft, hero->boxTop, hero->boxRight, hero->boxBottom};
        const std::array eBox{e->boxLeft, e->boxTop, e->boxRight, e->boxBottom};

        HeroContactPass();

        EXPECT_EQ(hero->x, c.heroAfter == c.hero ? (c.hero << 8) + kFraction : c.heroAfter << 8);
        EXPECT_EQ(e->x, c.eAfter == c.e ? (c.e << 8) + kFraction : c.eAfter << 8);
        EXPECT_EQ(hero->flags, kSolid | c.heroFlags);
        EXPECT_EQ(e->flags, kSolid | c.eFlags);
        // The pass leaves the boxes as they were, whatever its tile tests did.
        EXPECT_EQ((std::array{box(hero, 0), box(hero, 1), box(hero, 2), box(hero, 3)}), heroBox);
        EXPECT_EQ((std::array{box(e, 0), box(e, 1), box(e, 2), box(e, 3)}), eBox);
    }
}

// Each entity is met with the hero's box of the start of the pass, though the hero moved for an earlier
// one: pushed right by 3 it would reach the second entity. A type-92 entity the hero touches is marked.
TEST_F(HeroContactTest, LaterEntitiesMeetTheHerosBoxOfTheStart) {
    installMap(
        {"....................", "....................", "....................", "...................."});
    newGrid();
    cEntity* hero = makeHero();
    cEntity* left = creature(1, 92);
    cEntity* right = creature(2, kCreatureType);
    place(hero, 300 << 8, 300 << 8, 80);
    place(left, 290 << 8, 290 << 8, 80);
    place(right, 318 << 8, 318 << 8, 80);
    left->boxLeft = 282; // type 92 takes its box from a frame this body lacks
    left->boxTop = 40;
    left->boxRight = 298;
    left->boxBottom = 80;
    for (cEntity* e : {hero, left, right})
        e->flags = kSolid;
    file(right); // filed first, so listed after `left`
    file(left);
    HeroContactPass();
    EXPECT_EQ(hero->x, 303 << 8);
    EXPECT_EQ(left->x, 287 << 8);
    EXPECT_EQ(left->flags, kSolid | kTouchRight | 1 << 8);
    EXPECT_EQ((std::array{box(left, 0), box(left, 2)}), (std::array{282, 298}));
    EXPECT_EQ(right->x, 318 << 8);
    EXPECT_EQ(right->flags, kSolid); // not touched
    EXPECT_EQ(hero->flags, kSolid | kTouchLeft);
}

TEST_F(HeroContactTest, OnlySolidEntitiesOfTheHerosLayerTakePart) {
    struct Case {
        const char* what;
        void (*setUp)(cEntity* hero, cEntity* e);
        bool meets;
    } cases[] = {
        {"solid, same layer", [](cEntity*, cEntity*) {}, true},
        {"another contact layer", [](cEntity*, cEntity* e) { EntityLayerSet(e, 2); }, false},
        {"in state 4", [](cEntity*, cEntity* e) { e->state = 4; }, false},
        {"not solid", [](cEntity*, cEntity* e) { e->flags &= ~kSolid; }, false},
        {"hero not solid", [](cEntity* h, cEntity*) { h->flags &= ~kSolid; }, false},
        {"hero not solid, contact forced",
         [](cEntity* h, cEntity*) {
             h->flags &= ~kSolid;
             entityTable().heroContactForced = 1;
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        installMap({"....................", "....................", "...................."});
        newGrid();
        entityTable().heroContactForced = 0;
        cEntity* hero = makeHero();
        cEntity* e = creature(1, kCreatureType);
        place(hero, 300 << 8, 300 << 8, 80);
        place(e, 310 << 8, 310 << 8, 80);
        EntityLayerSet(hero, 3);
        EntityLayerSet(e, 3);
        hero->flags = kSolid | kTouchLeft;
        e->flags = kSolid | kTouchLeft | kTouchRight;
        c.setUp(hero, e);
        const int32_t eFlags = e->flags;
        file(hero);
        file(e);
        HeroContactPass();
        EXPECT_EQ(hero->x, (c.meets ? 297 : 300) << 8);
        EXPECT_EQ(e->x, (c.meets ? 313 : 310) << 8);
        EXPECT_EQ(hero->flags & (kTouchLeft | kTouchRight), c.meets ? kTouchRight : 0);
        // A skipped entity keeps its side flags.
        EXPECT_EQ(e->flags, c.meets ? kSolid | kTouchLeft : eFlags);
    }
}

struct ZoneLog {
    std::vector<std::string> calls;
    int32_t gripped = -1;
};
ZoneLog& zoneLog() {
    static ZoneLog log;
    return log;
}

TEST_F(HeroContactTest, AttachZonesRunTheBusyZonesThenTheHeroOnTheGrippedOne) {
    zoneLog() = ZoneLog{};
    AttachZoneStandIn& calls = attachZoneStandIn();
    calls.zoneUpdate = [](int32_t first) { zoneLog().calls.push_back("zone " + std::to_string(first)); };
    calls.heroCheck = [] {
        zoneLog().calls.push_back("check");
        return zoneLog().gripped;
    };
    calls.heroInteraction = [](int32_t zone) { zoneLog().calls.push_back("hold " + std::to_string(zone)); };
    struct Case {
        const char* what;
        std::vector<int16_t> idleWords; // word 18 of each zone; no vector: no table
        bool table;
        int32_t gripped;
        std::vector<std::string> calls;
    } cases[] = {
        {"idle bit skips a zone; other bits do not",
         {0, 1, 2, 3},
         true,
         19,
         {"zone 0", "zone 38", "check", "hold 19"}},
        {"an empty table: only the hero", {}, true, -1, {"check", "hold -1"}},
        {"no table: nothing", {}, false, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zoneLog().calls.clear();
        zoneLog().gripped = c.gripped;
        features().attachZoneTable = nullptr;
        if (c.table) {
            ShortArray* t = newShortArray(kAttachZoneWords * int32_t(c.idleWords.size()));
            for (size_t z = 0; z < c.idleWords.size(); ++z)
                (*t)[kAttachZoneWords * int32_t(z) + 18] = c.idleWords[z];
            features().attachZoneTable = t;
        }
        world().tables.heroOnAttachZone = 1;
        AttachZonesUpdate();
        EXPECT_EQ(zoneLog().calls, c.calls);
        EXPECT_EQ(world().tables.heroOnAttachZone, 0);
    }
}

// Particles: layer 4 holds tile 1 (attribute 9), tile 2 (attribute 3) and empty cells.
class TileParticlesTest : public HeroContactTest {
  protected:
    void SetUp() override {
        HeroContactTest::SetUp();
        const std::string row(10, '.');
        installMap(std::vector<std::string>(8, row));
        // Layer 4, row by row; '1' and '2' tiles, '.' empty.
        const std::vector<std::string> tiles = {
            "1111111111", "1111111111", "1121111111", "11.1111111",
            "1111111111", "1111111111", "1111111111", "1111111111",
        };
        ByteArray* header = newByteArray(4);
        (*header)[0] = 10;
        (*header)[2] = 8;
        ByteArray* cells = newByteArray(2 * 10 * 8);
        for (int32_t r = 0; r < 8; ++r)
            for (int32_t c = 0; c < 10; ++c) {
                const char t = tiles[size_t(r)][size_t(c)];
                const int32_t v = t == '.' ? 0xFFFF : t - '0';
                (*cells)[2 * (r * 10 + c)] = int8_t(v & 0xFF);
                (*cells)[2 * (r * 10 + c) + 1] = int8_t(v >> 8);
            }
        TileLayerAlloc(4, false);
        TileLayerInit(4, header, cells, newByteArray(80), nullptr, -1, 0, 2, 2);
        ByteArray* nibbles = newByteArray(2);
        (*nibbles)[0] = 0x09; // tile 0: 0, tile 1: 9
        (*nibbles)[1] = 0x30; // tile 2: 3
        world().level.tileAttributes = nibbles;
        ASSERT_TRUE(EmitterTableInit());
        hero = makeHero();
    }

    struct Emitted {
        int32_t x, y, anim;
        bool operator==(const Emitted&) const = default;
    };
    // What the cells under the hero's box should give, column by column: each particle tile takes a draw
    // of a copy of the shared generator, and a draw of 50 or less emits at the cell's centre. The map's
    // last column and row (9 and 7) never emit.
    std::vector<Emitted> expected() {
        uint64_t state = zrlib().sharedRandom->seed();
        std::vector<Emitted> out;
        for (int32_t c = hero->boxLeft / 32; c <= std::min(hero->boxRight / 32, 8); ++c)
            for (int32_t r = hero->boxTop / 32; r <= std::min(hero->boxBottom / 32, 6); ++r) {
                if (TileAttributeGet(TileLayerScroll(4, c, r)) != 9) continue;
                state = java_util_Random::step(state);
                const int32_t n = RandomInRange(int32_t(uint32_t(state >> 16)), 0, 100);
                if (n <= 50) out.push_back({16 + 32 * c, 16 + 32 * r, n > 25 ? 8 : 7});
            }
        return out;
    }
    // The emitters started, in order (a start takes the first free record).
    static std::vector<Emitted> emitted() {
        std::vector<Emitted> out;
        for (int32_t e = 0; e < 8 * 20; e += 20)
            if (!EmitterHasState(e, emitter::kFreeRecord))
                out.push_back({EmitterField(e, emitter::kX), EmitterField(e, emitter::kY),
                               EmitterField(e, emitter::kParticleAnim)});
        return out;
    }

    static constexpr int64_t kParticleSeed = 1234;
    cEntity* hero = nullptr;
};

TEST_F(TileParticlesTest, MovingHeroOnEvenFramesThrowsUpParticles) {
    struct Case {
        const char* what;
        int32_t frame, vx, vy, state, px, py; // the box is (px - 8, py - 40) to (px + 8, py)
        bool emits;
    } cases[] = {
        // Columns 2 and 3, rows 2 and 3: two particle tiles, tile 2 and an empty cell.
        {"moving right, even frame", 10, 256, 0, 0, 96, 120, true},
        {"falling, even frame", 0, 0, 300, 0, 96, 120, true},
        {"odd frame", 11, 256, 0, 0, 96, 120, false},
        {"standing still", 10, 0, 0, 0, 96, 120, false},
        {"standing still in state 19", 10, 0, 0, 19, 96, 120, true},
        // Columns 4 and 5 of rows 6 and 7: the map's last row never emits.
        {"on the bottom row", 10, 256, 0, 0, 160, 255, true},
        {"over the last column: excluded", 10, 256, 0, 0, 300, 120, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmitterTableRelease();
        ASSERT_TRUE(EmitterTableInit());
        SharedRandomSeed(kParticleSeed);
        zrlib().frameCount = c.frame;
        hero->vx = c.vx;
        hero->vy = c.vy;
        hero->state = c.state;
        place(hero, c.px << 8, c.px << 8, c.py);
        const uint64_t seed = zrlib().sharedRandom->seed();
        const std::vector<Emitted> want = c.emits ? expected() : std::vector<Emitted>{};
        EXPECT_EQ(want.empty(), !c.emits); // the seed gives an emission where one may happen
        MapVisibleRangeUpdate();
        EXPECT_EQ(emitted(), want);
        if (!c.emits) {
            EXPECT_EQ(zrlib().sharedRandom->seed(), seed); // no draw taken
        }
    }
}

TEST_F(TileParticlesTest, AnEmitterIsOneSlowUpwardBatch) {
    hero->vx = 256;
    place(hero, 96 << 8, 96 << 8, 120);
    for (int32_t frame = 0; emitted().empty() && frame < 100; frame += 2) {
        zrlib().frameCount = frame;
        MapVisibleRangeUpdate();
    }
    ASSERT_FALSE(emitted().empty());
    using namespace emitter;
    const std::array<int32_t, 9> fields{kAngle,    kAngleSpread, kSpeed,        kSpeedSpread, kState,
                                        kCapacity, kAvailable,   kMinPerUpdate, kMaxPerUpdate};
    std::array<int32_t, 9> got{};
    for (size_t i = 0; i < fields.size(); ++i)
        got[i] = EmitterField(0, fields[i]);
    EXPECT_EQ(got, (std::array<int32_t, 9>{64, 8, 30, 15, kOneBatch, 1, 1, 1, 1}));
}

TEST_F(TileParticlesTest, NoAttributeTableNoParticles) {
    world().level.tileAttributes = nullptr;
    hero->vx = 256;
    place(hero, 72 << 8, 72 << 8, 120);
    zrlib().frameCount = 10;
    const uint64_t seed = zrlib().sharedRandom->seed();
    MapVisibleRangeUpdate();
    EXPECT_TRUE(emitted().empty());
    EXPECT_EQ(zrlib().sharedRandom->seed(), seed);
}

} // namespace
} // namespace kelvra::test
