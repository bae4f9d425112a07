// A stand-in for the title screen until the menus land: on black, the title picture centred, text 218
// below it with font 1 and text 22 blinking with font 2. No key acts.
#include "game/flow/FlowState.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/menus/TitleScreen.h"
#include "game/flow/text/BitmapText.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/data/TextPack.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"

namespace kelvra {

namespace {

constexpr int32_t kTitleText = 218, kPressText = 22;
// MIDP anchor bits: 17 is HCENTER (1) plus TOP (16), 3 is HCENTER plus VCENTER (2).
constexpr int32_t kAnchorTopCentre = 17, kAnchorCentre = 3;
constexpr int32_t kBlinkMs = 500;

// Null when there are no slots, when the slot lies past their end or when it is empty; paint then
// leaves that text out.
ASprite* font(int32_t slot) {
    ObjectArray* slots = flow().canvas.fontSlots;
    return slots && slot < slots->length() ? static_cast<ASprite*>((*slots)[slot]) : nullptr;
}

void paint() {
    const FlowStatics& f = flow();
    Graphics* g = zrlib().currentGraphics;
    if (!g) return;
    const int32_t w = f.canvas.screenWidth, h = f.canvas.screenHeight;
    g->setClip(0, 0, w, h);
    g->setColor(0x000000);
    g->fillRect(0, 0, w, h);
    int32_t below = h / 2;
    ObjectArray* images = f.canvas.imageSlots;
    if (auto* title = images && images->length() > 0 ? static_cast<Image*>((*images)[0]) : nullptr) {
        // The picture sits a sixteenth of the height above the middle and the text follows its
        // lower edge. On a screen 320 high with a picture 200 high the centre is 140, the edge 240
        // and the text starts at 248; without a picture it starts at 168.
        g->drawImage(title, w / 2, h / 2 - h / 16, kAnchorCentre);
        below = h / 2 - h / 16 + title->getHeight() / 2;
    }
    if (ASprite* font1 = font(1); font1 && zrtext::getString(kTitleText))
        StringDrawSimple(font1, g, zrtext::getString(kTitleText), w / 2, below + 8, kAnchorTopCentre, false);
    // Shown for the first 500 ms in the state, hidden for the next 500, and so on.
    if (ASprite* font2 = font(2);
        font2 && zrtext::getString(kPressText) && f.machine.stateTime / kBlinkMs % 2 == 0)
        StringDrawSimple(font2, g, zrtext::getString(kPressText), w / 2, h - h / 10, kAnchorCentre, false);
}

} // namespace

void TitleScreenRegister() {
    StateHandlerRegister(kStateTitle, [](cGame*, int32_t message) {
        // Messages other than paint are ignored, so this handler does not leave the state by
        // itself.
        if (message == kMsgPaint) paint();
    });
}

} // namespace kelvra
