// kelvra_qvga's menu-screen paint: the softkeys stay as the screens set them and no prompt blinks.
#include "game/flow/FlowState.h"
#include "game/flow/menus/MenuPaintQvga.h"
#include "game/flow/menus/MenuScreens.h"
#include "gamelib/core/ZRLib.h"
#include "runtime/lcdui/Graphics.h"

namespace kelvra {

namespace {

constexpr int32_t kScreenWidth = 320, kScreenHeight = 240;

} // namespace

void MenuScreenDrawQvga() {
    Graphics* g = zrlib().currentGraphics;
    if (!g) return;
    MenuBackgroundDraw(g, kScreenWidth, kScreenHeight);
    MenuPagesDraw();
    g->setClip(0, 0, kScreenWidth, kScreenHeight);
}

} // namespace kelvra
