// Writes a small seed corpus for fuzz_archive into the folder named on the command line: archives made
// by the data builder (several entries, an empty one, names of every UTF-8 length, names that differ
// only in case), and near-valid ones (an index cut short, a record pointing past the end, a bad count).
#include <string>
#include <vector>

#include "tests/fuzz/FuzzSupport.h"
#include "tools/lib/Archive.h"

namespace {

using namespace kelvra::tools;
using kelvra::fuzz::textBytes;
using Bytes = std::vector<uint8_t>;

kelvra::fuzz::Seeds makeSeeds() {
    ArchiveWriter plain;
    plain.add(std::string_view("constants.bin"), textBytes(std::string_view("\0\0\0\1\0\2hi", 8)));
    plain.add(std::string_view("app.jad"), textBytes("MIDlet-Name: Kelvra\r\n"));
    plain.add(std::string_view("empty"), {});
    plain.add(std::u16string_view(u"p\u00e9\u20ac/\U0001F600.pak"), textBytes("packed"));

    ArchiveWriter twins(ArchiveWriter::Duplicates::Allow);
    twins.add(std::string_view("Dup"), textBytes("first"));
    twins.add(std::string_view("DUP"), textBytes("second"));
    twins.add(std::u16string_view(u"nul\u0000name"), textBytes("x"));

    const Bytes good = plain.bytes();
    Bytes cut(good.begin(), good.begin() + 20);
    Bytes past = good;
    past[good.size() > 30 ? 2 + 2 + 13 + 4 + 3 : 0] = 0x7F; // the first record's size
    Bytes negative = good;
    negative[0] = 0x80;

    return {{"plain", good}, {"twins", twins.bytes()}, {"cut", cut}, {"past", past}, {"negative", negative}};
}

} // namespace

int main(int argc, char** argv) {
    return kelvra::fuzz::seedProgram(argc, argv, makeSeeds);
}
