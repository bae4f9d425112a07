// CameraInit reads the preset sprite from entry 42 of the feature-sprite pack; without a readable sprite
// the camera still starts, with the empty preset rectangle.
#include "tests/game/world/camera/CameraFixture.h"
#include "tests/gamelib/data/PackFixture.h"

namespace kelvra::test {
namespace {

// Serves the sprite pack from memory, so CameraInit runs its real path through pack opening and
// sprite decoding while each test decides what bytes the entry holds.
class CameraInitTest : public CameraFixture {
  protected:
    void SetUp() override {
        CameraFixture::SetUp();
        const auto entries = tools::loadStringPoolTable(KELVRA_SOURCE_DIR "/data/string_pool.tsv");
        ObjectArray* strings = newObjectArray(nullptr, static_cast<int32_t>(entries.size()));
        // The array is as long as the table and is indexed by each entry's own number, so the
        // numbers must stay below the entry count.
        for (const auto& entry : entries)
            (*strings)[entry.number] =
                String::initFromUnits(entry.text.data(), 0, static_cast<int32_t>(entry.text.size()));
        setStringPool(strings);
        clearPackStatics();
        g_packFiles().clear();
        setPackStreamOpener(openFromMemory);
        flatMap(40, 30);
    }
    void TearDown() override {
        clearPackStatics();
        g_packFiles().clear();
        // The pool dies with this test's heap; a later test's library initialiser must not read it.
        setStringPool(nullptr);
        CameraFixture::TearDown();
    }
    // Empty entries fill the indices below kCameraPresetSpriteEntry, so the given bytes land
    // exactly at that index. A later call overwrites files of the same name, which lets one test
    // serve several packs in turn.
    static void servePack(const std::vector<uint8_t>& entry42) {
        tools::PackWriter writer;
        for (int i = 0; i < kCameraPresetSpriteEntry; ++i)
            writer.addEmpty();
        writer.addStored(entry42);
        for (auto& file : writer.build("/sprites", u"."))
            g_packFiles()[file.name] = file.data;
    }
};

TEST_F(CameraInitTest, PresetSpriteFromItsPack) {
    servePack(tools::encodeSprite(tools::presetRectSprite({{120, 80, 400, 300}, {0, 0, 640, 480}})));
    cEntity* h = hero(1000, 600);
    CameraInit(0, h, 0, 0);
    const CameraState& c = camera();
    ASSERT_NE(c.cameraPresetSprite, nullptr);
    EXPECT_EQ(c.cameraPresetSprite->getFrameCount(), 2);
    const IntArray& r = *c.cameraPresetRect;
    EXPECT_EQ((std::vector<int32_t>{r[0], r[1], r[2], r[3]}), (std::vector<int32_t>{120, 80, 400, 300}));
    // Centred on the hero: 1000 - 640 / 2 = 680 and 600 - 480 / 2 = 360. The 1280-pixel map lets
    // the view scroll only to 640, so 680 also shows that the start is not clamped.
    EXPECT_EQ(c.cameraX, 680 << 8);
    EXPECT_EQ(c.cameraY, 360 << 8);
    EXPECT_EQ(packStatics().packStream, nullptr) << "the pack is closed again";
}

TEST_F(CameraInitTest, UnreadableSpriteStillStartsTheCamera) {
    // One entry has no bytes at all, the other has three that do not make up a sprite.
    for (const std::vector<uint8_t>& entry : {std::vector<uint8_t>{}, std::vector<uint8_t>{1, 2, 3}}) {
        servePack(entry);
        testing::internal::CaptureStdout();
        CameraInit(0, hero(1000, 600), 0, 0);
        const std::string out = testing::internal::GetCapturedStdout();
        // The failure has to be reported on standard output, not passed over silently.
        EXPECT_FALSE(out.empty());
        const IntArray& r = *camera().cameraPresetRect;
        EXPECT_EQ((std::vector<int32_t>{r[0], r[1], r[2], r[3]}), (std::vector<int32_t>{0, 0, 0, 0}));
        EXPECT_EQ(camera().cameraModeX, 2);
        EXPECT_EQ(camera().cameraX, 680 << 8);
        // The follow step runs on the empty rectangle.
        stepFrame(40);
        // No value is checked afterwards; the step only has to complete.
        CameraUpdate();
    }
}

} // namespace
} // namespace kelvra::test
