// kelvra_qvga's list pages: the level list, options and sound pages of the front end (states 7, 8, 9)
// and the in-game sound page (12). Their items, keys and targets are kelvra_vga's; they show seven rows,
// offer the left softkey 0 beside back, and paint at 320 x 240 positions.
#include "game/flow/FlowState.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/menus/MenuList.h"
#include "game/flow/menus/MenuScreens.h"
#include "game/flow/menus/MenuScreensQvga.h"
#include "game/flow/canvas/GameStatesQvga.h"
#include "game/flow/popup/PopupQvga.h"
#include "game/flow/menus/SoftkeyBar.h"
#include "game/flow/text/BitmapText.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/data/TextPack.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"

namespace kelvra {

namespace {

constexpr int32_t kListLevels = 1, kListOptions = 2, kListSound = 3;
constexpr int32_t kVisibleRows = 7;
constexpr int32_t kLeftSoftkey = 0, kRightSoftkey = 2;
// The title and list positions are the centres of the two panels below: 10 + 300 / 2 = 160 across,
// 10 + 20 / 2 = 20 for the title strip, and 40 + 180 / 2 = 130 for the list box.
constexpr int32_t kTitleX = 160, kTitleY = 20, kListY = 130;
constexpr int32_t kAnchorCentre = 3, kAnchorTopLeft = 20;
// The colour call keeps only the colour, so the page is opaque blue.
constexpr int32_t kBehindMenuColour = static_cast<int32_t>(0x800000FFu);

struct Panel {
    int32_t x, y, w, h;
};
constexpr Panel kPanels[] = {{10, 40, 300, 180}, {10, 10, 300, 20}};

enum class Backdrop { Black, TitlePicture, Blue };

// Draws only when a repaint is asked for or the program has just resumed. The flag is cleared at
// the end, so whatever changes the page's look must raise it again.
void paint(int32_t title, Backdrop backdrop) {
    FlowStatics& f = flow();
    Graphics* g = zrlib().currentGraphics;
    if (!g || (!f.machine.repaintFlag && !zrlib().resumed.load())) return;
    const int32_t w = f.canvas.screenWidth, h = f.canvas.screenHeight;
    ObjectArray* images = f.canvas.imageSlots;
    // Without an image array, or with an empty first slot, the title page falls back to the black
    // fill.
    Image* picture = backdrop == Backdrop::TitlePicture && images && images->length() > 0
                         ? static_cast<Image*>((*images)[0])
                         : nullptr;
    if (backdrop == Backdrop::Blue) {
        SceneBehindMenuDrawQvga();
    } else {
        g->setClip(0, 0, w, h);
        if (picture) {
            g->drawImage(picture, 0, 0, kAnchorTopLeft);
        } else {
            g->setColor(0x000000);
            g->fillRect(0, 0, w, h);
        }
    }
    // While a popup is up only the backdrop is painted, and the repaint flag is still cleared.
    if (!f.popup.popupUp) {
        // This leaves the clip at the transition band, so the title and rows drawn after it are
        // cut to the same width as the panels.
        menuGaugeDrawQvga(g, kMenuBoxFill, kMenuBoxBorder);
        if (ASprite* font = FontInSlot(kMenuFontSlot); font && zrtext::getString(title))
            StringDrawSimple(font, g, zrtext::getString(title), kTitleX, kTitleY, kAnchorCentre, false);
        MenuListDraw(g, kListY);
    }
    // Widens the clip again, which the gauge narrowed to the band; later drawing in the frame
    // would otherwise be cut to it.
    g->setClip(0, 0, w, h);
    f.machine.repaintFlag = 0;
}

// kelvra_vga's page runs every message but the paint; its enter is followed by the rows and softkeys.
void listPage(cGame* game, int32_t message, void (*page)(cGame*, int32_t), int32_t list, int32_t title,
              Backdrop backdrop) {
    if (message == kMsgPaint) {
        paint(title, backdrop);
        return;
    }
    page(game, message);
    if (message != kMsgEnter) return;
    // Runs after the shared enter, because the remembered row is checked against the item count
    // that holds at this moment.
    menuSelectionRestore(list, kVisibleRows);
    SoftkeysSetQvga(kRightSoftkey, kLeftSoftkey, 0);
}

} // namespace

void State7LevelSelectQvga(cGame* game, int32_t message) {
    listPage(game, message, State7LevelSelect, kListLevels, 49, Backdrop::TitlePicture);
}

void State8OptionsQvga(cGame* game, int32_t message) {
    listPage(game, message, State8Options, kListOptions, 43, Backdrop::Black);
}

void State9SoundQvga(cGame* game, int32_t message) {
    listPage(game, message, State9Sound, kListSound, 13, Backdrop::Black);
}

// Shares its remembered row with state 9, since both pass the same list id; only the title and the
// backdrop differ.
void State12PauseSoundQvga(cGame* game, int32_t message) {
    listPage(game, message, State12PauseSound, kListSound, 14, Backdrop::Blue);
}

void SceneBehindMenuDrawQvga() {
    Graphics* g = zrlib().currentGraphics;
    if (!g) return;
    const CanvasState& c = flow().canvas;
    g->setClip(0, 0, c.screenWidth, c.screenHeight);
    g->setColor(kBehindMenuColour);
    g->fillRect(0, 0, c.screenWidth, c.screenHeight);
}

// Fills both panels before outlining either. The fill colour has to be set first, because the
// region fill copies the shared tile. The band clip is left in place for the caller.
void menuGaugeDrawQvga(Graphics* g, int32_t fill, int32_t outline) {
    if (!g) return;
    menuBandClip(g);
    fillBufferColor(fill);
    for (const Panel& p : kPanels)
        imageRegionDrawClipped(p.x, p.y, p.w, p.h);
    g->setColor(outline);
    for (const Panel& p : kPanels)
        g->drawRect(p.x, p.y, p.w, p.h);
}

} // namespace kelvra
