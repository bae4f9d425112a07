#pragma once
// The step routines of the level loads, which the loading screen runs one step a frame; each answers
// whether its step worked. Kinds 3, 4 and 7 (play mode 0) are LevelLoadSteps.cpp; the play-mode-1 kinds
// 5 and 6 are Mode1LoadSteps.cpp.
#include <cstdint>

namespace kelvra {

class cGame;

// Load step `step` (0..82) of kind 3; kind 7 runs it with loadStep - 19.
bool LoadStepDispatcher(cGame* game, int32_t step);
// Release step loadStep (0..17) of kind 4; any other value does nothing.
bool ReleaseStepDispatcher(cGame* game);
// Step `step` of kind 5: 26 fixed steps (kelvra_qvga 29), then the chunked part, 29 + 2C steps in all
// for C chunks (kelvra_qvga 32 + 2C; the count is set at step 1).
bool Mode1LoadStepDispatcher(cGame* game, int32_t step);
// Release step loadStep (0..9) of kind 6; any other value does nothing.
bool ReleaseStepDispatcherMode1(cGame* game);
// One step of kind 7: release steps 0..17, the switch at 18, load steps 0..81 from 19 on.
bool RestartStepDispatcher(cGame* game);
// The play-mode-1 stage back to its start value (a new play-mode-1 load).
void Mode1StageReset();

// The resets the release steps run.
void LevelTablesReset();
void LevelStaticsReset();
void EventTablesReset();
void TriggerTableReset();
void HudSlotsReset();

} // namespace kelvra
