#include "game/levels/play/HeroContact.h"

#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityBoxes.h"
#include "game/entities/core/EntityTileContact.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/levels/loading/LevelLoaders.h"
#include "game/world/LevelTables.h"
#include "game/world/WorldState.h"
#include "game/world/camera/Camera.h"
#include "game/world/features/AttachZones.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/features/WorldServicesStandIn.h"
#include "game/world/map/PlayMap.h"
#include "game/world/map/SpatialGrid.h"
#include "game/world/paint/GeneratedImages.h"
#include "game/world/pool/Emitters.h"
#include "game/world/pool/PoolState.h"
#include "gamelib/core/Geometry.h"
#include "gamelib/core/JavaInt.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/tile/TileLayers.h"

namespace kelvra {

namespace {

// Behaviour flags of the contact pass.
constexpr int32_t kFlagTouchLeft = 2;  // a solid entity touches this one's left side this frame
constexpr int32_t kFlagTouchRight = 3; // ... its right side
constexpr int32_t kFlagSolid = 4;
constexpr int32_t kFlagTouchedByHero = 8; // set on the type-92 entity the hero touches
constexpr int32_t kTypeMarkedByTouch = 92;
constexpr int32_t kStateDefeated = 4;

// Tiles of layer 4 whose attribute is 9 throw up particles under a moving hero; the hero in state 19
// throws them up even standing still.
constexpr int32_t kParticleLayer = 4;
constexpr int32_t kParticleAttribute = 9;
constexpr int32_t kHeroStateEmitsStill = 19;
constexpr int32_t kParticleChance = 50; // of 100: a draw above it emits nothing
constexpr int32_t kLargeParticleDraw = 25;

int32_t pixel(int32_t v) {
    return jint::add(v, 128) >> 8;
}

int32_t sign(int32_t v) {
    return (v > 0) - (v < 0);
}

// Whether the entity's box, moved to pixel column x, touches no solid tile. The tile test rebuilds the
// box at the entity's position; the contact pass keeps every box as it was at the start of the pass,
// so the box is put back.
bool freeAt(cEntity* e, int32_t x) {
    const int32_t left = e->boxLeft, top = e->boxTop, right = e->boxRight, bottom = e->boxBottom;
    const bool free = EntityBoxHitsTestRectAt(e, jint::shl(x, 8), e->y);
    e->boxLeft = left;
    e->boxTop = top;
    e->boxRight = right;
    e->boxBottom = bottom;
    return free;
}

// Where the hero and a solid entity E that overlaps it by w pixels go, by who moved this frame. hx, ex
// are their pixel columns, dh, de the pixels each moved; the results start as hx, ex.
void separate(cEntity* hero, cEntity* e, int32_t hx, int32_t ex, int32_t dh, int32_t de, int32_t w,
              int32_t& newH, int32_t& newE) {
    if (dh == 0 && de == 0) {
        // Half the overlap each, away from each other; each only where it is free.
        const int32_t h = w / 2;
        const int32_t away = hx >= ex ? h : jint::neg(h);
        if (freeAt(hero, jint::add(hx, away))) newH = jint::add(hx, away);
        if (freeAt(e, jint::sub(ex, away))) newE = jint::sub(ex, away);
    } else if (de == 0) {
        // The hero walked in: it goes back out, or pushes E when it cannot.
        const int32_t t = jint::mul(hx != ex ? sign(jint::sub(hx, ex)) : -sign(dh), w);
        if (freeAt(hero, jint::add(hx, t)))
            newH = jint::add(hx, t);
        else
            newE = jint::sub(ex, t);
    } else if (dh == 0) {
        // E walked in: the same with the roles exchanged.
        const int32_t t = jint::mul(ex != hx ? sign(jint::sub(ex, hx)) : -sign(de), w);
        if (freeAt(e, jint::add(ex, t)))
            newE = jint::add(ex, t);
        else
            newH = jint::sub(hx, t);
    } else if (sign(dh) != sign(de)) {
        // Closing in from both sides: both back to where the frame started.
        if ((hx < ex && dh > 0) || (hx > ex && dh < 0)) {
            newH = pixel(hero->prevX);
            newE = pixel(e->prevX);
        }
    } else if ((dh > 0 && hx < ex) || (dh < 0 && hx > ex)) {
        // The same way: the one behind gives way, without a tile test.
        newH = jint::sub(hx, jint::mul(sign(dh), w));
    } else {
        newE = jint::sub(ex, jint::mul(sign(de), w));
    }
}

void touch(cEntity* hero, cEntity* e) {
    const int32_t hx = pixel(hero->x), ex = pixel(e->x);
    const int32_t w = jint::sub(zrlib().rectRight, zrlib().rectLeft);
    if (e->type == kTypeMarkedByTouch) EntitySetFlag(e, kFlagTouchedByHero);
    if (hx < ex) {
        EntitySetFlag(hero, kFlagTouchRight);
        EntitySetFlag(e, kFlagTouchLeft);
    } else {
        EntitySetFlag(hero, kFlagTouchLeft);
        EntitySetFlag(e, kFlagTouchRight);
    }
    int32_t newH = hx, newE = ex;
    separate(hero, e, hx, ex, jint::sub(hx, pixel(hero->prevX)), jint::sub(ex, pixel(e->prevX)), w, newH,
             newE);
    // Whole pixels: the fraction of a moved position is dropped.
    if (newH != hx) hero->x = jint::shl(newH, 8);
    if (newE != ex) e->x = jint::shl(newE, 8);
}

} // namespace

void HeroContactPass() {
    cEntity* hero = entityTable().heroEntity;
    if (!hero) return;
    EntityClearFlag(hero, kFlagTouchLeft);
    EntityClearFlag(hero, kFlagTouchRight);
    if (!EntityHasFlag(hero, kFlagSolid) && !entityTable().heroContactForced) return;
    ShortArray* grid = world().grid.entityGrid;
    if (!grid) return;
    const int32_t hx = pixel(hero->x), hy = pixel(hero->y);
    const int32_t n = GridQueryEntities(grid, hx, hy, hx, hy);
    const int32_t layer = EntityLayerOf(hero);
    for (int32_t i = 0; i < n; ++i) {
        auto* e = static_cast<cEntity*>((*world().grid.gridEntitiesResult)[i]);
        if (!e || e == hero || EntityLayerOf(e) != layer || e->state == kStateDefeated ||
            !EntityHasFlag(e, kFlagSolid))
            continue;
        EntityClearFlag(e, kFlagTouchLeft);
        EntityClearFlag(e, kFlagTouchRight);
        if (!RectIntersect(hero->boxLeft, hero->boxTop, hero->boxRight, hero->boxBottom, e->boxLeft,
                           e->boxTop, e->boxRight, e->boxBottom))
            continue;
        touch(hero, e);
    }
}

void AttachZonesUpdate() {
    world().tables.heroOnAttachZone = 0;
    ShortArray* zones = features().attachZoneTable;
    if (!zones) return;
    // Word 18 of a zone holds its flags; bit 0 set = idle.
    for (int32_t first = 0; first + kAttachZoneWords <= zones->length(); first += kAttachZoneWords)
        if (!((*zones)[first + kAttachZoneWords - 1] & 1)) AttachZoneUpdate(first);
    HeroZoneInteraction(AttachZoneHeroCheck());
}

void MapVisibleRangeUpdate() {
    cEntity* hero = entityTable().heroEntity;
    if (!world().level.tileAttributes || !hero) return;
    EntityRectUpdate(hero);
    const int32_t t = PlayMapTileSize();
    if (t < 1) return;
    const auto bound = [](int32_t v, int32_t count) { return v < 0 ? 0 : v > count - 1 ? count - 1 : v; };
    const int32_t columns = PlayMapColumns(), rows = PlayMapRows();
    const int32_t c0 = bound(hero->boxLeft / t, columns),
                  c1 = bound(jint::add(hero->boxRight, t) / t, columns);
    const int32_t r0 = bound(hero->boxTop / t, rows), r1 = bound(jint::add(hero->boxBottom, t) / t, rows);
    const bool still = hero->vx == 0 && hero->vy == 0 && hero->state != kHeroStateEmitsStill;
    for (int32_t c = c0; c < c1; ++c)
        for (int32_t r = r0; r < r1; ++r) {
            const int32_t tile = TileLayerScroll(kParticleLayer, c, r);
            if (tile == kTileEmptyCell || TileAttributeGet(tile) != kParticleAttribute ||
                (zrlib().frameCount & 1) || still)
                continue;
            // The shared generator's draw, taken under its monitor.
            const int32_t n = ZRLib::random(0, 100);
            if (n > kParticleChance) continue;
            const int32_t e = EmitterStart(t / 2 + t * c, t / 2 + t * r);
            if (e < 0) continue;
            using namespace emitter;
            EmitterFieldSet(e, kAngle, 64);
            EmitterFieldSet(e, kAngleSpread, 8);
            EmitterFieldSet(e, kSpeed, 30);
            EmitterFieldSet(e, kSpeedSpread, 15);
            EmitterFieldSet(e, kState, kOneBatch);
            EmitterFieldSet(e, kCapacity, 1);
            EmitterFieldSet(e, kMaxPerUpdate, 1);
            EmitterFieldSet(e, kMinPerUpdate, 1);
            EmitterFieldSet(e, kParticleAnim, n > kLargeParticleDraw ? 8 : 7);
            EmitterRestart(e);
        }
}

void PlayStartInit() {
    CameraInit(0, entityTable().heroEntity, 0, 0);
    ActiveSlotsInit();
    HudIndicatorInit();
    ProceduralRgbImages();
}

} // namespace kelvra
