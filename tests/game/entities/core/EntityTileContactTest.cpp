// Tile contact: an entity moved by its family update against maps drawn as text, the support and tile
// probes, and the box tests.
#include "game/entities/core/EntityTileContact.h"

#include <algorithm>
#include <array>
#include <ostream>

#include "game/entities/core/EntityBoxes.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/features/Pendulums.h"
#include "game/world/map/TileCollision.h"
#include "game/world/objects/LevelObjects.h"
#include "runtime/lang/String.h"
#include "runtime/vm/StringLiteralPool.h"
#include "tests/game/entities/core/EntityFixture.h"

namespace kelvra::test {
namespace {

constexpr int32_t kType = 9;

class EntityTileContactTest : public EntityFixture {
  protected:
    void SetUp() override {
        EntityFixture::SetUp();
        // A 16 x 40 body standing on its origin: the box is (x - 8, y - 40) to (x + 8, y).
        tools::RectangleFrame frame;
        frame.width = 16;
        frame.height = 40;
        tools::SpriteSource s = tools::rectangleSprite({frame});
        s.fmodules[0].x = -8;
        s.fmodules[0].y = -40;
        body = loadSprite(s);
        EntityRegisterType(kType, {.order = {.isFamily = true}});
    }
    cEntity* walker(int32_t px, int32_t py, int32_t vx, int32_t vy, int32_t flags = 0) {
        cEntity* e = creature(1, kType, px, py);
        e->sprite = body;
        e->player = newObject<ZRLibPlayer>();
        e->player->setSprite(body);
        e->player->m_animation = 0;
        e->player->m_loops = -2;
        e->player->m_finished = 0;
        e->triggerIndex = -1;
        e->vx = vx;
        e->vy = vy;
        e->flags = flags;
        e->speed = vx < 0 ? -vx : vx;
        e->facing = vx < 0 ? 1 : 0;
        EntityRectUpdate(e);
        return e;
    }
    ASprite* body = nullptr;
};

struct Outcome {
    int32_t px, py, vx, vy;
    bool onGround, ledgeGrab;
    int32_t contacts;
};

std::ostream& operator<<(std::ostream& o, const Outcome& r) {
    return o << "at " << r.px << "," << r.py << " v " << r.vx << "," << r.vy << " ground " << r.onGround
             << " ledge " << r.ledgeGrab << " contacts " << r.contacts;
}

bool operator==(const Outcome& a, const Outcome& b) {
    return a.px == b.px && a.py == b.py && a.vx == b.vx && a.vy == b.vy && a.onGround == b.onGround &&
           a.ledgeGrab == b.ledgeGrab && a.contacts == b.contacts;
}

// One frame of the family update against the map, from the art's start; T = 32, 40 ms.
TEST_F(EntityTileContactTest, OneFrameAgainstTheMap) {
    const int32_t ground = 1 << kFlagOnGround, falls = 1 << kFlagFalls;
    struct Case {
        const char* what;
        std::vector<std::string> art;
        int32_t type, px, py, vx, vy, flags;
        Outcome after;
        int32_t state = 0;
        int32_t facing = -1; // -1: the way it moves
    };
    const Case cases[] = {
        // The box bottom is lifted out of the floor row to the row above; the fall stops.
        {"falling onto a floor",
         {"......", "......", "......", "......", "SSSSSS"},
         9,
         60,
         120,
         0,
         128000,
         falls,
         {60, 127, 0, 0, true, false, 2}},
        // Rising through a solid row meets walls on both sides: the swept position stands.
        {"walls on both sides",
         {"......", "......", "SSSSSS", "......", "......"},
         9,
         60,
         120,
         0,
         -128000,
         falls,
         {60, 100, 0, -112640, false, false, 12}},
        {"a right wall: no gap",
         {"......", "...W..", "...W..", "SSSSSS"},
         9,
         85,
         95,
         32000,
         0,
         ground,
         {87, 95, 32000, 0, true, false, 8}},
        {"a left wall: one pixel of gap",
         {"......", "W.....", "W.....", "SSSSSS"},
         9,
         43,
         95,
         -32000,
         0,
         ground,
         {41, 95, -32000, 0, true, false, 4}},
        {"the hero at a ledge edge facing it",
         {"......", "...W..", "...W..", "SSSSSS"},
         7,
         85,
         95,
         32000,
         0,
         ground,
         {87, 95, 32000, 0, true, true, 8}},
        {"the hero at a ledge edge on its left",
         {"......", "W.....", "W.....", "SSSSSS"},
         7,
         43,
         95,
         -32000,
         0,
         ground,
         {41, 95, -32000, 0, true, true, 4}},
        {"the hero climbing over (14) grabs no ledge on its left",
         {"......", "W.....", "W.....", "SSSSSS"},
         7,
         43,
         95,
         -32000,
         0,
         ground,
         {41, 95, -32000, 0, true, false, 4},
         14},
        // Facing away, it walks backwards into the wall; on the ground the slope then turns its velocity
        // the way it faces.
        {"the hero facing away from the edge",
         {"......", "...W..", "...W..", "SSSSSS"},
         7,
         85,
         95,
         32000,
         0,
         ground,
         {87, 95, -32000, 0, true, false, 8},
         0,
         1},
        {"the hero against solid ground, no ledge edge",
         {"......", "...S..", "...S..", "SSSSSS"},
         7,
         85,
         95,
         32000,
         0,
         ground,
         {87, 95, 32000, 0, true, false, 8}},
        {"flat ground keeps the feet",
         {"......", "......", "......", "SSSSSS"},
         9,
         60,
         95,
         64000,
         0,
         ground,
         {70, 95, 64000, 0, true, false, 0}},
    };
    for (const Case& c : cases) {
        installMap(c.art);
        EntityRegisterType(kHeroType, {.order = {.isFamily = true}});
        cEntity* e = walker(c.px, c.py, c.vx, c.vy, c.flags);
        e->type = c.type;
        e->state = c.state;
        if (c.facing != -1) e->facing = c.facing;
        stepFrame(40);
        EntityUpdateByType(e);
        const Outcome got{(e->x + 128) >> 8,         (e->y + 128) >> 8, e->vx,          e->vy,
                          e->hasFlag(kFlagOnGround), e->hasFlag(9),     e->tileContacts};
        EXPECT_EQ(got, c.after) << c.what;
    }
}

// Walking up a 1:2 slope: the feet follow the slope cells' surface, half a pixel up per pixel across,
// measured at the box's leading edge, and the velocity turns along the slope.
TEST_F(EntityTileContactTest, WalkingUpAOneInTwoSlope) {
    installMap({"......", "......", "....<>", "SSSSSS"});
    cEntity* e = walker(100, 95, 64000, 0, 1 << kFlagOnGround);
    int32_t onSlope = 0;
    for (int i = 0; i < 7; ++i) {
        stepFrame(40);
        EntityUpdateByType(e);
        const int32_t edge = e->boxRight, feet = (e->y + 128) >> 8;
        if (edge < 128) {
            EXPECT_EQ(feet, 95) << "flat, frame " << i;
            continue;
        }
        ++onSlope;
        // The '<' cell rises from its bottom to its middle, '>' from its middle to its top; 3 above it.
        const int32_t surface = 96 - (edge - 128 + 1) / 2 - 3;
        EXPECT_NEAR(feet, surface, 1) << "frame " << i << " edge " << edge;
        EXPECT_TRUE(e->hasFlag(kFlagOnGround));
        EXPECT_LT(e->vy, 0);
        EXPECT_NEAR(e->vx, 2 * -e->vy, e->vx / 5) << "a 1:2 direction";
    }
    EXPECT_GE(onSlope, 4);
}

TEST_F(EntityTileContactTest, Landing) {
    installMap({"......", "......", "......", "DDDDDD", "SSSSSS"});
    // Moving up, a floor contact lands nothing.
    cEntity* e = walker(60, 100, 0, -256);
    EntityContactResolve(e, kContactFloor);
    EXPECT_EQ(e->y, 100 << 8);
    EXPECT_FALSE(e->hasFlag(kFlagOnGround));
    // Lifted over a row of 'D', the box finds no support: the landing is undone.
    e = walker(60, 100, 0, 256);
    EntityLandOnFloor(e);
    EXPECT_EQ(e->y, 100 << 8);
    EXPECT_FALSE(e->hasFlag(kFlagOnGround));
    EXPECT_EQ(e->vy, 256);
    // Over the solid row it holds.
    e = walker(60, 132, 0, 256);
    EntityLandOnFloor(e);
    EXPECT_EQ((e->y + 128) >> 8, 127);
    EXPECT_TRUE(e->hasFlag(kFlagOnGround));
    EXPECT_EQ(e->vy, 0);
}

// The support probe over cells, below the map, in a trigger, on a pendulum's bob (the pendulum table's
// record 1, whose bob is the level sprite's 16-pixel frame at (bobX, 100)) and on an attach zone.
TEST_F(EntityTileContactTest, TheSupportProbe) {
    installMap({"......", "......", "....D.", "SS....", "SS...."});
    FeatureTables& f = features();
    f.pendulumTable = newShortArray(2 * kPendulumWords);
    const int32_t bob = kPendulumWords;
    (*f.pendulumTable)[bob + pendulum::kBobY] = 100;
    (*f.pendulumTable)[bob + pendulum::kAnim] = 0;
    struct Case {
        const char* what;
        int32_t px, py, trigger, flags, pendulum, bobX, attachZone;
        bool unsupported;
    };
    const int32_t riding = 1 << kFlagOnPendulum;
    const Case cases[] = {
        {"on solid cells", 40, 95, -1, 0, -1, 0, -1, false},
        {"over empty cells", 120, 40, -1, 0, -1, 0, -1, true},
        {"over 'D'", 140, 63, -1, 0, -1, 0, -1, true},
        {"below the map", 40, 150, -1, 0, -1, 0, -1, true},
        {"below the map in a trigger", 40, 150, 5, 0, -1, 0, -1, true},
        {"in a trigger", 120, 40, 5, 0, -1, 0, -1, false},
        {"on an attach zone", 120, 40, -1, 0, -1, 0, 0, false},
        {"on a pendulum's bob", 120, 40, -1, riding, bob, 110, -1, false},
        {"at the bob's right edge", 120, 40, -1, riding, bob, 104, -1, false},
        {"beside a pendulum's bob", 120, 40, -1, riding, bob, 121, -1, true},
        {"beside the bob in a trigger all the same", 120, 40, 5, riding, bob, 121, -1, true},
        {"the bob ignored without its record", 120, 40, 5, riding, -1, 121, -1, false},
        {"the bob ignored without flag 14", 120, 40, -1, 0, bob, 110, -1, true},
    };
    for (const Case& c : cases) {
        cEntity* e = walker(c.px, c.py, 0, 0, c.flags);
        e->triggerIndex = c.trigger;
        e->pathIndex = c.pendulum;
        (*f.pendulumTable)[bob + pendulum::kBobX] = static_cast<int16_t>(c.bobX);
        f.currentAttachZone = c.attachZone;
        EXPECT_EQ(EntityNoSupportProbe(e), c.unsupported) << c.what;
    }
    FeatureTablesReset();
}

TEST_F(EntityTileContactTest, ProbesAndBoxTests) {
    installMap({"......", "...W..", "..W/..", "SSSSSS"});
    cEntity* e = walker(80, 95, 0, 0);
    // The box test puts nothing out of place.
    const int32_t x0 = e->x, y0 = e->y;
    EXPECT_TRUE(EntityBoxHitsTestRectAt(e, 48 << 8, 60 << 8));
    EXPECT_FALSE(EntityBoxHitsTestRectAt(e, 100 << 8, 60 << 8));
    EXPECT_EQ((std::array{e->x, e->y}), (std::array{x0, y0}));
    EXPECT_EQ((std::array{e->boxLeft, e->boxTop, e->boxRight, e->boxBottom}), (std::array{72, 55, 88, 95}));
    // The cells ahead: the ledge code in the row of the box top.
    EXPECT_TRUE(EntityTileProbe(e));
    EXPECT_FALSE(EntityTileProbeLow(e));
    e->facing = 1;
    EXPECT_FALSE(EntityTileProbe(e));
    // A slope cell in the row of the feet.
    cEntity* s = walker(110, 80, 0, 0);
    EXPECT_TRUE(EntityOnSlopeProbe(s));
    EXPECT_TRUE(EntitySlopeKindProbe(s));
    EXPECT_FALSE(EntityOnSlopeProbe(e));

    // Reaching the hero through free cells, not behind the first solid one of a row.
    cEntity* hero = makeHero(150, 90);
    hero->boxLeft = 100;
    hero->boxRight = 110;
    hero->boxTop = 70;
    hero->boxBottom = 90;
    tools::RectangleFrame wide;
    wide.width = 100;
    wide.height = 20;
    ASprite* reach = loadSprite(tools::rectangleSprite({wide}));
    cEntity* c = walker(20, 40, 0, 0);
    c->sprite = reach;
    EXPECT_FALSE(EntityTileCollision(c, 0)) << "the wall at column 3 of row 1 hides the hero";
    c->y = 70 << 8;
    EXPECT_FALSE(EntityTileCollision(c, 0)) << "row 2 is closed at column 2";
    hero->boxTop = 20;
    c->x = 70 << 8;
    c->y = 20 << 8;
    EXPECT_TRUE(EntityTileCollision(c, 0)) << "row 0 is open to the hero's top";
}

// Pushing a chain it stands on: the held point moves to where the chain crosses the box's centre line,
// and the segment lengths follow; a held point without a neighbour has no crossing and stays.
TEST_F(EntityTileContactTest, TheHeldPointMovesToTheCrossing) {
    ASSERT_TRUE(LevelObjectsCreate());
    const int32_t object = LevelObjectCreateDefault(0, 40, 40, 3, 16);
    ASSERT_GE(object, 0);
    LevelObjectStatics& lo = levelObjectState();
    IntArray& pts = *lo.chainPoints;
    const int32_t first = (*lo.levelObjects)[object + lobj::kFirstPoint];
    const int32_t mid = pts[first + cpt::kNext];
    const int32_t last = pts[mid + cpt::kNext];
    ASSERT_GE(last, 0);
    const int32_t cell = (*lo.levelObjects)[object + lobj::kGridCell];
    const int32_t ox = LevelObjectCellOriginX(cell), oy = LevelObjectCellOriginY(cell);
    const int32_t xs[] = {60, 90, 120};
    const int32_t points[] = {first, mid, last};
    for (int i = 0; i < 3; ++i) {
        pts[points[i] + cpt::kX] = (xs[i] - ox) << 8;
        pts[points[i] + cpt::kY] = (75 - oy) << 8;
        pts[points[i] + cpt::kSegmentLength] = 30 << 8;
    }
    for (const int32_t held : {first, mid}) {
        SCOPED_TRACE(held == first ? "no neighbour before" : "between two");
        installMap({"......", "...W..", "...W..", "SSSSSS"});
        cEntity* e = walker(85, 95, 32000, 0, 1 << kFlagOnGround);
        e->onLevelObject = 1;
        e->heldSegment = held;
        stepFrame(40);
        EntityUpdateByType(e);
        ASSERT_EQ(e->boxLeft + (e->boxRight - e->boxLeft) / 2, 87);
        if (held == first) {
            EXPECT_EQ(pts[first + cpt::kX], (60 - ox) << 8);
            EXPECT_EQ(pts[mid + cpt::kSegmentLength], 30 << 8);
            continue;
        }
        EXPECT_EQ(pts[mid + cpt::kX], (87 - ox) << 8);
        EXPECT_EQ(pts[mid + cpt::kY], (75 - oy) << 8);
        EXPECT_EQ(pts[mid + cpt::kSegmentLength], 27 << 8);
        EXPECT_EQ(pts[last + cpt::kSegmentLength], 33 << 8);
        EXPECT_EQ(e->x, 87 << 8) << "put on the point it moved";
    }
}

// Crouching (17) or crawling (22), the hero's standing box (sprite frame 1) is swept where it stands
// only to learn whether a ceiling is over it; the crouching box itself moves as ever.
TEST_F(EntityTileContactTest, ACrouchingHeroLearnsWhetherItCouldStand) {
    tools::RectangleFrame low, tall;
    low.width = tall.width = 16;
    low.height = 20;
    tall.height = 40;
    tools::SpriteSource source = tools::rectangleSprite({low, tall});
    source.fmodules[0].x = source.fmodules[1].x = -8;
    source.fmodules[0].y = -20;
    source.fmodules[1].y = -40;
    ASprite* heroSprite = loadSprite(source);
    const std::vector<std::string> lowCeiling = {"......", "SSSSSS", "......", "......"};
    const std::vector<std::string> open = {"......", "......", "......", "......"};
    struct Case {
        const char* what;
        std::vector<std::string> art;
        int32_t type, state;
        int8_t before, after;
    };
    const Case cases[] = {
        {"crouching under a low ceiling", lowCeiling, kHeroType, 17, 0, 1},
        {"crawling under it", lowCeiling, kHeroType, 22, 0, 1},
        {"crouching in the open", open, kHeroType, 17, 1, 0},
        {"standing: not asked", open, kHeroType, 0, 1, 1},
        {"a creature is never asked", lowCeiling, 9, 17, 0, 0},
    };
    for (const Case& c : cases) {
        installMap(c.art);
        cEntity* e = walker(60, 100, 0, 0);
        e->sprite = heroSprite;
        e->player->setSprite(heroSprite);
        e->type = c.type;
        e->state = c.state;
        e->prevX = e->x;
        e->prevY = e->y;
        EntityRectUpdate(e);
        entityTable().heroFrame1CeilingHit = c.before;
        EntityResolveTileCollision(e);
        EXPECT_EQ(entityTable().heroFrame1CeilingHit, c.after) << c.what;
        EXPECT_EQ(e->tileContacts, 0) << c.what << ": the crouching box meets nothing";
        EXPECT_EQ((e->y + 128) >> 8, 100) << c.what;
    }
}

TEST_F(EntityTileContactTest, AContactCodeOutsideTheTableIsOnlyReported) {
    installMap({"......", "......", "SSSSSS"});
    cEntity* e = walker(60, 50, 0, 0);
    ObjectArray* pool = newObjectArray(nullptr, 120);
    (*pool)[113] = String::initFromCString("code out");
    (*pool)[114] = String::initFromCString("floor and ceiling");
    setStringPool(pool);
    testing::internal::CaptureStdout();
    EntityContactResolve(e, 16);
    EntityContactResolve(e, -1);
    EntityContactResolve(e, 3);
    const std::string out = testing::internal::GetCapturedStdout();
    setStringPool(nullptr);
    EXPECT_EQ(out, "code out\ncode out\nfloor and ceiling\n");
    EXPECT_EQ(e->y, 50 << 8);
}

} // namespace
} // namespace kelvra::test
