// Each program's text pack is built from the one English source, and the game code's text ids of that
// program find in it the texts kelvra_vga's ids name in the source.
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "game/GameValues.h"
#include "game/flow/popup/Popup.h"
#include "runtime/StringPool.h"
#include "tests/gamelib/data/PackFixture.h"
#include "tools/lib/DataSet.h"
#include "tools/lib/ModifiedUtf8.h"

namespace kelvra::test {
namespace {

class TextNumberingTest : public PackFixture, public ::testing::WithParamInterface<const Variant*> {
  protected:
    void afterSetUp() override {
        selectVariant(*GetParam());
        PackFixture::afterSetUp();
        TextStaticInit();
        setPackStreamOpener(nullptr);
        const auto numbering =
            GetParam()->id == ProgramId::qvga ? tools::PoolNumbering::qvga : tools::PoolNumbering::vga;
        installArchiveBytes(tools::buildSampleDataSet(KELVRA_SOURCE_DIR, numbering).archiveBytes());
        String* name = javaString(units(StringLiteralPool(pool::kSlash)) + units(zrtext::getPooledString(0)));
        PackLoadTextPack(name, 0);
    }
    // Interface text `id` of the source, by kelvra_vga's numbers.
    static std::u16string source(int32_t id) {
        std::ifstream in(KELVRA_SOURCE_DIR "/data/texts/en.json");
        const auto json = nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(in), {}), nullptr,
                                                true, /*ignore_comments=*/true);
        const auto& texts = json["entries"][0]["texts"];
        const std::string key = std::to_string(id);
        if (!texts.contains(key)) return {};
        return tools::utf8ToUtf16(texts[key].get<std::string>()).value_or(u"?");
    }
    static std::u16string shown(int32_t id) {
        const String* s = zrtext::getString(id);
        return s ? units(s) : std::u16string();
    }
};

TEST_P(TextNumberingTest, TheProgramsIdsShowTheSourcesTexts) {
    const TextIds& ids = gameValues().texts;
    const TextIds& vga = vgaGameValues().texts;
    struct Case {
        const char* use;
        int32_t id, vgaId;
    };
    const Case cases[] = {
        {"last try", ids.popupLastTry, vga.popupLastTry},
        {"completion", ids.popupCompletion, vga.popupCompletion},
        {"first tip", ids.firstLoadingTip, vga.firstLoadingTip},
        {"last tip", ids.firstLoadingTip + 9, vga.firstLoadingTip + 9},
        {"long scrolling text", ids.scrollingTexts[0], vga.scrollingTexts[0]},
        {"loading prompt", 24, 24},
        {"softkey question", kPopupSoftkeyQuestion, kPopupSoftkeyQuestion},
        {"first statistic", gameValues().resultStatTextIds[0], vgaGameValues().resultStatTextIds[0]},
        {"level 1 events", gameValues().levelEventTextBase[1], vgaGameValues().levelEventTextBase[1]},
        {"resume item", ids.resumeItem, vga.resumeItem},
        {"pause options item", ids.pauseOptionsItem, vga.pauseOptionsItem},
        {"help item", ids.helpItem, vga.helpItem},
        {"restart item", ids.restartItem, vga.restartItem},
        {"leave item", ids.leaveItem, vga.leaveItem},
        {"upgrade item", ids.upgradeItem, vga.upgradeItem},
        {"vibration item", ids.vibrationItem, vga.vibrationItem},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(c.id), source(c.vgaId)) << c.use << ": " << c.id;
    // The sample gives the tips and the popups a text, so the rows above compare texts, not blanks.
    EXPECT_FALSE(shown(ids.firstLoadingTip).empty());
    EXPECT_FALSE(shown(ids.popupLastTry).empty());
    EXPECT_FALSE(shown(ids.resumeItem).empty());
    EXPECT_FALSE(shown(ids.leaveItem).empty());
    // kelvra_qvga's 217 serves as the question and as the short scrolling text.
    EXPECT_FALSE(shown(ids.scrollingTexts[1]).empty());
}

KELVRA_BOTH_VARIANTS(TextNumberingTest);

} // namespace
} // namespace kelvra::test
