// The hero in a bounds zone: resting and moving by keys, jumping out at the sides, the dive and its
// trail, the camera at the zone's ends in both programs, the emitter's release on leaving, and the
// water overlay's choice of zone.
#include "game/entities/hero/HeroZone.h"

#include <string>
#include <vector>

#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/world/camera/CameraState.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/features/LevelZones.h"
#include "game/world/map/PlayMap.h"
#include "game/world/map/SpatialGrid.h"
#include "game/world/pool/Emitters.h"
#include "runtime/platform/Variant.h"
#include "tests/game/entities/core/EntityFixture.h"

namespace kelvra::test {
namespace {

// The bounds zone the hero swims in (pixels).
constexpr int32_t kLeft = 200, kRight = 800, kTop = 100, kBottom = 600;
constexpr int32_t kOnGround = 1, kDiving = 11, kInZone = 12;
constexpr int8_t kPressed = 1, kHeld = 2;

class HeroZoneTest : public EntityFixture {
  protected:
    void SetUp() override {
        EntityFixture::SetUp();
        HeroStaticsReset();
        FeatureTables& f = features();
        f.zoneBoundsLeft = kLeft;
        f.zoneBoundsRight = kRight;
        f.zoneBoundsTop = kTop;
        f.zoneBoundsBottom = kBottom;
        keys({}, {});
    }
    void TearDown() override {
        selectVariant(vgaVariant());
        zrlib().frameKeys = nullptr;
        HeroStaticsReset();
        FeatureTablesReset();
        EntityFixture::TearDown();
    }

    // This frame's keys: held ones and ones that went down this frame (which count as held too).
    static void keys(const std::vector<int32_t>& held, const std::vector<int32_t>& pressed) {
        zrlib().frameKeys = newByteArray(20);
        for (int32_t k : held)
            (*zrlib().frameKeys)[k] = kHeld;
        for (int32_t k : pressed)
            (*zrlib().frameKeys)[k] = kPressed;
    }

    // The hero inside the zone at (px, py) in `state`, nothing pending.
    cEntity* swimmer(int32_t state, int32_t px = 500, int32_t py = 300) {
        cEntity* h = makeHero(px, py);
        giveSprite(h, 33);
        h->state = state;
        h->setFlag(kInZone);
        return h;
    }

    static int32_t request(const cEntity* h) { return h->stateChangeRequested ? h->requestedState : -1; }
};

// One frame of state 15 or 16 from a hero at (x, y) with the given keys: the request it makes and the
// velocity it leaves.
TEST_F(HeroZoneTest, RestingAndMovingFollowTheKeysAndTheZoneEdges) {
    const EntityConstants& c = entityConstants();
    constexpr int32_t kSame = 55; // the velocity the hero had, when nothing changes it
    struct Case {
        const char* what;
        int32_t state, x, y;
        std::vector<int32_t> held, pressed;
        bool onGround;
        int32_t request, vx, vy, keyStored, facing;
    } cases[] = {
        {"15, no key", 15, 500, 300, {}, {}, false, -1, kSame, kSame, -1, 0},
        {"15, a key pressed while another is held", 15, 500, 300, {4}, {1}, false, 16, kSame, kSame, 1, 0},
        {"15, up-left within 68 px of the left", 15, kLeft + 68, 300, {}, {7}, false, 7, -1, kSame, 7, 0},
        {"15, up-left 69 px from the left", 15, kLeft + 69, 300, {}, {7}, false, 16, kSame, kSame, 7, 0},
        {"15, up-right within 68 px of the right", 15, kRight - 68, 300, {}, {9}, false, 7, 1, kSame, 9, 0},
        {"16, up-left within 17 px of the left", 16, kLeft + 17, 300, {}, {7}, false, 7, -1, -1, 7, 1},
        {"16, up-left 18 px from the left",
         16,
         kLeft + 18,
         300,
         {},
         {7},
         false,
         -1,
         -c.zoneDiagonalSpeedX,
         -c.zoneDiagonalSpeedY,
         -1,
         1},
        {"16, left with up-right: left wins the x",
         16,
         500,
         300,
         {3, 9},
         {},
         false,
         -1,
         -c.zoneDiagonalSpeedX,
         -c.zoneDiagonalSpeedY,
         -1,
         1},
        {"16, right", 16, 500, 300, {12}, {}, false, -1, c.zoneSpeedX, 0, -1, 0},
        {"16, up at 32 px below the top", 16, 500, kTop + 32, {1}, {}, false, -1, 0, 0, -1, 0},
        {"16, up-right at 32 px below the top",
         16,
         500,
         kTop + 32,
         {9},
         {},
         false,
         -1,
         c.zoneSpeedX,
         0,
         -1,
         0},
        {"16, down at 32 px below the top", 16, 500, kTop + 32, {14}, {}, false, -1, 0, c.zoneSpeedY, -1, 0},
        {"16, left at the left side", 16, kLeft + 7, 300, {3}, {}, false, -1, 0, 0, -1, 1},
        {"16, no key", 16, 500, 300, {}, {}, false, 15, 0, 0, -1, 0},
        {"16, standing on the ground", 16, 500, 300, {4}, {}, true, 0, c.zoneSpeedX, 0, -1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        cEntity* h = swimmer(k.state, k.x, k.y);
        if (k.onGround) h->setFlag(kOnGround);
        h->vx = h->vy = kSame;
        heroStatics().heroKeyPressed = -1;
        const int32_t emitter = effectState().heroEmitter, listHead = effectState().emitterListHead;
        keys(k.held, k.pressed);
        if (k.state == 15)
            HeroState15(h, 1);
        else
            HeroState16(h, 1);
        EXPECT_EQ(request(h), k.request);
        EXPECT_EQ(h->vx, k.vx);
        EXPECT_EQ(h->vy, k.vy);
        EXPECT_EQ(heroStatics().heroKeyPressed, k.keyStored);
        EXPECT_EQ(h->facing, k.facing);
        EXPECT_EQ(h->player->m_flipFlags, 0) << "the move turns the facing, not the player";
        if (k.state == 15 && k.held.empty() && k.pressed.empty()) {
            EXPECT_EQ(effectState().heroEmitter, emitter);
            EXPECT_EQ(effectState().emitterListHead, listHead) << "no burst started";
        }
    }
}

// The camera keeps to the zone (mode 3) and turns to an end within the margin of either bound; the
// resting hero's jump-out margin; both narrower in kelvra_qvga.
TEST_F(HeroZoneTest, TheMarginsAtTheZoneEndsAreTheProgramsOwn) {
    for (const Variant* v : {&vgaVariant(), &qvgaVariant()}) {
        selectVariant(*v);
        const int32_t m = v == &vgaVariant() ? 28 : 14, leap = v == &vgaVariant() ? 68 : 34;
        SCOPED_TRACE(v->program);
        const struct {
            int32_t x, modeX;
        } cameraCases[] = {
            {kLeft + m, 8}, {kLeft + m + 1, 3}, {500, 3}, {kRight - m - 1, 3}, {kRight - m, 7}};
        for (const auto& c : cameraCases) {
            cEntity* h = swimmer(16, c.x);
            kelvra::camera().cameraModeX = kelvra::camera().cameraModeY = 99;
            HeroZoneCamera(h);
            EXPECT_EQ(kelvra::camera().cameraModeX, c.modeX) << c.x;
            EXPECT_EQ(kelvra::camera().cameraModeY, 3) << c.x;
        }
        const struct {
            int32_t x, key, request;
        } leaps[] = {{kLeft + leap, 7, 7},
                     {kLeft + leap + 1, 7, 16},
                     {kRight - leap, 9, 7},
                     {kRight - leap - 1, 9, 16}};
        for (const auto& l : leaps) {
            cEntity* h = swimmer(15, l.x);
            keys({}, {l.key});
            HeroState15(h, 1);
            EXPECT_EQ(request(h), l.request) << l.x;
        }
    }
}

// A double tap of down while resting dives: its trail is kept in heroEmitter through the change to 16,
// follows the hero there and ends with the move; the dive sinks at four times the speed with animation 34.
TEST_F(HeroZoneTest, TheDiveSinksFastAndItsTrailFollowsUntilTheMoveEnds) {
    using namespace emitter;
    const EntityConstants& c = entityConstants();
    cEntity* h = swimmer(15);
    heroStatics().doubleTapped = 1;
    heroStatics().doubleTapKey = 2;
    keys({}, {2});
    HeroState15(h, 1);
    EXPECT_TRUE(h->hasFlag(kDiving));
    EXPECT_EQ(request(h), 16);
    const int32_t trail = effectState().heroEmitter;
    ASSERT_NE(trail, -1);
    EXPECT_EQ(EmitterField(trail, kCapacity), 1);
    EXPECT_EQ(EmitterField(trail, kAvailable), 1) << "switched on";
    const int32_t anim = EmitterField(trail, kParticleAnim);
    EXPECT_TRUE(anim == 7 || anim == 8) << anim;

    HeroState15(h, 3);
    EXPECT_EQ(effectState().heroEmitter, trail) << "kept into the move";
    h->applyStateNow();
    HeroState16(h, 0);
    EXPECT_EQ(h->player->m_animation, 35);

    const struct {
        std::vector<int32_t> held;
        int32_t vx, vy;
    } dives[] = {{{2}, 0, 4 * c.zoneSpeedY}, {{15, 2}, c.zoneDiagonalSpeedX, 4 * c.zoneDiagonalSpeedY}};
    for (const auto& d : dives) {
        h->x += 40 << 8;
        keys(d.held, {});
        HeroState16(h, 1);
        EXPECT_EQ(h->vx, d.vx);
        EXPECT_EQ(h->vy, d.vy);
        EXPECT_EQ(h->player->m_animation, 34);
        EXPECT_EQ(EmitterField(trail, kX), (h->x + 128) >> 8) << "the trail follows";
    }
    keys({4}, {});
    HeroState16(h, 1);
    EXPECT_FALSE(h->hasFlag(kDiving)) << "down let go";
    EXPECT_EQ(h->vy, 0);

    HeroState16(h, 3);
    EXPECT_EQ(effectState().heroEmitter, -1);
    EXPECT_TRUE(EmitterHasState(trail, kReleased));
}

// Leaving 13 or 16 always releases a running slide emitter; leaving 15 keeps it only for the move.
TEST_F(HeroZoneTest, LeavingReleasesTheHeroEmitter) {
    const struct {
        HeroStateHandler handler;
        int32_t state, next;
        bool released;
    } cases[] = {{HeroState13, 13, 0, true},
                 {HeroState13, 13, 12, true},
                 {HeroState16, 16, 15, true},
                 {HeroState15, 15, 7, true},
                 {HeroState15, 15, 16, false}};
    for (const auto& c : cases) {
        cEntity* h = swimmer(c.state);
        const int32_t e = EmitterStart(10, 10);
        effectState().heroEmitter = e;
        h->requestState(c.next);
        c.handler(h, 3);
        EXPECT_EQ(effectState().heroEmitter, c.released ? -1 : e) << c.state << " to " << c.next;
        EXPECT_EQ(EmitterHasState(e, emitter::kReleased), c.released) << c.state << " to " << c.next;
        EmitterRelease(e);
    }
}

// Resting starts quietly after a move, with bubbles otherwise, and a dive does not outlast the rest.
TEST_F(HeroZoneTest, RestingAfterTheMoveStartsNoBubbles) {
    for (const int32_t from : {16, 0}) {
        cEntity* h = swimmer(15);
        h->prevState = from;
        h->player->m_animation = 35;
        h->setFlag(kDiving);
        h->vx = h->vy = 9;
        const int32_t listHead = effectState().emitterListHead;
        HeroState15(h, 0);
        EXPECT_EQ(h->player->m_animation, 33);
        EXPECT_FALSE(h->hasFlag(kDiving));
        EXPECT_EQ(h->vx, 0);
        EXPECT_EQ(h->vy, 0);
        if (from == 16) {
            EXPECT_EQ(effectState().emitterListHead, listHead) << "after the move";
        } else {
            const int32_t e = effectState().emitterListHead;
            ASSERT_NE(e, listHead);
            EXPECT_TRUE(EmitterHasState(e, emitter::kOneBatch)) << "one batch of bubbles";
            EXPECT_NE(effectState().heroEmitter, e) << "not kept";
        }
    }
}

class ZoneOverlayTest : public HeroZoneTest {
  protected:
    struct Zone {
        int32_t x, y, w, h, code;
    };
    // Zones filed at their centres in a grid of 100-pixel cells.
    static void zones(const std::vector<Zone>& list) {
        FeatureTables& f = features();
        f.zoneTable = newShortArray(kZoneWords * static_cast<int32_t>(list.size()));
        f.zoneGrid = GridCreate(20, 20, 100, 100);
        for (size_t i = 0; i < list.size(); ++i) {
            const Zone& s = list[i];
            const int32_t z = kZoneWords * static_cast<int32_t>(i);
            const int32_t words[][2] = {{zone::kX, s.x},
                                        {zone::kY, s.y},
                                        {zone::kWidth, s.w},
                                        {zone::kHeight, s.h},
                                        {zone::kCode, s.code}};
            for (const auto& w : words)
                (*f.zoneTable)[z + w[0]] = static_cast<int16_t>(w[1]);
            GridInsert(f.zoneGrid, f.zoneTable, z, GridCellAt(f.zoneGrid, s.x + s.w / 2, s.y + s.h / 2));
        }
    }
    // An entity that shows no frame, so its box is its rectangle.
    cEntity* boxAt(int32_t left, int32_t top, int32_t width = 20, int32_t height = 40) {
        cEntity* e = creature(1, 37, left, top);
        e->boxLeft = left;
        e->boxTop = top;
        e->boxRight = left + width;
        e->boxBottom = top + height;
        return e;
    }
};

// Only zones filed around the frame's top-left corner are looked at: a water zone the entity reaches
// into with its right part, filed two cells beyond the corner, is not found.
TEST_F(ZoneOverlayTest, TheZoneIsLookedUpAtTheTopLeftCornerOnly) {
    zones({{400, 100, 300, 200, 13 | 0x200}}); // filed in cell (5, 2)
    ZoneOverlayRect r;
    EXPECT_EQ(HeroZoneOverlayZone(boxAt(330, 150, 120), r), -1) << "the corner's cells are 2 to 4";
    EXPECT_EQ(HeroZoneOverlayZone(boxAt(420, 150, 120), r), 0);
    EXPECT_EQ(r.x, 420 - PlayMapViewX());
    EXPECT_EQ(r.y, 100 - TileLayerOrigin(3));
    EXPECT_EQ(r.width, 120);
    EXPECT_EQ(r.height, 200) << "the zone's height, from its top";
}

// Of the zones found, the first water zone that strictly overlaps is used; other codes and flags, and a
// zone merely touching the rectangle, are passed over.
TEST_F(ZoneOverlayTest, OnlyTheFirstOverlappingWaterZoneIsUsed) {
    // Filed last, the passed-over zones are listed first.
    zones({{120, 110, 200, 200, 13 | 0x200},
           {100, 120, 200, 200, 13 | 0x200},
           {100, 100, 200, 200, 13 | 0x100},
           {100, 100, 200, 200, 11 | 0x200},
           {100, 100, 200, 200, 13 | 0x300},
           {100, 100, 50, 200, 13 | 0x200}}); // ends where the entity starts
    cEntity* e = boxAt(150, 150);
    std::vector<int32_t> water;
    const int32_t n = ZonesQueryAt(150, 150);
    ASSERT_GE(ZoneFoundAt(0), 2 * kZoneWords);
    for (int32_t i = 0; i < n; ++i)
        if (const int32_t z = ZoneFoundAt(i); z < 2 * kZoneWords) water.push_back(z);
    ASSERT_EQ(water.size(), 2u);
    ZoneOverlayRect r;
    const int32_t z = HeroZoneOverlayZone(e, r);
    EXPECT_EQ(z, water.front());
    EXPECT_EQ(r.y, (z == 0 ? 110 : 120) - TileLayerOrigin(3));

    e->drawnOnce = 1;
    HeroZoneOverlayDraw(e);
    EXPECT_EQ(e->drawnOnce, 0) << "painted over: no side strips";
    cEntity* dry = boxAt(900, 900);
    dry->drawnOnce = 1;
    HeroZoneOverlayDraw(dry);
    EXPECT_EQ(dry->drawnOnce, 1);
}

// An entity that shows a frame is placed by that frame's bounds at its position, not by its box.
TEST_F(ZoneOverlayTest, AShownFrameTakesThePlaceOfTheBox) {
    zones({{400, 400, 200, 200, 13 | 0x200}});
    cEntity* e = boxAt(0, 0);
    giveSprite(e, 3);
    e->x = 500 << 8;
    e->y = 450 << 8;
    IntArray* bounds = newIntArray(4);
    SpriteAnimFrameBounds(sprite, bounds, 3, 0, 500, 450, 0);
    ZoneOverlayRect r;
    EXPECT_EQ(HeroZoneOverlayZone(e, r), 0);
    EXPECT_EQ(r.x, (*bounds)[0] - PlayMapViewX());
    EXPECT_EQ(r.width, (*bounds)[2] - (*bounds)[0]);
    e->player->m_animation = -1;
    EXPECT_EQ(HeroZoneOverlayZone(e, r), -1) << "no frame: the box at the map's corner";
}

} // namespace
} // namespace kelvra::test
