/*
 * Checks the values that differ between the two programs by running each test under both variants,
 * with the expected numbers for both written side by side and qvga() choosing between them. The
 * tests call the game's own init functions and then read the results from shared state: the
 * constant tables, the world's tables, the sound manager and the library's screen size. That state
 * outlives a test, so TearDown and the tests themselves put it back afterwards.
 */
#include "game/GameValues.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/ConstantTables.h"
#include "game/flow/FlowState.h"
#include "game/flow/popup/Popup.h"
#include "game/world/WorldState.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sound/GameSound.h"
#include "runtime/lcdui/Image.h"
#include "tests/runtime/support/RuntimeFixture.h"

namespace kelvra::test {
namespace {

class GameValuesTest : public BothVariantsFixture {
  protected:
    // Compares addresses, so the parameter must be the very object qvgaVariant() returns and not a
    // copy of it.
    bool qvga() const { return GetParam() == &qvgaVariant(); }
    void TearDown() override {
        ConstantTablesReset();
        GameSoundDefaults();
        CoreLibraryStaticInit();
        BothVariantsFixture::TearDown();
    }
};

// A null list becomes an empty vector, so a table that was never built fails the comparison
// instead of crashing the test.
std::vector<int32_t> ints(const IntArray* a) {
    return a ? std::vector<int32_t>(a->data(), a->data() + a->length()) : std::vector<int32_t>{};
}

TEST_P(GameValuesTest, TheConstantTablesHoldTheProgramsValues) {
    ASSERT_TRUE(cGameConstantTablesInit());
    const ConstantTables& c = constantTables();
    ASSERT_NE(c.levelSoundEntry, nullptr);
    // Copied into int32_t one element at a time, so that it compares with a vector literal as the
    // IntArray lists do.
    std::vector<int32_t> sounds;
    for (int32_t i = 0; i < c.levelSoundEntry->length(); ++i)
        sounds.push_back((*c.levelSoundEntry)[i]);
    if (qvga()) {
        EXPECT_EQ(sounds, (std::vector<int32_t>{16, 16, 22, -1, 17, 17, -1, 16}));
        EXPECT_EQ(ints(c.soundPriorityList), (std::vector<int32_t>{16, 22, 22, 17, 17, 17, 16}));
        EXPECT_EQ(ints(c.levelEventTextBase), (std::vector<int32_t>{-1, 39, 86, 123, 146, 157, -1, 181}));
        EXPECT_EQ(ints(c.resultStatTextIds), (std::vector<int32_t>{235, 236, 237, 238}));
        EXPECT_EQ(gameValues().overlayBaseWidth * gameValues().overlayBaseHeight, 4500);
    } else {
        // The round brackets make eight copies of -1; braces would make the two-element list {8,
        // -1}.
        EXPECT_EQ(sounds, std::vector<int32_t>(8, -1));
        EXPECT_EQ(ints(c.soundPriorityList), std::vector<int32_t>(7, -1));
        // The ids here are one above kelvra_qvga's, 40 against 39 and 236 against 235, while the
        // -1 entries stay as they are.
        EXPECT_EQ(ints(c.levelEventTextBase), (std::vector<int32_t>{-1, 40, 87, 124, 147, 158, -1, 182}));
        EXPECT_EQ(ints(c.resultStatTextIds), (std::vector<int32_t>{236, 237, 238, 239}));
        EXPECT_EQ(gameValues().overlayBaseWidth * gameValues().overlayBaseHeight, 32768);
    }
    // The sound manager reads the game's list.
    EXPECT_EQ(gameSound().prioritySoundList, c.soundPriorityList);
    // Levels 0 and 6 show no timed-event message in either program.
    EXPECT_EQ((*c.levelEventTextBase)[0], -1);
    EXPECT_EQ((*c.levelEventTextBase)[6], -1);
}

TEST_P(GameValuesTest, TheOverlayImageAndItsPixelsAreTheProgramsSize) {
    ASSERT_TRUE(GameTablesInit());
    const GameTables& t = world().tables;
    ASSERT_NE(t.overlayBaseImage, nullptr);
    ASSERT_NE(t.overlayPixels, nullptr);
    EXPECT_EQ(t.overlayBaseImage->getWidth(), qvga() ? 90 : 256);
    EXPECT_EQ(t.overlayBaseImage->getHeight(), qvga() ? 50 : 128);
    // One element per pixel: 90 * 50 = 4500 and 256 * 128 = 32768.
    EXPECT_EQ(t.overlayPixels->length(), qvga() ? 4500 : 32768);
    WorldStaticsReset();
}

TEST_P(GameValuesTest, ThePaintClipStartsAtTheProgramsSize) {
    CoreLibraryStaticInit();
    EXPECT_EQ(zrlib().screenWidth, qvga() ? 320 : 240);
    EXPECT_EQ(zrlib().screenHeight, qvga() ? 240 : 320);
}

// The answers a popup shows: its stored labels, or where the program maps them, the softkey texts of the
// game state it stands over.
TEST_P(GameValuesTest, PopupAnswersAreTheProgramsSoftkeyTexts) {
    struct Case {
        int32_t label, gameState, qvgaText;
    };
    // Label 6 shows that the state matters, giving 178 in state 6 and 219 in state 19; labels 2
    // and 18 come back unchanged.
    const Case cases[] = {{6, 6, 178}, {6, 19, 219}, {7, 6, 179}, {7, 0, 220},
                          {1, 6, 223}, {1, 21, 223}, {2, 6, 2},   {18, 19, 18}};
    for (const Case& c : cases) {
        flow().machine.currentState = c.gameState;
        EXPECT_EQ(PopupAnswerText(c.label), qvga() ? c.qvgaText : c.label)
            << c.label << " in state " << c.gameState;
        // This function takes the state as an argument and is checked under both variants, even
        // where PopupAnswerText returns the plain label.
        EXPECT_EQ(PopupSoftkeyTextQvga(c.label, c.gameState), c.qvgaText);
    }
    // The state is global, so it goes back to 0 for whatever test runs next.
    flow().machine.currentState = 0;
}

KELVRA_BOTH_VARIANTS(GameValuesTest);

} // namespace
} // namespace kelvra::test
