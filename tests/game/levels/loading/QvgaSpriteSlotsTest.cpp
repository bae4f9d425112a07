// kelvra_qvga's feature sprite slots (load kind 3, steps 13 to 53) on a feature pack whose every entry
// is the same sprite marked with its entry number: which entry each slot holds, the module images each
// builds while it loads, whose raw data it releases, the hero's palettes, the level mask, an empty entry,
// and a later paint of a module that was left uncached.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "game/levels/loading/LevelLoad.h"
#include "game/levels/loading/LevelLoaders.h"
#include "game/world/WorldState.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "tests/game/levels/loading/QvgaLoadFixture.h"
#include "tools/lib/SpriteWriter.h"

namespace kelvra::test {
namespace {

constexpr int kModules = 40, kAnims = 32, kFirstSlotStep = 13, kLastSlotStep = 53;

// Forty 2 x 2 image modules, frame f showing module f, animation a showing frames a and a + 1; frame
// 0's x names the entry.
Bytes markedSprite(int entry, int palettes = 4) {
    tools::SpriteSource s;
    s.flags = tools::kSpriteImageData;
    for (int m = 0; m < kModules; ++m) {
        tools::SpriteModule module;
        module.width = module.height = 2;
        module.pixels = {0x11, 0x11};
        s.modules.push_back(module);
        s.fmodules.push_back({m, 0, 0, 0});
        s.frames.push_back({1, m, 0, {m == 0 ? entry : 0, 0, 2, 2}});
    }
    for (int a = 0; a < kAnims; ++a) {
        s.aframes.push_back({a});
        s.aframes.push_back({a + 1});
        s.anims.push_back({2, 2 * a});
    }
    s.pixelFormat = 0x1600;
    s.palettes.assign(size_t(palettes), std::vector<uint16_t>(16, 0x801F));
    s.flags = tools::fitSpriteFlags(s);
    return tools::encodeSprite(s);
}

std::vector<int> all() {
    std::vector<int> m(kModules);
    for (int i = 0; i < kModules; ++i)
        m[size_t(i)] = i;
    return m;
}

class QvgaSpriteSlotsTest : public QvgaLoadFixture {
  protected:
    QvgaSpriteSlotsTest() { objectPoolSize_ = dataPoolSize_ = 8 << 20; }

    // The feature pack: masks (every slot on every level unless given) and entries 1 to 41.
    static void serveFeatures(std::map<int, Bytes> replaced = {}, std::vector<int64_t> masks = {}) {
        tools::TypedArraySource m;
        m.kind = 1;
        m.values = masks.empty() ? std::vector<int64_t>(kFeatureSlotCount, -1) : masks;
        std::map<int, Bytes> entries{{0, tools::encodeTypedArray(m)}};
        for (int e = 1; e <= 41; ++e)
            entries[e] = markedSprite(e);
        for (auto& [e, bytes] : replaced)
            entries[e] = bytes;
        g_packFiles().erase("/sprites");
        servePack("/sprites", entries);
    }
    // Steps 12 to 53 of level `level`; the level has no tile layer 0, so slot 5 loads too.
    static void loadSlots(int level) {
        resetPacks();
        levels().play.currentLevel = level;
        world().level.featureSprites = nullptr;
        world().level.levelInfoTable = newByteArray(16 * 8);
        (*world().level.levelInfoTable)[16 * level + 1] = -1;
        for (int step = 12; step <= kLastSlotStep; ++step)
            ASSERT_TRUE(LoadStepDispatcher(nullptr, step)) << "step " << step;
        ASSERT_EQ(pendingException(), nullptr);
    }
    static ASprite* slot(int n) { return static_cast<ASprite*>((*world().level.featureSprites)[n]); }
    static std::vector<int> cached(const ASprite* s, int palette) {
        std::vector<int> modules;
        for (int m = 0; m < s->m_moduleCount; ++m)
            if (s->cachedImage(palette, m)) modules.push_back(m);
        return modules;
    }
};

TEST_F(QvgaSpriteSlotsTest, EachSlotsEntryCachesAndRawData) {
    serveFeatures();
    struct Row {
        int slot, entry;
        std::vector<int> p0, p1, p2, p3;
        bool rawKept;
    };
    const std::vector<int> none;
    const struct {
        int level;
        std::vector<Row> rows;
    } levels[] = {
        {1,
         {
             {0, 1, none, none, none, none, true},
             {1, 2, all(), {4}, none, none, false},
             {2, 3, all(), none, none, none, false},
             {3, 4, all(), {4, 5, 6, 7}, none, none, false},
             {4,
              5,
              {0, 1, 2, 3, 7, 8, 9, 10, 11, 12, 13, 17, 18, 19},
              {3, 4, 5, 6, 7},
              none,
              {17, 18},
              false},
             {6, 7, all(), none, none, none, false},
             {10, 11, all(), none, none, none, false},
             {12, 13, all(), all(), none, none, false},
             {16, 17, all(), none, none, none, false},
             {20, 21, all(), {28, 29, 30, 31}, none, none, false},
             {22, 23, all(), none, none, none, false},
             {23, 24, all(), none, none, none, false},
             {24, 25, all(), {4, 12}, all(), none, false},
             {25, 26, all(), none, none, none, false},
             {29, 30, none, none, none, none, true},
             {30, 31, all(), none, none, none, false},
             {31, 32, all(), none, none, none, false},
             {32, 33, none, none, none, none, true},
             {33, 34, all(), none, none, none, false},
             {40, 41, all(), none, none, none, false},
         }},
        {4,
         {
             {4, 39, {7, 8, 9, 17, 18, 19}, {17, 18}, none, none, false},
             {30, 39, all(), none, none, none, false},
         }},
    };
    for (const auto& l : levels) {
        loadSlots(l.level);
        for (const Row& r : l.rows) {
            const std::string what = "level " + std::to_string(l.level) + " slot " + std::to_string(r.slot);
            ASprite* s = slot(r.slot);
            ASSERT_NE(s, nullptr) << what;
            EXPECT_EQ(s->getFrameX(0), r.entry) << what;
            EXPECT_EQ(cached(s, 0), r.p0) << what;
            EXPECT_EQ(cached(s, 1), r.p1) << what;
            EXPECT_EQ(cached(s, 2), r.p2) << what;
            EXPECT_EQ(cached(s, 3), r.p3) << what;
            EXPECT_EQ(s->m_pixelData != nullptr, r.rawKept) << what;
        }
    }
}

TEST_F(QvgaSpriteSlotsTest, TheHeroHasThreeTintedPalettesMore) {
    // Two palettes in the pack, and one: the copy into palette 4 then has no palette to go to, which is
    // printed, and the tints still run.
    for (int palettes : {2, 1}) {
        serveFeatures({{1, markedSprite(1, palettes)}});
        testing::internal::CaptureStdout();
        loadSlots(1);
        const std::string out = testing::internal::GetCapturedStdout();
        ASprite* hero = slot(0);
        ASSERT_NE(hero, nullptr);
        EXPECT_EQ(hero->m_paletteCount, palettes + 3);
        EXPECT_EQ(uint32_t((*hero->getPalette(0))[1]), 0xFF0000F8u) << "palette 0 as the pack has it";
        const uint32_t tinted[] = {0x44BFF7BFu, 0x88BFF7BFu, 0xBBBFF7BFu};
        for (int p = 2; p < hero->m_paletteCount; ++p)
            EXPECT_EQ(uint32_t((*hero->getPalette(p))[1]), tinted[p - 2])
                << palettes << " palettes, palette " << p;
        EXPECT_EQ(out.find("Exception") != std::string::npos, palettes == 1) << out;
    }
}

TEST_F(QvgaSpriteSlotsTest, TheLevelMaskBitDecides) {
    const struct { int level, bit; } cases[] = {{0, 0}, {1, 1}, {2, 3}, {4, 6}, {7, 10}};
    for (const auto& c : cases) {
        // Slot 2 loads on the level's bit alone, slot 3 on every other bit.
        std::vector<int64_t> masks(kFeatureSlotCount, 0);
        masks[2] = int16_t(1 << c.bit);
        masks[3] = int16_t(~(1 << c.bit));
        serveFeatures({}, masks);
        loadSlots(c.level);
        EXPECT_NE(slot(2), nullptr) << "level " << c.level;
        EXPECT_EQ(slot(3), nullptr) << "level " << c.level;
    }
}

TEST_F(QvgaSpriteSlotsTest, AnEmptyEntryLeavesItsSlotNullWithoutADiagnostic) {
    // The hero, slots with caches and releases, with alphas, and loaded with their caches.
    const int empty[] = {1, 2, 5, 23, 24, 34, 8};
    std::map<int, Bytes> entries;
    for (int e : empty)
        entries[e] = {};
    serveFeatures(entries);
    testing::internal::CaptureStdout();
    loadSlots(1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    for (int e : empty)
        EXPECT_EQ(slot(e - 1), nullptr) << "entry " << e;
    EXPECT_NE(slot(2), nullptr);
}

TEST_F(QvgaSpriteSlotsTest, AnUncachedModuleLaterDrawsNothingAndSaysSoOncePerPalette) {
    serveFeatures();
    loadSlots(1);
    ASprite* s = slot(1); // palette 0 whole, palette 1 only frame 4's module, raw data released
    javax_microedition_lcdui_Image* image = javax_microedition_lcdui_Image::createImage(4, 4);
    javax_microedition_lcdui_Graphics* g = image->getGraphics();
    auto paint = [&](int palette, int frame) {
        g->setColor(0);
        g->fillRect(0, 0, 4, 4);
        s->setPalette(palette);
        SpriteFrameDraw(s, g, frame, 1, 1, 0, 0, 0);
        IntArray* px = newIntArray(1);
        image->getRGB(px, 0, 4, 1, 1, 1, 1);
        return ((*px)[0] & 0xFFFFFF) != 0;
    };
    testing::internal::CaptureStdout();
    const struct {
        int palette, frame;
        bool drawn;
    } paints[] = {{0, 5, true}, {1, 4, true}, {1, 5, false}, {1, 6, false}, {2, 5, false}, {1, 5, false}};
    for (const auto& p : paints)
        EXPECT_EQ(paint(p.palette, p.frame), p.drawn) << "palette " << p.palette << " frame " << p.frame;
    EXPECT_EQ(
        testing::internal::GetCapturedStdout(),
        "ASprite: module 5 has no image in palette 1: its raw data was released before it was cached\n"
        "ASprite: module 5 has no image in palette 2: its raw data was released before it was cached\n");
}

} // namespace
} // namespace kelvra::test
