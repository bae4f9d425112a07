/*
 * Asks the host for the cheat switch on each call, keeping no copy.
 */
#include "runtime/platform/Settings.h"

#include "host/Settings.h"

namespace kelvra {

bool cheatsEnabled() {
    return host::settingOn("KELVRA_CHEATS");
}

} // namespace kelvra
