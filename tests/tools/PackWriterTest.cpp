/*
 * Checks pack building at two levels. The first tests call the encoders directly and compare with
 * bytes written out by hand: typed arrays, pack files, compressed entries, text packs and
 * byte-string tables. The PackKindsTest cases then write JSON sources and a manifest into a
 * temporary folder, let DataSet build an archive and read its entries back. Several of these use
 * encodeTextPack or encodePng for the expected bytes, so they show which content lands where and
 * leave the text layout to the direct tests.
 */
#include "tools/lib/PackWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "tests/tools/support/TempFolder.h"
#include "tools/lib/LzmaEncode.h"
#include "tools/lib/PictureRender.h"
#include "tools/lib/PngSheet.h"

#ifndef KELVRA_SOURCE_DIR
// The fixture copies data/string_pool.tsv from here, so "." works only from the source root.
#define KELVRA_SOURCE_DIR "."
#endif

namespace kelvra::tools {
namespace {

using Bytes = std::vector<uint8_t>;

// Kind 0 is byte, 1 short and 2 int. The width is a code, not a byte count: 0 for 8 bits, 1 for 16
// and 2 for 32. Left out, the encoder takes the smallest that holds the values.
TypedArraySource values(int kind, std::vector<int64_t> v, std::optional<int> width = std::nullopt) {
    TypedArraySource a;
    a.kind = kind;
    a.values = std::move(v);
    a.width = width;
    return a;
}

// The same for arrays of arrays, kinds 3 and 7: the elements go into `arrays`, and `values` stays
// empty.
TypedArraySource objects(int kind, std::vector<TypedArraySource> elements, std::optional<int> width = {}) {
    TypedArraySource a;
    a.kind = kind;
    a.arrays = std::move(elements);
    a.width = width;
    return a;
}

TEST(PackWriterTest, TypedArraysHaveTheReadersLayout) {
    std::vector<int64_t> counting;
    for (int i = 0; i < 300; ++i)
        counting.push_back(i % 256);
    // 300 does not fit a one-byte count, so bit 3 of the first byte is set and the count takes two
    // bytes, low first: 2C 01.
    Bytes byte300 = {0x08, 0x2C, 0x01};
    byte300.insert(byte300.end(), counting.begin(), counting.end());
    // The first byte is the width code times 16 plus the kind: width 1 and kind 2 give 0x12. The
    // count follows, then the elements, low byte first: 70000 is 0x11170, so 70 11 01 00. A short
    // may be given as 40000, stored as its 16 bits 40 9C. The one element of the width 2 object
    // array is an empty byte array, itself the two bytes 00 00.
    struct Case {
        const char* what;
        TypedArraySource array;
        Bytes bytes;
    } cases[] = {
        {"byte[300]", values(0, counting), byte300},
        {"int[] of 16-bit values", values(2, {-1}, 1), {0x12, 0x01, 0xFF, 0xFF}},
        {"int[] smallest width", values(2, {-1, 5}), {0x02, 0x02, 0xFF, 0x05}},
        {"int[] 32-bit", values(2, {70000}), {0x22, 0x01, 0x70, 0x11, 0x01, 0x00}},
        {"short[] of bytes", values(1, {-1, 127}), {0x01, 0x02, 0xFF, 0x7F}},
        {"short[] 16-bit", values(1, {-32768, 40000}), {0x11, 0x02, 0x00, 0x80, 0x40, 0x9C}},
        {"Object[] width 2", objects(3, {values(0, {})}, 2), {0x23, 0x01, 0x00, 0x00}},
        {"Object[] kind 7", objects(7, {}), {0x07, 0x00}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encodeTypedArray(c.array), c.bytes) << c.what;

    // One value past each limit: 256 for a byte, 200 for an 8-bit short, which is signed, and
    // 40000 for an int held in 16 bits, where it would turn negative. Last, 65536 elements are one
    // more than a two-byte count can give.
    EXPECT_THROW(encodeTypedArray(values(0, {256})), PackError);
    EXPECT_THROW(encodeTypedArray(values(1, {200}, 0)), PackError);
    EXPECT_THROW(encodeTypedArray(values(2, {40000}, 1)), PackError);
    EXPECT_THROW(encodeTypedArray(values(0, std::vector<int64_t>(65536, 0))), PackError);
}

TEST(PackWriterTest, PackFilesAreLaidOutByteForByte) {
    PackWriter single;
    single.addStored({'a', 'b'}, 126);
    single.addEmpty();
    auto files = single.build("p", u".");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, "p");
    // Two entries, one file, first entry 0, then one offset more than there are entries. The
    // header is 6 + 3 * 4 = 18 bytes, where entry 0 starts with its method byte 126. It ends at
    // 21, and the empty entry both starts and ends there, without a method byte.
    EXPECT_EQ(files[0].data, (Bytes{2, 0, 1, 0, 0, 0, 18, 0, 0, 0, 21, 0, 0, 0, 21, 0, 0, 0, 126, 'a', 'b'}));

    PackWriter split;
    split.addStored({'x'});
    split.addStored({'y'});
    // Entries added from here on go to the next file.
    split.startSubFile();
    split.addStored({'z'});
    files = split.build("p", u"~");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].name, "p");
    // Three entries in two files that start at entries 0 and 2, so the header grows to 8 bytes.
    // Only this file's two entries have offsets here: 8 + 3 * 4 = 20, then 22 and 24.
    EXPECT_EQ(files[0].data,
              (Bytes{3, 0, 2, 0, 0, 0, 2, 0, 20, 0, 0, 0, 22, 0, 0, 0, 24, 0, 0, 0, 0, 'x', 0, 'y'}));
    EXPECT_EQ(files[1].name, "p~1");
    // A further file has no counts, just its own offsets, which start again from its own
    // beginning: 2 * 4 = 8.
    EXPECT_EQ(files[1].data, (Bytes{8, 0, 0, 0, 10, 0, 0, 0, 0, 'z'}));

    // 127 marks a compressed entry, so a stored one may not claim it, and a compressed one may not
    // take another method.
    EXPECT_THROW(single.addStored({}, 127), PackError);
    EXPECT_THROW(single.addCompressed({}, {}, 126), PackError);
}

TEST(PackWriterTest, CompressedEntriesCarryTheirRealSize) {
    const std::string text = "the gate opens, the gate opens, the gate opens";
    PackWriter writer;
    writer.addCompressed(Bytes(text.begin(), text.end()));
    const Bytes file = writer.build("c", u".")[0].data;
    // Six header bytes and two 4-byte offsets come before the single entry.
    const size_t entry = 6 + 8;
    // An assertion, not an expectation: the slices below would run past the end of a shorter file.
    ASSERT_GT(file.size(), entry + 14);
    EXPECT_EQ(file[entry], 127);
    // The byte is (pb * 5 + lp) * 9 + lc, here (2 * 5 + 0) * 9 + 3 = 93. Four bytes of dictionary
    // size follow, which is why the real size starts at entry + 6.
    EXPECT_EQ(file[entry + 1], 0x5D); // lc 3, lp 0, pb 2
    EXPECT_EQ(Bytes(file.begin() + entry + 6, file.begin() + entry + 14),
              (Bytes{uint8_t(text.size()), 0, 0, 0, 0, 0, 0, 0}));
    Bytes decoded;
    // The decoder is given the LZMA header and data without the method byte.
    ASSERT_TRUE(lzmaReferenceDecodeEntry(file.data() + entry + 1, file.size() - entry - 1, decoded));
    EXPECT_EQ(decoded, Bytes(text.begin(), text.end()));
}

TEST(PackWriterTest, TextPacksAndByteStringTables) {
    // The count, then where each text ends in the joined bytes: 3, 3 and 7. The empty text repeats
    // the end before it; no separators are stored.
    EXPECT_EQ(encodeTextPack({u"abc", u"", u"defg"}, u"UTF-8"),
              (Bytes{3, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0, 7, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 'f', 'g'}));
    // The same character takes two bytes in UTF-8 and one in ISO-8859-1, so the ends count bytes,
    // not characters. The euro sign has no ISO-8859-1 code and is refused rather than replaced.
    EXPECT_EQ(encodeTextPack({u"\u00E9"}, u"utf8"), (Bytes{1, 0, 0, 0, 2, 0, 0, 0, 0xC3, 0xA9}));
    EXPECT_EQ(encodeTextPack({u"\u00E9"}, u"ISO-8859-1"), (Bytes{1, 0, 0, 0, 1, 0, 0, 0, 0xE9}));
    EXPECT_THROW(encodeTextPack({u"\u20AC"}, u"ISO-8859-1"), PackError);
    EXPECT_THROW(encodeTextPack({u"a"}, u"SJIS"), PackError);

    // The count and each length are single bytes, so a string of 256 bytes cannot be stored.
    EXPECT_EQ(encodeByteStringTable({{'a', 'b'}, {}}), (Bytes{2, 2, 'a', 'b', 0}));
    EXPECT_THROW(encodeByteStringTable({Bytes(256, 0)}), PackError);
}

// Builds data sets in a folder of its own: a test writes sources under src/, calls build() with
// the manifest's text, then reads the archive or expects a DataSetError.
class PackKindsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::copy_file(std::filesystem::path(KELVRA_SOURCE_DIR) / "data/string_pool.tsv",
                                   temp_.path() / "string_pool.tsv");
        // An output stream creates no folders, so src/ has to exist before the first write().
        std::filesystem::create_directories(temp_.path() / "src");
    }
    void write(const std::string& relative, const std::string& text) {
        std::ofstream(temp_.path() / relative, std::ios::binary) << text;
    }
    // Replaces dataset.json and starts from a new DataSet, so a test may build again after
    // changing one source.
    ArchiveWriter build(const std::string& manifest) {
        write("dataset.json", manifest);
        DataSet dataSet;
        dataSet.addManifest(temp_.path() / "dataset.json");
        return dataSet.archive();
    }
    // The main file of text pack "/de" from src/de.json, renumbered by src/numbers.json for kelvra_qvga.
    Bytes renumberedPack(const char* program) {
        // The program name is spliced into the manifest as it is. The entry is named "/de" there
        // but read back without the slash.
        const auto archive = build(std::string(R"({ "entries": [ { "name": "/de", "kind": "text-pack",
            "source": "src/de.json", "qvga-numbers": "src/numbers.json", "program": ")") +
                                   program + R"(" } ] })");
        return ArchiveReader(archive.bytes()).entry("de");
    }
    // Whether a one-entry pack's main file ends with the entry's bytes.
    static bool endsWith(const Bytes& main, const Bytes& tail) {
        // The size is compared first, since the iterator would otherwise point before the start of
        // `main`. Matching the end leaves the header and offsets out of the comparison, and works
        // as long as the last entry is stored uncompressed.
        return main.size() >= tail.size() &&
               std::equal(tail.begin(), tail.end(), main.end() - std::ptrdiff_t(tail.size()));
    }
    testing::TempFolder temp_;
};

TEST_F(PackKindsTest, ManifestSourcesBecomePacks) {
    write("src/blob.bin", "BLOB");
    // One entry of each source form. The file name is relative to the pack source, so blob.bin is
    // found in src/. "subFile" on the fourth entry opens a second file with that entry.
    write("src/pack.json", R"({ "entries": [
        { "text": "hello" },
        { "bytes": [1, 2, 255], "method": 126 },
        { "file": "blob.bin", "compress": { "lc": 0, "lp": 2, "pb": 1 } },
        { "array": { "arrays": [ { "ints": [1, 70000] } ] }, "subFile": true },
        { "empty": true },
        { "texts": ["a", null] } ] })");
    write("src/fr.json", R"({ "language": "fr", "entries": [["Oui", "Non"]], "compress": true })");
    write("src/strings.json", R"({ "strings": ["gate", ""] })");
    const auto archive = build(R"({ "entries": [
        { "name": "/packs/p", "kind": "pack", "source": "src/pack.json" },
        { "name": "/fr", "kind": "text-pack", "source": "src/fr.json" },
        { "name": "/bytestrings", "kind": "byte-strings", "source": "src/strings.json" } ] })");
    EXPECT_TRUE(archive.contains("packs/p"));
    EXPECT_TRUE(archive.contains("packs/p.1")); // pool entry 61
    EXPECT_TRUE(archive.contains("fr"));
    EXPECT_TRUE(archive.contains("bytestrings"));

    const ArchiveReader reader(archive.bytes());
    const Bytes main = reader.entry("packs/p");
    // Six entries in two files, the second starting at entry 3, the one with "subFile".
    EXPECT_EQ(Bytes(main.begin(), main.begin() + 8), (Bytes{6, 0, 2, 0, 0, 0, 3, 0}));
    EXPECT_EQ(reader.entry("bytestrings"), (Bytes{2, 4, 'g', 'a', 't', 'e', 0}));
}

// A text-pack entry by number: the missing numbers are empty texts.
TEST_F(PackKindsTest, NumberedTextsFillTheirPlaces) {
    // The first entry's "count" of 4 leaves an empty text after number 2. The second gives no
    // count and ends at its highest number, so it has two texts.
    write("src/de.json", R"({ "language": "de", "entries": [ { "count": 4, "texts": { "2": "Ja" } },
                                                            { "texts": { "1": "Nein" } } ] })");
    const auto archive =
        build(R"({ "entries": [ { "name": "/de", "kind": "text-pack", "source": "src/de.json" } ] })");
    const Bytes main = ArchiveReader(archive.bytes()).entry("de");
    auto endsWith = [&](const Bytes& tail) {
        return main.size() >= tail.size() &&
               std::equal(tail.begin(), tail.end(), main.end() - std::ptrdiff_t(tail.size()));
    };
    EXPECT_TRUE(endsWith(encodeTextPack({u"", u"Nein"}, u"UTF-8")));
    // The first entry lies somewhere before the last, so it is searched for instead of matched at
    // the end.
    const Bytes first = encodeTextPack({u"", u"", u"Ja", u""}, u"UTF-8");
    EXPECT_NE(std::search(main.begin(), main.end(), first.begin(), first.end()), main.end());

    // Refused are keys that are no number from 0 up, a count of 40000 and an entry that is a bare
    // string.
    for (const char* entry : {R"({ "texts": { "x2": "?" } })", R"({ "texts": { "-1": "?" } })",
                              R"({ "count": 40000 })", R"("text")"}) {
        write("src/de.json", std::string(R"({ "language": "de", "entries": [ )") + entry + " ] }");
        EXPECT_THROW(
            build(R"({ "entries": [ { "name": "/de", "kind": "text-pack", "source": "src/de.json" } ] })"),
            DataSetError)
            << entry;
    }
}

// kelvra_qvga's pack: shifted texts, texts placed by number winning over a shifted one, dropped numbers
// below 0; kelvra_vga's pack of the same source keeps its numbers.
TEST_F(PackKindsTest, TheQvgaPackIsRenumberedByItsTable) {
    write("src/de.json", R"({ "language": "de", "entries": [ { "count": 7, "texts": {
        "0": "t0", "1": "t1", "2": "t2", "3": "t3", "4": "t4", "5": "t5", "6": "t6" } } ] })");
    // Shifted by -1, t1 goes to 0, t4 to 3 and t5 to 4, where the moved t6 replaces it. Number 1
    // stays empty because t2, which would have come there, is kept at 2. The entry keeps its count
    // of 7, so 5 and 6 end up empty.
    write("src/numbers.json", R"({ "entries": [ { "shift": -1, "same": [2], "moved": { "6": 4 } } ] })");
    auto pack = [&](const char* program) { return renumberedPack(program); };
    auto holds = endsWith;
    EXPECT_TRUE(holds(pack("kelvra_vga"),
                      encodeTextPack({u"t0", u"t1", u"t2", u"t3", u"t4", u"t5", u"t6"}, u"UTF-8")));
    // 0 drops, 2 stays and keeps 3 from it, 6 is placed at 4 over 5.
    EXPECT_TRUE(
        holds(pack("kelvra_qvga"), encodeTextPack({u"t1", u"", u"t2", u"t4", u"t6", u"", u""}, u"UTF-8")));

    // Two texts placed at number 3, a key and a shift that are no numbers, a table with two
    // entries for a pack of one, and a number out of range. The text source stays valid, so the
    // refusal comes from the table.
    for (const char* table :
         {R"({ "entries": [ { "same": [3], "moved": { "4": 3 } } ] })",
          R"({ "entries": [ { "moved": { "x": 3 } } ] })", R"({ "entries": [ { "shift": "one" } ] })",
          R"({ "entries": [ {}, {} ] })", R"({ "entries": [ { "same": [40000] } ] })"}) {
        write("src/numbers.json", table);
        EXPECT_THROW(pack("kelvra_qvga"), DataSetError) << table;
    }
}

// Texts only kelvra_qvga shows are added at its numbers, beside the renumbered ones; one that would cover
// a renumbered text is refused.
TEST_F(PackKindsTest, AddedTextsFillFreeQvgaNumbers) {
    write("src/de.json", R"({ "language": "de", "entries": [ { "count": 4, "texts": {
        "0": "t0", "1": "t1", "2": "t2", "3": "t3" } } ] })");
    auto pack = [&](const char* program) { return renumberedPack(program); };
    // The shift brings t1 to 0 and t2 to 1 and drops t0, while t3 stays at 3. That leaves 2 free
    // for "own". "past" lies beyond the count of 4, so the entry grows to six texts with an empty
    // one at 4.
    write("src/numbers.json",
          R"({ "entries": [ { "shift": -1, "same": [3], "added": { "2": "own", "5": "past" } } ] })");
    EXPECT_TRUE(
        endsWith(pack("kelvra_qvga"), encodeTextPack({u"t1", u"t2", u"own", u"t3", u"", u"past"}, u"UTF-8")));
    EXPECT_TRUE(endsWith(pack("kelvra_vga"), encodeTextPack({u"t0", u"t1", u"t2", u"t3"}, u"UTF-8")));
    // In the first table t2 has shifted to 1, where the added text would go; in the second t3
    // holds 3. The others have a key that is no number and a text that is no string.
    for (const char* table : {R"({ "entries": [ { "shift": -1, "added": { "1": "on t2" } } ] })",
                              R"({ "entries": [ { "same": [3], "added": { "3": "on t3" } } ] })",
                              R"({ "entries": [ { "added": { "x": "a" } } ] })",
                              R"({ "entries": [ { "added": { "7": 7 } } ] })"}) {
        write("src/numbers.json", table);
        EXPECT_THROW(pack("kelvra_qvga"), DataSetError) << table;
    }
}

// A picture entry is the PNG of the drawn picture: shapes in order over the background, text in its colour.
TEST_F(PackKindsTest, PicturesAreDrawnShapesAndText) {
    // The rectangle fills the left half and the ellipse the box of the right half, centred on 90,
    // 30. The corner of that box at 61, 1 lies outside both shapes, so the background must show
    // there.
    write("src/picture.json", R"({ "width": 120, "height": 60, "background": "0xFF000000", "shapes": [
        { "rect": [0, 0, 60, 60], "colour": "0xFFFF0000" },
        { "ellipse": [60, 0, 60, 60], "colour": "0xFF00FF00" },
        { "text": "KE", "x": 30, "y": 10, "size": 30, "align": "centre", "colour": "0xFFFFFFFF" } ] })");
    write("src/pack.json", R"({ "entries": [ { "picture": "picture.json" } ] })");
    const SheetImage picture = renderPictureFile(temp_.path() / "src/picture.json");
    ASSERT_EQ(picture.width, 120);
    ASSERT_EQ(picture.height, 60);
    // Pixels are stored row by row, 120 to a row.
    auto at = [&](int x, int y) { return picture.argb[size_t(y * 120 + x)]; };
    EXPECT_EQ(at(2, 58), 0xFFFF0000u);
    EXPECT_EQ(at(90, 30), 0xFF00FF00u);
    EXPECT_EQ(at(61, 1), 0xFF000000u) << "outside the ellipse";
    // Blended edges would add colours between these four, so the exact set also covers the
    // ellipse's edge.
    std::set<uint32_t> colours(picture.argb.begin(), picture.argb.end());
    EXPECT_EQ(colours, (std::set<uint32_t>{0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFFFFFFFFu}))
        << "text without anti-aliasing";
    int white = 0;
    // Counts white pixels outside x 5 to 55 and y 10 to 50. Text that started at x 30 instead of
    // being centred there would be likely to pass x 55.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x)
            white += at(x, y) == 0xFFFFFFFFu && (x < 5 || x > 55 || y < 10 || y > 50);
    EXPECT_EQ(white, 0) << "the text stays in its line, centred on x 30";

    const auto archive =
        build(R"({ "entries": [ { "name": "p", "kind": "pack", "source": "src/pack.json" } ] })");
    const Bytes main = ArchiveReader(archive.bytes()).entry("p");
    // Encoding the same picture again must give the same bytes, and the entry must be stored
    // uncompressed, for this search to find the PNG in the pack.
    const Bytes pngBytes = encodePng(picture);
    EXPECT_NE(std::search(main.begin(), main.end(), pngBytes.begin(), pngBytes.end()), main.end());

    // The pack source still names this picture, so a width of 0 has to come out of the whole build
    // as a DataSetError.
    write("src/picture.json", R"({ "width": 0, "height": 60 })");
    EXPECT_THROW(build(R"({ "entries": [ { "name": "p", "kind": "pack", "source": "src/pack.json" } ] })"),
                 DataSetError);
}

TEST_F(PackKindsTest, BadSourcesAreRefused) {
    write("src/de.json", R"({ "language": "de", "entries": [["Ja"]] })");
    write("src/xx.json", R"({ "language": "xx", "entries": [["?"]] })");
    write("src/bad.json", R"({ "entries": [ { "array": { "shorts": [100000], "width": 0 } } ] })");
    write("src/none.json", R"({ "entries": [ { "what": 1 } ] })");
    // In order: a pack named for another language than its source, a language code that is refused
    // though name and source agree, a short of 100000, which no 16-bit width holds, an entry with
    // no known key, and a source file that does not exist.
    const char* manifests[] = {
        R"({ "entries": [ { "name": "/en", "kind": "text-pack", "source": "src/de.json" } ] })",
        R"({ "entries": [ { "name": "/xx", "kind": "text-pack", "source": "src/xx.json" } ] })",
        R"({ "entries": [ { "name": "p", "kind": "pack", "source": "src/bad.json" } ] })",
        R"({ "entries": [ { "name": "p", "kind": "pack", "source": "src/none.json" } ] })",
        R"({ "entries": [ { "name": "p", "kind": "pack", "source": "src/missing.json" } ] })",
    };
    for (const char* manifest : manifests)
        EXPECT_THROW(build(manifest), DataSetError) << manifest;
}

} // namespace
} // namespace kelvra::tools
