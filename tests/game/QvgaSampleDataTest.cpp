// kelvra_qvga's sample set read back through the game library beside kelvra_vga's: the start-up pictures
// fit its 320 x 240 screen, its fonts are smaller with the same palettes, and its hero, splash logo and
// cutscene box art is kelvra_vga's at half size, with the continue arrow its cutscene box draws.
#include <algorithm>
#include <climits>

#include "gamelib/sprite/ASprite.h"
#include "tests/gamelib/data/PackFixture.h"
#include "tools/lib/Archive.h"
#include "tools/lib/DataSet.h"
#include "tools/lib/ModifiedUtf8.h"

namespace kelvra::test {
namespace {

constexpr int32_t kAllPalettes = 0xFFFFFF;
// Feature sprite pack entries: slot n is entry n + 1.
constexpr int32_t kArrowSpriteEntry = 23, kTextBoxSpriteEntry = 37;
constexpr int32_t kNarratorBoxFrame = 10, kSpeakerBoxFrame = 13, kPortraitFrame = 0, kContinueArrow = 15;

struct Size {
    int32_t width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

// The pixels a frame's modules cover.
Size frameSize(const ASprite* s, int32_t frame) {
    int32_t left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int32_t i = 0; i < s->getFModuleCount(frame); ++i) {
        const int32_t x = s->getFModuleOffsetX(frame, i), y = s->getFModuleOffsetY(frame, i);
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + s->getFModuleWidth(frame, i));
        bottom = std::max(bottom, y + s->getFModuleHeight(frame, i));
    }
    return left > right ? Size{} : Size{right - left, bottom - top};
}

class QvgaSampleDataTest : public PackFixture {
  protected:
    QvgaSampleDataTest() { objectPoolSize_ = dataPoolSize_ = 8 << 20; }
    void afterSetUp() override {
        selectVariant(qvgaVariant());
        PackFixture::afterSetUp();
    }
    void TearDown() override {
        PackFixture::TearDown();
        selectVariant(vgaVariant());
    }
    // Serves the program's sample set: the packs are read from it from now on.
    void use(tools::PoolNumbering program) {
        static const Bytes vga = tools::buildSampleDataSet(KELVRA_SOURCE_DIR).archiveBytes();
        static const Bytes qvga =
            tools::buildSampleDataSet(KELVRA_SOURCE_DIR, tools::PoolNumbering::qvga).archiveBytes();
        clearPackStatics();
        setPackStreamOpener(openFromMemory);
        g_packFiles().clear();
        // The archive keeps names without their leading '/'; the packs are opened with it.
        const tools::ArchiveReader archive(program == tools::PoolNumbering::qvga ? qvga : vga);
        for (const auto& record : archive.records()) {
            const auto data = archive.data(record);
            serve("/" + tools::utf16ToUtf8(record.name), Bytes(data.begin(), data.end()));
        }
    }
    static ASprite* sprite(const char* pack, int32_t entry) {
        PackOpen(javaString(pack));
        ASprite* s = PackSpriteLoadDefault(entry, kAllPalettes, false, false);
        PackStreamClose();
        return s;
    }
    // The size in a PNG entry's header.
    static Size pictureSize(const char* pack, int32_t entry) {
        PackOpen(javaString(pack));
        const Bytes png = bytesOf(PackReadEntry(entry));
        PackStreamClose();
        if (png.size() < 24) return {};
        auto be32 = [&](size_t at) {
            return int32_t(png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]);
        };
        return {be32(16), be32(20)};
    }
    // A font's height from its metrics frame (frame 0: the marks at -ascent and descent).
    static int32_t fontHeight(const ASprite* font) {
        return font->getFModuleOffsetY(0, 1) - font->getFModuleOffsetY(0, 0);
    }
};

TEST_F(QvgaSampleDataTest, TheStartUpPicturesFitTheScreen) {
    use(tools::PoolNumbering::qvga);
    EXPECT_EQ(pictureSize("/title", 0), (Size{320, 240})) << "the title fills the screen";
    for (int32_t splash : {1, 2}) {
        SCOPED_TRACE(splash);
        const Size s = pictureSize("/title", splash);
        EXPECT_GT(s.width, 0);
        EXPECT_LE(s.width, 320);
        EXPECT_LE(s.height, 160);
    }
}

// Rows: the sprite, kelvra_vga's size and kelvra_qvga's, the second half of the first.
TEST_F(QvgaSampleDataTest, TheHeroTheLogoAndTheCutsceneBoxAreAtHalfSize) {
    struct Case {
        const char* what;
        const char* pack;
        int32_t entry, frame;
    };
    const Case cases[] = {
        {"hero", "/hero", 0, 0},
        {"splash logo", "/splash", 0, 0},
        {"portrait", "/sprites", kTextBoxSpriteEntry, kPortraitFrame},
        {"narrator box", "/sprites", kTextBoxSpriteEntry, kNarratorBoxFrame},
        {"speaker box", "/sprites", kTextBoxSpriteEntry, kSpeakerBoxFrame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        use(tools::PoolNumbering::vga);
        ASprite* vga = sprite(c.pack, c.entry);
        ASSERT_NE(vga, nullptr);
        const Size full = frameSize(vga, c.frame);
        use(tools::PoolNumbering::qvga);
        ASprite* qvga = sprite(c.pack, c.entry);
        ASSERT_NE(qvga, nullptr);
        EXPECT_GT(full.width, 1);
        EXPECT_EQ(frameSize(qvga, c.frame), (Size{full.width / 2, full.height / 2}));
    }
    // kelvra_qvga's box draws its continue arrow as animation 15 of the arrow sprite; kelvra_vga has none.
    ASprite* arrow = sprite("/sprites", kArrowSpriteEntry);
    ASSERT_NE(arrow, nullptr);
    ASSERT_GT(arrow->m_animCount, kContinueArrow);
    ASSERT_GT(arrow->getAFrameCount(kContinueArrow), 0);
    EXPECT_GT(frameSize(arrow, arrow->getAFrameFrame(kContinueArrow, 0)).width, 0);
    use(tools::PoolNumbering::vga);
    arrow = sprite("/sprites", kArrowSpriteEntry);
    ASSERT_NE(arrow, nullptr);
    EXPECT_LE(arrow->m_animCount, kContinueArrow);
}

TEST_F(QvgaSampleDataTest, TheFontsAreSmallerWithTheSamePalettes) {
    for (int32_t entry : {1, 2}) {
        SCOPED_TRACE(entry);
        use(tools::PoolNumbering::vga);
        ASprite* vga = sprite("/fonts", entry);
        use(tools::PoolNumbering::qvga);
        ASprite* qvga = sprite("/fonts", entry);
        ASSERT_NE(vga, nullptr);
        ASSERT_NE(qvga, nullptr);
        EXPECT_LT(fontHeight(qvga), fontHeight(vga));
        EXPECT_GT(fontHeight(qvga), 8);
        // The front end's roles: rows 0, 2 and 5, the splash lines 4 and 6 (mask 0x51).
        EXPECT_EQ(qvga->m_paletteCount, 7);
        EXPECT_EQ(qvga->m_paletteCount, vga->m_paletteCount);
    }
}

} // namespace
} // namespace kelvra::test
