// The per-frame pass over map layer 2: the cells its view covers under each program's tile and picture,
// clamped to the layer, and the switch of the background paint passes.
#include <gtest/gtest.h>

#include "game/levels/play/PlayState.h"
#include "game/world/camera/BackgroundLayer.h"
#include "runtime/platform/Variant.h"
#include "tests/game/world/camera/CameraFixture.h"

namespace kelvra::test {
namespace {

class BackgroundLayerTest : public CameraFixture {
  protected:
    void SetUp() override {
        CameraFixture::SetUp();
        before = &currentVariant();
        installMap(std::vector<std::string>(20, std::string(60, '.')));
    }
    void TearDown() override {
        selectVariant(*before);
        playStatics().backgroundLayersOn = 0;
        CameraFixture::TearDown();
    }
    // Layer n with columns x rows cells, every one a tile.
    static void layerOfCells(int32_t layer, int32_t columns, int32_t rows) {
        ByteArray* header = newByteArray(4);
        (*header)[0] = static_cast<int8_t>(columns);
        (*header)[1] = static_cast<int8_t>(columns >> 8);
        (*header)[2] = static_cast<int8_t>(rows);
        (*header)[3] = static_cast<int8_t>(rows >> 8);
        ByteArray* cells = newByteArray(2 * columns * rows);
        TileLayerAlloc(layer, false);
        // Neither wrapped nor clamped: the view goes where the test puts it.
        TileLayerInit(layer, header, cells, nullptr, nullptr, -1, 0, 2, 2);
    }
    const Variant* before = nullptr;
};

struct Range {
    int32_t firstColumn, lastColumn, firstRow, lastRow;
    bool operator==(const Range&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Range& r) {
    return out << "columns " << r.firstColumn << ".." << r.lastColumn << ", rows " << r.firstRow << ".."
               << r.lastRow;
}

// kelvra_vga: 32-pixel cells over 640 x 480; kelvra_qvga: 16-pixel cells over 320 x 240.
TEST_F(BackgroundLayerTest, TheViewsCellsUnderEachProgramClampedToTheLayer) {
    const struct {
        const char* what;
        int32_t columns, rows, x, y;
        Range vga, qvga;
    } cases[] = {
        {"at the origin", 100, 50, 0, 0, {0, 20, 0, 15}, {0, 20, 0, 15}},
        {"inside the layer", 100, 50, 100, 50, {3, 23, 1, 16}, {6, 26, 3, 18}},
        {"past the right and bottom edges", 30, 20, 900, 600, {28, 29, 18, 19}, {29, 29, 19, 19}},
        {"left of and above the layer", 30, 20, -40, -40, {0, 18, 0, 13}, {0, 17, 0, 12}},
        {"a layer smaller than the view", 4, 3, 0, 0, {0, 3, 0, 2}, {0, 3, 0, 2}},
    };
    for (const Variant* program : {&vgaVariant(), &qvgaVariant()}) {
        selectVariant(*program);
        const bool qvga = program->id == ProgramId::qvga;
        for (const auto& c : cases) {
            layerOfCells(2, c.columns, c.rows);
            TileLayerSetPosition(2, c.x, c.y);
            const LayerCellRange r = BackgroundLayerRange();
            EXPECT_EQ((Range{r.firstColumn, r.lastColumn, r.firstRow, r.lastRow}), qvga ? c.qvga : c.vga)
                << program->program << ": " << c.what;
        }
        // Every cell read lies inside the layer: a read outside it would be reported.
        testing::internal::CaptureStdout();
        BackgroundLayerUpdate();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << program->program;
    }
}

TEST_F(BackgroundLayerTest, TheBackgroundPassesRunOnlyWhileLayer0Or1HoldsCells) {
    layerOfCells(2, 10, 10);
    playStatics().backgroundLayersOn = 1;
    BackgroundLayerUpdate();
    EXPECT_EQ(playStatics().backgroundLayersOn, 0) << "layer 2 alone";
    for (int32_t layer : {0, 1}) {
        TileLayerAlloc(0, false);
        TileLayerAlloc(1, false);
        layerOfCells(layer, 10, 10);
        BackgroundLayerUpdate();
        EXPECT_EQ(playStatics().backgroundLayersOn, 1) << "layer " << layer;
    }
    TileLayerAlloc(0, false);
    TileLayerAlloc(1, false);
    BackgroundLayerUpdate();
    EXPECT_EQ(playStatics().backgroundLayersOn, 0) << "both layers dropped";
}

} // namespace
} // namespace kelvra::test
