#pragma once
// kelvra_qvga's loading screen (state 4), laid out for 320 x 240: the tip in a 300 x 70 box rising at 40
// pixels a second, a 175-pixel bar, and the plain bar for the other kinds and when an interface sprite is
// missing (nothing is loaded on the spot). It takes keys only; there is no restart kind.
#include <cstdint>

namespace kelvra {

class cGame;

void State4LoadingQvga(cGame* game, int32_t message);
// LoadingScreenContinue without the stylus; LoadingScreenContinue runs it in kelvra_qvga.
void LoadingScreenContinueQvga(int32_t record);

} // namespace kelvra
