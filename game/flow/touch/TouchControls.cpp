/*
 * Turns the stylus positions of the pointer layer into game keys and hero targets, and paints the
 * matching buttons. StartupSpritesLoad prepares both halves: from the reference points and modules
 * of one sprite it derives the paint anchors and the touch rectangles, kept in flow(), so what is
 * seen and what is touched agree. Until it has run those rectangles are empty and take no touch.
 * PlayTouchControls goes through its cases in a fixed order, where an earlier match usually ends
 * the call, and records the touched key through VirtualKeyPress. TouchButtonsDraw then reads that
 * key to light the button.
 */
#include "game/flow/touch/TouchControls.h"

#include <string>

#include "game/flow/FlowState.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/loading/Transition.h"
#include "game/flow/touch/HeroView.h"
#include "game/flow/touch/Pointer.h"
#include "game/levels/LevelsState.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/data/Pack.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/StringPool.h"
#include "runtime/lang/StringCText.h"
#include "runtime/lang/System.h"
#include "runtime/platform/Debug.h"
#include "runtime/platform/Program.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

constexpr int32_t kKeyUp = 1, kKeyFire = 5, kKeyBanner = 6, kKeyAction = 11, kKeyStar = 16, kKeyCorner = 17,
                  kKeyLeftSoft = 18, kKeyRightSoft = 19;
constexpr int32_t kPlayLayer = 3;
// Frames of the controls' sprite.
constexpr int32_t kFramePad = 0, kFramePadLit = 1, kFrameAction = 2, kFrameActionLit = 3, kFramePause = 4,
                  kFramePausePressed = 5, kFrameMode1 = 12, kFrameMode1Lit = 13;
// Frames of the interface button sprite: the scroll arrows of the menus, each with its pressed form.
constexpr int32_t kArrowUp = 6, kArrowDown = 8, kArrowLeft = 10, kArrowRight = 12;
constexpr int32_t kArrowWidth = 150;
constexpr int32_t kMenuScreenList = 1, kMenuScreenPages = 2, kMenuScreenPause = 7;
// The test excludes its edges, so the corner takes x 1 to 169 and y 1 to 76.
constexpr int32_t kCornerRight = 170, kCornerBottom = 77;
constexpr int32_t kBannerMargin = 40, kBannerDrop = 20;
// Values for bannerTimer: the first when the banner is touched before it is fully down, the second
// when it is touched in place.
constexpr int32_t kBannerShowMs = 6000, kBannerDownMs = 4000;
constexpr int32_t kControlsEntry = 0, kBannerEntry = 1;
constexpr int32_t kControlsPaletteMask = 1, kBannerPaletteMask = 3;
constexpr int32_t kAlphaFromLastPalette = 2;

struct Rect {
    int32_t x = 0, y = 0, w = 0, h = 0;
};

// Rectangle n of a flat table of x, y, w, h groups: n = 10 reads indices 40 to 43 and needs 44
// entries. A null or short table gives the empty rectangle.
Rect rectOf(const IntArray* a, int32_t n = 0) {
    if (!a || a->length() < 4 * n + 4) return {};
    return {(*a)[4 * n], (*a)[4 * n + 1], (*a)[4 * n + 2], (*a)[4 * n + 3]};
}

// Copies into an array that must already exist; a null or short one is left as it is.
void store(IntArray* a, Rect r) {
    if (!a || a->length() < 4) return;
    (*a)[0] = r.x;
    (*a)[1] = r.y;
    (*a)[2] = r.w;
    (*a)[3] = r.h;
}

// An empty rectangle holds nothing, so a table that was never filled takes no touch.
bool released(const IntArray* a, int32_t n = 0) {
    const Rect r = rectOf(a, n);
    return r.w > 0 && PointerReleasedInRect(r.x, r.y, r.w, r.h);
}
// A press sets the drag position too, so this holds from the first contact, before the stylus has
// moved.
bool dragged(const IntArray* a, int32_t n = 0) {
    const Rect r = rectOf(a, n);
    return r.w > 0 && PointerDraggedInRect(r.x, r.y, r.w, r.h);
}

void press(int32_t key) {
    VirtualKeyPress(key, kVirtualPress);
}

// The order matters: consuming a release clears the keys, which would wipe out a press made before
// it.
void consumeAndPress(int32_t key) {
    PointerReleaseConsume();
    press(key);
}

bool heroAiming() {
    const HeroView* hero = heroView();
    return hero && hero->state() == kHeroStateAim;
}

// Horizontal scroll of the play layer, which turns a picture x into a world x; 0 while the layer
// has no info.
int32_t playViewX() {
    const TileLayerStatics& t = tileLayers();
    if (!t.layerInfo || kPlayLayer >= t.layerInfo->length()) return 0;
    auto* info = static_cast<IntArray*>((*t.layerInfo)[kPlayLayer]);
    return info && info->length() > kTileViewX ? (*info)[kTileViewX] : 0;
}

// The hero is sent toward the touched world point.
void aimHero(int32_t x, int32_t y) {
    const HeroView* hero = heroView();
    if (!hero) return;
    PlayState& play = levels().play;
    // The pixel is made 24.8 before the hero's position is taken off. Touch x 100 with view x 300
    // and a hero at 350 pixels (89600) gives 102400 - 89600 = 12800, 50 pixels to the right.
    play.heroTargetOffsetX = ((x + playViewX()) << 8) - hero->x();
    play.heroTargetOffsetY = ((y + TileLayerOrigin(kPlayLayer)) << 8) - hero->y();
}

// a / b in 1/256 steps, widened so that the product cannot overflow. b must not be 0;
// TouchDirection handles both axes before it divides.
int32_t ratio(int32_t a, int32_t b) {
    return static_cast<int32_t>(int64_t{a} * 256 / b);
}

// The buttons of the pause list: the up and down arrows, pressed while the stylus lies on them.
void pauseArrowsDraw(Graphics* g) {
    ASprite* button = flow().canvas.buttonSprite;
    if (!button) return;
    const int32_t sw = flow().canvas.screenWidth;
    // Centres the touch area: a screen 480 wide gives x 165 to 315. Vertically it reaches 30 to
    // each side of the painted y, 80 to 140 around 110.
    const int32_t x0 = (sw - kArrowWidth) / 2;
    SpriteFrameDraw(button, g, kArrowUp + (PointerDraggedIn(x0, 80, x0 + kArrowWidth, 140) ? 1 : 0), sw / 2,
                    110, 0, 0, 0);
    SpriteFrameDraw(button, g, kArrowDown + (PointerDraggedIn(x0, 410, x0 + kArrowWidth, 470) ? 1 : 0),
                    sw / 2, 440, 0, 0, 0);
}

// The screen shown on the current menu page, or -1, which matches no screen constant, when the
// page table is missing or the page lies outside it.
int32_t currentMenuScreen() {
    const MenuState& m = flow().menus;
    if (!m.menuPageScreens || m.menuPage < 0 || m.menuPage >= m.menuPageScreens->length()) return -1;
    return (*m.menuPageScreens)[m.menuPage];
}

void mainMenuButtonsDraw(Graphics* g) {
    const FlowStatics& f = flow();
    ASprite* button = f.canvas.buttonSprite;
    if (!button) return;
    // Centres are stored as x, y pairs; a missing entry counts as 0.
    auto centre = [](const IntArray* a, int32_t i) { return a && i < a->length() ? (*a)[i] : 0; };
    const TouchTables& t = f.touch;
    const int32_t screen = currentMenuScreen();
    if (screen == kMenuScreenList) {
        const IntArray* c = t.touchCentresScreen1;
        if (MenuScrollUpShown())
            SpriteFrameDraw(button, g, kArrowUp + (dragged(t.touchRectsScreen1, 10) ? 1 : 0), centre(c, 0),
                            centre(c, 1), 0, 0, 0);
        if (MenuScrollDownShown())
            SpriteFrameDraw(button, g, kArrowDown + (dragged(t.touchRectsScreen1, 11) ? 1 : 0), centre(c, 2),
                            centre(c, 3), 0, 0, 0);
    } else if (screen == kMenuScreenPages) {
        const IntArray* c = t.touchCentresScreen2;
        // On this screen the rectangle index is one more than the centre pair: pair 1 (entries 2
        // and 3) goes with rectangle 2, pair 0 with rectangle 1.
        SpriteFrameDraw(button, g, kArrowRight + (dragged(t.touchRectsScreen2, 2) ? 1 : 0), centre(c, 2),
                        centre(c, 3), 0, 0, 0);
        SpriteFrameDraw(button, g, kArrowLeft + (dragged(t.touchRectsScreen2, 1) ? 1 : 0), centre(c, 0),
                        centre(c, 1), 0, 0, 0);
    }
}

// The pad, the action panel and the lit key of the play states; false when the paint ends before them.
bool playControlsDraw(Graphics* g) {
    const FlowStatics& f = flow();
    const TouchControlsState& c = f.controls;
    const PlayState& play = levels().play;
    ASprite* s = c.touchControlsSprite;
    // A level text page also keeps the caller from painting the pause list's arrows, while a
    // missing sprite on the next line does not.
    if (play.levelTextActive) return false;
    if (!s) return true;
    // Painted ahead of the checks below, so the pause button stays visible when the pad and panels
    // are hidden.
    SpriteFrameDraw(s, g, dragged(f.touch.pauseRect) ? kFramePausePressed : kFramePause, c.pauseButtonX,
                    c.pauseButtonY, 0, 0, 0);
    const HeroView* hero = heroView();
    // The hero's hidden flag counts only together with sceneFadeState 1; each of the other
    // conditions ends the paint by itself.
    if (play.sequenceActive || !play.inPlay || play.hudHidden || play.darkPhaseLength >= 1 ||
        (hero && hero->hasFlag(kHeroFlagHidden) && play.sceneFadeState == 1))
        return false;
    // Mode 1 replaces the action panel with its own, and controlOption removes that one as well;
    // PlayTouchControls ignores the action button under the same condition.
    const bool mode1 = play.mode1Active, mode1Panel = mode1 && !levels().progress.controlOption;
    SpriteFrameDraw(s, g, kFramePad, c.dpadX, c.dpadY, 0, 0, 0);
    if (!mode1) SpriteFrameDraw(s, g, kFrameAction, c.actionPadX, c.actionPadY, 0, 0, 0);
    if (mode1Panel) SpriteFrameDraw(s, g, kFrameMode1, c.mode1PadX, c.mode1PadY, 0, 0, 0);
    const int32_t key = f.pointer.touchKey.load();
    // 1 to 16 spans the up key, the action key and the pad's keys. After a release touchKey still
    // names the key, so the flag has to be tested too.
    if (f.pointer.touchKeyReleased.load() || key < 1 || key > 16) return true;
    // Frame module of frame 1 lit for each pad key (index = key - 7).
    static constexpr int32_t kPadLit[] = {1, 8, 2, 0, -1, 3, 5, 6, 7};
    if (key == kKeyUp) {
        s->paintFModule(g, kFrameActionLit, 2, c.actionPadX, c.actionPadY, 0, 0, 0);
    } else if (key == kKeyAction) {
        if (!mode1)
            s->paintFModule(g, kFrameActionLit, 1, c.actionPadX, c.actionPadY, 0, 0, 0);
        else if (mode1Panel)
            SpriteFrameDraw(s, g, kFrameMode1Lit, c.mode1PadX, c.mode1PadY, 0, 0, 0);
    } else if (key >= kPadUpLeft && key <= kPadDownRight && kPadLit[key - kPadUpLeft] >= 0) {
        // Key 8 has index 1 and lights module 8; key 12 has index 5 and lights module 3. The -1
        // belongs to key 11, the action key, which is handled above.
        s->paintFModule(g, kFramePadLit, kPadLit[key - kPadUpLeft], c.dpadX, c.dpadY, 0, 0, 0);
    }
    return true;
}

// Bounds of frame module i of a frame placed at (x, y), as x, y, width, height.
Rect moduleRect(ASprite* s, int32_t frame, int32_t i, int32_t x, int32_t y) {
    IntArray* corners = newIntArray(4);
    if (!corners) return {};
    s->getFModuleBounds(corners, frame, i, x, y, 0);
    // The bounds come as two corners: 700, 380, 780, 460 becomes x 700, y 380, width 80, height
    // 80.
    return {(*corners)[0], (*corners)[1], (*corners)[2] - (*corners)[0], (*corners)[3] - (*corners)[1]};
}

Rect frameRect(ASprite* s, int32_t frame, int32_t n) {
    IntArray* out = newIntArray(4);
    if (!out) return {};
    s->getFrameRect(frame, n, out, 0);
    return rectOf(out);
}

// Reference point n of a frame; false when the frame has fewer.
bool marker(ASprite* s, int32_t frame, int32_t n, int32_t& x, int32_t& y) {
    // Points are stored as x, y pairs, so point 1 needs four entries. On false x and y keep their
    // old values.
    IntArray* m = s->getFrameMarkersDefault(frame);
    if (!m || m->length() < 2 * n + 2) return false;
    x = (*m)[2 * n];
    y = (*m)[2 * n + 1];
    return true;
}

// What the controls need of their sprite: the frames up to the lit mode-1 panel, the reference points,
// the rectangles of the pad and the pause button, and the action panel's three buttons.
bool controlsSpriteUsable(ASprite* s) {
    // The frame count comes first because the checks below look into frames by number; frame 13
    // must exist, so at least 14 are needed.
    if (!s || s->getFrameCount() <= kFrameMode1Lit) return false;
    int32_t x = 0, y = 0;
    // Point 1 of the pad implies point 0. StartupSpritesLoad relies on these checks and does not
    // test the results of marker again.
    return marker(s, kFramePad, 1, x, y) && marker(s, kFrameAction, 0, x, y) &&
           marker(s, kFrameMode1, 0, x, y) && marker(s, kFramePause, 0, x, y) &&
           s->getFrameRectCount(kFramePad) >= 2 && s->getFrameRectCount(kFramePause) >= 1 &&
           s->getFModuleCount(kFrameAction) >= 3 && s->getFModuleCount(kFrameMode1) >= 1;
}

} // namespace

bool SoftkeyTouchCheck() {
    const FlowStatics& f = flow();
    const IntArray* areas = f.touch.touchRectsSoftkeys;
    // The second area's height tells whether the table has been filled; a height of 0 means there
    // are no softkey areas yet.
    if (!areas || rectOf(areas, 1).h == 0) return false;
    // -1 marks a side without a softkey. A release there is not consumed and stays for the later
    // touch checks.
    if (released(areas, 0) && f.softkeys.softkeyLeft != -1) {
        consumeAndPress(kKeyLeftSoft);
        return true;
    }
    if (released(areas, 1) && f.softkeys.softkeyRight != -1) {
        consumeAndPress(kKeyRightSoft);
        return true;
    }
    return false;
}

int32_t TouchDirection(int32_t px, int32_t py) {
    const TouchControlsState& c = flow().controls;
    // dy is flipped so that up is positive, as picture y grows downward.
    const int32_t dx = px - c.dpadCentreX, dy = c.dpadCentreY - py;
    // The axes are decided here so that ratio never divides by 0; the exact centre gives kPadDown.
    if (dx == 0) return dy > 0 ? kPadUp : kPadDown;
    if (dy == 0) return dx > 0 ? kPadRight : kPadLeft;
    const int32_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    // 106/256 is about the tangent of 22.5 degrees, the edge of an even eighth of the circle.
    // Above the centre, left and right reach up to 147/256, about 30 degrees, which narrows the
    // upper diagonals. For dx = 100, dy = 50 the slope is 128, so this gives kPadRight, while dy =
    // -50 gives kPadDownRight.
    if (dx > 0 && dy > 0)
        return ratio(ax, ay) <= 106 ? kPadUp : ratio(ay, ax) <= 147 ? kPadRight : kPadUpRight;
    if (dx > 0) return ratio(ax, ay) <= 106 ? kPadDown : ratio(ay, ax) > 106 ? kPadDownRight : kPadRight;
    if (dy > 0) return ratio(ax, ay) <= 106 ? kPadUp : ratio(ay, ax) <= 147 ? kPadLeft : kPadUpLeft;
    return ratio(ax, ay) <= 106 ? kPadDown : ratio(ay, ax) <= 106 ? kPadLeft : kPadDownLeft;
}

void PlayTouchControls() {
    FlowStatics& f = flow();
    PointerState& p = f.pointer;
    const TouchTables& t = f.touch;
    PlayState& play = levels().play;

    // 1-3. Text pages: touches are swallowed at first, then a tap continues.
    p.touchContinueActive = 0;
    const int32_t sinceCutscene =
        static_cast<int32_t>(java_lang_System::currentTimeMillis()) - play.cutsceneTextStart;
    // At 2999 ms a touch is still dropped, at 3000 it goes on to the next case. This keeps a tap
    // left over from play from skipping the page at once.
    if (play.cutsceneTextActive && sinceCutscene < kCutsceneSwallowMs) {
        PointerReleaseConsume();
        return;
    }
    if (play.cutsceneTextActive || play.levelTextActive) {
        // Level texts have no waiting time. This branch returns even without a touch, so the pad
        // and the buttons are dead while a text page is up.
        p.touchContinueActive = 1;
        if (play.cutsceneTextActive) play.cutsceneTextReady = 1;
        if (released(t.pauseRect))
            consumeAndPress(kKeyRightSoft);
        else if (PointerIsReleased())
            consumeAndPress(kKeyFire);
        return;
    }

    // 4-5. The pause button of play mode 1; nothing under a popup.
    if (f.machine.currentState == kStatePlay2 && released(t.pauseRect)) {
        consumeAndPress(kKeyRightSoft);
        return;
    }
    // Comes after the case above, so in kStatePlay2 the pause button still answers under a popup.
    if (f.popup.popupUp) return;

    // 6-7. The pad: a new direction lets the held one go first; the dead zone keeps it held.
    const IntArray* deadZone = f.controls.dpadDeadZone;
    if (dragged(t.dpadRect) && !dragged(deadZone)) {
        // While the hero aims, the pad gives a target point in place of a direction key.
        if (play.abilityFlag && heroAiming()) {
            aimHero(p.pointerDragX.load(), p.pointerDragY.load());
            return;
        }
        const int32_t key = TouchDirection(p.pointerDragX.load(), p.pointerDragY.load());
        // Clearing only on a change lets a held direction keep its count: VirtualKeyPress leaves a
        // key that is already held alone, whereas a clear on each frame would start it over.
        if (key != p.touchKey.load()) ZRLib::resetKeys();
        press(key);
        return;
    }
    if (released(t.dpadRect) && !released(deadZone)) {
        if (play.abilityFlag && heroAiming()) return;
        const int32_t key = TouchDirection(p.pointerReleaseX.load(), p.pointerReleaseY.load());
        // Consuming clears the keys, so the release mark for this key has to be written after it.
        PointerReleaseConsume();
        VirtualKeyPress(key, kVirtualRelease);
        return;
    }

    // 8. The action button.
    const bool mode1 = play.mode1Active;
    // Mode 1 with controlOption has no action button; its area then falls through to the cases
    // below.
    if (!(mode1 && levels().progress.controlOption)) {
        if (dragged(t.actionRect)) {
            // Sliding here from the pad drops the direction before the action key goes down.
            if (p.touchKey.load() != kKeyAction) ZRLib::resetKeys();
            press(kKeyAction);
            return;
        }
        if (released(t.actionRect)) {
            PointerReleaseConsume();
            VirtualKeyPress(kKeyAction, kVirtualRelease);
            return;
        }
    }

    // 9. The pause button.
    if (released(t.pauseRect)) {
        consumeAndPress(kKeyRightSoft);
        return;
    }

    // 10. The star and the up button of play mode 0.
    if (!mode1) {
        if (released(t.starRect)) {
            PointerReleaseConsume();
            VirtualKeyPress(kKeyStar, kVirtualRelease);
            return;
        }
        if (dragged(t.starRect)) {
            PointerReleaseConsume();
            // PointerReleaseConsume clears the drag only after a release, so it is cleared here by
            // hand. A stylus resting on the star then presses it once, not on each frame; moving
            // it sets a new drag.
            p.pointerDragX = kPointerNone;
            p.pointerDragY = kPointerNone;
            press(kKeyStar);
            return;
        }
        if (dragged(t.upRect)) {
            const int32_t held = p.touchKey.load();
            if (held != kKeyUp && held != kPadUpLeft && held != kPadUpRight) ZRLib::resetKeys();
            return;
        }
    }

    // 11. The top-left corner.
    if (PointerReleasedIn(0, 0, kCornerRight, kCornerBottom)) {
        consumeAndPress(kKeyCorner);
        return;
    }

    // 12. The up button of the early levels, or the banner and the aim of the hero.
    if (play.currentLevel <= 2 && !play.abilityFlag) {
        // Here neither the banner nor a touch outside the pad does anything for the hero; a
        // release elsewhere is dropped at the end.
        if (!mode1 && released(t.upRect)) {
            PointerReleaseConsume();
            VirtualKeyPress(kKeyUp, kVirtualRelease);
        }
    } else {
        OverlayState& o = f.overlays;
        // Widens the touch area by the margin on both sides: a half width of 100 gives 140, an
        // area 280 wide around the middle of the screen.
        const int32_t half = o.bannerHalfWidth + kBannerMargin;
        if (o.bannerSprite && PointerReleasedInRect(f.canvas.screenWidth / 2 - half, 0, 2 * half,
                                                    o.bannerHeight + kBannerDrop)) {
            // A negative bannerY means it is not fully down: the tap only sets the timer. At 0 the
            // tap also presses the banner's key.
            if (o.bannerY < 0) {
                o.bannerTimer = kBannerShowMs;
                PointerReleaseConsume();
            } else if (o.bannerY == 0) {
                o.bannerTimer = kBannerDownMs;
                consumeAndPress(kKeyBanner);
            }
        }
        // Reached when no control above took the touch, so the hero can be aimed from the rest of
        // the picture as well as from the pad.
        if (PointerIsDragging() && heroAiming()) aimHero(p.pointerDragX.load(), p.pointerDragY.load());
    }
    // Drops a release nobody took, so that it cannot hit a control in a later frame. A stylus that
    // slid off a button before lifting ends here too: the keys are cleared and no key stays lit.
    if (PointerIsReleased()) {
        PointerReleaseConsume();
        p.touchKey = -1;
    }
}

void TouchButtonsDraw(Graphics* g) {
    const FlowStatics& f = flow();
    if (!g || f.popup.popupUp) return;
    const int32_t state = f.machine.currentState;
    // Only the play states can turn this off, when their paint ends early.
    bool goOn = true;
    if (state == kStateMainMenu)
        mainMenuButtonsDraw(g);
    else if (state == kStatePause)
        pauseArrowsDraw(g);
    else if (state == kStatePlay || state == kStatePlay2)
        goOn = playControlsDraw(g);
    // The page of the pause list shows its arrows in every state.
    if (goOn && currentMenuScreen() == kMenuScreenPause) pauseArrowsDraw(g);
}

void StartupSpritesLoad() {
    FlowStatics& f = flow();
    TouchControlsState& c = f.controls;
    // Makes a second call harmless once the controls are loaded; after a failed load the sprite is
    // still null, so another call would try again.
    if (c.touchControlsSprite) return;
    const int32_t sw = f.canvas.screenWidth, sh = f.canvas.screenHeight;
    String* packName = StringLiteralPool(pool::kPackControls);
    const std::string name = packName ? toCText(packName) : "?";

    // 1. The banner: without it the banner stays hidden.
    PackOpen(packName);
    OverlayState& o = f.overlays;
    o.bannerSprite = PackSpriteLoad(kBannerEntry, kBannerPaletteMask, 0, 0, true, true);
    // A failed banner load must not leave an exception pending for the controls' load that
    // follows.
    dropPendingException();
    // Module 0 gives the banner's size, so a sprite without modules counts as missing.
    if (o.bannerSprite && o.bannerSprite->m_moduleWidth && o.bannerSprite->m_moduleWidth->length() > 0) {
        o.bannerHalfWidth = o.bannerSprite->getModuleWidth(0);
        o.bannerHeight = o.bannerSprite->getModuleHeight(0);
    } else {
        o.bannerSprite = nullptr;
        DebugPrintf("The banner (pack \"%s\" entry %d) could not be read: it stays hidden\n", name.c_str(),
                    kBannerEntry);
    }
    // A banner 60 high starts at -60, its whole height above the place it has when down.
    o.bannerY = -o.bannerHeight;

    // 2. The controls, drawn half see-through: palette 0's alpha comes from the last palette.
    ASprite* s = PackSpriteLoad(kControlsEntry, kControlsPaletteMask, kAlphaFromLastPalette, 0, true, true);
    dropPendingException();
    // Both entries come from the one open pack. It is closed before the check below, so the
    // failing path leaves no stream open.
    PackStreamClose();
    dropPendingException();
    if (!controlsSpriteUsable(s)) {
        const std::string what = "pack \"" + name + "\" entry " + std::to_string(kControlsEntry);
        DebugPrintf("Start-up cannot go on: %s cannot be read\n", what.c_str());
        stopProgram(EssentialDataMessage(what));
        return;
    }
    // Set only after the check, so the painting code never meets a sprite that lacks a needed
    // frame or point.
    c.touchControlsSprite = s;

    TouchTables& t = f.touch;
    // Existing arrays are kept and refilled; store needs them in place, as it does not create any.
    for (IntArray** a : {&t.actionRect, &t.actionRectMode0, &t.actionRectMode1, &t.upRect, &t.starRect,
                         &t.pauseRect, &t.dpadRect, &c.dpadDeadZone})
        if (!*a) *a = newIntArray(4);

    // 3. The pad's and the pause button's rectangles, moved to their corners.
    const Rect deadZone = frameRect(s, kFramePad, 0);
    Rect pad = frameRect(s, kFramePad, 1);
    // Bottom left: a pad 200 by 180 on a screen 480 high gets (0, 300, 200, 180). The pause button
    // goes to the top right in the same way.
    store(t.dpadRect, {0, sh - pad.h, pad.w, pad.h});
    const Rect pause = frameRect(s, kFramePause, 0);
    store(t.pauseRect, {sw - pause.w, 0, pause.w, pause.h});

    // 4. Where each part is painted, and the buttons' rectangles.
    int32_t x = 0, y = 0;
    marker(s, kFramePad, 0, x, y);
    // Places the frame so that reference point 0 falls on the bottom left corner: a point (5, 190)
    // with height 480 gives the anchor (-5, 290).
    c.dpadX = -x;
    c.dpadY = sh - y;
    marker(s, kFramePad, 1, x, y);
    // Point 1 is relative to the frame, so the anchor must be set first: (95, 100) on that anchor
    // gives the centre (90, 390) that TouchDirection measures from.
    c.dpadCentreX = c.dpadX + x;
    c.dpadCentreY = c.dpadY + y;
    store(c.dpadDeadZone,
          {c.dpadCentreX - deadZone.w / 2, c.dpadCentreY - deadZone.h / 2, deadZone.w, deadZone.h});
    marker(s, kFrameAction, 0, x, y);
    // Point 0 of the action and mode 1 panels falls on the bottom right corner; the module
    // rectangles below depend on these anchors.
    c.actionPadX = sw - x;
    c.actionPadY = sh - y;
    marker(s, kFrameMode1, 0, x, y);
    c.mode1PadX = sw - x;
    c.mode1PadY = sh - y;
    store(t.actionRectMode0, moduleRect(s, kFrameAction, 0, c.actionPadX, c.actionPadY));
    // Copied by value, so the rectangle in use starts as mode 0's and can change without touching
    // the stored one.
    store(t.actionRect, rectOf(t.actionRectMode0));
    store(t.actionRectMode1, moduleRect(s, kFrameMode1, 0, c.mode1PadX, c.mode1PadY));
    store(t.upRect, moduleRect(s, kFrameAction, 2, c.actionPadX, c.actionPadY));
    store(t.starRect, moduleRect(s, kFrameAction, 1, c.actionPadX, c.actionPadY));
    marker(s, kFramePause, 0, x, y);
    // Point 0 of the pause button falls on the top right corner.
    c.pauseButtonX = sw - x;
    c.pauseButtonY = -y;
}

} // namespace kelvra
