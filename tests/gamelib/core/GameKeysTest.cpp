#include "gamelib/core/GameKeys.h"

#include <thread>

#include "classlib/util/Hashtable.h"
#include "tests/gamelib/core/LibraryFixture.h"

namespace kelvra::test {
namespace {

class GameKeysTest : public LibraryFixture {
  protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        zrlib().frameKeys = newByteArray(kGameKeyCount);
        zrlib().liveKeys = newByteArray(kGameKeyCount);
        KeyMapInit();
    }
    // One frame: the state of game key k afterwards, as the game reads it.
    int32_t frame(int32_t k) {
        ZRLib::updateKeys();
        return ZRLib::getKeyState(k);
    }
};

TEST_F(GameKeysTest, StatesFrameByFrame) {
    // Events before each frame ('p' press, 'r' release, '-' none) and the snapshot it shows.
    struct Step {
        char event;
        int32_t seen;
    };
    struct Case {
        const char* name;
        int32_t keyCode, gameKey;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"held three frames", -1, 1, {{'p', 1}, {'-', 2}, {'-', 3}, {'r', -4}, {'-', 0}}},
        {"repeat key-downs do not count", '5', 5, {{'p', 1}, {'p', 2}, {'r', -3}, {'-', 0}}},
        {"soft key", -6, 18, {{'p', 1}, {'-', -2}, {'-', 0}, {'r', 0}, {'-', 0}}},
        {"press and release between frames", -7, 19, {{'p', 1}, {'-', -2}}},
        {"unmapped code", -999, 0, {{'p', 1}, {'r', -2}, {'-', 0}}},
    };
    for (const Case& c : cases) {
        ZRLib::resetKeys();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            if (c.steps[i].event == 'p') KeyPressedHandler(c.keyCode);
            if (c.steps[i].event == 'r') KeyReleasedHandler(c.keyCode);
            EXPECT_EQ(frame(c.gameKey), c.steps[i].seen) << c.name << ", frame " << i;
        }
    }
    // A press and a release between two frames show only the release.
    ZRLib::resetKeys();
    KeyPressedHandler('0');
    frame(6);
    frame(6);
    KeyPressedHandler('9');
    KeyReleasedHandler('9');
    EXPECT_EQ(frame(15), -1);
}

TEST_F(GameKeysTest, HeldCountStopsAt126) {
    KeyPressedHandler('2');
    for (int i = 0; i < 200; ++i)
        frame(1);
    EXPECT_EQ(frame(1), 126);
    KeyReleasedHandler('2');
    EXPECT_EQ(frame(1), -126);
}

TEST_F(GameKeysTest, QueriesAndMaps) {
    KeyMapPut(0, '2', 8);
    EXPECT_EQ(ZRLib::mapKeyCode('2'), 8);
    EXPECT_EQ(ZRLib::mapKeyCode(-1), 1); // map B still answers
    EXPECT_EQ(zrlib().keyMapA->size(), 14);
    KeyPressedHandler('3');
    KeyPressedHandler('9');
    ZRLib::updateKeys();
    EXPECT_EQ(ZRLib::getFirstKeyPressed(), 15);
    EXPECT_EQ(ZRLib::isKeyPressed(9), 1);
    EXPECT_EQ(ZRLib::isKeyHeld(9), 1);
    EXPECT_EQ(ZRLib::getFirstKeyReleased(), -1);
    ZRLib::updateKeys();
    EXPECT_EQ(ZRLib::isKeyPressed(9), 0);
    EXPECT_EQ(ZRLib::isKeyHeld(9), 1);
    ZRLib::resetKeys(); // in the middle of a hold
    EXPECT_EQ(frame(9), 0);
    EXPECT_EQ(frame(9), 0);
    KeyPressedHandler('#');
    KeyReleasedHandler('#');
    ZRLib::updateKeys();
    EXPECT_EQ(ZRLib::isKeyReleased(17), 1);
    EXPECT_EQ(ZRLib::getFirstKeyReleased(), 17);
    // No maps: everything is game key 0.
    zrlib().keyMapA = nullptr;
    EXPECT_EQ(ZRLib::mapKeyCode(-1), 0);
}

TEST_F(GameKeysTest, GameKeysOutsideTheArraysAreIgnored) {
    KeyMapPut(1, -1, 25);
    KeyMapPut(1, -2, -3);
    KeyPressedHandler(-1);
    KeyPressedHandler(-2);
    ZRLib::updateKeys();
    EXPECT_EQ(ZRLib::getFirstKeyPressed(), -1);
    EXPECT_EQ(ZRLib::getKeyState(25), 0);
    EXPECT_EQ(ZRLib::getKeyState(-3), 0);
}

// Key events on another thread while frames run: a frame's update never overwrites a newer GUI state,
// so the last press of a storm is still there when the frames catch up.
TEST_F(GameKeysTest, FramesNeverOverwriteANewerGuiState) {
    for (int round = 0; round < 20; ++round) {
        ZRLib::resetKeys();
        std::atomic<bool> done{false};
        std::thread gui([&] {
            for (int i = 0; i < 2000; ++i) {
                KeyPressedHandler(-1);
                KeyReleasedHandler(-1);
            }
            KeyPressedHandler(-1);
            done = true;
        });
        while (!done)
            ZRLib::updateKeys();
        gui.join();
        ZRLib::updateKeys();
        ZRLib::updateKeys();
        ASSERT_EQ(ZRLib::isKeyHeld(1), 1) << "round " << round;
    }
}

} // namespace
} // namespace kelvra::test
