// The background layers placed from the map's view, the sky bands' drift, how far the bands sink, and
// when the upper bands show.
#include "game/levels/LevelsState.h"
#include "runtime/lcdui/Image.h"
#include "tests/game/world/camera/CameraFixture.h"

namespace kelvra::test {
namespace {

class ParallaxTest : public CameraFixture {
  protected:
    void SetUp() override {
        CameraFixture::SetUp();
        installMap(std::vector<std::string>(20, std::string(60, '.'))); // 1920 x 640
        levels().play.currentLevel = 1;
        ByteArray* info = newByteArray(16 * 8);
        for (int32_t i = 0; i < info->length(); ++i)
            (*info)[i] = -1;
        world().level.levelInfoTable = info;
    }
    void levelByte(int32_t k, int32_t v) { (*world().level.levelInfoTable)[16 + k] = static_cast<int8_t>(v); }

    // Gives layer n the cells of the art: '#' a tile, '.' empty.
    static void layerFromArt(int32_t layer, const std::vector<std::string>& rows) {
        const int32_t columns = static_cast<int32_t>(rows[0].size()),
                      count = static_cast<int32_t>(rows.size());
        ByteArray* header = newByteArray(4);
        (*header)[0] = static_cast<int8_t>(columns);
        (*header)[1] = static_cast<int8_t>(columns >> 8);
        (*header)[2] = static_cast<int8_t>(count);
        (*header)[3] = static_cast<int8_t>(count >> 8);
        ByteArray* cells = newByteArray(2 * columns * count);
        for (int32_t r = 0; r < count; ++r)
            for (int32_t c = 0; c < columns; ++c) {
                const int32_t v = rows[r][c] == '#' ? 1 : 0xFFFF;
                (*cells)[2 * (r * columns + c)] = static_cast<int8_t>(v);
                (*cells)[2 * (r * columns + c) + 1] = static_cast<int8_t>(v >> 8);
            }
        TileLayerInit(layer, header, cells, nullptr, nullptr, -1, 0, 2, 2);
    }
    static std::vector<std::string> blank(int32_t columns, int32_t rows) {
        return std::vector<std::string>(rows, std::string(columns, '.'));
    }
};

// View x 400 of a 1280-wide range: a 960-wide layer 0 with factor 1 scrolls 320 / 1280 of it, factor 2
// its doubled width; a missing layer stays where it was.
TEST_F(ParallaxTest, LayersFollowTheMapView) {
    layerFromArt(0, blank(30, 15)); // 960 x 480
    camera().cameraRangeX = 1280 << 8;
    camera().cameraRangeY = 160 << 8;
    TileLayerSetPosition(3, 400, 80);
    levelByte(1, 0);
    levelByte(6, 1);
    levelByte(7, 1);
    LayerParallaxApply(0);
    EXPECT_EQ(TileLayerViewX(0), 100);
    EXPECT_EQ(TileLayerOrigin(0), 0) << "480 - 480 of range";
    levelByte(6, 2);
    levelByte(7, 2);
    LayerParallaxApply(0);
    EXPECT_EQ(TileLayerViewX(0), 400 * (1920 - 640) / 1280);
    EXPECT_EQ(TileLayerOrigin(0), 80 * (960 - 480) / 160);

    TileLayerSetPosition(0, 7, 9);
    levelByte(1, -1);
    LayerParallaxApply(0);
    EXPECT_EQ(TileLayerViewX(0), 7);
    EXPECT_EQ(TileLayerOrigin(0), 9);
    // A present layer that was never allocated, and no main range: nothing breaks, position 0.
    levelByte(2, 0);
    LayerParallaxApply(1);
    camera().cameraRangeX = camera().cameraRangeY = 0;
    levelByte(1, 0);
    LayerParallaxApply(0);
    EXPECT_EQ(TileLayerViewX(0), 0);
    EXPECT_EQ(TileLayerOrigin(0), 0);
}

TEST_F(ParallaxTest, BandsDriftAndReenterFromTheLeft) {
    CameraState& c = camera();
    c.bandImages = newObjectArray(nullptr, 6);
    for (int32_t i = 0; i < 6; ++i)
        (*c.bandImages)[i] = javax_microedition_lcdui_Image::createImage(50 + i, 10);
    c.bandX = newIntArray(18);
    c.bandSpeeds = newIntArray(18);
    (*c.bandSpeeds)[0] = 2560; // 10 px/s
    (*c.bandX)[4] = 641 << 8;
    (*c.bandX)[5] = 640 << 8;
    (*c.bandX)[17] = (640 << 8) - 50;
    (*c.bandSpeeds)[17] = 2560;
    stepFrame(40);
    ProceduralBackgroundUpdate();
    EXPECT_EQ((*c.bandX)[0], 102);
    EXPECT_EQ((*c.bandX)[4], -(51 << 8)) << "copy 1 of image 1";
    EXPECT_EQ((*c.bandX)[5], 640 << 8) << "not above the view's width";
    EXPECT_EQ((*c.bandX)[17], -(55 << 8)) << "crossed the edge this frame";
}

// The lower bands sink by the filled cells over the view's upper half (layer 2, else layer 3), the far
// column and row left out; the upper bands by layer 1's filled cells over its own view.
TEST_F(ParallaxTest, BandsSinkByTheFilledCells) {
    std::vector<std::string> map = blank(60, 20);
    for (int32_t col = 0; col < 15; ++col)
        map[0][col] = map[1][col] = '#'; // 30 cells
    for (int32_t row = 0; row < 20; ++row)
        map[row][19] = '#'; // the far column: not counted
    for (int32_t col = 0; col < 19; ++col)
        map[6][col] = '#'; // the far row: not counted
    layerFromArt(3, map);
    ProceduralBackgroundUpdate();
    EXPECT_EQ(camera().lowerBandsOffset, 30 * 40 / 150);
    EXPECT_EQ(camera().upperBandsOffset, 0);

    std::vector<std::string> back = blank(60, 20);
    for (int32_t col = 0; col < 15; ++col)
        back[3][col] = back[1][col] = '#'; // 15 more where layer 3 is empty, 15 over layer 3's own
    layerFromArt(2, back);
    layerFromArt(1, std::vector<std::string>(20, std::string(30, '#')));
    levelByte(2, 0);
    ProceduralBackgroundUpdate();
    EXPECT_EQ(camera().lowerBandsOffset, 45 * 40 / 150);
    EXPECT_EQ(camera().upperBandsOffset, 19 * 14 * 100 / 150);
}

// A background narrower than the map has no cells under the map's far columns: they count as empty, from
// layer 3 alone, and are not read outside layer 2.
TEST_F(ParallaxTest, BandsCountPastANarrowBackgroundFromTheMapAlone) {
    std::vector<std::string> map = blank(60, 20);
    for (int32_t col = 40; col < 50; ++col)
        map[2][col] = '#'; // 10 cells under the view's upper half
    layerFromArt(3, map);
    layerFromArt(2, std::vector<std::string>(20, std::string(20, '#'))); // 640 px wide, all filled
    TileLayerSetPosition(3, 40 * 32, 0);
    tileLayers().scrollReported = 0;
    ProceduralBackgroundUpdate();
    EXPECT_EQ(camera().lowerBandsOffset, 10 * 40 / 150);
    EXPECT_EQ(tileLayers().scrollReported, 0u) << "no read outside layer 2";
}

// Without background layer 2 the upper bands always show; with it they show while some cell of layer 2's
// whole view, its far column included, is empty in both layer 2 and layer 3.
TEST_F(ParallaxTest, GapCheck) {
    std::vector<std::string> full(20, std::string(60, '#'));
    layerFromArt(3, full);
    layerFromArt(2, full);
    BackgroundGapCheck();
    EXPECT_EQ(world().tables.backgroundGapVisible, 1);
    levelByte(3, 0);
    BackgroundGapCheck();
    EXPECT_EQ(world().tables.backgroundGapVisible, 0);
    std::vector<std::string> holed = full;
    holed[14][19] = '.';
    layerFromArt(3, holed);
    layerFromArt(2, holed);
    BackgroundGapCheck();
    EXPECT_EQ(world().tables.backgroundGapVisible, 1);
    holed[14][19] = '#';
    holed[15][20] = '.';
    layerFromArt(2, holed);
    layerFromArt(3, holed);
    BackgroundGapCheck();
    EXPECT_EQ(world().tables.backgroundGapVisible, 0) << "past the view";
}

} // namespace
} // namespace kelvra::test
