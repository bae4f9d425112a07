// Writes a small seed corpus for fuzz_pack into the folder named on the command line: sound packs
// made by the data builder (stored, compressed, empty and typed-array entries, text packs, sub-files).
#include <string>
#include <vector>

#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/PackFuzzFormat.h"
#include "tools/lib/PackWriter.h"

namespace {

using namespace kelvra::tools;
using Bytes = std::vector<uint8_t>;
using kelvra::fuzz::textBytes;

// Builds a leaf array: only kind and values are set, so the nested list stays as TypedArraySource
// leaves it.
TypedArraySource values(int kind, std::vector<int64_t> v) {
    TypedArraySource a;
    a.kind = kind;
    a.values = std::move(v);
    return a;
}

// File names are dropped here, so a file's place in the list is all that joinPackFiles has to tell
// it by.
Bytes seedOf(const PackWriter& writer) {
    std::vector<Bytes> files;
    for (auto& file : writer.build("f", u"."))
        files.push_back(std::move(file.data));
    return kelvra::fuzz::joinPackFiles(files);
}

kelvra::fuzz::Seeds makeSeeds() {
    TypedArraySource nested;
    nested.kind = 3;
    // The values widen from leaf to leaf: 300 needs more than one byte and 70000 more than two,
    // with a negative beside each.
    nested.arrays = {values(0, {1, 2, 3}), values(1, {-1, 300}), values(2, {70000, -5})};
    // The last text has 5 UTF-16 units but 6 UTF-8 bytes, so its two lengths differ.
    const Bytes texts = encodeTextPack({u"Kelvra", u"", u"Score %s0", u"h\u00E9llo"}, u"UTF-8");

    PackWriter plain;
    plain.addStored(texts);
    plain.addStored(textBytes("hi"), 126);
    plain.addEmpty();
    plain.addStored(encodeTypedArray(nested));

    PackWriter compressed;
    compressed.addCompressed(texts);
    compressed.addCompressed(encodeTypedArray(nested), {0, 2, 1});
    compressed.addCompressed(textBytes(std::string(200, 'a') + "the gate"));

    PackWriter split;
    for (int i = 0; i < 7; ++i) {
        // The split comes before the add, so entry i opens the new sub-file; the groups are 0-1,
        // 2-3, 4-5 and 6 alone.
        if (i == 2 || i == 4 || i == 6) split.startSubFile();
        if (i % 2)
            split.addStored(encodeTypedArray(values(2, {i, -i})));
        else
            split.addStored(encodeByteStringTable({textBytes("gate"), textBytes("e" + std::to_string(i))}));
    }

    return {{"plain", seedOf(plain)}, {"compressed", seedOf(compressed)}, {"split", seedOf(split)}};
}

} // namespace

int main(int argc, char** argv) {
    return kelvra::fuzz::seedProgram(argc, argv, makeSeeds);
}
