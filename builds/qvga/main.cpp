// kelvra_qvga: 320x240 landscape, single-threaded.
#include "classlib/vm/LibraryServices.h"

int main() {
    return kelvra::runProgram(kelvra::qvgaVariant(), kelvra::libraryServices());
}
