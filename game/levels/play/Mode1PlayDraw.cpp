// Game state 21's paint: passes 1 to 4 by the play-mode-1 painter bits (the endless level skips passes 2
// and 4), the background strip that wraps with the scroll, the translucent flash, then the HUD; and the
// entity loops of the back and front layers.
#include <algorithm>

#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityFrame.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/levels/LevelsState.h"
#include "game/levels/hud/Hud.h"
#include "game/levels/loading/Mode1LoadState.h"
#include "game/levels/play/Mode1Play.h"
#include "game/levels/play/PlayState.h"
#include "game/world/camera/CameraState.h"
#include "game/world/camera/Parallax.h"
#include "game/world/paint/AmbientEffectPaint.h"
#include "game/world/pool/EffectPool.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/lcdui/Graphics.h"

namespace kelvra {

namespace {

// Per pass: pass 1 and 2 their tile layer; pass 3 the map with its zone features, decorations, the
// back-layer entities, the hero and the effects; pass 4 the front-layer entities.
constexpr int32_t kMode1Masks[kMode1ScenePasses] = {0, 4, 4, 1724, 128};
constexpr int32_t kBackdropColour = 0x101010;
constexpr int32_t kFrontScale = 100;
constexpr int32_t kNeverFrontType = 48;
constexpr int32_t kMapPass = 3, kFrontPass = 4;

enum PainterBit : int32_t {
    kBitFill = 0,
    kBitTileLayer = 2,
    kBitZoneFeatures = 4,
    kBitDecorations = 5,
    kBitEntities = 7,
    kBitHero = 9,
    kBitEffects = 10,
};

int32_t px(int32_t v) {
    return (v + 128) >> 8;
}

bool endlessLevel() {
    return levels().play.currentLevel == kMode1EndlessLevel;
}

bool skippedPass(int32_t pass) {
    return endlessLevel() && (pass == 2 || pass == kFrontPass);
}

// Two copies of the strip frame in each column, one screen apart, so the strip never shows a gap.
void backgroundStrip(Graphics* g) {
    const Mode1PlayCalls& m = mode1PlayCalls();
    const int32_t h = flow().canvas.screenHeight;
    if (h <= 0) return;
    const int32_t shift = (2 * px(camera().cameraY)) % h;
    for (int32_t x : {kMode1StripLeftX, kMode1StripRightX}) {
        m.stripFrameDraw(g, x, h - shift);
        m.stripFrameDraw(g, x, -shift);
    }
}

void tileLayerPainter(Graphics* g, int32_t pass) {
    const PlayCalls& c = playCalls();
    const CameraState& cam = camera();
    const bool atWrap = endlessLevel() && px(cam.cameraY) == 0;
    if (atWrap) TileLayerSetPosition(3, px(cam.cameraX), Mode1EndlessMapY());
    // kelvra_qvga has no decoration strips.
    if (pass == kMapPass && !gameValues().levelScreens.qvgaLayout) backgroundStrip(g);
    c.tileLayerDraw(g, pass);
    // Outside the endless level layer 0 lies over the map.
    if (pass == kMapPass && !endlessLevel()) c.tileLayerDraw(g, 0);
    if (atWrap) TileLayerSetPosition(3, px(cam.cameraX), px(cam.cameraY));
}

void painter(Graphics* g, int32_t pass, int32_t bit, int32_t viewX, int32_t viewY) {
    const PlayCalls& c = playCalls();
    const Mode1PlayCalls& m = mode1PlayCalls();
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
        c.decorationsDraw(pass, viewX, viewY);
        break;
    case kBitEntities:
        if (pass == kFrontPass)
            m.entitiesDrawFrontLayer(pass);
        else
            m.entitiesDrawBackLayer(pass);
        break;
    case kBitHero:
        if (cEntity* hero = entityTable().heroEntity) c.entityDraw(hero);
        c.pickupsDraw();
        c.eventPlayersDraw();
        break;
    case kBitEffects:
        c.poolRecordsDraw();
        break;
    default:
        break;
    }
}

// Fades from clear to white over flashLength + 1 paints; the paint that ends it clears the movers on
// screen, frees every effect and costs the hero one heart.
void flashDraw(Graphics* g) {
    PlayStatics& s = playStatics();
    const CanvasState& canvas = flow().canvas;
    // A zero length would divide by zero: such a flash is white from its first paint.
    const int32_t alpha = s.flashLength > 0 ? std::clamp(s.flashFrame * 255 / s.flashLength, 0, 255) : 255;
    // kelvra_qvga runs the flash's count and its end without the white fill.
    if (!gameValues().levelScreens.qvgaLayout) {
        ZRLib::setFillColorAlpha(int32_t(uint32_t(alpha) << 24 | 0xFFFFFFu));
        ZRLib::fillRectAlpha(g, 0, 0, canvas.screenWidth, canvas.screenHeight);
    }
    if (cEntity* hero = entityTable().heroEntity) playCalls().entityDraw(hero);
    s.flashFrame += 1;
    if (s.flashFrame <= s.flashLength) return;
    s.flashActive = 0;
    s.flashFrame = 0;
    mode1PlayCalls().onScreenMoversDestroy();
    if (effectState().effectPool)
        for (int32_t r = 0; r < kPoolRecordCount; ++r)
            poolRecordFree(r * kPoolRecordInts);
    levels().play.screenClearStock -= 1;
}

// Draw scale -1 (none) counts as 100.
void entitiesByScale(bool front) {
    EntityTable& t = entityTable();
    for (int32_t i = 0; i < t.entityCount; ++i) {
        cEntity* e = entityAt(i);
        if (!e || e == t.heroEntity || e->type == -1) continue;
        const bool above = e->drawParam > kFrontScale;
        if (front ? (above && e->type != kNeverFrontType) : !above) EntityDrawByType(e);
    }
}

} // namespace

int32_t Mode1EndlessMapY() {
    const CameraState& c = camera();
    return mode1Load().mode1MapChunkHeight - c.endlessScrollOffset + px(c.cameraY);
}

void Mode1PlayStateDraw() {
    if (flow().machine.pendingState == kStateLevelEnd) return;
    Graphics* g = zrlib().currentGraphics;
    if (!g) return;
    const PlayCalls& c = playCalls();
    const int32_t viewX = TileLayerViewX(3), viewY = TileLayerOrigin(3);
    for (int32_t pass = 1; pass < kMode1ScenePasses; ++pass) {
        if (skippedPass(pass)) continue;
        for (int32_t bit = 0; bit < kScenePainterBits; ++bit)
            if (kMode1Masks[pass] >> bit & 1) painter(g, pass, bit, viewX, viewY);
    }
    if (gameValues().triggerPlay.ambientEffects) PoolKind11RecordsDrawQvga();
    if (playStatics().flashActive) flashDraw(g);
    c.hudDraw();
    c.cutsceneDraw(g);
    c.sceneFadeDraw();
}

void EntitiesDrawBackLayer(int32_t pass) {
    if (gameValues().levelScreens.qvgaLayout) {
        EntitiesDrawBackLayerQvga(pass);
        return;
    }
    entitiesByScale(false);
}

void EntitiesDrawFrontLayer(int32_t pass) {
    if (gameValues().levelScreens.qvgaLayout) {
        EntitiesDrawFrontLayerQvga(pass);
        return;
    }
    entitiesByScale(true);
}

} // namespace kelvra
