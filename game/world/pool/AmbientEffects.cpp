/*
 * Starts falling decorations above the view at random intervals. AmbientEffectSpawnQvga counts a
 * shared timer down by the frame time; when it runs out, it draws a new wait, picks animation,
 * column and speed at random and hands the record to the effect pool, which moves it from then on.
 */
#include "game/world/pool/AmbientEffects.h"

#include "game/levels/LevelsState.h"
#include "game/levels/script/TriggerDetect.h"
#include "game/world/camera/CameraState.h"
#include "game/world/pool/EffectPool.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/JavaInt.h"
#include "gamelib/core/ZRLib.h"

namespace kelvra {

namespace {

constexpr int32_t kColumns = 6;
// The level whose effects fall faster; speeds in pixels a second, [min, max).
constexpr int32_t kFastLevel = 6;
constexpr int32_t kFastMin = 40, kFastMax = 80, kSlowMin = 20, kSlowMax = 50;

} // namespace

AmbientEffectStatics& ambientEffects() {
    static AmbientEffectStatics statics;
    return statics;
}

void AmbientEffectsReset() {
    ambientEffects() = AmbientEffectStatics{};
}

void AmbientEffectSpawnQvga() {
    int32_t& timer = ambientEffects().ambientEffectTimer;
    timer = jint::sub(timer, zrlib().frameDelta);
    // The timer keeps running down while the level is past the limit, so an effect is due at once
    // if the level drops back.
    if (triggerRun().moverEffectLevel > kAmbientEffectLevelLimit || timer >= 1) return;
    timer = ZRLib::random(kAmbientEffectWaitMin, kAmbientEffectWaitMax);
    const bool fast = levels().play.currentLevel == kFastLevel;
    ASprite* sprite = levelSprite(kAmbientEffectSprite);
    if (!sprite) return;
    const int32_t anims = sprite->m_animCount;
    const int32_t height = animExists(sprite, 0) ? sprite->getFrameHeight(sprite->getAFrameFrame(0, 0)) : 0;
    // Drawn in this order: the animation, the column, the speed.
    const int32_t anim = ZRLib::random(0, anims);
    const int32_t column = ZRLib::random(0, kColumns);
    const int32_t speed = fast ? ZRLib::random(kFastMin, kFastMax) : ZRLib::random(kSlowMin, kSlowMax);
    const CameraState& cam = camera();
    // Positions are in 1/256 pixel, hence the shift: a screen 240 wide has columns 40 pixels
    // apart, from 0 to 200.
    const int32_t x = jint::add(cam.cameraX, (column * (zrlib().screenWidth / kColumns)) << 8);
    const int32_t y = jint::sub(cam.cameraY, height << 8);
    EffectPoolAlloc(sprite, kAmbientEffectKind, anim, x, y, 0, speed << 8, 0, 0, 0);
}

} // namespace kelvra
