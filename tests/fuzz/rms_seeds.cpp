// Writes a small seed corpus for fuzz_rms into the folder named on the command line: stores as the
// record store writes them (three records, one with a gap in its ids, a deleted store, an empty record)
// and near-valid ones (an id named twice, an id above lastId, a byte too many, a negative count), each
// with and without a failing file call.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/PackFuzzFormat.h"

namespace {

using Bytes = std::vector<uint8_t>;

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

Bytes text(const std::string& s) {
    return {s.begin(), s.end()};
}

Bytes input(uint8_t failing, std::vector<Bytes> files) {
    Bytes out{failing};
    const Bytes joined = kelvra::fuzz::joinPackFiles(files);
    out.insert(out.end(), joined.begin(), joined.end());
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    Bytes tooLong = index(3, {1, 2});
    tooLong.push_back(0);
    kelvra::fuzz::Seeds seeds;
    for (uint8_t failing : {0, 1, 3, 6}) {
        const std::string f = "-" + std::to_string(failing);
        seeds.push_back(
            {"three" + f, input(failing, {index(3, {1, 2, 3}), text("save"), text("options"), {}})});
        seeds.push_back({"gap" + f, input(failing, {index(9, {7, 2}), text("seven"), text("two")})});
        seeds.push_back({"deleted" + f, input(failing, {{}})});
    }
    seeds.push_back({"twice", input(0, {index(3, {1, 1}), text("a")})});
    seeds.push_back({"above", input(0, {index(2, {1, 3}), text("a"), text("b")})});
    seeds.push_back({"long", input(0, {tooLong, text("a")})});
    seeds.push_back({"negative", input(0, {index(3, {}), text("a")})});
    seeds.back().second[8] = 0xFF; // the count
    return kelvra::fuzz::writeSeeds(argv[1], seeds) ? 0 : 1;
}
