// Stand-ins for the play-mode-1 loads until their loading lands: a play-mode-1 level load (kind 5)
// cannot run yet, so its first step fails; its release steps succeed and do nothing.
#include "game/flow/loading/Transition.h"
#include "game/levels/loading/LevelLoad.h"

namespace kelvra {

bool Mode1LoadStepDispatcher(cGame*, int32_t) {
    LoadFailureDetail("the level data (no play-mode-1 level can be loaded yet)");
    return false;
}
bool ReleaseStepDispatcherMode1(cGame*) {
    return true;
}
void Mode1StageReset() {}

} // namespace kelvra
