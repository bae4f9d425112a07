// Game state 19's paint: the scene in five passes by painter bits (or the dimmed scene), the overlays, the
// screen flash, the defeat darkening and the time limit; and the frozen scene under the in-game menus.
#include <algorithm>

#include "game/entities/core/Entity.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/levels/LevelsState.h"
#include "game/levels/play/Mode1Play.h"
#include "game/levels/play/PlayState.h"
#include "game/world/WorldState.h"
#include "game/world/camera/Parallax.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/lcdui/Graphics.h"

namespace kelvra {

namespace {

// Paints a play frame by walking the passes back to front and, within each pass, the set bits of
// its mask from low to high, so a higher bit covers a lower one. Most drawing goes through the
// playCalls table, while this code decides order, conditions and view offsets. A level text page
// or the dimmed scene replaces the whole frame and returns early; otherwise overlays, flash and
// darkening follow the passes. Painting also changes state: the flash counts its own paints and
// ends with effects on the hero and the creatures.
constexpr int32_t kDefaultMasks[kScenePasses] = {52, 38, 180, 2044, 180};
constexpr int32_t kBackdropColour = 0x101010;
constexpr int32_t kNoSlot = 255;
constexpr int32_t kDefeatFadeMs = 500, kDefeatAlphaMax = 128;
constexpr int32_t kParticleKindsPerLevel = 3;

// The bit numbers are also the paint order within a pass. Mask 180 is 128 + 32 + 16 + 4, so it
// paints tiles, zone features, decorations and entities, in that order. Bits 1 and 3 have no
// painter; they occur in the default masks 38 and 2044 and draw nothing.
enum PainterBit : int32_t {
    kBitFill = 0,
    kBitTileLayer = 2,
    kBitZoneFeatures = 4,
    kBitDecorations = 5,
    kBitTriggerObjects = 6,
    kBitEntities = 7,
    kBitWorldObjects = 8,
    kBitHero = 9,
    kBitEffects = 10,
};

// The fallback works per pass: a table with three entries rules passes 0 to 2, and passes 3 and 4
// use the defaults. The pass must lie within 0 to 4, since the default array is not checked.
int32_t passMask(int32_t pass) {
    IntArray* masks = world().tables.sceneLayerMask;
    return masks && pass < masks->length() ? (*masks)[pass] : kDefaultMasks[pass];
}

bool hasBit(int32_t mask, int32_t bit) {
    return (mask >> bit & 1) != 0;
}

// The level's tile sprite slot of a layer; 255 when the layer has none.
int32_t layerSlot(int32_t layer) {
    // The mask makes a signed byte of -1 read as 255, which is what kNoSlot is compared with.
    return LevelInfoByte(1 + layer) & 0xFF;
}

// The table holds three entries per level: level 2, pass 1 reads entry 7. A missing table or an
// index outside it gives 0.
int32_t particleSeed(int32_t pass) {
    ByteArray* kinds = world().tables.levelParticleKinds;
    const int32_t i = levels().play.currentLevel * kParticleKindsPerLevel + pass;
    return kinds && i >= 0 && i < kinds->length() ? (*kinds)[i] & 0xFF : 0;
}

// Wraps a coordinate into 0 to m - 1 even when it is negative: -10 with m = 240 gives 230, where
// plain % would leave -10. A size of 0 or less returns v unchanged and avoids dividing by zero.
int32_t positiveMod(int32_t v, int32_t m) {
    if (m <= 0) return v;
    const int32_t r = v % m;
    return r < 0 ? r + m : r;
}

void tileLayerPainter(Graphics* g, int32_t pass) {
    const PlayCalls& c = playCalls();
    // With a tile slot, the layer is drawn first and its extras go over it. Without one, passes 0,
    // 1 and 4 still paint a substitute background, while passes 2 and 3 paint nothing, so the HUD
    // slots and pins of pass 3 are left out too.
    if (layerSlot(pass) != kNoSlot) {
        c.tileLayerDraw(g, pass);
        if (pass == 3) {
            c.hudSlotsDraw();
            c.hudPinsDraw();
        } else if (pass == 1) {
            c.screenParticlesDraw(1, particleSeed(1), TileLayerViewX(1), TileLayerOrigin(1));
            c.backgroundBandsTopDraw();
        } else if (pass == 0) {
            c.screenParticlesDraw(0, particleSeed(0), TileLayerViewX(0), TileLayerOrigin(0));
        } else if (pass == 4) {
            c.backgroundBandsDraw();
        }
        return;
    }
    if (pass == 0)
        c.parallaxLayerDraw();
    else if (pass == 1)
        c.backgroundBandsTopDraw();
    else if (pass == 4)
        c.backgroundBandsDraw();
}

void heroPainters(cEntity* hero) {
    const PlayCalls& c = playCalls();
    // Pickups and event players are painted even when there is no hero, and they lie over it when
    // there is one.
    if (hero) c.entityDraw(hero);
    c.pickupsDraw();
    c.eventPlayersDraw();
}

void painter(Graphics* g, int32_t pass, int32_t bit, int32_t viewX, int32_t viewY) {
    const PlayCalls& c = playCalls();
    switch (bit) {
    case kBitFill: {
        const CanvasState& canvas = flow().canvas;
        g->setColor(kBackdropColour);
        g->fillRect(0, 0, canvas.screenWidth, canvas.screenHeight);
        break;
    }
    case kBitTileLayer:
        tileLayerPainter(g, pass);
        break;
    case kBitZoneFeatures:
        c.zoneFeaturesDraw(pass);
        break;
    case kBitDecorations:
        // The background layers' decorations wrap with their layer.
        if (pass >= 2)
            c.decorationsDraw(pass, viewX, viewY);
        else if (layerSlot(pass) != kNoSlot)
            c.decorationsDraw(pass, positiveMod(TileLayerViewX(pass), TileLayerPixelWidth(pass)),
                              positiveMod(TileLayerOrigin(pass), TileLayerPixelHeight(pass)));
        break;
    case kBitTriggerObjects:
        c.triggerObjectsDraw();
        break;
    case kBitEntities:
        c.entitiesDrawAll(pass);
        break;
    case kBitWorldObjects:
        c.levelObjectsDrawVisible(viewX, viewY);
        c.anchorPointsDraw(viewX, viewY);
        c.launchersDraw();
        c.attachZonesDraw();
        c.pendulumsDraw();
        break;
    case kBitHero:
        heroPainters(entityTable().heroEntity);
        break;
    case kBitEffects:
        c.poolRecordsDraw();
        c.timedTileOverlayDraw();
        break;
    default:
        break;
    }
}

// The creatures under the darkness, the hero and the trigger objects above it; nothing else.
void dimmedSceneDraw() {
    // Two walks over the masks are needed because the fade must fall between them. With the
    // default masks, passes 2, 3 and 4 draw creatures before the fade, and only pass 3 draws
    // trigger objects and the hero after it.
    const PlayCalls& c = playCalls();
    for (int32_t pass = 0; pass < kScenePasses; ++pass)
        if (hasBit(passMask(pass), kBitEntities)) c.entitiesDrawAll(pass);
    c.sceneFadeDraw();
    for (int32_t pass = 0; pass < kScenePasses; ++pass) {
        const int32_t mask = passMask(pass);
        if (hasBit(mask, kBitTriggerObjects)) c.triggerObjectsDraw();
        if (hasBit(mask, kBitHero)) heroPainters(entityTable().heroEntity);
    }
}

Graphics* paintGraphicsBack() {
    ZRLibStatics& lib = zrlib();
    if (lib.paintGraphics) lib.currentGraphics = lib.paintGraphics;
    return lib.currentGraphics;
}

// Lasts flashLength + 1 paints; the paint that ends it costs the hero one health.
void flashDraw(Graphics* g, cEntity* hero) {
    PlayStatics& s = playStatics();
    const PlayCalls& c = playCalls();
    const CanvasState& canvas = flow().canvas;
    g->setColor(0xFFFFFF);
    g->fillRect(0, 0, canvas.screenWidth, canvas.screenHeight);
    if (hero) c.heroDraw(hero);
    // The counter goes by paints, not by time. With a length of 25, the 26th paint raises it to 26
    // and goes on to the ending below.
    s.flashFrame += 1;
    if (s.flashFrame <= s.flashLength) return;
    s.flashActive = 0;
    s.flashFrame = 0;
    c.screenCreaturesKill();
    if (!hero) return;
    hero->health -= 1;
    EntityRequestState(hero, kEntityStateDefault);
}

} // namespace

void PlayStateDraw() {
    if (levels().play.levelTextActive) {
        LevelTextDraw();
        return;
    }
    Graphics* g = zrlib().currentGraphics;
    if (!g) return;
    const PlayCalls& c = playCalls();
    PlayState& p = levels().play;
    PlayStatics& s = playStatics();
    cEntity* hero = entityTable().heroEntity;
    const bool levelEnding = flow().machine.pendingState == kStateLevelEnd;

    // While the level end is pending, neither cause of dimming applies and the full scene is
    // painted.
    const bool fadingIn = hero && hero->hasFlag(kHeroFlagAnimOnly) && p.sceneFadeState == 1;
    if (!levelEnding && (p.darkPhaseLength > 0 || fadingIn)) {
        dimmedSceneDraw();
        return;
    }

    const int32_t viewX = TileLayerViewX(3), viewY = TileLayerOrigin(3);
    for (int32_t pass = 0; pass < kScenePasses; ++pass) {
        // Passes 0 and 1 are the background layers; the other three are painted whatever this
        // switch says.
        if (pass < 2 && !s.backgroundLayersOn) continue;
        const int32_t mask = passMask(pass);
        for (int32_t bit = 0; bit < kScenePainterBits; ++bit)
            if (hasBit(mask, bit)) painter(g, pass, bit, viewX, viewY);
    }

    // The returned graphics must replace g, because the cutscene, the flash and the darkening
    // below all paint through it.
    if (hero && hero->state == kHeroStateOwnGraphics) g = paintGraphicsBack();
    c.bannerSlideDraw();
    c.activeSlotsDraw();
    c.bossHealthBarDraw();
    c.hudDraw();
    c.cutsceneDraw(g);
    c.sceneFadeDraw();

    if (s.flashActive) flashDraw(g, hero);
    if (hero && hero->state == kEntityStateDead) {
        const CanvasState& canvas = flow().canvas;
        // Darkness grows with the hero's timer up to half: 100 ms gives 51, and from 251 ms on it
        // stays at 128. The shift puts alpha in the top byte over black, so 128 becomes
        // 0x80000000; the unsigned cast keeps that shift out of the sign bit.
        const int32_t alpha = std::clamp(hero->timer * 255 / kDefeatFadeMs, 0, kDefeatAlphaMax);
        ZRLib::setFillColorAlpha(int32_t(uint32_t(alpha) << 24));
        ZRLib::fillRectAlpha(g, 0, 0, canvas.screenWidth, canvas.screenHeight);
    }
    if (levelEnding) paintGraphicsBack();
    if (hero && entityStandIn().heroTimeLeft > 0 && hero->state != kEntityStateHeld &&
        hero->state != kEntityStateDead)
        c.hudTimeLimitDraw();
}

void PlaySceneBehindMenuDraw() {
    Graphics* g = zrlib().currentGraphics;
    if (!g) return;
    const CanvasState& canvas = flow().canvas;
    // The full-canvas clip comes first, so a smaller clip left on the graphics cannot cut the
    // scene.
    g->setClip(0, 0, canvas.screenWidth, canvas.screenHeight);
    if (levels().play.mode1Active)
        Mode1PlayStateDraw();
    else
        PlayStateDraw();
}

} // namespace kelvra
