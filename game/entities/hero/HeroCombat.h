#pragma once
// The hero's fight: the strikes on the spot, the dash, the combo and the area attack (HeroStrikes.cpp),
// the quick shot and the aiming mode (HeroShots.cpp), and the hold action and the time effect
// (HeroHold.cpp). The target choice, the aim pose and the crosshair are declared in Hero.h. Every request
// goes through cEntity::requestState; the hit check of the creatures reads attackCombo and the hero's
// state to decide what a strike does.
//
// Game thread only.
#include <cstdint>

#include "game/entities/hero/Hero.h"

namespace kelvra {

// ---- Strikes (HeroStrikes.cpp) ----
// 23 a single strike, 25 the dash at heldTarget (ends in 26), 26 and 27 strikes on the spot (combo steps
// 1 and 3), 28 the area attack, 30 the combo, 31 a standing strike, 33 a strike with a turn.
void HeroState23(cEntity* hero, int32_t message);
void HeroState23Body(cEntity* hero);
void HeroState25(cEntity* hero, int32_t message);
void HeroState26(cEntity* hero, int32_t message);
void HeroState27(cEntity* hero, int32_t message);
void HeroState28(cEntity* hero, int32_t message);
void HeroState30(cEntity* hero, int32_t message);
void HeroState30Body(cEntity* hero);
void HeroState31(cEntity* hero, int32_t message);
void HeroState33(cEntity* hero, int32_t message);
// The combo's hit animation of a form and step; a step past the table or a form without that step gives
// -1. A form below 3 (changed during a combo) reads the first entry.
int32_t HeroComboAnim(int32_t form, int32_t step);

// ---- Shots (HeroShots.cpp) ----
// 24 the quick shot at the nearest target or a point ahead, 32 the aiming mode.
void HeroState24(cEntity* hero, int32_t message);
void HeroState24Body(cEntity* hero);
void HeroState32(cEntity* hero, int32_t message);
void HeroState32Body(cEntity* hero);
// A shot effect from the weapon marker of the shown frame toward the aim (24.8), on every update that
// shows the animation's first aframe; the carried item's shot flies level.
void HeroCarryShotEffect(cEntity* hero, int32_t aimX, int32_t aimY);
void HeroShotEffect(cEntity* hero, int32_t aimX, int32_t aimY);

// ---- Hold action and time effect (HeroHold.cpp) ----
void HeroState48(cEntity* hero, int32_t message);
void HeroState48Body(cEntity* hero);
void HeroState51(cEntity* hero, int32_t message);

// The fight's states into a hero state table of kHeroStateCount handlers.
void HeroCombatStatesInstall(HeroStateHandler* handlers);

} // namespace kelvra
