/*
 * Holds the one settings object, built at the first call and shared by reference.
 */
#include "runtime/io/NetworkSettings.h"

namespace kelvra {

NetworkSettings& networkSettings() {
    static NetworkSettings settings;
    return settings;
}

} // namespace kelvra
