// kelvra_qvga's sample interface data as the game reads it: its layout pack through the layout loader
// (thirteen screens of kinds 0 to 8 at 320 x 240, the main list, the pause pages) and its interface
// sprites from its own data set (the background, the bar, softkey and pause marks, the toggles and arrows).
#include <algorithm>
#include <array>
#include <climits>

#include "game/GameValues.h"
#include "game/flow/loading/Transition.h"
#include "game/flow/menus/MenuScreens.h"
#include "gamelib/data/TextPack.h"
#include "gamelib/sound/GameSound.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/StringPool.h"
#include "runtime/vm/StringLiteralPool.h"
#include "tests/game/flow/layout/LayoutFixture.h"
#include "tools/lib/Archive.h"
#include "tools/lib/DataSet.h"
#include "tools/lib/ModifiedUtf8.h"

namespace kelvra::test {
namespace {

constexpr int32_t kAllPalettes = 0xFFFFFF;
constexpr int32_t kScreens = 13, kPauseScreen = 9, kPauseOptionsScreen = 10, kTextPageScreen = 12;

struct Cover {
    int32_t left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
};

// The pixels a frame's modules cover around its point.
Cover frameCover(const ASprite* s, int32_t frame) {
    Cover b;
    for (int32_t i = 0; i < s->getFModuleCount(frame); ++i) {
        const int32_t x = s->getFModuleOffsetX(frame, i), y = s->getFModuleOffsetY(frame, i);
        b.left = std::min(b.left, x);
        b.top = std::min(b.top, y);
        b.right = std::max(b.right, x + s->getFModuleWidth(frame, i));
        b.bottom = std::max(b.bottom, y + s->getFModuleHeight(frame, i));
    }
    return b;
}

class QvgaLayoutDataTest : public LayoutFixture {
  protected:
    void SetUp() override {
        LayoutFixture::SetUp();
        selectVariant(qvgaVariant());
        installSampleStringPool();
        flow().canvas.screenWidth = currentVariant().pictureWidth;
        flow().canvas.screenHeight = currentVariant().pictureHeight;
        clearPackStatics();
        setPackStreamOpener(openSoundFile);
        const tools::ArchiveReader archive(
            tools::buildSampleDataSet(KELVRA_SOURCE_DIR, tools::PoolNumbering::qvga).archiveBytes());
        // The archive keeps names without their leading '/'; the packs are opened with it.
        for (const auto& record : archive.records()) {
            const auto data = archive.data(record);
            g_soundFiles()["/" + tools::utf16ToUtf8(record.name)] = Bytes(data.begin(), data.end());
        }
        // The layout's players show animations of kelvra_qvga's own element sprite.
        flow().canvas.layoutElementSprite = interfaceSprite(1);
        ASSERT_NE(flow().canvas.layoutElementSprite, nullptr);
    }
    void TearDown() override {
        selectVariant(vgaVariant());
        LayoutFixture::TearDown();
    }
    static ASprite* interfaceSprite(int32_t entry) {
        PackOpen(StringLiteralPool(pool::kPackInterface));
        ASprite* s = PackSpriteLoadDefault(entry, kAllPalettes, false, false);
        PackStreamClose();
        return s;
    }
    static const std::vector<std::vector<uint8_t>>& screens() {
        static const auto built = tools::loadLayoutScreens(
            KELVRA_SOURCE_DIR "/data/layouts/qvga/layouts.json", tools::PoolNumbering::qvga);
        return built;
    }
    // The texts the item chain that starts at the screen's first item shows, in chain order. An entry of
    // the pause list (8) shows kelvra_qvga's pause item of that index.
    static constexpr int32_t kPauseList = 8;
    static std::vector<int32_t> chainTexts(int32_t screen) {
        const TextIds& ids = gameValues().texts;
        const int32_t pauseItems[] = {ids.resumeItem, ids.pauseOptionsItem, ids.helpItem, ids.restartItem,
                                      ids.leaveItem};
        std::vector<int32_t> texts;
        for (int32_t r = recordOf(screen, kLayoutItem); r >= 0 && texts.size() < 16; r = LayoutWord(r, 4)) {
            const int32_t e = LayoutWord(r, 6), t = LayoutWord(e, 1);
            texts.push_back(LayoutWord(e, 10) == kPauseList && t >= 0 && t < 5 ? pauseItems[t] : t);
        }
        return texts;
    }
};

TEST_F(QvgaLayoutDataTest, ThePackHoldsThirteenScreensOfTheKindsTheLoaderKnows) {
    static constexpr std::array<int, 9> kLengths = {19, 7, 7, 5, 9, 9, 6, 11, 16};
    ASSERT_EQ(screens().size(), size_t(kScreens));
    for (size_t n = 0; n < screens().size(); ++n) {
        const auto& bytes = screens()[n];
        for (size_t at = 0; at < bytes.size();) {
            SCOPED_TRACE("screen " + std::to_string(n) + ", byte " + std::to_string(at));
            ASSERT_LT(bytes[at], kLengths.size());
            at += size_t(kLengths[bytes[at]]);
            ASSERT_LE(at, bytes.size());
        }
    }
    serveScreens(screens());
    std::string why;
    ASSERT_TRUE(InterfaceLayoutLoad(&why)) << why;
    EXPECT_EQ(LayoutScreenCount(), kScreens);
    for (int32_t n = 0; n < kScreens; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(LayoutScreenWidth(n), 320);
    }
}

TEST_F(QvgaLayoutDataTest, TheScreensShowKelvraQvgasTextsAndMarks) {
    serveScreens(screens());
    ASSERT_TRUE(InterfaceLayoutLoad(nullptr));
    // The pause menu: its items, each a plate of the pause menu's toggle animations, and its title.
    EXPECT_EQ(chainTexts(kPauseScreen), (std::vector<int32_t>{208, 212, 213, 247, 214, 215}));
    for (int32_t r = recordOf(kPauseScreen, kLayoutItem); r >= 0; r = LayoutWord(r, 4)) {
        const int32_t animation = LayoutPlayer(LayoutWord(r, 5))->m_animation;
        EXPECT_TRUE(animation == 11 || animation == 12) << animation;
    }
    EXPECT_EQ(LayoutWord(recordOf(kPauseScreen, kLayoutText), 1), 209);
    EXPECT_EQ(chainTexts(kPauseOptionsScreen), (std::vector<int32_t>{13, 160, 188}));
    EXPECT_EQ(LayoutWord(recordOf(kTextPageScreen, kLayoutText, 1), 1), 217);
    // Screens 10 and 12 lead back; the pages mark their right softkey.
    for (int32_t screen : {2, 6, 7, 8, 10, 11, 12}) {
        SCOPED_TRACE(screen);
        EXPECT_GE(recordOf(screen, kLayoutSelection), 0);
        const int32_t mark = recordOf(screen, kLayoutSpriteFrame);
        ASSERT_GE(mark, 0);
        EXPECT_EQ(LayoutWord(mark, 1), 62);
        EXPECT_EQ(LayoutWord(mark, 2), 320);
        EXPECT_EQ(LayoutWord(mark, 3), 240);
    }

    // The main list: seven items one record apart, their texts 42 pixels apart, the arrows around them.
    const int32_t first = LayoutFirstSelectable(kScreenMainList);
    ASSERT_GE(first, 0);
    int32_t items = 0, lastY = 0;
    for (int32_t r = first; r >= 0; r = LayoutWord(r, 4), ++items) {
        EXPECT_EQ(r, first + 7 * items);
        const int32_t text = LayoutWord(r, 6);
        EXPECT_EQ(LayoutWord(text, 10), 1);
        if (items > 0) {
            EXPECT_EQ(LayoutWord(text, 4) - lastY, 42);
        }
        lastY = LayoutWord(text, 4);
    }
    EXPECT_EQ(items, 7);
    EXPECT_EQ(LayoutPlayer(LayoutWord(recordOf(kScreenMainList, kLayoutAnim, 0), 1))->m_animation, 22);
    EXPECT_EQ(LayoutPlayer(LayoutWord(recordOf(kScreenMainList, kLayoutAnim, 1), 1))->m_animation, 23);
}

// The options page over the menu texts: the focused option's two words are "On" and "Off" by kelvra_qvga's
// numbers, and the one lit (its highlight palette) is the setting's.
TEST_F(QvgaLayoutDataTest, TheOptionsPageLightsTheWordOfTheSetting) {
    ConstantTablesReset();
    ASSERT_TRUE(cGameConstantTablesInit()); // the running program's lists
    serveScreens(screens());
    ASSERT_TRUE(InterfaceLayoutLoad(nullptr));
    TextStaticInit();
    ASSERT_TRUE(LanguageTextPackLoad(0));
    PackOpen(StringLiteralPool(pool::kPackFonts));
    auto* map = static_cast<ShortArray*>(PackReadEntryArray(0));
    ObjectArray* slots = flow().canvas.fontSlots = newObjectArray(nullptr, 3);
    for (auto [slot, entry] : {std::pair{1, 2}, {2, 1}}) {
        ASprite* font = PackSpriteLoadDefault(entry, kAllPalettes, true, false);
        ASSERT_NE(font, nullptr);
        font->setCharMap(map);
        (*slots)[slot] = font;
    }
    PackStreamClose();
    Image* image = picture(320, 240);
    zrlib().currentGraphics = image->getGraphics();

    const int32_t sound = recordOf(kScreenOptions, kLayoutItem, 0),
                  controls = recordOf(kScreenOptions, kLayoutItem, 1);
    const struct {
        const char* name;
        int32_t item, list;
        bool soundOn;
        int8_t control;
        const char16_t* lit;
    } cases[] = {{"sound on", sound, 9, true, 0, u"On"},
                 {"sound off", sound, 9, false, 0, u"Off"},
                 {"controls on", controls, 10, true, 1, u"On"},
                 {"controls off", controls, 10, true, 0, u"Off"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (*flow().menus.menuPageScreens)[0] = kScreenOptions;
        MenuItemHighlight(sound, 0);
        MenuItemHighlight(controls, 0);
        MenuItemHighlight(c.item, 1);
        gameSound().gameSoundEnabled = c.soundOn;
        levels().progress.controlOption = c.control;
        LayoutDraw(kScreenOptions, 0, 0);
        std::vector<std::u16string> words, lit;
        for (int32_t skip = 0;; ++skip) {
            const int32_t r = recordOf(kScreenOptions, kLayoutText, skip);
            if (r < 0) break;
            if (LayoutWord(r, 10) != c.list) continue;
            String* word = zrtext::getString(LayoutItemTextId(r));
            words.push_back(word ? std::u16string(word->chars(), size_t(word->length())) : u"");
            if (LayoutWord(r, 11) == LayoutWord(r, 13)) lit.push_back(words.back());
        }
        EXPECT_EQ(words, (std::vector<std::u16string>{u"On", u"Off"}));
        EXPECT_EQ(lit, (std::vector<std::u16string>{c.lit}));
    }
    zrlib().currentGraphics = nullptr;
    clearTextStatics();
}

TEST_F(QvgaLayoutDataTest, TheInterfaceSpritesHoldTheFramesAndAnimationsTheScreensDraw) {
    ASprite* background = interfaceSprite(0);
    ASprite* elements = interfaceSprite(1);
    ASSERT_NE(background, nullptr);
    ASSERT_NE(elements, nullptr);
    const Cover back = frameCover(background, 0);
    EXPECT_EQ(back.left, 0);
    EXPECT_EQ(back.top, 0);
    EXPECT_EQ(back.right, 320);
    EXPECT_EQ(back.bottom, 240);
    // No third sprite: kelvra_qvga has no touch buttons.
    EXPECT_EQ(interfaceSprite(2), nullptr);

    ASSERT_GE(elements->getFrameCount(), 90);
    for (int32_t frame : {57, 58, 61, 62, 63, 89}) {
        SCOPED_TRACE(frame);
        EXPECT_GT(elements->getFModuleCount(frame), 0);
    }
    // The bar's outline, drawn at (61, 130), frames the 175 x 14 fill drawn at (70, 175).
    const Cover bar = frameCover(elements, 57), fill = frameCover(elements, 58);
    EXPECT_EQ(fill.right - fill.left, 175);
    EXPECT_EQ(fill.bottom - fill.top, 14);
    EXPECT_EQ(61 + bar.left, 69);
    EXPECT_EQ(130 + bar.top, 174);
    EXPECT_EQ(61 + bar.right, 70 + 175 + 1);
    EXPECT_EQ(130 + bar.bottom, 175 + 14 + 1);
    // Drawn at (0, 240) the left mark lies in the bottom-left corner; drawn at (320, 240) the right marks
    // and the pause icon lie in the bottom-right one.
    const Cover left = frameCover(elements, 61);
    EXPECT_GE(left.left, 0);
    EXPECT_LE(left.right, 24);
    EXPECT_LE(left.bottom, 0);
    EXPECT_GE(left.top, -24);
    for (int32_t frame : {62, 63, 89}) {
        SCOPED_TRACE(frame);
        const Cover b = frameCover(elements, frame);
        EXPECT_LE(b.right, 0);
        EXPECT_GE(b.left, -24);
        EXPECT_LE(b.bottom, 0);
        EXPECT_GE(b.top, -24);
    }
    ASSERT_GE(elements->m_animCount, 24);
    for (int32_t animation : {11, 12, 13, 14, 22, 23}) {
        SCOPED_TRACE(animation);
        ASSERT_GT(elements->getAFrameCount(animation), 0);
        EXPECT_GT(elements->getFModuleCount(elements->getAFrameFrame(animation, 0)), 0);
    }
    // The toggles' on and off looks differ.
    EXPECT_NE(elements->getAFrameFrame(13, 0), elements->getAFrameFrame(14, 0));
    EXPECT_NE(elements->getAFrameFrame(11, 0), elements->getAFrameFrame(12, 0));

    // Palette 0 takes its alpha from the last palette's red level: the marks' ground turns translucent,
    // their white and yellow keep the highest level five bits of red carry.
    ASSERT_GE(elements->m_paletteCount, 3);
    elements->setPaletteAlphaFromLast(0);
    IntArray* palette = elements->getPalette(0);
    ASSERT_NE(palette, nullptr);
    bool translucent = false, opaque = false;
    for (int32_t i = 0; i < palette->length(); ++i) {
        const uint32_t c = uint32_t((*palette)[i]);
        if (c >> 24 == 0xF8) opaque = true;
        if (c >> 24 > 0 && c >> 24 < 0xE0) translucent = true;
    }
    EXPECT_TRUE(translucent);
    EXPECT_TRUE(opaque);
}

} // namespace
} // namespace kelvra::test
