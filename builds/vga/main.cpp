// kelvra_vga: 480x640 portrait, threaded.
#include "classlib/vm/LibraryServices.h"

int main() {
    return kelvra::runProgram(kelvra::vgaVariant(), kelvra::libraryServices());
}
