// kelvra_qvga's sample level 1, built by the data builder at half size: loaded by the real level load and
// played for 300 frames of state 19 with the right key held for a while, with no diagnostic; the hero
// walks at 160 pixels a second, and the play map of chosen 320 x 240 frames is the picture rebuilt from
// the level's sources (its map and the tile sheet at half size).
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "game/entities/creatures/CreatureTypes.h"
#include "game/entities/hero/HeroFrame.h"
#include "game/levels/play/PlayState.h"
#include "tests/game/levels/loading/QvgaSampleFixture.h"
#include "tools/lib/PngSheet.h"
#include "tools/lib/SpriteHalfScale.h"

namespace kelvra::test {
namespace {

constexpr int32_t kTile = kQvgaTile;
constexpr int32_t kPlayLayer = 3;
constexpr int32_t kKeyRight = 4;
constexpr int32_t kHeroWalkState = 5;
constexpr int32_t kFrameMs = 40;

nlohmann::json sourceJson(const char* file) {
    std::ifstream in(std::string(KELVRA_SOURCE_DIR "/data/") + file);
    return nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(in), {}), nullptr, true,
                                 /*ignore_comments=*/true);
}

// The play map of level 1 as its sources draw it at half size: per map pixel, the colour of the
// tile sheet's pixel, or nothing where the play layer has no tile.
class RebuiltPlayMap {
  public:
    RebuiltPlayMap() {
        const nlohmann::json level = sourceJson("levels/level1/level.json");
        for (const auto& layer : level.at("layers"))
            if (layer.at("layer") == kPlayLayer)
                for (const auto& [c, cell] : layer.at("legend").items())
                    legend_[c[0]] = cell.at("tile").get<int>();
        std::ifstream in(KELVRA_SOURCE_DIR "/data/levels/level1/play.txt");
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) rows_.push_back(line);
        // The tiles' modules lie side by side along the sheet's top, one tile wide each.
        sheet_ = tools::halveSheet(tools::readPngSheet(KELVRA_SOURCE_DIR "/data/sprites/tiles.png"));
    }
    int32_t width() const { return rows_.empty() ? 0 : int32_t(rows_[0].size()) * kTile; }
    // 0 where no tile is drawn.
    uint32_t at(int32_t x, int32_t y) const {
        const int32_t row = y / kTile, column = x / kTile;
        if (x < 0 || y < 0 || row >= int32_t(rows_.size()) || column >= int32_t(rows_[size_t(row)].size()))
            return 0;
        const auto it = legend_.find(rows_[size_t(row)][size_t(column)]);
        if (it == legend_.end() || it->second < 0) return 0;
        const int32_t sx = it->second * kTile + x % kTile, sy = y % kTile;
        return sheet_.argb[size_t(sy) * size_t(sheet_.width) + size_t(sx)];
    }

  private:
    std::map<char, int> legend_;
    std::vector<std::string> rows_;
    tools::SheetImage sheet_;
};

class QvgaLevel1RunTest : public QvgaSampleLevelFixture {
  protected:
    void playFrame(bool walkRight) {
        (*zrlib().liveKeys)[kKeyRight] = walkRight ? 5 : 0;
        stepFrame(kFrameMs);
        ZRLib::updateKeys();
        PlayStateUpdate();
    }
    std::pair<int, int> mapPixelsMatching(const RebuiltPlayMap& map) {
        PlayStateDraw();
        return QvgaSampleLevelFixture::mapPixelsMatching([&](int32_t x, int32_t y) { return map.at(x, y); },
                                                         24);
    }
};

TEST_F(QvgaLevel1RunTest, LoadsAndPlays300FramesWalkingAtHalfSpeedOverTheRebuiltMap) {
    testing::internal::CaptureStdout();
    loadLevel();
    installCosineTable();
    HeroInstall();
    CreatureTypesInstall();
    // The level's scripted scenes would take the keys away; the triggers' checks are the whole-program
    // checks' business.
    PlayCalls& c = playCalls();
    c.triggersFindTouched = [] {};
    c.cutsceneStep = [] {};
    cEntity* hero = entityTable().heroEntity;
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->x, 32 << 8) << "level 1's start at half size";
    EXPECT_EQ(hero->y, 208 << 8);
    EXPECT_EQ(layerWord(kPlayLayer, kTileLayerWidth), 60 * kTile);

    const RebuiltPlayMap map;
    std::vector<std::pair<int, int>> shown;
    std::set<int32_t> walkSpeeds;
    int walkFrames = 0;
    int32_t walked = 0;
    for (int frame = 0; frame < 300; ++frame) {
        // Right for two seconds, a stop, then right again in short walks (the hero runs after 400 ms).
        const bool right = frame < 50 || (frame >= 100 && frame % 20 < 8);
        const int32_t before = hero->x;
        const bool walking = hero->state == kHeroWalkState;
        playFrame(right);
        if (walking && hero->state == kHeroWalkState && right) {
            walkSpeeds.insert(hero->speed);
            walked += hero->x - before;
            ++walkFrames;
        }
        if (frame == 0 || frame == 60 || frame == 299) shown.push_back(mapPixelsMatching(map));
    }
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log, "") << "no diagnostic";

    EXPECT_EQ(walkSpeeds, (std::set<int32_t>{160 << 8}));

    ASSERT_GE(walkFrames, 5);
    const int32_t pixelsPerSecond = (walked >> 8) * 1000 / (walkFrames * kFrameMs);
    EXPECT_NEAR(pixelsPerSecond, 160, 8);
    for (const auto& [compared, matching] : shown) {
        EXPECT_GE(compared, 2000) << "the frame shows the map's ground";
        EXPECT_GE(matching * 100, compared * 95) << matching << " of " << compared << " map pixels";
    }
}

} // namespace
} // namespace kelvra::test
