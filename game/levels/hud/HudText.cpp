/*
 * Builds the short strings shown during play and paints or measures them through a font slot. A
 * label or counter is joined in a string buffer, then handed to the painting and measuring
 * functions, which look their font up again on each call. A missing buffer, font, Graphics or text
 * ends in null, 0 or no painting, so callers may pass results straight on.
 */
#include "game/levels/hud/HudText.h"
#include "game/GameValues.h"

#include "game/flow/FlowState.h"
#include "game/flow/text/BitmapText.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/data/TextPack.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/StringPool.h"
#include "runtime/lang/String.h"
#include "runtime/lang/StringBuffer.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

// Appends s unless it is null: the string buffer would write "null" for a missing text.
StringBuffer* appendText(StringBuffer* b, String* s) {
    return b && s ? b->append(s) : b;
}

} // namespace

String* HudLabel(int32_t n) {
    String* padding = StringLiteralPool(pool::kLabelPadding);
    StringBuffer* b = StringBuffer::create();
    appendText(b, padding);
    appendText(b, zrtext::getString(gameValues().texts.slotLabelBase + n));
    appendText(b, padding);
    return b ? b->toString() : nullptr;
}

String* HudCounterText(int32_t value) {
    StringBuffer* b = StringBuffer::create();
    appendText(b, StringLiteralPool(pool::kCounterPrefix));
    if (b) b->append(value);
    return b ? b->toString() : nullptr;
}

void HudTextDraw(int32_t font, String* text, int32_t x, int32_t y, int32_t anchor) {
    ASprite* f = FontInSlot(font);
    javax_microedition_lcdui_Graphics* g = zrlib().currentGraphics;
    if (!f || !g || !text) return;
    if (f->m_paletteCount > 0) f->setPalette(0);
    StringDraw(f, g, text, nullptr, x, y, anchor, true);
}

int32_t HudTextWidth(int32_t font, String* text) {
    ASprite* f = FontInSlot(font);
    if (!f || !text) return 0;
    StringSize(f, text, nullptr);
    // StringSize leaves its result in the shared text state, so the width has to be read before
    // another text is measured.
    return flow().text.textWidth;
}

} // namespace kelvra
