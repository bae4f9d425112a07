#pragma once
// The creature type tests: the entity fixture with the simple types registered, a map with solid ground
// whose top is at y = 320 and the pool sprite with a few longer animations (a 16-pixel-high creature stands
// at y = 304), the view at the map's corner, the frame clock driving the entity clock, a hero to the right
// and an empty pickup table.
#include <string>
#include <vector>

#include "game/entities/creatures/CreatureTypes.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/world/pickups/Pickups.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "tests/game/entities/core/EntityFixture.h"

namespace kelvra::test {

inline constexpr int32_t kGroundTop = 320, kStandY = kGroundTop - kPoolFrameSide;

class CreatureFixture : public EntityFixture {
  protected:
    void SetUp() override {
        EntityFixture::SetUp();
        EntityStandInReset(); // the layer table lives in the test's pools
        std::vector<std::string> rows(45, std::string(60, '.'));
        for (int r = kGroundTop / 32; r < 45; ++r)
            rows[r] = std::string(60, 'S');
        installMap(rows, 32, 0, 0);
        // The defeat, lying and getting-up animations and the stun's first animation last 200 ms, so a
        // frame-by-frame look sees each of them.
        tools::SpriteSource source = tools::rectangleSprite(frames());
        for (int a : {9, 10, 25})
            source.aframes[a].time = 5;
        installSprites(source);
        ASSERT_TRUE(PickupTableCreate());
        CreatureTypesInstall();
        now() = 1000000;
        zrlibServices().clock = [] { return now(); };
        hero = makeHero(600, kStandY);
    }
    void TearDown() override {
        zrlibServices().clock = nullptr;
        zrlib().currentGraphics = nullptr;
        EntityStandInReset();
        EntityFixture::TearDown();
    }
    static int64_t& now() {
        static int64_t t = 0;
        return t;
    }

    // One frame of 40 ms: the clock, the entity's update, its paint.
    void frame(cEntity* e) {
        stepFrame(40);
        now() += 40;
        EntityUpdateByType(e);
        EntityDrawByType(e);
    }
    // Frames until the entity leaves `state` (at most `limit`); how many it spent in it.
    int32_t framesIn(cEntity* e, int32_t state, int32_t limit = 200) {
        int32_t n = 0;
        while (e->state == state && n < limit) {
            frame(e);
            ++n;
        }
        return n;
    }

    // A creature of the type with the fixture sprite showing animation 0 and a record of `words` words.
    cEntity* walker(int32_t type, int32_t py = kStandY, int32_t px = 300, int32_t words = 8) {
        cEntity* e = creature(1, type, px, py);
        giveSprite(e, 0);
        e->params = newIntArray(words);
        e->setFlag(kFlagSolid);
        e->setFlag(kFlagTargetable);
        if (py == kStandY) e->setFlag(kFlagOnGround);
        return e;
    }

    // A picture the size of the canvas as the current graphics.
    Image* canvas() {
        Image* image = Image::createImage(640, 480);
        zrlib().currentGraphics = image->getGraphics();
        return image;
    }
    static uint32_t pixel(Image* image, int32_t x, int32_t y) {
        IntArray* px = newIntArray(1);
        image->getRGB(px, 0, 1, x, y, 1, 1);
        return uint32_t((*px)[0]) & 0xFFFFFF;
    }

    // Dropped pickups present in the table.
    static int32_t droppedPickups() {
        ShortArray* t = world().level.pickups;
        int32_t n = 0;
        for (int32_t i = 0; t && i + kPickupWords <= t->length(); i += kPickupWords)
            if ((*t)[i + pickup::kKind] == pickup::kDropped) ++n;
        return n;
    }

    cEntity* hero = nullptr;
};

} // namespace kelvra::test
