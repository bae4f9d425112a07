// Writes a small seed corpus for fuzz_rms into the folder named on the command line: stores as the
// record store writes them (three records, one with a gap in its ids, a deleted store, an empty record)
// and near-valid ones (an id named twice, an id above lastId, a byte too many, a negative count), each
// with and without a failing file call.
#include <string>
#include <vector>

#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/PackFuzzFormat.h"

namespace {

using Bytes = std::vector<uint8_t>;
using kelvra::fuzz::textBytes;

void putInt(Bytes& out, int32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(uint32_t(v) >> shift));
}

Bytes index(int32_t lastId, const std::vector<int32_t>& ids) {
    Bytes out;
    putInt(out, lastId);
    putInt(out, int32_t(ids.size()));
    for (int32_t id : ids)
        putInt(out, id);
    return out;
}

// The target's input: the failing file call, then the files.
Bytes input(uint8_t failing, std::vector<Bytes> files) {
    return kelvra::fuzz::withControl(failing, kelvra::fuzz::joinPackFiles(files));
}

kelvra::fuzz::Seeds makeSeeds() {
    Bytes tooLong = index(3, {1, 2});
    tooLong.push_back(0);
    kelvra::fuzz::Seeds seeds;
    for (uint8_t failing : {0, 1, 3, 6}) {
        const std::string f = "-" + std::to_string(failing);
        seeds.push_back({"three" + f,
                         input(failing, {index(3, {1, 2, 3}), textBytes("save"), textBytes("options"), {}})});
        seeds.push_back(
            {"gap" + f, input(failing, {index(9, {7, 2}), textBytes("seven"), textBytes("two")})});
        seeds.push_back({"deleted" + f, input(failing, {{}})});
    }
    seeds.push_back({"twice", input(0, {index(3, {1, 1}), textBytes("a")})});
    seeds.push_back({"above", input(0, {index(2, {1, 3}), textBytes("a"), textBytes("b")})});
    seeds.push_back({"long", input(0, {tooLong, textBytes("a")})});
    seeds.push_back({"negative", input(0, {index(3, {}), textBytes("a")})});
    seeds.back().second[8] = 0xFF; // the count
    return seeds;
}

} // namespace

int main(int argc, char** argv) {
    return kelvra::fuzz::seedProgram(argc, argv, makeSeeds);
}
