// kelvra_qvga: 320x240 landscape, single-threaded.
#include "runtime/platform/Program.h"

int main() {
    return kelvra::runProgram(kelvra::qvgaVariant());
}
