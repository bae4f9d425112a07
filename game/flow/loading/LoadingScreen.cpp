// The loading screen (game state 4) and the menu loading page's frame.
#include <algorithm>

#include "classlib/vm/StaticClass.h"
#include "game/GameValues.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/GameCanvas.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/layout/Layout.h"
#include "game/flow/loading/LoadingScreenParts.h"
#include "game/flow/loading/LoadingScreenQvga.h"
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

// The plain bar and the clipped full-bar sprite share these two sizes, so changing them alters
// both the release screen and the fallback bar.
constexpr int32_t kBarWidth = 351, kBarHeight = 35;
constexpr int32_t kTipTop = 150, kTipBoxHeight = 130;
constexpr int32_t kTipCount = 10;
constexpr int32_t kTipWaitMs = 2000, kTipPixelsPerSecond = 24;
// The full bar's frame is drawn 5 pixels left of the empty one's. The progress clip therefore
// starts at kBarFullX; starting it at kBarX would cut off the left end.
constexpr int32_t kBarFullX = 145, kBarX = 150;
constexpr int32_t kKeyConfirm = 5, kKeyCentre = 11;
constexpr int32_t kAnchorHCentre = 1;
// The layout sprites' pack entries; the element sprite caches palette 0 only.
constexpr int32_t kLayoutBackgroundEntry = 0, kLayoutElementEntry = 1, kLayoutPaletteMask = 1;

int32_t progressWidth() {
    return LoadingBarWidth(kBarWidth);
}

// A fill height of 35 - 3 = 32, drawn from 2 below the top, leaves a one-pixel gap inside the
// outline above and below, because drawRect covers one row more than the height it is given.
void drawPlainBar(Graphics* g) {
    const ScreenStatics& s = getStaticClass().screen;
    LoadingPlainBarDraw(g, s.loadingBarX, s.loadingBarY, kBarWidth, kBarHeight, kBarHeight - 3);
}

// The layout sprites, loaded on demand for the release screen.
void layoutSpritesLoad(int32_t kind) {
    CanvasState& c = flow().canvas;
    // Only the two release kinds get here, so the other branch serves the second of them: it
    // resets the effects first and leaves layer 2 out.
    if (kind == kLoadKindRelease) {
        for (int32_t layer = 0; layer <= 4; ++layer)
            TileLayerAlloc(layer, true);
    } else {
        ZRLib::resetEffects();
        for (int32_t layer : {3, 4, 1, 0})
            TileLayerAlloc(layer, true);
    }
    // The pack is open only for these two reads. Dropping a pending exception at the end turns a
    // failed read into a missing sprite, which drawReleaseScreen tests for.
    PackOpen(StringLiteralPool(pool::kPackInterface));
    c.layoutBackgroundSprite = PackSpriteLoadDefault(kLayoutBackgroundEntry, kLayoutPaletteMask, true, true);
    c.layoutElementSprite = PackSpriteLoadDefault(kLayoutElementEntry, kLayoutPaletteMask, true, true);
    PackStreamClose();
    dropPendingException();
}

void drawReleaseScreen(Graphics* g) {
    FlowStatics& f = flow();
    CanvasState& c = f.canvas;
    const TransitionState& t = f.transition;
    // Loading happens inside the paint, the first time either sprite is found missing. If one is
    // still missing afterwards, the plain bar is drawn and the next paint tries again.
    if (!c.layoutBackgroundSprite || !c.layoutElementSprite) layoutSpritesLoad(t.loadKind);
    if (!c.layoutBackgroundSprite || !c.layoutElementSprite) {
        drawPlainBar(g);
        return;
    }
    SpriteFrameDraw(c.layoutBackgroundSprite, g, 0, 0, 0, 0, 0, 0);
    const int32_t boxWidth = getStaticClass().screen.menuBoxWidth;
    LoadingTipDraw(g, {.x = (c.screenWidth - boxWidth) / 2,
                       .y = kTipTop,
                       .width = boxWidth,
                       .height = kTipBoxHeight,
                       .centreX = c.screenWidth / 2});
    const int32_t y = getStaticClass().screen.loadingSpriteBarY;
    if (!t.loadDone) {
        SpriteFrameDraw(c.layoutElementSprite, g, kLoadingBarFrame, kBarX, y, 0, 0, 0);
        // The full bar is drawn at its whole size and the clip shows only the progress: after 9 of
        // 18 steps that is 9 * 351 / 18 = 175 pixels. The clip stays narrow until paint opens it
        // again for the next frame.
        g->setClip(kBarFullX, y, progressWidth(), kBarHeight);
        SpriteFrameDraw(c.layoutElementSprite, g, kLoadingBarFullFrame, kBarFullX, y, 0, 0, 0);
    } else {
        // The prompt takes the bar's place at seven eighths of the height, for example y = 560 on
        // a screen 640 high.
        LoadingPromptDraw(g, c.screenWidth / 2, c.screenHeight - c.screenHeight / 8);
    }
}

void paint() {
    Graphics* g = zrlib().currentGraphics;
    if (!g) return;
    const FlowStatics& f = flow();
    const int32_t w = f.canvas.screenWidth, h = f.canvas.screenHeight;
    // The clip left by the last painter may be smaller than the screen, so it is opened before the
    // black fill wipes the old frame.
    g->setClip(0, 0, w, h);
    g->setColor(0x000000);
    g->fillRect(0, 0, w, h);
    if (f.transition.loadKind == kLoadKindRestart) {
        // The restart screen's scan band and layout come with the interface layouts.
        if (f.canvas.layoutBackgroundSprite)
            SpriteFrameDraw(f.canvas.layoutBackgroundSprite, g, 0, 0, 0, 0, 0, 0);
    } else if (LoadingReleaseKind(f.transition.loadKind)) {
        drawReleaseScreen(g);
    } else {
        drawPlainBar(g);
    }
}

} // namespace

bool LoadingReleaseKind(int32_t kind) {
    return kind == kLoadKindRelease || kind == kLoadKindReleaseMode1;
}

// A count of 0 or less gives the full width and avoids a division by zero. The product comes
// before the division to keep the fraction: step 5 of 18 at width 351 gives 1755 / 18 = 97, while
// 5 / 18 alone would be 0.
int32_t LoadingBarWidth(int32_t full) {
    const TransitionState& t = flow().transition;
    if (t.loadStepCount <= 0) return full;
    return std::min(t.loadStep * full / t.loadStepCount, full);
}

// The kind to run must already be in nextLoadKind when the state is entered. Besides starting that
// load, this puts the tip's scroll back to its resting state, so nothing of an earlier tip's
// position carries over.
void LoadingScreenEnter(bool restartReloadsTexts) {
    FlowStatics& f = flow();
    TransitionState& t = f.transition;
    SoftkeysSet(-1, -1, 0);
    if (gameSound().gameSoundEnabled) GameSoundStopAll();
    if (restartReloadsTexts && t.nextLoadKind == kLoadKindRestart)
        LanguageTextPackLoad(f.canvas.gameInstance ? f.canvas.gameInstance->languageIndex : 0);
    TransitionStart(t.nextLoadKind);
    f.menus.resultsDone = 0;
    // Slot 0 is the one step 5 of the start-up load fills. Clearing it gives up this reference to
    // the picture, and the length test covers an empty slot array.
    if (f.canvas.imageSlots && f.canvas.imageSlots->length() > 0) (*f.canvas.imageSlots)[0] = nullptr;
    t.loadingTipText = gameValues().texts.firstLoadingTip + ZRLib::random(0, kTipCount);
    // The tip stands still until LoadingTipDraw has wrapped it and found it too tall. A tip that
    // fits its box keeps this flag and never scrolls.
    t.levelTextStill = 1;
    t.loadingTipScroll = 0;
    t.loadingTipScrollRemainder = 0;
}

// The part of a pixel not yet moved is kept, so the speed does not depend on the frame time.
void LoadingTipScroll(int32_t pixelsPerSecond) {
    FlowStatics& f = flow();
    TransitionState& t = f.transition;
    if (t.levelTextStill) return;
    // During the wait the rate is 0, so only the kept remainder, below 1000, is divided and
    // nothing moves. Afterwards, at 24 pixels a second and 50 ms a frame, each frame adds 1200:
    // the first moves 1 pixel and keeps 200, and five frames move exactly 6.
    const int32_t rate = f.machine.stateTime - t.levelTextScrollStart < kTipWaitMs ? 0 : pixelsPerSecond;
    const int32_t moved = t.loadingTipScrollRemainder + zrlib().frameDelta * rate;
    t.loadingTipScroll -= moved / 1000;
    t.loadingTipScrollRemainder = moved % 1000;
}

// The scroll, the load step and the key test run in this order in one update, so a key held when
// the last step finishes can end the screen at once.
void LoadingScreenUpdate(cGame* game, int32_t tipPixelsPerSecond, bool tapContinues) {
    TransitionState& t = flow().transition;
    if (LoadingReleaseKind(t.loadKind)) LoadingTipScroll(tipPixelsPerSecond);
    LoadStepDriver(game);
    // A load that failed never sets loadDone, so the screen stays here and takes no key.
    if (!t.loadDone) return;
    if (LoadingReleaseKind(t.loadKind)) {
        const bool tapped = tapContinues && PointerIsReleased();
        if (!ZRLib::isKeyPressed(kKeyCentre) && !ZRLib::isKeyPressed(kKeyConfirm) && !tapped) return;
        // The release is used up even when a key did the confirming, so that a tap made at the
        // same time is not left for the next screen.
        if (tapContinues) PointerReleaseConsume();
        // The transition must end before the music test below reads loadActive: TransitionSwitch
        // clears that flag on a normal end, but leaves it set when it starts a level's load.
        TransitionEnd();
        // A release that goes on into a level's load starts no menu music.
        if (gameSound().gameSoundEnabled && !t.loadActive) GameSoundPlay(kGameSoundMenuMusic);
    } else {
        TransitionEnd();
    }
}

void LoadingTipDraw(Graphics* g, const LoadingTipBox& box) {
    FlowStatics& f = flow();
    TransitionState& t = f.transition;
    ASprite* font1 = FontInSlot(1);
    String* tip = zrtext::getString(t.loadingTipText);
    if (!font1 || !tip) return;
    const int32_t w = f.canvas.screenWidth, h = f.canvas.screenHeight;
    g->setClip(box.x, box.y, box.width, box.height);
    ShortArray* table = TextWrap(font1, tip, box.width);
    // The first element of the wrap table is the line count. Eight lines of height 16 with spacing
    // 2 come to 8 * 16 + 7 * 2 = 142 pixels, which is more than a box of 130 and so starts the
    // scroll.
    const int32_t n = table ? (*table)[0] : 0;
    const int32_t lineHeight = font1->getFontHeight(), spacing = font1->getLineSpacing();
    const int32_t wrappedHeight = n * lineHeight + (n - 1) * spacing;
    // Clearing the flag makes this run once per tip. The time noted here is what LoadingTipScroll
    // measures its wait from.
    if (t.levelTextStill && wrappedHeight > box.height) {
        t.levelTextStill = 0;
        t.levelTextScrollStart = f.machine.stateTime;
    }
    if (table)
        TextBoxDraw(font1, g, tip, table, box.centreX, box.y + t.loadingTipScroll, 0, -1, kAnchorHCentre, -1);
    // With a height of 142 in a box of 130, the tip has left the top at -142 and comes back in
    // from the bottom at 130. The start time is not renewed, so later rounds rise without a new
    // wait.
    if (t.loadingTipScroll <= -wrappedHeight) {
        t.loadingTipScroll = box.height;
        t.loadingTipScrollRemainder = 0;
    }
    // The prompt or the bar is drawn next and lies outside the tip's box, so the full clip has to
    // be restored.
    g->setClip(0, 0, w, h);
}

void LoadingPromptDraw(Graphics* g, int32_t x, int32_t y) {
    constexpr int32_t kContinuePrompt = 24, kAnchorCentre = 3;
    if (zrlib().frameCount % 10 >= 5) return;
    if (ASprite* font2 = FontInSlot(2))
        StringDrawSimple(font2, g, zrtext::getString(kContinuePrompt), x, y, kAnchorCentre, false);
}

void LoadingPlainBarDraw(Graphics* g, int32_t x, int32_t y, int32_t width, int32_t height,
                         int32_t fillHeight) {
    g->setColor(0xFFFFFF);
    g->drawRect(x, y, width, height);
    // The fill is narrower than the progress: at the start of a load its width is below 1.
    const int32_t fillWidth = LoadingBarWidth(width) - 3;
    // Step 1 of 6 at width 351 gives 58 - 3 = 55 pixels. Step 0 gives -3, and then only the
    // outline is shown.
    if (fillWidth < 1) return;
    g->setColor(0x08F8F8);
    g->fillRect(x + 2, y + 2, fillWidth, fillHeight);
}

void LoadingScreenMessage(cGame* game, int32_t message, const LoadingScreenForm& form) {
    switch (message) {
    case kMsgEnter:
        LoadingScreenEnter(form.restartReloadsTexts);
        break;
    case kMsgUpdate:
        LoadingScreenUpdate(game, form.tipPixelsPerSecond, form.tapContinues);
        break;
    case kMsgPaint:
        form.paint();
        break;
    case kMsgLeave:
        // Unless another kind is chosen before the next entry, that entry starts a load whose
        // steps are only counted and do no work.
        flow().transition.nextLoadKind = kLoadKindNone;
        break;
    default:
        break;
    }
}

void State4Loading(cGame* game, int32_t message) {
    static constexpr LoadingScreenForm kForm{.restartReloadsTexts = true,
                                             .tipPixelsPerSecond = kTipPixelsPerSecond,
                                             .tapContinues = true,
                                             .paint = paint};
    LoadingScreenMessage(game, message, kForm);
}

void LoadingScreenContinue(int32_t record) {
    if (gameValues().flowForks.qvgaFlow) {
        LoadingScreenContinueQvga(record);
        return;
    }
    LoadingScreenContinueWith(record, true);
}

// The menu page calls this again and again, and the flags choose one of three phases: wait for a
// confirm, run one load step a call, then wait for a second confirm to end the transition. Records
// of another selection kind are ignored.
void LoadingScreenContinueWith(int32_t record, bool tapContinues) {
    if (LayoutRecordSelectionKind(record) != kSelectionLevel) return;
    FlowStatics& f = flow();
    TransitionState& t = f.transition;
    const bool confirm =
        ZRLib::getFirstKeyPressed() == kKeyConfirm || ZRLib::getFirstKeyPressed() == kKeyCentre;
    const bool tapped = tapContinues && PointerIsReleased();
    // Either flag holds the load back until a confirm. Both are cleared together, so the next call
    // goes on to the later phases.
    if (t.loadingPageWait || f.layout.loadConfirmFirst) {
        if (!confirm && !tapped) return;
        if (tapContinues) {
            PointerReleaseConsume();
            PointerState& p = f.pointer;
            // Forgetting the drag position keeps the tap that started the load from counting as
            // the start of a drag.
            p.pointerDragX = kPointerNone;
            p.pointerDragY = kPointerNone;
        }
        t.loadingPageWait = 0;
        f.layout.loadConfirmFirst = 0;
        LayoutTextRestart();
    } else if (t.loadingPageDone) {
        if (confirm || tapped) {
            if (tapContinues) PointerReleaseConsume();
            TransitionEnd();
        }
    } else {
        if (gameSound().gameSoundEnabled) GameSoundStopAll();
        LoadStepDriver(f.canvas.gameInstance);
        // The page is only marked done here. The confirm is read on a later call, so the load's
        // last step never ends the transition by itself.
        if (t.loadDone) t.loadingPageDone = 1;
    }
}

void LoadingScreenRegister() {
    StateHandlerRegister(kStateLoading, State4Loading);
}

} // namespace kelvra
