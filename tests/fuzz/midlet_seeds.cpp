// Writes a small seed corpus for fuzz_midlet into the folder named on the command line: the data set's
// own "app.jad", and near-valid ones (CR LF and bare CR endings, blank and colonless lines, an empty
// key, a repeated key, spaces and tabs around both sides, Latin-1 bytes, no final newline).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

std::vector<uint8_t> text(const std::string& s) {
    return {s.begin(), s.end()};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    std::ifstream in(KELVRA_SOURCE_DIR "/data/app.jad", std::ios::binary);
    const std::vector<uint8_t> dataSet((std::istreambuf_iterator<char>(in)), {});
    kelvra::fuzz::Seeds seeds = {
        {"dataset", dataSet},
        {"crlf",
         text("MIDlet-Name: Kelvra\r\nMIDlet-Version: 1.0\r\n\r\nUrl: http://example.invalid:80/x\r\n")},
        {"odd", text("no colon\n:orphan\n  Key \t:\t value  \r\nKey: later\nC\r: \xe9t\xe9\rLast: end")},
        {"blank", text("\n\n\r\n:\n")},
    };
    return kelvra::fuzz::writeSeeds(argv[1], seeds) ? 0 : 1;
}
