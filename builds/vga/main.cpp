// kelvra_vga: 480x640 portrait, threaded; the game's 640x480 picture is turned onto the screen.
#include "game/flow/GameServices.h"

int main() {
    kelvra::GameScreensRegister();
    return kelvra::runProgram(kelvra::vgaVariant(), kelvra::gameMidletServices());
}
