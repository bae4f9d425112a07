#pragma once
// The level results (game state 23): over a still picture of the play scene the four result rows appear
// one by one, then their total. A confirm then starts the bonus phase in play (play mode 0), or adds the
// total to the level's points and moves on to the upgrade screen, or (play mode 1, a level already
// recorded at this difficulty) shows the level text page until the player continues.
//
// The best time is recorded on entry. Time entries of 0 mean "no time yet". The total is never below 0,
// so a level with many continues pays nothing rather than a negative bonus. Game thread only.
#include <cstdint>

namespace kelvra {

class cGame;

inline constexpr int32_t kResultsRowCount = 4;
inline constexpr int32_t kResultsLastStage = 12;
// The text ids of the rows: hit points, continues, defeated enemies, pickups.
inline constexpr int32_t kRowHitPoints = 236, kRowContinues = 237, kRowDefeated = 238, kRowPickups = 239;

struct ResultsScreenState {
    int32_t rowLabels[kResultsRowCount] = {kRowHitPoints, kRowContinues, kRowDefeated, kRowPickups};
    int32_t rowValues[kResultsRowCount] = {};
    int32_t stage = 0;
    int8_t stageStarted = 0;
    int32_t stageTimer = 0;
    int32_t labelMask = 0; // bit i: the label of row i shows
    int32_t valueMask = 0; // bit i: the score of row i shows
    int32_t total = 0;     // the sum of the rows, not below 0; set in stage 11
    // The level text page: its offset and the pixel-milliseconds of scroll not yet moved, so the text rises
    // at its speed whatever the frame time.
};

ResultsScreenState& resultsScreen();
void ResultsScreenReset();

void State23LevelEnd(cGame* game, int32_t message);
// Records the best time and computes the row values.
void LevelResultStats();
// kelvra_qvga's form: each row scored by its label, 234 to 238 (234 scores 0); other labels keep their value.
void LevelResultStatsQvga();
// Records the best time and takes the row labels from the constant table.
void LevelResultsPrepare();
// The score of a row by its meaning: 0 hit points, 1 continues, 2 defeats, 3 pickups.
int32_t ResultRowScore(int32_t row);
// The results panels (only once the reveal has begun): the background band within its clip, the header
// and the total. ResultsPanelPaint takes the band's clip rows; the kelvra_qvga form has its own.
void ResultsPanelDraw();
void ResultsPanelPaint(int32_t bandTop, int32_t bandHeight);
void ResultsPanelDrawQvga();
// One frame of the reveal.
void NotificationTrigger();
// Shows every row at once; the total follows 10 ms later.
void NotificationsUnlockAll();
// The level's best time in seconds (0: no time yet); 0 for a level outside the table.
int32_t LevelBestTime(int32_t level);

void LevelResultsRegister();

// Pieces of the level end that each program's handler runs.
// The level text page shows in place of the results (play mode 1, a level already recorded).
bool LevelResultsShowsLevelText();
// The results page: `sceneBehind`, the black strip at the bottom, and unless the popup is up the dimmed
// screen with `panels` (from stage 1 on); then the rows.
void ResultsPagePaint(void (*sceneBehind)(), void (*panels)());

} // namespace kelvra
