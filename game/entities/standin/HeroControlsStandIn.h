#pragma once
// Stand-in until the hero's controls land: the stored key of the hero's key movement and the jump it
// asks for. The jump is the whole rule (it is small and the attach zones need it); the rest of the
// controls are not here yet. The real hero code replaces this file. Game thread only.
#include <cstdint>

namespace kelvra {

class cEntity;

struct HeroControls {
    int32_t heroKeyPressed = -1; // the game key stored for HeroJumpByStoredKey, -1 none
};
HeroControls& heroControls();
void HeroControlsReset();

// With the stored key 1, 7, 8 or 9: vx by the key and the held direction keys, state 7 requested through
// the entity seam, and true. Any other key: false, nothing changes.
bool HeroJumpByStoredKey(cEntity* hero);

} // namespace kelvra
