#pragma once
// kelvra_qvga's popup: the opening, keys and softkey icons that PopupShow, PopupTextSet and PopupKeys run
// in their place (GameValues::flowForks). Bodies wrap at 270 pixels; text 212 gets no lives line; the
// keys take no stylus; every popup shows the left softkey icon, a yes/no question also the right one.
#include <cstdint>

namespace kelvra {

class String;
class javax_microedition_lcdui_Graphics;

void PopupShowQvga(int32_t textId, int32_t selected, int32_t yesNo, int32_t leftSoftkey,
                   int32_t rightSoftkey);
// PopupShowQvga with the answers 6 and 7.
void PopupShowSimpleQvga(int32_t textId, int32_t selected, int32_t yesNo);
void PopupTextSetQvga(String* text);
void PopupKeysQvga();
// The softkey icons of the interface sprite in the bottom corners (frame 61 left, frame 62 right for a
// yes/no question; the frames place themselves), then the softkey bar; the softkey ids come back as they
// were and the flag as 0 or 1.
void SoftkeyBarDrawPopupQvga(javax_microedition_lcdui_Graphics* g);

} // namespace kelvra
