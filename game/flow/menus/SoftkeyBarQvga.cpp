// kelvra_qvga's softkey bar: text labels at the screen's bottom corners and the pause icon.
#include "game/flow/FlowState.h"
#include "game/flow/menus/MenuPaintQvga.h"
#include "game/flow/menus/SoftkeyBar.h"
#include "game/flow/text/BitmapText.h"
#include "game/levels/LevelsState.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/data/TextPack.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/lcdui/Graphics.h"

namespace kelvra {

namespace {

// MIDP anchor bits: 36 is LEFT (4) plus BOTTOM (32) and 40 is RIGHT (8) plus BOTTOM, so each label
// grows inward from its own corner.
constexpr int32_t kLeftBottom = 36, kRightBottom = 40;
constexpr int32_t kLabelInset = 3;
constexpr int32_t kArrow = -2, kPauseCommand = 8;
constexpr int32_t kPauseIconFrame = 89;
constexpr int32_t kArrowColour = 0xFFFFFF;

// The pause icon shows only over play with nothing in front of it.
bool pauseIconShown() {
    return !flow().popup.popupUp && !levels().play.levelTextActive;
}

} // namespace

void SoftkeyBarDrawQvga(javax_microedition_lcdui_Graphics* g) {
    ASprite* font = FontInSlot(kMenuFontSlot);
    if (!font || !g) return;
    // The font is shared and other painters leave their own palette selected, so palette 0 is
    // picked before the labels.
    if (font->m_paletteCount > 0) font->setPalette(0);
    const SoftkeyState& s = flow().softkeys;
    const int32_t w = zrlib().screenWidth.load(), h = zrlib().screenHeight.load();
    // An id of -2 paints a down arrow and -1 paints nothing; other ids are text ids, apart from 8
    // on the right.
    if (s.softkeyLeft == kArrow) {
        g->setColor(kArrowColour);
        g->fillTriangle(0, h - 9, 10, h - 9, 5, h - 1);
    } else if (s.softkeyLeft != -1) {
        StringDraw(font, g, zrtext::getString(s.softkeyLeft), nullptr, kLabelInset, h, kLeftBottom, true);
    }
    if (s.softkeyRight == kArrow) {
        g->setColor(kArrowColour);
        g->fillTriangle(w - 9, h - 9, w - 1, h - 9, w - 4, h - 1);
    } else if (s.softkeyRight == kPauseCommand) {
        ASprite* elements = flow().canvas.layoutElementSprite;
        // A sprite with fewer than 90 frames has no frame 89 and is left alone.
        if (pauseIconShown() && elements && kPauseIconFrame < elements->getFrameCount())
            SpriteFrameDraw(elements, g, kPauseIconFrame, w, h, 0, 0, 0);
    } else if (s.softkeyRight != -1) {
        StringDraw(font, g, zrtext::getString(s.softkeyRight), nullptr, w - kLabelInset, h, kRightBottom,
                   true);
    }
}

} // namespace kelvra
