// kelvra_qvga's dialogue box: wrapped into 172 x 44 and laid out at fixed places of the 320 x 240
// picture. The narrator's box is the box and its text alone; a speaker's box has the portrait at the
// bottom corner of its side, the name above the text with a line beside it, and a blinking arrow under
// it.
#include "game/flow/FlowState.h"
#include "game/flow/text/BitmapText.h"
#include "game/levels/LevelsState.h"
#include "game/levels/script/DialogueBox.h"
#include "game/world/WorldState.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/data/TextPack.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/lcdui/Graphics.h"

namespace kelvra {

namespace {

using Graphics = javax_microedition_lcdui_Graphics;

constexpr int32_t kWrapWidth = 172, kPageHeight = 44;
constexpr int32_t kConfirmSoftkey = 5, kPauseSoftkey = 8;
constexpr int32_t kTextFont = 1;
constexpr int32_t kFrameNarratorBox = 10, kFrameSpeakerBox = 13;
constexpr int32_t kArrowSprite = 22, kArrowFromEnd = 9, kArrowAnim = 15;
constexpr int32_t kFlipX = 1;
constexpr int32_t kAnchorCentre = 3, kAnchorLeftTop = 20, kAnchorRightTop = 24;
constexpr int32_t kCentreX = 160, kCentreY = 120, kSpeakerBoxY = 159, kArrowX = 160, kArrowY = 228;
constexpr int32_t kBlinkPeriod = 10, kBlinkShown = 5;

// A speaker's side: where the portrait, the name, its line and the text go.
struct SidePlaces {
    int32_t portraitX, portraitY;
    int32_t nameX, nameY, nameAnchor;
    int32_t textX, textY;
};
constexpr SidePlaces kSides[2] = {
    {.portraitX = 40,
     .portraitY = 217,
     .nameX = 243,
     .nameY = 198,
     .nameAnchor = kAnchorRightTop,
     .textX = 95,
     .textY = 155},
    {.portraitX = 280,
     .portraitY = 217,
     .nameX = 78,
     .nameY = 148,
     .nameAnchor = kAnchorLeftTop,
     .textX = 50,
     .textY = 168},
};

ASprite* arrowSprite() {
    if (world().map.playMode == 1) {
        ObjectArray* sprites = world().level.featureSprites;
        return sprites ? levelSprite(sprites->length() - kArrowFromEnd) : nullptr;
    }
    return levelSprite(kArrowSprite);
}

void frameAt(Graphics* g, ASprite* sprite, int32_t frame, int32_t x, int32_t y, int32_t flags = 0) {
    if (sprite && frame >= 0 && frame < sprite->m_frameCount)
        SpriteFrameDraw(sprite, g, frame, x, y, flags, 0, 0);
}

// The name, and the line beside it from the name's far side.
void nameDraw(Graphics* g, int32_t speaker, int32_t side) {
    const SidePlaces& s = kSides[side];
    const int32_t width = TextBoxNameDraw(g, speaker, s.nameX, s.nameY, s.nameAnchor);
    if (width < 0 || !g) return;
    g->setColor(kTextBoxNameColour);
    if (side == 1)
        g->drawLine(81 + width, 161, 221, 161);
    else
        g->drawLine(95, 208, 240 - width, 208);
}

} // namespace

void TimedLevelEventStartQvga(int32_t offset, int32_t speaker, int32_t side) {
    TextBoxOpen(offset, speaker, side, kWrapWidth, kPageHeight);
    SoftkeyState& k = flow().softkeys;
    k.softkeyLeft = kConfirmSoftkey;
    k.softkeyRight = kPauseSoftkey;
}

void CutsceneTextDrawQvga(Graphics* g, int32_t textId, int32_t speaker, int32_t side) {
    DialogueBoxStatics& d = dialogueBox();
    if (textId != -1) d.textBoxLines = TextBoxWrap(textId, kWrapWidth);
    ASprite* box = TextBoxSprite();
    ASprite* font = FontInSlot(kTextFont);
    String* text = textId == -1 ? nullptr : zrtext::getString(textId);

    if (speaker == kSpeakerNarrator) {
        frameAt(g, box, kFrameNarratorBox, kCentreX, kCentreY);
        if (text && font)
            TextBoxDraw(font, g, text, d.textBoxLines, kCentreX, kCentreY, d.textBoxFirstLine,
                        d.textBoxLinesPerPage, kAnchorCentre, -1);
        return;
    }
    const int32_t at = side == 1 ? 1 : 0;
    const SidePlaces& s = kSides[at];
    frameAt(g, box, kFrameSpeakerBox, kCentreX, kSpeakerBoxY);
    if (speaker != kSpeakerNone) {
        frameAt(g, box, speaker, s.portraitX, s.portraitY, at == 1 ? kFlipX : 0);
        nameDraw(g, speaker, at);
    }
    // The timer runs as in the bouncing arrow, but this arrow blinks in place.
    TextBoxArrowTimerStep();
    ASprite* arrow = arrowSprite();
    if (zrlib().frameCount % kBlinkPeriod < kBlinkShown && animExists(arrow, kArrowAnim))
        SpriteAnimFrameDraw(arrow, g, kArrowAnim, 0, kArrowX, kArrowY, 0, 0, 0);
    levels().play.cutsceneTextReady = 0;
    if (text && font)
        TextBoxDraw(font, g, text, d.textBoxLines, s.textX, s.textY, d.textBoxFirstLine,
                    d.textBoxLinesPerPage, kAnchorLeftTop, -1);
}

} // namespace kelvra
