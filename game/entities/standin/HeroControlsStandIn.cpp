/*
 * Holds the hero's stored key and turns it into a sideways or straight jump request. The key is
 * read but not cleared, so another call with it asks again.
 */
#include "game/entities/standin/HeroControlsStandIn.h"

#include "game/entities/core/Entity.h"
#include "gamelib/core/ZRLib.h"

namespace kelvra {

namespace {
constexpr int32_t kStateJump = 7;
} // namespace

HeroControls& heroControls() {
    static HeroControls controls;
    return controls;
}

void HeroControlsReset() {
    heroControls() = HeroControls{};
}

bool HeroJumpByStoredKey(cEntity* hero) {
    const int32_t key = heroControls().heroKeyPressed;
    if (!hero || (key != 1 && key != 7 && key != 8 && key != 9)) return false;
    hero->vx = 0;
    // Up-left and up-right jump sideways; up jumps sideways while a direction is held.
    if (key == 7 || (key == 1 && ZRLib::isKeyHeld(3)) || (key == 8 && ZRLib::isKeyHeld(10))) hero->vx = -1;
    // This test comes last, so right wins: key 1 with both 3 and 4 held ends with vx 1.
    if (key == 9 || (key == 1 && ZRLib::isKeyHeld(4)) || (key == 8 && ZRLib::isKeyHeld(12))) hero->vx = 1;
    EntityRequestState(hero, kStateJump);
    return true;
}

} // namespace kelvra
