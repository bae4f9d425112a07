// The scene's canvas over data sets whose scene packs are whole, missing or damaged: it either draws
// the scene or a black screen with one diagnostic, and never crashes or leaves an exception behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/vm/StaticClass.h"
#include "game/flow/SceneMidlet.h"
#include "gamelib/data/Pack.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "tests/classlib/io/FilesFixture.h"
#include "tests/runtime/support/SampleStringPool.h"
#include "tools/lib/DataSet.h"
#include "tools/lib/PackWriter.h"
#include "tools/lib/StringPoolTable.h"

namespace kelvra::test {
namespace {

constexpr int32_t kWidth = 160, kHeight = 120;

class SceneTest : public FilesFixture {
  protected:
    void afterSetUp() override {
        FilesFixture::afterSetUp();
        savedHost_ = canvasHost();
        canvasHost().screenWidth = [] { return kWidth; };
        canvasHost().screenHeight = [] { return kHeight; };
        installSampleStringPool();
        clearPackStatics();
        clearSpriteStatics();
        clearTileLayerStatics();
        CoreLibraryStaticInit();
    }
    void TearDown() override {
        clearPackStatics();
        clearSpriteStatics();
        clearTileLayerStatics();
        CoreLibraryStaticInit();
        zrlib().clipPoints = nullptr;
        canvasHost() = savedHost_;
        FilesFixture::TearDown();
    }

    // The sample data set's entries, with `replaced` given other bytes (empty: left out).
    void installSample(const std::string& replaced = "", const Bytes& bytes = {}) {
        Entries entries;
        const tools::EntryKinds& kinds = tools::builtinEntryKinds();
        for (const tools::ManifestEntry& entry :
             tools::loadManifest(tools::sampleManifestPath(KELVRA_SOURCE_DIR))) {
            for (tools::BuiltEntry& built : kinds.find(entry.kind)->second(entry)) {
                if (built.name != replaced)
                    entries.push_back({built.name, built.data});
                else if (!bytes.empty())
                    entries.push_back({built.name, bytes});
            }
        }
        installArchive(entries);
        // The archive's index is read once a run: the next read sees the new file.
        getStaticClass().archive = {};
    }

    // A one-file pack of stored entries.
    static Bytes packOf(const std::vector<Bytes>& entries) {
        tools::PackWriter writer;
        for (const Bytes& entry : entries)
            writer.addStored(entry);
        return writer.build("p", u".").front().data;
    }

    // One frame of a new canvas on a white screen; the canvas's load state.
    int32_t firstFrame() {
        canvas = newObject<SceneCanvas>();
        screen = Image::createImage(kWidth, kHeight);
        Graphics* g = screen->getGraphics();
        g->setColor(0xFFFFFF);
        g->fillRect(0, 0, kWidth, kHeight);
        canvas->update(g);
        EXPECT_EQ(pendingException(), nullptr);
        return canvas->loaded;
    }
    int32_t pixel(int32_t x, int32_t y) {
        IntArray* argb = newIntArray(1);
        screen->getRGB(argb, 0, 1, x, y, 1, 1);
        return (*argb)[0] & 0xFFFFFF;
    }

    CanvasHost savedHost_;
    SceneCanvas* canvas = nullptr;
    Image* screen = nullptr;
};

TEST_F(SceneTest, TheSampleSceneLoadsAndDrawsItsLayers) {
    installSample();
    EXPECT_EQ(firstFrame(), 1);
    EXPECT_EQ(canvas->frame, 1);
    EXPECT_EQ(TileLayerHasFlag(1, kTileBuffered | kTileWrapX | kTileWrapY), 1);
    EXPECT_EQ(TileLayerHasFlag(3, kTileClampX), 1);
    for (auto [x, y] : {std::pair{0, 0}, {kWidth - 1, kHeight - 1}, {kWidth / 2, kHeight / 2}})
        EXPECT_NE(pixel(x, y), 0xFFFFFF) << x << "," << y << ": the background covers the screen";
}

TEST_F(SceneTest, MissingOrDamagedScenePacksGiveABlackScreen) {
    const std::vector<std::pair<std::string, Bytes>> cases = {
        {"/scene", {}},
        {"/tiles", {}},
        {"/scene", bytes("not a pack at all")},
        {"/hero", Bytes{1, 0, 0, 0, 6, 0, 0, 0, 3, 0xFF, 0xFF}},
        {"/hero", packOf({Bytes{0x12, 0x34, 0x56}})}, // a pack whose sprite the loader refuses
        {"/scene", packOf({Bytes{1, 0}, Bytes{0xFF, 0xFF}, Bytes{}, Bytes{40, 0}, Bytes{},
                           Bytes{}})}, // map headers cut short
    };
    for (const auto& [entry, data] : cases) {
        clearPackStatics();
        clearSpriteStatics();
        clearTileLayerStatics();
        installSample(entry, data);
        EXPECT_EQ(firstFrame(), -1) << entry;
        EXPECT_EQ(pixel(0, 0), 0x000000) << entry;
        EXPECT_EQ(pixel(kWidth - 1, kHeight - 1), 0x000000) << entry;
        canvas->update(screen->getGraphics());
        EXPECT_EQ(canvas->frame, 0) << entry << ": no scene frames without the scene";
    }
}

} // namespace
} // namespace kelvra::test
