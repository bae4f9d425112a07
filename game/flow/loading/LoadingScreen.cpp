// The loading screen (game state 4) and the menu loading page's frame.
#include <algorithm>

#include "classlib/vm/StaticClass.h"
#include "game/GameValues.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/GameCanvas.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/layout/Layout.h"
#include "game/flow/loading/Transition.h"
#include "game/flow/text/BitmapText.h"
#include "game/flow/touch/Pointer.h"
#include "gamelib/core/GameKeys.h"
#include "gamelib/data/Pack.h"
#include "gamelib/data/TextPack.h"
#include "gamelib/sound/GameSound.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/StringPool.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

constexpr int32_t kBarWidth = 351, kBarHeight = 35;
constexpr int32_t kTipTop = 150, kTipBoxHeight = 130;
constexpr int32_t kTipCount = 10;
constexpr int32_t kTipWaitMs = 2000, kTipPixelsPerSecond = 24;
constexpr int32_t kContinuePrompt = 24;
constexpr int32_t kBarFrame = 57, kBarFullFrame = 58, kBarFullX = 145, kBarX = 150;
constexpr int32_t kKeyConfirm = 5, kKeyCentre = 11;
constexpr int32_t kAnchorHCentre = 1, kAnchorCentre = 3;
// The layout sprites' pack entries; the element sprite caches palette 0 only.
constexpr int32_t kLayoutBackgroundEntry = 0, kLayoutElementEntry = 1, kLayoutPaletteMask = 1;

bool releaseKind(int32_t kind) {
    return kind == kLoadKindRelease || kind == kLoadKindReleaseMode1;
}

int32_t progressWidth() {
    const TransitionState& t = flow().transition;
    if (t.loadStepCount <= 0) return kBarWidth;
    return std::min(t.loadStep * kBarWidth / t.loadStepCount, kBarWidth);
}

void drawPlainBar(Graphics* g) {
    const ScreenStatics& s = getStaticClass().screen;
    g->setColor(0xFFFFFF);
    g->drawRect(s.loadingBarX, s.loadingBarY, kBarWidth, kBarHeight);
    g->setColor(0x08F8F8);
    g->fillRect(s.loadingBarX + 2, s.loadingBarY + 2, progressWidth() - 3, 32);
}

// The layout sprites, loaded on demand for the release screen.
void layoutSpritesLoad(int32_t kind) {
    CanvasState& c = flow().canvas;
    if (kind == kLoadKindRelease) {
        for (int32_t layer = 0; layer <= 4; ++layer)
            TileLayerAlloc(layer, true);
    } else {
        ZRLib::resetEffects();
        for (int32_t layer : {3, 4, 1, 0})
            TileLayerAlloc(layer, true);
    }
    PackOpen(StringLiteralPool(pool::kPackInterface));
    c.layoutBackgroundSprite = PackSpriteLoadDefault(kLayoutBackgroundEntry, kLayoutPaletteMask, true, true);
    c.layoutElementSprite = PackSpriteLoadDefault(kLayoutElementEntry, kLayoutPaletteMask, true, true);
    PackStreamClose();
    dropPendingException();
}

void drawTip(Graphics* g) {
    FlowStatics& f = flow();
    TransitionState& t = f.transition;
    ASprite* font1 = FontInSlot(1);
    String* tip = zrtext::getString(t.loadingTipText);
    if (!font1 || !tip) return;
    const int32_t boxWidth = getStaticClass().screen.menuBoxWidth;
    const int32_t w = f.canvas.screenWidth, h = f.canvas.screenHeight;
    g->setClip((w - boxWidth) / 2, kTipTop, boxWidth, kTipBoxHeight);
    ShortArray* table = TextWrap(font1, tip, boxWidth);
    const int32_t n = table ? (*table)[0] : 0;
    const int32_t lineHeight = font1->getFontHeight(), spacing = font1->getLineSpacing();
    if (t.levelTextStill && (n - 1) * spacing + n * lineHeight > kTipBoxHeight) {
        t.levelTextStill = 0;
        t.levelTextScrollStart = f.machine.stateTime;
    }
    if (table)
        TextBoxDraw(font1, g, tip, table, w / 2, kTipTop + t.loadingTipScroll, 0, -1, kAnchorHCentre, -1);
    if (t.loadingTipScroll <= -(n * lineHeight + (n - 1) * spacing)) {
        t.loadingTipScroll = kTipBoxHeight;
        t.loadingTipScrollRemainder = 0;
    }
    g->setClip(0, 0, w, h);
}

void drawReleaseScreen(Graphics* g) {
    FlowStatics& f = flow();
    CanvasState& c = f.canvas;
    const TransitionState& t = f.transition;
    if (!c.layoutBackgroundSprite || !c.layoutElementSprite) layoutSpritesLoad(t.loadKind);
    if (!c.layoutBackgroundSprite || !c.layoutElementSprite) {
        drawPlainBar(g);
        return;
    }
    SpriteFrameDraw(c.layoutBackgroundSprite, g, 0, 0, 0, 0, 0, 0);
    drawTip(g);
    const int32_t y = getStaticClass().screen.loadingSpriteBarY;
    if (!t.loadDone) {
        SpriteFrameDraw(c.layoutElementSprite, g, kBarFrame, kBarX, y, 0, 0, 0);
        g->setClip(kBarFullX, y, progressWidth(), kBarHeight);
        SpriteFrameDraw(c.layoutElementSprite, g, kBarFullFrame, kBarFullX, y, 0, 0, 0);
    } else if (zrlib().frameCount % 10 < 5) {
        if (ASprite* font2 = FontInSlot(2))
            StringDrawSimple(font2, g, zrtext::getString(kContinuePrompt), c.screenWidth / 2,
                             c.screenHeight - c.screenHeight / 8, kAnchorCentre, false);
    }
}

void enter() {
    FlowStatics& f = flow();
    TransitionState& t = f.transition;
    SoftkeysSet(-1, -1, 0);
    if (gameSound().gameSoundEnabled) GameSoundStopAll();
    if (t.nextLoadKind == kLoadKindRestart)
        LanguageTextPackLoad(f.canvas.gameInstance ? f.canvas.gameInstance->languageIndex : 0);
    TransitionStart(t.nextLoadKind);
    f.menus.resultsDone = 0;
    if (f.canvas.imageSlots && f.canvas.imageSlots->length() > 0) (*f.canvas.imageSlots)[0] = nullptr;
    t.loadingTipText = gameValues().texts.firstLoadingTip + ZRLib::random(0, kTipCount);
    t.levelTextStill = 1;
    t.loadingTipScroll = 0;
    t.loadingTipScrollRemainder = 0;
}

// The tip rises at 24 pixels a second after its wait; the part of a pixel not yet moved is kept, so
// the speed does not depend on the frame time.
void scrollTip() {
    FlowStatics& f = flow();
    TransitionState& t = f.transition;
    if (t.levelTextStill) return;
    const int32_t rate = f.machine.stateTime - t.levelTextScrollStart < kTipWaitMs ? 0 : kTipPixelsPerSecond;
    const int32_t moved = t.loadingTipScrollRemainder + zrlib().frameDelta * rate;
    t.loadingTipScroll -= moved / 1000;
    t.loadingTipScrollRemainder = moved % 1000;
}

void update(cGame* game) {
    TransitionState& t = flow().transition;
    if (releaseKind(t.loadKind)) scrollTip();
    LoadStepDriver(game);
    if (!t.loadDone) return;
    if (releaseKind(t.loadKind)) {
        if (!ZRLib::isKeyPressed(kKeyCentre) && !ZRLib::isKeyPressed(kKeyConfirm) && !PointerIsReleased())
            return;
        PointerReleaseConsume();
        TransitionEnd();
        if (gameSound().gameSoundEnabled) GameSoundPlay(kGameSoundMenuMusic);
    } else {
        TransitionEnd();
    }
}

void paint() {
    Graphics* g = zrlib().currentGraphics;
    if (!g) return;
    const FlowStatics& f = flow();
    const int32_t w = f.canvas.screenWidth, h = f.canvas.screenHeight;
    g->setClip(0, 0, w, h);
    g->setColor(0x000000);
    g->fillRect(0, 0, w, h);
    if (f.transition.loadKind == kLoadKindRestart) {
        // The restart screen's scan band and layout come with the interface layouts.
        if (f.canvas.layoutBackgroundSprite)
            SpriteFrameDraw(f.canvas.layoutBackgroundSprite, g, 0, 0, 0, 0, 0, 0);
    } else if (releaseKind(f.transition.loadKind)) {
        drawReleaseScreen(g);
    } else {
        drawPlainBar(g);
    }
}

} // namespace

void State4Loading(cGame* game, int32_t message) {
    switch (message) {
    case kMsgEnter:
        enter();
        break;
    case kMsgUpdate:
        update(game);
        break;
    case kMsgPaint:
        paint();
        break;
    case kMsgLeave:
        flow().transition.nextLoadKind = kLoadKindNone;
        break;
    default:
        break;
    }
}

void LoadingScreenContinue(int32_t record) {
    if (LayoutRecordSelectionKind(record) != kSelectionLevel) return;
    FlowStatics& f = flow();
    TransitionState& t = f.transition;
    const bool confirm =
        ZRLib::getFirstKeyPressed() == kKeyConfirm || ZRLib::getFirstKeyPressed() == kKeyCentre;
    if (t.loadingPageWait || f.layout.loadConfirmFirst) {
        if (!confirm && !PointerIsReleased()) return;
        PointerReleaseConsume();
        PointerState& p = f.pointer;
        p.pointerDragX = kPointerNone;
        p.pointerDragY = kPointerNone;
        t.loadingPageWait = 0;
        f.layout.loadConfirmFirst = 0;
        LayoutTextRestart();
    } else if (t.loadingPageDone) {
        if (confirm || PointerIsReleased()) {
            PointerReleaseConsume();
            TransitionEnd();
        }
    } else {
        if (gameSound().gameSoundEnabled) GameSoundStopAll();
        LoadStepDriver(f.canvas.gameInstance);
        if (t.loadDone) t.loadingPageDone = 1;
    }
}

void LoadingScreenRegister() {
    StateHandlerRegister(kStateLoading, State4Loading);
}

} // namespace kelvra
