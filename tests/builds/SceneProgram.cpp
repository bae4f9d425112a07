// A test build of the whole program running the scene MIDlet on kelvra_vga's screen, upright as the
// scene draws, so the scene's frames stay checked now that kelvra_vga runs the game.
#include "game/flow/GameServices.h"

int main() {
    static kelvra::Variant upright = kelvra::vgaVariant();
    upright.pictureTurned = false;
    return kelvra::runProgram(upright, kelvra::gameServices());
}
