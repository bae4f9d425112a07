#pragma once
// The step routines of the level loads, which the loading screen runs one step a frame. Stand-ins (each
// step succeeds at once) until the level loading lands; each answers whether its step worked.
#include <cstdint>

namespace kelvra {

class cGame;

bool LoadStepDispatcher(cGame* game, int32_t step);
bool ReleaseStepDispatcher(cGame* game);
bool Mode1LoadStepDispatcher(cGame* game, int32_t step);
bool ReleaseStepDispatcherMode1(cGame* game);
bool RestartStepDispatcher(cGame* game);
// The play-mode-1 stage back to its start value (a new play-mode-1 load).
void Mode1StageReset();
// The interface sprites and layouts, loaded again before a restart.
void MenuSpritesLoad();
void InterfaceLayoutLoad();

} // namespace kelvra
