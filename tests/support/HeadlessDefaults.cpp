// Every test program runs headless unless its environment says otherwise: SDL's dummy video and
// audio drivers, set before any test starts.
#include <cstdlib>

namespace {

struct HeadlessDefaults {
    HeadlessDefaults() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
} const g_headlessDefaults;

} // namespace
