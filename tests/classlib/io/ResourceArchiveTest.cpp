#include "classlib/io/ResourceArchive.h"

#include <png.h>

#include <atomic>
#include <thread>

#include "classlib/io/FileNatives.h"
#include "classlib/io/FileStreams.h"
#include "classlib/io/ResourceInputStream.h"
#include "classlib/lcdui/ImageResources.h"
#include "runtime/vm/SafeRegion.h"
#include "tests/classlib/io/FilesFixture.h"

namespace kelvra::test {
namespace {

class ResourceArchiveTest : public FilesFixture {
  protected:
    javax_microedition_io_ResourceInputStream* open(const char16_t* name) {
        return ResourceArchiveOpenEntry(javaString(name));
    }
    // The whole entry through the stream, or "<null>".
    std::string contentOf(const char16_t* name) {
        javax_microedition_io_ResourceInputStream* in = open(name);
        return in ? textOf(readAllBytes(in)) : "<null>";
    }
    // Opens the entry with stdout captured; answers the content and sets the printed text.
    std::string contentCapturing(const char16_t* name, std::string* printed) {
        testing::internal::CaptureStdout();
        std::string content = contentOf(name);
        *printed = testing::internal::GetCapturedStdout();
        return content;
    }
};

std::string narrow(const char16_t* text) {
    std::u16string units(text);
    return std::string(units.begin(), units.end());
}

// Big-endian helpers for hand-made indexes.
void put16(Bytes& out, int v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}
void put32(Bytes& out, int64_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}
void putRecord(Bytes& out, const std::string& name, int64_t offset, int64_t size) {
    put16(out, static_cast<int>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    put32(out, offset);
    put32(out, size);
}

TEST_F(ResourceArchiveTest, LookupIgnoresCaseAndOneLeadingSlashAndTheFirstMatchWins) {
    installArchive({{"Packs/Title.pak", bytes("title")},
                    {"dup", bytes("first")},
                    {"DUP", bytes("second")},
                    {"packs/title", bytes("shorter")}});
    struct Case {
        const char16_t* name;
        const char* content;
    } cases[] = {
        {u"Packs/Title.pak", "title"},
        {u"/packs/title.pak", "title"},
        {u"PACKS/TITLE.PAK", "title"},
        {u"//packs/title.pak", "<null>"},
        {u"packs/title.pa", "<null>"},
        {u"packs/title.pak2", "<null>"},
        {u"packs/title", "shorter"},
        {u"Dup", "first"},
        {u"/DUP", "first"},
        {u"", "<null>"},
        {u"p\u0101cks/title.pak", "<null>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(contentOf(c.name), c.content) << narrow(c.name);
}

TEST_F(ResourceArchiveTest, AnEntryEndsWhereItsSizeSays) {
    installArchive({{"abc", bytes("abc")}, {"empty", {}}, {"next", bytes("NEXT")}});
    javax_microedition_io_ResourceInputStream* in = open(u"abc");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->classId(), classTable().idOf(Cls::javax_microedition_io_ResourceInputStream));
    ByteArray* b = newByteArray(10);
    EXPECT_EQ(in->read(b, 0, 10), 3) << "the next entry's bytes are not read";
    EXPECT_EQ(in->available(), 0);
    EXPECT_EQ(in->read(), -1);
    EXPECT_EQ(in->read(b, 0, 1), 0);
    EXPECT_TRUE(pending(Cls::java_io_EOFException)) << "the end of an entry is an exception, not -1";
    clearPendingException();
    EXPECT_EQ(in->read(b, 0, 0), 0);
    EXPECT_TRUE(pending(Cls::java_io_EOFException)) << "also for a length of 0";
    clearPendingException();

    javax_microedition_io_ResourceInputStream* empty = open(u"empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->available(), 0);
    EXPECT_EQ(empty->read(), -1);
    EXPECT_EQ(empty->read(b), 0);
    EXPECT_TRUE(pending(Cls::java_io_EOFException));
    clearPendingException();

    // Each open is a handle of its own.
    javax_microedition_io_ResourceInputStream* one = open(u"abc");
    javax_microedition_io_ResourceInputStream* two = open(u"abc");
    EXPECT_EQ(one->read(), 'a');
    EXPECT_EQ(one->read(), 'b');
    EXPECT_EQ(two->read(), 'a');
    EXPECT_EQ(one->markSupported(), 1);
    one->close();
    EXPECT_EQ(two->read(), 'b');
}

TEST_F(ResourceArchiveTest, SkipStopsAtTheEndOfTheEntry) {
    installArchive({{"abcdef", bytes("abcdef")}, {"after", bytes("after")}});
    javax_microedition_io_ResourceInputStream* in = open(u"abcdef");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->skip(2), 2);
    EXPECT_EQ(in->read(), 'c');
    // A negative skip would move the position back while the file stays, and later reads would run
    // into the next entry.
    EXPECT_EQ(in->skip(-2), 0);
    EXPECT_EQ(in->available(), 3);
    EXPECT_EQ(in->skip(100), 3) << "only what is left";
    EXPECT_EQ(in->read(), -1);
    EXPECT_EQ(in->skip(1), 0);
    EXPECT_EQ(textOf(readAllBytes(in)), "");
}

TEST_F(ResourceArchiveTest, AMissingArchiveIsReportedOnceWithBothPaths) {
    std::string printed;
    EXPECT_EQ(contentCapturing(u"app.jad", &printed), "<null>");
    EXPECT_NE(printed.find(archiveDevicePath()), std::string::npos) << printed;
    EXPECT_NE(printed.find(archivePath().string()), std::string::npos) << printed;
    // The load is tried once: the archive appearing later changes nothing, and nothing more is printed.
    installArchive({{"app.jad", bytes("x: y")}});
    EXPECT_EQ(contentCapturing(u"app.jad", &printed), "<null>");
    EXPECT_EQ(printed, "");
    // A new run (a cleared index) sees it.
    ResourceArchiveReset();
    EXPECT_EQ(contentOf(u"app.jad"), "x: y");
}

TEST_F(ResourceArchiveTest, AnIndexCutShortKeepsTheRecordsBeforeTheCut) {
    Bytes archive = archiveOf({{"one", bytes("1")}, {"two", bytes("22")}, {"three", bytes("333")}});
    // Cut inside the third index record: its name is there, its offset is not.
    size_t cut = 2 + (2 + 3 + 8) + (2 + 3 + 8) + (2 + 5) + 2;
    archive.resize(cut);
    installArchiveBytes(archive);
    std::string printed;
    EXPECT_EQ(contentCapturing(u"three", &printed), "<null>");
    EXPECT_NE(printed.find("cut short after 2 of 3"), std::string::npos) << printed;
    EXPECT_NE(printed.find(archiveDevicePath()), std::string::npos) << printed;
    EXPECT_NE(printed.find(archivePath().string()), std::string::npos) << printed;
    // The first two records' data lay past the cut too: they keep their slots but do not open.
    EXPECT_EQ(contentCapturing(u"one", &printed), "<null>");
    EXPECT_NE(printed.find("\"one\""), std::string::npos) << printed;
}

TEST_F(ResourceArchiveTest, DamagedIndexesLeaveTheGoodEntriesUsable) {
    struct Case {
        const char* what;
        Bytes archive;
        std::vector<std::pair<const char16_t*, const char*>> lookups;
        const char* message; // a part of the one diagnostic of the load, or "" for none
    };
    std::vector<Case> cases;
    {
        // Records whose data are not whole inside the file, among good ones; the sum of offset and
        // size would wrap in 32 bits.
        Bytes a;
        put16(a, 6);
        putRecord(a, "good", 0, 0); // offset filled below
        putRecord(a, "negative", -1, 2);
        putRecord(a, "beyond", 0, 1000);
        putRecord(a, "wraps", 0x7FFFFFF0, 0x7FFFFFF0);
        putRecord(a, "good", 0, 1); // a later duplicate of a good name never wins
        putRecord(a, "endzero", 0, 0);
        size_t data = a.size();
        a.push_back('G');
        a.push_back('H');
        // Patch offsets: "good" -> data (size 2), "endzero" -> the end of the file (size 0 is fine).
        auto patch = [&a](size_t record, int64_t offset, int64_t size) {
            Bytes field;
            put32(field, offset);
            put32(field, size);
            std::copy(field.begin(), field.end(), a.begin() + static_cast<long>(record));
        };
        patch(2 + 2 + 4, static_cast<int64_t>(data), 2);
        size_t endzero = a.size() - 2 - 8;
        patch(endzero, static_cast<int64_t>(a.size()), 0);
        cases.push_back({"out of range",
                         a,
                         {{u"good", "GH"},
                          {u"negative", "<null>"},
                          {u"beyond", "<null>"},
                          {u"wraps", "<null>"},
                          {u"endzero", ""}},
                         ""});
    }
    {
        Bytes a;
        put16(a, -2);
        cases.push_back({"negative count", a, {{u"x", "<null>"}}, "bad entry count -2"});
    }
    {
        Bytes a;
        put16(a, 0);
        cases.push_back({"no entries", a, {{u"x", "<null>"}, {u"", "<null>"}}, ""});
    }
    { cases.push_back({"empty file", {}, {{u"x", "<null>"}}, "too short"}); }
    {
        // The second name is not modified UTF-8 (a lone continuation byte).
        Bytes a = archiveOf({{"ok", bytes("fine")}, {"zz", bytes("bad")}});
        size_t secondName = 2 + (2 + 2 + 8) + 2;
        a[secondName] = 0x80;
        cases.push_back(
            {"malformed name", a, {{u"ok", "fine"}, {u"zz", "<null>"}}, "cut short after 1 of 2"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResourceArchiveReset();
        installArchiveBytes(c.archive);
        testing::internal::CaptureStdout();
        ResourceArchiveLoadIndex();
        std::string printed = testing::internal::GetCapturedStdout();
        if (*c.message)
            EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
        else
            EXPECT_EQ(printed, "");
        for (const auto& [name, content] : c.lookups) {
            std::string opened;
            EXPECT_EQ(contentCapturing(name, &opened), content);
            // A damaged entry says so when it is opened; an unknown name prints nothing.
            if (!opened.empty()) {
                EXPECT_NE(opened.find("not opened"), std::string::npos) << opened;
            }
        }
    }
}

TEST_F(ResourceArchiveTest, DotBarNamesAreTriedAsFilesInTheDataFolderFirst) {
    installArchive({{"pack.bar", bytes("ARCHIVE")},
                    {"missing.bar", bytes("FALLBACK")},
                    {"../escape.bar", bytes("KEPT IN")},
                    {"a//b.bar", bytes("EMPTY PART")},
                    {"app.jad", bytes("from the archive")}});
    writeFile("pack.bar", bytes("PLAIN"));
    writeFile("sub/deep.bar", bytes("DEEP"));
    writeFile("pack.BAR", bytes("case"));
    writeFile("app.jad", bytes("a plain file"));
    fs::create_directories(root_ / "quellmar");
    std::ofstream(root_ / "quellmar" / "escape.bar") << "OUTSIDE";

    struct Case {
        const char16_t* name;
        const char* content;
        bool plainFile;
    } cases[] = {
        {u"pack.bar", "PLAIN", true},
        {u"/pack.bar", "PLAIN", true},
        {u"\\pack.bar", "PLAIN", true},
        {u"PACK.bar", "PLAIN", true}, // the path is lower-cased on its way to the disk
        {u"sub/deep.bar", "DEEP", true},
        {u"sub\\deep.bar", "DEEP", true},
        {u"pack.BAR", "ARCHIVE", false}, // the ".bar" test is exact: this comes from the archive
        {u"missing.bar", "FALLBACK", false},
        {u"../escape.bar", "KEPT IN", false},
        {u"a//b.bar", "EMPTY PART", false},
        {u"//pack.bar", "<null>", false},
        {u"pack\u0100.bar", "<null>", false}, // narrows to a 0 byte
        {u"app.jad", "from the archive", false},
    };
    for (const Case& c : cases) {
        java_io_InputStream* in = getResourceAsStream(javaString(c.name));
        SCOPED_TRACE(narrow(c.name));
        EXPECT_EQ(in ? textOf(readAllBytes(in)) : "<null>", c.content);
        if (in) {
            EXPECT_EQ(in->classId() == classTable().idOf(Cls::java_io_InputStream), c.plainFile);
        }
    }
    EXPECT_EQ(getResourceAsStream(nullptr), nullptr);
    EXPECT_EQ(traces(), 1);
}

// A 2 x 1 RGB picture: red, then blue.
Bytes tinyPng() {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, 2, 1, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_byte row[6] = {255, 0, 0, 0, 0, 255};
    png_write_row(png, row);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

TEST_F(ResourceArchiveTest, ImagesAreReadFromResources) {
    installArchive({{"title.png", tinyPng()}, {"junk.png", bytes("not a picture")}});
    EXPECT_EQ(javax_microedition_lcdui_Image::createImage(javaString("/title.png")), nullptr)
        << "no reader before the library installs one";
    installImageResourceReader();
    javax_microedition_lcdui_Image* image =
        javax_microedition_lcdui_Image::createImage(javaString("/title.png"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 2);
    EXPECT_EQ(image->getHeight(), 1);
    EXPECT_EQ(javax_microedition_lcdui_Image::createImage(javaString("absent.png")), nullptr);

    javax_microedition_io_ResourceInputStream* in = ResourceArchiveOpenEntry(javaString("title.png"));
    javax_microedition_lcdui_Image* fromStream = Image_createImage(in);
    ASSERT_NE(fromStream, nullptr);
    EXPECT_EQ(fromStream->getWidth(), 2);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Image_createImage(ResourceArchiveOpenEntry(javaString("junk.png"))), nullptr);
    testing::internal::GetCapturedStdout();
}

// The index Strings are reached only through the elements of the array in the static block's archive
// fields. Collections run from the first lookup on: another thread collects all the time (so also in
// the middle of the index load, where each allocation of the loader is a safe point), and a forced
// collection follows every read, in a fixture whose root table has just been cleared.
TEST_F(ResourceArchiveTest, TheIndexSurvivesCollectionsDuringAndAfterItsLoad) {
    constexpr int kEntries = 200;
    Entries entries;
    for (int i = 0; i < kEntries; ++i)
        entries.push_back(
            {"packs/entry" + std::to_string(i) + ".pak", bytes("content " + std::to_string(i))});
    installArchive(entries);

    auto indexIntact = [&](std::string* fault) {
        const ArchiveStatics& archive = getStaticClass().archive;
        if (!manager().isRegisteredObject(archive.archiveNames))
            return *fault = "the name array was freed", false;
        for (int32_t i = 0; i < archive.archiveNames->length(); ++i) {
            Object* name = (*archive.archiveNames)[i];
            if (!manager().isRegisteredObject(name) || classTable().clsOf(name->classId()) != Cls::String)
                return *fault = "name " + std::to_string(i) + " was freed", false;
        }
        return true;
    };

    std::atomic<bool> stop{false};
    std::atomic<int64_t> collections{0};
    std::thread collector([&] {
        registerCurrentThread();
        while (!stop) {
            ObjectManager::current()->gc(gcflags::kForced);
            ++collections;
        }
        unregisterCurrentThread();
    });
    for (int round = 0; round < 3; ++round) {
        ResourceArchiveReset();
        for (int i = round; i < kEntries; i += 9) {
            const std::string name = entries[static_cast<size_t>(i)].first;
            const std::u16string wide(name.begin(), name.end());
            EXPECT_EQ(contentOf(wide.c_str()), "content " + std::to_string(i));
            collect();
            std::string fault;
            ASSERT_TRUE(indexIntact(&fault)) << fault << " (round " << round << ", after entry " << i << ")";
        }
    }
    stop = true;
    {
        SafeRegion joining;
        collector.join();
    }
    EXPECT_GT(collections, 0);
}

} // namespace
} // namespace kelvra::test
