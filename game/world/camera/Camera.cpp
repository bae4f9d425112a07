/*
 * Sets the camera up for a level, moves it once per update and then places the map layers from it.
 * Positions are kept in 1/256 pixel and rounded to whole pixels only when handed to a tile layer,
 * so slow movement is not lost between updates. CameraSetUp prepares the state that
 * CameraModeUpdate works on: mode 0 leaves the move to CameraUpdate, mode 3 scrolls upward by
 * itself, and other modes keep the position. CameraClamp skips the gradual approach and jumps to
 * the target.
 */
#include "game/world/camera/Camera.h"

#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/levels/LevelsState.h"
#include "game/levels/play/PlayState.h"
#include "game/world/WorldState.h"
#include "game/world/camera/CameraState.h"
#include "game/world/camera/Parallax.h"
#include "game/world/map/PlayMap.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/data/Pack.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/StringPool.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

constexpr int32_t kHeroBoostAnimation = 7;
constexpr int32_t kLevelWithEndlessScroll = 6;
// In play mode 0 the map's top rows stay above the view: its view y is the camera y plus this.
constexpr int32_t kPlayMode0ViewDrop = 100;

// Adding half a pixel first rounds to the nearest one: 384, or 1.5 pixels, gives 2, and 383 gives
// 1.
int32_t rounded(int32_t v) {
    return (v + 128) >> 8;
}

// The preset frame's rectangle, or false when the sprite has no such frame (or the frame no module).
bool presetRectOf(ASprite* sprite, int32_t frame, int32_t rect[4]) {
    if (!sprite || frame < 0 || frame >= sprite->getFrameCount() || sprite->getFModuleCount(frame) < 1)
        return false;
    rect[0] = sprite->getFModuleOffsetX(frame, 0);
    rect[1] = sprite->getFModuleOffsetY(frame, 0);
    rect[2] = sprite->getFModuleWidth(frame, 0);
    rect[3] = sprite->getFModuleHeight(frame, 0);
    return true;
}

} // namespace

void CameraInit(int32_t mode, cEntity* target, int32_t x, int32_t y) {
    PackOpen(StringLiteralPool(pool::kPackFeatureSprites));
    ByteArray* data = PackReadEntry(kCameraPresetSpriteEntry);
    PackStreamClose();
    auto* sprite = newObject<ASprite>();
    if (sprite && data && !sprite->loadDefault(data, 0))
        DebugPrintf("camera: the preset sprite (entry %d) was refused\n", kCameraPresetSpriteEntry);
    CameraSetUp(mode, target, x, y, sprite);
}

void CameraSetUp(int32_t mode, cEntity* target, int32_t x, int32_t y, ASprite* presetSprite) {
    CameraState& c = camera();
    // CameraSetMode reads the sprite and fills the array, so both are stored before it is called.
    c.cameraPresetRect = newIntArray(4);
    c.cameraPresetSprite = presetSprite;
    CameraBoundsReset();
    CameraZoneStateReset();
    CameraSetMode(kCameraDefaultPresetFrame, 0, 2, 1);
    const int32_t canvasW = zrlib().screenWidth, canvasH = zrlib().screenHeight;
    c.cameraTarget = nullptr;
    c.cameraX = c.cameraY = 0;
    c.cameraRangeX = (PlayMapWidth() - canvasW) << 8;
    c.cameraRangeY = (PlayMapHeight() - canvasH) << 8;
    c.cameraMode = mode;
    if (mode == -1 || mode == 1 || mode == 3) {
        c.cameraX = x << 8;
        c.cameraY = y << 8;
    } else if (mode == 0 && target) {
        c.cameraTarget = target;
        // Centres the target: at 200 pixels on a 320-pixel canvas the camera starts at 40. Near a
        // map edge this can lie outside the map until CameraUpdate clamps it.
        c.cameraX = c.cameraTargetX = target->x - ((canvasW / 2) << 8);
        c.cameraY = c.cameraTargetY = target->y - ((canvasH / 2) << 8);
        c.cameraSpeedX = c.cameraSpeedY = 0;
    }
    TileLayerSetPosition(kPlayMapLayer, rounded(c.cameraX), rounded(c.cameraY));
}

void CameraSetMode(int32_t frame, int32_t extra, int32_t xMode, int32_t yMode) {
    CameraState& c = camera();
    c.deferredModeX = xMode;
    c.deferredModeY = yMode;
    c.deferredPresetFrame = frame;
    c.deferredPresetExtra = extra;
    // While a zone has its own preset frame, the request is only recorded in the deferred fields,
    // and the live modes, rectangle and target stay untouched.
    if (c.cameraZonePresetFrame != -1) return;
    c.cameraModeX = xMode;
    c.cameraModeY = yMode;
    int32_t rect[4];
    if (presetRectOf(c.cameraPresetSprite, frame, rect)) {
        c.cameraPresetFrame = frame;
        if (c.cameraPresetRect)
            for (int32_t i = 0; i < 4; ++i)
                (*c.cameraPresetRect)[i] = rect[i];
    } else if (!c.presetFrameReported) {
        c.presetFrameReported = 1;
        DebugPrintf("camera: the preset sprite has no frame %d; the preset rectangle stays\n", frame);
    }
    // Dropping the old target keeps the camera from drifting toward a place the previous mode
    // chose.
    c.cameraTargetX = c.cameraX;
    c.cameraTargetY = c.cameraY;
}

void CameraAxisModesSet(int32_t xMode, int32_t yMode) {
    CameraState& c = camera();
    if (xMode != -1) c.cameraModeX = xMode;
    if (yMode != -1) c.cameraModeY = yMode;
}

void CameraModeUpdate() {
    CameraState& c = camera();
    const int32_t frameDelta = zrlib().frameDelta;
    const bool endless = levels().play.currentLevel == kLevelWithEndlessScroll;
    if (c.cameraMode == 0) {
        CameraUpdate();
    } else if (c.cameraMode == 3 && !playStatics().flashActive) {
        // Multiplying before dividing keeps the fraction: 40 ms at a speed of 25600 gives 1024,
        // which is 4 pixels.
        const int32_t d = frameDelta * c.scrollSpeed / 1000;
        c.cameraY -= d;
        const cEntity* hero = entityTable().heroEntity;
        // The boost moves the camera further but is not part of d, so the endless-level offsets
        // below advance at the plain speed.
        if (hero && hero->player && hero->player->m_animation == kHeroBoostAnimation)
            c.cameraY -= frameDelta * c.scrollBoostSpeed / 1000;
        if (c.cameraY < 0) c.cameraY = 0;
        if (endless) {
            // The backdrop runs at half speed: a d of 1024 advances it 2 pixels while the map
            // moves 4.
            c.backdropScrollOffset += ((d >> 1) + 128) >> 8;
            if (c.backdropScrollOffset >= c.backdropWrapHeight) c.backdropScrollOffset = 0;
            // Relies on the clamp above: the endless offset runs only once the camera has come to
            // rest at the map's top.
            if (c.cameraY == 0) {
                c.endlessScrollOffset += rounded(d);
                if (c.endlessScrollOffset >= c.endlessScrollLength) c.endlessScrollOffset = 0;
            }
        }
    }

    const int32_t canvasW = zrlib().screenWidth, canvasH = zrlib().screenHeight;
    if (world().map.playMode != 1) {
        // Added after the clamps and never read back into cameraY.
        TileLayerSetPosition(kPlayMapLayer, rounded(c.cameraX), rounded(c.cameraY) + kPlayMode0ViewDrop);
        for (int32_t n = 0; n < 3; ++n)
            LayerParallaxApply(n);
        return;
    }
    TileLayerSetPosition(kPlayMapLayer, rounded(c.cameraX), rounded(c.cameraY));
    if (endless)
        TileLayerSetPosition(1, rounded(c.cameraX), c.backdropWrapHeight - c.backdropScrollOffset);
    else
        LayerParallaxScroll(1, TileLayerPixelWidth(1) - canvasW, TileLayerPixelHeight(1) / 2);
    LayerParallaxScroll(kPlayMapLayer, PlayMapWidth() - canvasW, PlayMapHeight() - canvasH);
    TileLayerSetPosition(kPlayMapLayer, rounded(c.cameraX), rounded(c.cameraY));
}

void CameraClamp() {
    CameraState& c = camera();
    // CameraUpdate refreshes the target for this frame; its own partial step is then overwritten
    // by the jump. The target itself is not limited to the map, so the clamp is needed again.
    if (c.cameraMode == 0) CameraUpdate();
    c.cameraX = c.cameraTargetX;
    c.cameraY = c.cameraTargetY;
    const int32_t maxX = (PlayMapWidth() - zrlib().screenWidth) << 8;
    const int32_t maxY = (PlayMapHeight() - zrlib().screenHeight) << 8;
    if (c.cameraX < 0)
        c.cameraX = 0;
    else if (c.cameraX > maxX)
        c.cameraX = maxX;
    if (c.cameraY < 0)
        c.cameraY = 0;
    else if (c.cameraY > maxY)
        c.cameraY = maxY;
}

} // namespace kelvra
