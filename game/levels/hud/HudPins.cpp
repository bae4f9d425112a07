// HUD pins: up to six labels with a leader line, each pointing at a world position. When all six are in
// use, a new pin replaces the one farthest behind the hero (to its left); pins at or ahead of the hero
// stay.
#include <algorithm>

#include "game/entities/core/Entity.h"
#include "game/levels/hud/Hud.h"
#include "game/levels/hud/HudText.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/world/camera/Parallax.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/lcdui/Graphics.h"

namespace kelvra {

namespace {

constexpr int32_t kMapLayer = 3;
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kTick = 10;
constexpr int32_t kAnchorLeftBottom = 36, kAnchorRightBottom = 40;

IntArray* pinTable() {
    IntArray* t = levelLoad().hud.hudPinTable;
    return t && t->length() >= kHudPinCount * kHudPinInts ? t : nullptr;
}

// Pins lie one after another, so field kSide of pin 2 is int 5 * 2 + 3 = 13. The index is
// unchecked: t must come from pinTable and p must be 0 to 5.
int32_t& pinInt(IntArray* t, int32_t p, int32_t field) {
    return (*t)[kHudPinInts * p + field];
}

} // namespace

void HudPinAdd(int32_t x, int32_t y, int32_t a, int32_t side, int32_t id) {
    IntArray* t = pinTable();
    if (!t) return;
    const cEntity* hero = entityTable().heroEntity;
    // Hero positions are in 1/256 pixel while pins use whole pixels; adding 128 rounds to the
    // nearest, so 25500 becomes 100.
    const int64_t hx = hero ? (int64_t(hero->x) + 128) >> 8 : 0;
    int32_t freePin = -1, behind = -1;
    int64_t farthest = 0;
    for (int32_t p = 0; p < kHudPinCount; ++p) {
        const int32_t px = pinInt(t, p, hudpin::kX);
        // The same id at the same place is already pinned: its value and side stay as they were.
        // The free pin is only noted below, so that the scan still finds a duplicate behind it.
        if (pinInt(t, p, hudpin::kId) == id && px == x && pinInt(t, p, hudpin::kY) == y) return;
        if (px == -1) {
            if (freePin == -1) freePin = p;
            continue;
        }
        // With the hero at 500 and pins at 450, 200 and 600 the distances are 50, 300 and -100, so
        // the pin at 200 is chosen. On a tie the earlier pin wins.
        if (hx - px > farthest) {
            farthest = hx - px;
            behind = p;
        }
    }
    const int32_t target = freePin != -1 ? freePin : behind;
    // All pins are in use and none is behind the hero, so the new one is dropped.
    if (target == -1) return;
    pinInt(t, target, hudpin::kX) = x;
    pinInt(t, target, hudpin::kY) = y;
    pinInt(t, target, hudpin::kValue) = a;
    pinInt(t, target, hudpin::kSide) = side;
    pinInt(t, target, hudpin::kId) = id;
}

void HudPinRemove(int32_t id) {
    IntArray* t = pinTable();
    for (int32_t p = 0; t && p < kHudPinCount; ++p) {
        // Frees the first match only; another pin with the same id at a different place stays.
        if (pinInt(t, p, hudpin::kId) != id) continue;
        for (int32_t i = 0; i < kHudPinInts; ++i)
            pinInt(t, p, i) = -1;
        return;
    }
}

void HudPinsDraw() {
    IntArray* t = pinTable();
    javax_microedition_lcdui_Graphics* g = zrlib().currentGraphics;
    if (!t || !g) return;
    const int32_t viewX = TileLayerViewX(kMapLayer), viewY = TileLayerOrigin(kMapLayer);
    for (int32_t p = 0; p < kHudPinCount; ++p) {
        if (pinInt(t, p, hudpin::kX) == -1) continue;
        // No visibility test: the clip cuts what lies off screen.
        const int32_t sx = pinInt(t, p, hudpin::kX) - viewX, sy = pinInt(t, p, hudpin::kY) - viewY;
        String* label = HudLabel(pinInt(t, p, hudpin::kId));
        const int32_t width = HudTextWidth(kHudLabelFont, label);
        g->setColor(kWhite);
        const bool right = pinInt(t, p, hudpin::kSide) != 0;
        // The pin's position is the corner where the two lines meet. With sx 100 and width 40, a
        // right-hand label is underlined from 100 to 140 and its tick runs down to 90; a left-hand
        // one spans 60 to 100 with the tick down to 110.
        if (right) {
            g->drawLine(sx, sy, sx + width, sy);
            g->drawLine(sx, sy, sx - kTick, sy + kTick);
        } else {
            g->drawLine(sx - width, sy, sx, sy);
            g->drawLine(sx, sy, sx + kTick, sy + kTick);
        }
        HudTextDraw(kHudLabelFont, label, sx, sy - 1, right ? kAnchorLeftBottom : kAnchorRightBottom);
    }
}

} // namespace kelvra
