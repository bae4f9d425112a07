/*
 * Follows a data set from its JSON manifest to the finished archive. A manifest is parsed into
 * entries, each entry's kind turns its source and settings into archive bytes, and the tests read
 * the result back through ArchiveReader. Kinds come from a map that a test can extend with its own
 * function, and an entry's "program" setting chooses between the vga and qvga sets. Errors are
 * mostly matched by message text, so a change of wording in the library shows up here. The last
 * test runs the built command as a separate process and is compiled only when KELVRA_DATA_COMMAND
 * is defined.
 */
#include "tools/lib/DataSet.h"

#include "tests/tools/support/TempFolder.h"
#include "tools/lib/StringPoolTable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#ifndef KELVRA_SOURCE_DIR
// With this fallback the data files are looked up from the working directory, so the tests must
// then be started in the source root.
#define KELVRA_SOURCE_DIR "."
#endif

// POSIX leaves it to the program to declare this variable; runCommand hands it to the child
// process.
extern char** environ;

namespace kelvra::tools {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;
using ::testing::ThrowsMessage;
using Bytes = std::vector<uint8_t>;

// An unreadable file gives an empty string, not an error.
std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces any earlier content. The stream is a temporary, so the file is closed before the
// function returns and can be read at once. The parent folder must already exist.
void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(DataSetTest, EachProgramsSetHoldsItsStringPoolAndNamesItself) {
    const std::filesystem::path source = KELVRA_SOURCE_DIR;
    const auto table = loadStringPoolTable(source / "data/string_pool.tsv");
    for (PoolNumbering program : {PoolNumbering::vga, PoolNumbering::qvga}) {
        SCOPED_TRACE(programName(program));
        const ArchiveReader archive(buildSampleDataSet(source, program).archiveBytes());
        const auto* constants = archive.find("/constants.bin");
        ASSERT_NE(constants, nullptr);
        const auto data = archive.data(*constants);
        // The archived pool must equal what writeConstantsBin makes directly from the same table,
        // so building the set may not alter it.
        EXPECT_EQ(Bytes(data.begin(), data.end()), writeConstantsBin(table, program));
        const auto strings = readConstantsBin(data);

        const auto jad = archive.entry("app.jad");
        const std::string jadText(jad.begin(), jad.end());
        // A prefix check, because the builder appends its Kelvra-Program line after the text of
        // the source file.
        EXPECT_TRUE(jadText.starts_with(readText(source / "data/app.jad")));
        const auto properties = parsePropertyFile(jadText);
        // Takes a UTF-16 key because one key comes out of the string pool. Widening each char is
        // enough, since parsePropertyFile accepts nothing but printable ASCII.
        auto value = [&](const std::u16string& key) -> std::string {
            for (const auto& [k, v] : properties)
                if (std::u16string(k.begin(), k.end()) == key) return v;
            return "(missing)";
        };
        EXPECT_EQ(value(u"MIDlet-Name"), "Quellmar - Kelvra");
        EXPECT_EQ(value(u"MIDlet-Vendor"), "Quellmar");
        EXPECT_EQ(value(u"Kelvra-Program"), programName(program));
        // The game shows the property that its version entry names.
        const int32_t version = program == PoolNumbering::vga ? table[110].number : table[110].qvgaNumber;
        // The pattern has to match the whole value: "1.0" and "1.0.3" pass, "1" and "v1.0" do not.
        // A key that is not found gives "(missing)", which fails as well.
        EXPECT_THAT(value(strings.at(size_t(version))),
                    ::testing::MatchesRegex("[0-9]+\\.[0-9]+(\\.[0-9]+)?"));
    }
}

TEST(DataSetTest, TheBuilderAloneNamesTheProgram) {
    testing::TempFolder temp;
    writeText(temp.path() / "app.jad", "K: V\nKelvra-Program: kelvra_vga\n");
    const auto entries = parseManifest(
        R"({"entries": [{"name": "app.jad", "kind": "properties", "source": "app.jad"}]})", temp.path());
    DataSet dataSet;
    // The source already sets Kelvra-Program, which is refused even though the value is a valid
    // program name.
    EXPECT_THROW(dataSet.addManifestEntries(entries, "m"), DataSetError);
    auto unknown = entries;
    // The entries were parsed before this rewrite and are used again below, which works because
    // the source is read when an entry is added, not when the manifest is parsed.
    writeText(temp.path() / "app.jad", "K: V");
    unknown[0].settings["program"] = "kelvra_xga";
    EXPECT_THROW(dataSet.addManifestEntries(unknown, "m"), DataSetError);
    DataSet ok;
    // These entries carry no "program" setting, so the set is named kelvra_vga. The source now
    // lacks a final newline, and the builder has to add one before its own line.
    ok.addManifestEntries(entries, "m");
    const auto jad = ArchiveReader(ok.archive().bytes()).entry("app.jad");
    EXPECT_EQ(std::string(jad.begin(), jad.end()), "K: V\nKelvra-Program: kelvra_vga\n");
}

TEST(DataSetTest, WriteToCreatesTheFolderAndReplacesOnlyTheArchive) {
    testing::TempFolder temp;
    // Neither of the two nested folders exists yet; the first writeTo has to create both.
    const auto folder = temp.path() / "quellmar" / "kelvra";
    DataSet first;
    first.add("app.jad", {'a', ':', '1'});
    EXPECT_EQ(first.writeTo(folder), folder / "data.bar");
    writeText(folder / "kelvra_save.rms", "saved game");

    DataSet second;
    second.add("app.jad", {'a', ':', '2'});
    // The folder now exists and holds an archive and a saved game: the archive is replaced, the
    // save stays.
    second.writeTo(folder);
    EXPECT_EQ(ArchiveReader::load(folder / "data.bar").entry("app.jad"), (Bytes{'a', ':', '2'}));
    EXPECT_EQ(readText(folder / "kelvra_save.rms"), "saved game");
}

TEST(DataSetTest, ManifestEntriesUseTheirKinds) {
    testing::TempFolder temp;
    // The explicit length keeps the zero byte, at which a plain string literal would end.
    writeText(temp.path() / "blob", std::string("\0\1", 2));
    writeText(temp.path() / "pool.tsv", "number\tqvga\tname\ttext\tuses\n0\t\tkA\tA\tx\n");
    writeText(temp.path() / "app.jad", "K: V\n");
    writeText(temp.path() / "dataset.json", R"({
        // comments are allowed
        "entries": [
            { "name": "/blob.bin", "kind": "file", "source": "blob" },
            { "name": "pool", "kind": "string-pool", "source": "pool.tsv" },
            { "name": "app.jad", "kind": "properties", "source": "app.jad" },
            { "name": "pack", "kind": "split", "source": "blob", "parts": 2 }
        ]})");
    // A kind of a later day: several archive entries from one source, with a setting of its own.
    EntryKinds kinds = builtinEntryKinds();
    // Part 0 keeps the entry's name and later parts get a numbered suffix, so "parts": 2 gives
    // "pack" holding the byte 0 and "pack.1" holding the byte 1. The extra key "parts" reaches the
    // function through the entry's settings.
    kinds["split"] = [](const ManifestEntry& entry) {
        std::vector<BuiltEntry> built;
        for (int i = 0; i < entry.settings.at("parts").get<int>(); ++i)
            built.push_back({entry.name + (i ? "." + std::to_string(i) : ""), {static_cast<uint8_t>(i)}});
        return built;
    };
    DataSet dataSet;
    // Passing a map replaces the default kinds, which is why this one starts as a copy of the
    // built-in ones.
    dataSet.addManifest(temp.path() / "dataset.json", kinds);

    const ArchiveReader archive(dataSet.archiveBytes());
    std::vector<std::u16string> names;
    for (const auto& record : archive.records())
        names.push_back(record.name);
    // Archive order follows manifest order, and the parts of a split entry stay together.
    // "/blob.bin" has lost its slash.
    EXPECT_THAT(names, ElementsAre(u"blob.bin", u"pool", u"app.jad", u"pack", u"pack.1"));
    EXPECT_EQ(archive.entry("blob.bin"), (Bytes{0, 1}));
    EXPECT_EQ(archive.entry("pool"), (Bytes{0, 0, 0, 1, 0, 1, 'A'}));
    EXPECT_EQ(archive.entry("pack.1"), Bytes{1});
}

// An entry's object named after a program replaces the shared settings, its source among them, in that
// program's set only.
TEST(DataSetTest, AProgramsOwnSettingsReplaceTheSharedOnes) {
    testing::TempFolder temp;
    // Created up front because writeText does not make folders.
    std::filesystem::create_directories(temp.path() / "sub/qvga");
    writeText(temp.path() / "sub/shared.txt", "shared");
    writeText(temp.path() / "sub/qvga/own.txt", "own");
    // Builds a set with a single entry "x" for the given program and returns that entry's content
    // as text. Each call overwrites the manifest, so calls do not affect one another.
    auto build = [&](const std::string& entry, PoolNumbering program) {
        writeText(temp.path() / "dataset.json", R"({ "entries": [ )" + entry + " ] }");
        auto entries = loadManifest(temp.path() / "dataset.json");
        // The program is not part of the manifest; it is set on each loaded entry before the
        // entries are added, and it decides which program's object applies.
        for (auto& e : entries)
            e.settings["program"] = programName(program);
        EntryKinds kinds = builtinEntryKinds();
        kinds["tagged"] = [](const ManifestEntry& e) {
            // Makes both replaceable settings visible in the result: the tag, or "-" when there is
            // none, then the source's text. The source opens as it stands, so it has already been
            // resolved against the manifest's folder.
            const std::string tag = e.settings.value("tag", "-") + ":" + readText(e.source);
            return std::vector<BuiltEntry>{{e.name, Bytes(tag.begin(), tag.end())}};
        };
        DataSet dataSet;
        // "manifest" is the label that error messages start with, as the refusals below expect.
        dataSet.addManifestEntries(entries, "manifest", kinds);
        const auto bytes = ArchiveReader(dataSet.archiveBytes()).entry("x");
        return std::string(bytes.begin(), bytes.end());
    };
    const std::string entry = R"({ "name": "x", "kind": "tagged", "source": "sub/shared.txt", "tag": "a",
        "kelvra_qvga": { "source": "sub/qvga/own.txt", "tag": "b" } })";
    // For vga the kelvra_qvga object has no effect, although it stands in the same entry.
    EXPECT_EQ(build(entry, PoolNumbering::vga), "a:shared");
    EXPECT_EQ(build(entry, PoolNumbering::qvga), "b:own");
    // Settings are replaced one by one: this object names no source, so the shared one stays in
    // use.
    EXPECT_EQ(build(R"({ "name": "x", "kind": "tagged", "source": "sub/shared.txt",
        "kelvra_qvga": { "tag": "c" } })",
                    PoolNumbering::qvga),
              "c:shared");
    // A program's object may not change the kind, its source must be relative like the shared one,
    // and it must be an object, not a bare string.
    for (const char* bad : {R"("kelvra_qvga": { "kind": "file" })", R"("kelvra_qvga": { "source": "/abs" })",
                            R"("kelvra_qvga": "own.txt")"}) {
        const std::string badEntry =
            std::string(R"({ "name": "x", "kind": "tagged", "source": "sub/shared.txt", )") + bad + " }";
        EXPECT_THAT([&] { build(badEntry, PoolNumbering::qvga); },
                    ThrowsMessage<DataSetError>(HasSubstr("manifest: entry 0 ('x'): \"kelvra_qvga\"")))
            << bad;
    }
}

TEST(DataSetTest, BadManifestsAreReportedWithTheEntryAtFault) {
    testing::TempFolder temp;
    writeText(temp.path() / "app.jad", "K: V\n");
    writeText(temp.path() / "broken.jad", "K: V\n\nL: W\n");
    const std::string entry = R"({ "name": "app.jad", "kind": "properties", "source": "app.jad" })";
    struct Case {
        std::string json;
        const char* message;
    };
    // Entries are counted from 0, so the repeated "app.jad" is reported at entry 1. "nope" is a
    // valid relative path and fails only when it is opened. A fault inside a source file is
    // reported with that file's name and line, as in "broken.jad:2:". The list of known kinds is
    // in alphabetical order and has to be extended here when a built-in kind is added.
    const Case cases[] = {
        {"{", "not valid JSON"},
        {"[]", "must be a JSON object"},
        {R"({ "entries": [], "extra": 1 })", "unknown key \"extra\""},
        {R"({ "entries": {} })", "\"entries\" must be an array"},
        {R"({ "entries": [ 3 ] })", "entry 0 must be a JSON object"},
        {R"({ "entries": [ { "kind": "file", "source": "app.jad" } ] })", "entry 0: \"name\" is missing"},
        {R"({ "entries": [ { "name": "a", "kind": 1, "source": "app.jad" } ] })",
         "\"kind\" must be a string"},
        {R"({ "entries": [ { "name": "a", "kind": "file" } ] })", "\"source\" is missing"},
        {R"({ "entries": [ { "name": "a", "kind": "file", "source": "/etc/hosts" } ] })", "relative"},
        {R"({ "entries": [ { "name": "a", "kind": "png", "source": "app.jad" } ] })",
         "entry 0 ('a'): unknown kind \"png\" (known: byte-strings, file, font-pack, layout, level-set, "
         "pack, properties, "
         "sound-pack, sprite, "
         "sprite-font, string-pool, text-pack, tile-map)"},
        {R"({ "entries": [ { "name": "a", "kind": "file", "source": "nope" } ] })",
         "entry 0 ('a'): cannot open"},
        {R"({ "entries": [ )" + entry + "," + entry + " ] }",
         "entry 1 ('app.jad'): entry 'app.jad' is already"},
        {R"({ "entries": [ { "name": "j", "kind": "properties", "source": "broken.jad" } ] })",
         "broken.jad:2:"},
        {R"({ "entries": [ { "name": "", "kind": "file", "source": "app.jad" } ] })", "is empty"},
    };
    for (const auto& c : cases) {
        writeText(temp.path() / "dataset.json", c.json);
        // A new set for each case, so that entries added before an earlier failure cannot cause a
        // duplicate name.
        DataSet dataSet;
        EXPECT_THAT([&] { dataSet.addManifest(temp.path() / "dataset.json"); },
                    ThrowsMessage<DataSetError>(HasSubstr(c.message)))
            << c.json;
    }
}

TEST(DataSetTest, PropertyFilesAreCheckedTheWayTheGameReadsThem) {
    // The first colon separates key and value, so "x:y" stays whole. Spaces around both are
    // dropped, as is the carriage return, and the last line counts without a newline.
    EXPECT_THAT(parsePropertyFile(" c : x:y \r\nMIDlet-Version:1.0\nlast: no newline"),
                ElementsAre(Pair("c", "x:y"), Pair("MIDlet-Version", "1.0"), Pair("last", "no newline")));
    EXPECT_THAT(parsePropertyFile("k:\n"), ElementsAre(Pair("k", "")));
    EXPECT_TRUE(parsePropertyFile("").empty());

    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"a: 1\nno colon here\n", "jad:2: every line must read"},
        {"a: 1\n\nb: 2\n", "jad:2: every line must read"},
        {"a: 1\n\n", "jad:2: every line must read"},
        {" : value\n", "jad:1: the key before ':' is empty"},
        {"a: 1\n a : 2\n", "jad:2: the key \"a\" is already set"},
        {"a: caf\xC3\xA9\n", "jad:1: only printable ASCII"},
    };
    for (const auto& c : cases)
        EXPECT_THAT([&] { parsePropertyFile(c.text, "app.jad"); },
                    ThrowsMessage<DataSetError>(HasSubstr(c.message)))
            << c.text;
}

#ifdef KELVRA_DATA_COMMAND
// Runs the built command without a shell; its output goes to files in the folder.
int runCommand(const std::vector<std::string>& args, const std::filesystem::path& folder) {
    // posix_spawn wants pointers to writable, zero-terminated strings, so the arguments are copied
    // first. The pointers are taken once the copies are complete, and both must stay alive until
    // the spawn call; the null pointer ends the list.
    std::vector<char*> argv;
    std::string program = KELVRA_DATA_COMMAND;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (auto& arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = (folder / "stdout.txt").string();
    const std::string err = (folder / "stderr.txt").string();
    // Descriptors 1 and 2 are opened in the child alone. O_TRUNC empties the files on each run, so
    // a test sees the output of the latest command only.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // The path is used as it stands, without a search through PATH. Failure comes back as a
    // nonzero error number, not through errno.
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    // A child ended by a signal has no exit code; -1 keeps that case, and a failed spawn, apart
    // from real exit codes, which are 0 to 255.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(DataSetTest, CommandWritesTheSampleArchiveAndReportsErrors) {
    testing::TempFolder temp;
    const auto out = temp.path() / "home" / "quellmar" / "kelvra";
    // None of the nested output folders exists beforehand. On failure the command's own error
    // output becomes part of the test message.
    ASSERT_EQ(runCommand({out.string()}, temp.path()), 0) << readText(temp.path() / "stderr.txt");
    const auto archive = ArchiveReader::load(out / "data.bar");
    EXPECT_NE(archive.find("constants.bin"), nullptr);
    EXPECT_NE(archive.find("app.jad"), nullptr);

    // Exit code 2 stands for a wrong command line, here a missing OUTDIR; further down, 1 stands
    // for a source that cannot be read.
    EXPECT_EQ(runCommand({}, temp.path()), 2);
    EXPECT_THAT(readText(temp.path() / "stderr.txt"),
                HasSubstr("usage: kelvra-data [--source DIR] [--variant vga|qvga] OUTDIR"));
    EXPECT_EQ(runCommand({"--variant", "xga", out.string()}, temp.path()), 2);
    // An option in last place has no value to take, which is a usage error even though OUTDIR was
    // given.
    EXPECT_EQ(runCommand({out.string(), "--variant"}, temp.path()), 2);
    // kelvra_qvga's set replaces the archive and names its program.
    ASSERT_EQ(runCommand({"--variant", "qvga", out.string()}, temp.path()), 0)
        << readText(temp.path() / "stderr.txt");
    const auto jad = ArchiveReader::load(out / "data.bar").entry("app.jad");
    EXPECT_THAT(std::string(jad.begin(), jad.end()), HasSubstr("Kelvra-Program: kelvra_qvga\n"));
    EXPECT_EQ(runCommand({"--bogus", out.string()}, temp.path()), 2);
    // A second folder is refused, not ignored.
    EXPECT_EQ(runCommand({out.string(), "second"}, temp.path()), 2);
    EXPECT_EQ(runCommand({out.string(), "--source"}, temp.path()), 2);

    // The command line is well formed here, so the failure comes from reading the data, and the
    // message names the path that could not be opened.
    EXPECT_EQ(runCommand({"--source", (temp.path() / "nowhere").string(), out.string()}, temp.path()), 1);
    EXPECT_THAT(readText(temp.path() / "stderr.txt"),
                HasSubstr("cannot open " + (temp.path() / "nowhere").string()));
}
#endif

} // namespace
} // namespace kelvra::tools
