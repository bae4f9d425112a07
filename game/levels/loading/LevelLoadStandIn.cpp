// Stand-ins for the level loads until the level loading lands: every step succeeds and does nothing.
#include "game/levels/loading/LevelLoad.h"

namespace kelvra {

bool LoadStepDispatcher(cGame*, int32_t) {
    return true;
}
bool ReleaseStepDispatcher(cGame*) {
    return true;
}
bool Mode1LoadStepDispatcher(cGame*, int32_t) {
    return true;
}
bool ReleaseStepDispatcherMode1(cGame*) {
    return true;
}
bool RestartStepDispatcher(cGame*) {
    return true;
}
void Mode1StageReset() {}
void MenuSpritesLoad() {}
void InterfaceLayoutLoad() {}

} // namespace kelvra
