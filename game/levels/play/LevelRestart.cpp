// The play-mode-0 section restart and the section start after the covering fade.
#include "game/entities/core/Entity.h"
#include "game/entities/creatures/BossTypes.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/levels/LevelsState.h"
#include "game/levels/hud/Hud.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/loading/LevelLoaders.h"
#include "game/levels/play/PlayState.h"
#include "game/levels/script/Sequences.h"
#include "game/levels/script/WorldAnims.h"
#include "game/world/camera/Camera.h"
#include "game/world/camera/CameraState.h"
#include "game/world/camera/Parallax.h"
#include "game/world/features/AttachZones.h"
#include "game/world/features/Pendulums.h"
#include "game/world/features/SceneFade.h"
#include "game/world/features/WorldServicesStandIn.h"
#include "game/world/pool/Launchers.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/lang/System.h"

namespace kelvra {

namespace {

// In the level info byte that names layer 0's sprite slot, this value means the level has no such
// sprite.
constexpr int32_t kNoSlot = 255;
// Level 2 plays in effect mode 2: its sparks rise from the ground from the start.
constexpr int32_t kEffectLevel = 2, kEffectLevelMode = 2;
// The tile sprites whose palette-2 images the section start rebuilds, besides layer 0's.
constexpr int32_t kStartSpriteA = 2, kStartSpriteB = 14;
constexpr int32_t kStartPalette = 2;

// The sprite's first-palette images give way to those of palette 2.
void startPaletteCache(ASprite* sprite) {
    ObjectArray* caches = sprite->m_moduleImageCache;
    // Entry 1 is dropped before the new images are built, so the old set is no longer referenced
    // from here when the collection below runs.
    if (caches && caches->length() > 1) (*caches)[1] = nullptr;
    sprite->buildCacheImages(kStartPalette, 0, -1, -1);
    sprite->m_stampPalette = -1;
    sprite->m_stampValue = -1;
    if (spriteStatics().collectAfterLoad) java_lang_System::gc();
    if (sprite->getPalette(kStartPalette)) sprite->setPalette(kStartPalette);
}

} // namespace

// Works once per clearing of sectionReady: it returns at once while the flag is set and sets it
// again near its end, so it can be called repeatedly. To restart a section, clear the flag first.
void LevelRestart() {
    LevelLoadStatics& l = levelLoad();
    if (l.sectionReady) return;
    TriggerTableRestore();
    LevelEntityLayerLoad();

    CameraBoundsReset();
    CameraZoneStateReset();
    CameraClamp();

    // The array holds records of falling::kInts ints, so i is the first int of each record and not
    // a platform number. A level without the array skips the loop.
    if (IntArray* falling = l.triggers.fallingPlatformStates)
        for (int32_t i = 0; i < falling->length(); i += falling::kInts)
            TriggerStateClear(i);
    LauncherTimersReset();
    PendulumTimersReset();

    LevelObjectsReload();
    AttachZonesReset();
    HudSlotsClear();
    WorldAnimsClear();
    Type90RecallToSpawners();

    PlayState& p = levels().play;
    PlayStatics& s = playStatics();
    p.hudBannerTimer = kBannerStartTime;
    s.heldChainIndex = -1;
    entityTable().frameCycleTime = 0;
    p.hudHidden = 0;
    sequences().unskippableSequences = 0;
    camera().heldTarget = nullptr;
    l.sectionReady = 1;
    s.slowMotionDivisor = 0;
}

// While the fade still covers the screen this returns with levelStartPending untouched, so the
// setup can be tried again on a later frame.
void LevelStartSetup() {
    PlayState& p = levels().play;
    if (p.sceneFadeState == kFadeCovering) return;
    // The mask brings the byte into 0 to 255 whatever its sign: a stored -1 reads as 255 and gives
    // s = -1, which matches no slot below and also skips the layer reset at the end.
    const int32_t layer0 = LevelInfoByte(1) & 0xFF;
    const int32_t s = layer0 == kNoSlot ? -1 : layer0;
    if (ObjectArray* sprites = levelLoad().sprites.levelSprites) {
        for (int32_t i = 0; i < sprites->length(); ++i) {
            auto* sprite = static_cast<ASprite*>((*sprites)[i]);
            // One test covers the three slots, so a layer 0 sprite that is also slot 2 or 14 is
            // rebuilt only once.
            if (sprite && (i == kStartSpriteA || i == kStartSpriteB || i == s)) startPaletteCache(sprite);
        }
    }
    levelLoad().levelStartPending = 0;
    if (p.currentLevel == kEffectLevel) LevelEffectModeSet(kEffectLevelMode);
    // Whatever reads the delta later in this frame sees no elapsed time, so the time spent
    // rebuilding images does not advance it.
    zrlib().frameDelta = 0;
    p.sceneFadeState = kFadeUncovering;
    p.sceneFadeAlpha = 255;
    if (s != -1) TileLayerReset(0);
}

} // namespace kelvra
