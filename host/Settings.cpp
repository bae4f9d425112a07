/*
 * Reads on/off switches from the environment; unset, empty or "true" count as off.
 */
#include "host/Settings.h"

#include <cstdlib>
#include <cstring>

namespace kelvra::host {

bool settingOn(const char* name) {
    const char* value = std::getenv(name);
    return value && std::strcmp(value, "1") == 0;
}

} // namespace kelvra::host
