// What kelvra_qvga's movers, craft and hero do beside kelvra_vga's: the plain paints (the type-46 and the
// craft's offset copies from level sprites 11 and 9, no copy of types 75-85) and the game sounds only it
// plays (hit, death, rope throw, the craft's shots and last death, the type-40 throw), only while game
// sound is on. Each case runs under both programs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/entities/creatures/Type40to42.h"
#include "game/entities/hero/HeroChain.h"
#include "game/entities/hero/HeroHit.h"
#include "gamelib/sound/GameSound.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "runtime/platform/Variant.h"
#include "tests/game/entities/movers/MoverFixture.h"
#include "tests/gamelib/sound/SoundFixture.h"

namespace kelvra::test {
namespace {

constexpr uint32_t kCopyRed = 0xFF0000, kWhite = 0xFFFFFF;

class QvgaMoverPaintsTest : public MoverFixture, public ::testing::WithParamInterface<const Variant*> {
  public:
    using MoverFixture::creature;
    using MoverFixture::giveSprite;
    using MoverFixture::keys;
    using MoverFixture::stepFrame;

    // A hero beside the craft, entering `state` through its handler.
    cEntity* heroFor(int32_t state) {
        cEntity* h = creature(2, kHeroType, 100, 100);
        giveSprite(h, 0);
        h->prevState = 0;
        h->state = state;
        entityTable().heroEntity = h;
        return h;
    }

    cEntity* craft = nullptr;

  protected:
    void SetUp() override {
        MoverFixture::SetUp();
        previous = &currentVariant();
        selectVariant(*GetParam());
        craft = makeCraft();
        // Level sprites 9 and 11 red, so a copy drawn from them shows apart from the movers' white.
        std::vector<tools::RectangleFrame> f = frames();
        for (tools::RectangleFrame& frame : f) {
            frame.colour = 0xFF000000 | kCopyRed;
            frame.rects = {{0, 0, kPoolFrameSide, kPoolFrameSide}};
        }
        ASprite* red = loadSprite(tools::rectangleSprite(f));
        (*world().level.featureSprites)[9] = red;
        (*world().level.featureSprites)[11] = red;
        canvas = Image::createImage(640, 480);
        zrlib().currentGraphics = canvas->getGraphics();
        g_calls.clear();
        setPlayerFactory(scriptedFactory);
    }
    void TearDown() override {
        GameSoundDefaults();
        setPlayerFactory(nullptr);
        zrlib().currentGraphics = nullptr;
        selectVariant(*previous);
        MoverFixture::TearDown();
    }
    bool qvga() const { return GetParam()->id == ProgramId::qvga; }

    uint32_t pixelAt(int32_t x, int32_t y) {
        IntArray* px = newIntArray(1);
        canvas->getRGB(px, 0, 1, x, y, 1, 1);
        return uint32_t((*px)[0]) & 0xFFFFFF;
    }

    Image* canvas = nullptr;
    const Variant* previous = nullptr;
};

TEST_P(QvgaMoverPaintsTest, TheType46AndCraftCopiesComeFromTheirLevelSpritesAndTypes75To85HaveNone) {
    // The copy 30 px right of and below a type-46 mover at (100, 100), its frame drawn too.
    cEntity* m = mover(1, 46);
    m->x = 100 << 8;
    m->y = 100 << 8;
    Type46Draw(m);
    EXPECT_EQ(pixelAt(105, 105), kWhite) << "the mover";
    EXPECT_EQ(pixelAt(140, 140), qvga() ? kCopyRed : kWhite) << "its copy";

    // Type 76 at (300, 100): kelvra_vga's copy 10 right and 15 down reaches past the frame.
    cEntity* t = mover(2, 76);
    t->x = 300 << 8;
    t->y = 100 << 8;
    Type75to85Draw(t);
    EXPECT_EQ(pixelAt(305, 105), kWhite);
    EXPECT_EQ(pixelAt(322, 127), qvga() ? 0u : kWhite) << "the copy only in kelvra_vga";

    // The craft at (100, 300): its copy 30 px off, none in kelvra_qvga while it shows no animation.
    craft->x = 100 << 8;
    craft->y = 300 << 8;
    AnimPlayerSetAnim(craft->player, 1, -1);
    Type47Draw(craft);
    EXPECT_EQ(pixelAt(105, 305), kWhite);
    EXPECT_EQ(pixelAt(140, 340), qvga() ? kCopyRed : kWhite);
    if (qvga()) {
        craft->x = 400 << 8;
        craft->player->m_animation = -1;
        Type47Draw(craft);
        EXPECT_EQ(pixelAt(440, 340), 0u) << "no frame shown, no copy";
    }
}

TEST_P(QvgaMoverPaintsTest, TheExtraSoundsPlayOnlyInTheSmallProgramAndOnlyWithGameSoundOn) {
    struct Case {
        const char* what;
        int32_t sound;
        void (*act)(QvgaMoverPaintsTest&);
    };
    const Case cases[] = {
        {"the hero is hit (state 2)", 4, [](QvgaMoverPaintsTest& t) { HeroState2(t.heroFor(2), kMsgEnter); }},
        {"the hero dies (state 4)", 20, [](QvgaMoverPaintsTest& t) { HeroState4(t.heroFor(4), kMsgEnter); }},
        {"the hero throws the rope (state 20)", 13,
         [](QvgaMoverPaintsTest& t) { HeroState20(t.heroFor(20), kMsgEnter); }},
        {"the craft fires", 7,
         [](QvgaMoverPaintsTest& t) {
             levels().play.heroBaseAnim = 1;
             t.craft->timer = 200;
             t.craft->typeCounter = 0;
             t.keys({5});
             t.stepFrame(40);
             Type47Update(t.craft);
         }},
        {"the craft's last life is lost", 20,
         [](QvgaMoverPaintsTest& t) {
             levels().play.screenClearStock = 1;
             entityTable().invulnerableTime = 0;
             t.craft->timer = 0;
             t.craft->applyDamage(9999);
             t.stepFrame(40);
             Type47Update(t.craft);
         }},
        {"a type-40 creature throws", 7,
         [](QvgaMoverPaintsTest& t) {
             cEntity* e = t.creature(3, 40, 200, 100);
             t.giveSprite(e, 0);
             Type40to42Throw(e);
         }},
    };
    for (const Case& c : cases)
        for (bool on : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (on ? ", sound on" : ", sound off"));
            scriptedSoundsReady(on);
            c.act(*this);
            const std::vector<int32_t> expected =
                qvga() && on ? std::vector<int32_t>{c.sound} : std::vector<int32_t>{};
            EXPECT_EQ(scriptedSoundsStarted(), expected);
        }
}

KELVRA_BOTH_VARIANTS(QvgaMoverPaintsTest);

} // namespace
} // namespace kelvra::test
