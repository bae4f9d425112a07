/*
 * Shows a finished level's results as four scored rows, revealed one after another, and leads on
 * to the next state when the player confirms. Entering the state computes the row values once.
 * After that NotificationTrigger moves a timed stage forward, each stage sets bits in the label
 * and value masks, and the paint draws only the rows whose bits are set. A confirm during the
 * reveal jumps ahead, and a confirm in the last stage leaves. In play mode 1 the level text page
 * can take over both update and paint. All stages share the single resultsScreen state.
 */
#include "game/flow/menus/LevelResults.h"
#include "game/GameValues.h"

#include <algorithm>
#include <vector>

#include "classlib/vm/StaticClass.h"
#include "game/ConstantTables.h"
#include "game/entities/core/Entity.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/menus/MenuScreens.h"
#include "game/flow/menus/SoftkeyBar.h"
#include "game/flow/text/BitmapText.h"
#include "game/flow/text/TextJoin.h"
#include "game/levels/LevelsState.h"
#include "game/levels/hud/Hud.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/play/PlayState.h"
#include "game/world/WorldState.h"
#include "game/world/features/SceneFade.h"
#include "game/world/pickups/Pickups.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/data/TextPack.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/StringPool.h"
#include "runtime/lang/String.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

// Each anchor is a sum of the platform's bits: 1 and 2 centre horizontally and vertically, 4 is
// left and 8 is right. All three are centred vertically on their point.
constexpr int32_t kAnchorCentre = 3, kAnchorLeft = 6, kAnchorRight = 10;
// Black with an alpha of 0xC8, 200 of 255. The cast is needed because the value does not fit a
// positive int32_t.
constexpr int32_t kDimLayer = static_cast<int32_t>(0xC8000000u);
constexpr int32_t kBottomStrip = 20;
constexpr int32_t kBackgroundSlot = 33, kPanelSlot = 34;
constexpr int32_t kBandFrame = 4, kHeaderFrame = 1, kTotalFrame = 2, kLabelFrame = 5, kScoreFrame = 6;
constexpr int32_t kBandTop = 64, kBandHeight = 320;
constexpr int32_t kDetailWidth = 100;
constexpr int32_t kStageMs = 600, kLastRowMs = 1500, kSkipMs = 10;
constexpr int32_t kContinueLabel = 4, kResultsLabel = 5;

bool playModeOne() {
    return world().map.playMode == 1;
}

// Entry `level` of a level table, or null past its end.
int32_t* levelEntry(IntArray* table, int32_t level) {
    // The pointer leads into the table itself, so LevelResultsPrepare can write a new best time
    // through it. Use it at once: a collection may move the elements.
    return table && level >= 0 && level < table->length() ? &(*table)[level] : nullptr;
}

// The table holds one row of levels for each difficulty. A difficulty outside it gives null, which
// levelEntry accepts.
IntArray* bestPointsRow() {
    const ProgressState& p = levels().progress;
    ObjectArray* rows = p.levelBestPoints;
    if (!rows || p.difficulty < 0 || p.difficulty >= rows->length()) return nullptr;
    return static_cast<IntArray*>((*rows)[p.difficulty]);
}

// Slot 33 and 34 of the feature sprites in play mode 0; the fifth and fourth from the end in play mode 1.
ASprite* resultsSprite(int32_t mode0Slot, int32_t fromEnd) {
    ObjectArray* slots = world().level.featureSprites;
    if (!slots) return nullptr;
    // With 40 slots in play mode 1, the band is slot 40 - 5 = 35 and the panel slot 40 - 4 = 36. A
    // short array can make the result negative, so the range is tested for both modes.
    const int32_t slot = playModeOne() ? slots->length() - fromEnd : mode0Slot;
    return slot >= 0 && slot < slots->length() ? static_cast<ASprite*>((*slots)[slot]) : nullptr;
}

// The markers of a frame, or null when the frame does not exist or has none.
IntArray* markersOf(ASprite* sprite, int32_t frame) {
    if (!sprite || frame < 0 || frame >= sprite->getFrameCount()) return nullptr;
    return sprite->getFrameMarkersDefault(frame);
}
// A copy of the markers: painting may collect and move the array's elements.
std::vector<int32_t> copied(const IntArray* markers) {
    return markers ? std::vector<int32_t>(markers->data(), markers->data() + markers->length())
                   : std::vector<int32_t>{};
}

void setPalette(ASprite* font, int32_t palette) {
    // A font without that palette keeps the one it has, and a null font is accepted, so callers
    // need no test.
    if (font && palette < font->m_paletteCount) font->setPalette(palette);
}

cEntity* hero() {
    return entityTable().heroEntity;
}
int32_t heroHitPoints() {
    return hero() ? hero()->health : 0;
}
int32_t heroMaxHitPoints() {
    return hero() ? hero()->startHealth : 0;
}
int32_t continuesTaken() {
    return levels().play.levelRetries;
}

int32_t rowSum() {
    int32_t sum = 0;
    for (int32_t v : resultsScreen().rowValues)
        sum += v;
    // The continues row can be negative. Rows of 0, -5, 2 and 1 add up to -2, which counts as 0.
    return std::max(sum, 0);
}

void openingTransition() {
    MenuState& m = flow().menus;
    m.menuTransitionPhase = 1;
    m.menuTransitionTime = 0;
}

// ---- Update ----
void stageEntry(ResultsScreenState& r) {
    FlowStatics& f = flow();
    // Even stages from 2 to 8 reveal the labels of rows 0 to 3, and the odd stage after each
    // reveals its value. Stage 6 sets label bit (6 - 2) / 2 = 2, and stage 7 sets value bit (7 -
    // 3) / 2 = 2.
    const int32_t s = r.stage;
    if (s == 0) {
        r.labelMask = r.valueMask = 0;
        r.stageTimer = 1;
    } else if (s == 1) {
        r.stageTimer = kStageMs;
    } else if (s >= 2 && s <= 8 && s % 2 == 0) {
        r.labelMask |= 1 << ((s - 2) / 2);
        r.stageTimer = kStageMs;
    } else if (s >= 3 && s <= 7) {
        r.valueMask |= 1 << ((s - 3) / 2);
        f.machine.repaintFlag = 1;
        r.stageTimer = kStageMs;
    } else if (s == 9) {
        // The fourth value has its own case because the finished table is held for 1500 ms and not
        // 600.
        r.valueMask |= 1 << 3;
        r.stageTimer = kLastRowMs;
    } else if (s == 10) {
        // The softkeys are blank while keys are ignored. Setting resultsDone lets panelsDraw show
        // the total.
        f.softkeys.softkeyLeft = f.softkeys.softkeyRight = -1;
        f.menus.resultsDone = 1;
        f.machine.repaintFlag = 1;
        r.stageTimer = kStageMs;
    } else if (s == 11) {
        // The total is fixed here for resultsLeave, which pays it out. Stage 11 sets no timer: the
        // one from stage 10 has already run below 0, so nothing holds this stage open.
        r.total = rowSum();
        f.softkeys.softkeyLeft = kContinueLabel;
        f.softkeys.softkeyRight = -1;
        f.machine.repaintFlag = 1;
    }
}

bool confirmKey(int32_t key) {
    return key == kKeyLeftSoftkey || key == kKeyFire || key == kKeyCentre;
}

// Stage 12's confirm: the bonus phase in play, the upgrade screen or the level text page.
void resultsLeave() {
    ResultsScreenState& r = resultsScreen();
    PlayState& play = levels().play;
    if (!playModeOne()) {
        // With nothing to collect the bonus phase is only the fade-in at a shower's end, whose end
        // leads on as after any shower: a zero total neither soft-locks the screen nor skips the record.
        if (r.total > 0) {
            // The total becomes the amount passed to the pickup shower, so in play mode 0 the
            // points are handed out during play and not added here.
            SceneFadeStart();
            PickupShowerStart(r.total);
        } else {
            play.hudHidden = 1;
            SceneFadeSetState(kFadeUncovering);
        }
        StateRequest(kStatePlay);
        return;
    }
    play.hudHidden = 1;
    // In play mode 1 the total goes straight into the level's points.
    levels().upgrades.levelPoints += r.total;
    const int32_t* best = levelEntry(bestPointsRow(), play.currentLevel);
    // A missing entry counts like a 0, meaning no points recorded for this level at this
    // difficulty. Both lead to the upgrade screen, while a level with recorded points goes to its
    // text page.
    if (!best || *best == 0) {
        StateRequest(kStateUpgrades);
        return;
    }
    LevelTextPageShow();
}

void resultsUpdate() {
    // The stage moves on before the key is looked at, so a confirm is judged by the stage just
    // reached.
    NotificationTrigger();
    const int32_t key = ZRLib::getFirstKeyPressed();
    if (!confirmKey(key)) return;
    const int32_t stage = resultsScreen().stage;
    // Without this test a confirm in stage 10 would reach the skip below and set the stage back to
    // 9.
    if (stage == 10) return;
    if (stage == kResultsLastStage)
        resultsLeave();
    else
        NotificationsUnlockAll();
}

// ---- Paint ----
void labelDraw(Graphics* g, int32_t row, int32_t x, int32_t y) {
    ASprite* font1 = FontInSlot(1);
    if (!font1) return;
    // The label ends at x and the detail ends 100 pixels further right, both right-aligned, so
    // numbers of different lengths line up at their last digit.
    const int32_t label = resultsScreen().rowLabels[row];
    StringDrawSimple(font1, g, TextJoin(GameText(label), PoolText(pool::kLabelSuffix)), x, y, kAnchorRight,
                     false);
    String* detail = PoolText(pool::kSpace);
    // Row 0 shows an amount and its maximum: the stock out of 3 in play mode 1, otherwise the
    // hero's hit points out of the starting ones. The other rows show one count. These are read at
    // each paint, unlike the row values, which were stored on entry.
    switch (row) {
    case 0:
        if (playModeOne())
            detail = TextJoin(TextJoin(TextJoin(TextJoin(detail, PoolText(pool::kEmpty)),
                                                NumberText(levels().play.screenClearStock)),
                                       PoolText(pool::kSlash)),
                              NumberText(3));
        else
            detail = TextJoin(
                TextJoin(TextJoin(TextJoin(detail, PoolText(pool::kEmpty)), NumberText(heroHitPoints())),
                         PoolText(pool::kSlash)),
                NumberText(heroMaxHitPoints()));
        break;
    case 1:
        detail = TextJoin(TextJoin(detail, PoolText(pool::kEmpty)), NumberText(continuesTaken()));
        break;
    case 2:
        detail = TextJoin(TextJoin(detail, PoolText(pool::kEmpty)), NumberText(entityTable().defeatCount));
        break;
    case 3:
        detail = TextJoin(TextJoin(detail, PoolText(pool::kEmpty)),
                          NumberText(levels().upgrades.levelPickupCount));
        break;
    default:
        break;
    }
    setPalette(font1, 3);
    StringDrawSimple(font1, g, detail, x + kDetailWidth, y, kAnchorRight, false);
    // The font is shared, so palette 0 is put back for the next label and for other screens.
    setPalette(font1, 0);
}

void rowsDraw(Graphics* g) {
    ASprite* panel = resultsSprite(kPanelSlot, 4);
    // Markers are x, y pairs. Pair 0 is the frame's origin and row i uses pair i + 1, taken
    // relative to that origin.
    const std::vector<int32_t> at = copied(markersOf(panel, kLabelFrame));
    const std::vector<int32_t> scoreAt = copied(markersOf(panel, kScoreFrame));
    // Rows are placed only by both frames' markers.
    if (at.empty() || scoreAt.empty()) return;
    const ResultsScreenState& r = resultsScreen();
    ASprite* font2 = FontInSlot(kMenuFontSlot);
    for (int32_t i = 0; i < kResultsRowCount; ++i) {
        // Row 2 needs pair 3, so at least 4 pairs: 8 / 2 = 4 is greater than 3. A frame with fewer
        // markers leaves its later rows out.
        if ((r.labelMask >> i & 1) && int32_t(at.size()) / 2 > i + 1)
            labelDraw(g, i, at[2 * (i + 1)] - at[0], at[2 * (i + 1) + 1] - at[1]);
        if ((r.valueMask >> i & 1) && font2 && int32_t(scoreAt.size()) / 2 > i + 1) {
            setPalette(font2, 1);
            StringDrawSimple(font2, g, TextJoin(PoolText(pool::kEmpty), NumberText(r.rowValues[i])),
                             scoreAt[2 * (i + 1)] - scoreAt[0], scoreAt[2 * (i + 1) + 1] - scoreAt[1],
                             kAnchorCentre, false);
        }
    }
    // This is reached even when the font is missing, which setPalette allows.
    setPalette(font2, 0);
}

void panelsDraw(Graphics* g) {
    const int32_t h = flow().canvas.screenHeight;
    ASprite* panel = resultsSprite(kPanelSlot, 4);
    ASprite* font2 = FontInSlot(kMenuFontSlot);
    // The header is shifted so that its first marker falls on the screen's top left corner. With
    // markers (12, 8) and (120, 30) the frame is drawn at (-12, -8) and its title is centred at
    // (108, 22).
    if (const std::vector<int32_t> m = copied(markersOf(panel, kHeaderFrame)); !m.empty()) {
        const int32_t x0 = m[0], y0 = m[1];
        const bool second = m.size() > 2;
        const int32_t x1 = second ? m[2] - x0 : 0, y1 = second ? m[3] - y0 : 0;
        SpriteFrameDraw(panel, g, kHeaderFrame, -x0, -y0, 0, 0, 0);
        if (font2 && second) {
            setPalette(font2, 0);
            StringDrawSimple(font2, g, GameText(gameValues().texts.resultsHeader), x1, y1, kAnchorCentre,
                             false);
        }
    } else if (panel && kHeaderFrame < panel->getFrameCount()) {
        // A header frame without markers is still drawn, unshifted and without its title.
        SpriteFrameDraw(panel, g, kHeaderFrame, 0, 0, 0, 0, 0);
    }
    if (const std::vector<int32_t> at = copied(markersOf(panel, kTotalFrame)); !at.empty()) {
        // The total's frame hangs from the bottom edge: its first marker falls on (0, h), so its
        // other markers are measured from there too.
        SpriteFrameDraw(panel, g, kTotalFrame, -at[0], h - at[1], 0, 0, 0);
        const int32_t n = int32_t(at.size()) / 2;
        // The second marker places the caption and the third the number. The sum is worked out
        // again here because resultsDone is set in stage 10, one stage before the stored total is.
        if (font2 && flow().menus.resultsDone) {
            setPalette(font2, 0);
            if (n > 1)
                StringDrawSimple(font2, g, GameText(gameValues().texts.resultsTotal), at[2] - at[0],
                                 h + at[3] - at[1], kAnchorLeft, false);
            if (n > 2)
                StringDrawSimple(font2, g, TextJoin(PoolText(pool::kTotalPrefix), NumberText(rowSum())),
                                 at[4] - at[0], h + at[5] - at[1], kAnchorCentre, false);
        }
    } else if (panel && kTotalFrame < panel->getFrameCount()) {
        SpriteFrameDraw(panel, g, kTotalFrame, 0, h, 0, 0, 0);
    }
}

void levelTextPaint() {
    // The softkeys are cleared on each paint of the text page, so labels set by the results stages
    // do not show there.
    flow().softkeys.softkeyLeft = flow().softkeys.softkeyRight = -1;
    LevelTextDraw();
}

} // namespace

bool LevelResultsShowsLevelText() {
    return levels().play.levelTextActive && playModeOne();
}

// The layers must be painted in this order: the scene, the black bottom strip, the dimming, the
// panels, and the rows on top. The two callbacks let another screen layout reuse the page with its
// own background and panels.
void ResultsPagePaint(void (*sceneBehind)(), void (*panels)()) {
    FlowStatics& f = flow();
    Graphics* g = zrlib().currentGraphics;
    if (!g) return;
    const int32_t w = f.canvas.screenWidth, h = f.canvas.screenHeight;
    sceneBehind();
    // The scene's painter may leave a smaller clip, which would cut the strip and the dimming.
    g->setClip(0, 0, w, h);
    g->setColor(0x000000);
    g->fillRect(0, h - kBottomStrip, w, kBottomStrip);
    if (!f.popup.popupUp) {
        ZRLib::setFillColorAlpha(kDimLayer);
        ZRLib::fillRectAlpha(g, 0, 0, w, h);
        // Stage 0 shows only the dimmed scene, and the panels appear from stage 1 on.
        if (resultsScreen().stage != 0) panels();
        g->setClip(0, 0, w, h);
    }
    rowsDraw(g);
    f.machine.repaintFlag = 0;
}

void ResultsPanelDraw() {
    if (gameValues().levelScreens.qvgaLayout) {
        ResultsPanelDrawQvga();
        return;
    }
    ResultsPanelPaint(kBandTop, kBandHeight);
}

// The band is clipped to its own strip of the screen, and the clip is opened again because the
// header and the total are drawn outside that strip. The band's position is passed in so that
// layouts of another size can share this.
void ResultsPanelPaint(int32_t bandTop, int32_t bandHeight) {
    Graphics* g = zrlib().currentGraphics;
    if (!g) return;
    const int32_t w = flow().canvas.screenWidth, h = flow().canvas.screenHeight;
    if (ASprite* band = resultsSprite(kBackgroundSlot, 5); band && kBandFrame < band->getFrameCount()) {
        g->setClip(0, bandTop, w, bandHeight);
        SpriteFrameDraw(band, g, kBandFrame, 0, 0, 0, 0, 0);
        g->setClip(0, 0, w, h);
    }
    panelsDraw(g);
}

// One state serves the whole program and is created at first use. It outlives the screen, so
// State23LevelEnd has to restart the stage on each entry.
ResultsScreenState& resultsScreen() {
    static ResultsScreenState state;
    return state;
}

void ResultsScreenReset() {
    resultsScreen() = ResultsScreenState{};
}

// A level outside the table gives 0, the same answer as a level with no recorded time.
int32_t LevelBestTime(int32_t level) {
    const int32_t* entry = levelEntry(levels().progress.levelBestTimes, level);
    return entry ? *entry : 0;
}

void LevelResultsPrepare() {
    // Times are compared in whole seconds: 83999 ms counts as 83, so a finish faster by less than
    // a second may not replace the record.
    const int32_t t = levelLoad().levelPlayTime / 1000;
    // 0 is "no time yet": the first finish records its time, a faster one replaces it.
    if (int32_t* best = levelEntry(levels().progress.levelBestTimes, levels().play.currentLevel))
        if (*best == 0 || t < *best) *best = t;
    ResultsScreenState& r = resultsScreen();
    // The program's row labels; each row keeps its meaning (hit points, continues, defeats, pickups).
    if (const IntArray* ids = constantTables().resultStatTextIds; ids && ids->length() >= kResultsRowCount)
        for (int32_t i = 0; i < kResultsRowCount; ++i)
            r.rowLabels[i] = (*ids)[i];
}

// Seven hit points score 14, and a stock of 3 scores 6. Each continue costs 3 of the 10 points, so
// a fourth brings that row to -2. Any pickups up to 9 score 1 and 37 score 3, so a few are still
// rewarded, while none score 0.
int32_t ResultRowScore(int32_t row) {
    const int32_t pickups = levels().upgrades.levelPickupCount;
    switch (row) {
    case 0:
        return 2 * (playModeOne() ? levels().play.screenClearStock : heroHitPoints());
    case 1:
        return 10 - 3 * continuesTaken();
    case 2:
        return entityTable().defeatCount;
    case 3:
        return pickups >= 1 && pickups <= 9 ? 1 : pickups / 10;
    default:
        return 0;
    }
}

void LevelResultStats() {
    if (gameValues().levelScreens.qvgaLayout) {
        LevelResultStatsQvga();
        return;
    }
    LevelResultsPrepare();
    // The scores are stored now, so the values on screen and the total stay the same whatever the
    // game's counters do during the reveal.
    ResultsScreenState& r = resultsScreen();
    for (int32_t i = 0; i < kResultsRowCount; ++i)
        r.rowValues[i] = ResultRowScore(i);
}

void NotificationTrigger() {
    ResultsScreenState& r = resultsScreen();
    // A stage's entry work runs once, at the first update that finds the stage not started. It
    // must come before the countdown, because it sets the timer.
    if (!r.stageStarted) {
        stageEntry(r);
        r.stageStarted = 1;
    }
    // The last stage has no time limit. It asks for a repaint on each update and waits for
    // resultsUpdate to see a confirm.
    if (r.stage == kResultsLastStage) {
        flow().machine.repaintFlag = 1;
        return;
    }
    r.stageTimer -= zrlib().frameDelta;
    // The timer has to fall below 0, so at 50 ms a frame a 600 ms stage takes 13 updates: the
    // twelfth reaches exactly 0. At most one stage passes in a call, and time left over is not
    // carried on.
    if (r.stageTimer < 0) {
        r.stage += 1;
        r.stageStarted = 0;
    }
}

void NotificationsUnlockAll() {
    ResultsScreenState& r = resultsScreen();
    // With four rows this is (1 << 4) - 1 = 15, one bit for each row.
    const int32_t all = (1 << kResultsRowCount) - 1;
    r.labelMask |= all;
    r.valueMask |= all;
    r.stage = 9;
    // Marking stage 9 as started keeps its entry from running, which would set the timer back to
    // 1500 ms. The short timer then lets stage 10 follow almost at once.
    r.stageStarted = 1;
    r.stageTimer = kSkipMs;
}

void State23LevelEnd(cGame*, int32_t message) {
    FlowStatics& f = flow();
    switch (message) {
    case kMsgEnter: {
        ResultsScreenState& r = resultsScreen();
        r.stage = 0;
        // Stage 0's entry therefore runs at the first update, and that is where the masks of an
        // earlier visit are cleared.
        r.stageStarted = 0;
        f.menus.resultsDone = 0;
        f.softkeys.softkeyLeft = kResultsLabel;
        f.softkeys.softkeyRight = -1;
        openingTransition();
        levels().play.hudHidden = 1;
        f.machine.repaintFlag = 1;
        LevelResultStats();
        break;
    }
    case kMsgUpdate:
        // Update and paint ask the same question, so the page that is shown is also the one that
        // gets the keys.
        if (LevelResultsShowsLevelText())
            LevelTextUpdate();
        else
            resultsUpdate();
        break;
    case kMsgPaint:
        if (LevelResultsShowsLevelText())
            levelTextPaint();
        else
            ResultsPagePaint([] { SceneBehindMenuDraw(); }, ResultsPanelDraw);
        break;
    default:
        break;
    }
}

void LevelResultsRegister() {
    StateHandlerRegister(kStateLevelEnd, State23LevelEnd);
}

} // namespace kelvra
