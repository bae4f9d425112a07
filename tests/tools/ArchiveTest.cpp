/*
 * Checks the archive format from both ends: what ArchiveWriter produces is compared with
 * hand-written bytes, and ArchiveReader and parseArchiveIndex are fed that output, whole or
 * damaged. The layout is a big-endian entry count, then one record per entry (name length, name,
 * data offset, data size), then the data. Names count as equal when they differ only in letter
 * case or by one leading slash. The tests share no state: each builds its own writers, and those
 * that touch the disk work in a TempFolder.
 */
#include "tools/lib/Archive.h"

#include "tests/tools/support/TempFolder.h"
#include "tools/lib/AtomicFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kelvra::tools {
namespace {

using ::testing::HasSubstr;
using Bytes = std::vector<uint8_t>;

// A file that cannot be opened yields an empty vector, not an error, so the caller's comparison is
// what reports it.
Bytes readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream iterators do not convert to uint8_t, so the braces pick the vector's range
    // constructor, not a list of two elements.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ArchiveTest, WritesIndexThenDataByteForByte) {
    ArchiveWriter writer;
    writer.add("/a", {1, 2, 3});
    writer.add(u"bc", {});
    writer.add(u"\u00e9", {0xFF});
    // The index takes 2 + 11 + 12 + 12 = 37 bytes: the count, then per record a two-byte length,
    // the name and two four-byte numbers. The data of "/a" fills bytes 37 to 39, so the next
    // offset is 40 (0x28); "bc" adds nothing, so the third entry has that offset too.
    const Bytes expected = {
        0x00, 0x03,             // entry count
        0x00, 0x01, 'a',        // name "a": the leading '/' is not stored
        0x00, 0x00, 0x00, 0x25, // offset 37: just past the index
        0x00, 0x00, 0x00, 0x03, // size
        0x00, 0x02, 'b',  'c',  //
        0x00, 0x00, 0x00, 0x28, // an empty entry still gets its offset
        0x00, 0x00, 0x00, 0x00, //
        0x00, 0x02, 0xC3, 0xA9, // U+00E9 in two bytes
        0x00, 0x00, 0x00, 0x28, //
        0x00, 0x00, 0x00, 0x01, //
        0x01, 0x02, 0x03, 0xFF, // the data, in the order added
    };
    EXPECT_EQ(writer.bytes(), expected);
    EXPECT_EQ(ArchiveWriter().bytes(), (Bytes{0x00, 0x00}));
}

TEST(ArchiveTest, StoresNamesInModifiedUtf8WithoutOneLeadingSlash) {
    struct Case {
        std::u16string name;
        Bytes stored;
    };
    // U+0000 takes two bytes, so no zero byte ends up in a stored name. U+07FF is the last
    // character of two bytes and U+0800 the first of three.
    const Case cases[] = {
        {u"/constants.bin", {'c', 'o', 'n', 's', 't', 'a', 'n', 't', 's', '.', 'b', 'i', 'n'}},
        {u"//x", {'/', 'x'}}, // only one slash goes; the game's lookup keeps the second too
        {std::u16string(1, u'\0'), {0xC0, 0x80}},
        {u"\u07ff\u0800", {0xDF, 0xBF, 0xE0, 0xA0, 0x80}},
        {u"\U0001F600", {0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}}, // each surrogate on its own
    };
    for (const auto& c : cases) {
        ArchiveWriter writer;
        writer.add(c.name, {});
        const Bytes bytes = writer.bytes();
        // Stops the test before the slice below could run past the end. The name starts at byte 4,
        // after the entry count and its own length.
        ASSERT_GE(bytes.size(), 4 + c.stored.size());
        EXPECT_EQ(Bytes(bytes.begin() + 4, bytes.begin() + 4 + static_cast<long>(c.stored.size())), c.stored)
            << "case " << (&c - cases);
        EXPECT_EQ(bytes[2] << 8 | bytes[3], static_cast<int>(c.stored.size()));

        const ArchiveReader reader(bytes);
        ASSERT_EQ(reader.records().size(), 1u);
        EXPECT_EQ(reader.records()[0].name, c.name[0] == u'/' ? c.name.substr(1) : c.name);
    }

    // A UTF-8 name goes through UTF-16 first, so a supplementary character ends as two surrogates.
    ArchiveWriter writer;
    writer.add("\xF0\x9F\x98\x80", {});
    EXPECT_EQ(ArchiveReader(writer.bytes()).records()[0].name, u"\U0001F600");
}

TEST(ArchiveTest, ReaderFindsEntriesLikeTheGame) {
    // Duplicates must be allowed here, because by default the writer refuses the second spelling
    // of a name it already holds.
    ArchiveWriter writer(ArchiveWriter::Duplicates::Allow);
    writer.add("Data/Pack", {1});
    writer.add("/data/pack", {2}); // the same name to the game: it can never be reached
    writer.add("data/pack2", {3});
    writer.add("/x", {4});
    const ArchiveReader reader(writer.bytes());

    ASSERT_EQ(reader.records().size(), 4u);
    // The first matching record wins: both spellings give the data of record 0, not that of record
    // 1.
    EXPECT_EQ(reader.entry("data/pack"), Bytes{1});
    EXPECT_EQ(reader.entry("/DATA/PACK"), Bytes{1});
    EXPECT_EQ(reader.entry("data/pack2"), Bytes{3});
    EXPECT_EQ(reader.entry("x"), Bytes{4});
    // The lookup drops one slash and then looks for "/x", which is not "x". The next two lines
    // show that neither a shorter nor a longer name matches.
    EXPECT_EQ(reader.find("//x"), nullptr);
    EXPECT_EQ(reader.find("data/pac"), nullptr);
    EXPECT_EQ(reader.find("data/pack22"), nullptr);
    EXPECT_THAT([&] { reader.entry("missing"); },
                ::testing::ThrowsMessage<ArchiveError>(HasSubstr("no entry 'missing'")));
}

TEST(ArchiveTest, WriterRefusesEntriesTheArchiveCannotHold) {
    // Turns the outcome of an add into text that the matchers can search. Exceptions other than
    // ArchiveError pass through and fail the test.
    auto refusal = [](auto&& add) {
        try {
            add();
        } catch (const ArchiveError& error) {
            return std::string(error.what());
        }
        return std::string("accepted");
    };
    ArchiveWriter writer;
    writer.add("Pack", {});
    EXPECT_THAT(refusal([&] { writer.add("/pACK", {}); }), HasSubstr("already in the archive"));
    EXPECT_THAT(refusal([&] { writer.add("", {}); }), HasSubstr("empty"));
    EXPECT_THAT(refusal([&] { writer.add("/", {}); }), HasSubstr("empty"));
    EXPECT_THAT(refusal([&] { writer.add("bad\xFF", {}); }), HasSubstr("UTF-8"));
    // The limit counts encoded bytes, not characters: U+20AC takes three, and 21846 * 3 = 65538 is
    // three too many, while 21845 of them would fit exactly.
    EXPECT_THAT(refusal([&] { writer.add(std::u16string(21846, u'\u20ac'), {}); }), HasSubstr("65535"));
    // The refused adds must leave the writer as it was, with "Pack" as its one entry.
    EXPECT_EQ(writer.entryCount(), 1u);
    EXPECT_TRUE(writer.contains("/pack"));
    EXPECT_FALSE(writer.contains("pack2"));

    writer.add(std::u16string(65535, u'a'), {}); // the longest name that fits

    ArchiveWriter full(ArchiveWriter::Duplicates::Allow);
    for (int i = 0; i < kMaxArchiveEntries; ++i)
        full.add("e", {});
    EXPECT_THAT(refusal([&] { full.add("one-more", {}); }), HasSubstr("32767"));
    const Bytes bytes = full.bytes();
    // 32767 is 0x7FFF, the largest count that leaves the sign bit of the two bytes clear; the
    // reader takes a set sign bit for a negative count.
    EXPECT_EQ(bytes[0], 0x7F);
    EXPECT_EQ(bytes[1], 0xFF);
}

TEST(ArchiveTest, ReaderRefusesBrokenIndexes) {
    ArchiveWriter writer;
    writer.add("first", {1, 2});
    writer.add("second", {3, 4, 5});
    // 38 bytes in all: 33 of index, then the data of "first" at 33 and of "second" at 35.
    const Bytes good = writer.bytes();
    ASSERT_NO_THROW(ArchiveReader{good});

    // Every cut through the index or the data is caught, never read past.
    for (size_t length = 0; length < good.size(); ++length)
        EXPECT_THROW(parseArchiveIndex(std::span(good).first(length)), ArchiveError) << "length " << length;

    // Overwrites bytes in a copy without changing its length, so each case damages one field and
    // leaves the rest valid.
    auto patched = [&](size_t at, Bytes with) {
        Bytes bytes = good;
        std::copy(with.begin(), with.end(), bytes.begin() + static_cast<long>(at));
        return bytes;
    };
    // Records: "first" at 2 (name 4..8, offset 9, size 13), "second" at 17 (offset 25, size 29).
    struct Case {
        const char* what;
        Bytes bytes;
        const char* message;
    };
    // With a count of 3 the parser takes the data for a third record, whose name length would be
    // 0x0102 = 258. A size of 4 for "second" ends at 35 + 4 = 39, one past the file. An offset of
    // 0x7FFFFFFF plus the size 2 does not fit in a signed 32-bit number, so the bounds check has
    // to cope with that sum.
    const Case cases[] = {
        {"negative count", patched(0, {0xFF, 0xFF}), "negative entry count"},
        {"count past the records", patched(0, {0x00, 0x03}), "record 2 of 3 is cut short"},
        {"name cut short", patched(17, {0x01, 0x00}), "record 1 of 2 is cut short in its name"},
        {"name not modified UTF-8", patched(4, {0x80}), "not modified UTF-8"},
        {"negative offset", patched(9, {0x80, 0x00, 0x00, 0x00}), "'first') lies outside the file"},
        {"negative size", patched(29, {0xFF, 0xFF, 0xFF, 0xFF}), "'second') lies outside the file"},
        {"data past the end", patched(29, {0x00, 0x00, 0x00, 0x04}), "size 4, file size 38"},
        {"offset near the s32 limit", patched(9, {0x7F, 0xFF, 0xFF, 0xFF}), "lies outside the file"},
    };
    for (const auto& c : cases)
        EXPECT_THAT([&] { parseArchiveIndex(c.bytes); },
                    ::testing::ThrowsMessage<ArchiveError>(HasSubstr(c.message)))
            << c.what;

    testing::TempFolder folder;
    EXPECT_THAT([&] { ArchiveReader::load(folder.path() / "none.bar"); },
                ::testing::ThrowsMessage<ArchiveError>(HasSubstr("cannot open")));
}

TEST(ArchiveTest, WriteReplacesOnlyTheArchiveFile) {
    testing::TempFolder folder;
    const auto file = folder.path() / "data.bar";
    // Each temporary stream is closed at the end of its statement, so both files are complete on
    // disk before the writer runs.
    std::ofstream(folder.path() / "saved.rms") << "record";
    std::ofstream(file) << "old archive";

    ArchiveWriter writer;
    writer.add("app.jad", {'k', ':', 'v'});
    writer.write(file);

    EXPECT_EQ(readBytes(file), writer.bytes());
    EXPECT_EQ(readBytes(folder.path() / "saved.rms"), (Bytes{'r', 'e', 'c', 'o', 'r', 'd'}));
    size_t files = 0;
    for ([[maybe_unused]] const auto& item : std::filesystem::directory_iterator(folder.path()))
        ++files;
    EXPECT_EQ(files, 2u) << "no temporary file may be left behind";
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0644));

    // The writer does not create a missing parent folder; DataSet::writeTo does.
    EXPECT_THROW(writer.write(folder.path() / "missing" / "data.bar"), FileWriteError);
}

} // namespace
} // namespace kelvra::tools
