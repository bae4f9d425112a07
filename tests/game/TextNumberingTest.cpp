// Each program's text pack is built from the one English source, and the game code's text ids of that
// program find in each entry the texts kelvra_vga's ids name in the source.
#include <array>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "game/ConstantTables.h"
#include "game/GameValues.h"
#include "game/flow/FlowState.h"
#include "game/flow/popup/Popup.h"
#include "game/levels/LevelsState.h"
#include "runtime/StringPool.h"
#include "tests/gamelib/data/PackFixture.h"
#include "tools/lib/DataSet.h"
#include "tools/lib/ModifiedUtf8.h"

namespace kelvra::test {
namespace {

// Ties the game's ids to the source texts: set-up installs an archive numbered for the variant,
// load() brings in one entry of its text pack, shown() reads a text as the game does, source()
// reads the same text straight from the JSON, and check() compares the two. PackFixture takes no
// parameter of its own, so the variant comes in through WithParamInterface.
class TextNumberingTest : public PackFixture, public ::testing::WithParamInterface<const Variant*> {
  protected:
    void afterSetUp() override {
        // The variant is chosen first, so that the base set-up and the text statics are
        // initialised under it.
        selectVariant(*GetParam());
        PackFixture::afterSetUp();
        TextStaticInit();
        // With no stream opener set, the packs are read from the archive installed below.
        setPackStreamOpener(nullptr);
        // The pack must be numbered for the same program as the ids the game code uses. Under
        // kelvra_qvga the first result statistic is id 235, which in a pack with kelvra_vga's
        // numbers would find a different text.
        const auto numbering =
            GetParam()->id == ProgramId::qvga ? tools::PoolNumbering::qvga : tools::PoolNumbering::vga;
        installArchiveBytes(tools::buildSampleDataSet(KELVRA_SOURCE_DIR, numbering).archiveBytes());
    }
    // The option list test fills the constant tables, so these statics are reset before the base
    // class takes down the rest.
    void TearDown() override {
        ConstantTablesReset();
        LevelsStaticsReset();
        PackFixture::TearDown();
    }
    // Loads the language pack's entry: 0 the front end's texts, 1 play's.
    static void load(int32_t entry) {
        // The name is joined from the slash literal and pooled string 0, because packs are opened
        // with a leading '/'.
        String* name = javaString(units(StringLiteralPool(pool::kSlash)) + units(zrtext::getPooledString(0)));
        // shown() reads from the entry loaded last, so a load must come before any text is
        // compared.
        PackLoadTextPack(name, entry);
    }
    // Text `id` of the source's entry, by kelvra_vga's numbers.
    static std::u16string source(int32_t entry, int32_t id) {
        std::ifstream in(KELVRA_SOURCE_DIR "/data/texts/en.json");
        // The null is the unused parser callback and the first true keeps exceptions on, so a
        // missing or malformed file throws and fails the test rather than giving empty texts.
        const auto json = nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(in), {}), nullptr,
                                                true, /*ignore_comments=*/true);
        const auto& texts = json["entries"][entry]["texts"];
        // JSON object keys are strings, so id 24 is looked up as "24".
        const std::string key = std::to_string(id);
        // An id the source has no text for gives an empty string, the same as shown() gives for a
        // null one, so the two still compare equal.
        if (!texts.contains(key)) return {};
        // A text that cannot be converted becomes "?", which keeps it from passing as a blank.
        return tools::utf8ToUtf16(texts[key].get<std::string>()).value_or(u"?");
    }
    static std::u16string shown(int32_t id) {
        const String* s = zrtext::getString(id);
        return s ? units(s) : std::u16string();
    }
    // One row: `id` is the number the running program uses and `vgaId` the number that finds the
    // text in the source. For the first statistic under kelvra_qvga these are 235 and 236; under
    // kelvra_vga both are 236.
    struct Case {
        const char* use;
        int32_t id, vgaId;
        bool sampled = true; // the sample gives it a text, so the row compares texts, not blanks
    };
    static void check(int32_t entry, std::initializer_list<Case> cases) {
        load(entry);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.use) + ": " + std::to_string(c.id));
            EXPECT_EQ(shown(c.id), source(entry, c.vgaId));
            // Two blanks are equal and would prove nothing, so a row must also show some text
            // unless it is marked as not sampled.
            if (c.sampled) {
                EXPECT_FALSE(shown(c.id).empty());
            }
        }
    }
    // Gives the id a popup answer maps to in a given state, then sets the state back to 0 so that
    // rows don't affect each other. It runs while the row list is being built, before check()
    // loads the entry, which works because it returns only a number and reads no text.
    static int32_t answer(int32_t label, int32_t gameState) {
        flow().machine.currentState = gameState;
        const int32_t id = PopupAnswerText(label);
        flow().machine.currentState = 0;
        return id;
    }
};

TEST_P(TextNumberingTest, TheFrontEndsIdsShowTheSourcesTexts) {
    const TextIds& ids = gameValues().texts;
    const TextIds& vga = vgaGameValues().texts;
    // Rows with the same literal twice, such as 24 or 157, are ids both programs share. The answer
    // rows go through the popup mapping: under kelvra_qvga "yes" is 178 in state 6 and 219 in
    // state 19, and both must show the source's text 6.
    check(0, {
                 {"last try", ids.popupLastTry, vga.popupLastTry},
                 {"completion", ids.popupCompletion, vga.popupCompletion},
                 {"first tip", ids.firstLoadingTip, vga.firstLoadingTip},
                 {"last tip", ids.firstLoadingTip + 9, vga.firstLoadingTip + 9},
                 {"long scrolling text", ids.scrollingTexts[0], vga.scrollingTexts[0]},
                 // kelvra_qvga's 217 serves as the question and as the short scrolling text.
                 {"short scrolling text", ids.scrollingTexts[1],
                  GetParam()->id == ProgramId::qvga ? kPopupSoftkeyQuestion : vga.scrollingTexts[1]},
                 {"loading prompt", 24, 24},
                 {"softkey question", kPopupSoftkeyQuestion, kPopupSoftkeyQuestion},
                 {"version text", 157, 157},
                 {"splash line", 161, 161},
                 {"sound splash line", 204, 204},
                 {"sound item", 13, 13},
                 {"controls item", 160, 160},
                 {"reset item", 79, 79},
                 {"resume item", ids.resumeItem, vga.resumeItem},
                 {"pause options item", ids.pauseOptionsItem, vga.pauseOptionsItem},
                 {"help item", ids.helpItem, vga.helpItem},
                 {"restart item", ids.restartItem, vga.restartItem},
                 {"leave item", ids.leaveItem, vga.leaveItem},
                 {"upgrade item", ids.upgradeItem, vga.upgradeItem, false},
                 {"vibration item", ids.vibrationItem, vga.vibrationItem, false},
                 {"yes on the main menu", answer(6, 6), 6},
                 {"no on the main menu", answer(7, 6), 7},
                 {"yes elsewhere", answer(6, 19), 6},
                 {"no elsewhere", answer(7, 19), 7},
             });
}

TEST_P(TextNumberingTest, PlaysIdsShowTheSourcesTexts) {
    const TextIds& ids = gameValues().texts;
    const TextIds& vga = vgaGameValues().texts;
    const GameValues& values = gameValues();
    const GameValues& vgaValues = vgaGameValues();
    // Runs of ids are sampled at a first and a last member: slot labels at the base and base + 2,
    // slot tickers at the base and base + 3 * 5 + 1, which is base + 16. The event texts start at
    // level 1 because level 0's base is -1 and names no text.
    check(1, {
                 {"first statistic", values.resultStatTextIds[0], vgaValues.resultStatTextIds[0]},
                 {"last statistic", values.resultStatTextIds[3], vgaValues.resultStatTextIds[3]},
                 {"results header", ids.resultsHeader, vga.resultsHeader},
                 {"results total", ids.resultsTotal, vga.resultsTotal},
                 {"level 1 events", values.levelEventTextBase[1], vgaValues.levelEventTextBase[1], false},
                 {"level text", ids.levelText, vga.levelText},
                 {"level text prompt", 24, 24},
                 // A release shows its tip over play's texts.
                 {"first tip", ids.firstLoadingTip, vga.firstLoadingTip},
                 {"last tip", ids.firstLoadingTip + 9, vga.firstLoadingTip + 9},
                 {"leave question", 25, 25},
                 {"hero's name", ids.speakerNameOffset, vga.speakerNameOffset},
                 {"first slot label", ids.slotLabelBase, vga.slotLabelBase},
                 {"last slot label", ids.slotLabelBase + 2, vga.slotLabelBase + 2},
                 {"objective question", ids.objectiveQuestion, vga.objectiveQuestion},
                 {"dialogue line", 320, 320},
                 {"resume item", ids.resumeItem, vga.resumeItem},
                 {"leave item", ids.leaveItem, vga.leaveItem},
                 {"sound option", 14, 14},
                 {"upgrade title", ids.upgrade.title, vga.upgrade.title},
                 {"upgrade hint", ids.upgrade.help, vga.upgrade.help},
                 {"upgrade points", ids.upgrade.points, vga.upgrade.points},
                 {"first slot name", ids.upgrade.slotNameBase, vga.upgrade.slotNameBase},
                 {"second ticker label", ids.upgrade.tickerLabelBase + 1, vga.upgrade.tickerLabelBase + 1},
                 {"first slot ticker", ids.upgrade.slotTickerBase, vga.upgrade.slotTickerBase},
                 {"last slot ticker", ids.upgrade.slotTickerBase + 3 * 5 + 1,
                  vga.upgrade.slotTickerBase + 3 * 5 + 1},
                 {"yes in play", answer(6, 19), 6},
                 {"no in play", answer(7, 19), 7},
             });
}

// The lists that name texts follow the loaded pack: in both programs and both packs the sound list and
// layout lists 5, 6 and 14 show the texts kelvra_vga's 18 and 19 name, lists 9, 10 and 15 those of 19 and
// 20 (on and off).
TEST_P(TextNumberingTest, TheOptionListsShowTheSourcesWordsInEitherPack) {
    installConstantTables();
    ASSERT_TRUE(cGameConstantTablesInit());
    // Each row holds a function rather than an array, so that its list is fetched again after
    // every load; the ids in a list depend on the pack loaded at that moment.
    const struct {
        const char* list;
        IntArray* (*words)();
        std::array<int32_t, 2> vgaIds;
    } lists[] = {
        {"sound list", menuSoundList, {18, 19}},
        {"list 5", [] { return layoutList(5); }, {18, 19}},
        {"list 6", [] { return layoutList(6); }, {18, 19}},
        {"list 14", [] { return layoutList(14); }, {18, 19}},
        {"list 9", [] { return layoutList(9); }, {19, 20}},
        {"list 10", [] { return layoutList(10); }, {19, 20}},
        {"list 15", [] { return layoutList(15); }, {19, 20}},
    };
    // Both entries are loaded within one test, so the second pass also shows that the lists change
    // over when another entry replaces the first.
    for (int32_t entry : {0, 1}) {
        load(entry);
        for (const auto& l : lists) {
            SCOPED_TRACE(std::string(l.list) + " in entry " + std::to_string(entry));
            IntArray* words = l.words();
            ASSERT_NE(words, nullptr);
            // The loop below reads elements 0 and 1, so any other length stops the test here.
            ASSERT_EQ(words->length(), 2);
            for (int32_t k : {0, 1}) {
                // For list 9, k = 1 compares the list's second word with the source's text 20.
                EXPECT_EQ(shown((*words)[k]), source(entry, l.vgaIds[size_t(k)]));
                // As in check(), this keeps two blank texts from counting as a match.
                EXPECT_FALSE(shown((*words)[k]).empty());
            }
        }
    }
}

KELVRA_BOTH_VARIANTS(TextNumberingTest);

} // namespace
} // namespace kelvra::test
