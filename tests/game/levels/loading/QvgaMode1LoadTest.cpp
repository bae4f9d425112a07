// kelvra_qvga's play-mode-1 load on the fixture levels of Mode1LevelFixture.h: its values beside
// kelvra_vga's on the same level, the feature sprite slots of its 29 fixed steps with their caches, and
// what it leaves alone (the tile static, the touch set, the background sprite).
#include <map>
#include <string>
#include <vector>

#include "gamelib/sprite/ASprite.h"
#include "runtime/platform/Variant.h"
#include "tests/game/levels/loading/Mode1LevelFixture.h"
#include "tests/game/levels/loading/QvgaLoadFixture.h"
#include "tools/lib/SpriteWriter.h"

namespace kelvra::test {
namespace {

// One 2 x 2 image module in frame 0, shown by animation 0; four palettes; frame 0's x names the sprite.
Bytes markedSprite(int mark) {
    tools::SpriteSource s;
    s.flags = tools::kSpriteImageData;
    tools::SpriteModule module;
    module.width = module.height = 2;
    module.pixels = {0x11, 0x11};
    s.modules = {module};
    s.fmodules = {{0, 0, 0, 0}};
    // The mark goes in as the x of the frame's rectangle, so a test can read it back with
    // getFrameX(0) and tell which pack entry filled a slot.
    s.frames = {{1, 0, 0, {mark, 0, 2, 2}}};
    s.aframes = {{0}};
    s.anims = {{1, 0}};
    s.pixelFormat = 0x1600;
    s.palettes.assign(4, std::vector<uint16_t>(16, 0x801F));
    // The flags are worked out from the source's contents, so this comes after the modules, frames
    // and palettes are filled in and just before encoding.
    s.flags = tools::fitSpriteFlags(s);
    return tools::encodeSprite(s);
}

// Second-pack sprites are marked 64 + entry.
constexpr int kSecondPack = 64;

// A test calls use first, then serve, then loadMode1: use picks the program and resets the packs,
// which would drop whatever serve had put there.
class QvgaMode1LoadTest : public Mode1LevelFixture {
  protected:
    void use(const Variant& program) {
        selectVariant(program);
        installSampleStringPool();
        resetPacks();
        // The tile static as the program's start-up leaves it.
        getStaticClass().screen.tileSize = program.tileSize;
    }
    // The fixture level, with the sprites both programs read from the two feature packs.
    void serve(const std::vector<ChunkShape>& chunks, const std::vector<int>& sections, int index = 0) {
        // The sections name chunks by index, so {0, 0} plays chunk 0 twice, one after the other.
        serveLevel(chunks, sections, index);
        std::map<int, Bytes> first, second;
        for (int e = 0; e <= 11; ++e)
            first[e] = markedSprite(e);
        // Entry 11 is in both packs, marked 11 in the first and 64 + 11 = 75 in the second. The
        // first pack's marks end at 11, so no mark is shared between the packs.
        for (int e : {11, 23, 24, 32, 33, 34, 35, 37, 41})
            second[e] = markedSprite(kSecondPack + e);
        // Takes out anything already held under the two names, so the marked sprites are what the
        // load reads.
        g_packFiles().erase("/m1sprites");
        g_packFiles().erase("/sprites");
        servePack("/m1sprites", first);
        servePack("/sprites", second);
        serveSoundPack(servePack);
    }
    // Gives the palettes whose image 0 is cached, in ascending order, so the expected lists must
    // be ascending too. Four is the number of palettes markedSprite makes.
    static std::vector<int> cachedPalettes(const ASprite* s) {
        std::vector<int> palettes;
        for (int p = 0; p < 4; ++p)
            if (s->cachedImage(p, 0)) palettes.push_back(p);
        return palettes;
    }
};

TEST_F(QvgaMode1LoadTest, ValuesOfEachProgram) {
    struct Values {
        int steps10Chunks, chunkHeight, secondSectionTriggerY, slots, viewWidth, viewHeight, tile;
        int tileStaticLoaded, tileStaticReleased;
    };
    // Runs two levels under one program: ten chunks for the step count, then one chunk used by two
    // sections for the measures that depend on position. Each is released before the next load, so
    // nothing carries over.
    auto load = [&](const Variant& program) {
        use(program);
        Values v{};
        serve(std::vector<ChunkShape>(10, chunk(2)), {0});
        v.steps10Chunks = loadMode1();
        EXPECT_EQ(flow().transition.loadDone, 1) << program.program;
        releaseMode1();
        // A two-row chunk with a trigger at y 5. Used twice, it shows how far the second section's
        // copy is moved down: under kelvra_qvga by 2 * 16 = 32, to y 37.
        ChunkShape c0 = chunk(2, triggerRecord(1, 0, 5, 3, 0));
        serve({c0}, {0, 0});
        loadMode1();
        EXPECT_EQ(flow().transition.loadDone, 1) << program.program;
        v.chunkHeight = mode1Load().mode1MapChunkHeight;
        // The second section's copy of the trigger starts ten values into the table, after the
        // first section's record.
        v.secondSectionTriggerY = at(levelLoad().triggers.triggerTable, 10 + trigger::kY);
        v.slots = world().level.featureSprites->length();
        IntArray* view = tileLayers().viewBlock;
        v.viewWidth = (*view)[kTileViewWidth];
        v.viewHeight = (*view)[kTileViewHeight];
        v.tile = (*view)[kTileTileWidth];
        // Read here and again after the release, because kelvra_vga changes the static for the
        // level and puts it back, while kelvra_qvga keeps 16 throughout.
        v.tileStaticLoaded = getStaticClass().screen.tileSize;
        releaseMode1();
        v.tileStaticReleased = getStaticClass().screen.tileSize;
        return v;
    };
    const Values vga = load(vgaVariant());
    const Values qvga = load(qvgaVariant());
    // Each row pairs a member pointer with the value expected of each program, so one loop checks
    // both results and names the failing row.
    const struct {
        const char* what;
        int Values::*field;
        int vga, qvga;
    } rows[] = {
        {"load steps of a 10-chunk level", &Values::steps10Chunks, 49, 52},
        {"height of a 2-row chunk", &Values::chunkHeight, 2 * kStartTile, 32},
        {"a trigger at y 5 in the second 2-row section", &Values::secondSectionTriggerY, 5 + 2 * kMode1Tile,
         37},
        {"feature sprite slots", &Values::slots, 18, 21},
        {"tile layers' view width (the test's screen / the picture)", &Values::viewWidth, 64, 320},
        {"tile layers' view height", &Values::viewHeight, 48, 240},
        {"tile size", &Values::tile, kMode1Tile, 16},
        {"tile static while the level is loaded", &Values::tileStaticLoaded, kMode1Tile, 16},
        {"tile static after the release", &Values::tileStaticReleased, kStartTile, 16},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(vga.*r.field, r.vga) << "kelvra_vga: " << r.what;
        EXPECT_EQ(qvga.*r.field, r.qvga) << "kelvra_qvga: " << r.what;
    }
}

TEST_F(QvgaMode1LoadTest, TheFeatureSlotsTheirEntriesAndCaches) {
    use(qvgaVariant());
    // In slots 0 to 11 the mark equals the slot number; from slot 12 on the sprites come from the
    // second pack in an order of their own. Slots 2, 5, 6 and 10 are left out because they stay
    // empty, except slot 6 on level 6.
    const struct Slot {
        int slot, mark;
        std::vector<int> cached;
    } loaded[] = {
        {0, 0, {0, 1}},
        {1, 1, {0, 2, 3}},
        {3, 3, {0}},
        {4, 4, {0}},
        {7, 7, {0}},
        {8, 8, {0}},
        {9, 9, {0}},
        {11, 11, {0}},
        {12, kSecondPack + 23, {0}},
        {13, kSecondPack + 41, {0}},
        {14, kSecondPack + 37, {0}},
        {15, kSecondPack + 24, {0}},
        {16, kSecondPack + 34, {0}},
        {17, kSecondPack + 35, {0}},
        {18, kSecondPack + 33, {0}},
        {19, kSecondPack + 11, {0}},
        {20, kSecondPack + 32, {0}},
    };
    for (int level : {3, 6}) {
        levels().play.currentLevel = level;
        serve({chunk(2)}, {0}, level == 6 ? 1 : 0);
        // One chunk takes 34 steps and ten take 52, so each further chunk adds two. The count is
        // the same on both levels, though level 6 loads one more sprite.
        ASSERT_EQ(loadMode1(), 34) << "level " << level;
        ASSERT_EQ(world().level.featureSprites->length(), 21);
        std::vector<Slot> expected(std::begin(loaded), std::end(loaded));
        if (level == 6) expected.push_back({6, 6, {0, 1, 2}});
        std::vector<bool> filled(21, false);
        for (const Slot& s : expected) {
            filled[size_t(s.slot)] = true;
            auto* sprite = static_cast<ASprite*>(featureSlot(s.slot));
            ASSERT_NE(sprite, nullptr) << "level " << level << " slot " << s.slot;
            EXPECT_EQ(sprite->getFrameX(0), s.mark) << "level " << level << " slot " << s.slot;
            EXPECT_EQ(cachedPalettes(sprite), s.cached) << "level " << level << " slot " << s.slot;
            // The raw pixels must be gone once the images are cached.
            EXPECT_EQ(sprite->m_pixelData, nullptr) << "level " << level << " slot " << s.slot;
        }
        // The slots not marked as filled must be null, which catches a sprite loaded into the
        // wrong slot or on the wrong level.
        for (int slot = 0; slot < 21; ++slot)
            if (!filled[size_t(slot)]) {
                EXPECT_EQ(featureSlot(slot), nullptr) << "level " << level << " slot " << slot;
            }
        // No background sprite, and none of kelvra_vga's play-mode-1 settings.
        EXPECT_EQ(mode1Load().mode1Sprite, nullptr);
        EXPECT_EQ(getStaticClass().screen.tileSize, 16);
        EXPECT_EQ(ints(flow().touch.actionRect), (std::vector<int32_t>{1, 2, 3, 4}));
        EXPECT_EQ(levels().play.mode1Active, 1) << "the popup picks the release by it";
        EXPECT_NE(world().level.hudIndicatorPlayer, nullptr);
        // Releasing inside the loop lets level 6 start from empty slots, so a sprite left from
        // level 3 can't pass for one of its own.
        releaseMode1();
        EXPECT_EQ(levels().play.mode1Active, 0);
        for (const auto& [what, value] : mode1Statics())
            EXPECT_EQ(value, nullptr) << what << " after the release, level " << level;
    }
}

TEST_F(QvgaMode1LoadTest, AnEmptyEntrySkipsItsSlotsWork) {
    use(qvgaVariant());
    serve({chunk(2)}, {0});
    // Slot 1 (alpha, three caches, finish) and slot 15 of the second pack (alpha, cache, finish).
    std::map<int, Bytes> first, second;
    // The empty entry keeps its place in the pack, so the entries after it keep their numbers.
    for (int e = 0; e <= 11; ++e)
        first[e] = e == 1 ? Bytes{} : markedSprite(e);
    for (int e : {11, 23, 24, 32, 33, 34, 35, 37, 41})
        second[e] = e == 24 ? Bytes{} : markedSprite(kSecondPack + e);
    servePack("/m1sprites", first);
    servePack("/sprites", second);
    testing::internal::CaptureStdout();
    // The count is still 34: an empty entry drops the work on its slot but not the step itself,
    // and prints nothing.
    EXPECT_EQ(loadMode1(), 34);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(featureSlot(1), nullptr);
    EXPECT_EQ(featureSlot(15), nullptr);
    // A filled neighbour from the same pack shows that the pack was read and only the empty entry
    // was passed over.
    EXPECT_NE(featureSlot(0), nullptr);
}

} // namespace
} // namespace kelvra::test
