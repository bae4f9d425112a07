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
// How many lines of the break table fit into height pixels, at least one; all of them (one page) when the
// text's full height is not positive.
int32_t TextBoxLinesPerPage(ASprite* font, ShortArray* lines, int32_t height);
// A confirm: the next page, or the box closes after the last one (left softkey 5, no right softkey).
void TextBoxConfirm();
// A skipped sequence reveals the whole box in one step: it closes.
void TextBoxRevealStep();
// Paints the box.
void CutsceneTextDraw(javax_microedition_lcdui_Graphics* g, int32_t textId, int32_t speaker, int32_t side);

} // namespace kelvra
