/*
 * Walks the effect pool once in record order and paints each live record at its place in the view,
 * so later records cover earlier ones. Positions come from the pool's integers, while the
 * animation comes from the player of the same index, which is moved to the screen position just
 * before it is rendered. Timed particles bypass their player and become filled squares computed
 * from their emitter's fields. Bad emitter and launcher offsets are reported and only the piece
 * that needed them is left out.
 */
#include "game/world/paint/PoolPaint.h"

#include "game/world/camera/Parallax.h"
#include "game/world/map/PlayMap.h"
#include "game/world/paint/PaintState.h"
#include "game/world/paint/Shadows.h"
#include "game/world/pool/EffectPool.h"
#include "game/world/pool/Emitters.h"
#include "game/world/pool/PoolState.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/lcdui/Graphics.h"

namespace kelvra {

namespace {

constexpr int32_t kParticleKind = 6, kLaunchedKind = 2, kWeaponKind = 1;
constexpr int32_t kHiddenWeaponAnim = 209;

// Channel by channel from the start colour to the end colour, t of life L lived.
int32_t lerpColour(int32_t c0, int32_t c1, int32_t t, int32_t life) {
    // Needs a life other than 0. A channel going from 255 to 0 at t = 25 of 100 gives 255 - 63 =
    // 192, as the division truncates toward zero.
    int32_t out = 0;
    for (int32_t shift : {16, 8, 0}) {
        const int32_t a = (c0 >> shift) & 0xFF, b = (c1 >> shift) & 0xFF;
        out |= ((a + (b - a) * t / life) & 0xFF) << shift;
    }
    return out;
}

void timedParticleDraw(Graphics* g, int32_t e, int32_t damage, int32_t sx, int32_t sy) {
    const int32_t life = EmitterField(e, emitter::kLife);
    // The particle carries its remaining life, so the lived part is the difference. With life 60,
    // 20 left and sizes 8 to 2, t is 40 and the side is 8 - 6 * 40 / 60 = 4. A life of 0 or less
    // gives t = 0 over 1: start size and colour, and no division by zero.
    const int32_t t = life > 0 ? life - ParticleLifeOf(damage) : 0;
    const int32_t l = life > 0 ? life : 1;
    const int32_t s0 = EmitterField(e, emitter::kSizeStart), s1 = EmitterField(e, emitter::kSizeEnd);
    const int32_t n = s0 + (s1 - s0) * t / l;
    g->setColor(
        lerpColour(EmitterField(e, emitter::kColourStart), EmitterField(e, emitter::kColourEnd), t, l));
    g->fillRect(sx - n / 2, sy - n / 2, n, n);
}

void tetherDraw(int32_t launcherOffset, int32_t sy, int32_t viewX, int32_t viewY) {
    const ShortArray* table = effectState().launchers;
    // The offset must be the first word of a whole launcher record, hence the remainder test
    // beside the range test.
    if (!table || launcherOffset < 0 || launcherOffset % kLauncherWords != 0 ||
        launcherOffset + kLauncherWords > table->length()) {
        ReportPaintIndex("tether launcher", launcherOffset);
        return;
    }
    const int32_t lx = (*table)[launcherOffset + launcher::kX] - viewX;
    const int32_t ly = (*table)[launcherOffset + launcher::kY] - viewY;
    // Two mirrored shadow halves meet at the launcher's x. The painter adds d to y, so sy cancels
    // out and the image is centred on ly; the height difference only chooses the image size.
    ShadowFlatDraw(0, ly - sy, lx, sy, 1, 0);
    ShadowFlatDraw(0, ly - sy, lx, sy, 0, 0);
}

} // namespace

void PoolRecordsDraw() {
    const IntArray* pool = effectState().effectPool;
    Graphics* g = zrlib().currentGraphics;
    if (!pool || !effectState().effectPlayers || !g) return;
    const int32_t viewX = TileLayerViewX(kPlayMapLayer), viewY = TileLayerOrigin(kPlayMapLayer);
    for (int32_t i = 0; i < kPoolRecordCount && (i + 1) * kPoolRecordInts <= pool->length(); ++i) {
        const int32_t r = i * kPoolRecordInts;
        const int32_t kind = (*pool)[r + poolrec::kKind];
        if (kind == poolrec::kFree || kind == 11 || kind == 12) continue;
        // Pool positions are in 1/256 pixel; adding 128 rounds to the nearest pixel, so 384 (1.5)
        // becomes 2.
        const int32_t sx = (((*pool)[r + poolrec::kX] + 128) >> 8) - viewX;
        const int32_t sy = (((*pool)[r + poolrec::kY] + 128) >> 8) - viewY;
        ZRLibPlayer* player = poolPlayer(i);
        if (kind == kParticleKind) {
            const int32_t damage = (*pool)[r + poolrec::kDamage];
            const int32_t e = EmitterOfParticle(damage);
            // Checked before any emitter field is read. A particle whose emitter is not timed goes
            // on to the player path below.
            if (!EmitterOffsetValid(e)) {
                ReportPaintIndex("particle emitter", e);
                continue;
            }
            if (EmitterHasState(e, emitter::kTimed)) {
                timedParticleDraw(g, e, damage, sx, sy);
                continue;
            }
        }
        // Drawn before the player, so the object itself lies on top.
        if (kind == kLaunchedKind && player && player->m_animation == 0)
            tetherDraw((*pool)[r + poolrec::kLauncher], sy, viewX, viewY);
        if (kind == kWeaponKind && player && player->m_animation == kHiddenWeaponAnim) continue;
        if (!animShown(player)) continue;
        player->m_x = sx;
        player->m_y = sy;
        PlayerRender(player);
    }
}

} // namespace kelvra
