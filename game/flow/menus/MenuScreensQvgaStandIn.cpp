// Until kelvra_qvga's own handlers land, its states keep kelvra_vga's.
#include "game/flow/QvgaScreens.h"

namespace kelvra {

void MenuScreensRegisterQvga() {}

} // namespace kelvra
