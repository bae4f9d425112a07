// kelvra_qvga: 320x240 landscape, single-threaded.
#include "game/flow/GameServices.h"

int main() {
    kelvra::GameScreensRegisterQvga();
    return kelvra::runProgram(kelvra::qvgaVariant(), kelvra::gameMidletServices());
}
