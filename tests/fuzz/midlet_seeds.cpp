// Writes a small seed corpus for fuzz_midlet into the folder named on the command line: the data set's
// own "app.jad", and near-valid ones (CR LF and bare CR endings, blank and colonless lines, an empty
// key, a repeated key, spaces and tabs around both sides, Latin-1 bytes, no final newline).
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using kelvra::fuzz::textBytes;

kelvra::fuzz::Seeds makeSeeds() {
    std::ifstream in(KELVRA_SOURCE_DIR "/data/app.jad", std::ios::binary);
    const std::vector<uint8_t> dataSet((std::istreambuf_iterator<char>(in)), {});
    return {
        {"dataset", dataSet},
        {"crlf",
         textBytes("MIDlet-Name: Kelvra\r\nMIDlet-Version: 1.0\r\n\r\nUrl: http://example.invalid:80/x\r\n")},
        {"odd", textBytes("no colon\n:orphan\n  Key \t:\t value  \r\nKey: later\nC\r: \xe9t\xe9\rLast: end")},
        {"blank", textBytes("\n\n\r\n:\n")},
    };
}

} // namespace

int main(int argc, char** argv) {
    return kelvra::fuzz::seedProgram(argc, argv, makeSeeds);
}
