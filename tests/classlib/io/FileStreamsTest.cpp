/*
 * Runs the file streams and file natives against real files in a data folder on the host, and
 * compares the results with what writeFile() and readFile() see there. Tests build a File from a
 * device path with fileWith() or fileNamed(), then open a stream on it or pass it to a native.
 * These streams have an end-of-file rule of their own: a block read gives 0 at the end, while a
 * single-byte read gives -1. A bad range leaves an exception pending that must be cleared before
 * going on, whereas a null array or File is recorded as a trace.
 */
#include "classlib/io/FileStreams.h"

#include <dirent.h>

#include "classlib/io/ConsoleOutputStream.h"
#include "classlib/io/File.h"
#include "classlib/io/FileNatives.h"
#include "classlib/io/PrintStream.h"
#include "classlib/util/Vector.h"
#include "tests/classlib/io/FilesFixture.h"

namespace kelvra::test {
namespace {

// Counts the entries of /proc/self/fd, which include "." and ".." as well as the descriptor
// opendir() itself holds. The absolute number therefore means little; compare two calls instead.
int openDescriptors() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir))
            ++count;
        closedir(dir);
    }
    return count;
}

class FileStreamsTest : public FilesFixture {
  protected:
    // A File over "\Program Files\Quellmar\Kelvra\<name>", written with the given content first.
    javax_microedition_io_File* fileWith(const char* name, const std::string& content) {
        writeFile(name, bytes(content));
        return fileNamed(name);
    }
    // Builds only the path and touches no disk, so it also serves for files that are not there
    // yet. An empty name leaves the path of the folder itself.
    javax_microedition_io_File* fileNamed(const char* name) {
        std::string path = std::string("\\Program Files\\Quellmar\\Kelvra\\") + name;
        return javax_microedition_io_File::create(javaString(path.c_str()));
    }
};

TEST_F(FileStreamsTest, ReadsCountZeroAtTheEndAndSkipMayPassIt) {
    FileInputStreamImpl* in = openFileInputStream(fileWith("digits.txt", "0123456789"));
    ASSERT_NE(in, nullptr);
    // The stream goes by the class id of the base java_io_InputStream, not by one of its own.
    EXPECT_EQ(in->classId(), classTable().idOf(Cls::java_io_InputStream));
    ByteArray* b = newByteArray(8);
    EXPECT_EQ(in->available(), 10);
    EXPECT_EQ(in->read(b, 0, 0), 0) << "a length below 1 reads nothing";
    // Offset 99 lies outside the array of 8 and still raises nothing, because the length is tested
    // before the range.
    EXPECT_EQ(in->read(b, 99, -1), 0) << "and checks nothing";
    EXPECT_EQ(in->read(), '0');
    EXPECT_EQ(in->read(b, 2, 4), 4);
    EXPECT_EQ(textOf(b).substr(2, 4), "1234");
    // One byte from read() and four from the block read put the position at 5 of 10.
    EXPECT_EQ(in->available(), 5);

    EXPECT_EQ(in->skip(0), 0);
    EXPECT_EQ(in->skip(-3), -3) << "a negative skip answers itself and stays";
    EXPECT_EQ(in->available(), 5);
    // Moves from 5 to 7, so the next read gives '7' and leaves just '8' and '9' for the block
    // read.
    EXPECT_EQ(in->skip(2), 2);
    EXPECT_EQ(in->read(), '7');
    EXPECT_EQ(in->read(b), 2) << "only two bytes were left";
    EXPECT_EQ(in->read(b), 0) << "0, not -1, at the end";
    EXPECT_EQ(in->read(), -1);
    EXPECT_EQ(in->skip(100), 100) << "skipping past the end answers the full count";
    // The position is now 10 + 100 = 110, and available() is the size minus the position, 10 -
    // 110. Callers must be ready for a negative answer.
    EXPECT_EQ(in->available(), -100);
    EXPECT_EQ(in->read(), -1);
    EXPECT_EQ(in->markSupported(), 1);
    EXPECT_EQ(nullptr, pendingException());
}

TEST_F(FileStreamsTest, MarkResetAndTheSizeMeasuredAtOpen) {
    javax_microedition_io_File* file = fileWith("grow.txt", "abcdef");
    FileInputStreamImpl* in = openFileInputStream(file);
    ASSERT_NE(in, nullptr);
    in->read();
    in->read();
    in->reset();
    EXPECT_EQ(in->read(), 'a') << "reset without mark goes back to the start";
    in->read();
    // The mark is taken at position 2, after 'a' and 'b'. Two more reads reach 4, and reset()
    // returns to 2, where 'c' is next.
    in->mark(0);
    in->read();
    in->read();
    in->reset();
    EXPECT_EQ(in->read(), 'c');

    // The file grows behind the stream's back: available still counts from the size taken at open.
    std::ofstream(dataFolder() / "grow.txt", std::ios::app) << "ghij";
    // The size at open was 6 and the position is 3, hence 3, although the file now holds ten
    // bytes.
    EXPECT_EQ(in->available(), 3);
}

TEST_F(FileStreamsTest, CloseTwiceAndReadsAfterCloseAreHarmless) {
    FileInputStreamImpl* in = openFileInputStream(fileWith("once.txt", "x"));
    ASSERT_NE(in, nullptr);
    in->close();
    in->close();
    EXPECT_FALSE(in->isOpen());
    ByteArray* b = newByteArray(4);
    // After close() both kinds of read answer just as they do at the end of the file, and nothing
    // is left to count.
    EXPECT_EQ(in->read(), -1);
    EXPECT_EQ(in->read(b), 0);
    EXPECT_EQ(in->available(), 0);

    FileOutputStreamImpl* out = openFileOutputStream(fileNamed("out.txt"));
    ASSERT_NE(out, nullptr);
    out->close();
    out->close();
    // Writing to a closed stream is dropped silently; syncToDisk() is the call that reports the
    // closed state, by returning false.
    out->write('x');
    EXPECT_FALSE(out->syncToDisk());
    EXPECT_EQ(readFile("out.txt"), Bytes{});
}

TEST_F(FileStreamsTest, BadArraysAreRefusedBeforeTheFileIsTouched) {
    FileInputStreamImpl* in = openFileInputStream(fileWith("range.txt", "abcdef"));
    ASSERT_NE(in, nullptr);
    ByteArray* b = newByteArray(4);
    // 2 + 3 runs past the array of 4. The result 0 is also what the end of the file gives, so only
    // the pending exception tells them apart.
    EXPECT_EQ(in->read(b, 2, 3), 0);
    EXPECT_TRUE(pending(Cls::java_lang_IndexOutOfBoundsException));
    clearPendingException();
    EXPECT_EQ(in->read(nullptr, 0, 2), 0);
    EXPECT_EQ(traces(), 1) << "a null array is reported";
    EXPECT_EQ(in->read(), 'a') << "nothing was consumed";
}

// Collections must not find the stream through a stale word of this frame.
[[gnu::noinline]] void openAndDrop(javax_microedition_io_File* file) {
    FileInputStreamImpl* in = openFileInputStream(file);
    // A failed ASSERT returns from this helper only; the calling test carries on and would then
    // fail on its descriptor count.
    ASSERT_NE(in, nullptr);
    ASSERT_TRUE(in->isOpen());
}

TEST_F(FileStreamsTest, AStreamNobodyClosesIsClosedWhenCollected) {
    javax_microedition_io_File* file = fileWith("left.txt", "open");
    // Registers the local as a root so that the File outlives collections; it is opened again on
    // each pass. The streams get no root, which is what makes them collectable.
    addRootSlot(reinterpret_cast<Object* const*>(&file));
    const int before = openDescriptors();
    for (int i = 0; i < 3; ++i)
        openAndDrop(file);
    EXPECT_EQ(openDescriptors(), before + 3);
    collect();
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(FileStreamsTest, OutputCreatesOrTruncatesAndWritesLowBytes) {
    writeFile("save.dat", bytes("old content that is long"));
    // The capitals do not matter, because File lower-cases its path: this opens the save.dat
    // written above and empties it.
    FileOutputStreamImpl* out = openFileOutputStream(fileNamed("SAVE.DAT"));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->classId(), classTable().idOf(Cls::java_io_OutputStream));
    // Only the low byte is written: 0x141 becomes 0x41, 'A'.
    out->write(0x141);
    ByteArray* b = newByteArray(5);
    for (int32_t i = 0; i < 5; ++i)
        (*b)[i] = static_cast<int8_t>('a' + i);
    out->write(b, 1, 3);
    out->write(b);
    out->flush();
    EXPECT_TRUE(out->syncToDisk());
    // 3 + 4 exceeds the length of 5, and the whole write is refused, not cut to fit. The file thus
    // holds "A", "bcd" and "abcde" in a row.
    out->write(b, 3, 4);
    EXPECT_TRUE(pending(Cls::java_lang_IndexOutOfBoundsException));
    clearPendingException();
    out->close();
    EXPECT_EQ(readFile("save.dat"), bytes("Abcdabcde"));
}

TEST_F(FileStreamsTest, FileNatives) {
    javax_microedition_io_File* present = fileWith("present.dat", "12345");
    javax_microedition_io_File* missing = fileNamed("missing.dat");
    EXPECT_EQ(fileExists(present), 1);
    EXPECT_EQ(fileExists(missing), 0);
    EXPECT_EQ(fileExists(fileNamed("")), 0) << "a folder is not a file";
    EXPECT_EQ(fileSize(present), 5);
    // A missing file and an empty one both have size 0, so fileExists() is needed to tell them
    // apart.
    EXPECT_EQ(fileSize(missing), 0);
    EXPECT_EQ(textOf(readFileBytes(present)), "12345");
    EXPECT_EQ(readFileBytes(missing), nullptr);
    EXPECT_EQ(openFileInputStream(missing), nullptr);

    EXPECT_EQ(fileCreate(present), 1);
    EXPECT_EQ(fileSize(present), 0) << "an existing file is emptied";
    EXPECT_EQ(fileCreate(missing), 1);
    EXPECT_TRUE(fs::exists(dataFolder() / "missing.dat"));
    // Creating a file does not create the folders above it.
    EXPECT_EQ(fileCreate(javax_microedition_io_File::create(javaString("\\program files\\no\\such\\x"))), 0);

    EXPECT_EQ(storageSizeAvailable(nullptr), 0x7FFFFFFF);
    java_util_Vector* listing = newVector();
    ASSERT_NE(listing, nullptr);
    EXPECT_EQ(listing->size(), 0);
    EXPECT_EQ(readAllBytes(nullptr), nullptr);

    // The by-name forms build their own File.
    EXPECT_EQ(
        javax_microedition_io_File::fileCreateByName(javaString("\\Program Files\\Quellmar\\Kelvra\\N.DAT")),
        1);
    // This spelling and the one below differ in case from the name used to create the file, yet
    // both reach it.
    EXPECT_EQ(
        javax_microedition_io_File::fileExistsByName(javaString("\\program files\\quellmar\\kelvra\\n.dat")),
        1);
    EXPECT_NE(javax_microedition_io_File::openInputStreamByName(
                  javaString("\\PROGRAM FILES\\QUELLMAR\\KELVRA\\N.dat")),
              nullptr);
    EXPECT_EQ(fileExists(nullptr), 0);
    // The count is also 1 in total, so the null arguments to storageSizeAvailable() and
    // readAllBytes() above left no trace.
    EXPECT_EQ(traces(), 1) << "a null File is reported";
}

TEST_F(FileStreamsTest, PathsAreDevicePathsThatTheHostMapsBelowTheRoot) {
    EXPECT_EQ(units(dataBarPath()), u"\\Program Files\\Quellmar\\Kelvra\\data.bar");
    EXPECT_EQ(units(dataFolderPath()), u"\\Program Files\\Quellmar\\Kelvra");
    EXPECT_EQ(units(dataFolderString()), u"\\Program Files");

    // The File lower-cases the path; the host then swaps the prefix for R and turns '\' into '/'.
    javax_microedition_io_File* file =
        javax_microedition_io_File::create(javaString("\\Program Files\\Quellmar\\Kelvra\\Rms_Kelvra.DAT"));
    EXPECT_EQ(units(file->path), u"\\program files\\quellmar\\kelvra\\rms_kelvra.dat");
    // The prefix "\program files" is replaced by the root folder, so the rest of the path lies
    // directly beneath it.
    EXPECT_EQ(host::diskPathOf("\\program files\\quellmar\\kelvra\\rms_kelvra.dat"),
              (root_ / "quellmar/kelvra/rms_kelvra.dat").string());
    FileOutputStreamImpl* out = openFileOutputStream(file);
    ASSERT_NE(out, nullptr);
    out->close();
    EXPECT_TRUE(fs::exists(root_ / "quellmar" / "kelvra" / "rms_kelvra.dat"));

    // Only the low byte of each unit reaches the file system.
    javax_microedition_io_File* wide =
        javax_microedition_io_File::create(javaString(u"\\program files\\quellmar\\kelvra\\\u0161.dat"));
    // U+0161 is cut to its low byte 0x61, 'a', so this name lands on a.dat. Names that differ only
    // in their high bytes share one file.
    ASSERT_NE(openFileOutputStream(wide), nullptr);
    EXPECT_TRUE(fs::exists(dataFolder() / "a.dat"));
}

TEST_F(FileStreamsTest, TheConsoleStreamWritesNothing) {
    java_io_ConsoleOutputStream* console = java_io_ConsoleOutputStream::create();
    java_io_PrintStream* out = java_io_PrintStream::create(console);
    ByteArray* big = newByteArray(1500);
    // Capturing starts here and ends at GetCapturedStdout(), so it covers both the text sent
    // through the PrintStream and the direct writes, including the one with a null array.
    testing::internal::CaptureStdout();
    out->println(javaString("goes nowhere"));
    out->print(int32_t{42});
    console->write(big);
    console->write(big, 0, 1500);
    console->write(nullptr);
    console->flush();
    console->close();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(nullptr, pendingException());
}

} // namespace
} // namespace kelvra::test
