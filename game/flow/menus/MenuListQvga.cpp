// kelvra_qvga's menu list: text rows without touch-button plates, the selected one over a dark bar.
#include "game/flow/FlowState.h"
#include "game/flow/menus/MenuList.h"
#include "game/flow/menus/MenuPaintQvga.h"
#include "game/flow/menus/SoftkeyBar.h"
#include "game/flow/text/BitmapText.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/lcdui/Graphics.h"

namespace kelvra {

namespace {

constexpr int32_t kRowStep = 43, kHalfStep = kRowStep / 2;
constexpr int32_t kBarX = 11, kBarWidth = 299, kBarColour = 0x222222;
constexpr int32_t kPaletteNormal = 0, kPaletteDisabled = 2, kPaletteSelected = 5;
constexpr int32_t kAnchorCentre = 3;

} // namespace

// The half step is 43 / 2 = 21 in whole pixels, so the block sits slightly low: with seven rows y0
// is centreY - 126 and the middle row lands at centreY + 3.
void MenuListDrawQvga(javax_microedition_lcdui_Graphics* g, int32_t centreY) {
    const MenuState& m = flow().menus;
    ASprite* font = FontInSlot(kMenuFontSlot);
    // An empty list has to stop here, because the row index below is taken modulo menuItemCount.
    if (!g || !font || m.menuItemCount < 1) return;
    const int32_t n = menuVisibleCount();
    const int32_t y0 = centreY - (n - 1) * kHalfStep;
    const int32_t x = zrlib().screenWidth.load() / 2;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t y = y0 + kRowStep * i;
        const int32_t entry = menuEntryAt((m.menuScrollTop + i) % m.menuItemCount);
        String* label = menuEntryLabel(font, entry);
        // menuEntryLabel leaves the height of the label it measured in textHeight, so this is read
        // after that call and anew for each row.
        const int32_t h = flow().text.textHeight;
        // Bit 31 marks a disabled entry and makes it negative. The test comes first, so a disabled
        // row gets no bar even when selected.
        if (entry < 0) {
            font->setPalette(kPaletteDisabled);
        } else if (m.menuScrollTop + i == m.menuSelection) {
            font->setPalette(kPaletteSelected);
            g->setColor(kBarColour);
            g->fillRect(kBarX, y - h / 2, kBarWidth, h);
        } else {
            font->setPalette(kPaletteNormal);
        }
        if (label) StringDraw(font, g, label, nullptr, x, y, kAnchorCentre, false);
    }
}

} // namespace kelvra
