// kelvra_qvga's sample level 3 (play mode 1), built by the data builder from its own 16-pixel maps: loaded
// by the real play-mode-1 load and played in state 21 with no diagnostic; the view climbs the shaft on
// its own, the craft flies where the keys send it, and the walls of chosen 320 x 240 frames are the
// picture rebuilt from the level's sources (its kelvra_qvga chunk maps and 16-pixel wall sheet).
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/flow/canvas/StateMachine.h"
#include "game/levels/play/Mode1Play.h"
#include "game/levels/script/TriggerDetect.h"
#include "game/world/map/PlayMap.h"
#include "tests/game/levels/loading/QvgaSampleFixture.h"
#include "tools/lib/PictureRender.h"

namespace kelvra::test {
namespace {

constexpr int32_t kWidth = kQvgaWidth, kHeight = kQvgaHeight, kTile = kQvgaTile;
constexpr int32_t kPlayLayer = 3;
constexpr int32_t kKeyLeft = 3, kKeyRight = 4;
constexpr int32_t kFrameMs = 40;
const std::string kLevelFolder = KELVRA_SOURCE_DIR "/data/levels/level3/";

nlohmann::json sourceJson(const std::string& file) {
    std::ifstream in(kLevelFolder + file);
    return nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(in), {}), nullptr, true,
                                 /*ignore_comments=*/true);
}

// Map layer 3 of level 3 as its sources draw it for kelvra_qvga: the sections' chunk maps stacked top to
// bottom, each cell the wall sheet's tile (mirrored where the legend flips it), nothing where a cell has
// no tile or the sheet is see-through.
class RebuiltShaft {
  public:
    RebuiltShaft() {
        const nlohmann::json level = sourceJson("level.json");
        for (const auto& [c, cell] : level.at("chunks").at("legend").items())
            legend_[c[0]] = {cell.at("tile").get<int>(), cell.value("flip", 0)};
        std::vector<std::vector<std::string>> chunks;
        for (const auto& file : level.at("kelvra_qvga").at("chunks")) {
            std::ifstream in(kLevelFolder + file.get<std::string>());
            std::vector<std::string> rows;
            for (std::string line; std::getline(in, line);)
                if (!line.empty()) rows.push_back(line);
            chunks.push_back(rows);
        }
        for (int k : level.at("sections").get<std::vector<int>>())
            rows_.insert(rows_.end(), chunks.at(size_t(k)).begin(), chunks.at(size_t(k)).end());
        sheet_ = tools::renderPictureFile(kLevelFolder + "qvga/walls_sheet.json");
    }
    int32_t columns() const { return int32_t(rows_.at(0).size()); }
    int32_t rows() const { return int32_t(rows_.size()); }
    // 0 where no tile pixel is drawn.
    uint32_t at(int32_t x, int32_t y) const {
        const int32_t row = y / kTile, column = x / kTile;
        if (x < 0 || y < 0 || row >= rows() || column >= columns()) return 0;
        const Cell cell = legend_.at(rows_[size_t(row)][size_t(column)]);
        if (cell.tile < 0) return 0;
        const int32_t dx = cell.flip & 1 ? kTile - 1 - x % kTile : x % kTile;
        const uint32_t argb =
            sheet_.argb[size_t(y % kTile) * size_t(sheet_.width) + size_t(cell.tile * kTile + dx)];
        return argb >> 24 == 0xFF ? argb : 0;
    }

  private:
    struct Cell {
        int tile, flip;
    };
    std::map<char, Cell> legend_;
    std::vector<std::string> rows_;
    tools::SheetImage sheet_;
};

class QvgaLevel3RunTest : public QvgaSampleLevelFixture {
  protected:
    void SetUp() override {
        QvgaSampleLevelFixture::SetUp();
        mode1LevelState(3);
        flow().canvas.screenWidth = kQvgaWidth;
        flow().canvas.screenHeight = kQvgaHeight;
        PlayStaticsReset();
        TriggerRunReset();
        Mode1PlayStateRegister();
    }
    void TearDown() override {
        PlayStaticsReset();
        TriggerRunReset();
        zrlib().fillColour = 0;
        QvgaSampleLevelFixture::TearDown();
    }

    void playFrame(int32_t key) {
        (*zrlib().liveKeys)[kKeyLeft] = key == kKeyLeft ? 5 : 0;
        (*zrlib().liveKeys)[kKeyRight] = key == kKeyRight ? 5 : 0;
        stepFrame(kFrameMs);
        ZRLib::updateKeys();
        zrlib().frameDelta = kFrameMs;
        State21Play(nullptr, kMsgUpdate);
        State21Play(nullptr, kMsgPaint);
    }
    std::pair<int, int> wallPixelsMatching(const RebuiltShaft& shaft) {
        return mapPixelsMatching([&](int32_t x, int32_t y) { return shaft.at(x, y); }, 16);
    }
};

TEST_F(QvgaLevel3RunTest, LoadsItsOwnMapsAndFliesTheCraftUpTheShaftOverTheRebuiltWalls) {
    testing::internal::CaptureStdout();
    const RebuiltShaft shaft;
    // 3 chunks: 2 x 3 + 32 steps.
    EXPECT_EQ(loadMode1(), 2 * 3 + 32);
    ASSERT_EQ(flow().transition.loadFailed, 0);
    EXPECT_EQ(PlayMapTileSize(), kTile);
    EXPECT_EQ(layerWord(kPlayLayer, kTileColumns), shaft.columns());
    EXPECT_EQ(layerWord(kPlayLayer, kTileRows), shaft.rows());
    EXPECT_EQ(PlayMapWidth(), kWidth) << "the shaft fills the picture's width";
    EXPECT_EQ(getStaticClass().screen.tileSize, kTile);

    installCosineTable();
    CreatureTypesInstall();
    flow().machine.previousState = kStateLoading;
    State21Play(nullptr, kMsgEnter);
    cEntity* craft = entityTable().heroEntity;
    ASSERT_NE(craft, nullptr);
    EXPECT_EQ(craft->x, 160 << 8) << "the craft's start at half size";
    EXPECT_EQ(craft->y, 180 << 8);
    EXPECT_EQ(TileLayerOrigin(kPlayLayer), shaft.rows() * kTile - kHeight) << "the bottom screen first";

    std::vector<std::pair<int, int>> shown;
    std::vector<int32_t> views;
    const int32_t startX = craft->x;
    int32_t rightmost = startX, leftmost = startX;
    int deadFrames = 0;
    for (int frame = 0; frame < 150; ++frame) {
        // Left, right and back to the middle, clear of the walls (at 32 and 224) and of the ledges that
        // reach into the shaft from the left wall.
        playFrame(frame < 6 ? kKeyLeft : frame < 18 ? kKeyRight : frame < 24 ? kKeyLeft : 0);
        views.push_back(TileLayerOrigin(kPlayLayer));
        if (craft->state == kEntityStateDead) ++deadFrames;
        rightmost = std::max(rightmost, craft->x);
        leftmost = std::min(leftmost, craft->x);
        if (frame == 0 || frame == 60 || frame == 149) shown.push_back(wallPixelsMatching(shaft));
    }
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log, "") << "no diagnostic";
    EXPECT_EQ(pendingException(), nullptr);

    EXPECT_LT(views.back(), views.front()) << "the view climbs";
    for (size_t i = 1; i < views.size(); ++i)
        EXPECT_LE(views[i], views[i - 1]) << "frame " << i;
    EXPECT_GT(rightmost - startX, 16 << 8) << "the craft flies right";
    EXPECT_GT(startX - leftmost, 16 << 8) << "and back left";
    EXPECT_EQ(deadFrames, 0) << "the craft flew inside the shaft";
    for (const auto& [compared, matching] : shown) {
        EXPECT_GE(compared, 4000) << "the frame shows the shaft's walls";
        EXPECT_GE(matching * 100, compared * 95) << matching << " of " << compared << " wall pixels";
    }
}

} // namespace
} // namespace kelvra::test
