#pragma once
// The popup message box, painted over the state under it: a message that a confirm key (18, 5 or 11)
// or a tap anywhere closes, or a question with two answer rows (1 upper, 0 lower; 2 when cancelled with
// key 19) chosen by the up and down keys or the stylus. It opens and closes through the menu box's
// transition: a question is raised with transition style 2 and lowered with style 3; a message is raised
// by setting popupUp. While it is up the state machine calls PopupKeys in place of the state's update.
//
// Bodies with their own handling: 190 shows text 224 above the box; the last-try question (211 in
// kelvra_vga, see TextIds) outside the pause state while no life is left is the single-answer form (body
// text 26, the upper answer alone, one row lower, fixed); 212 gains the lives line; 217 has no answer rows
// and is answered with the softkeys; the completion message (230 in kelvra_vga) shows on black and leaves
// the completion notice pending.
#include <cstdint>

namespace kelvra {

class ASprite;
class String;
class cGame;
class javax_microedition_lcdui_Graphics;

inline constexpr int32_t kPopupRetryBody = 190;
inline constexpr int32_t kPopupContinue = 212;
// The popup whose answers are given with the softkeys: the bar is painted over it.
inline constexpr int32_t kPopupSoftkeyQuestion = 217;
inline constexpr int32_t kStatePopupResult = 26;

// Fills the question's fields; the caller raises it (transitionStyle 2).
void PopupShow(int32_t textId, int32_t selected, int32_t cancelAllowed, int32_t yesText, int32_t noText);
void PopupShowSimple(int32_t textId, int32_t selected, bool cancel);
// The question's fields as PopupShow fills them, before its body is composed and wrapped.
void PopupQuestionSet(int32_t textId, int32_t selected, int32_t cancelAllowed, int32_t yesText,
                      int32_t noText);
// The text the painter fetches for a stored answer label: the label itself, or where the program maps
// labels, its softkey text in the current game state.
int32_t PopupAnswerText(int32_t label);
// Fill a message's fields; the caller sets popupUp. The retries-left message (GameValues::flowForks)
// gets the retries left in place of its first parameter.
void PopupTextSetup(int32_t textId);
void PopupTextSet(String* text);
// PopupTextSet's fields for a ready text, before the body is wrapped.
void PopupMessageSet(String* text);
// The body wrapped with font 2 at `width` and measured; raises repaintFlag, so the next paint shows it.
void PopupBodyWrap(int32_t width);
// The text rebuilt with string constant 45 at every wrap point, except where a line feed starts a line.
String* PopupTextWrap(ASprite* font, String* text, int32_t width);

// Reads the frame's keys and touches in place of the state while the popup is up.
void PopupKeys();
// The parts of PopupKeys both programs share: after a resume the selection goes back to its default and
// the frame ends (true); the key rules (toggle, confirm, cancel) read the frame's first key.
bool PopupResumeReset();
void PopupKeyRules();
void PopupPointerInput();
void PopupDraw(javax_microedition_lcdui_Graphics* g);
void PopupAnswerPressedDraw();
// The continue question after the hero is lost (game state 26).
void PopupResult(cGame* game, int32_t message);
// The retry question's yes: one retry fewer, and the level goes on once the popup has closed (play mode 1
// counting the retry).
void PopupResultContinue();
void PopupRegister();

} // namespace kelvra
