#pragma once
// The dialogue box of scripted sequences: a framed box at the bottom of the screen with the speaker's
// portrait and name (or the narrator's plain box), the text a page at a time and a bouncing continue
// arrow once the box takes input. While it is active every sequence waits; confirms page through it.
// Whether the box is active, when it opened and whether it takes input are the play state's
// cutsceneTextActive, cutsceneTextStart and cutsceneTextReady, which the touch layer reads and sets.
// Game thread only.
#include <array>
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class ASprite;
class javax_microedition_lcdui_Graphics;

inline constexpr int32_t kSpeakerNarrator = 10;
inline constexpr int32_t kSpeakerNone = -1;
inline constexpr int32_t kTextBoxSprite = 36;
inline constexpr int32_t kTextBoxWrapWidth = 380;
inline constexpr int32_t kTextBoxPageHeight = 60;
inline constexpr int32_t kTextBoxNameColour = 0x0CFEFC;

struct DialogueBoxStatics {
    int8_t textBoxShown = 0;
    int32_t textBoxTextId = -1;
    int32_t textBoxSpeaker = kSpeakerNone;
    int32_t textBoxSide = 0;            // 1: the speaker box's second arrangement
    ShortArray* textBoxLines = nullptr; // the break table of the text; element 0 is the line count
    int32_t textBoxFirstLine = 0;
    int32_t textBoxLinesPerPage = 0;
    int32_t textBoxArrowTimer = 0; // ms; drives the arrow's bounce
    // First text id of each level's dialogue texts, by level number from 1 (-1 none).
    std::array<int32_t, 9> levelTextBases = {-1, 320, 340, 360, 380, 400, 420, 440, 460};
};
DialogueBoxStatics& dialogueBox();
void DialogueBoxReset();
// Makes the line table a collector root.
void installDialogueBox();

// Opens the box with the current level's dialogue text `offset` (none when the level has no dialogue
// texts: the box then holds an empty line table and one confirm closes it).
void TimedLevelEventStart(int32_t offset, int32_t speaker, int32_t side);
// kelvra_qvga's box: wrapped into 172 x 44, left softkey 5 and right softkey 8 while it shows.
void TimedLevelEventStartQvga(int32_t offset, int32_t speaker, int32_t side);
// Opens the box as TimedLevelEventStart does, the text wrapped to wrapWidth and paged by pageHeight; the
// caller sets the softkeys.
void TextBoxOpen(int32_t offset, int32_t speaker, int32_t side, int32_t wrapWidth, int32_t pageHeight);
// A text's break table for the box font at this width; an empty table for a missing text.
ShortArray* TextBoxWrap(int32_t textId, int32_t width);
// Runs the arrow timer down by the frame time, restarting it below -100; true while it is positive or
// has just restarted.
bool TextBoxArrowTimerStep();
// The speaker's name in font 2 (limited to its palette 1) at (x, y); its width, or -1 when there is no name
// to paint.
int32_t TextBoxNameDraw(javax_microedition_lcdui_Graphics* g, int32_t speaker, int32_t x, int32_t y,
                        int32_t anchor);
// The box sprite of the play mode; null when not loaded.
ASprite* TextBoxSprite();
// How many lines of the break table fit into height pixels, at least one; all of them (one page) when the
// text's full height is not positive.
int32_t TextBoxLinesPerPage(ASprite* font, ShortArray* lines, int32_t height);
// A confirm: the next page, or the box closes after the last one (left softkey 5, no right softkey).
void TextBoxConfirm();
// The paging of a confirm without the softkeys: true when the last page was passed and the box closed.
bool TextBoxPageOn();
// A skipped sequence reveals the whole box in one step: it closes.
void TextBoxRevealStep();
// Paints the box.
void CutsceneTextDraw(javax_microedition_lcdui_Graphics* g, int32_t textId, int32_t speaker, int32_t side);
// kelvra_qvga's box, at fixed places on its 320 x 240 picture.
void CutsceneTextDrawQvga(javax_microedition_lcdui_Graphics* g, int32_t textId, int32_t speaker,
                          int32_t side);

} // namespace kelvra
