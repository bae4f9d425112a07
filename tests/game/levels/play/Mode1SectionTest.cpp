// Play mode 1's section start (the scroll from the respawn y, both wraps, the used-up triggers re-armed,
// the banner) and its entity loop (a waiting type-46 mover starts when the rising view reaches it; the
// flash freezes every entity).
#include <vector>

#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityFrame.h"
#include "game/entities/movers/Movers.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/loading/Mode1LoadState.h"
#include "game/levels/play/Mode1Play.h"
#include "game/levels/play/PlayState.h"
#include "game/levels/script/TriggerDetect.h"
#include "game/world/camera/CameraState.h"
#include "game/world/camera/Parallax.h"
#include "game/world/pool/AmbientEffects.h"
#include "gamelib/tile/TileLayers.h"
#include "tests/game/world/WorldFixture.h"

namespace kelvra::test {
namespace {

// Drives the two play mode 1 functions that work purely on shared statics: Mode1SectionReset,
// which turns the checkpoint and the loaded chunk heights into a running scroll, and
// Mode1EntitiesUpdateAll, which runs one frame of the entities. Neither takes an argument, so each
// test writes the camera, level, trigger and entity state first, makes the call and reads the same
// state back. The fixture resets those statics on both sides of a test, and its map is tall enough
// for the views at 400 and 500 used here.
class Mode1SectionTest : public WorldFixture {
  protected:
    void SetUp() override {
        WorldFixture::SetUp();
        PlayStaticsReset();
        LevelLoadStaticsReset();
        Mode1LoadStaticsReset();
        EntityStandInReset();
        TriggerRunReset();
        MoversReset();
        // 60 rows of 20 pixels: the view can stand anywhere up to 1200 - 480.
        installMap(std::vector<std::string>(60, std::string(32, '.')), 20);
        world().map.playMode = 1;
        // The two heights differ on purpose: 600 has to arrive as the endless scroll length and
        // 300 as the backdrop wrap height, so swapping them would fail the section test.
        mode1Load().mode1MapChunkHeight = 600;
        mode1Load().mode1BackChunkHeight = 300;
    }
    void TearDown() override {
        PlayStaticsReset();
        LevelLoadStaticsReset();
        Mode1LoadStaticsReset();
        EntityStandInReset();
        TriggerRunReset();
        MoversReset();
        WorldFixture::TearDown();
    }
    // Builds a table with one record of kWords words per kind. Each record also gets the parameter
    // -7, a marker that shows whether a pass over the kinds touches the neighbouring word.
    static void triggerKinds(std::initializer_list<int16_t> kinds) {
        ShortArray* t = newShortArray(static_cast<int32_t>(kinds.size()) * trigger::kWords);
        int32_t n = 0;
        for (int16_t k : kinds) {
            (*t)[n + trigger::kKind] = k;
            (*t)[n + trigger::kParam] = -7;
            n += trigger::kWords;
        }
        levelLoad().triggers.triggerTable = t;
    }
    // Collects word w of each record by stepping through the table in strides of kWords, so one
    // field can be compared as a plain list.
    static std::vector<int16_t> words(int32_t w) {
        std::vector<int16_t> out;
        ShortArray* t = levelLoad().triggers.triggerTable;
        for (int32_t n = 0; n < t->length(); n += trigger::kWords)
            out.push_back((*t)[n + w]);
        return out;
    }
};

TEST_F(Mode1SectionTest, ASectionStartsScrollingFromTheRespawnYWithItsTriggersRearmed) {
    levelLoad().sectionReady = 0;
    // Positions carry 8 fraction bits. The extra 100 is less than half of 256, so the expected
    // camera y is exactly 500 << 8 and the fraction must be gone.
    entityTable().checkpointY = (500 << 8) + 100;
    entityTable().frameCycleTime = 30;
    playStatics().slowMotionDivisor = 2;
    CameraState& cam = camera();
    // From here on the fields get values that differ from the expected results, so a field the
    // reset leaves alone cannot pass by chance.
    cam.scrollSpeed = 9000;
    cam.endlessScrollOffset = 77;
    triggerRun().scrollSpeedTarget = 50000;
    triggerRun().moverEffectLevel = 3;
    ambientEffects().ambientEffectTimer = 700;
    camera().moversDestroyed = 4;
    levels().play.hudBannerTimer = 0;
    levels().play.hudHidden = 1;
    // A negative kind is a used-up trigger. Re-arming flips -12 and -1 to 12 and 1, while 3, 0 and
    // 26 must come through unchanged.
    triggerKinds({-12, 3, -1, 0, 26});

    Mode1SectionReset();
    EXPECT_EQ(levelLoad().sectionReady, 1);
    EXPECT_EQ(entityTable().frameCycleTime, 0);
    EXPECT_EQ(playStatics().slowMotionDivisor, 0);
    EXPECT_EQ(cam.scrollSpeed, kScrollSpeedBase);
    EXPECT_EQ(triggerRun().scrollSpeedTarget, kScrollSpeedBase);
    EXPECT_EQ(cam.endlessScrollLength, 600);
    EXPECT_EQ(cam.endlessScrollOffset, 0);
    EXPECT_EQ(cam.backdropWrapHeight, 300);
    EXPECT_EQ(triggerRun().moverEffectLevel, kMoverEffectStart);
    EXPECT_EQ(ambientEffects().ambientEffectTimer, 0) << "the first ambient effect comes at once";
    EXPECT_EQ(camera().moversDestroyed, 0);
    EXPECT_EQ(cam.cameraMode, 3);
    EXPECT_EQ(cam.cameraY, 500 << 8) << "the respawn y to the nearest pixel";
    EXPECT_EQ(TileLayerOrigin(3), 500);
    EXPECT_EQ(words(trigger::kKind), (std::vector<int16_t>{12, 3, 1, 0, 26}));
    EXPECT_EQ(words(trigger::kParam), (std::vector<int16_t>{-7, -7, -7, -7, -7})) << "only kinds change";
    EXPECT_EQ(levels().play.hudBannerTimer, kBannerStartTime);
    EXPECT_EQ(levels().play.hudHidden, 0);

    // With the section ready nothing runs.
    cam.scrollSpeed = 9000;
    // The first call left sectionReady at 1. A fresh table with -12 that stays negative shows that
    // the second call returns before it re-arms anything.
    triggerKinds({-12});
    Mode1SectionReset();
    EXPECT_EQ(cam.scrollSpeed, 9000);
    EXPECT_EQ(words(trigger::kKind), (std::vector<int16_t>{-12}));
}

TEST_F(Mode1SectionTest, AWaitingMoverStartsWhenTheRisingViewReachesIt) {
    // Static storage lets the handler below use the list without a capture. It also outlives one
    // run of the test, hence the clear.
    static std::vector<int32_t> updated;
    updated.clear();
    EntityRegisterType(46, EntityTypeHandlers{.update = [](cEntity* e) { updated.push_back(e->poolIndex); },
                                              .order = FamilyOrder{}});
    TileLayerSetPosition(3, 0, 400);
    const int32_t vy = TileLayerOrigin(3);
    ASSERT_EQ(vy, 400);
    camera().scrollSpeed = kScrollSpeedBase; // 4 pixels in a 40 ms frame
    zrlib().frameDelta = 40;
    cEntity* hero = entityWithBox(0, 0, 0, 10, 10);
    // The hero gets the movers' type, so his absence from the updated list comes from being the
    // hero and not from lacking a handler.
    hero->type = 46;
    entityTable().heroEntity = hero;
    // Start points in section 1 (one chunk of 600 down): inside the strip the view rises by, below it
    // and above it; one already started, one defeated.
    const struct {
        const char* what;
        int32_t startY, started, state;
        int32_t after;
    } movers[] = {
        {"reached", vy + 2, -1, 0, 0},
        {"not yet", vy + 10, -1, 0, -1},
        {"passed", vy - 30, -1, 0, -1},
        {"already running", vy + 2, 5, 0, 5},
        {"defeated", vy + 2, -1, kEntityStateDead, -1},
    };
    // Slot 0 is the hero's, so the movers take 1 to 5 and mover i of the table is found at slot i
    // + 1.
    int32_t slot = 1;
    for (const auto& m : movers) {
        cEntity* e = entityWithBox(slot++, 0, 0, 10, 20);
        e->type = 46;
        e->state = m.state;
        EntityRecordWordSet(e, 1, 1);
        EntityRecordWordSet(e, 2, m.started);
        EntityRecordWordSet(e, 10, 0);
        // The start y is stored relative to the section. For the reached mover 402 - 600 = -198 is
        // stored, and one chunk of 600 for section 1 brings it back to 402, inside the 4-pixel
        // strip that starts at 400.
        EntityRecordWordSet(e, 11, m.startY - 600);
    }
    Mode1EntitiesUpdateAll();
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(EntityRecordWord(entityAt(i + 1), 2), movers[i].after) << movers[i].what;
    EXPECT_EQ(updated, (std::vector<int32_t>{1, 2, 3, 4, 5})) << "every entity but the hero, in pool order";
    EXPECT_FALSE(entityAt(1)->hasFlag(7));

    // Flag 7 was clear after the normal update, so finding it set after this second one ties it to
    // the flash. The hero must stay without it.
    playStatics().flashActive = 1;
    Mode1EntitiesUpdateAll();
    for (int32_t i = 1; i <= 5; ++i)
        EXPECT_TRUE(entityAt(i)->hasFlag(7)) << "the flash freezes " << i;
    EXPECT_FALSE(hero->hasFlag(7));
}

} // namespace
} // namespace kelvra::test
