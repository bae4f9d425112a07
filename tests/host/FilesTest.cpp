/*
 * Checks how device paths with backslashes become files on disk, and how those files are opened,
 * measured, renamed, deleted and synced. Paths below the program files folder go to a root chosen
 * from the environment; other valid ones go to a private folder that belongs to the process. The
 * fixture points KELVRA_HOME at a scratch folder and calls reloadFileEnvironment, which has to
 * follow each change of those variables. Results are compared with the real disk through
 * std::filesystem, stat and plain streams, so the file layer is not checked only against itself.
 */
#include "host/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/host/HostTestSupport.h"

namespace kelvra::host {
namespace {

using testing::ScopedEnv;
using testing::ScratchFolder;
namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string.
std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives the permission bits alone, or -1 when stat fails, which is no valid set of bits.
int modeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 0777) : -1;
}

// Each test gets its own root: R is a scratch folder whose name keeps upper-case letters, so a mapping
// that lower-cased R as well would show.
class FilesTest : public ::testing::Test {
  protected:
    // The folder and the variable must be in place before the reload, which makes the file
    // functions use the new root.
    void SetUp() override {
        root_ = scratch_ / "Root With Caps";
        fs::create_directories(root_);
        home_.emplace("KELVRA_HOME", root_.c_str());
        reloadFileEnvironment();
    }
    void TearDown() override {
        // The old value goes back first; reloading before that would leave later tests on a root
        // that is about to be deleted.
        home_.reset();
        reloadFileEnvironment();
    }

    ScratchFolder scratch_;
    std::string root_;
    // Held in an optional because the guard can be neither copied nor reassigned, and its value is
    // known only once SetUp has built root_.
    std::optional<ScopedEnv> home_;
};

TEST_F(FilesTest, DevicePathsMapBelowTheRootLowerCasedWithTheRootKept) {
    const std::string priv = privateFolder();
    // The first part is dropped, the rest is lower-cased and backslashes become slashes: "\Program
    // Files\Quellmar\Kelvra\DATA.bar" ends as root_ + "/quellmar/kelvra/data.bar". No value means
    // the path is refused.
    struct Case {
        const char* device;
        std::optional<std::string> disk;
    } cases[] = {
        {"\\Program Files\\Quellmar\\Kelvra\\DATA.bar", root_ + "/quellmar/kelvra/data.bar"},
        {"\\PROGRAM FILES\\Quellmar\\Kelvra\\Rms_Kelvra.DAT", root_ + "/quellmar/kelvra/rms_kelvra.dat"},
        {"\\program files", root_},
        {"\\program files/Vendor\\Suite/x", root_ + "/vendor/suite/x"},
        // Only a whole first part is the prefix.
        {"\\program filesX\\a", priv + "/program filesx/a"},
        {"\\Temp\\Save.TMP", priv + "/temp/save.tmp"},
        {"relative\\Name", priv + "/relative/name"},
        // A path that climbs out of its folder, or carries a 0 byte, names no file.
        {"\\program files\\..\\escape", std::nullopt},
        {"\\program files\\quellmar\\..", std::nullopt},
        {"\\temp\\..\\..\\etc\\passwd", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(diskPathOf(c.device), c.disk) << c.device;
    // The length is given because a plain C string would end at the 0 byte and leave a valid
    // 16-character path.
    EXPECT_EQ(diskPathOf(std::string_view("\\program files\\a\0b", 18)), std::nullopt);
    // Dots inside a name are fine.
    EXPECT_EQ(diskPathOf("\\program files\\a..b\\.x"), root_ + "/a..b/.x");
}

TEST_F(FilesTest, TheDataFolderIsCreatedWhenMissing) {
    // Checked first, so that the folder found below can only come from the call under test.
    ASSERT_FALSE(fs::exists(root_ + "/quellmar"));
    EXPECT_EQ(dataFolderOnDisk(), root_ + "/quellmar/kelvra");
    EXPECT_TRUE(fs::is_directory(root_ + "/quellmar/kelvra"));
    EXPECT_EQ(filesRoot(), root_);
}

TEST_F(FilesTest, TheRootComesFromKelvraHomeThenAnAbsoluteXdgDataHomeThenHome) {
    const std::string xdg = scratch_ / "xdg";
    const std::string user = scratch_ / "user";
    // The cases go down the order of choice. An empty variable counts as unset, and a relative
    // XDG_DATA_HOME is passed over in favour of HOME.
    struct Case {
        const char* kelvraHome;
        const char* xdgDataHome;
        std::string root;
    } cases[] = {
        {root_.c_str(), xdg.c_str(), root_},   {"", xdg.c_str(), xdg},
        {nullptr, xdg.c_str(), xdg},           {nullptr, "relative/xdg", user + "/.local/share"},
        {nullptr, "", user + "/.local/share"}, {nullptr, nullptr, user + "/.local/share"},
    };
    ScopedEnv home("HOME", user.c_str());
    for (const Case& c : cases) {
        // Both guards end with each pass, so no case sees the variables of the one before.
        ScopedEnv kelvra("KELVRA_HOME", c.kelvraHome);
        ScopedEnv data("XDG_DATA_HOME", c.xdgDataHome);
        reloadFileEnvironment();
        EXPECT_EQ(filesRoot(), c.root)
            << (c.kelvraHome ? c.kelvraHome : "-") << " " << (c.xdgDataHome ? c.xdgDataHome : "-");
        EXPECT_EQ(dataFolderOnDisk(), c.root + "/quellmar/kelvra");
    }
    // Trailing slashes are dropped from the root, so joined paths do not get doubled ones.
    ScopedEnv trailing("KELVRA_HOME", (root_ + "//").c_str());
    reloadFileEnvironment();
    EXPECT_EQ(filesRoot(), root_);
}

TEST_F(FilesTest, OpenModesReadWriteAppendAndCreate) {
    const char* path = "\\Program Files\\Quellmar\\Kelvra\\Notes.TXT";
    const std::string disk = root_ + "/quellmar/kelvra/notes.txt";
    // Reading never creates: a missing file gives no stream, and its size is -1, which keeps it
    // apart from an empty file's 0.
    EXPECT_EQ(openFile(path, FileMode::Read), nullptr);
    EXPECT_FALSE(fileExists(path));
    EXPECT_EQ(fileSize(path), -1);

    std::FILE* file = openFile(path, FileMode::Write);
    ASSERT_NE(file, nullptr);
    std::fputs("hello", file);
    // wb+ reads back what it wrote.
    std::rewind(file);
    // Five bytes are read into six, so the last one stays 0 and ends the string for the
    // comparison.
    char back[6] = {};
    EXPECT_EQ(std::fread(back, 1, 5, file), 5u);
    EXPECT_STREQ(back, "hello");
    EXPECT_TRUE(syncFile(file));
    std::fclose(file);
    EXPECT_EQ(readWhole(disk), "hello");
    EXPECT_TRUE(fileExists(path));
    // Another spelling of the same path finds the file, since both map to one lower-case name.
    EXPECT_EQ(fileSize("\\program files\\quellmar\\kelvra\\notes.txt"), 5);

    file = openFile(path, FileMode::Append);
    ASSERT_NE(file, nullptr);
    std::fputs(" world", file);
    std::fclose(file);
    EXPECT_EQ(readWhole(disk), "hello world");

    file = openFile(path, FileMode::Read);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fputc('x', file), EOF) << "a read stream must not write";
    std::fclose(file);

    // Create empties a file that already exists: the 11 bytes of "hello world" become 0.
    file = openFile(path, FileMode::Create);
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_EQ(fileSize(path), 0);
    // Only the owner's read and write bits are compared, as the others can depend on the umask.
    EXPECT_EQ(modeOf(disk) & 0600, 0600);
}

TEST_F(FilesTest, DeleteRenameFoldersAndSync) {
    const char* from = "\\program files\\quellmar\\kelvra\\a.tmp";
    const char* to = "\\program files\\quellmar\\kelvra\\B.dat";
    std::FILE* file = openFile(from, FileMode::Write);
    ASSERT_NE(file, nullptr);
    std::fputs("abc", file);
    std::fclose(file);
    EXPECT_TRUE(renameFile(from, to));
    EXPECT_FALSE(fileExists(from));
    // The new name was given as "B.dat", so the target of a rename is lower-cased too.
    EXPECT_EQ(readWhole(root_ + "/quellmar/kelvra/b.dat"), "abc");
    EXPECT_TRUE(syncFolder("\\program files\\quellmar\\kelvra"));
    EXPECT_TRUE(deleteFile(to));
    // Deleting or renaming a file that is already gone reports failure.
    EXPECT_FALSE(deleteFile(to));
    EXPECT_FALSE(renameFile(from, to));

    EXPECT_TRUE(makeFolder("\\program files\\Vendor"));
    EXPECT_TRUE(makeFolder("\\program files\\vendor")) << "an existing folder is fine";
    EXPECT_TRUE(fs::is_directory(root_ + "/vendor"));
    EXPECT_EQ(modeOf(root_ + "/vendor"), 0700);
    // Only the last folder of the path is made; a missing parent is a failure.
    EXPECT_FALSE(makeFolder("\\program files\\missing\\deeper"));
}

TEST_F(FilesTest, OnlyRegularFilesOpen) {
    // This call also creates the folder that the pipe is made in below.
    const std::string folder = dataFolderOnDisk();
    // A folder opens for reading on this system, but it is no file.
    EXPECT_FALSE(fileExists("\\program files\\quellmar\\kelvra"));
    EXPECT_EQ(openFile("\\program files\\quellmar", FileMode::Write), nullptr);
    EXPECT_EQ(fileSize("\\program files\\quellmar"), -1);
    // A pipe would block a reader until a writer comes; it is refused at once.
    ASSERT_EQ(::mkfifo((folder + "/pipe").c_str(), 0600), 0);
    // If the open waited for the other end of the pipe, the test would hang here.
    EXPECT_EQ(openFile("\\program files\\quellmar\\kelvra\\pipe", FileMode::Read), nullptr);
    EXPECT_EQ(openFile("\\program files\\quellmar\\kelvra\\pipe", FileMode::Write), nullptr);
}

TEST_F(FilesTest, PathsOutsideTheProgramFilesFolderStayInAPrivateFolder) {
    const std::string priv = privateFolder();
    ASSERT_FALSE(priv.empty());
    EXPECT_EQ(modeOf(priv), 0700);
    EXPECT_EQ(privateFolder(), priv) << "one folder per process";

    std::FILE* file = openFile("\\Temp\\Sub\\Scratch.tmp", FileMode::Write);
    ASSERT_NE(file, nullptr) << "writing creates the folders on the way";
    std::fclose(file);
    EXPECT_TRUE(fs::exists(priv + "/temp/sub/scratch.tmp"));
    EXPECT_EQ(modeOf(priv + "/temp"), 0700);
    // Lower-casing holds in the private folder as well as below the root.
    EXPECT_TRUE(fileExists("\\temp\\sub\\SCRATCH.tmp"));

    removePrivateFolder();
    EXPECT_FALSE(fs::exists(priv));
    EXPECT_FALSE(fileExists("\\temp\\sub\\scratch.tmp"));
    EXPECT_NE(privateFolder(), priv) << "a later use makes a new one";
}

TEST_F(FilesTest, ThePrivateFolderIsRemovedAtExit) {
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    // Forking gives a process that can really exit, so its exit-time cleanup can be watched from
    // outside. The parent may already own a private folder, which the child must neither reuse nor
    // remove.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(channel[0]);
        std::FILE* file = openFile("\\temp\\left.tmp", FileMode::Write);
        std::string folder = privateFolder();
        if (file) std::fclose(file);
        folder.push_back('\n');
        // The name goes to the parent through the pipe, since the folder should be gone by the
        // time anyone could look for it.
        if (::write(channel[1], folder.data(), folder.size()) < 0) ::_exit(3);
        ::close(channel[1]);
        // std::exit runs the exit handlers, which is what this test is about; _exit would skip
        // them.
        std::exit(0);
    }
    ::close(channel[1]);
    std::string folder;
    char c;
    // Reads up to the newline, or to the end of the pipe if the child dies early. That end is seen
    // only because the parent has closed its own writing side.
    while (::read(channel[0], &c, 1) == 1 && c != '\n')
        folder.push_back(c);
    ::close(channel[0]);
    // The child must have finished before the folder is looked for, or its cleanup might still be
    // running.
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder, privateFolder()) << "the child made its own folder";
    EXPECT_FALSE(fs::exists(folder));
}

} // namespace
} // namespace kelvra::host
