/*
 * Paints a tinted, flattened and rippling picture of an entity on the canvas. OverlayImagesDraw
 * runs the stages in order: the entity is rendered into the scratch image, read into the pixel
 * buffer, tinted, squeezed to half its height and drawn in shifted strips. The stages pass their
 * work on only through that image and buffer, so their order matters and other users of the buffer
 * must not come between them. Each stage checks the scratch size itself and does nothing without
 * one.
 */
#include "game/world/paint/Overlay.h"

#include <algorithm>

#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/entities/hero/Hero.h"
#include "game/flow/FlowState.h"
#include "game/world/WorldState.h"
#include "game/world/camera/Parallax.h"
#include "game/world/map/PlayMap.h"
#include "game/world/paint/Shadows.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"

namespace kelvra {

namespace {

constexpr uint32_t kKey = 0xFFFF00FFu;
constexpr int32_t kTint = 0x9999FF;
constexpr int32_t kQuarterTurn = 64;

Image* base() {
    return world().tables.overlayBaseImage;
}

// The scratch image's size, 0 x 0 when it or its buffer is missing or the buffer is too short.
bool scratch(int32_t& w, int32_t& h) {
    Image* image = base();
    const IntArray* px = world().tables.overlayPixels;
    w = h = 0;
    // The product is taken in 64 bits so it cannot overflow; once it fits the buffer, later loops
    // may use w * h as a plain int.
    if (!image || !px || int64_t(image->getWidth()) * image->getHeight() > px->length()) return false;
    w = image->getWidth();
    h = image->getHeight();
    return true;
}

} // namespace

void OverlayImagesDraw(cEntity* entity, int32_t x, int32_t y, int32_t width, int32_t height) {
    // Cuts off the part left of the canvas: x = -10 with width 50 becomes x = 0 with width 40.
    if (x < 0) {
        width += x;
        x = 0;
    }
    if (y < 0) {
        height += y;
        y = 0;
    }
    int32_t w = 0, h = 0;
    if (width < 1 || height < 1 || !entity || !scratch(w, h)) return;
    height = std::min(height, h);
    width = std::min(width, w);
    OverlayEntityRender(entity, x, y);
    OverlayPixelsRead();
    OverlayPixelsTint(kTint);
    OverlayRowsHalve();
    Graphics* g = zrlib().currentGraphics;
    if (!g) return;
    g->setClip(x, y, width, height);
    OverlayWaveDraw(x, y, width, height);
    // Leaves the clip on the area above y, so later painting on this Graphics stays there until
    // the clip is set again.
    g->setClip(0, 0, flow().canvas.screenWidth, y);
}

void OverlayEntityRender(cEntity* entity, int32_t x, int32_t y) {
    int32_t w = 0, h = 0;
    if (!entity || !scratch(w, h)) return;
    Graphics* g = base()->getGraphics();
    if (!g) return;
    ZRLibStatics& z = zrlib();
    // Painting goes through these globals, so both are saved, pointed at the scratch image and put
    // back at the end. A return added in between would leave later painting in the scratch image.
    Graphics* current = z.currentGraphics;
    Graphics* drawing = z.drawGraphics;
    z.currentGraphics = g;
    ZRLib::setGraphics(g);
    g->setClip(0, 0, w, h);
    g->setColor(static_cast<int32_t>(kKey & 0xFFFFFF));
    g->fillRect(0, 0, w, h);
    // Relative to the overlay's corner: an entity at screen x 100 with x = 80 lands at 20 in the
    // scratch image.
    const int32_t rx = ((entity->x + 128) >> 8) - TileLayerViewX(kPlayMapLayer) - x;
    const int32_t ry = ((entity->y + 128) >> 8) - TileLayerOrigin(kPlayMapLayer) - y;
    if (entity == entityTable().heroEntity) {
        // The shadow's halves twice each, as the hero's own shadow is drawn darker.
        for (int32_t half : {0, 0, 1, 1})
            ShadowFlatDraw(0, 0, rx, ry, half, 0);
    }
    // The player keeps these scratch coordinates afterwards, so a later painter has to set its
    // own.
    if (ZRLibPlayer* player = entity->player) {
        player->m_x = rx;
        player->m_y = ry;
        PlayerRender(player);
    }
    z.currentGraphics = current;
    z.drawGraphics = drawing;
}

void OverlayPixelsRead() {
    int32_t w = 0, h = 0;
    if (scratch(w, h)) base()->getRGB(world().tables.overlayPixels, 0, w, 0, 0, w, h);
}

void OverlayPixelsTint(int32_t rgb) {
    int32_t w = 0, h = 0;
    if (!scratch(w, h)) return;
    IntArray& px = *world().tables.overlayPixels;
    const uint32_t c = uint32_t(rgb);
    for (int32_t i = 0; i < w * h; ++i) {
        const uint32_t p = uint32_t(px[i]);
        // Key pixels become clear whatever rgb is; -1 leaves the others untinted.
        if (p == kKey) {
            px[i] = 0;
        } else if (rgb != -1) {
            // Alpha stays and each colour channel is averaged with the tint: 51 with 0x99, which
            // is 153, gives 102.
            uint32_t out = p & 0xFF000000u;
            for (int32_t shift : {16, 8, 0})
                out |= ((((p >> shift) & 0xFF) + ((c >> shift) & 0xFF)) / 2) << shift;
            px[i] = static_cast<int32_t>(out);
        }
    }
}

void OverlayRowsHalve() {
    int32_t w = 0, h = 0;
    if (!scratch(w, h)) return;
    int32_t* px = world().tables.overlayPixels->data();
    // Even row r moves up to r / 2. Going upwards through r, a target row has already been
    // handled, so no row still to be copied is lost. With h = 8, rows 2, 4 and 6 land on 1, 2 and
    // 3, and the lower half ends up clear.
    for (int32_t r = 0; r < h; ++r) {
        if (r % 2 == 0 && r != 0) {
            std::copy_n(px + r * w, w, px + (r / 2) * w);
            std::fill_n(px + r * w, w, 0);
        }
        if (r > h / 2) std::fill_n(px + r * w, w, 0);
    }
}

void OverlayWaveDraw(int32_t x, int32_t y, int32_t width, int32_t height) {
    int32_t w = 0, h = 0;
    Graphics* g = zrlib().currentGraphics;
    if (width < 0 || height < 0 || !g || !scratch(w, h)) return;
    width = std::min(width, w);
    height = std::min(height, h);
    GameTables& t = world().tables;
    const int32_t step = gameValues().worldPaint.overlayWaveStep;
    int32_t phase = t.overlayPixelsState;
    const CanvasState& canvas = flow().canvas;
    // A strip is two rows high, and r + 1 < h keeps both inside the buffer. phase is a local copy
    // that moves on by step per strip, which bends the picture into a wave.
    for (int32_t r = 0; r + 1 < h && r < height; r += 2, phase += step) {
        // With 64 units to a quarter turn this is the cosine of phase; 128 rounds the result, so a
        // sine value of 256 shifts the strip by 2 pixels.
        const int32_t shift = (128 + 2 * ZRLib::sin(kQuarterTurn - phase)) >> 8;
        ZRLib::drawRGBClipped(g, canvas.screenWidth, canvas.screenHeight, t.overlayPixels, w, 0, r, x + shift,
                              y + r, width, 2, true);
    }
    // The stored starting phase moves only on even frames, which makes the wave travel at half the
    // frame rate.
    if (zrlib().frameCount % 2 == 0) t.overlayPixelsState += step;
}

} // namespace kelvra
