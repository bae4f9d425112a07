// Writes a small seed corpus for fuzz_constants into the folder named on the command line: the data set's
// "/constants.bin" made from the repository's table, small pools with characters of every modified UTF-8
// length (the 0 unit and surrogates among them), an empty pool, and near-valid ones (a count above the
// strings held, a string cut short, a negative count).
#include <string>
#include <vector>

#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/lib/StringPoolTable.h"

namespace {

kelvra::fuzz::Seeds makeSeeds() {
    using namespace kelvra::tools;
    const std::vector<uint8_t> table =
        writeConstantsBin(loadStringPoolTable(KELVRA_SOURCE_DIR "/data/string_pool.tsv"));
    const std::vector<uint8_t> small = writeConstantsBin(
        std::vector<std::u16string>{u"", u"a\u0000b", u"\u00e9\u20ac", u"\U0001F600", u"x"});
    std::vector<uint8_t> more = small;
    more[3] = 9;
    std::vector<uint8_t> negative = small;
    negative[0] = 0xFF;
    return {
        {"table", table},
        {"small", small},
        {"empty", writeConstantsBin(std::vector<std::u16string>{})},
        {"more", more},
        {"cut", std::vector<uint8_t>(small.begin(), small.end() - 3)},
        {"negative", negative},
    };
}

} // namespace

int main(int argc, char** argv) {
    return kelvra::fuzz::seedProgram(argc, argv, makeSeeds);
}
