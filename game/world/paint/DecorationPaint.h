#pragma once
// The decorations of the five scene layers: the animated ones' players, then the static ones' frames,
// each drawn only when its bounds reach the canvas (edges included). Painting moves a visible player to
// its screen point but never advances it; the play update advances every player by the frame time.
// Game thread only.
#include <cstdint>

namespace kelvra {

// The decorations of layer `layer` against the view (x, y): the play map's view for layers 2-4, the
// background layer's own view wrapped to its size for layers 0 and 1.
void DecorationsDraw(int32_t layer, int32_t viewX, int32_t viewY);
void DecorationPlayersUpdate(int32_t milliseconds);

} // namespace kelvra
