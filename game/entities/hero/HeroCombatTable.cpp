// The fight's entries of the hero's state table.
#include "game/entities/hero/HeroCombat.h"

namespace kelvra {

void HeroCombatStatesInstall(HeroStateHandler* h) {
    h[23] = HeroState23;
    h[24] = HeroState24;
    h[25] = HeroState25;
    h[26] = HeroState26;
    h[27] = HeroState27;
    h[28] = HeroState28;
    h[30] = HeroState30;
    h[31] = HeroState31;
    h[32] = HeroState32;
    h[33] = HeroState33;
    h[48] = HeroState48;
    h[51] = HeroState51;
}

} // namespace kelvra
