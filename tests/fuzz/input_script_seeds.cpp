// Writes a small seed corpus for fuzz_input_script into the folder named on the command line: scripts
// with every kind of line, comments, key names with spaces, and a malformed line.
#include <string>

#include "tests/fuzz/FuzzSupport.h"

namespace {

using kelvra::fuzz::textBytes;

kelvra::fuzz::Seeds makeSeeds() {
    return {
        {"keys", textBytes("0 key F1 down\n1 key F1 up\n3 key Keypad 7 down\n4 key # up\n5 key * down\n")},
        {"pointer",
         textBytes("# a drag\n2 pointer press 10 20\n3 pointer drag -5 700\n4 pointer release 479 639\n")},
        {"mixed", textBytes("9 quit\r\n\t1 key Return down\r\n0 pointer press 0 0\r\n")},
        {"bad", textBytes("0 key F1 down\n2 pointer press 1\n")},
    };
}

} // namespace

int main(int argc, char** argv) {
    return kelvra::fuzz::seedProgram(argc, argv, makeSeeds);
}
