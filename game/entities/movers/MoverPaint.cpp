// The movers' paints: 46 and 75-85 at their screen origin with a shaded copy below and to the right
// (46's drawn small through the scaling effect; kelvra_qvga paints the 46 copy from level sprite 11 and
// 75-85 without one), 48 and 57 on the map while their frame is on screen.
#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityBoxes.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityFrame.h"
#include "game/entities/creatures/CreatureRecord.h"
#include "game/entities/movers/MoverGeometry.h"
#include "game/entities/movers/Movers.h"
#include "game/world/camera/CameraState.h"
#include "game/world/camera/Parallax.h"
#include "game/world/map/PlayMap.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"

namespace kelvra {

using creature::recordAt;
using mover::originX;
using mover::originY;
using mover::rx;
using mover::ry;

namespace {

// Paints a mover by placing its animation player at picture coordinates and handing over to
// EntityDraw. The shaded copy goes first and may use the same player and sprite, so Type46Draw and
// Type75to85Draw set place and palette again before the mover itself. Types 46 and 75-85 hold
// picture positions and are skipped while word 2 of their record is -1; 48 and 57 hold map
// positions, from which the view origin is taken.
constexpr int32_t kIdle = -1;
constexpr int32_t kShadeOffset = 30;
constexpr int32_t kTrainShadeX = 10, kTrainShadeY = 15;
constexpr int32_t kShadeSlotQvga = 11;
constexpr int32_t kShadePalette = 1, kHitPalette = 2;
constexpr int32_t kHitState = 2;

void placePlayer(cEntity* e, int32_t x, int32_t y) {
    if (!e->player) return;
    e->player->m_x = x;
    e->player->m_y = y;
}

// A missing sprite counts as having no palettes, so a test against the count also covers null.
int32_t paletteCount(const ASprite* s) {
    return s ? s->m_paletteCount : 0;
}

// The shaded copy: palette 1 when the sprite has one, at (x, y), then the screen effect switched off.
// 75-85 draw it at whatever scale their player holds.
void shadeCopy(cEntity* e, int32_t x, int32_t y) {
    if (paletteCount(e->sprite) > 1) e->sprite->setPalette(kShadePalette);
    placePlayer(e, x, y);
    if (e->player) PlayerRender(e->player);
    ZRLib::setEffectParams(kMoverShadeEffect, false);
}

bool onScreenAt(cEntity* e, int32_t dx, int32_t dy) {
    // The box lands in the shared rectangle and has to be read before anything else fills it.
    EntityDefaultRect(e);
    const IntArray& r = *entityConstants().sharedRect;
    return RectOnScreen(r[0] + dx, r[1] + dy, r[2] + dx, r[3] + dy);
}

} // namespace

void MoverFrameCopyDraw(const cEntity* e, int32_t slot, int32_t x, int32_t y) {
    const ZRLibPlayer* p = e ? e->player : nullptr;
    ASprite* from = levelSprite(slot);
    if (!p || !from || p->m_animation < 0 || p->m_aframe < 0 || p->m_flipFlags < 0 || p->m_flipFlags > 7)
        return;
    // The other sprite is asked for the player's own animation and frame numbers and may not have
    // them; then no copy is painted.
    if (SpriteHasAFrame(from, p->m_animation, p->m_aframe))
        SpriteAnimFrameDraw(from, zrlib().currentGraphics, p->m_animation, p->m_aframe, x, y,
                            p->getTransform(), 0, 0);
}

void MoverShadeScaleSet(cEntity* e) {
    // The effect stays on for whatever is drawn next, so the caller must switch it off after the
    // copy, as shadeCopy() does.
    zrlib().effectFlags |= 1 << kMoverShadeEffect;
    if (e && e->player) e->player->m_scale = kMoverShadeScale;
}

void Type46Draw(cEntity* e) {
    if (!e || recordAt(e, 2) == kIdle) return;
    // Words 5 and 6 shift the picture from the position: x = 2560 (pixel 10) with 100 in word 5
    // paints at 110, and the copy at 140.
    const int32_t x = recordAt(e, 5) + rx(e), y = recordAt(e, 6) + ry(e);
    if (gameValues().movers.plainPaints) {
        MoverFrameCopyDraw(e, kShadeSlotQvga, x + kShadeOffset, y + kShadeOffset);
    } else {
        MoverShadeScaleSet(e);
        shadeCopy(e, x + kShadeOffset, y + kShadeOffset);
    }
    // The copy may have left palette 1 set on the sprite.
    if (e->sprite && e->palette >= 0 && e->palette < paletteCount(e->sprite))
        e->sprite->setPalette(e->palette);
    placePlayer(e, x, y);
    EntityDraw(e);
}

void Type75to85Draw(cEntity* e) {
    if (!e || recordAt(e, 2) == kIdle || camera().hazardImmune) return;
    const bool noCopy = e->type == kMoverFirst75 || e->type == 82;
    if (!gameValues().movers.plainPaints && !noCopy) shadeCopy(e, rx(e) + kTrainShadeX, ry(e) + kTrainShadeY);
    if (e->sprite) {
        // Palette 2 needs a sprite with at least three palettes; with fewer, a hit mover keeps its
        // own.
        if (e->state == kHitState && paletteCount(e->sprite) > kHitPalette)
            e->sprite->setPalette(kHitPalette);
        else
            e->sprite->setPalette(e->palette);
    }
    placePlayer(e, rx(e), ry(e));
    EntityDraw(e);
}

void Type48Draw(cEntity* e) {
    if (!e) return;
    const int32_t dx = recordAt(e, 3), dy = recordAt(e, 4);
    if (!onScreenAt(e, dx, dy)) return;
    // From map to picture: pixel 500 with the view at 420 and 10 in word 3 gives 90.
    placePlayer(e, rx(e) - originX() + dx, ry(e) - originY() + dy);
    EntityDraw(e);
}

void Type57Draw(cEntity* e) {
    if (!e || !onScreenAt(e, 0, 0)) return;
    placePlayer(e, rx(e) - originX(), ry(e) - originY());
    EntityDraw(e);
}

} // namespace kelvra
