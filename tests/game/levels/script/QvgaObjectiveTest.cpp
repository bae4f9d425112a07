// The end of level 3's intro in both programs: each asks its own question text, and kelvra_qvga leaves
// the pause icon on the right softkey and the keys as they were.
#include "game/flow/FlowState.h"
#include "game/levels/LevelsState.h"
#include "game/levels/script/DialogueBox.h"
#include "gamelib/core/ZRLib.h"
#include "runtime/platform/Variant.h"
#include "tests/game/levels/script/ScriptFixture.h"

namespace kelvra::test {
namespace {

class QvgaObjectiveTest : public ScriptFixture {
  protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        before = &currentVariant();
        zrlib().frameKeys = newByteArray(kGameKeyCount);
        zrlib().liveKeys = newByteArray(kGameKeyCount);
    }
    void TearDown() override {
        selectVariant(*before);
        zrlib().frameKeys = zrlib().liveKeys = nullptr;
        ScriptFixture::TearDown();
    }
    const Variant* before = nullptr;
};

TEST_F(QvgaObjectiveTest, TheIntroEndsWithEachProgramsQuestionSoftkeysAndKeys) {
    struct Case {
        const Variant* variant;
        int32_t question, right;
        bool keysKept;
    };
    for (const Case& c : {Case{&vgaVariant(), 219, -1, false}, Case{&qvgaVariant(), 218, 8, true}}) {
        SCOPED_TRACE(c.variant->program);
        selectVariant(*c.variant);
        SequencesReset();
        sequenceTable({7, 19});
        levels().play.currentLevel = 3;
        flow().popup.popupTextId = -1;
        ObjectiveFlagSet(1);
        (*zrlib().frameKeys)[5] = 5;
        ObjectiveReached(1);
        EXPECT_EQ(flow().popup.popupTextId, c.question);
        EXPECT_EQ(flow().softkeys.softkeyLeft, -1);
        EXPECT_EQ(flow().softkeys.softkeyRight, c.right);
        EXPECT_EQ(ZRLib::isKeyHeld(5) != 0, c.keysKept);
        EXPECT_EQ(levels().play.sequenceActive, 0);
    }
}

} // namespace
} // namespace kelvra::test
