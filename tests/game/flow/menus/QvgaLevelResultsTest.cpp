// kelvra_qvga's level results: rows scored by their labels in its own numbering (one of them scoring 0,
// labels outside it left alone), and the results band in its smaller clip.
#include "game/ConstantTables.h"
#include "runtime/platform/Variant.h"
#include "tests/game/flow/upgrade/EndScreensFixture.h"

namespace kelvra::test {
namespace {

constexpr int32_t kLevelEnd = 23, kPlay = 19;

class QvgaLevelResultsTest : public EndScreensFixture {
  protected:
    void SetUp() override {
        EndScreensFixture::SetUp();
        selectVariant(qvgaVariant());
        ConstantTablesReset();
        LevelsStaticsReset();
        ASSERT_TRUE(cGameConstantTablesInit());
    }
    static void labels(std::initializer_list<int32_t> ids) {
        IntArray* table = newIntArray(int32_t(ids.size()));
        int32_t i = 0;
        for (int32_t id : ids)
            (*table)[i++] = id;
        constantTables().resultStatTextIds = table;
    }
};

TEST_F(QvgaLevelResultsTest, RowsAreScoredByTheirLabelsAndOtherLabelsKeepTheirValue) {
    hero->health = 4;
    entityTable().defeatCount = 6;
    levels().upgrades.levelPickupCount = 30;
    levels().play.levelRetries = 1;
    struct Case {
        const char* what;
        std::initializer_list<int32_t> labels;
        std::vector<int32_t> values; // each row was 99 before
    };
    const Case cases[] = {
        {"the program's rows", {235, 236, 237, 238}, {8, 7, 6, 3}},
        {"the rows in another order", {238, 237, 236, 235}, {3, 6, 7, 8}},
        {"234 scores 0; kelvra_vga's 239 and an unknown id are left alone",
         {234, 239, 100, 236},
         {0, 99, 99, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        labels(c.labels);
        for (int32_t& v : resultsScreen().rowValues)
            v = 99;
        enter(kLevelEnd, kPlay, State23LevelEnd);
        const ResultsScreenState& r = resultsScreen();
        EXPECT_EQ(std::vector<int32_t>(r.rowLabels, r.rowLabels + kResultsRowCount),
                  std::vector<int32_t>(c.labels));
        EXPECT_EQ(std::vector<int32_t>(r.rowValues, r.rowValues + kResultsRowCount), c.values);
    }
}

// The band (frame 4 of the background sprite, here a flat colour over the whole picture) shows only in
// its clip: rows 44 to 189 in kelvra_qvga, 64 to 383 in kelvra_vga.
TEST_F(QvgaLevelResultsTest, TheBandShowsInEachProgramsClip) {
    std::vector<tools::RectangleFrame> frames(5);
    frames[4] = {.width = 640, .height = 480, .colour = 0xFF00FF00, .markers = {}, .rects = {}};
    installSprite(33, tools::rectangleSprite(frames));
    struct Case {
        const Variant* variant;
        int32_t width, top, bottom;
    };
    for (const Case& c : {Case{&qvgaVariant(), 320, 44, 190}, Case{&vgaVariant(), 640, 64, 384}}) {
        SCOPED_TRACE(c.variant->program);
        selectVariant(*c.variant);
        flow().canvas.screenWidth = c.width;
        flow().canvas.screenHeight = c.width * 3 / 4;
        Graphics* g = screen->getGraphics();
        g->setClip(0, 0, 640, 480);
        g->setColor(0);
        g->fillRect(0, 0, 640, 480);
        ResultsPanelDraw();
        EXPECT_EQ(paintedBox(screen), (Box{0, c.top, c.width, c.bottom}));
    }
}

} // namespace
} // namespace kelvra::test
