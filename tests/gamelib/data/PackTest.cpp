/*
 * Checks a reader of packs, files that hold numbered entries behind a header and a table of
 * offsets, against bytes laid out by hand and files made by PackWriter. The pack tests put files
 * into memory with serve, choose the pack with open and then read entries; the last test goes
 * through the game archive instead. The reader keeps the current name, stream and sub-file in
 * shared statics, so the order of calls matters: reads going forward share one stream, going back
 * opens the file again, and the open log shows which happened. Other tests feed typed arrays and
 * the little-endian helpers directly.
 */
#include "gamelib/data/Pack.h"

#include <algorithm>

#include "gamelib/data/LittleEndian.h"
#include "runtime/vm/ClassTable.h"
#include "tests/gamelib/data/PackFixture.h"
#include "tools/lib/LzmaEncode.h"

namespace kelvra::test {
namespace {

using tools::PackWriter;

// A pack laid out by hand, so that reader and builder cannot share a misreading: 4 entries in one
// file; entry 0 stored with method 126, entry 1 empty, entry 2 compressed with method 127, entry 3 a
// stored typed array.
Bytes handMadePack(const Bytes& text) {
    Bytes compressed = lzmaEncodeEntry(text.data(), text.size());
    // The first 0 is the entry's method byte. The array itself starts at 0x08: the low bits 0 make
    // it a byte array, bit 3 asks for a two-byte length, and 2C 01 is 0x012C = 300.
    Bytes typed = {0x00, 0x08, 0x2C, 0x01};
    for (int i = 0; i < 300; ++i)
        typed.push_back(uint8_t(i));
    Bytes out;
    le16(out, 4); // E
    le16(out, 1); // S
    le16(out, 0); // first entry of sub-file 0
    // Offsets count from the start of the file: 6 header bytes and five table entries of 4 bytes
    // put the data at 26. Entry 0 thus spans 26 to 29.
    int64_t at = 6 + 5 * 4;
    le32(out, at);
    le32(out, at += 3);
    // The same offset twice gives entry 1 no bytes at all, not even a method byte.
    le32(out, at);
    le32(out, at += 1 + int64_t(compressed.size()));
    // E entries need E + 1 offsets, because an entry ends where the next offset points.
    le32(out, at + int64_t(typed.size()));
    out.insert(out.end(), {126, 'h', 'i'});
    out.push_back(127);
    out.insert(out.end(), compressed.begin(), compressed.end());
    out.insert(out.end(), typed.begin(), typed.end());
    return out;
}

Bytes textBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// A pack of six stored entries "e0".."e5", cut into sub-files at the given entries.
PackWriter sixEntries(std::vector<int> cuts = {}) {
    PackWriter writer;
    for (int i = 0; i < 6; ++i) {
        // The cut comes before the entry is added, so a cut at i makes entry i the first of a new
        // sub-file: {2, 4} gives 0-1, 2-3 and 4-5.
        if (std::find(cuts.begin(), cuts.end(), i) != cuts.end()) writer.startSubFile();
        writer.addStored(textBytes("e" + std::to_string(i)));
    }
    return writer;
}

class PackTest : public PackFixture {};

TEST_F(PackTest, HandMadePackReadsByMethodByte) {
    const Bytes text = textBytes("the knight returns north, the knight returns north");
    serve("hand", handMadePack(text));
    open("hand");
    EXPECT_EQ(PackEntryCount(), 4);
    EXPECT_EQ(bytesOf(PackReadEntry(0)), textBytes("hi")); // 126 is still stored
    // An entry without bytes is an array of length 0, so a caller can tell it from the null of an
    // entry that cannot be read.
    ByteArray* empty = PackReadEntry(1);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->length(), 0);
    EXPECT_EQ(bytesOf(PackReadEntry(2)), text); // 127 is compressed
    EXPECT_TRUE(packStatics().packCompressed);
    Object* array = PackReadEntryArray(3);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->classId(), classTable().idOf(Cls::ByteArray));
    EXPECT_EQ(static_cast<ByteArray*>(array)->length(), 300);
    EXPECT_EQ(uint8_t((*static_cast<ByteArray*>(array))[299]), 299 % 256);
}

// The answer is the entry's size without its method byte: entry 0 has 3 bytes and gives 2, entry 3
// has 1 + 3 + 300 = 304 and gives 303. An empty entry has no method byte to take off and gives 0.
TEST_F(PackTest, PositionAtEntryAnswersTheDataSize) {
    serve("hand", handMadePack(textBytes("abc")));
    open("hand");
    EXPECT_EQ(PackPositionAtEntry(0), 2);
    EXPECT_FALSE(packStatics().packCompressed);
    EXPECT_EQ(PackPositionAtEntry(1), 0);
    EXPECT_EQ(PackPositionAtEntry(3), 303);
    // Valid numbers run from 0 to 3, so the entry count itself is refused just like -1.
    EXPECT_EQ(PackPositionAtEntry(4), kPackNoEntry);
    EXPECT_EQ(PackPositionAtEntry(-1), kPackNoEntry);
    EXPECT_EQ(PackReadEntry(4), nullptr);
}

TEST_F(PackTest, ForwardReadsSkipAndBackwardReadsReopen) {
    serve(sixEntries(), "pk");
    open("pk");
    EXPECT_EQ(bytesOf(PackReadEntry(3)), textBytes("e3"));
    EXPECT_EQ(bytesOf(PackReadEntry(5)), textBytes("e5"));
    EXPECT_EQ(opens(), 1u); // 3 then 5: only skipped forward
    EXPECT_EQ(bytesOf(PackReadEntry(3)), textBytes("e3"));
    EXPECT_EQ(opens(), 2u); // back to 3: reopened and skipped from the start
    // Reading entry 3 leaves the stream behind it, so even the same entry again counts as going
    // back.
    EXPECT_EQ(bytesOf(PackReadEntry(3)), textBytes("e3"));
    EXPECT_EQ(opens(), 3u);

    // The same name again does nothing, even with the stream closed; the next read reopens.
    PackStreamClose();
    open("pk");
    EXPECT_EQ(opens(), 3u);
    EXPECT_EQ(bytesOf(PackReadEntry(4)), textBytes("e4"));
    EXPECT_EQ(opens(), 4u);
    EXPECT_EQ(openLog(), (std::vector<std::string>{"pk", "pk", "pk", "pk"}));
}

TEST_F(PackTest, SubFilesAreNamedByPoolEntry61AndTheMainFileRereadsItsHeader) {
    serve(sixEntries({2, 4}), "pk");
    ASSERT_EQ(g_packFiles().count("pk.1"), 1u);
    ASSERT_EQ(g_packFiles().count("pk.2"), 1u);
    open("pk");
    EXPECT_EQ(PackEntryCount(), 6);
    // Entry 4 opens pk.2 straight from pk, without passing through pk.1. Entry 5 goes on in the
    // same stream, so the log below has pk.2 once.
    EXPECT_EQ(bytesOf(PackReadEntry(4)), textBytes("e4"));
    EXPECT_EQ(bytesOf(PackReadEntry(5)), textBytes("e5"));
    EXPECT_EQ(packStatics().packSubFile, 2);
    // A changed main file shows that going back to sub-file 0 reads its header again.
    PackWriter changed;
    changed.addStored(textBytes("new0"));
    changed.addStored(textBytes("new1"));
    for (int i = 2; i < 6; ++i) {
        if (i % 2 == 0) changed.startSubFile();
        changed.addStored(textBytes("e" + std::to_string(i)));
    }
    // Just the main file is replaced; pk.1 and pk.2 stay as served. The new pack is cut before 2
    // and 4 again, so its header still fits them.
    g_packFiles()["pk"] = changed.build("pk", u".")[0].data;
    EXPECT_EQ(bytesOf(PackReadEntry(1)), textBytes("new1"));
    EXPECT_EQ(PackEntryCount(), 6);
    EXPECT_EQ(packStatics().packSubFileCount, 3);
    EXPECT_EQ(bytesOf(PackReadEntry(2)), textBytes("e2"));
    EXPECT_EQ(openLog(), (std::vector<std::string>{"pk", "pk.2", "pk", "pk.1"}));
}

TEST_F(PackTest, MissingPackOrSubFileLeavesNoPackAndALaterOpenRetries) {
    testing::internal::CaptureStdout();
    open("absent");
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    // A failed open must leave no name: opening the current name again does nothing, so a name
    // left behind would block the retry below.
    EXPECT_EQ(packStatics().packName, nullptr);
    EXPECT_EQ(PackEntryCount(), 0);
    EXPECT_EQ(PackReadEntry(0), nullptr);
    EXPECT_EQ(PackReadEntryArray(0), nullptr);

    // Entries 0 to 2 go into the main file and 3 to 5 into absent.1. Entry 1 therefore reads
    // without the sub-file, while entry 4 needs it.
    serve(sixEntries({3}), "absent");
    open("absent");
    EXPECT_EQ(bytesOf(PackReadEntry(1)), textBytes("e1"));

    g_packFiles().erase("absent.1");
    testing::internal::CaptureStdout();
    EXPECT_EQ(PackReadEntry(4), nullptr);
    printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    // A sub-file that cannot be opened drops the whole pack, and the entry count falls from 6 to
    // 0.
    EXPECT_EQ(packStatics().packName, nullptr);
    EXPECT_EQ(PackEntryCount(), 0);
}

TEST_F(PackTest, DamagedHeadersAndTablesAreRefused) {
    // E, S, first entries, then offsets counted from the start of the file.
    auto pack = [](int e, std::vector<int> firsts, std::vector<int64_t> offsets, size_t dataBytes) {
        Bytes out;
        le16(out, e);
        le16(out, int(firsts.size()));
        for (int f : firsts)
            le16(out, f);
        for (int64_t o : offsets)
            le32(out, o);
        // The data can be zeros, since what counts here is its length: the offsets are held
        // against the size of the file.
        out.resize(out.size() + dataBytes, 0);
        return out;
    };
    // With one sub-file and E = 2 the header takes 6 bytes and the table 3 * 4, so data starts at
    // 18 and two data bytes end the file at 20. An offset of 10 then points into the table and 25
    // past the end. E = 200 needs 201 offsets, 804 bytes, and that case has 4.
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"negative entry count", pack(-1, {0}, {}, 0)},
        {"no sub-file", pack(1, {}, {4, 6}, 2)},
        {"first sub-file not at 0", pack(2, {1}, {10, 11, 12}, 2)},
        {"first entries that do not rise", pack(2, {0, 0}, {12, 13}, 1)},
        {"first entry beyond E", pack(2, {0, 3}, {12, 13, 14}, 2)},
        {"offsets that fall", pack(2, {0}, {18, 20, 19}, 2)},
        {"offset inside the table", pack(2, {0}, {10, 18, 18}, 0)},
        {"offset past the end", pack(2, {0}, {18, 19, 25}, 2)},
        {"table cut short", pack(200, {0}, {18}, 0)},
        {"header cut short", Bytes{1, 0, 1}},
    };
    for (const Case& c : cases) {
        // Cleared statics keep a case from passing on what the one before it left. The opener is
        // set after the clear and before anything is opened.
        clearPackStatics();
        setPackStreamOpener(openFromMemory);
        serve("bad", c.bytes);
        testing::internal::CaptureStdout();
        open("bad");
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(packStatics().packName, nullptr) << c.what;
        EXPECT_EQ(PackEntryCount(), 0) << c.what;
        EXPECT_EQ(PackReadEntry(0), nullptr) << c.what;
        // The capture ended before the reads, so this counts the lines of the open alone.
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << c.what << ": " << printed;
    }
}

TEST_F(PackTest, AFailedReadClosesTheStreamAndTheNextReadReopens) {
    serve(sixEntries(), "pk");
    open("pk");
    // Every read past the header and table throws IOException: the entry is null, not zeros.
    g_failAfter = 4 + 2 + 7 * 4 + 3;
    // Header and table take 6 + 28 = 34 bytes and the limit is 37, so the stream fails behind the
    // three bytes of entry 0, on the way to entry 2.
    EXPECT_EQ(PackReadEntry(2), nullptr);
    EXPECT_EQ(packStatics().packStream, nullptr);
    // The IOException is dealt with inside the read: the caller gets null and nothing is left
    // pending.
    EXPECT_EQ(pendingException(), nullptr);
    // A limit of -1 lets reads through again. The stream was closed by the failure, so this read
    // makes the second open.
    g_failAfter = -1;
    EXPECT_EQ(bytesOf(PackReadEntry(2)), textBytes("e2"));
    EXPECT_EQ(opens(), 2u);
}

TEST_F(PackTest, TypedArraysOfEveryKindAndWidthFromHandMadeBytes) {
    // The low three bits of the type byte choose the kind (0 byte, 1 short, 2 int, 3 or 7
    // Object[]), bit 3 a two-byte length, and the high four bits the stored width: 0 is one byte,
    // 1 is two, 2 or 15 is four. So 0x12 is an int array of 16-bit values, and 34 12 reads as
    // 0x1234. An Object[] holds whole arrays, each with its own type byte and length.
    struct Case {
        Bytes bytes;
        Cls cls;
        std::vector<int32_t> values; // elements, or the lengths of Object[] elements
    } cases[] = {
        {{0x00, 0x03, 0x01, 0x80, 0xFF}, Cls::ByteArray, {1, -128, -1}},
        {{0xF0, 0x01, 0x7F}, Cls::ByteArray, {127}},            // width ignored
        {{0x01, 0x02, 0xFF, 0x7F}, Cls::ShortArray, {-1, 127}}, // sign-extended bytes
        {{0x11, 0x02, 0x00, 0x80, 0xFF, 0x7F}, Cls::ShortArray, {-32768, 32767}},
        {{0x02, 0x01, 0x80}, Cls::IntArray, {-128}},
        {{0x12, 0x02, 0xFF, 0xFF, 0x34, 0x12}, Cls::IntArray, {-1, 0x1234}},
        {{0x22, 0x01, 0x78, 0x56, 0x34, 0x12}, Cls::IntArray, {0x12345678}},
        {{0xF2, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}, Cls::IntArray, {-1}},
        {{0x23, 0x02, 0x00, 0x00, 0x01, 0x01, 0x05}, Cls::ObjectArray, {0, 1}},
        {{0x07, 0x00}, Cls::ObjectArray, {}},
        {{0x09, 0x01, 0x00, 0x07}, Cls::ShortArray, {7}}, // 2-byte length
    };
    for (const Case& c : cases) {
        // Reset so that the count checked below belongs to this case alone.
        packStatics().arrayBytesRead = 0;
        java_io_InputStream* in = java_io_ByteArrayInputStream::create(byteArray(c.bytes));
        Object* array = PackReadTypedArray(in);
        ASSERT_NE(array, nullptr) << int(c.bytes[0]);
        ASSERT_EQ(array->classId(), classTable().idOf(c.cls)) << int(c.bytes[0]);
        std::vector<int32_t> got;
        if (c.cls == Cls::ByteArray)
            for (int32_t i = 0; i < static_cast<ByteArray*>(array)->length(); ++i)
                got.push_back((*static_cast<ByteArray*>(array))[i]);
        if (c.cls == Cls::ShortArray)
            for (int32_t i = 0; i < static_cast<ShortArray*>(array)->length(); ++i)
                got.push_back((*static_cast<ShortArray*>(array))[i]);
        if (c.cls == Cls::IntArray)
            for (int32_t i = 0; i < static_cast<IntArray*>(array)->length(); ++i)
                got.push_back((*static_cast<IntArray*>(array))[i]);
        if (c.cls == Cls::ObjectArray)
            for (int32_t i = 0; i < static_cast<ObjectArray*>(array)->length(); ++i)
                got.push_back(static_cast<Array*>((*static_cast<ObjectArray*>(array))[i])->length());
        EXPECT_EQ(got, c.values) << int(c.bytes[0]);
        // The count takes in type bytes, lengths and nested arrays: the 0x23 case is 2 + 2 + 3 =
        // 7. A reader that stopped early or ran on would fail here.
        EXPECT_EQ(packStatics().arrayBytesRead, int32_t(c.bytes.size())) << int(c.bytes[0]);
    }
}

TEST_F(PackTest, TypedArraysEndingEarlyOrNestingTooDeepGiveNull) {
    Bytes deep;
    // Each pair 03 01 is an Object[] whose one element is the next array; the innermost is an
    // empty byte array. The bytes are complete, so it is the depth that makes this case fail.
    for (int i = 0; i < kPackMaxArrayDepth + 1; ++i)
        deep.insert(deep.end(), {0x03, 0x01});
    deep.insert(deep.end(), {0x00, 0x00});
    // The other cases end in the middle of something: 02 03 announces three one-byte ints and
    // gives two, and 03 02 announces two arrays and gives one, the empty 00 00.
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"no type byte", {}},
        {"no length", {0x08, 0x2C}},
        {"elements cut short", {0x02, 0x03, 0x01, 0x02}},
        {"16-bit values cut short", {0x11, 0x01, 0x00}},
        {"an Object[] element missing", {0x03, 0x02, 0x00, 0x00}},
        {"an Object[] at the end", {0x07, 0x01}},
        {"nesting too deep", deep},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        Object* array = PackReadTypedArray(java_io_ByteArrayInputStream::create(byteArray(c.bytes)));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(array, nullptr) << c.what;
    }
}

TEST_F(PackTest, StoredTypedArraysReadNoFurtherThanTheirEntry) {
    PackWriter writer;
    writer.addStored({0x00, 0x05, 1, 2}); // claims 5 bytes, holds 2
    writer.addStored({3, 4, 5});          // would complete it
    writer.addEmpty();
    tools::TypedArraySource intSource, shortSource, nested;
    intSource.kind = 2;
    // 70000 does not fit in 16 bits, so the encoder has to store these ints in a wider form.
    intSource.values = {-1, 70000};
    shortSource.kind = 1;
    shortSource.values = {5};
    nested.kind = 3;
    nested.arrays = {intSource, shortSource};
    writer.addCompressed(tools::encodeTypedArray(nested));
    serve(writer, "arr");
    open("arr");
    testing::internal::CaptureStdout();
    EXPECT_EQ(PackReadEntryArray(0), nullptr);
    EXPECT_EQ(PackReadEntryArray(2), nullptr); // an empty entry holds no typed array
    testing::internal::GetCapturedStdout();
    // The failed read of entry 0 does no harm to its neighbour, which still reads whole, even
    // though the request for entry 2 came in between.
    EXPECT_EQ(bytesOf(PackReadEntry(1)), (Bytes{3, 4, 5}));
    auto* array = static_cast<ObjectArray*>(PackReadEntryArray(3));
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->length(), 2);
    auto* ints = static_cast<IntArray*>((*array)[0]);
    EXPECT_EQ((*ints)[0], -1);
    EXPECT_EQ((*ints)[1], 70000);
    EXPECT_EQ((*static_cast<ShortArray*>((*array)[1]))[0], 5);
}

TEST_F(PackTest, CompressedEntriesExpandOrGiveNullWhenDamaged) {
    const Bytes text = textBytes(std::string(3000, 'x') + "the end");
    Bytes damaged = lzmaEncodeEntry(text.data(), text.size());
    // Half of the compressed bytes are gone, so the input runs out before all 3007 characters are
    // expanded.
    damaged.resize(damaged.size() / 2);
    Bytes unknownSize = lzmaEncodeEntry(text.data(), text.size());
    // Bytes 5 to 12 of an LZMA header are the expanded size, after one byte of properties and four
    // of dictionary size; all ones mean an unknown size. The reader refuses such an entry although
    // its data is whole.
    for (int i = 5; i < 13; ++i)
        unknownSize[size_t(i)] = 0xFF;
    Bytes empty = lzmaEncodeEntry(nullptr, 0);

    Bytes out;
    le16(out, 4);
    le16(out, 1);
    le16(out, 0);
    int64_t at = 6 + 5 * 4;
    le32(out, at);
    // The extra 1 is the method byte in front of each entry's data.
    for (const Bytes* entry : {&damaged, &unknownSize, &empty, &damaged})
        le32(out, at += 1 + int64_t(entry->size()));
    for (const Bytes* entry : {&damaged, &unknownSize, &empty, &damaged}) {
        out.push_back(200);
        out.insert(out.end(), entry->begin(), entry->end());
    }
    serve("z", out);
    open("z");
    testing::internal::CaptureStdout();
    EXPECT_EQ(PackReadEntry(0), nullptr);
    EXPECT_EQ(PackReadEntry(1), nullptr);
    testing::internal::GetCapturedStdout();
    // Compressed data that expands to nothing is a good result, an array of length 0, unlike the
    // two nulls above.
    ByteArray* none = PackReadEntry(2);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->length(), 0);
}

TEST_F(PackTest, ByteStringTableLoadsOnceAndLeavesTheReaderAsItWas) {
    serve("strings", tools::encodeByteStringTable({textBytes("gate"), {}, textBytes("north")}));
    serve(sixEntries(), "pk");
    open("pk");
    EXPECT_EQ(PackPositionAtEntry(2), 2); // mid-read: positioned at entry 2's data
    PackReopenStream(javaString("strings"));
    // The second call finds the table loaded and opens nothing, so the log has the strings file
    // once.
    PackReopenStream(javaString("strings"));
    EXPECT_EQ(openLog(), (std::vector<std::string>{"pk", "strings"}));
    ByteArray* b = newByteArray(2);
    // These two bytes come from the pk stream exactly where it stood: the table was loaded through
    // another stream, and pk was not opened again.
    EXPECT_EQ(PackReadFully(b, 0, 2), 2);
    EXPECT_EQ(bytesOf(b), textBytes("e2"));
    EXPECT_EQ(bytesOf(PackReadEntry(4)), textBytes("e4"));
    EXPECT_EQ(opens(), 2u);

    ObjectArray* table = packStatics().byteStringTable;
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->length(), 3);
    EXPECT_EQ(bytesOf((*table)[0]), textBytes("gate"));
    EXPECT_EQ(bytesOf((*table)[1]), Bytes{});
    EXPECT_EQ(bytesOf((*table)[2]), textBytes("north"));
}

TEST_F(PackTest, ACutByteStringTableStaysUnloaded) {
    // The count promises two strings. The first is whole, but the second announces 5 bytes and has
    // one, and the table stays null instead of half filled.
    serve("strings", Bytes{2, 4, 'g', 'a', 't', 'e', 5, 'n'});
    testing::internal::CaptureStdout();
    PackReopenStream(javaString("strings"));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(packStatics().byteStringTable, nullptr);
}

TEST_F(PackTest, LittleEndianHelpers) {
    ByteArray* b = byteArray({0x00, 0x80, 0xFF, 0x7F, 0x78, 0x56, 0x34, 0x12});
    EXPECT_EQ(zrpack::getShortLE(b, 0), -32768);
    EXPECT_EQ(zrpack::getShortLE(b, 2), 32767);
    EXPECT_EQ(zrpack::getIntLE(b, 4), 0x12345678);
    EXPECT_EQ(zrpack::getIntLE(b, 0), int32_t(0x7FFF8000));
    // The low 16 bits are written, CD then AB, and the result is the index after them. Bytes 2 and
    // 3 keep their values.
    EXPECT_EQ(zrpack::putShortLE(b, 0, 0x1234ABCD), 2);
    EXPECT_EQ(zrpack::putIntLE(b, 4, -2), 8);
    EXPECT_EQ(bytesOf(b), (Bytes{0xCD, 0xAB, 0xFF, 0x7F, 0xFE, 0xFF, 0xFF, 0xFF}));
    // An int at 5 would reach index 8 of an 8-byte array. The 0 returned could also be a stored
    // value, so the pending exception is what tells them apart.
    EXPECT_EQ(zrpack::getIntLE(b, 5), 0);
    EXPECT_TRUE(pending(Cls::java_lang_ArrayIndexOutOfBoundsException));
    // Cleared so that the next check cannot be met by this exception.
    clearPendingException();
    EXPECT_EQ(zrpack::putShortLE(b, -1, 0), -1);
    EXPECT_TRUE(pending(Cls::java_lang_ArrayIndexOutOfBoundsException));
    clearPendingException();
    const uint8_t raw[] = {0x00, 0x80};
    EXPECT_EQ(le::s16(raw), -32768);
}

// The real path: packs in the game data archive, opened through the resource lookup.
TEST_F(PackTest, PacksAreFoundInTheArchive) {
    setPackStreamOpener(nullptr);
    Entries entries;
    // The files are stored without a leading slash while the pack is opened with one, and the
    // lookup has to match the two.
    for (auto& file : sixEntries({3}).build("packs/six", u"."))
        entries.emplace_back(file.name, file.data);
    installArchive(entries);
    open("/packs/six");
    // The order 4, 0, 5 goes from the sub-file to the main file and back, so both are found by
    // lookup.
    EXPECT_EQ(bytesOf(PackReadEntry(4)), textBytes("e4"));
    EXPECT_EQ(bytesOf(PackReadEntry(0)), textBytes("e0"));
    EXPECT_EQ(bytesOf(PackReadEntry(5)), textBytes("e5"));
    PackStreamClose();
}

} // namespace
} // namespace kelvra::test
