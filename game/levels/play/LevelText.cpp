// The level text page shown after a level: a wrapped text that waits, then rises and re-enters from
// below, with a blinking prompt; a confirm leads to the upgrade screen.
#include "classlib/vm/StaticClass.h"
#include "game/GameValues.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/text/BitmapText.h"
#include "game/levels/LevelsState.h"
#include "game/levels/play/PlayState.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/data/TextPack.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/lcdui/Graphics.h"

namespace kelvra {

namespace {

constexpr int32_t kKeyConfirm = 5, kKeyCentre = 11;
constexpr int32_t kTextFontSlot = 2;
// These are MIDP anchor bits: 1 centres horizontally, and 3 adds the vertical centre bit 2. The
// page text hangs from its top edge, the prompt is centred on its point.
constexpr int32_t kAnchorHCentre = 1, kAnchorCentre = 3;
constexpr int32_t kPromptPeriod = 10, kPromptShown = 5;

} // namespace

// The page opens at rest with no scroll left from an earlier showing. Whether it will rise is
// decided by the first paint, which knows the wrapped height.
void LevelTextPageShow() {
    levels().play.levelTextActive = 1;
    flow().transition.levelTextStill = 1;
    playStatics().levelTextScroll = 0;
    playStatics().levelTextScrollRemainder = 0;
}

// Returns true while the page is up, which tells the caller to skip the rest of its frame. The
// frame that takes the confirm key still returns true, so play does not run under the requested
// state change.
bool LevelTextUpdate() {
    PlayState& p = levels().play;
    if (!p.levelTextActive) return false;
    FlowStatics& f = flow();
    TransitionState& t = f.transition;
    PlayStatics& s = playStatics();
    const int32_t key = ZRLib::getFirstKeyPressed();
    if (key == kKeyConfirm || key == kKeyCentre) {
        p.levelTextActive = 0;
        StateRequest(kStateUpgradeScreen);
    }
    if (!t.levelTextStill) {
        // The part of a pixel not yet moved is kept, so the text rises at the program's speed whatever
        // the frame time.
        const int32_t rate = f.machine.stateTime - t.levelTextScrollStart < kLevelTextWaitMs
                                 ? 0
                                 : gameValues().triggerPlay.levelTextRiseSpeed;
        // The speed is in pixels per second and the delta in milliseconds, so thousandths of a
        // pixel add up here. At speed 30 and 50 ms a frame the sum is 1500: one pixel moves and
        // 500 stays; the next frame makes 2000 and moves two. During the wait the rate is 0 and
        // nothing moves.
        const int32_t moved = s.levelTextScrollRemainder + zrlib().frameDelta * rate;
        s.levelTextScroll -= moved / 1000;
        s.levelTextScrollRemainder = moved % 1000;
    }
    return true;
}

// Painting also changes state: it starts the rise and wraps the scroll, because the text height is
// known only after wrapping.
void LevelTextDraw() {
    Graphics* g = zrlib().currentGraphics;
    if (!g) return;
    FlowStatics& f = flow();
    TransitionState& t = f.transition;
    PlayStatics& s = playStatics();
    const int32_t w = f.canvas.screenWidth, h = f.canvas.screenHeight;
    g->setClip(0, 0, w, h);
    g->setColor(0x000000);
    g->fillRect(0, 0, w, h);
    if (f.canvas.layoutBackgroundSprite && f.canvas.layoutElementSprite)
        SpriteFrameDraw(f.canvas.layoutBackgroundSprite, g, 0, 0, 0, 0, 0, 0);
    const ScreenStatics& screen = getStaticClass().screen;
    const int32_t boxWidth = screen.menuBoxWidth;
    // The clip keeps rising lines inside the box; it is widened again before the prompt, which
    // stands below.
    g->setClip((w - boxWidth) / 2, kLevelTextTop, boxWidth, kLevelTextBoxHeight);
    ASprite* font = FontInSlot(kTextFontSlot);
    String* text = zrtext::getString(gameValues().texts.levelText);
    // Without a font or text the table stays null, and the page shows only its background and, if
    // there is a font, the prompt.
    ShortArray* table = font && text ? TextWrap(font, text, boxWidth) : nullptr;
    if (table) {
        const int32_t n = (*table)[0];
        // Gaps lie only between lines: 3 lines of 12 with a spacing of 2 give 40.
        const int32_t height = n * font->getFontHeight() + (n - 1) * font->getLineSpacing();
        // Text that fits the box never moves. Clearing levelTextStill makes this branch run once,
        // so the wait is timed from the first paint.
        if (t.levelTextStill && height > kLevelTextBoxHeight) {
            t.levelTextStill = 0;
            t.levelTextScrollStart = f.machine.stateTime;
        }
        TextBoxDraw(font, g, text, table, w / 2, kLevelTextTop + s.levelTextScroll, 0, -1, kAnchorHCentre,
                    -1);
        // At this offset the last line has left the top of the box. The text then re-enters at the
        // game's own restart offset or, when that is 0, one menu box height down.
        if (s.levelTextScroll <= -height) {
            const int32_t restart = gameValues().gameStates.levelTextRestart;
            s.levelTextScroll = restart != 0 ? restart : screen.menuBoxHeight;
            s.levelTextScrollRemainder = 0;
        }
    }
    g->setClip(0, 0, w, h);
    if (font && zrlib().frameCount % kPromptPeriod < kPromptShown)
        StringDrawSimple(font, g, zrtext::getString(kLevelTextPrompt), w / 2, h - h / 8, kAnchorCentre,
                         false);
}

} // namespace kelvra
