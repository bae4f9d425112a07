// kelvra_qvga's interface sprites: the background and the elements, no touch-button sprite and no scan
// band.
#include "game/flow/FlowState.h"
#include "game/flow/layout/Layout.h"
#include "game/flow/layout/LayoutQvga.h"
#include "gamelib/data/Pack.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/StringPool.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

constexpr int32_t kBackgroundEntry = 0, kElementEntry = 1;
constexpr int32_t kAllPalettes = 0xFFFFFF;

} // namespace

void MenuSpritesLoadQvga() {
    CanvasState& c = flow().canvas;
    if (!c.layoutBackgroundSprite || !c.layoutElementSprite) {
        PackOpen(StringLiteralPool(pool::kPackInterface));
        c.layoutBackgroundSprite = PackSpriteLoadDefault(kBackgroundEntry, kAllPalettes, false, false);
        // Palette 0 takes its transparency from the last palette before any module image is made from it;
        // then the images are made once, as kelvra_vga makes them, and the raw data dropped.
        ASprite* elements = PackSpriteLoadDefault(kElementEntry, kAllPalettes, false, false);
        if (elements && elements->m_paletteCount > 0) {
            elements->setPaletteAlphaFromLast(0);
            for (int32_t p = 0; p < elements->m_paletteCount; ++p)
                if (elements->getPalette(p)) elements->buildCacheImages(p, 0, -1, -1);
            elements->freeRawData();
        }
        c.layoutElementSprite = elements;
        PackStreamClose();
        dropPendingException();
        const int32_t missing = !c.layoutBackgroundSprite ? kBackgroundEntry
                                : !c.layoutElementSprite  ? kElementEntry
                                                          : -1;
        if (missing != -1) {
            InterfaceSpriteMissing(missing);
            return;
        }
    }
    MenuPageStripReset();
}

} // namespace kelvra
