// kelvra_vga: 480x640 portrait, threaded.
#include "game/flow/GameServices.h"

int main() {
    return kelvra::runProgram(kelvra::vgaVariant(), kelvra::gameServices());
}
