/*
 * Paints the two softkeys in the bottom corners and draws texts of one or several lines in the
 * bitmap fonts. The softkey ids come from the shared softkey state, where -1 leaves a side empty,
 * and the running program's values may hand the whole bar to the other painter. Texts with line
 * feeds are cut into ranges that reach StringDraw through the shared textRangeStart and
 * textRangeEnd, which must be back at -1 before anything else is drawn.
 */
#include "game/flow/menus/SoftkeyBar.h"

#include "game/GameValues.h"
#include "game/flow/FlowState.h"
#include "game/flow/menus/MenuPaintQvga.h"
#include "game/flow/text/BitmapText.h"
#include "game/flow/touch/Pointer.h"
#include "gamelib/core/JavaInt.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/data/TextPack.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/SpriteFont.h"
#include "runtime/lang/String.h"

namespace kelvra {

namespace {

// Graphics anchors: left 4 or right 8, each combined with bottom 32.
constexpr int32_t kLeftBottom = 36, kRightBottom = 40;
constexpr int32_t kLabelInset = 5, kLabelLift = 20;
constexpr int32_t kVCenter = 2, kBottom = 32;

// Whether the drag lies strictly inside touch rectangle `which` (0 left, 1 right) of the softkeys.
bool draggedOver(int32_t which) {
    IntArray* rects = flow().touch.touchRectsSoftkeys;
    // Each rectangle takes four values, so the right softkey needs an array of at least eight.
    if (!rects || rects->length() < 4 * (which + 1)) return false;
    const int32_t* r = rects->data() + 4 * which;
    return PointerDraggedInRect(r[0], r[1], r[2], r[3]);
}

} // namespace

void SoftkeyBarDraw(javax_microedition_lcdui_Graphics* g) {
    if (gameValues().interfaceLayouts.qvgaPainters) {
        SoftkeyBarDrawQvga(g);
        return;
    }
    ASprite* font = FontInSlot(kMenuFontSlot);
    if (!font) return;
    if (font->m_paletteCount > 0) font->setPalette(0);
    const SoftkeyState& s = flow().softkeys;
    ASprite* button = flow().canvas.buttonSprite;
    const int32_t w = zrlib().screenWidth.load(), h = zrlib().screenHeight.load();
    if (s.softkeyLeft != -1) {
        if (button)
            SpriteFrameDraw(button, g, draggedOver(0) ? kButtonLeftPressed : kButtonLeft, 0,
                            h - s.softkeyButtonHeight, 0, 0, 0);
        // Drawn after the button so that the label lies on top of it.
        StringDraw(font, g, zrtext::getString(s.softkeyLeft), nullptr, kLabelInset, h - kLabelLift,
                   kLeftBottom, true);
    }
    if (s.softkeyRight != -1) {
        if (button)
            SpriteFrameDraw(button, g, draggedOver(1) ? kButtonRightPressed : kButtonRight,
                            w - s.softkeyButtonWidth, h - s.softkeyButtonHeight, 0, 0, 0);
        StringDraw(font, g, zrtext::getString(s.softkeyRight), nullptr, w - kLabelInset, h - kLabelLift,
                   kRightBottom, true);
    }
}

void SoftkeyBarDrawChecked(javax_microedition_lcdui_Graphics* g) {
    SoftkeyBarDraw(g);
    // Changed after painting: an id of 0 or 8 is still handed to this call's paint and leaves its
    // side empty from the next one on.
    SoftkeyState& s = flow().softkeys;
    if (s.softkeyLeft == 0 || s.softkeyLeft == 8) s.softkeyLeft = -1;
    if (s.softkeyRight == 0 || s.softkeyRight == 8) s.softkeyRight = -1;
}

void StringDrawLines(ASprite* font, javax_microedition_lcdui_Graphics* g, String* text, int32_t x, int32_t y,
                     int32_t anchor, int32_t first, int32_t end) {
    if (!font || !text) return;
    // Counted first, so the array holds exactly first - 1, every line feed and end.
    const int32_t lines = stringFindAll(text, first, end, '\n', nullptr);
    // One slot more than there are lines, as each line lies between two neighbours: "ab\ncd" from
    // 0 to 5 gives -1, 2, 5, hence the ranges 0 to 2 and 3 to 5.
    IntArray* breaks = newIntArray(lines + 1);
    if (!breaks) return;
    stringFindAll(text, first, end, '\n', breaks);
    const int32_t step = jint::add(font->getFontHeight(), font->getLineSpacing());
    if (anchor & kBottom)
        y = jint::sub(y, jint::mul(lines - 1, step));
    else if (anchor & kVCenter)
        y = jint::sub(y, jint::mul(lines - 1, step) / 2);
    TextState& t = flow().text;
    for (int32_t i = 0; i < lines; ++i) {
        // The added 1 steps over the line feed, and turns the leading first - 1 into first.
        t.textRangeStart = (*breaks)[i] + 1;
        t.textRangeEnd = (*breaks)[i + 1];
        StringDraw(font, g, text, nullptr, x, y, anchor, false);
        y = jint::add(y, step);
    }
    // Back to no range, or the next StringDraw would cut its own text by the last line's limits.
    t.textRangeStart = -1;
    t.textRangeEnd = -1;
}

void StringDrawWholeLines(ASprite* font, javax_microedition_lcdui_Graphics* g, String* text, int32_t x,
                          int32_t y, int32_t anchor) {
    if (text) StringDrawLines(font, g, text, x, y, anchor, 0, text->length());
}

void PaletteTextDraw(int32_t slot, int32_t palette, String* text, int32_t x, int32_t y, int32_t anchor) {
    ASprite* font = FontInSlot(slot);
    if (!font) return;
    // A palette the font does not have is ignored, and the text keeps the one set last.
    if (palette >= 0 && palette < font->m_paletteCount) font->setPalette(palette);
    StringDraw(font, zrlib().currentGraphics, text, nullptr, x, y, anchor, true);
}

} // namespace kelvra
