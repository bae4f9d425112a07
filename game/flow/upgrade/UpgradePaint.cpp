// The upgrade screen's painters: backdrop, chart, slot icons, texts and the progress bar. They change
// nothing but scratchPoints and the fonts' palettes.
#include <vector>

#include "game/GameValues.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/menus/SoftkeyBar.h"
#include "game/flow/text/BitmapText.h"
#include "game/flow/text/TextJoin.h"
#include "game/flow/upgrade/UpgradeScreen.h"
#include "game/levels/LevelsState.h"
#include "game/levels/progress/Upgrades.h"
#include "game/world/WorldState.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/data/TextPack.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/StringPool.h"
#include "runtime/lang/String.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

// Turns the six upgrade values into pictures on the current graphics, layer over layer.
// UpgradeScreenPaint sets the order: the chart works out each slot's value point and outer vertex
// and leaves them in the shared scratchPoints, and the icon painter places its frames by those
// vertices, so it has to run after the chart. Texts and the bar take their places from marker
// points in two layout frames of the upgrade sprite, the lower one measured from the bottom of the
// screen. A sprite or font that is absent just leaves its own frames or texts out.
constexpr int32_t kAnchorCentre = 3, kAnchorLeft = 6, kAnchorRight = 10, kAnchorTopCentre = 17,
                  kAnchorTopLeft = 20;
constexpr int32_t kBackdropFrame = 13;
constexpr int32_t kLayoutTop = 7, kLayoutBottom = 8, kTickFrame = 9, kBarEndFrame = 12, kBarFrame = 13;
constexpr int32_t kBarAnim = 0, kCoinAnim = 0;
constexpr int32_t kIconNormal = 5, kIconSelected = 11, kIconTop = 17, kIconSelectedTop = 23;
constexpr int32_t kIconHidden3 = 29, kIconHidden4 = 30;
constexpr int32_t kTickerTail = 252;

const TextIds::UpgradeTexts& upgradeTexts() {
    return gameValues().texts.upgrade;
}
constexpr int32_t kGold = 0xFFE112;
constexpr int32_t kBlinkMs = 400;

// Play mode 1 counts the slot back from the end of the array, other modes use a fixed index. With
// 45 slots, fromEnd 5 gives index 40. A missing array or an index outside it gives null, which the
// painters accept.
ASprite* slotSprite(int32_t mode0Slot, int32_t fromEnd) {
    ObjectArray* slots = world().level.featureSprites;
    if (!slots) return nullptr;
    const int32_t slot = world().map.playMode == 1 ? slots->length() - fromEnd : mode0Slot;
    return slot >= 0 && slot < slots->length() ? static_cast<ASprite*>((*slots)[slot]) : nullptr;
}
ASprite* backdropSprite() {
    return slotSprite(33, 5);
}
ASprite* upgradeSprite() {
    return slotSprite(34, 4);
}
ASprite* iconSprite() {
    return slotSprite(40, 8);
}
ASprite* coinSprite() {
    return slotSprite(10, 2);
}

// A null sprite counts as having no frames, so the result of slotSprite can be passed straight in.
bool hasFrame(const ASprite* s, int32_t frame) {
    return s && frame >= 0 && frame < s->getFrameCount();
}
void frameDraw(ASprite* s, Graphics* g, int32_t frame, int32_t x, int32_t y) {
    if (hasFrame(s, frame)) SpriteFrameDraw(s, g, frame, x, y, 0, 0, 0);
}

// Point n of a layout frame relative to its point 0, moved by (dx, dy); (0, 0) past the frame's points.
struct Layout {
    // Flat x, y pairs as the sprite's markers hold them; empty when the sprite, the frame or its
    // markers are missing.
    std::vector<int32_t> at;
    int32_t dx = 0, dy = 0;
    // With points (10, 20) and (40, 50), dx 0 and dy 400, point 1 is (30, 430). A point the frame
    // lacks falls back to the shift alone, here (0, 400).
    int32_t x(int32_t n) const { return n * 2 + 1 < int32_t(at.size()) ? at[2 * n] - at[0] + dx : dx; }
    int32_t y(int32_t n) const { return n * 2 + 1 < int32_t(at.size()) ? at[2 * n + 1] - at[1] + dy : dy; }
    bool has(int32_t n) const { return n * 2 + 1 < int32_t(at.size()); }
};
Layout layoutOf(int32_t frame, int32_t dy) {
    Layout l;
    l.dy = dy;
    ASprite* s = upgradeSprite();
    if (!hasFrame(s, frame)) return l;
    // The markers are copied, so the layout stays valid whatever later becomes of the array.
    if (IntArray* m = s->getFrameMarkersDefault(frame)) l.at.assign(m->data(), m->data() + m->length());
    return l;
}

// The palette chosen when the font has it; the text painted with the palette kept around it.
void textDraw(ASprite* font, Graphics* g, int32_t palette, String* s, int32_t x, int32_t y, int32_t anchor) {
    if (!font || !s) return;
    // A palette the font lacks leaves the current one in place. The choice outlasts this call, so
    // a later draw that sets none inherits it.
    if (palette < font->m_paletteCount) font->setPalette(palette);
    StringDraw(font, g, s, nullptr, x, y, anchor, true);
}

int32_t valueOf(int32_t slot) {
    IntArray* v = levels().upgrades.upgradeValues;
    return v && slot >= 0 && slot < v->length() ? (*v)[slot] : 0;
}

int32_t sin8(int32_t a) {
    return ZRLib::sin(a);
}
int32_t cos8(int32_t a) {
    return ZRLib::sin(64 - a);
}
// The point at radius (rx, ry) scaled by part / 300 on axis a.
void axisPoint(int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t a, int32_t part, int32_t& x,
               int32_t& y) {
    // Multiplying before dividing keeps the fraction: radius 115 at part 150 gives 115 * 150 / 300
    // = 57, while 150 / 300 alone would be 0. The sine is in 256ths; adding 128 before the shift
    // rounds to the nearest pixel.
    x = cx + ((sin8(a) * (rx * part / kUpgradeTop) + 128) >> 8);
    y = cy + ((cos8(a) * (ry * part / kUpgradeTop) + 128) >> 8);
}

} // namespace

void UpgradeBackdropDraw() {
    Graphics* g = zrlib().currentGraphics;
    if (g) frameDraw(backdropSprite(), g, kBackdropFrame, 0, 0);
}

// All points are computed before the graphics is checked, because the icons and the pointer's hit
// boxes read them too. The drawing then goes from outline to filled shape, axes and ticks, so each
// later layer stays visible over the fill.
void UpgradeChartDraw(int32_t cx, int32_t cy, int32_t w, int32_t h) {
    int32_t* p = upgradeScreen().scratchPoints;
    const int32_t rx = w / 2, ry = h / 2;
    for (int32_t k = 0; k < kUpgradeSlots; ++k) {
        const int32_t a = UpgradeAngle(k);
        axisPoint(cx, cy, rx, ry, a, valueOf(k), p[2 * k], p[2 * k + 1]);
        // The outer vertex is the point a full value of 300 would reach, so a full slot touches
        // the outline. For slot 2 the value point is in entries 4 and 5, the vertex in 16 and 17.
        p[12 + 2 * k] = cx + ((sin8(a) * rx + 128) >> 8);
        p[13 + 2 * k] = cy + ((cos8(a) * ry + 128) >> 8);
    }
    Graphics* g = zrlib().currentGraphics;
    if (!g) return;
    g->setColor(0xFFFFFF);
    for (int32_t k = 0; k < kUpgradeSlots; ++k) {
        // The remainder joins slot 5 back to slot 0 and closes the outline.
        const int32_t n = (k + 1) % kUpgradeSlots;
        g->drawLine(p[12 + 2 * k], p[13 + 2 * k], p[12 + 2 * n], p[13 + 2 * n]);
    }
    // The filled shape is a fan of six triangles around the centre. A slot at 0 has its point on
    // the centre, which flattens both triangles beside it.
    for (int32_t k = 0; k < kUpgradeSlots; ++k) {
        const int32_t n = (k + 1) % kUpgradeSlots;
        g->setColor(0x405BA4);
        g->fillTriangle(p[2 * k], p[2 * k + 1], p[2 * n], p[2 * n + 1], cx, cy);
        g->setColor(0x0CC3DD);
        g->drawLine(p[2 * k], p[2 * k + 1], p[2 * n], p[2 * n + 1]);
    }
    g->setColor(0x808080);
    // Slots k and k + 3 have angles half a turn apart, such as 86 and 214, so three lines through
    // the centre cover all six axes.
    for (int32_t k = 0; k < 3; ++k)
        g->drawLine(p[12 + 2 * k], p[13 + 2 * k], p[12 + 2 * (k + 3)], p[13 + 2 * (k + 3)]);
    g->setColor(0xFFFF00);
    ASprite* upgrade = upgradeSprite();
    const IntArray* thresholds = levels().upgrades.upgradeThresholds;
    for (int32_t k = 0; k < kUpgradeSlots; ++k) {
        const int32_t level = UpgradeSlotLevel(k);
        // The tick marks the threshold of the slot's next level: entry 0 at level 0, entry 1 at
        // level 1. A slot at level 2 has none left. A threshold of 100 on a radius of 115 sits at
        // 115 * 100 / 300 = 38.
        if (level >= 2 || !thresholds || level >= thresholds->length()) continue;
        int32_t x = 0, y = 0;
        axisPoint(cx, cy, rx, ry, UpgradeAngle(k), (*thresholds)[level], x, y);
        frameDraw(upgrade, g, kTickFrame, x, y);
    }
}

void UpgradeSlotsDraw() {
    if (gameValues().levelScreens.qvgaLayout) {
        UpgradeSlotsDrawQvga();
        return;
    }
    // Offsets from the chart's outer vertices: slots 0 to 2 move left, 3 to 5 right, and slots 1
    // and 4 by less than the others.
    UpgradeSlotPlaces places{.dx = {-30, -22, -30, 30, 22, 30},
                             .dy = {-5, -5, -5, -5, -5, -5},
                             .nameX = flow().canvas.screenWidth / 2,
                             .nameY = 46};
    UpgradeSlotIconsPaint(places);
}

// Reads the vertices that UpgradeChartDraw stored in this paint; run earlier, it would place the
// icons by the previous chart.
void UpgradeSlotIconsPaint(const UpgradeSlotPlaces& places) {
    Graphics* g = zrlib().currentGraphics;
    if (!g) return;
    const UpgradeScreenState& u = upgradeScreen();
    ASprite* icons = iconSprite();
    for (int32_t k = 0; k < kUpgradeSlots; ++k) {
        const int32_t x = u.scratchPoints[12 + 2 * k] + places.dx[k];
        const int32_t y = u.scratchPoints[13 + 2 * k] + places.dy[k];
        const bool top = UpgradeSlotLevel(k) == 2;
        int32_t frame = kIconNormal + k;
        // The order decides which look wins: selection first, then the top level, then hidden.
        // Slot 3 selected at level 2 takes frame 23 + 3 = 26; hidden and neither selected nor at
        // the top it takes 29. Only slots 3 and 4 can be hidden, so two frames are enough.
        if (k == u.selected)
            frame = (top ? kIconSelectedTop : kIconSelected) + k;
        else if (top)
            frame = kIconTop + k;
        else if (UpgradeSlotHidden(k))
            frame = k == 3 ? kIconHidden3 : kIconHidden4;
        frameDraw(icons, g, frame, x, y);
    }
    // No palette is set here, so the name appears in whichever one the font has at this moment.
    if (ASprite* font2 = FontInSlot(kMenuFontSlot))
        StringDraw(font2, g, GameText(upgradeTexts().slotNameBase + u.selected), nullptr, places.nameX,
                   places.nameY, kAnchorTopCentre, true);
}

void UpgradeScreenDraw() {
    if (gameValues().levelScreens.qvgaLayout) {
        UpgradeScreenDrawQvga();
        return;
    }
    // The pads widen the help box by 25 on the left and pull it in by 13 on the right, so a layout
    // box 200 wide becomes 212.
    UpgradeTextsPaint(
        {.hintLeftPad = 25, .hintRightPad = -13, .coinGap = 50, .tickerTail = true, .tickerWrapPad = 11});
}

void UpgradeTextsPaint(const UpgradeTextPlaces& places) {
    Graphics* g = zrlib().currentGraphics;
    if (!g) return;
    const UpgradeScreenState& u = upgradeScreen();
    const int32_t h = flow().canvas.screenHeight;
    // The second layout is shifted by the screen height, which ties its points to the lower edge
    // on any screen size.
    const Layout top = layoutOf(kLayoutTop, 0), bottom = layoutOf(kLayoutBottom, h);
    ASprite* font1 = FontInSlot(1);
    ASprite* font2 = FontInSlot(kMenuFontSlot);
    textDraw(font2, g, 0, GameText(upgradeTexts().title), top.x(1), top.y(1), kAnchorCentre);
    if (UpgradeAfterLevel() && font1) {
        const int32_t left = top.x(2) - places.hintLeftPad;
        const int32_t width = top.x(3) + places.hintRightPad - left;
        const int32_t boxTop = top.y(2), boxBottom = top.y(3);
        String* help = GameText(upgradeTexts().help);
        if (width > 0)
            if (ShortArray* table = TextWrap(font1, help, width)) {
                if (0 < font1->m_paletteCount) font1->setPalette(0);
                TextBoxDraw(font1, g, help, table, left + width / 2, (boxTop + boxBottom) / 2, 0, -1,
                            kAnchorCentre, -1);
            }
    }
    const UpgradeState& points = levels().upgrades;
    // On a visit from pause the bank is still separate and has to be added. After a level,
    // UpgradeScreenEnter has already put it into levelPoints, and adding it here would count it
    // twice.
    const int32_t shown = flow().machine.previousState == kStatePause
                              ? points.levelPoints + points.bankedPoints
                              : points.levelPoints;
    String* balance = TextJoin(PoolText(pool::kEmpty), NumberText(shown));
    if (font2) {
        textDraw(font2, g, 3, balance, top.x(4), top.y(4), kAnchorCentre);
        StringSize(font2, balance, nullptr);
        // StringSize leaves its result in the shared textWidth, so it must be read before another
        // string is measured. The balance is centred, so its left edge is half a width back:
        // centre 400 and width 60 give 370, and a gap of 50 puts the coin at 320.
        const int32_t left = top.x(4) - flow().text.textWidth / 2;
        if (ASprite* coin = coinSprite(); coin && kCoinAnim < coin->m_animCount) {
            const int32_t frames = coin->getAFrameCount(kCoinAnim);
            // An animation without frames would make the remainder divide by zero. Halving the
            // counter holds each frame for two counts.
            if (frames > 0)
                SpriteAnimFrameDraw(coin, g, kCoinAnim, (zrlib().frameCount / 2) % frames,
                                    left - places.coinGap, top.y(4), 0, 0, 0);
        }
    }
    const int32_t value = valueOf(u.selected);
    const int32_t level = UpgradeLevelOf(value);
    if (font2) {
        String* name = GameText(upgradeTexts().slotNameBase + u.selected);
        textDraw(font2, g, 1, name, bottom.x(1), bottom.y(1), kAnchorLeft);
        StringSize(font2, name, nullptr);
        // The level text starts where the name ends, so it follows names of any length.
        const int32_t after = bottom.x(1) + flow().text.textWidth;
        String* levelLine =
            TextJoin(TextJoin(TextJoin(TextJoin(PoolText(pool::kOpenParen), GameText(upgradeTexts().points)),
                                       PoolText(pool::kSpace)),
                              NumberText(level)),
                     PoolText(pool::kCloseParen));
        textDraw(font1, g, 2, levelLine, after, bottom.y(1), kAnchorLeft);
    }
    if (level < 2) {
        const IntArray* thresholds = levels().upgrades.upgradeThresholds;
        // Progress is counted within the current level. With thresholds 100 and 300, a value of
        // 150 at level 1 reads 50 of 200. Without thresholds the range is 0 to 300; at level 2
        // nothing is shown.
        const int32_t lower = level == 0 || !thresholds ? 0 : (*thresholds)[level - 1];
        const int32_t upper = thresholds && level < thresholds->length() ? (*thresholds)[level] : kUpgradeTop;
        String* progress = TextJoin(
            TextJoin(TextJoin(PoolText(pool::kEmpty), NumberText(value - lower)), PoolText(pool::kSlash)),
            NumberText(upper - lower));
        textDraw(font1, g, 4, progress, bottom.x(2), bottom.y(2), kAnchorRight);
    }
    textDraw(font1, g, 4,
             TextJoin(TextJoin(GameText(upgradeTexts().points), PoolText(pool::kSpace)),
                      NumberText(level < 2 ? level + 1 : 2)),
             bottom.x(3), bottom.y(3), kAnchorLeft);
    if (font1) {
        // Label and body must be the ones tickerRestart measures, since tickerWidth comes from
        // there. Each slot owns three consecutive texts, of which pages 0 and 1 are used: slot 2
        // on page 1 reads the base plus 7.
        String* ticker = TextJoin(
            TextJoin(GameText(upgradeTexts().tickerLabelBase + u.tickerPage), PoolText(pool::kSpace)),
            GameText(upgradeTexts().slotTickerBase + 3 * u.selected + u.tickerPage));
        if (places.tickerTail)
            ticker = TextJoin(TextJoin(ticker, PoolText(pool::kSpace)), GameText(kTickerTail));
        if (ShortArray* table = TextWrap(font1, ticker, u.tickerWidth + places.tickerWrapPad)) {
            if (0 < font1->m_paletteCount) font1->setPalette(0);
            TextBoxDraw(font1, g, ticker, table, u.tickerX, bottom.y(4), 0, -1, kAnchorTopLeft, -1);
        }
    }
}

void UpgradeScreenElementsDraw() {
    Graphics* g = zrlib().currentGraphics;
    if (!g) return;
    const int32_t w = flow().canvas.screenWidth, h = flow().canvas.screenHeight;
    const Layout bottom = layoutOf(kLayoutBottom, h);
    // Point 8 is the highest one used here, so this single test covers the bar's corners, points 6
    // and 7, as well.
    if (!bottom.has(8)) return;
    const int32_t barX = bottom.x(6), barY = bottom.y(6);
    const int32_t barW = bottom.x(7) - barX, barH = bottom.y(7) - barY;
    int32_t value = valueOf(upgradeScreen().selected);
    const int32_t level = UpgradeLevelOf(value);
    int32_t span = 100;
    // The bar shows progress within the level, with fixed bounds: 0 to 100, then 100 to 300, then
    // the whole 300. A value of 150 at level 1 becomes 50 of 200, which fills 30 pixels of a bar
    // 120 wide.
    if (level == 1) {
        value -= 100;
        span = 200;
    } else if (level == 2) {
        span = kUpgradeTop;
    }
    if (barW == 0) return;
    ASprite* upgrade = upgradeSprite();
    frameDraw(upgrade, g, kBarFrame, bottom.x(8), bottom.y(8));
    // The frame is already painted, so an empty bar still shows its outline. A value of exactly
    // 100 at level 1 also ends here.
    if (value == 0) return;
    const int32_t fill = barW * value / span;
    // A full slot gets a solid bar, widened to cover the place of the end piece, instead of the
    // animation.
    if (value == kUpgradeTop) {
        const int32_t endW = hasFrame(upgrade, kBarEndFrame) ? upgrade->getFrameWidth(kBarEndFrame) : 0;
        g->setClip(barX, barY, endW + barW + 2, barH);
        g->setColor(kGold);
        g->fillRect(barX, barY, endW + barW + 2, barH);
    } else {
        // The animation is painted from the bar's left edge and the clip cuts it to the filled
        // length.
        g->setClip(barX, barY, fill, barH);
        if (upgrade && kBarAnim < upgrade->m_animCount && upgrade->getAFrameCount(kBarAnim) > 0)
            SpriteAnimFrameDraw(upgrade, g, kBarAnim,
                                (upgradeScreen().buyCounter / 2) % upgrade->getAFrameCount(kBarAnim), barX,
                                barY, 0, 0, 0);
        // The end piece sits just past the filled part, so the narrow clip has to go first or it
        // would be cut away.
        g->setClip(0, 0, w, h);
        const bool held = ZRLib::isKeyHeld(11) || ZRLib::isKeyHeld(5);
        // While either key is held the end piece stays on; otherwise it blinks, 200 ms on and 200
        // ms off.
        if (held || zrlib().elapsedTotal % kBlinkMs < kBlinkMs / 2)
            frameDraw(upgrade, g, kBarEndFrame, barX + fill + 1, barY);
    }
    // Gives later painters the whole screen again, as both branches above may leave a narrower
    // clip.
    g->setClip(0, 0, w, h);
}

void UpgradeScreenPaint() {
    if (gameValues().levelScreens.qvgaLayout) {
        UpgradeScreenPaintQvga();
        return;
    }
    UpgradeBackdropDraw();
    UpgradeChartDraw(kChartX, kChartY, kChartW, kChartH);
    UpgradeSlotsDraw();
    UpgradeScreenDraw();
    UpgradeScreenElementsDraw();
}

} // namespace kelvra
