// State 21 with the game's own routines on a play-mode-1 fixture level loaded by kind 5: the entry
// starts the section a screen above the map's bottom, the view rises with the scroll, a scroll-speed
// trigger on screen raises the speed once and the scroll eases toward it, and the paint and the frozen scene
// behind the menus run on the loaded level.
#include <vector>

#include "game/flow/canvas/StateMachine.h"
#include "game/levels/play/Mode1Play.h"
#include "game/levels/play/PlayState.h"
#include "game/levels/script/TriggerDetect.h"
#include "game/world/camera/CameraState.h"
#include "runtime/lcdui/Image.h"
#include "tests/game/levels/loading/Mode1LevelFixture.h"

namespace kelvra::test {
namespace {

class Mode1PlayLevelTest : public Mode1LevelFixture {
  protected:
    void SetUp() override {
        Mode1LevelFixture::SetUp();
        PlayStaticsReset();
        TriggerRunReset();
        // The same small picture for the canvas and the library.
        flow().canvas.screenWidth = 64;
        flow().canvas.screenHeight = 48;
        canvas = Image::createImage(64, 48);
        zrlib().currentGraphics = zrlib().drawGraphics = canvas->getGraphics();
        zrlib().frameKeys = newByteArray(kGameKeyCount);
        Mode1PlayStateRegister();
    }
    void TearDown() override {
        PlayStaticsReset();
        TriggerRunReset();
        zrlib().frameKeys = nullptr;
        zrlib().currentGraphics = zrlib().drawGraphics = nullptr;
        zrlib().fillImage = nullptr;
        zrlib().fillBuffer = nullptr;
        zrlib().fillColour = 0;
        Mode1LevelFixture::TearDown();
    }
    void frame() {
        zrlib().frameDelta = 40;
        State21Play(nullptr, kMsgUpdate);
        State21Play(nullptr, kMsgPaint);
    }
    Image* canvas = nullptr;
};

TEST_F(Mode1PlayLevelTest, TheViewRisesAndAScrollTriggerOnScreenSpeedsItUpOnce) {
    // Two sections of 24 rows of 20 pixels (a map of 960); the trigger lies in the lower section's
    // bottom screen.
    const int mapHeight = 2 * 24 * kMode1Tile;
    serveLevel({chunk(24, triggerRecord(11, 10, 440, 12, 150)), chunk(24)}, {1, 0});
    ASSERT_EQ(loadMode1(), 33);
    // The fixture's collision codes are not a playable map: its walls must not end the run.
    camera().hazardImmune = 1;
    flow().machine.previousState = kStateLoading;
    State21Play(nullptr, kMsgEnter);
    EXPECT_EQ(levelLoad().sectionReady, 1);
    EXPECT_EQ(camera().cameraMode, 3);
    EXPECT_EQ(TileLayerOrigin(3), mapHeight - 48);

    std::vector<int32_t> views;
    for (int i = 0; i < 6; ++i) {
        frame();
        views.push_back(TileLayerOrigin(3));
    }
    EXPECT_EQ(views.front(), mapHeight - 48 - 4) << "100 pixels a second";
    for (size_t i = 1; i < views.size(); ++i)
        EXPECT_LT(views[i], views[i - 1]) << "frame " << i;
    EXPECT_LT(views[4] - views[5], 6) << "eased, not jumped, toward 150 pixels a second";
    EXPECT_EQ(triggerRun().scrollSpeedTarget, 38400);
    EXPECT_EQ((*levelLoad().triggers.triggerTable)[trigger::kKind], -12) << "used up until the next section";
    EXPECT_EQ(pendingException(), nullptr);

    // The pause shows the scene frozen behind its menu.
    levels().play.mode1Active = 1;
    const int32_t view = TileLayerOrigin(3);
    PlaySceneBehindMenuDraw();
    EXPECT_EQ(TileLayerOrigin(3), view);
    EXPECT_EQ(pendingException(), nullptr);
}

} // namespace
} // namespace kelvra::test
