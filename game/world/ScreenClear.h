#pragma once
// The end of the hero's full-screen flash: the destructible creatures on screen near the hero die.
// Game thread only.

namespace kelvra {

// Every creature of types 9, 26 and 40 to 42 filed in the cells around the hero and strictly inside the
// view loses its flag 7 and is asked to die, under the request rule.
void ScreenCreaturesKill();

} // namespace kelvra
