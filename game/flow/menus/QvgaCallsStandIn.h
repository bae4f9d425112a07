#pragma once
// Calls of kelvra_qvga's screens into functions other modules build for it: the softkeys without
// kelvra_vga's mapping of ids 0 and 8 to none, the simple question of kelvra_qvga's popup, and the
// level-end and upgrade pages' background. Stand-ins until those modules land.
#include <cstdint>

namespace kelvra {

void SoftkeysSetQvga(int32_t right, int32_t left, int32_t flag);
void PopupShowSimpleQvga(int32_t textId, int32_t selected, bool cancel);

} // namespace kelvra
