// The level results: the row values, the reveal timeline and its skip, the three ways on from the last
// stage, the best times, the level text page of play mode 1 and the rows placed by the panel's markers.
#include "game/GameValues.h"
#include "game/levels/hud/Hud.h"
#include "game/levels/play/PlayState.h"
#include "game/levels/progress/SaveGame.h"
#include "game/world/features/SceneFade.h"
#include "runtime/vm/StringLiteralPool.h"
#include "tests/game/flow/upgrade/EndScreensFixture.h"

namespace kelvra::test {
namespace {

// Drives the level end state through its enter, update and paint messages and checks what it
// leaves in the shared game state. A test plants the finished level's figures first, because
// entering fills the row values and records the best time. Updates then carry a key and a frame
// time that move the reveal through its stages to the last one, where a confirm picks the way on.
// In play mode 1 with a recorded row that way leads to the level text page, which a derived
// fixture opens and scrolls.
constexpr int32_t kLevelEnd = 23, kPlay = 19, kUpgrades = 24;

class LevelResultsTest : public EndScreensFixture {
  protected:
    static void enterResults() { enter(kLevelEnd, kPlay, State23LevelEnd); }
    static void step(int32_t key = -1, int32_t ms = 40) { update(State23LevelEnd, key, ms); }
    // Skips the reveal and runs it to its last stage.
    static void toLastStage() {
        // One confirm lights every row and shortens the wait, so 40 more frames of 40 ms are
        // enough for the remaining stages. A failed assertion returns from this helper alone; the
        // calling test runs on.
        step(kKeyCentre);
        for (int32_t i = 0; i < 40 && resultsScreen().stage != kResultsLastStage; ++i)
            step();
        ASSERT_EQ(resultsScreen().stage, kResultsLastStage);
    }
    static std::vector<int32_t> rows() {
        const ResultsScreenState& r = resultsScreen();
        return {r.rowValues, r.rowValues + kResultsRowCount};
    }
};

// The expected rows are twice the hit points, ten less three per continue, the defeats as counted,
// and one per ten pickups but at least 1 once there are some. So 6 health, 1 continue and 25
// pickups give 12, 7, 0 and 2, while 5 pickups still give 1.
TEST_F(LevelResultsTest, RowsScoreHitPointsContinuesDefeatsAndPickups) {
    struct Case {
        const char* name;
        int32_t mode, health, continues, defeated, pickups;
        std::vector<int32_t> expected;
    };
    for (const Case& c : {
             Case{"no pickups", 0, 5, 0, 3, 0, {10, 10, 3, 0}},
             Case{"5 pickups score 1", 0, 6, 0, 0, 5, {12, 10, 0, 1}},
             Case{"25 pickups score 2", 0, 6, 1, 0, 25, {12, 7, 0, 2}},
             Case{"four continues go negative", 0, 2, 4, 1, 9, {4, -2, 1, 1}},
             Case{"play mode 1 counts its health", 1, 3, 0, 0, 10, {6, 10, 0, 1}},
         }) {
        SCOPED_TRACE(c.name);
        world().map.playMode = c.mode;
        // The health source that the mode must not read holds 99, so a mix-up would show as 198 in
        // the first row.
        hero->health = c.mode == 0 ? c.health : 99;
        levels().play.screenClearStock = c.mode == 1 ? c.health : 99;
        levels().play.levelRetries = c.continues;
        entityTable().defeatCount = c.defeated;
        levels().upgrades.levelPickupCount = c.pickups;
        enterResults();
        EXPECT_EQ(rows(), c.expected);
    }
}

// Each program names the rows with its own text ids; the rows keep their meaning.
TEST_F(LevelResultsTest, EachProgramLabelsTheRowsWithItsOwnTexts) {
    struct Case {
        const Variant* variant;
        std::vector<int32_t> labels;
    };
    for (const Case& c :
         {Case{&vgaVariant(), {236, 237, 238, 239}}, Case{&qvgaVariant(), {235, 236, 237, 238}}}) {
        SCOPED_TRACE(c.variant->program);
        selectVariant(*c.variant);
        // The tables are built again after the variant is chosen, so that the labels carry its
        // ids; health and pickups are set after the resets.
        ConstantTablesReset();
        LevelsStaticsReset();
        ASSERT_TRUE(cGameConstantTablesInit());
        hero->health = 4;
        levels().upgrades.levelPickupCount = 30;
        enterResults();
        const ResultsScreenState& r = resultsScreen();
        EXPECT_EQ(std::vector<int32_t>(r.rowLabels, r.rowLabels + kResultsRowCount), c.labels);
        EXPECT_EQ(rows(), (std::vector<int32_t>{8, 10, 0, 3}));
    }
}

// With 40 ms frames each 600 ms stage lasts 16 frames and the last score 38: labels and scores appear in
// turn, then the total, then the screen waits.
TEST_F(LevelResultsTest, TheRevealShowsEachLabelThenItsScoreThenTheTotal) {
    enterResults();
    EXPECT_EQ(flow().softkeys.softkeyLeft, 5);
    std::vector<std::string> events;
    int32_t labels = 0, values = 0;
    bool done = false;
    for (int32_t frame = 1; frame <= 200; ++frame) {
        step();
        const ResultsScreenState& r = resultsScreen();
        for (int32_t i = 0; i < kResultsRowCount; ++i) {
            // Masking out the last frame's bits leaves the new ones, so a row is logged once, at
            // the frame it first appears.
            if ((r.labelMask & ~labels) >> i & 1)
                events.push_back("L" + std::to_string(i) + "@" + std::to_string(frame));
            if ((r.valueMask & ~values) >> i & 1)
                events.push_back("V" + std::to_string(i) + "@" + std::to_string(frame));
        }
        labels = r.labelMask;
        values = r.valueMask;
        if (flow().menus.resultsDone && !done) {
            events.push_back("total@" + std::to_string(frame));
            done = true;
        }
        if (r.stage == kResultsLastStage) {
            events.push_back("wait@" + std::to_string(frame));
            break;
        }
    }
    // A stage ends when its time is exceeded, not when it is just used up: 15 frames make 600 ms
    // and the sixteenth ends it. Seven such steps lead from 18 to 130, 38 frames more to 168 and
    // 16 to 184.
    EXPECT_EQ(events, (std::vector<std::string>{"L0@18", "V0@34", "L1@50", "V1@66", "L2@82", "V2@98",
                                                "L3@114", "V3@130", "total@168", "wait@184"}));
    EXPECT_EQ(flow().softkeys.softkeyLeft, 4);
    EXPECT_EQ(requested(), -1);
}

TEST_F(LevelResultsTest, AConfirmShowsEveryRowAndTheTotalFollowsTenMillisecondsLater) {
    // Frame 1 comes before the first label, 20 between label 0 at 18 and its score at 34, and 140
    // after the last score at 130 while the total is still pending.
    for (int32_t confirmAt : {1, 20, 140}) {
        SCOPED_TRACE(confirmAt);
        enterResults();
        for (int32_t i = 1; i < confirmAt; ++i)
            step();
        step(kKeyFire);
        EXPECT_EQ(resultsScreen().labelMask, 15);
        EXPECT_EQ(resultsScreen().valueMask, 15);
        EXPECT_FALSE(flow().menus.resultsDone);
        // Exactly 10 ms keeps stage 9, as the time has to be exceeded; the two updates of 1 ms
        // carry it into stage 10.
        step(-1, 10);
        EXPECT_EQ(resultsScreen().stage, 9) << "10 ms have not yet run out";
        step(-1, 1);
        step(-1, 1);
        EXPECT_TRUE(flow().menus.resultsDone);
        EXPECT_EQ(resultsScreen().stage, 10);
        step(kKeyCentre, 1);
        EXPECT_EQ(resultsScreen().stage, 10) << "a confirm in stage 10 is ignored";
    }
}

TEST_F(LevelResultsTest, TheLastStageLeadsToTheBonusTheUpgradesOrTheLevelText) {
    struct Case {
        const char* name;
        int32_t mode, continues, best;
        int32_t state;       // requested, -1 none
        int32_t fade;        // the scene fade's state
        int32_t pointsAdded; // to levelPoints
        bool text;           // the level text page shows
    };
    // The rows of these cases: hit points 0, defeats 0, pickups 0; continues give 10 or -2.
    for (const Case& c : {
             Case{"mode 0 with a total: bonus phase", 0, 0, 0, kPlay, kFadeCovering, 0, false},
             Case{"mode 0 with a total, recorded: bonus phase", 0, 0, 50, kPlay, kFadeCovering, 0, false},
             Case{"mode 0 without a total: the shower's end", 0, 4, 0, kPlay, kFadeUncovering, 0, false},
             Case{"mode 0 without a total, recorded: the shower's end", 0, 4, 50, kPlay, kFadeUncovering, 0,
                  false},
             Case{"mode 1 not recorded: upgrades", 1, 0, 0, kUpgrades, kFadeNone, 10, false},
             Case{"mode 1 recorded: level text", 1, 0, 50, -1, kFadeNone, 10, true},
             Case{"mode 1 negative total pays nothing", 1, 4, 0, kUpgrades, kFadeNone, 0, false},
         }) {
        SCOPED_TRACE(c.name);
        world().map.playMode = c.mode;
        hero->health = 0;
        levels().play.screenClearStock = 0;
        levels().play.levelRetries = c.continues;
        // Every case ends with the HUD hidden, and some with the text page or a fade active.
        // Clearing them first keeps a leftover from satisfying the checks below.
        levels().play.levelTextActive = 0;
        levels().play.hudHidden = 0;
        SceneFadeClear();
        (*bestRow(0))[3] = c.best;
        // Starting from 7 shows that points are added, not assigned: without continues the total
        // is 10, so mode 1 ends on 17 and mode 0 stays at 7.
        levels().upgrades.levelPoints = 7;
        enterResults();
        toLastStage();
        // Four continues give a row of -2 beside three zeros, yet the total does not go below 0.
        EXPECT_GE(resultsScreen().total, 0);
        step(kKeyLeftSoftkey);
        EXPECT_EQ(requested(), c.state);
        EXPECT_EQ(levels().play.sceneFadeState, c.fade);
        EXPECT_EQ(levels().upgrades.levelPoints, 7 + c.pointsAdded);
        EXPECT_EQ(levels().play.levelTextActive != 0, c.text);
        EXPECT_TRUE(levels().play.hudHidden);
        if (c.fade == kFadeUncovering) {
            EXPECT_EQ(levels().play.sceneFadeAlpha, 255);
        }
        // The request is withdrawn by hand so that it does not carry over into the next case,
        // where -1 has to mean none was made.
        flow().machine.stateSwitchRequested = 0;
    }
}

TEST_F(LevelResultsTest, TheBestTimeIsRecordedWhenFasterOrWhenThereIsNone) {
    struct Case {
        const char* name;
        int32_t level, before, playMs, after;
    };
    // Play time is in milliseconds and the record in whole seconds, cut off rather than rounded:
    // 59900 becomes 59, which beats 60 but not 50. A stored 0 means no time yet, so it does not
    // count as the fastest.
    for (const Case& c : {
             Case{"59.9 s against 60", 3, 60, 59900, 59},
             Case{"an equal time", 3, 59, 59900, 59},
             Case{"slower", 3, 50, 59900, 50},
             Case{"no time yet", 3, 0, 59900, 59},
             Case{"level 7", 7, 0, 75000, 75},
         }) {
        SCOPED_TRACE(c.name);
        levels().play.currentLevel = c.level;
        (*levels().progress.levelBestTimes)[c.level] = c.before;
        levelLoad().levelPlayTime = c.playMs;
        enterResults();
        EXPECT_EQ(LevelBestTime(c.level), c.after);
    }
}

// Level 7's time lives in memory; the record keeps its layout and levels 0 to 6.
TEST_F(LevelResultsTest, Level7sBestTimeStaysInMemoryAndOutOfTheRecord) {
    PrivateDataHome home;
    levels().play.currentLevel = 7;
    levelLoad().levelPlayTime = 75000;
    enterResults();
    (*levels().progress.levelBestTimes)[6] = 44;
    ASSERT_TRUE(SaveGameSerialize(nullptr));
    ByteArray* record = SaveStoreRead(StringLiteralPool(pool::kSaveStoreName));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->length(), kSaveRecordLength);
    // The times lie four bytes apart from offset 35, which puts level 6 at 59.
    EXPECT_EQ((*record)[35 + 4 * 6], 44);
    EXPECT_EQ(LevelBestTime(7), 75);
}

class ResultsLevelTextTest : public LevelResultsTest {
  protected:
    void SetUp() override {
        LevelResultsTest::SetUp();
        // Play mode 1 and a recorded value in column 3 together make the last stage lead to the
        // text page.
        world().map.playMode = 1;
        (*bestRow(0))[3] = 50;
    }
    // A text of n lines: (n - 1) * 1 + n * 10 pixels high in the known font.
    void levelText(int32_t lines) {
        std::u16string body;
        for (int32_t i = 0; i < lines; ++i)
            body += i ? u"\nAB" : u"AB";
        setTexts({{gameValues().texts.levelText, body}});
    }
    void toText() {
        enterResults();
        toLastStage();
        step(kKeyCentre);
        ASSERT_TRUE(levels().play.levelTextActive);
    }
    void paintAndStep(int32_t ms = 40) {
        State23LevelEnd(nullptr, kMsgPaint);
        step(-1, ms);
    }
};

TEST_F(ResultsLevelTextTest, AShortTextStaysStill) {
    levelText(10); // 109 pixels
    toText();
    // 200 frames of 40 ms are 8 seconds, far beyond the two seconds after which a long text moves.
    for (int32_t i = 0; i < 200; ++i)
        paintAndStep();
    EXPECT_TRUE(flow().transition.levelTextStill);
    EXPECT_EQ(playStatics().levelTextScroll, 0);
}

// 40 ms frames at 24 pixels a second move 0.96 pixels each: kept between frames, one second rises 24.
TEST_F(ResultsLevelTextTest, ALongTextWaitsTwoSecondsThenRisesAt24PixelsASecondAndComesBackFromBelow) {
    levelText(20); // 219 pixels
    toText();
    paintAndStep();
    EXPECT_FALSE(flow().transition.levelTextStill);
    // Together with the frame above these 49 make exactly 2000 ms, and the text still has not
    // moved.
    for (int32_t t = 40; t < 2000; t += 40)
        paintAndStep();
    EXPECT_EQ(playStatics().levelTextScroll, 0) << "still waiting";
    // 25 frames of 0.96 pixels give 24; dropping the fraction in each frame would give 0, and
    // rounding it 25.
    for (int32_t i = 0; i < 25; ++i)
        paintAndStep();
    EXPECT_EQ(playStatics().levelTextScroll, -24);
    // At -219 the whole text is above the box. The position is planted rather than scrolled to,
    // and the next frame has to put the text at the box's lower edge.
    playStatics().levelTextScroll = -219;
    paintAndStep();
    EXPECT_EQ(playStatics().levelTextScroll, getStaticClass().screen.menuBoxHeight);
    step(kKeyFire);
    EXPECT_EQ(requested(), kUpgrades);
    EXPECT_FALSE(levels().play.levelTextActive);
}

// The panel's frames 5 and 6 carry only positions: labels at frame 5's points, scores at frame 6's, both
// relative to each frame's point 0.
TEST_F(LevelResultsTest, RowsArePlacedByThePanelMarkersRelativeToPointZero) {
    // Point 0 is the origin and points 1 to 4 are the rows: 1300 - 1000 puts the labels at x 300,
    // and 450 - (-50) the scores at x 500. With origins other than zero, absolute positions would
    // miss the checked pixels.
    std::vector<tools::RectangleFrame> frames(7);
    frames[5].markers = {{1000, 1000}, {1300, 1100}, {1300, 1150}, {1300, 1200}, {1300, 1250}};
    frames[6].markers = {{-50, 0}, {450, 100}, {450, 150}, {450, 200}, {450, 250}};
    for (auto& f : frames)
        f.colour = 0x00000000;
    installSprite(34, tools::rectangleSprite(frames));
    setTexts({{kRowHitPoints, u"A"}, {kRowContinues, u"A"}, {kRowDefeated, u"A"}, {kRowPickups, u"A"}});
    enterResults();
    NotificationsUnlockAll();
    flow().popup.popupUp = 1; // rows are painted under a popup too; nothing else is
    screen->getGraphics()->setColor(0);
    // Over a black picture, a pixel other than 0 shows that something was painted there.
    screen->getGraphics()->fillRect(0, 0, 640, 480);
    State23LevelEnd(nullptr, kMsgPaint);
    // Scores in red (palette 1 of font 2), centred on (500, 100 + 50 i).
    for (int32_t i = 0; i < kResultsRowCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pixel(screen, 500, 100 + 50 * i), rgb565(0xFFFF0000));
        // The label ends at x 300 (right-aligned); its detail ends 100 pixels further right.
        EXPECT_NE(pixel(screen, 298, 100 + 50 * i), 0);
        EXPECT_NE(pixel(screen, 398, 100 + 50 * i), 0);
        // Ink at 298 and none at 302 pins the label's right edge near 300.
        EXPECT_EQ(pixel(screen, 302, 100 + 50 * i), 0);
    }
}

} // namespace
} // namespace kelvra::test
