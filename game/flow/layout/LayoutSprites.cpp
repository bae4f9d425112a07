// The interface sprites that the layouts paint with, and the page strip they start from.
#include "game/GameValues.h"
#include "game/flow/FlowState.h"
#include "game/flow/layout/Layout.h"
#include "game/flow/layout/LayoutQvga.h"
#include "game/flow/loading/Transition.h"
#include "gamelib/data/Pack.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/StringPool.h"
#include "runtime/lang/StringCText.h"
#include "runtime/platform/Debug.h"
#include "runtime/platform/Program.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

// Loads the sprites that the layouts paint with into the shared canvas state, then puts the menu
// page strip back on its first page. MenuSpritesLoad hands over to the kelvra_qvga loader when the
// program's row of GameValues asks for it, and both loaders use the same failure report and strip
// reset. Sprites already present are kept, but the strip is reset on every successful call. The
// scan band is built last, from the canvas size, and only once.
constexpr int32_t kBackgroundEntry = 0, kElementEntry = 1, kButtonEntry = 2;
constexpr int32_t kAllPalettes = 0xFFFFFF;
constexpr int32_t kSoftkeyButtonFrame = 3;
constexpr int32_t kScanBandColour = 0x08F8F8, kScanBandTop = 23;

} // namespace

// Both programs' loaders come here with the first entry that stayed null. A null pack name prints
// as "?", so the report itself cannot fail on it.
void InterfaceSpriteMissing(int32_t entry) {
    String* name = StringLiteralPool(pool::kPackInterface);
    const std::string what =
        "pack \"" + (name ? toCText(name) : std::string("?")) + "\" entry " + std::to_string(entry);
    DebugPrintf("The interface sprites cannot be used: %s\n", what.c_str());
    stopProgram(EssentialDataMessage(what));
}

// The arrays are created once and then reused, and only slot 0 is rewritten. Its offset 0 is the
// base from which prepareNextPage adds up later pages.
void MenuPageStripReset() {
    FlowStatics& f = flow();
    LayoutState& l = f.layout;
    f.menus.menuPage = 0;
    if (!f.menus.menuPageScreens) f.menus.menuPageScreens = newIntArray(kMenuPageCount);
    if (!l.menuPageOffsets) l.menuPageOffsets = newShortArray(kMenuPageCount);
    if (f.menus.menuPageScreens) (*f.menus.menuPageScreens)[0] = kScreenMainList;
    if (l.menuPageOffsets) (*l.menuPageOffsets)[0] = 0;
    l.menuScrollX = 0;
    l.menuScrollLeft = 0;
    l.menuPendingSelection = -1;
    l.menuLoadingSelection = -1;
}

void MenuSpritesLoad() {
    if (gameValues().interfaceLayouts.qvgaPainters) {
        MenuSpritesLoadQvga();
        return;
    }
    FlowStatics& f = flow();
    CanvasState& c = f.canvas;
    // One missing sprite is enough to load all three again.
    if (!c.layoutBackgroundSprite || !c.layoutElementSprite || !c.buttonSprite) {
        PackOpen(StringLiteralPool(pool::kPackInterface));
        c.layoutBackgroundSprite = PackSpriteLoadDefault(kBackgroundEntry, kAllPalettes, false, false);
        // The elements are painted every frame: their module images are made once and the raw data dropped.
        c.layoutElementSprite = PackSpriteLoadDefault(kElementEntry, kAllPalettes, true, true);
        c.buttonSprite = PackSpriteLoadDefault(kButtonEntry, kAllPalettes, false, false);
        // Frame 3 exists only from four frames up; with fewer, the softkey size keeps its earlier
        // value.
        if (c.buttonSprite && c.buttonSprite->getFrameCount() > kSoftkeyButtonFrame) {
            f.softkeys.softkeyButtonWidth = c.buttonSprite->getFrameWidth(kSoftkeyButtonFrame);
            f.softkeys.softkeyButtonHeight = c.buttonSprite->getFrameHeight(kSoftkeyButtonFrame);
        }
        PackStreamClose();
        // Whatever exception loading left pending is dropped, because the null checks below decide
        // the outcome.
        dropPendingException();
        // The menus cannot be shown or left without them: the program stops, naming what is missing.
        const int32_t missing = !c.layoutBackgroundSprite ? kBackgroundEntry
                                : !c.layoutElementSprite  ? kElementEntry
                                : !c.buttonSprite         ? kButtonEntry
                                                          : -1;
        if (missing != -1) {
            InterfaceSpriteMissing(missing);
            return;
        }
    }
    MenuPageStripReset();
    LayoutState& l = f.layout;

    // The scan band fades in from transparent at its top row.
    const int32_t bandWidth = c.screenWidth / 4, bandHeight = c.screenHeight / 4;
    // With a 240-pixel screen height the band has 60 rows: alpha is 0 in row 0, 75 in row 30 and
    // 147 in row 59.
    if (!l.scanBandPixels && bandWidth > 0 && bandHeight > 0) {
        l.scanBandPixels = newIntArray(bandWidth * bandHeight);
        for (int32_t j = 0; l.scanBandPixels && j < bandHeight; ++j)
            for (int32_t i = 0; i < bandWidth; ++i)
                (*l.scanBandPixels)[j * bandWidth + i] = (150 * j / bandHeight) << 24 | kScanBandColour;
        // Places the band's lower edge at row 23: for 60 rows the top is -37, stored as -9472.
        l.scanBandY = (kScanBandTop - bandHeight) * 256;
    }
}

} // namespace kelvra
