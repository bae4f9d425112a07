#pragma once
// The popup message box as the state machine calls it. Until the popup screen lands this is a stand-in:
// a popup that a screen opens (popupUp set) is closed by a confirm key (18, 5 or 11: answer 1) or the
// back key (19: answer 2) and draws nothing.
#include <cstdint>

namespace kelvra {

class javax_microedition_lcdui_Graphics;

// The popup whose answers are given with the softkeys: the bar is painted over it.
inline constexpr int32_t kPopupSoftkeyQuestion = 217;

// Reads the frame's keys in place of the state while the popup is up.
void PopupKeys();
void PopupDraw(javax_microedition_lcdui_Graphics* g);

} // namespace kelvra
