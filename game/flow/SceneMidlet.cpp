/*
 * Runs a demo scene that scrolls by itself inside the game library's loop. The first startApp
 * makes the canvas, enters it in the library's statics, starts the sound and then hands the canvas
 * to the library; later calls go straight to resuming it. The canvas loads its packs in its first
 * update and sets up two tile layers from them. After that the camera, the background, the hero's
 * frame and his direction are all computed from the frame number and the camera range, so no
 * motion state is carried between frames.
 */
#include "game/flow/SceneMidlet.h"

#include "classlib/lcdui/Display.h"
#include "game/flow/SceneMotion.h"
#include "gamelib/core/JavaInt.h"
#include "gamelib/data/Pack.h"
#include "gamelib/sound/GameSound.h"
#include "gamelib/sound/SoundChannels.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/lang/String.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/platform/Debug.h"
#include "runtime/platform/Variant.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {

namespace {

// The scene's packs in the data set.
constexpr const char* kTilesPack = "/tiles";
constexpr const char* kHeroPack = "/hero";
constexpr const char* kScenePack = "/scene";
// Build palette 0 only.
constexpr int32_t kFirstPalette = 1;
constexpr int32_t kAnchorTop = 16;

void openPack(const char* name) {
    if (String* text = String::initFromCString(name)) PackOpen(text);
}

ASprite* loadSprite(const char* pack) {
    openPack(pack);
    return PackSpriteLoad(0, kFirstPalette, 0, 0, true, true);
}

// The map header's columns and rows (little-endian, signed high byte).
int32_t headerValue(ByteArray* header, int32_t at) {
    // The low byte is widened unsigned, so bytes 0x90 and 0x01 give 144 + 256 = 400; taken as
    // signed, 0x90 would count as -112.
    return static_cast<uint8_t>((*header)[at]) | static_cast<int32_t>((*header)[at + 1]) << 8;
}

// An empty flag entry means a layer without flags.
ByteArray* flagsOrNull(ByteArray* flags) {
    return flags && flags->length() > 0 ? flags : nullptr;
}

} // namespace

SceneCanvas::SceneCanvas() : ZRLib(Cls::cGame) {
    void* const fields[] = {&tiles, &hero};
    registerReferenceFields(this, fields, 2);
}

bool SceneCanvas::load() {
    ZRLibStatics& s = zrlib();
    const int32_t width = getWidth();
    const int32_t height = getHeight();
    s.screenWidth = width;
    s.screenHeight = height;

    tiles = loadSprite(kTilesPack);
    hero = loadSprite(kHeroPack);
    openPack(kScenePack);
    ByteArray* maps[6] = {};
    // Stops at the first pending exception, which leaves the remaining entries null.
    for (int32_t i = 0; i < 6 && !pendingException(); ++i)
        maps[i] = PackReadEntry(i);
    PackStreamClose();
    if (pendingException()) return false;
    // Entries 2 and 5 are not tested, because a layer may go without flags. Entry 3 needs at least
    // four bytes for the two header values read below.
    if (!tiles || !hero || !maps[0] || !maps[1] || !maps[3] || !maps[4] || maps[3]->length() < 4) {
        DebugPrintf("Scene: the scene's packs (\"%s\", \"%s\", \"%s\") could not be loaded\n", kTilesPack,
                    kHeroPack, kScenePack);
        return false;
    }

    TileLayerSetup(width, height, scene::kTileSize, scene::kTileSize);
    TileLayerInit(scene::kBackgroundLayer, maps[0], maps[1], flagsOrNull(maps[2]), tiles,
                  scene::kBackgroundLayer, kAnchorTop, 1, 1);
    TileLayerInit(scene::kPlayLayer, maps[3], maps[4], flagsOrNull(maps[5]), tiles, -1, kAnchorTop, 0, 0);
    // The map's width in pixels less one screen: 100 columns of 16-pixel tiles on a 640-pixel
    // screen, for example, would leave 960 to scroll.
    cameraRange = headerValue(maps[3], 0) * scene::kTileSize - width;
    groundY = (headerValue(maps[3], 2) - scene::kGroundRows) * scene::kTileSize;
    return !pendingException();
}

void SceneCanvas::update(Graphics* g) {
    // Loading gets one attempt: a failure sets -1, and this and later frames are painted black
    // instead of trying again.
    if (loaded == 0) loaded = load() ? 1 : -1;
    if (loaded < 0 || !g) {
        if (g) {
            g->setColor(0x000000);
            g->fillRect(0, 0, getWidth(), getHeight());
        }
        return;
    }
    const int32_t k = frame;
    frame = jint::add(frame, 1);

    TileLayerSetPosition(scene::kBackgroundLayer, scene::backgroundX(k, cameraRange), scene::backgroundY(k));
    // The clamp turns the map's height into its lowest view, so the ground shows on any screen.
    TileLayerSetPosition(scene::kPlayLayer, scene::cameraX(k, cameraRange),
                         groundY + scene::kGroundRows * scene::kTileSize);
    // The background goes first so that the play layer covers it.
    TileLayerDraw(g, 0, 0, scene::kBackgroundLayer);
    TileLayerDraw(g, 0, 0, scene::kPlayLayer);

    const bool left = scene::movingLeft(k, cameraRange);
    // A turn is a change of direction between two successive frames. Frame 0 has no frame before
    // it, hence the test on k.
    if (k > 0 && left != scene::movingLeft(k - 1, cameraRange)) GameSoundPlay(kGameSoundConfirm);
    // groundY is a row of the map, so the play layer's origin is taken off to get the screen row:
    // 400 with an origin of 160 is drawn at 240. The layer's position for this frame must be set
    // before this.
    SpriteFrameDraw(hero, g, scene::heroFrame(k), getWidth() / 2,
                    groundY - TileLayerOrigin(scene::kPlayLayer), left ? 1 : 0, 0, 0);
    // As the game's frame step does: the sound channels' commands run once a frame.
    SoundQueueProcess();
}

SceneMidlet::SceneMidlet() : javax_microedition_midlet_MIDlet(Cls::Velkaroth) {
    void* const fields[] = {&properties, &canvas};
    registerReferenceFields(this, fields, 2);
}

SceneMidlet* SceneMidlet::create() {
    SceneMidlet* midlet = newObject<SceneMidlet>();
    if (midlet) midlet->init();
    return midlet;
}

void SceneMidlet::startApp() {
    if (!canvas) {
        canvas = newObject<SceneCanvas>();
        javax_microedition_lcdui_Display* display = javax_microedition_lcdui_Display::getDisplay(this);
        if (!canvas || !display) return;
        ZRLibStatics& s = zrlib();
        s.display = display;
        s.midlet = this;
        s.loopState = -1;
        SoundSystemInit();
        GameSoundSetEnabled(1);
        // The one-thread shell runs the current Displayable's run: the canvas must be current by then.
        if (!currentVariant().multithreaded) display->setCurrent(canvas);
        GameLibraryInit(canvas);
    }
    canvas->resume();
}

void SceneMidlet::destroyApp(int32_t) {
    if (!canvas) return;
    // The stop call below depends on the mute flag, so the flag is cleared first to let the sounds
    // end even when the game was muted.
    gameSound().gameSoundMuted = false;
    GameSoundStopAllUnlessMuted();
    zrlib().loopState = -1;
}

Object* createSceneMidlet() {
    return SceneMidlet::create();
}

} // namespace kelvra
