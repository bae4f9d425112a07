// Play mode 1's section start and its entity loop.
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityFrame.h"
#include "game/entities/movers/Movers.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/flow/FlowState.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/loading/Mode1LoadState.h"
#include "game/levels/play/Mode1Play.h"
#include "game/levels/play/PlayState.h"
#include "game/levels/script/TriggerDetect.h"
#include "game/world/camera/Camera.h"
#include "game/world/camera/CameraState.h"
#include "game/world/camera/Parallax.h"
#include "game/world/pickups/Pickups.h"
#include "game/world/pool/AmbientEffects.h"
#include "gamelib/core/Geometry.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/tile/TileLayers.h"

namespace kelvra {

namespace {

// Prepares a mode-1 section and updates its entities each frame. The section start does its work
// when sectionReady is clear and then sets it: scroll speeds, wraps and counters go back to their
// start values, the camera is set up at the checkpoint, the tile layers follow, and the used
// triggers are armed again. The entity loop walks the shared table in index order, leaves the hero
// out, and tests waiting movers against the view just before updating them.
constexpr int32_t kMoverType = 46;
constexpr int32_t kMoverSection = 1, kMoverStarted = 2, kMoverStartX = 10, kMoverStartY = 11;
constexpr int32_t kMoverWaiting = -1;
constexpr int32_t kFlagFrozen = 7;

// Rounds 8-bit fixed point to the nearest whole number, halves upward: 383 gives 1, 384 gives 2
// and -128 gives 0.
int32_t px(int32_t v) {
    return (v + 128) >> 8;
}

// Used-up triggers keep their kind negated: a new section runs them again.
void triggersRearm() {
    ShortArray* table = levelLoad().triggers.triggerTable;
    if (!table) return;
    // Steps by whole records, so an incomplete record at the table's end is left alone. Only
    // negative kinds change (-5 becomes 5), so a second run alters nothing.
    for (int32_t n = 0; n + trigger::kWords <= table->length(); n += trigger::kWords) {
        int16_t& kind = (*table)[n + trigger::kKind];
        if (kind < 0) kind = static_cast<int16_t>(-kind);
    }
}

// A waiting type-46 mover starts once the strip the view rises by this frame reaches its start point.
void moverStartCheck(cEntity* e) {
    if (EntityRecordWord(e, kMoverStarted) != kMoverWaiting) return;
    const int32_t screenW = flow().canvas.screenWidth;
    // scrollSpeed counts 1/256 pixels per second: 25600 over 40 ms gives 1024, a strip 4 pixels
    // high.
    const int32_t advance = px(camera().scrollSpeed * zrlib().frameDelta / 1000);
    const int32_t top = EntityRecordWord(e, kMoverStartY) +
                        mode1Load().mode1MapChunkHeight * EntityRecordWord(e, kMoverSection);
    if (RectsOverlap(EntityRecordWord(e, kMoverStartX), top, screenW, e->boxBottom - e->boxTop,
                     TileLayerViewX(3), TileLayerOrigin(3), screenW, advance))
        EntityRecordWordSet(e, kMoverStarted, 0);
}

} // namespace

void Mode1SectionReset() {
    LevelLoadStatics& l = levelLoad();
    if (l.sectionReady) return;
    l.sectionReady = 1;
    entityTable().frameCycleTime = 0;
    playStatics().slowMotionDivisor = 0;

    // The scroll starts at its base speed and both wraps start over at the chunk heights.
    CameraState& cam = camera();
    cam.scrollSpeed = kScrollSpeedBase;
    triggerRun().scrollSpeedTarget = kScrollSpeedBase;
    cam.endlessScrollLength = mode1Load().mode1MapChunkHeight;
    cam.endlessScrollOffset = 0;
    cam.backdropWrapHeight = mode1Load().mode1BackChunkHeight;
    cam.backdropScrollOffset = 0;
    camera().moversDestroyed = 0;
    triggerRun().moverEffectLevel = kMoverEffectStart;
    AmbientEffectsReset();

    CameraInit(3, nullptr, 0, px(entityTable().checkpointY));
    const int32_t canvasW = zrlib().screenWidth, canvasH = zrlib().screenHeight;
    LayerParallaxScroll(3, TileLayerPixelWidth(3) - canvasW, TileLayerPixelHeight(3) - canvasH);
    LayerParallaxScroll(1, TileLayerPixelWidth(1) - canvasW, TileLayerPixelHeight(1) - canvasH);
    TileLayerReset(1);
    // Layer 3 takes its position from the camera, so this has to stay after CameraInit.
    TileLayerSetPosition(3, px(cam.cameraX), px(cam.cameraY));

    MovingEntitiesReset();
    triggersRearm();
    LevelPickupsRestore();
    levels().play.hudBannerTimer = kBannerStartTime;
    levels().play.hudHidden = 0;
}

void Mode1EntitiesUpdateAll() {
    EntityTable& t = entityTable();
    const bool flash = playStatics().flashActive != 0;
    for (int32_t i = 0; i < t.entityCount; ++i) {
        cEntity* e = entityAt(i);
        if (!e || e == t.heroEntity) continue;
        // The check precedes the update, so a mover started here is updated as started in the same
        // frame. Dead movers are not tested, though the update below still runs for them.
        if (e->type == kMoverType && e->state != kEntityStateDead) moverStartCheck(e);
        if (flash) EntitySetFlag(e, kFlagFrozen);
        EntityUpdateByType(e);
    }
}

} // namespace kelvra
