// The layout painter: a screen's records in table order, one element painter per record type.
#include "game/ConstantTables.h"
#include "game/GameValues.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/GameCanvas.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/layout/Layout.h"
#include "game/flow/layout/LayoutElements.h"
#include "game/flow/layout/LayoutQvga.h"
#include "game/flow/text/BitmapText.h"
#include "game/levels/LevelsState.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/data/TextPack.h"
#include "gamelib/sound/GameSound.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/StringPool.h"
#include "runtime/lang/String.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

// Paints one screen by walking its records in the layout table and handing them, by type, to the
// element painters, which read their fields as numbered words of the record. LayoutDraw picks the
// variant, and LayoutRecordsDraw runs the walk, saving the clip once and putting it back after
// each record. Painting is not free of side effects: the text painter writes palette and scroll
// words back into the table, and back-frame records set the softkeys. The painters also consult
// the shared flow state, such as the page on top, the option focus and the loading flags, to
// decide whether a record shows.
constexpr int32_t kFormattedText = 157, kContinuePrompt = 22, kPromptFont = 2;
constexpr int32_t kDisabledPalette = 6, kTwoLayerPalette = 5;
constexpr int32_t kBannerFrame = 61, kBackFrame = 62, kBackFrameAlt = 63, kBackSoftkeyText = 2;
// Values of word 10 of a text record, which ties the text to a list and so to special treatment
// while painting.
constexpr int32_t kListMain = 1, kListSubtitles = 3, kListLevelTimes = 4, kListLevelNames = 7;
// An item record takes seven words, the stride that LayoutInListWindow also uses.
constexpr int32_t kWindowRows = 4, kItemWords = 7;

Graphics* graphics() {
    return zrlib().currentGraphics;
}

void selectPalette(ASprite* font, int32_t p) {
    if (p >= 0 && font->m_paletteCount > p) font->setPalette(p);
}

} // namespace

// A missing page array or an index outside it gives -1 as well, so callers can compare the result
// with screen numbers without checking first.
int32_t LayoutPageScreen() {
    const FlowStatics& f = flow();
    IntArray* screens = f.menus.menuPageScreens;
    const int32_t page = f.menus.menuPage;
    return screens && page >= 0 && page < screens->length() ? (*screens)[page] : -1;
}

namespace {

// The player moved by (dx, dy) for the one paint.
void drawPlayer(int32_t index, int32_t dx, int32_t dy) {
    ZRLibPlayer* p = LayoutPlayer(index);
    if (!p) return;
    // The shift is taken back after rendering because the player keeps its position between
    // paints; otherwise it would drift by (dx, dy) with each frame.
    p->m_x += dx;
    p->m_y += dy;
    PlayerRender(p);
    p->m_x -= dx;
    p->m_y -= dy;
}

// Texts that scroll when they are taller than their box. The two list cases depend on the page on
// top, not on the screen being painted, while the two scrolling texts qualify on either.
bool scrollsAsPage(int32_t t, int32_t list) {
    const int32_t screen = LayoutPageScreen();
    return (list == kListLevelTimes && screen == kScreenTextPages) ||
           (list == kListLevelNames && screen == kScreenLoading) ||
           t == gameValues().texts.scrollingTexts[0] || t == gameValues().texts.scrollingTexts[1];
}

// The option a value list belongs to: its focus flag and its setting; false for other lists.
bool optionOf(int32_t list, int8_t& focused, bool& on) {
    LayoutState& l = flow().layout;
    const ProgressState& p = levels().progress;
    // Two list numbers share each option, and both outputs stay untouched when the result is
    // false.
    switch (list) {
    case 5:
    case 9:
        focused = l.optionSoundFocused;
        on = gameSound().gameSoundEnabled;
        return true;
    case 6:
    case 10:
        focused = l.optionControlFocused;
        on = p.controlOption != 0;
        return true;
    case 14:
    case 15:
        focused = l.optionVibrationFocused;
        on = p.vibrationEnabled != 0;
        return true;
    default:
        return false;
    }
}

// Joins the slot's number of lives, the pooled separator and text t: if entry 1 of the table is 5,
// slot 1 gives 5, the separator, then the text. A missing table, text or string gives null, and
// the caller then paints nothing.
String* difficultyText(int32_t slot, int32_t t) {
    IntArray* lives = constantTables().baseLivesByDifficulty;
    String* text = zrtext::getString(t);
    if (!lives || slot >= lives->length() || !text) return nullptr;
    String* out = String::valueOf((*lives)[slot]);
    out = out ? out->concat(StringLiteralPool(pool::kSpace)) : nullptr;
    return out ? out->concat(text) : nullptr;
}

} // namespace

// Chooses the string, wraps it to the box, updates the record's scroll and palette words, then
// paints it in one or more layers. Early returns leave the clip narrowed to the box, which the
// record walk puts right.
void LayoutTextElementDraw(int32_t r, int32_t dx, int32_t dy) {
    FlowStatics& f = flow();
    LayoutState& l = f.layout;
    Graphics* g = graphics();
    int32_t x = LayoutWord(r, 3) + dx, y = LayoutWord(r, 4) + dy;
    const int32_t w = LayoutWord(r, 5), h = LayoutWord(r, 6);
    g->setClip(x, y, w, h);
    int32_t t = LayoutItemTextId(r);
    if (t == -1) return;
    // While a chosen level waits for confirmation, texts 60 to 70 are replaced by text 186 and
    // text 59 is hidden. The swap comes before the lookup, so the later tests see the new number.
    if (l.loadConfirmFirst) {
        if (t >= 60 && t <= 70) t = 186;
        if (t == 59) return;
    }
    if (f.transition.loadingPageDone && t == 59) return;
    const int32_t list = LayoutWord(r, 10);
    String* text = nullptr;
    if (t == kFormattedText) {
        text = l.layoutFormattedText;
    } else if (list >= 11 && list <= 13) {
        // The three difficulty texts share a place and show one at a time: list 12, for example,
        // appears only while slot 1 has the focus.
        if (l.menuFocusedSlot != list - 11) return;
        text = difficultyText(list - 11, t);
    } else {
        text = zrtext::getString(t);
    }
    // Bit 4 of word 9 asks for capitals. It is applied before wrapping, since capitals can differ
    // in width and so move the line breaks.
    if (text && (LayoutWord(r, 9) & 4)) text = text->toUpperCase();
    ASprite* font = FontInSlot(LayoutWord(r, 7));
    if (!text || !font) return;
    ShortArray* table = TextWrap(font, text, w);
    if (!table) return;
    // The first entry of the wrap table is the number of lines.
    const int32_t n = (*table)[0];
    const int32_t anchor = LayoutWord(r, 8);
    // The anchor bits follow the Graphics constants: 1 centres and 8 aligns right, 2 centres
    // vertically and 32 aligns to the bottom. The point moves to match, so a box 100 wide with bit
    // 1 is anchored 50 to the right of its left edge.
    if (anchor & 1)
        x += w / 2;
    else if (anchor & 8)
        x += w;
    if (anchor & 2)
        y += h / 2;
    else if (anchor & 32)
        y += h;
    // There is one gap fewer than lines: three lines of height 10 with spacing 2 take 34.
    const int32_t height = n * font->getFontHeight() + (n - 1) * font->getLineSpacing();
    if (scrollsAsPage(t, list)) {
        if (l.layoutTextRestart) {
            l.layoutTextRestart = 0;
            LayoutWordSet(r, 14, 0);
            LayoutScrollSet(r, 0);
        }
        // Word 14 is the scroll speed, and zero means not scrolling yet. The start time is
        // therefore taken once, on the first paint that finds the text too tall, and later paints
        // leave the running scroll alone.
        if (LayoutWord(r, 14) == 0) {
            if (height > h) {
                LayoutWordSet(r, 14, gameValues().interfaceLayouts.tickerSpeed);
                f.transition.levelTextScrollStart = f.machine.stateTime;
            } else {
                LayoutScrollSet(r, 0);
            }
        }
    }
    int8_t focused = 0;
    bool on = false;
    if (optionOf(list, focused, on)) {
        // The value of an option shows only while that option has the focus.
        if (!focused) return;
        IntArray* values = layoutList(list);
        // The list holds the text for on first and for off second. The record whose text matches
        // the present setting takes the palette in word 13, the other the one in word 12.
        const bool named = values && values->length() > 1 && LayoutWord(r, 1) == (*values)[on ? 0 : 1];
        LayoutWordSet(r, 11, LayoutWord(r, named ? 13 : 12));
    }
    // This follows the option step so that the disabled palette wins over whatever word 11 held
    // before.
    if ((t == 76 || t == 185 || list == 13) && !levels().progress.allLevelsFinished)
        LayoutWordSet(r, 11, kDisabledPalette);

    // The font is shared with other texts, so its palette is put back once the layers are painted.
    const int32_t saved = font->getCurrentPalette();
    const int32_t palette = LayoutWord(r, 11);
    font->setPalette(palette);
    // This override changes the font but not word 11, which is why the single-layer branch below
    // reads the palette back from the font.
    if ((t == 79 || t == 182) && !levels().progress.progressExists) selectPalette(font, kDisabledPalette);
    // Word 15 is the scroll offset, negative once the text has moved up; level names on the
    // loading screen sit three pixels lower.
    const int32_t top =
        y + LayoutWord(r, 15) + (list == kListLevelNames && LayoutPageScreen() == kScreenLoading ? 3 : 0);
    auto paint = [&](int32_t px, int32_t py) { TextBoxDraw(font, g, text, table, px, py, 0, n, anchor, -1); };
    const int32_t blink = constantTables().menuConfirmBlink;
    // Palette 5 is painted over a base in palette 4. Without the blink the upper layer is shifted
    // by one right and two up, so the base shows as an edge; during the blink the layers coincide.
    // A palette the font lacks is skipped, leaving the previous one selected.
    if (palette == kTwoLayerPalette) {
        selectPalette(font, 4);
        paint(x, top);
        if (blink > 0) {
            selectPalette(font, 0);
            paint(x, top);
            selectPalette(font, 5);
            paint(x, top);
        } else {
            selectPalette(font, 5);
            paint(x + 1, top - 2);
        }
    } else {
        const int32_t painted = font->getCurrentPalette();
        paint(x, top);
        if (blink >= 1 && painted != kDisabledPalette) {
            selectPalette(font, 0);
            paint(x, top);
        }
    }
    font->setPalette(saved);
    // Once the text has moved up by its full height, the scroll is set to the box height so that
    // it comes in again from below. A text 34 high wraps round at offset -34.
    if (LayoutWord(r, 15) <= -height) LayoutScrollSet(r, h);
}

namespace {

void spriteElementDraw(int32_t r, int32_t dx, int32_t dy) {
    if (flow().menus.menuPage == -1) return;
    const int32_t frame = LayoutWord(r, 1), s = LayoutPageScreen();
    const bool back = frame == kBackFrame || frame == kBackFrameAlt;
    if ((frame == kBannerFrame || back) && s == kScreenLoading) return;
    const LayoutState& l = flow().layout;
    const bool optionFocused = l.optionSoundFocused || l.optionControlFocused || l.optionVibrationFocused;
    if (frame == kBannerFrame &&
        (s == kScreenEnd || s == kScreenItem44 || (s == kScreenOptions && optionFocused)))
        return;
    // The back frames are not painted here; they announce the back softkey instead, except on the
    // two screens excluded below.
    if (back) {
        if (s != kScreenSoundQuestion && s != kScreenMainList) SoftkeysSet(kBackSoftkeyText, -1, 0);
        return;
    }
    ASprite* sprite = flow().canvas.layoutElementSprite;
    if (sprite && frame >= 0 && frame < sprite->getFrameCount())
        SpriteFrameDraw(sprite, graphics(), frame, LayoutWord(r, 2) + dx, LayoutWord(r, 3) + dy, 0, 0, 0);
}

} // namespace

void LayoutAnimElementDraw(int32_t r, int32_t dx, int32_t dy) {
    const FlowStatics& f = flow();
    if (!f.layout.loadConfirmFirst && !f.transition.loadingPageDone) {
        drawPlayer(LayoutWord(r, 1), dx, dy);
        return;
    }
    ASprite* font = FontInSlot(kPromptFont);
    String* prompt = zrtext::getString(kContinuePrompt);
    // The prompt shows for five frames out of ten and ignores dx and dy. It is centred an eighth
    // of the screen above the bottom: at height 320, around y 280.
    if (zrlib().frameCount % 10 < 5 && font && prompt)
        StringDrawSimple(font, graphics(), prompt, f.canvas.screenWidth / 2,
                         f.canvas.screenHeight - f.canvas.screenHeight / 8, 3, true);
}

void LayoutSelectorDraw(int32_t r, int32_t dx, int32_t dy) {
    ASprite* sprite = flow().canvas.layoutElementSprite;
    // Word 1 is the frame within the animation of word 4; a pair the sprite does not have paints
    // nothing.
    const int32_t animation = LayoutWord(r, 4), value = LayoutWord(r, 1);
    if (!sprite || animation < 0 || animation >= sprite->m_animCount) return;
    if (value < 0 || value >= sprite->getAFrameCount(animation)) return;
    SpriteAnimFrameDraw(sprite, graphics(), animation, value, LayoutWord(r, 2) + dx, LayoutWord(r, 3) + dy, 0,
                        0, 0);
}

void LayoutProgressDraw(int32_t r, int32_t dx, int32_t dy) {
    if (flow().transition.loadingPageDone) return;
    ZRLibPlayer* p = LayoutPlayer(LayoutWord(r, 1));
    IntArray* bounds = spriteStatics().rect ? spriteStatics().rect : newIntArray(4);
    if (!p || !p->m_sprite || p->m_animation < 0 || !bounds) return;
    // The bounds include the same offset that drawPlayer applies below, so the clip and the
    // picture stay aligned.
    SpriteAnimFrameBounds(p->m_sprite, bounds, p->m_animation, p->m_aframe, p->m_x + dx, p->m_y + dy,
                          p->m_flipFlags);
    const int32_t x1 = (*bounds)[0], y1 = (*bounds)[1], x2 = (*bounds)[2], y2 = (*bounds)[3];
    if (x2 < x1 || y2 < y1) return;
    // Shows the left part of the bar by narrowing the clip. Multiplying before dividing keeps the
    // fraction: from x 20 to 120 at 40 percent, the clip is 40 wide.
    graphics()->setClip(x1, y1, (x2 - x1) * flow().layout.loadingPercent / 100, y2 - y1);
    drawPlayer(LayoutWord(r, 1), dx, dy);
}

// Word 6 links to the item's text record; when that yields no text, the item's player in word 5
// stays hidden too.
void LayoutItemDraw(int32_t r, int32_t dx, int32_t dy) {
    if (LayoutItemTextId(LayoutWord(r, 6)) != -1) drawPlayer(LayoutWord(r, 5), dx, dy);
}

namespace {

int32_t decimalDigits(int32_t v) {
    int32_t k = 0;
    for (; v > 0; v /= 10)
        ++k;
    return k;
}

} // namespace

void LayoutNumberDraw(int32_t r, int32_t dx, int32_t dy) {
    Graphics* g = graphics();
    int32_t x = LayoutWord(r, 3) + dx, y = LayoutWord(r, 4) + dy;
    const int32_t w = LayoutWord(r, 5), h = LayoutWord(r, 6), digits = LayoutWord(r, 10);
    g->setClip(x, y, w, h);
    if (LayoutWord(r, 9) & 1) x += w / 2;
    if (LayoutWord(r, 9) & 2) y += h / 2;
    const int32_t v = LayoutItemCheck(r);
    String* text = StringLiteralPool(pool::kEmpty);
    String* pad = StringLiteralPool(pool::kPadDigit);
    // Pads on the left up to the width in word 10: 42 with a width of 4 gets two pad characters in
    // front.
    for (int32_t k = decimalDigits(v); text && pad && k < digits; ++k)
        text = text->concat(pad);
    if (text) text = text->concat(String::valueOf(v));
    ASprite* font = FontInSlot(LayoutWord(r, 7));
    if (!text || !font) return;
    const int32_t paletteAndAnchor = LayoutWord(r, 8);
    selectPalette(font, paletteAndAnchor);
    StringDrawSimple(font, g, text, x, y, paletteAndAnchor, false);
}

// Relies on the list's items standing next to each other in the table: with the first at 100 and
// four rows it looks at 100, 107, 114 and 121, skipping places that hold no item. A subtitle is
// reached through word 2 of the item's text.
bool LayoutInListWindow(int32_t r, bool subtitle, int32_t rows) {
    const int32_t first = flow().layout.menuListFirstItem;
    for (int32_t k = 0; k < rows; ++k) {
        const int32_t item = first + 7 * k;
        if (LayoutRecordType(item) != kLayoutItem) continue;
        const int32_t text = LayoutWord(item, 6);
        if (!subtitle && r == text) return true;
        if (subtitle && LayoutRecordType(text) == kLayoutText && r == LayoutWord(text, 2)) return true;
    }
    return false;
}

void LayoutRecordsDraw(int32_t screen, int32_t dx, int32_t dy, const LayoutScreenPainters& painters) {
    Graphics* g = graphics();
    int32_t first = 0, end = 0;
    if (!g || !LayoutScreenRecords(screen, first, end)) return;
    const FlowStatics& f = flow();
    const LayoutState& l = f.layout;
    const int32_t windowWords = kItemWords * painters.windowRows;
    const int32_t cx = g->getClipX(), cy = g->getClipY(), cw = g->getClipWidth(), ch = g->getClipHeight();
    // The step is the length of the record just handled, so the walk depends on word 0 holding a
    // valid type.
    for (int32_t r = first; r < end; r += LayoutRecordWords(LayoutWord(r, 0))) {
        switch (LayoutWord(r, 0)) {
        case kLayoutText: {
            const int32_t list = LayoutWord(r, 10);
            if (list == kListMain || list == kListSubtitles) {
                if (LayoutInListWindow(r, list == kListSubtitles, painters.windowRows))
                    LayoutTextElementDraw(r, dx, dy + l.menuListShift);
            } else {
                LayoutTextElementDraw(r, dx, dy);
            }
            break;
        }
        case kLayoutSpriteFrame:
            painters.spriteElement(r, dx, dy);
            break;
        case kLayoutAnim:
            if (f.machine.currentState != kStateMainMenu) break;
            // Player 0 is left out while the selection behind the loading holds a level.
            if (LayoutRecordSelectionKind(l.menuLoadingSelection) == kSelectionLevel && LayoutWord(r, 1) == 0)
                break;
            painters.animElement(r, dx, dy);
            break;
        case kLayoutSelector:
            LayoutSelectorDraw(r, dx, dy);
            break;
        case kLayoutProgress:
            LayoutProgressDraw(r, dx, dy);
            break;
        case kLayoutItem: {
            const int32_t text = LayoutWord(r, 6);
            // Items whose text is in the main list show only inside the window, which is 28 words
            // long for four rows; other items are not tied to it.
            const bool listed = LayoutRecordType(text) == kLayoutText && LayoutWord(text, 10) == kListMain;
            if (!listed)
                LayoutItemDraw(r, dx, dy);
            else if (r >= l.menuListFirstItem && r < l.menuListFirstItem + windowWords)
                LayoutItemDraw(r, dx, dy + l.menuListShift);
            break;
        }
        case kLayoutNumber:
            LayoutNumberDraw(r, dx, dy);
            break;
        default:
            break;
        }
        g->setClip(cx, cy, cw, ch);
        // An exception raised by one record is dropped so that it does not carry over into the
        // next.
        dropPendingException();
    }
}

void LayoutDraw(int32_t screen, int32_t dx, int32_t dy) {
    if (gameValues().interfaceLayouts.qvgaPainters) {
        LayoutDrawQvga(screen, dx, dy);
        return;
    }
    LayoutRecordsDraw(screen, dx, dy,
                      {.windowRows = kWindowRows,
                       .spriteElement = spriteElementDraw,
                       .animElement = LayoutAnimElementDraw});
}

} // namespace kelvra
