// kelvra_vga: 480x640 portrait, threaded.
#include "runtime/platform/Program.h"

int main() {
    return kelvra::runProgram(kelvra::vgaVariant());
}
