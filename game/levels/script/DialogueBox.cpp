/*
 * Opens, pages, closes and draws the dialogue box of a level. Opening finds the text from the
 * level's base and an offset, wraps it into a line table and works out how many lines fit a page;
 * each confirm then moves the first line on until the text runs out. The drawing reads that
 * position from the shared dialogueBox() state, while the flags for an active text and its arrow
 * live in the play state. On the small layout, opening and drawing are handed to their own
 * variants.
 */
#include "game/levels/script/DialogueBox.h"
#include "game/GameValues.h"

#include <algorithm>

#include "classlib/vm/StaticClass.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/GameCanvas.h"
#include "game/flow/text/BitmapText.h"
#include "game/levels/LevelsState.h"
#include "game/world/WorldState.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/data/TextPack.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/lang/System.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/vm/Allocation.h"

namespace kelvra {

namespace {

using Graphics = javax_microedition_lcdui_Graphics;

constexpr int32_t kTextFont = 1, kNameFont = 2;
constexpr int32_t kFrameNarratorBox = 10, kFrameSpeakerBox = 13, kFrameArrowSide = 14, kFrameArrow = 15;
constexpr int32_t kConfirmSoftkey = 5;
constexpr int32_t kFlipX = 1;
constexpr int32_t kAnchorCentre = 3, kAnchorLeftTop = 20, kAnchorRightTop = 24;
constexpr int32_t kBounceLow = -100, kBounceHigh = 100, kBounceOffset = 2;

// The line table outlives the call that made it and is held from static state, so it is registered
// as a root.
void addDialogueBoxRoots(StaticRootTable& table) {
    table.add(&dialogueBox().textBoxLines);
}

// Where the speaker box puts its parts, from the screen size.
struct BoxLayout {
    // second is true for side 1. It mirrors the portrait and chooses the side of the underline and
    // the place of the arrows.
    int32_t textX, textY, nameX, nameY, nameAnchor, portraitX, underlineY;
    bool second;
};
// On a 480 wide screen side 1 gives text at 70, the name from 90 and the portrait at the right
// edge, 480. Any other side gives text at 67, the name ending at 411 and the portrait at 0.
BoxLayout boxLayout(int32_t sw, int32_t side) {
    const int32_t c = sw / 2;
    if (side == 1) return {c - 170, 365, c - 150, 325, kAnchorLeftTop, sw, 343, true};
    return {c - 173, 336, c + 171, 405, kAnchorRightTop, 0, 425, false};
}

// -1 means that the level has no dialogue texts, also for a level number outside the table.
int32_t currentLevelTextBase() {
    const auto& bases = dialogueBox().levelTextBases;
    const int32_t level = levels().play.currentLevel;
    return level >= 0 && level < static_cast<int32_t>(bases.size()) ? bases[level] : -1;
}

// An empty break table: no lines, one page.
ShortArray* noLines() {
    // Element 0 of a line table is its line count, which is what lineCount reads.
    ShortArray* lines = newShortArray(1);
    if (lines) (*lines)[0] = 0;
    return lines;
}

// The text wrapped into the box, or an empty table when the text is missing.
ShortArray* wrapText(int32_t textId, int32_t width) {
    String* text = textId == -1 ? nullptr : zrtext::getString(textId);
    ASprite* font = FontInSlot(kTextFont);
    if (text && font) return TextWrap(font, text, width);
    return noLines();
}

int32_t lineCount(ShortArray* lines) {
    return lines && lines->length() > 0 ? (*lines)[0] : 0;
}

// The arrow's bounce offset for this frame.
int32_t bounceStep() {
    // Each call moves the timer on, so a draw should call it once or the bounce runs faster.
    return TextBoxArrowTimerStep() ? kBounceOffset : 0;
}

void frameAt(Graphics* g, ASprite* sprite, int32_t frame, int32_t x, int32_t y, int32_t flags = 0) {
    // The speaker number is used as a frame number, so one without a frame in this sprite draws
    // nothing.
    if (sprite && frame >= 0 && frame < sprite->m_frameCount)
        SpriteFrameDraw(sprite, g, frame, x, y, flags, 0, 0);
}

void drawName(Graphics* g, int32_t speaker, const BoxLayout& l, int32_t cx) {
    const int32_t width = TextBoxNameDraw(g, speaker, l.nameX, l.nameY, l.nameAnchor);
    if (width < 0 || !g) return;
    g->setColor(kTextBoxNameColour);
    // The line fills the space the name leaves free. With cx 240 and a name 60 wide it runs from
    // 153 to 402 on side 1, and from 67 to 348 otherwise.
    if (l.second)
        g->drawLine(cx - 150 + width + 3, l.underlineY, cx + 162, l.underlineY);
    else
        g->drawLine(cx - 173, l.underlineY, cx + 171 - width - 3, l.underlineY);
}

} // namespace

DialogueBoxStatics& dialogueBox() {
    static DialogueBoxStatics statics;
    return statics;
}

void DialogueBoxReset() {
    // Assigned in place, so the address registered as a root stays valid.
    dialogueBox() = DialogueBoxStatics{};
}

void installDialogueBox() {
    addStaticRootSource(addDialogueBoxRoots);
}

void TimedLevelEventStart(int32_t offset, int32_t speaker, int32_t side) {
    if (gameValues().levelScreens.qvgaLayout) {
        TimedLevelEventStartQvga(offset, speaker, side);
        return;
    }
    TextBoxOpen(offset, speaker, side, kTextBoxWrapWidth, kTextBoxPageHeight);
    SoftkeysSet(0, kConfirmSoftkey, 0);
}

void TextBoxOpen(int32_t offset, int32_t speaker, int32_t side, int32_t wrapWidth, int32_t pageHeight) {
    DialogueBoxStatics& d = dialogueBox();
    PlayState& play = levels().play;
    play.cutsceneTextStart = static_cast<int32_t>(java_lang_System::currentTimeMillis());
    play.cutsceneTextActive = 1;
    // Keeps the arrow hidden until the text is marked ready.
    play.cutsceneTextReady = 0;
    d.textBoxShown = 1;
    const int32_t base = currentLevelTextBase();
    // The missing base is tested first, since -1 plus an offset would name some other text.
    d.textBoxTextId = base == -1 ? -1 : base + offset;
    d.textBoxSpeaker = speaker;
    d.textBoxSide = side;
    // A level without dialogue texts keeps an empty table rather than a stale or missing one.
    d.textBoxLines = wrapText(d.textBoxTextId, wrapWidth);
    d.textBoxFirstLine = 0;
    // Needs the new line table, so it comes after the wrapping.
    d.textBoxLinesPerPage = TextBoxLinesPerPage(FontInSlot(kTextFont), d.textBoxLines, pageHeight);
}

ShortArray* TextBoxWrap(int32_t textId, int32_t width) {
    return wrapText(textId, width);
}

// Counts down from 100 and starts over once below -100, answering true while above 0. With a
// frameDelta of 40 it gives 100, 60, 20 (true), then -20, -60, -100 (false), then 100 again.
bool TextBoxArrowTimerStep() {
    int32_t& timer = dialogueBox().textBoxArrowTimer;
    timer -= zrlib().frameDelta;
    if (timer < kBounceLow) {
        timer = kBounceHigh;
        return true;
    }
    return timer > 0;
}

int32_t TextBoxLinesPerPage(ASprite* font, ShortArray* lines, int32_t height) {
    const int32_t n = lineCount(lines);
    if (!font) return n;
    // Spacing lies between lines, hence n - 1. Ten lines of height 12 with spacing 2 take 138, so
    // a page of 50 holds 10 * 50 / 138 = 3 lines. The 64-bit sums keep the products from
    // overflowing.
    const int64_t full = static_cast<int64_t>(n) * font->getFontHeight() +
                         static_cast<int64_t>(n - 1) * font->getLineSpacing();
    // No lines, or a font without height: the whole text is one page, so a confirm still closes it.
    if (full <= 0) return n;
    // At least one line a page, or a line taller than the page could never be paged past.
    const int64_t fit = std::max<int64_t>(1, static_cast<int64_t>(n) * height / full);
    return static_cast<int32_t>(std::min<int64_t>(n, fit));
}

// True only when this call closes the box. Seven lines at three a page start at 0, 3 and 6; the
// next step reaches 9 and closes. An empty table closes on the first call.
bool TextBoxPageOn() {
    DialogueBoxStatics& d = dialogueBox();
    if (!levels().play.cutsceneTextActive) return false;
    d.textBoxFirstLine += d.textBoxLinesPerPage;
    if (d.textBoxFirstLine < lineCount(d.textBoxLines)) return false;
    levels().play.cutsceneTextActive = 0;
    d.textBoxShown = 0;
    return true;
}

void TextBoxConfirm() {
    if (TextBoxPageOn()) SoftkeysSet(0, kConfirmSoftkey, 0);
}

// Closes the box at once, whatever pages are left, and leaves the softkeys to the caller.
void TextBoxRevealStep() {
    if (!levels().play.cutsceneTextActive) return;
    levels().play.cutsceneTextActive = 0;
    dialogueBox().textBoxShown = 0;
}

int32_t TextBoxNameDraw(Graphics* g, int32_t speaker, int32_t x, int32_t y, int32_t anchor) {
    ASprite* font = FontInSlot(kNameFont);
    String* name = zrtext::getString(speaker + gameValues().texts.speakerNameOffset);
    if (!font || !name) return -1;
    // Palette 1 is just for the name; the font goes back to palette 0 because other text draws
    // with it too.
    if (font->m_paletteCount > 1) font->setPalette(1);
    StringDraw(font, g, name, nullptr, x, y, anchor, false);
    font->setPalette(0);
    // The measured width is picked up from the shared text state, so nothing may measure another
    // string in between.
    StringSize(font, name, nullptr);
    return flow().text.textWidth;
}

ASprite* TextBoxSprite() {
    // In this mode the box sprite is found from the end of the list: with 20 sprites it is number
    // 13.
    if (world().map.playMode == 1) {
        ObjectArray* sprites = world().level.featureSprites;
        return sprites ? levelSprite(sprites->length() - 7) : nullptr;
    }
    return levelSprite(kTextBoxSprite);
}

void CutsceneTextDraw(Graphics* g, int32_t textId, int32_t speaker, int32_t side) {
    if (gameValues().levelScreens.qvgaLayout) {
        CutsceneTextDrawQvga(g, textId, speaker, side);
        return;
    }
    DialogueBoxStatics& d = dialogueBox();
    PlayState& play = levels().play;
    const int32_t sw = zrlib().screenWidth, sh = zrlib().screenHeight;
    const BoxLayout l = boxLayout(sw, side);
    // Given a text, every draw wraps it again; with -1 the table stays and no text is drawn. The
    // page size still comes from the opening.
    if (textId != -1) d.textBoxLines = wrapText(textId, kTextBoxWrapWidth);
    ASprite* box = TextBoxSprite();
    ASprite* font = FontInSlot(kTextFont);
    String* text = textId == -1 ? nullptr : zrtext::getString(textId);

    // The narrator's box has no portrait or name. This path leaves cutsceneTextReady set, and its
    // bounce timer runs only while the arrow shows.
    if (speaker == kSpeakerNarrator) {
        if (play.cutsceneTextReady) frameAt(g, box, kFrameArrow, sw / 2, sh - 60 + bounceStep());
        frameAt(g, box, kFrameNarratorBox, sw / 2, sh / 2);
        if (text && font)
            TextBoxDraw(font, g, text, d.textBoxLines, sw / 2, sh / 2, d.textBoxFirstLine,
                        d.textBoxLinesPerPage, kAnchorCentre, -1);
        return;
    }
    frameAt(g, box, kFrameSpeakerBox, sw / 2, 320);
    if (speaker != kSpeakerNone) {
        frameAt(g, box, speaker, l.portraitX, sh - 16, l.second ? kFlipX : 0);
        drawName(g, speaker, l, sw / 2);
    }
    // Taken before the test, so the bounce keeps time while the arrows are hidden.
    const int32_t offset = bounceStep();
    if (play.cutsceneTextReady) {
        if (l.second)
            frameAt(g, box, kFrameArrowSide, l.textX + 340, 413 + offset);
        else
            frameAt(g, box, kFrameArrowSide, sw - 101, 409 + offset);
        frameAt(g, box, kFrameArrow, l.textX + 355, 423 + offset);
    }
    // The speaker box uses the mark up with each draw, so it must be set again for the arrows to
    // show in the next one.
    play.cutsceneTextReady = 0;
    if (text && font)
        TextBoxDraw(font, g, text, d.textBoxLines, l.textX, l.textY, d.textBoxFirstLine,
                    d.textBoxLinesPerPage, kAnchorLeftTop, -1);
}

} // namespace kelvra
